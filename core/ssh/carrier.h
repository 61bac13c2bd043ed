#pragma once

#include <string>
#include <string_view>

namespace tessaron::ssh {

/// A command for the server's `/bin/sh`, whatever the account's login shell and however long the command.
///
/// An exec request's text is run by the login shell, which may be fish, zsh, csh or any other, each with quoting of its
/// own, and a server may refuse a long one outright. So the request holds only a short, fixed program, in single
/// quotes of letters and marks that every shell passes on unchanged, and the command itself comes on standard input,
/// byte for byte, framed by a value fresh for each call:
///
/// - the program first prints `mark`, its process id in decimal, `:`, what its standard output is (such as
///   `pipe:[123]`, or nothing) and `mark`'s first byte, so that a result without the announcement comes from a server
///   on which `/bin/sh` did not start; whatever still writes to that output when the call is stopped is the call's,
///   however it left the tree, its session and its environment;
/// - it reads the command (and a script's text, for its interpreter) whole, each frame from its start line to its end,
///   and runs nothing where a frame did not arrive whole or something read the input before it;
/// - every process that the command starts carries the value in its environment, so that the whole of it can be found
///   again, also what has left the process tree; what cleared its environment is found below a marked process or in
///   the session that the server made for the call;
/// - nothing of it runs until `go_input` comes after the frames, which is sent only while the call is still wanted, so
///   that a call given up at any moment before then runs in no part, however slowly the shell read its input;
/// - standard input then stays open as the line on which the command is stopped: `stop_input`, or its end while the
///   command runs (a channel closed or a connection lost), sends TERM to all of it and, after a short grace, KILL. This
///   needs no other channel, which a server may refuse. The watcher has a guard, which stops the call when the watcher
///   ends without saying so (a command that killed it); a command that kills both is not heard, and `sweep` is then
///   the stop, on a channel of its own where the server gives one.
struct CarriedCommand {
    std::string line;   ///< For the exec request.
    std::string input;  ///< Written first; the channel's end of file is not sent after it.
    std::string mark;   ///< Starts the announcement. Made with escapes, so that neither the line shows it nor
                        ///< anything printed before the command can pose as it.
};

/// What lets a carried command start, once its announcement has come.
inline constexpr std::string_view go_input = "g\n";

/// What stops a carried command once its input has gone out, and what keeps one from starting.
inline constexpr std::string_view stop_input = "x\n";

/// Exit status and error output of a carried command whose input did not arrive whole, so that nothing of it ran.
inline constexpr int cut_input_status = 125;
inline constexpr std::string_view cut_input_text = "the command did not reach /bin/sh whole";

/// Where the shell is that every server with a POSIX shell has.
inline constexpr std::string_view posix_shell = "/bin/sh";

/// `command` run by `shell` as its own script, with standard input from the null device.
CarriedCommand carry_command(std::string_view command, std::string_view shell = posix_shell);

/// `line` (such as `cd /srv && bash -s`) run by `shell`, with `script` on its standard input.
CarriedCommand carry_script(std::string_view line, std::string_view script, std::string_view shell = posix_shell);

/// For a fresh channel, where the call's own stop was not heard (its watcher and guard killed, or gone with the shell
/// that ended while what it left holds the output): stops what carries the call's value in its environment, and all
/// below it, and what writes to `output_end` (as the call announced it), as the watcher would, and prints `stopped`
/// when nothing of it is left to be seen. A value fresh for the sweep makes that word, written twice over, so that the
/// line shows only its half.
struct Sweep {
    std::string line;
    std::string stopped;
};
Sweep sweep(std::string_view mark, std::string_view output_end = {}, std::string_view shell = posix_shell);

}  // namespace tessaron::ssh
