#include "safety/command_wrappers.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/text.h"
#include "base/word_list.h"

namespace tessaron {
namespace {

using Words = std::span<const std::string>;

/// The options of a program that take a value.
struct ValueOptions {
    std::string_view letters;
    std::string_view long_names;
};

/// How a wrapper hands on what it runs.
enum class Runs {
    arguments,   ///< the words after its options and operands are a program and its arguments
    shell_text,  ///< those words, joined by blanks, are a command line for a shell (as `watch` does)
};

/// A program that runs another one.
struct Wrapper {
    std::string_view names;
    ValueOptions options;
    size_t operands = 0;  ///< between the options and the command
    /// Options whose value is a command line for a shell, such as `su -c`.
    std::string_view shell_text_options = "";
    Runs runs = Runs::arguments;
};

constexpr Wrapper wrappers[] = {
    {"sudo",
     {"ugpChDRTrtU",
      "--user --group --prompt --close-from --host --chdir --chroot --command-timeout --role --type --other-user"}},
    {"doas", {"uC", ""}},
    {"env", {"uC", "--unset --chdir"}},
    {"nice", {"n", "--adjustment"}},
    {"timeout", {"sk", "--signal --kill-after"}, 1},
    {"time", {"fo", "--format --output"}},
    {"exec", {"a"}},
    {"nohup builtin command setsid unbuffer busybox toybox pkexec eatmydata nocache chronic ifne rlwrap "
     "dbus-run-session dbus-launch catchsegv caffeinate ssh-agent linux32 linux64 firejail torsocks tsocks valgrind "
     "fakeroot fakechroot tini dumb-init authbind heaptrack corepack"},
    {"unshare",
     {"RwSG",
      "--root --wd --setuid --setgid --map-user --map-group --map-users --map-groups --propagation --setgroups"}},
    {"setpriv",
     {"",
      "--reuid --regid --ruid --euid --rgid --egid --groups --inh-caps --ambient-caps --bounding-set --securebits "
      "--pdeathsig --selinux-label --apparmor-profile --landlock-access --landlock-rule"}},
    {"sshpass", {"pfdP", ""}},
    {"proot", {"rbwkqm", "--rootfs --bind --mount --cwd --kernel-release --qemu"}},
    {"cgexec", {"g", ""}},
    {"screen", {"SctpTehXr", ""}},
    {"function", {}, 1},
    {"stdbuf", {"ioe", "--input --output --error"}},
    {"ionice", {"cnpPu", "--class --classdata --pid --pgid --uid"}},
    {"chrt taskset faketime setarch", {}, 1},
    {"flock", {"wE", "--timeout --conflict-exit-code"}, 1, "-c --command"},
    {"su", {"sgGw", "--shell --group --supp-group --whitelist-environment"}, 0, "-c --command --session-command"},
    {"runuser",
     {"ugGsw", "--user --group --supp-group --shell --whitelist-environment"},
     0,
     "-c --command --session-command"},
    {"sg", {}, 1, "-c"},
    // Its operand is the typescript's file; without -c it starts the user's shell.
    {"script", {"EIOBT", "--echo --log-in --log-out --log-io --log-timing"}, 1, "-c --command"},
    {"nsenter", {"tSGrw", "--target --setuid --setgid --root --wd"}},
    {"chroot", {"", "--userspec --groups"}, 1},
    {"strace ltrace", {"eoOpPsSuUXbIan", "--output --attach --user --signal --string-limit"}},
    {"prlimit", {"p", "--pid"}},
    {"numactl", {"CNmipP", "--physcpubind --cpunodebind --membind --interleave --preferred"}},
    {"cpulimit", {"lpe", "--limit --pid --exe"}},
    {"trickle", {"udwtlsn", ""}},
    {"systemd-run",
     {"pMuEH",
      "--unit --property --description --slice --uid --gid --setenv --working-directory --machine --host "
      "--on-calendar --on-active"}},
    {"proxychains proxychains4", {"f", ""}},
    // A container's command, which runs in the root that it is given.
    {"systemd-nspawn",
     {"DiMuESZLp",
      "--directory --image --machine --user --setenv --slice --selinux-context --selinux-apifs-context --port --bind "
      "--bind-ro --tmpfs --overlay --overlay-ro --chdir --uuid --private-users --capability --drop-capability "
      "--network-interface --network-macvlan --network-ipvlan --network-veth-extra --network-bridge --network-zone "
      "--network-namespace-path --property --register --link-journal --resolv-conf --timezone --console --pivot-root "
      "--inaccessible --template --hostname --kill-signal --notify-ready --oci-bundle --rlimit --oom-score-adjust "
      "--cpu-affinity --personality --system-call-filter --private-users-ownership --load-credential "
      "--set-credential --bind-user"}},
    {"xvfb-run", {"efnspw", "--error-file --auth-file --server-num --xauth-protocol --server-args --wait"}},
    {"watch", {"nd", "--interval --differences"}, 0, "", Runs::shell_text},
};

const WordSet& wrapper_names() {
    static const WordSet names = WordSet::of(wrappers, &Wrapper::names);
    return names;
}

constexpr std::string_view keywords = "! { if then elif else while until do coproc";

/// Shells by name, restricted and less common ones included; each takes `-c` and reads its input when given nothing.
constexpr std::string_view shells =
    "sh ash zsh bash dash ksh mksh yash fish csh tcsh rbash rksh rzsh lksh posh oksh loksh pdksh ksh93 bosh jsh "
    "elvish nu xonsh osh ysh hush msh";
/// Shells that are also installed under a name with their version.
constexpr std::string_view shell_families[] = {"bash", "sh",   "ksh",  "zsh",  "dash", "mksh",
                                               "ash",  "yash", "fish", "tcsh", "csh"};

bool is_short_option_with(std::string_view word, std::string_view letters) {
    return word.size() > 1 && word[0] == '-' && word[1] != '-' && word.find_first_of(letters) != std::string::npos;
}

Words drop(Words words, size_t count) {
    return words.subspan(std::min(count, words.size()));
}

bool takes_next_word(std::string_view option, const ValueOptions& options) {
    if (option.starts_with("--")) return is_one_of(option, options.long_names);
    // In "-iu root" the value is the next word; in "-uroot" it is attached.
    return option.find_first_of(options.letters) == option.size() - 1;
}

Words skip_options(Words words, const ValueOptions& options) {
    while (!words.empty() && words[0].starts_with('-')) {
        const bool last = words[0] == "--";
        words = drop(words, takes_next_word(words[0], options) ? 2 : 1);
        if (last) break;
    }
    return words;
}

/// How many words the redirection that starts with `word` has: none, one (`2>log`) or two (`2> log`).
size_t redirection_length(std::string_view word) {
    const std::string_view from_operator = trim_start(word, "0123456789&");
    if (!from_operator.starts_with('<') && !from_operator.starts_with('>')) return 0;
    return trim_start(from_operator, "<>&|-").empty() ? 2 : 1;
}

bool is_assignment(std::string_view word) {
    return word.contains('=') && !word.starts_with('-') && !word.starts_with('/');
}

std::string joined(Words words) {
    return fmt::to_string(fmt::join(words, " "));
}

/// Where env's -S is among its own options, which end at the first word that is not one: the command line that it
/// splits, followed by the words after it.
std::optional<std::string> env_split_string(Words arguments) {
    for (size_t i = 0; i < arguments.size() && arguments[i].starts_with('-') && arguments[i] != "--"; ++i) {
        const std::string& word = arguments[i];
        std::string value;
        if (word.starts_with("--split-string=")) {
            value = word.substr(15);
        } else if (word.starts_with("--split-string")) {
            value = "";
        } else if (is_short_option_with(word, "S")) {
            value = word.substr(word.find('S') + 1);
        } else {
            if (takes_next_word(word, {"uC", "--unset --chdir"})) ++i;
            continue;
        }
        return value + ' ' + joined(drop(arguments, i + 1));
    }
    return std::nullopt;
}

/// `env -S` takes a whole command line as one word, as `sh -c` does.
bool splits_string(Words words) {
    if (words.size() < 2 || program_name(words[0]) != "env") return false;
    return env_split_string(words.subspan(1)).has_value();
}

/// Whether `sudo` is told to run its command through the user's shell.
bool runs_through_shell(Words options) {
    return std::ranges::any_of(options, [](const std::string& word) {
        if (word.starts_with("--")) return is_one_of(word, "--shell --login");
        return word.starts_with('-') && word.find_first_of("si") != std::string::npos;
    });
}

/// The value of one of `names` (blank-separated) among `words`, as in `-c CMD`, `--command=CMD` or `-lc CMD`.
std::optional<std::string> option_value(Words words, std::string_view names) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "--") break;
        if (const auto pair = split_once(word, "=");
            pair && pair->first.starts_with("--") && is_one_of(pair->first, names)) {
            return std::string(pair->second);
        }
        const bool cluster =
            word.size() > 2 && word[0] == '-' && word[1] != '-' && word.ends_with('c') && is_one_of("-c", names);
        if ((is_one_of(word, names) || cluster) && i + 1 < words.size()) return words[i + 1];
    }
    return std::nullopt;
}

struct Skipped {
    Words program;
    std::optional<std::string> nested;
};

Skipped skip_to_program(Words words) {
    while (!words.empty() && !splits_string(words)) {
        const std::string& word = words[0];
        if (const size_t length = redirection_length(word)) {
            words = drop(words, length);
            continue;
        }
        if (is_assignment(word) || is_one_of(word, keywords)) {
            words = drop(words, 1);
            continue;
        }
        const std::string name = program_name(word);
        if (!wrapper_names().contains(name)) break;
        const auto* wrapper =
            std::ranges::find_if(wrappers, [&](const Wrapper& known) { return is_one_of(name, known.names); });
        if (wrapper == std::end(wrappers)) break;
        const Words arguments = drop(words, 1);
        if (!wrapper->shell_text_options.empty()) {
            if (auto text = option_value(arguments, wrapper->shell_text_options)) return {{}, std::move(text)};
        }
        // Without -c, su and runuser start the user's shell, and what follows the user is for that shell.
        const bool runs_user_shell =
            name == "su" || (name == "runuser" && !option_value(arguments, "-u --user") &&
                             !std::ranges::any_of(arguments, [](const std::string& w) { return w.starts_with("-u"); }));
        if (runs_user_shell) break;
        // `screen -X stuff TEXT` types into a session rather than running a program.
        if (name == "screen" && std::ranges::any_of(arguments, [](const std::string& w) {
                return w.starts_with("-X") || w.starts_with("-Q");
            })) {
            break;
        }
        Words rest = drop(skip_options(arguments, wrapper->options), wrapper->operands);
        // Redirections among its words, as in `sudo -s <<< text`, belong to the wrapper's command.
        while (!rest.empty() && redirection_length(rest[0])) rest = drop(rest, redirection_length(rest[0]));
        if (rest.empty()) break;  // a wrapper with nothing to run is the program itself
        if (wrapper->runs == Runs::shell_text) return {{}, rest.empty() ? std::nullopt : non_blank(joined(rest))};
        if (name == "sudo" && !rest.empty() && runs_through_shell(Words(arguments.begin(), rest.begin()))) {
            return {{}, quote_words(rest)};
        }
        words = rest;
    }
    return {words};
}

/// A shell's options start with `-` or, to turn one off, with `+` (`bash +e -c`, `sh +o posix -c`).
bool is_shell_option(std::string_view word) {
    return word.size() > 1 && (word[0] == '-' || word[0] == '+');
}

Words after_shell_c(Words arguments) {
    while (!arguments.empty() && is_shell_option(arguments[0])) {
        const std::string& option = arguments[0];
        if (option[0] == '-' && !option.starts_with("--") && option.contains('c')) return drop(arguments, 1);
        const std::string as_dash = '-' + option.substr(1);
        arguments = drop(arguments, takes_next_word(as_dash, {"oO", "--rcfile --init-file"}) ? 2 : 1);
    }
    return {};
}

Words after_find_exec(Words arguments) {
    const auto starts = [](const std::string& word) { return is_one_of(word, "-exec -execdir -ok -okdir"); };
    const auto ends = [](const std::string& word) { return is_one_of(word, "; + \\;"); };
    const Words rest = drop(Words(std::ranges::find_if(arguments, starts), arguments.end()), 1);
    return {rest.begin(), std::ranges::find_if(rest, ends)};
}

/// What `ssh` runs on the far host: the words after its options and the destination.
Words after_ssh_destination(Words arguments) {
    return drop(skip_options(arguments, {"BbcDEeFIiJLlmOoPpQRSWw", ""}), 1);
}

/// The tmux commands whose last words are a command line for a shell.
constexpr std::string_view tmux_runners =
    "new new-session new-window neww split-window splitw respawn-pane respawnp respawn-window respawnw run-shell run "
    "display-popup popup pipe-pane pipep";

/// What `tmux send-keys` types, from the words after its name: keys such as Enter end a line.
std::string keys_typed(Words arguments) {
    bool literal = false;
    size_t i = 0;
    for (; i < arguments.size() && arguments[i].starts_with('-') && arguments[i] != "--"; ++i) {
        literal = literal || arguments[i].contains('l');
        if (arguments[i].find_first_of("tNc") == arguments[i].size() - 1) ++i;
    }
    if (i < arguments.size() && arguments[i] == "--") ++i;
    std::string text;
    for (; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!literal && is_one_of(word, "Enter C-m C-j KPEnter ^M ^J")) {
            text += '\n';
        } else if (!literal && is_one_of(word, "Space")) {
            text += ' ';
        } else {
            text += word;  // the words are typed one after another, with nothing between them
        }
    }
    return text + '\n';
}

/// The nested command as a shell's text; `shell_text` says whether the words are that already.
std::optional<std::string> nested_command(std::string_view name, Words arguments) {
    if (arguments.empty()) return std::nullopt;
    const auto as_text = [](Words words) { return words.empty() ? std::nullopt : non_blank(joined(words)); };
    const auto as_arguments = [](Words words) {
        return words.empty() ? std::nullopt : std::optional(quote_words(words));
    };
    if (is_shell(name)) return as_text(after_shell_c(arguments));
    if (is_one_of(name, "powershell powershell.exe pwsh")) {
        const bool inline_code = is_one_of(ascii_lower(arguments[0]), "-c -enc -command -encodedcommand");
        return inline_code ? as_text(drop(arguments, 1)) : std::nullopt;
    }
    if (name == "eval") return as_text(arguments);
    if (name == "capsh") {
        // What follows "--" is for a shell.
        const auto end = std::ranges::find(arguments, "--");
        return end == arguments.end() ? std::nullopt : nested_command("bash", Words(end + 1, arguments.end()));
    }
    if ((name == "tmux" || name == "tmate") && is_one_of(arguments[0], tmux_runners)) {
        return as_text(skip_options(drop(arguments, 1), {"cDeFlnstxyfNPpTM", ""}));
    }
    if (name == "tmux" || name == "tmate") {
        // Each command of a `;`-parted list: what send-keys types is the pane's shell's command line.
        std::string typed;
        for (auto part = arguments.begin(); part != arguments.end();) {
            const auto end = std::find(part, arguments.end(), ";");
            const Words command = skip_options(Words(part, end), {"LSTf", ""});
            if (!command.empty() && is_one_of(command[0], "send-keys send")) typed += keys_typed(drop(command, 1));
            part = end == arguments.end() ? end : end + 1;
        }
        if (!typed.empty()) return non_blank(typed);
    }
    if (is_one_of(name, "zellij wezterm kitty kitten xdotool ydotool wtype")) {
        // The text after the typing command is typed as it stands.
        const auto typed = std::ranges::find_if(
            arguments, [](const std::string& word) { return is_one_of(word, "write-chars send-text type"); });
        if (typed != arguments.end()) {
            std::string text;
            for (auto word = typed + 1; word != arguments.end(); ++word) {
                if (!word->starts_with("--")) text += *word + ' ';
            }
            return non_blank(text + '\n');
        }
    }
    if (name == "screen") {
        const auto stuff = std::ranges::find(arguments, "stuff");
        if (stuff != arguments.end()) {
            std::string text =
                replace_all(replace_all(joined(Words(stuff + 1, arguments.end())), "\\n", "\n"), "^M", "\n");
            return non_blank(replace_all(text, "\\r", "\n"));
        }
    }
    if (name == "cmake" && arguments[0] == "-E") return as_arguments(drop(arguments, 1));
    // A compose service's command: `docker compose exec web sh -c ...`, `docker-compose run web ...`.
    const bool compose = is_one_of(name, "docker-compose podman-compose") ||
                         (is_one_of(name, "docker podman nerdctl") && arguments[0] == "compose");
    const Words service = compose && name.ends_with("-compose") ? arguments : drop(arguments, 1);
    if (compose && !service.empty() && is_one_of(service[0], "exec run")) {
        const ValueOptions options{"euwpvT",
                                   "--env --user --workdir --index --entrypoint --name --publish --volume "
                                   "--env-file --label"};
        return as_arguments(drop(skip_options(drop(service, 1), options), 1));
    }
    if (is_one_of(name, "docker podman nerdctl") && arguments[0] == "exec") {
        return as_arguments(
            drop(skip_options(drop(arguments, 1), {"euw", "--env --env-file --user --workdir --detach-keys"}), 1));
    }
    // `machinectl shell [options] [user@]machine [command...]`: the command runs in that machine.
    if (name == "machinectl") {
        const auto shell = std::ranges::find(arguments, "shell");
        if (shell != arguments.end()) {
            const Words machine =
                skip_options(Words(shell + 1, arguments.end()), {"EMq", "--setenv --uid --machine --host"});
            if (machine.size() > 1) return as_arguments(drop(machine, 1));
        }
    }
    if (name == "kubectl" || name == "oc") {
        const auto end = std::ranges::find(arguments, "--");
        if (is_one_of(arguments[0], "exec debug") && end != arguments.end()) {
            return as_arguments(Words(end + 1, arguments.end()));
        }
    }
    if (name == "env") {
        const auto text = env_split_string(arguments);
        return text ? non_blank(*text) : std::nullopt;
    }
    if (name == "ssh") return as_text(after_ssh_destination(arguments));
    if (name == "trap") {
        const Words rest = arguments[0] == "--" ? drop(arguments, 1) : arguments;
        if (rest.size() > 1 && !rest[0].starts_with('-')) return as_text(rest.first(1));
    }
    if (name == "alias") {
        std::string values;
        for (const std::string& word : arguments) {
            if (const auto pair = split_once(word, "=")) values += std::string(pair->second) + '\n';
        }
        return non_blank(values);
    }
    if (name == "find") return as_arguments(after_find_exec(arguments));
    if (name == "xargs" || name == "parallel") {
        return as_arguments(
            skip_options(arguments, {"ILnPdEsaj", "--max-args --max-procs --max-chars --delimiter --arg-file --jobs"}));
    }
    if (name == "ip" && arguments.size() > 3 && arguments[0] == "netns" && arguments[1] == "exec") {
        return as_arguments(drop(arguments, 3));
    }
    if (name == "git") {
        const Words rest = skip_options(arguments, {"C c", "--git-dir --work-tree --namespace --config-env"});
        if (rest.size() > 2 && rest[0] == "submodule" && rest[1] == "foreach") return as_text(drop(rest, 2));
        if (rest.size() > 2 && rest[0] == "bisect" && rest[1] == "run") return as_arguments(drop(rest, 2));
        if (!rest.empty() && rest[0] == "rebase") return option_value(drop(rest, 1), "-x --exec");
    }
    return std::nullopt;
}

bool is_plain_word(std::string_view word) {
    return !word.empty() && std::ranges::all_of(word, [](char c) {
        return is_ascii_alphanumeric(c) || std::string_view("_./=:,+-@%^").contains(c);
    });
}

/// Programs that run what their arguments name, besides the wrappers: shells, and those read by nested_command.
constexpr std::string_view nested_runners =
    "powershell powershell.exe pwsh eval env ssh trap alias find "
    "xargs parallel ip git capsh tmux tmate screen zellij wezterm kitty xdotool cmake docker podman nerdctl kubectl oc "
    "docker-compose podman-compose";

/// Programs whose arguments are only data to them.
constexpr std::string_view data_only_programs =
    "echo printf ls cat tac grep egrep fgrep zgrep rg head tail less more wc sort uniq cut tr man info which whereis "
    "whatis apropos type help hash pgrep pidof ps top htop stat file du df free uptime id whoami groups hostname uname "
    "date touch mkdir cp mv ln install cd pushd popd test [ [[ true false basename dirname realpath readlink dpkg "
    "dpkg-query rpm apt apt-get apt-cache aptitude yum dnf zypper pacman apk brew snap flatpak journalctl dmesg lsof "
    "ss netstat ping dig host nslookup curl wget jq yq tee diff cmp md5sum sha1sum sha256sum base64 od hexdump xxd "
    "strings nl fold fmt column paste join comm split expand rev shuf seq sleep wait read export unset local declare "
    "typeset readonly set shift return exit unalias complete history jobs bg fg disown umask ulimit getent locale "
    "localectl timedatectl hostnamectl lsblk blkid findmnt lscpu lspci lsusb lsmod modinfo nproc last lastlog who w "
    "gzip gunzip zcat bzip2 xz unzip 7z ssh-keygen ssh-keyscan gpg logger wall write notify-send mail mailx";

}  // namespace

bool is_shell(std::string_view name) {
    static const WordSet known{shells};
    if (known.contains(name)) return true;
    // bash5.2, zsh-5.9, ksh93, mksh-static, sh5
    if (name.ends_with("-static")) name.remove_suffix(7);
    for (const std::string_view family : shell_families) {
        if (name.starts_with(family) && name.size() > family.size() &&
            std::ranges::all_of(name.substr(family.size()),
                                [](char c) { return is_ascii_digit(c) || c == '.' || c == '-'; })) {
            return true;
        }
    }
    return known.contains(name);
}

bool is_wrapper(std::string_view name) {
    return wrapper_names().contains(name);
}

bool runs_other_programs(std::string_view name) {
    static const WordSet runners{nested_runners};
    return runners.contains(name) || wrapper_names().contains(name) || is_shell(name);
}

bool treats_arguments_as_data(std::string_view name) {
    static const WordSet programs{data_only_programs};
    return programs.contains(name);
}

std::string quote_words(std::span<const std::string> words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        text += is_plain_word(word) ? word : shell_quote(word);
    }
    return text;
}

UnwrappedCommand unwrap_command_words(Words words) {
    Skipped skipped = skip_to_program(words);
    if (skipped.nested) return {{}, std::move(skipped.nested)};
    const Words program = skipped.program;
    if (program.empty()) return {};
    return {program, nested_command(program_name(program[0]), drop(program, 1))};
}

std::string program_name(std::string_view word) {
    const std::string_view path = trim_end(word, "/\\");
    return ascii_lower(path.substr(path.find_last_of("/\\") + 1));
}

}  // namespace tessaron
