#include "ssh/carrier.h"

#include <fmt/format.h>

#include <algorithm>

#include "crypto/random.h"

namespace tessaron::ssh {
namespace {

/// The program that `/bin/sh` runs. It goes to the login shell in single quotes, so it holds no quote, no `!` (csh's
/// history), no line feed and no backslash before a backslash or a quote (fish's escapes in single quotes).
///
/// `$1` is the call's value, `$2` says whether a script follows. `tessaron_read` prints one frame of standard input:
/// after its start line (the value and the frame's kind), its lines up to the one that is the value, or the value and a
/// dot where the text did not end with a line feed. It reads no byte beyond the frame, as `read` does on a pipe. Both
/// frames are read before anything runs: a script's interpreter would otherwise run its first lines while the rest was
/// on its way. Then nothing runs until the line `g` comes, which the program sends only while it still wants the call:
/// a call given up before then gets the end of file or `x`
/// instead, and the shell exits. `tessaron_pids` lists what the call runs: every process
/// whose environment holds the value and all below it (what cleared its environment), or else (without /proc) the
/// tree under this shell; never the watcher itself, `$s`. `tessaron_session` adds the tree of this shell while it is
/// the watcher's parent (it may have become a program with no value), and all of the session that the server made
/// for the call, whose leader is this shell or the login shell that runs our line: what cleared its environment and
/// left the tree is still in it. `tessaron_holders` adds what writes to the call's standard output or error (`w`, `e`,
/// as this shell found them before the command ran), other than the processes above this shell: what cleared its
/// environment and left both the tree and the session still holds them unless it let them go. A stop holds every
/// process still while it is told, and lets go on only those that heed TERM (`tessaron_heeds`), so that one which
/// ignores it starts nothing more during the grace: a shell whose child TERM ended would otherwise go on to its next
/// command. The watcher waits on the saved standard input.
constexpr std::string_view program =
    "tessaron_read() { IFS= read -r l && [ \"$l\" = \"$n$1\" ] || return 1; h=; while IFS= read -r l; do case $l in "
    "\"$n\") [ -z \"$h\" ] || printf \"%s\\n\" \"$p\"; return 0;; "
    "\"$n.\") [ -z \"$h\" ] || printf %s \"$p\"; return 0;; esac; "
    "[ -z \"$h\" ] || printf \"%s\\n\" \"$p\"; p=$l; h=1; done; return 1; }; "
    "tessaron_tree() { [ \"$1\" = \"$s\" ] || { echo \"$1\"; "
    "for d in $(cat /proc/\"$1\"/task/*/children 2>/dev/null); do tessaron_tree \"$d\"; done; }; }; "
    "tessaron_pids() { if [ -r /proc/self/environ ]; then "
    "for f in $(grep -l -F -e \"TESSARON_CALL=$n\" /proc/[0-9]*/environ 2>/dev/null); do "
    "f=${f#/proc/}; tessaron_tree \"${f%/environ}\"; done; tessaron_session; tessaron_holders; "
    "else o=$(ps -A -o pid= -o ppid= 2>/dev/null); t=\" $m \"; for i in 1 2 3 4; do set -- $o; "
    "while [ $# -ge 2 ]; do case $t in *\" $2 \"*) case $t in *\" $1 \"*) ;; *) t=\"$t$1 \";; esac;; esac; "
    "shift 2; done; done; for f in $t; do [ \"$f\" = \"$s\" ] || echo \"$f\"; done; fi; }; "
    "tessaron_session() { { read -r l < /proc/$s/stat; } 2>/dev/null || return 0; l=${l##*\") \"}; set -- $l; "
    "[ \"$2\" != $m ] || tessaron_tree $m; g=$4; "
    "[ \"$g\" = $m ] || grep -q -F -e \"$n\" /proc/\"$g\"/cmdline 2>/dev/null || return 0; "
    "for f in /proc/[0-9]*/stat; do { read -r l < \"$f\"; } 2>/dev/null || continue; l=${l##*\") \"}; set -- $l; "
    "[ \"$4\" = \"$g\" ] || continue; f=${f#/proc/}; [ \"${f%/stat}\" = \"$s\" ] || echo \"${f%/stat}\"; done; }; "
    "tessaron_end() { z=$(ls -l /proc/$$/fd/$1 2>/dev/null) || return 0; z=${z##* -> }; "
    "case $z in pipe:*|socket:*) echo \"$z\";; esac; }; "
    "tessaron_above() { u=$PPID; while [ \"$u\" -gt 1 ] 2>/dev/null; do printf \" %s\" \"$u\"; "
    "{ read -r z < /proc/$u/stat; } 2>/dev/null || return 0; z=${z##*\") \"}; set -- $z; u=$2; done; }; "
    "tessaron_writes() { while read -r z v; do [ \"$z\" = flags: ] || continue; case $v in *[12]) return 0;; esac; "
    "return 1; done 2>/dev/null < /proc/$1/fdinfo/$2; return 1; }; "
    "tessaron_holders() { [ -n \"$w$e$t\" ] || return 0; ls -l /proc/[0-9]*/fd 2>/dev/null | "
    "grep -F -e /fd: -e \" -> ${w:-?}\" -e \" -> ${e:-?}\" -e \" -> ${t:-?}\" | while IFS= read -r z; do "
    "case $z in /proc/*/fd:) u=${z#/proc/}; u=${u%/fd:}; continue;; *\" -> ${w:-?}\"|*\" -> ${e:-?}\"|*\" -> "
    "${t:-?}\") ;; "
    "*) continue;; esac; case \"$y $s \" in *\" $u \"*) continue;; esac; "
    "case $z in *\" -> ${t:-?}\") echo \"$u\"; continue;; esac; z=${z% -> *}; "
    "tessaron_writes \"$u\" \"${z##* }\" && echo \"$u\"; done; }; "
    "tessaron_start() { { read -r z < /proc/$$/stat; } 2>/dev/null || return 0; z=${z##*\") \"}; set -- $z; "
    "echo \"${20}\"; }; "
    "tessaron_young() { case $1 in Z|X|x) return 1;; esac; [ \"$2\" != 2 ] && [ \"${20}\" -ge \"$a\" ]; } 2>/dev/null; "
    "tessaron_adopted() { r=$1; while :; do { read -r z < /proc/$r/stat; } 2>/dev/null || return 1; "
    "[ \"$r\" != \"$s\" ] || return 1; z=${z##*\") \"}; set -- $z; "
    "if [ \"${20}\" -lt \"$a\" ] 2>/dev/null; then case \"$Y 1 \" in *\" $r \"*) return 0;; esac; return 1; fi; "
    "[ \"$2\" -gt 0 ] 2>/dev/null || return 0; r=$2; done; }; "
    "tessaron_space() { z=$(ls -l /proc/$1/ns/mnt 2>/dev/null) || return 1; echo \"${z##* -> }\"; }; "
    "tessaron_window() { j=$(tessaron_space $s); for f in /proc/[0-9]*/stat; do u=${f#/proc/}; u=${u%/stat}; "
    "case \"$Y $s \" in *\" $u \"*) continue;; esac; [ -O /proc/$u ] || continue; "
    "{ read -r l < \"$f\"; } 2>/dev/null || continue; l=${l##*\") \"}; tessaron_young $l || continue; "
    "tessaron_adopted $u || continue; [ -z \"$j\" ] || [ \"$(tessaron_space $u)\" = \"$j\" ] || continue; "
    "echo \"$u\"; done; }; "
    "tessaron_heeds() { [ -r /proc/$1/status ] || return 0; while read -r k v; do [ \"$k\" = SigIgn: ] || continue; "
    "v=${v%???}; case ${v#${v%?}} in [4567cdefCDEF]) return 1;; esac; done < /proc/$1/status; return 0; }; "
    "tessaron_stop() { s=$(exec /bin/sh -c \"echo \\$PPID\"); for k in TERM TERM KILL KILL; do "
    "q=$(tessaron_pids); [ -n \"$q\" ] || return 0; kill -STOP $q 2>/dev/null; kill -$k $q 2>/dev/null; "
    "for p in $q; do [ $k = KILL ] || tessaron_heeds $p && kill -CONT $p 2>/dev/null; done; sleep 1; done; }; "
    "tessaron_watch() { IFS= read -r x; [ \"$x\" = x ] || kill -0 $m 2>/dev/null || return 0; tessaron_stop; }; "
    "if [ \"$2\" = g ]; then n=$TESSARON_CALL; m=$1; w=$3; e=$4; y=$5; t=$6; IFS= read -r d; [ \"$d\" = d ] || "
    "tessaron_stop; exit 0; fi; "
    "n=$1; m=$$; printf \"\\036\\037%s%s %s %s %s\\036\" \"$n\" \"$$\" \"$(tessaron_start)\" \"$(tessaron_end 7)\" "
    "\"$(tessaron_end 1)\"; exec 3<&0; "
    "c=$(tessaron_read c && echo .) && { [ \"$2\" != s ] || b=$(tessaron_read s && echo .); } || "
    "{ echo \"tessaron: {cut}\" >&2; exit {status}; }; IFS= read -r l && [ \"$l\" = g ] || exit {status}; "
    "w=$(tessaron_end 1); e=$(tessaron_end 2); t=$(tessaron_end 7); y=\"$(tessaron_above) \"; {watch} exec "
    "3<&-; {forget}; if [ \"$2\" = s ]; then "
    "printf %s \"${b%.}\" | { unset b; eval \"unset c; set --; ${c%.}\"; }; "
    "else eval \"unset c; set --; ${c%.}\" </dev/null; fi";

/// The watcher, in the background, and its guard, which stops the call when the watcher ends without saying that it
/// is done (such as a command that killed it): what ends one of them does not set the command free. `exec` moves the
/// descriptors for good: a redirection of a command would keep the old ones open under other numbers, and with them
/// the channel's output.
constexpr std::string_view watch =
    "( exec <&3 2>/dev/null 3<&- 7<&-; tessaron_watch; echo d ) | "
    "( exec >/dev/null 2>&1 3<&- 7<&-; exec /bin/sh -c \"$TESSARON_PROGRAM\" sh $m g \"$w\" \"$e\" \"$y\" \"$t\" ) & ";

/// The command sees none of the program's own names.
constexpr std::string_view forget =
    "unset -f tessaron_read tessaron_tree tessaron_pids tessaron_session tessaron_end tessaron_above tessaron_writes "
    "tessaron_holders tessaron_start tessaron_young tessaron_adopted tessaron_space tessaron_window tessaron_heeds "
    "tessaron_stop tessaron_watch; unset n h l p m w e t y TESSARON_PROGRAM";

std::string fresh_value(std::string_view text) {
    for (;;) {
        const std::string bytes = random_bytes(16);
        std::string value;
        for (const unsigned char c : bytes) value += fmt::format("{:02x}", c);
        if (!text.contains(value)) return value;
    }
}

/// The text as lines after the value and `kind`, ending with the value alone, or with the value and a dot where its
/// last line had no line feed. The first line shows that nothing read the input before the shell did: a start-up file
/// that takes a line or a few bytes would otherwise leave the shell the rest of the text to run.
std::string frame(std::string_view text, std::string_view value, char kind) {
    return text.ends_with('\n') ? fmt::format("{}{}\n{}{}\n", value, kind, text, value)
                                : fmt::format("{}{}\n{}\n{}.\n", value, kind, text, value);
}

std::string filled_program() {
    std::string text(program);
    const auto fill = [&](std::string_view name, std::string_view with) {
        for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), with);
    };
    fill("{cut}", cut_input_text);
    fill("{status}", std::to_string(cut_input_status));
    fill("{forget}", forget);
    fill("{watch}", watch);
    return text;
}

CarriedCommand carry(std::string_view value, std::string input, bool script, std::string_view shell) {
    static const std::string filled = filled_program();
    // The first `sh` puts the value into the environment of the one that it becomes, and so of all that it starts.
    // Its program runs with the read end of a pipe of its own as descriptor 7, which all that it starts inherits and
    // which blocks nothing: what let go of the call's output still holds that, unless it closed it too. (LVM's tools
    // warn of every such descriptor unless told not to.)
    std::string line = fmt::format(
        "{0} -c 'export TESSARON_CALL=\"$1\" TESSARON_PROGRAM=\"$2\" LVM_SUPPRESS_FD_WARNINGS=1; exec 8<&0; "
        ": | {{ exec 7<&0 0<&8 8<&-; exec {0} -c \"$2\" sh \"$1\" \"$3\"; }}' sh {1} '{2}' {3}",
        shell, value, filled, script ? "s" : "c");
    return {std::move(line), std::move(input), fmt::format("\036\037{}", value)};
}

}  // namespace

namespace {

/// A pipe's or socket's name as the server's /proc shows it, or nothing.
std::string end_name(std::string_view name) {
    for (const std::string_view kind : {"pipe:[", "socket:["}) {
        if (!name.starts_with(kind) || !name.ends_with(']')) continue;
        const std::string_view number = name.substr(kind.size(), name.size() - kind.size() - 1);
        if (!number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos)
            return std::string(name);
    }
    return "-";
}

}  // namespace

namespace {

/// Programs by which a command hands work to what no stop of the call can see or reach, and by which one leaves the
/// call's tree, session and descriptors. A name counts wherever it stands as a word, quotes and escapes taken off as
/// the shell takes them off, so that it is found also inside a `sh -c` text or an interpreter's.
constexpr std::string_view hands_on =
    " at batch crontab systemd-run systemctl service initctl rc-service launchctl tmux screen dtach abduco zellij "
    "byobu sudo doas su pkexec run0 runuser setpriv ssh rsh mosh docker podman nerdctl ctr crictl kubectl lxc incus "
    "machinectl systemd-nspawn nsenter unshare chroot eval ";
constexpr std::string_view lets_go =
    " setsid nohup disown daemon daemonize start-stop-daemon closefrom close_range closerange detach ";
/// Shells and interpreters, which run what comes on their standard input unseen.
constexpr std::string_view readers =
    " sh bash dash zsh ksh mksh fish tcsh csh busybox python python3 perl ruby node "
    "php lua tclsh ";

bool listed(std::string_view table, std::string_view word) {
    return !word.empty() && table.contains(fmt::format(" {} ", word));
}

}  // namespace

Leaving leaving_forms(std::string_view text) {
    // Quotes and escapes go as the shell takes them off: `se''tsid` and `s\etsid` are `setsid`.
    std::string bare;
    for (const char c : text) {
        if (c != '\'' && c != '"' && c != '\\') bare += c;
    }
    Leaving found = Leaving::no;
    const auto note = [&](Leaving leaving) { found = std::max(found, leaving); };
    constexpr std::string_view parts = " \t\n;&|()<>{}`$=,:";
    bool command_place = true;  // at the start of a command, where a substitution's output would be run
    bool after_pipe = false;
    for (size_t at = 0; at < bare.size();) {
        const char c = bare[at];
        if (parts.find(c) != std::string_view::npos) {
            const char next = at + 1 < bare.size() ? bare[at + 1] : '\0';
            const char before = at > 0 ? bare[at - 1] : '\0';
            if (c == '&' && next != '&' && before != '&' && next != '>' && before != '>' && before != '<' &&
                before != '|') {
                note(Leaving::unless_seen);  // a job in the background
            }
            if ((c == '>' || c == '<') && next == '&' && at + 2 < bare.size() && bare[at + 2] == '-') {
                note(Leaving::unless_seen);  // a descriptor closed
            }
            if ((c == '$' || c == '`') && command_place) note(Leaving::unseen);  // a command made at run time
            if (c == ';' || c == '&' || c == '|' || c == '(' || c == '\n' || c == '{' || c == '`') command_place = true;
            if (c == '|') after_pipe = true;
            ++at;
            continue;
        }
        const size_t end = bare.find_first_of(parts, at);
        std::string_view word =
            std::string_view(bare).substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? bare.size() : end;
        const std::string_view name = word.substr(word.rfind('/') + 1);
        if (listed(hands_on, name)) note(Leaving::unseen);
        if (listed(lets_go, name)) note(Leaving::unless_seen);
        if (after_pipe && command_place && listed(readers, name)) note(Leaving::unseen);
        const bool keyword = name == "then" || name == "do" || name == "else" || name == "exec" || name == "command" ||
                             name == "env" || name == "nice" || name == "time" || name == "!";
        command_place = keyword;
        after_pipe = after_pipe && keyword;
    }
    return found;
}

Sweep sweep(std::string_view mark, const Traces& traces, std::string_view shell) {
    static const std::string filled = filled_program();
    // Everything that it is told comes on its standard input, which no other process of the account can read as it can
    // read command lines: least of all the word that says that nothing is left, which only the sweep itself prints, and
    // only with its own shell's builtins.
    const std::string_view value = mark.substr(2);
    std::string done = fresh_value(value);
    const bool start_known = !traces.start.empty() && traces.start.size() <= 20 &&
                             traces.start.find_first_not_of("0123456789") == std::string::npos;
    std::string input = fmt::format("{} {} {} {} {}\n", value, done, end_name(traces.output), end_name(traces.tag),
                                    start_known ? traces.start : "-");
    // Having stopped what it finds of the call, it looks for what started since the call began and was left to the
    // system, as what let go of every trace of the call is, and says so apart: `stopped` is printed only where nothing
    // is left and it could look; `unseen` where nothing is left that it can find, but it could not look.
    std::string line = fmt::format(
        "{0} -c 'IFS=\" \" read -r n d w t a || exit 1; [ \"$w\" != - ] || w=; [ \"$t\" != - ] || t=; "
        "[ \"$a\" != - ] || a=; e=; m=0; set -- sweep; {1}' sh",
        shell,
        filled.substr(0, filled.find("if [ \"$2\" = g ]")) +
            "tessaron_stop; [ -z \"$q\" ] || [ -z \"$(tessaron_pids)\" ] || exit 0; "
            "if [ -n \"$a\" ] && [ -r /proc/self/stat ]; then Y=\" $(tessaron_above) \"; "
            "[ -n \"$(tessaron_window)\" ] || echo \"$d$d\"; else echo \"$d.$d\"; fi; exit 0");
    return {std::move(line), std::move(input), done + done, done + '.' + done};
}

CarriedCommand carry_command(std::string_view command, std::string_view shell) {
    const std::string value = fresh_value(command);
    CarriedCommand carried = carry(value, frame(command, value, 'c'), false, shell);
    carried.leaving = leaving_forms(command);
    return carried;
}

CarriedCommand carry_script(std::string_view line, std::string_view script, std::string_view shell) {
    // A shell drops NUL bytes from what it reads; they are gone from the text that was judged too.
    std::string text(script);
    std::erase(text, '\0');
    const std::string value = fresh_value(std::string(line) + '\n' + text);
    CarriedCommand carried = carry(value, frame(line, value, 'c') + frame(text, value, 's'), true, shell);
    carried.leaving = std::max(leaving_forms(line), leaving_forms(text));
    return carried;
}

}  // namespace tessaron::ssh
