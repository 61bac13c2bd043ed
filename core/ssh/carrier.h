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
/// - the program first prints `mark`, then its process id in decimal, its start in clock ticks, the name of a
///   descriptor that all of the command inherits (7, the read end of a pipe of its own, which blocks nothing) and what
///   its standard output is (such as `pipe:[123]`, or nothing), apart by spaces, and `mark`'s first byte, so that a
///   result without the announcement comes from a server on which `/bin/sh` did not start; whatever still holds that
///   descriptor, or writes to that output, when the call is stopped is the call's, however it left the tree, its
///   session and its environment; and what started since the call began and was left to the system is looked for
///   by the sweep that confirms a stop;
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
///   ends without saying so (a command that killed it); a command that kills both is not heard. `sweep` then makes
///   the stop once more, and confirms it, on a channel of its own where the server gives one.
/// How far a command's text shows that something of it may leave the call, for a stop to be believed.
enum class Leaving {
    no,
    /// It may leave the call's tree, session, environment and descriptors (`setsid`, `nohup`, a background job, a
    /// closed descriptor): a stop is confirmed only where the server's /proc lets the sweep look for what was left.
    unless_seen,
    /// It may hand work to what no stop of the call can see: a scheduler (`at`, `batch`, `crontab`, `systemd-run`), a
    /// terminal server that is already running (`tmux`, `screen`), another account or host (`sudo`, `ssh`), a
    /// container's engine. A stop is never confirmed.
    unseen,
};

/// What the words of `text` show; see `Leaving`.
Leaving leaving_forms(std::string_view text);

struct CarriedCommand {
    std::string line;   ///< For the exec request.
    std::string input;  ///< Written first; the channel's end of file is not sent after it.
    std::string mark;   ///< Starts the announcement. Made with escapes, so that neither the line shows it nor
                        ///< anything printed before the command can pose as it.
    Leaving leaving = Leaving::no;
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

/// What a carried command announced of itself: its shell's start, in clock ticks since the server's boot, and the names
/// of its standard output and of the descriptor that all of it inherits, as the server's /proc shows them.
struct Traces {
    std::string start;
    std::string tag;
    std::string output;
};

/// For a fresh channel, once a call has been stopped or where its own stop was not heard (its watcher and guard killed,
/// or gone with the shell that ended while what it left holds the output): stops what carries the call's value in its
/// environment, and all below it, and what holds the call's output or its inherited descriptor, as the watcher would.
/// It then prints `stopped` when nothing of it is left to be seen and nothing of the account that started since the
/// call began has been left to the system (what let go of every trace of the call), or `unseen` where nothing is left
/// that it can find but it could not look for that. Everything that it is told, these words included, goes on its
/// standard input: `line` is the same for every sweep.
struct Sweep {
    std::string line;
    std::string input;
    std::string stopped;
    std::string unseen;
};
Sweep sweep(std::string_view mark, const Traces& traces = {}, std::string_view shell = posix_shell);

}  // namespace tessaron::ssh
