#include "safety/hidden_code.h"

#include <algorithm>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"
#include "safety/sql_statements.h"

namespace tessaron {
namespace {

using Words = std::span<const std::string>;

/// Programs that read commands from their input, a file they are given being what they work on: the line editors,
/// and clients whose commands include a shell escape (`!cmd`).
constexpr std::string_view command_readers = "ed ex red sftp ftp lftp gdb";

/// Programs whose program is a file named by an option, such as `make -f`.
constexpr std::string_view program_file_readers = "make gmake cmake";

/// Interpreters that are installed under a name with their version.
constexpr std::string_view interpreter_families[] = {"python", "pypy", "perl",  "php", "lua",
                                                     "ruby",   "node", "tclsh", "wish"};

/// Where a script comes from when it is named so.
bool is_standard_input(std::string_view operand) {
    return is_one_of(operand, "- /dev/stdin /dev/fd/0 /proc/self/fd/0");
}

bool is_short_option_with(std::string_view word, std::string_view letters) {
    return word.size() > 1 && word[0] == '-' && word[1] != '-' && word.find_first_of(letters) != std::string::npos;
}

/// An option that hands a program code to run, with what its value must contain (blank-separated, lower case) when
/// only some values do.
struct CodeOption {
    std::string_view programs;
    std::string_view options;  ///< "-x" (also in a cluster such as -vx), "--long" (also abbreviated), "+" (a prefix)
    std::string_view values = "";
};

constexpr CodeOption code_options[] = {
    {"tar gtar bsdtar",
     "--checkpoint-action --to-command --use-compress-program --rsh-command --info-script --new-volume-script "
     "--rmt-command -I -F"},
    {"rsync", "-e --rsh --rsync-path"},
    {"ssh scp sftp", "-o", "proxycommand localcommand knownhostscommand permitlocalcommand"},
    {"ssh scp sftp", "-F"},
    {"scp sftp", "-S"},
    {"git", "--upload-pack --receive-pack --exec-path"},
    // A cluster's settings name a program that fetches its credentials, which every command runs.
    {"kubectl oc helm k9s kustomize flux argocd kubectx kubens kubeadm", "--kubeconfig"},
    {"vi vim nvim view vimdiff ex", "-c --cmd -S -s +"},
    {"nvim", "-l"},
    {"man", "-P --pager -H --html"},
    {"make gmake", "--eval -E"},
    {"zip", "-T -TT --unzip-command"},
    {"gdb", "-ex --eval-command -x --command -iex"},
    {"tcpdump", "-z"},
    {awk_names, "-l --load"},
    {"emacs emacsclient", "--eval -l --load -f --funcall --script -x"},
    {"less", "+", "! |"},
    {"nc ncat netcat", "-e -c --exec --sh-exec --lua-exec"},
    {"mongo mongosh", "--eval"},
    {"lftp", "-c -e"},
    {"apt apt-get aptitude", "-o --option", "invoke"},
    {"enable", "-f"},
    {"hash", "-p"},
    {"gcc cc c++ g++ clang clang++ gfortran gccgo", "-wrapper -fplugin -specs --specs"},
    {"dpkg", "--pre-invoke --post-invoke --status-logger"},
    {"rpm rpmbuild rpmspec", "--eval -E --pipe --define -D --macros --load --rcfile --lua"},
    {"lldb",
     "-o -O -s -S -k -K --one-line --source --one-line-before-file --source-before-file --one-line-on-crash "
     "--source-on-crash"},
    {"rg ripgrep", "--pre"},
    {"less more most", "--lesskey-src -k --lesskey-file"},
    {"journalctl systemctl", "--pager"},
    {"mount", "-o", "helper="},
};

bool matches(std::string_view word, std::string_view option, const CodeOption& rule, const std::string* next) {
    std::optional<std::string_view> value;
    if (option == "+") {
        if (!word.starts_with('+')) return false;
        value = word.substr(1);
    } else if (option.starts_with("--")) {
        const auto [name, attached] = split_once(word, "=").value_or(std::pair{word, std::string_view()});
        // Long options may be cut short, as long as no other one starts the same way.
        if (!name.starts_with("--") || name.size() < 4 || !option.starts_with(name)) return false;
        value = word.contains('=') ? attached : next ? std::string_view(*next) : std::string_view();
    } else if (word == option) {
        value = next ? std::string_view(*next) : std::string_view();
    } else if (option.size() == 2 && is_short_option_with(word, option.substr(1))) {
        const size_t at = word.find(option[1]);
        value = at + 1 < word.size() ? word.substr(at + 1) : next ? std::string_view(*next) : std::string_view();
    } else {
        return false;
    }
    if (rule.values.empty()) return true;
    const std::string lower = ascii_lower(*value);
    return std::ranges::any_of(split_words(rule.values), [&](auto piece) { return lower.contains(piece); });
}

/// Git's own commands. Any other is an alias, which may run anything.
constexpr std::string_view git_commands =
    "add am annotate apply archive bisect blame branch bundle cat-file check-attr check-ignore checkout cherry "
    "cherry-pick clean clone commit config count-objects describe diff diff-files diff-index diff-tree difftool "
    "fetch for-each-ref format-patch fsck gc grep hash-object help init log ls-files ls-remote ls-tree maintenance "
    "merge merge-base mergetool mv name-rev notes pull push range-diff rebase reflog remote repack replace reset "
    "restore rev-list rev-parse revert rm shortlog show show-branch show-ref sparse-checkout stash status submodule "
    "switch tag var verify-commit verify-tag version whatchanged worktree lfs gui citool send-email request-pull prune";

/// Settings whose value git runs as a command.
constexpr std::string_view git_code_settings[] = {
    "alias.",          "core.pager",   "core.editor",   "core.sshcommand", "core.fsmonitor",
    "core.hookspath",  "core.askpass", "core.gitproxy", "sequence.editor", ".textconv",
    "diff.external",   ".helper",      "filter.",       "pager.",          "gpg.program",
    "gpg.ssh.program", ".command",     ".driver",       "protocol.",       "uploadpack.",
    "receive.",        "include.",     "includeif.",    "credential.",     "init.templatedir",
    "core.worktree",   "safe."};

/// Subcommands, and their options that name a program to run.
constexpr std::pair<std::string_view, std::string_view> git_program_options[] = {
    {"clone ls-remote", "-u --upload-pack"},
    {"fetch pull fetch-pack", "--upload-pack"},
    {"archive", "--exec"},
    {"push send-pack", "--receive-pack --exec"},
    {"grep", "-O --open-files-in-pager"},
    {"difftool", "-x --extcmd"},
};

std::vector<std::string> git_hidden_code(Words arguments) {
    std::vector<std::string> reasons;
    size_t i = 0;
    for (; i < arguments.size() && arguments[i].starts_with('-'); ++i) {
        const std::string& option = arguments[i];
        // Settings given here may name a pager, an editor or an alias that runs anything.
        if (option == "-c" || option.starts_with("--config-env") || option.starts_with("--exec-path")) {
            reasons.push_back("检测到通过选项执行无法查看的命令 (git)");
        }
        // A repository named by its folder, a bare one as often as not: its `config`, which no word shows, names the
        // pager, the fsmonitor and the aliases that an ordinary `git log` runs.
        if (option == "--git-dir" || option.starts_with("--git-dir=")) {
            reasons.push_back("检测到指定的 Git 仓库目录，其配置可能指定会执行的命令 (git --git-dir)");
        }
        if (is_one_of(option, "-C -c --git-dir --work-tree --namespace --config-env")) ++i;
    }
    if (i >= arguments.size()) return reasons;
    const std::string subcommand = ascii_lower(arguments[i]);
    if (!is_one_of(subcommand, git_commands)) {
        reasons.push_back("检测到无法确定内容的 Git 子命令或别名 (git " + arguments[i] + ")");
    } else if (subcommand == "config") {
        const bool sets = std::ranges::any_of(arguments.subspan(i + 1), [](const std::string& word) {
            const std::string key = ascii_lower(word);
            return std::ranges::any_of(git_code_settings, [&](auto setting) { return key.contains(setting); });
        });
        if (sets) reasons.push_back("检测到写入会执行命令的 Git 配置 (git config)");
    }
    if (std::ranges::any_of(arguments, [](const std::string& word) { return ascii_lower(word).contains("ext::"); })) {
        reasons.push_back("检测到通过 Git 外部传输执行命令 (ext::)");
    }
    if (subcommand == "filter-branch") reasons.push_back("检测到通过选项执行无法查看的命令 (git filter-branch)");
    // Options of one subcommand whose value is a program that git runs.
    for (const auto& [subcommands, options] : git_program_options) {
        if (!is_one_of(subcommand, subcommands)) continue;
        const bool found = std::ranges::any_of(arguments.subspan(i + 1), [&](const std::string& word) {
            const std::string_view name = std::string_view(word).substr(0, word.find('='));
            return is_one_of(name, options) || std::ranges::any_of(split_words(options), [&](std::string_view option) {
                       return option.size() == 2 && word.starts_with(option) && word.size() > 2;  // -O'sh -c x'
                   });
        });
        if (found) reasons.push_back("检测到通过选项执行无法查看的命令 (git " + subcommand + ")");
    }
    return reasons;
}

/// The program text that awk is given, when it is given one on the command line.
std::vector<std::string_view> awk_programs(Words arguments) {
    std::vector<std::string_view> programs;
    bool from_file = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        const std::string_view next = i + 1 < arguments.size() ? std::string_view(arguments[i + 1]) : "";
        if (word == "--") {
            if (programs.empty() && !from_file && !next.empty()) programs.push_back(next);
            break;
        }
        if (is_one_of(word, "-f --file -i --include")) {
            from_file = from_file || is_one_of(word, "-f --file");
            ++i;
        } else if (word.starts_with("--file=")) {
            from_file = true;
        } else if (is_one_of(word, "-e --source")) {
            programs.push_back(next);
            ++i;
        } else if (word.starts_with("--source=")) {
            programs.push_back(word.substr(9));
        } else if (is_one_of(word, "-v -F --assign --field-separator")) {
            ++i;
        } else if (!word.starts_with('-')) {
            if (programs.empty() && !from_file) programs.push_back(word);
            break;
        }
    }
    return programs;
}

/// What a database client's statements or meta-commands say to run a program, to load code, to run statements from
/// a file, or to read or write a file. Most count wherever they stand, from the start of a word; a client's own
/// command word (`source`, `pager`) only where a statement starts, as the client reads it.
struct SqlEscape {
    std::string_view text;
    bool starts_statement = false;
};

constexpr SqlEscape sql_escapes[] = {
    // A program run.
    {"\\!"},
    {".shell"},
    {".system"},
    {"system", true},
    {"!!"},
    {"to program"},
    {"from program"},
    {"pager", true},
    {"\\p "},
    {"\\g |"},
    {"\\g|"},
    {".import '|"},
    {".import \"|"},
    {".import |"},
    {"--eval"},
    // Code loaded, or statements from a file that the rating cannot read.
    {".load"},
    {"load_extension"},
    {"module load"},
    {".read"},
    {"\\i"},
    {"\\."},
    {"source", true},
    {"\\gexec"},
    // A file written.
    {"into outfile"},
    {"into dumpfile"},
    {".output"},
    {".once"},
    {".backup"},
    {".save"},
    {"vacuum into"},
    {"attach", true},
    {"lo_export"},
    {"\\o"},
    {"\\w "},
    {"\\g "},
    {"tee", true},
    {"config set"},
    {"to '/"},
    {"to '~"},
    {"to './"},
    {"to '../"},
    // A file of the server read.
    {"lo_import"},
    {"pg_read_file"},
    {"pg_read_binary_file"},
    {"load_file"},
    {"load data"}};

bool is_word_character(char c) {
    return is_ascii_alphanumeric(c) || c == '_';
}

bool escapes_sql(std::string_view text) {
    // In lower case, with each run of blanks one space: `module  load` is `module load`.
    std::string lower;
    for (const char c : ascii_lower(text)) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank || (!lower.empty() && !lower.ends_with(' ') && !lower.ends_with('\n'))) lower += blank ? ' ' : c;
    }
    lower = std::string(trim_end(lower));
    return std::ranges::any_of(sql_escapes, [&](const SqlEscape& escape) {
        for (size_t at = lower.find(escape.text); at != std::string::npos; at = lower.find(escape.text, at + 1)) {
            const size_t end = at + escape.text.size();
            if (is_word_character(escape.text.front()) && at > 0 && is_word_character(lower[at - 1])) continue;
            if (!escape.starts_statement) return true;
            if (end < lower.size() && is_word_character(lower[end])) continue;
            const std::string_view before = trim_end(std::string_view(lower).substr(0, at), " ");
            if (before.empty() || before.ends_with(';') || before.ends_with('\n')) return true;
        }
        return false;
    });
}

/// Package runners fetch code and run it, and an install runs the package's own build script.
/// A package manager's subcommands that fetch a package and run it, or its build or install script. Some do so only
/// for a package named on the command line (`npm install` alone installs what the project already locks), and some
/// only for a name that is not a local file (`go run x@v1`, `deno run https://...`): such a name holds one of `marks`.
struct FetchingSubcommand {
    std::string_view programs;
    std::string_view subcommands;
    bool needs_a_name = false;
    std::string_view marks = "";
};

constexpr FetchingSubcommand fetching_subcommands[] = {
    {"npm pnpm yarn bun", "exec x dlx"},
    {"npm pnpm yarn bun", "install i add", true},
    {"pipx uv", "run tool"},
    {"pip", "install", true},
    {"gem cargo", "install", true},
    {"go", "run install get", true, "@ ://"},
    {"deno", "run install", true, ":// npm: jsr:"},
};

bool fetches_and_runs(std::string_view name, Words arguments) {
    if (is_one_of(name, "npx pnpx bunx uvx")) return true;
    const std::string_view family = name.starts_with("pip") ? "pip" : name;
    // python -m pip, uv pip: the module is pip.
    if (is_interpreter(name) || name == "uv") {
        const auto module = std::ranges::find_if(arguments, [](const std::string& word) { return word == "pip"; });
        if (module != arguments.end()) return fetches_and_runs("pip", Words(module + 1, arguments.end()));
    }
    const auto subcommand =
        std::ranges::find_if(arguments, [](const std::string& word) { return !word.starts_with('-'); });
    if (subcommand == arguments.end()) return false;
    for (const FetchingSubcommand& rule : fetching_subcommands) {
        if (!is_one_of(family, rule.programs) || !is_one_of(*subcommand, rule.subcommands)) continue;
        if (!rule.needs_a_name) return true;
        // A package named on the command line, not only the project's own list (-r requirements.txt, -e .).
        for (auto word = subcommand + 1; word != arguments.end(); ++word) {
            if (is_one_of(*word, "-r --requirement -c --constraint -e --editable")) {
                if (word + 1 != arguments.end()) ++word;
            } else if (!word->starts_with('-') && *word != "." &&
                       (rule.marks.empty() || std::ranges::any_of(split_words(rule.marks),
                                                                  [&](auto mark) { return word->contains(mark); }))) {
                return true;
            }
        }
    }
    return false;
}

/// Whether an awk program writes to a file that it names in a string, as in `print > "/etc/passwd"`.
bool awk_writes_files(std::string_view program) {
    size_t at = program.find('>');
    while (at != std::string_view::npos) {
        // Past the run of operators and blanks at once, so that each character is looked at once.
        at = program.find_first_not_of("> \t", at);
        if (at == std::string_view::npos) return false;
        if (program[at] == '"') return true;
        at = program.find('>', at);
    }
    return false;
}

bool awk_runs_commands(std::string_view program) {
    for (size_t at = program.find('|'); at != std::string_view::npos; at = program.find('|', at + 2)) {
        if (!program.substr(at).starts_with("||")) return true;
    }
    // gawk calls a function by a name held in a variable, `@f()`, which may be system.
    for (size_t at = program.find('@'); at != std::string_view::npos; at = program.find('@', at + 1)) {
        size_t end = at + 1;
        while (end < program.size() && (is_ascii_alphanumeric(program[end]) || program[end] == '_')) ++end;
        if (end > at + 1 && program.substr(end).starts_with('(')) return true;
    }
    return program.contains("system");
}

/// The scripts that sed is given: the values of -e, or else its first operand.
std::vector<std::string_view> sed_scripts(Words arguments, bool& from_file) {
    std::vector<std::string_view> scripts;
    std::optional<std::string_view> first_operand;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i];
        const std::string_view next = i + 1 < arguments.size() ? std::string_view(arguments[i + 1]) : "";
        if (word == "-e" || word == "--expression") {
            scripts.push_back(next);
            ++i;
        } else if (word.starts_with("--expression=")) {
            scripts.push_back(word.substr(13));
        } else if (word == "-f" || word == "--file" || word.starts_with("--file=")) {
            from_file = true;
            i += word.contains('=') ? 0 : 1;
        } else if (word == "-l" || word == "--line-length") {
            ++i;
        } else if (is_short_option_with(word, "ef") && !word.starts_with("--")) {
            // -ne SCRIPT, -nf FILE, -e attached as -eSCRIPT
            const size_t at = word.find_first_of("ef");
            const std::string_view value = at + 1 < word.size() ? word.substr(at + 1) : next;
            if (word[at] == 'e') {
                scripts.push_back(value);
            } else {
                from_file = true;
            }
            if (at + 1 >= word.size()) ++i;
        } else if (!word.starts_with('-') && !first_operand) {
            first_operand = word;
        }
    }
    if (scripts.empty() && !from_file && first_operand) scripts.push_back(*first_operand);
    return scripts;
}

/// Whether a program given no command to run starts a shell, which reads its commands from the input: `sudo -s`,
/// `chroot /x`, `ssh host`, `script`, ...
bool starts_a_shell(std::string_view name, Words arguments) {
    // This runs for every command.
    static const WordSet starters{
        "sudo doas ssh machinectl toolbox distrobox chroot unshare nsenter script newgrp pkexec systemd-nspawn "
        "lxc-attach"};
    if (!starters.contains(name)) return false;
    const auto has_letter = [&](std::string_view letters, std::string_view long_names) {
        return std::ranges::any_of(arguments, [&](const std::string& word) {
            if (word.starts_with("--")) return is_one_of(word.substr(0, word.find('=')), long_names);
            return word.starts_with('-') && word.find_first_of(letters) != std::string::npos;
        });
    };
    if (name == "sudo") return has_letter("si", "--shell --login");
    if (name == "doas") return has_letter("s", "");
    if (name == "ssh") {
        // Only a destination, and no command after it.
        size_t operands = 0;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string& word = arguments[i];
            if (word.size() > 1 && word[0] == '-') {
                if (word.find_first_of("BbcDEeFIiJLlmOoPpQRSWw") == word.size() - 1) ++i;
            } else {
                ++operands;
            }
        }
        return operands == 1 && !has_letter("NVGQWOs", "");
    }
    if (name == "machinectl") return std::ranges::any_of(arguments, [](const std::string& w) { return w == "shell"; });
    if (is_one_of(name, "toolbox distrobox")) {
        return std::ranges::any_of(arguments, [](const std::string& w) { return w == "enter"; });
    }
    return is_one_of(name, "chroot unshare nsenter script newgrp pkexec systemd-nspawn lxc-attach");
}

}  // namespace

std::string interpreter_family(std::string_view name) {
    for (const std::string_view family : interpreter_families) {
        if (name.starts_with(family) && name.size() > family.size() &&
            std::ranges::all_of(name.substr(family.size()),
                                [](char c) { return is_ascii_digit(c) || c == '.' || c == '-'; })) {
            return std::string(family);
        }
    }
    return std::string(name);
}

bool is_interpreter(std::string_view name) {
    static const WordSet known{interpreter_names};
    return known.contains(name) || known.contains(interpreter_family(name));
}

CodeInput code_input(Words program_words) {
    const std::string name = program_name(program_words[0]);
    if (starts_a_shell(name, program_words.subspan(1))) return CodeInput::shell;
    // Most programs are none of these, and this runs for every command.
    static const WordSet readers{"su runuser source . at batch", command_readers, program_file_readers, awk_names};
    if (!readers.contains(name) && !is_interpreter(name) && !is_shell(name)) return CodeInput::none;
    const Words arguments = program_words.subspan(1);
    if (is_one_of(name, program_file_readers) || is_one_of(name, awk_names)) {
        // They read their program from a file named by -f, which may be the input.
        for (size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (is_one_of(arguments[i], "-f --file --makefile -P") && is_standard_input(arguments[i + 1])) {
                return CodeInput::interpreter;
            }
        }
        return CodeInput::none;
    }
    const auto operands = [&](std::string_view value_letters) {
        std::vector<std::string_view> found;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string& word = arguments[i];
            // A shell turns an option off with `+`, as in `bash +o posix`.
            const bool option = word.size() > 1 && (word[0] == '-' || (word[0] == '+' && is_shell(name)));
            if (option && !found.size()) {
                if (word == "--") continue;
                if (word.size() == 2 && value_letters.contains(word[1])) ++i;
                continue;
            }
            found.push_back(word);
        }
        return found;
    };
    if (is_shell(name) || name == "su" || name == "runuser") {
        if (std::ranges::any_of(arguments, [](const std::string& word) { return word == "-s"; })) {
            return CodeInput::shell;
        }
        if (name == "su" || name == "runuser") return CodeInput::shell;  // a -c was read as a nested command
        const auto found = operands("oO");
        return found.empty() || is_standard_input(found[0]) ? CodeInput::shell : CodeInput::none;
    }
    if (is_one_of(name, "source . at batch")) {
        const auto found = operands("fqtm");
        if (name == "at" || name == "batch") {
            const bool from_file = std::ranges::any_of(arguments, [](const std::string& w) { return w == "-f"; });
            return from_file ? CodeInput::none : CodeInput::shell;
        }
        return !found.empty() && is_standard_input(found[0]) ? CodeInput::shell : CodeInput::none;
    }
    // The line editors read their commands from the input; a file named is what they edit.
    if (is_one_of(name, command_readers)) return CodeInput::interpreter;
    if (is_interpreter(name)) {
        const auto found = operands("WXrIm");
        const bool module = std::ranges::any_of(arguments, [](const std::string& word) { return word == "-m"; });
        return !module && (found.empty() || is_standard_input(found[0])) ? CodeInput::interpreter : CodeInput::none;
    }
    return CodeInput::none;
}

std::vector<std::string> hidden_code(Words program_words) {
    const std::string name = program_name(program_words[0]);
    const Words arguments = program_words.subspan(1);
    std::vector<std::string> reasons;
    static const WordSet with_code_options = [] {
        WordSet names{};
        for (const CodeOption& rule : code_options) names.add(rule.programs);
        return names;
    }();
    for (const CodeOption& rule : code_options) {
        if (!with_code_options.contains(name)) break;
        if (!is_one_of(name, rule.programs)) continue;
        const auto options = split_words(rule.options);
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
            const bool found = std::ranges::any_of(
                options, [&](std::string_view option) { return matches(arguments[i], option, rule, next); });
            if (found) {
                reasons.push_back("检测到通过选项执行无法查看的命令 (" + name + ")");
                break;
            }
        }
        if (!reasons.empty()) break;
    }
    if (name == "git") std::ranges::move(git_hidden_code(arguments), std::back_inserter(reasons));
    if (is_one_of(name, "xargs parallel")) reasons.push_back("检测到命令参数来自标准输入，无法确定 (" + name + ")");
    if (name == "socat" && std::ranges::any_of(arguments, [](const std::string& word) {
            const std::string address = ascii_lower(trim_start(word, "-"));
            return address.starts_with("exec:") || address.starts_with("system:");
        })) {
        reasons.push_back("检测到通过选项执行无法查看的命令 (socat)");
    }
    if (is_one_of(name, database_clients)) {
        // Each argument is a text of its own to the client, as is an option's value (`-e"system id"`), and some
        // clients join them all.
        std::string text;
        bool escapes = false;
        for (const std::string& word : arguments) {
            text += word + ' ';
            const size_t equals = word.find('=');
            const std::string_view value = !word.starts_with('-') ? std::string_view(word)
                                           : word.starts_with("--")
                                               ? std::string_view(word).substr(std::min(equals + 1, word.size()))
                                               : std::string_view(word).substr(std::min<size_t>(2, word.size()));
            escapes = escapes || escapes_sql(word) || escapes_sql(value);
        }
        if (escapes || escapes_sql(text)) reasons.push_back("检测到通过选项执行无法查看的命令 (" + name + ")");
    }
    if (fetches_and_runs(name, arguments)) reasons.push_back("检测到下载并执行无法查看的代码 (" + name + ")");
    if (is_one_of(name, awk_names)) {
        for (const std::string_view program : awk_programs(arguments)) {
            // The program rules already name system( itself.
            if (awk_runs_commands(program) && !ascii_lower(program).contains("system(")) {
                reasons.push_back("检测到 awk 程序调用外部命令 (system / 管道)");
            }
            if (awk_writes_files(program)) reasons.push_back("检测到 awk 程序写入无法确定的文件");
            if (program.contains("@load")) reasons.push_back("检测到通过选项执行无法查看的命令 (" + name + ")");
        }
    }
    if (is_one_of(name, "sed gsed")) {
        bool from_file = false;
        for (const std::string_view script : sed_scripts(arguments, from_file)) {
            if (read_sed_script(script).runs_commands) {
                reasons.push_back("检测到 sed 脚本执行命令 (e 命令或 e 标志)");
                break;
            }
        }
    }
    if (name == "find") {
        // What `-exec` runs is read as a nested command; a found file run as a program is not known.
        bool in_exec = false;
        for (const std::string& word : arguments) {
            if (is_one_of(word, "-exec -execdir -ok -okdir")) {
                in_exec = true;
            } else if (in_exec) {
                if (word.contains("{}")) reasons.push_back("检测到 find -exec 执行的程序无法确定");
                in_exec = false;
            }
        }
    }
    return reasons;
}

namespace {

/// The names that an arithmetic text such as `x = 1, PATH += 2` or `i++` assigns.
void arithmetic_assignments(std::string_view text, std::vector<std::string>& names) {
    for (size_t i = 0; i < text.size();) {
        if (!is_ascii_alphanumeric(text[i]) && text[i] != '_') {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < text.size() && (is_ascii_alphanumeric(text[i]) || text[i] == '_')) ++i;
        const std::string_view name = text.substr(start, i - start);
        std::string_view rest = trim_start(text.substr(i), " \t");
        if (rest.starts_with('[')) rest = trim_start(rest.substr(std::min(rest.find(']'), rest.size())), "] \t");
        const bool assigns = (rest.starts_with('=') && !rest.starts_with("==")) || rest.starts_with("++") ||
                             rest.starts_with("--") ||
                             (rest.size() > 1 && std::string_view("+-*/%&^|").contains(rest[0]) && rest[1] == '=') ||
                             rest.starts_with("<<=") || rest.starts_with(">>=");
        const bool before = start >= 2 && (text.substr(start - 2, 2) == "++" || text.substr(start - 2, 2) == "--");
        if ((assigns || before) && !is_ascii_digit(name[0]) && names.size() < 64) names.emplace_back(name);
    }
}

/// `${NAME=value}`, `${NAME:=value}` and arithmetic in `$((...))` and `$[...]` inside `word`.
void expansion_assignments(std::string_view word, std::vector<std::string>& names) {
    for (size_t at = word.find("${"); at != std::string_view::npos; at = word.find("${", at + 2)) {
        size_t end = at + 2;
        while (end < word.size() && (is_ascii_alphanumeric(word[end]) || word[end] == '_')) ++end;
        const std::string_view rest = word.substr(end);
        if (end > at + 2 && (rest.starts_with('=') || rest.starts_with(":=") || rest.starts_with("::="))) {
            names.emplace_back(word.substr(at + 2, end - at - 2));
        }
    }
    for (const std::string_view opening : {"$((", "$["}) {
        for (size_t at = word.find(opening); at != std::string_view::npos; at = word.find(opening, at + 1)) {
            arithmetic_assignments(word.substr(at + opening.size()), names);
        }
    }
}

/// The operands after options, of which `value_letters` take the next word.
std::vector<std::string_view> operands_after(Words arguments, std::string_view value_letters,
                                             std::vector<std::string>& names, std::string_view name_letters = "") {
    std::vector<std::string_view> found;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (!found.empty() || word.size() < 2 || word[0] != '-') {
            found.push_back(word);
            continue;
        }
        if (word == "--") {
            for (++i; i < arguments.size(); ++i) found.push_back(arguments[i]);
            break;
        }
        // The option's value is the rest of the word, or the next word.
        for (size_t letter = 1; letter < word.size(); ++letter) {
            if (!value_letters.contains(word[letter]) && !name_letters.contains(word[letter])) continue;
            const std::string_view value = letter + 1 < word.size()   ? std::string_view(word).substr(letter + 1)
                                           : i + 1 < arguments.size() ? std::string_view(arguments[++i])
                                                                      : std::string_view();
            if (name_letters.contains(word[letter])) names.emplace_back(value);
            break;
        }
    }
    return found;
}

}  // namespace

std::vector<std::string> variables_set_by(Words program_words) {
    std::vector<std::string> names;
    const std::string name = program_name(program_words[0]);
    const Words arguments = program_words.subspan(1);
    if (arguments.empty()) return names;
    if (is_one_of(name, "for select")) {
        names.push_back(arguments[0]);
    } else if (name == "read") {
        // bash's -a and ksh's and zsh's -A name an array.
        for (const std::string_view operand : operands_after(arguments, "dinNptu", names, "aA")) {
            names.emplace_back(operand);
        }
    } else if (name == "getopts" && arguments.size() > 1) {
        names.push_back(arguments[1]);
    } else if (name == "printf" || name == "wait") {
        operands_after(arguments, "", names, name == "printf" ? "v" : "p");
    } else if (is_one_of(name, "mapfile readarray")) {
        const auto found = operands_after(arguments, "dnOsuCc", names);
        if (!found.empty()) names.emplace_back(found[0]);
    } else if (name == "let") {
        for (const std::string& word : arguments) arithmetic_assignments(word, names);
    } else if (is_one_of(name, "declare typeset local export readonly") &&
               std::ranges::any_of(arguments, [](const std::string& word) {
                   return word.starts_with('-') && word.contains('n') && !word.starts_with("--");
               })) {
        // A name reference: what is assigned to it goes to the variable that it names.
        for (const std::string& word : arguments) {
            if (const size_t equals = word.find('='); equals != std::string::npos)
                names.push_back(word.substr(equals + 1));
        }
    }
    return names;
}

std::vector<std::string> variables_set_in(std::string_view word) {
    std::vector<std::string> names;
    expansion_assignments(word, names);
    return names;
}

std::vector<std::string> variables_set_in_arithmetic(std::string_view text) {
    std::vector<std::string> names;
    arithmetic_assignments(text, names);
    return names;
}

bool runs_from_sql_input(Words program_words, std::string_view input) {
    return is_one_of(program_name(program_words[0]), database_clients) && escapes_sql(input);
}

std::optional<std::string> code_variable(std::string_view word) {
    const size_t equals = word.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    std::string_view name = word.substr(0, equals);
    if (name.ends_with('+')) name.remove_suffix(1);  // NAME+=value
    static constexpr std::string_view names =
        "HOME PATH IFS LD_PRELOAD LD_LIBRARY_PATH LD_AUDIT BASH_ENV ENV PROMPT_COMMAND PS0 PS1 PS2 PS4 SHELLOPTS "
        "BASHOPTS "
        "PAGER MANPAGER SYSTEMD_PAGER GIT_PAGER EDITOR VISUAL SUDO_EDITOR SUDO_ASKPASS SSH_ASKPASS GIT_ASKPASS GIT_SSH "
        "GIT_SSH_COMMAND GIT_EDITOR GIT_SEQUENCE_EDITOR GIT_EXTERNAL_DIFF GIT_PROXY_COMMAND GIT_EXEC_PATH GIT_DIR "
        "GIT_CONFIG LESSOPEN LESSCLOSE PERL5OPT PERL5LIB PERLLIB PYTHONPATH PYTHONHOME PYTHONSTARTUP NODE_OPTIONS "
        "NODE_PATH RUBYOPT RUBYLIB LUA_INIT LUA_PATH TAR_OPTIONS ZDOTDIR BROWSER GCONV_PATH MAKEFLAGS CDPATH "
        "GLOBIGNORE BASH_LOADABLES_PATH JAVA_TOOL_OPTIONS _JAVA_OPTIONS PYTHONWARNINGS PHPRC RSYNC_RSH "
        "RSYNC_CONNECT_PROG "
        "SYSTEMD_EDITOR SYSTEMD_LESS LESSKEY MANOPT GROFF_COMMAND CVS_RSH SSH_AUTH_SOCK KUBECONFIG DOCKER_HOST "
        // Where programs read start-up files that may run commands or write files.
        "XDG_CONFIG_HOME XDG_CONFIG_DIRS XDG_DATA_HOME XDG_DATA_DIRS PSQLRC MYSQL_HOME CURL_HOME WGETRC "
        "PIP_CONFIG_FILE "
        "PYTHONUSERBASE PERL5DB R_PROFILE R_PROFILE_USER R_ENVIRON INPUTRC VIMINIT EXINIT MYVIMRC GNUPGHOME SCREENRC "
        // The shell that programs start, the code that a library or a debugger loads, and files that name commands.
        "SHELL FPATH OPENSSL_CONF OPENSSL_ENGINES OPENSSL_MODULES GLIBC_TUNABLES PYTHONBREAKPOINT PERLDB_OPTS "
        "LUA_CPATH "
        "GIT_TEMPLATE_DIR GIT_WORK_TREE AWS_CONFIG_FILE AWS_SHARED_CREDENTIALS_FILE DOCKER_CONFIG CLOUDSDK_CONFIG";
    for (const std::string_view prefix :
         {"BASH_FUNC_", "GIT_CONFIG_", "LD_", "DYLD_", "NPM_CONFIG_", "npm_config_", "LUA_INIT", "LUA_PATH"}) {
        if (name.starts_with(prefix)) return std::string(name);
    }
    if (is_one_of(name, names)) return std::string(name);
    return std::nullopt;
}

SedScript read_sed_script(std::string_view script) {
    SedScript result;
    size_t i = 0;
    const auto at_end = [&] { return i >= script.size(); };
    const auto skip_blanks = [&] {
        while (!at_end() && (script[i] == ' ' || script[i] == '\t')) ++i;
    };
    const auto rest_of_line = [&] {
        const size_t end = std::min(script.find('\n', i), script.size());
        const std::string_view line = script.substr(i, end - i);
        i = end;
        return trim(line);
    };
    const auto to_separator = [&] {
        while (!at_end() && script[i] != ';' && script[i] != '\n' && script[i] != '}') ++i;
    };
    // Past a delimited part such as a regular expression, honouring backslashes. Returns false when it never ends.
    const auto past_delimited = [&](char delimiter) {
        while (!at_end() && script[i] != delimiter) {
            i += script[i] == '\\' ? 2 : 1;
        }
        if (at_end()) return false;
        ++i;
        return true;
    };
    const auto skip_address = [&] {
        skip_blanks();
        if (at_end()) return;
        if (script[i] == '/' || script[i] == '\\') {
            const char delimiter = script[i] == '\\' && i + 1 < script.size() ? script[++i] : '/';
            ++i;
            past_delimited(delimiter);
            while (!at_end() && (script[i] == 'I' || script[i] == 'M')) ++i;
        } else {
            while (!at_end() && (is_ascii_digit(script[i]) || script[i] == '$' || script[i] == '~' || script[i] == '+'))
                ++i;
        }
    };
    while (!at_end()) {
        skip_blanks();
        if (at_end()) break;
        if (std::string_view(";\n{}").contains(script[i])) {
            ++i;
            continue;
        }
        skip_address();
        skip_blanks();
        if (!at_end() && script[i] == ',') {
            ++i;
            skip_address();
        }
        skip_blanks();
        while (!at_end() && script[i] == '!') {
            ++i;
            skip_blanks();
        }
        if (at_end()) break;
        const char command = script[i++];
        switch (command) {
            case '{':
            case '}':
            case ';':
            case '\n': break;
            case '#':
            case ':':
            case 'r':
            case 'R': rest_of_line(); break;
            case 'a':
            case 'i':
            case 'c':
                // The text runs to the end of the line, and on over lines that end in a backslash.
                while (!at_end() && script[i] != '\n') i += script[i] == '\\' ? 2 : 1;
                break;
            case 'w':
            case 'W': result.written.emplace_back(rest_of_line()); break;
            case 'e':
                result.runs_commands = true;
                rest_of_line();
                break;
            case 'b':
            case 't':
            case 'T':
            case 'v':
            case 'q':
            case 'Q':
            case 'l':
            case 'L': to_separator(); break;
            case '=':
            case 'd':
            case 'D':
            case 'g':
            case 'G':
            case 'h':
            case 'H':
            case 'n':
            case 'N':
            case 'p':
            case 'P':
            case 'x':
            case 'z':
            case 'F': break;
            case 's':
            case 'y': {
                if (at_end()) return result;
                const char delimiter = script[i++];
                // The pattern, then the replacement.
                if (!past_delimited(delimiter)) return result;
                if (!past_delimited(delimiter)) return result;
                if (command == 'y') break;
                while (!at_end() && !std::string_view(";\n}").contains(script[i])) {
                    const char flag = script[i++];
                    if (flag == '#') {
                        rest_of_line();
                        break;
                    }
                    if (flag == 'e') result.runs_commands = true;
                    if (flag == 'w') {
                        result.written.emplace_back(rest_of_line());
                        break;
                    }
                    if (!std::string_view("gpiImM0123456789 \t").contains(flag)) {
                        result.runs_commands = true;  // a flag that this reading does not know
                    }
                }
                break;
            }
            default:
                // A command that this reading does not know: what follows cannot be read either.
                result.runs_commands = true;
                return result;
        }
    }
    return result;
}

}  // namespace tessaron
