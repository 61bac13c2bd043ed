#include "safety/own_places.h"

#include <algorithm>
#include <vector>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/sensitive_remote_paths.h"
#include "safety/shell_syntax.h"

namespace tessaron {
namespace {

/// Programs that run a text of their arguments as a command.
constexpr std::string_view command_runners =
    "sh bash dash zsh ksh mksh ash busybox fish csh tcsh eval ssh su sudo doas runuser watch xargs env nohup setsid";

/// What a shell reads before the program's name.
constexpr std::string_view reserved_words = "do then else elif if while until ! { time";

/// Options by which a program of `names_only_programs` reads what a file holds, changes it or runs something; with one
/// of them it is judged as any program is. `date -f` and `du --files0-from` show the lines they cannot read.
struct ReadingOptions {
    std::string_view program;
    std::string_view long_options;  ///< also as "--name=value"
    std::string_view letters;       ///< short options, alone or in a cluster such as `-uf`
};
constexpr ReadingOptions reading_options[] = {
    {"find", "-exec -execdir -ok -okdir -delete -fprint -fprint0 -fprintf -fls -files0-from", ""},
    {"date", "--file", "f"},
    {"du", "--files0-from --exclude-from", "X"},
    {"hostname", "--file", "F"},
};

bool reads_by_option(std::string_view program, std::span<const std::string> words) {
    const auto rule = std::ranges::find(reading_options, program, &ReadingOptions::program);
    if (rule == std::end(reading_options)) return false;
    return std::ranges::any_of(words, [&](std::string_view word) {
        const std::string_view name = word.substr(0, word.find('='));
        if (is_one_of(name, rule->long_options)) return true;
        if (!word.starts_with('-') || word.starts_with("--") || rule->program == "find") return false;
        return name.substr(1).find_first_of(rule->letters) != std::string_view::npos;
    });
}

/// Programs that show names, sizes and times, or nothing of a file at all: they may be given the folder that holds the
/// places, or a pattern, without reading what is inside. What they redirect to is judged all the same.
constexpr std::string_view names_only_programs =
    "ls cd pwd du df stat test [ realpath readlink dirname basename echo printf which type true false sleep date "
    "whoami id uname hostname uptime free ps";

/// How deep quoted command texts, substitutions and here-documents are followed.
constexpr int depth_limit = 6;

using Names = std::vector<std::string>;

/// What a place that is a name alone starts with.
constexpr std::string_view anywhere_mark = "*/";

/// "/a/b/" as its names.
Names components(std::string_view normal) {
    Names names;
    for (const std::string_view name : split(normal, "/")) {
        if (!name.empty()) names.emplace_back(name);
    }
    return names;
}

/// A shell pattern against a name, without case. A bracket matches any one character and a brace any text, which can
/// only make more names match.
bool matches(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

/// The pattern a shell would expand a word's name to, in the `*` and `?` that `matches` reads.
std::string as_pattern(std::string_view name) {
    std::string pattern;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '[' || c == '{') {
            const size_t end = name.find(c == '[' ? ']' : '}', i + 1);
            pattern += c == '[' ? '?' : '*';
            if (c == '{') pattern += '*';
            i = end == std::string_view::npos ? name.size() : end;
        } else {
            pattern += c;
        }
    }
    return pattern;
}

/// Whether the two paths are one, or one lies in the other: every name of the shorter matches the longer's.
bool on_one_branch(const Names& word, const Names& place, bool patterns) {
    const size_t shared = std::min(word.size(), place.size());
    for (size_t i = 0; i < shared; ++i) {
        if (patterns ? !matches(as_pattern(word[i]), place[i]) : word[i] != place[i]) return false;
    }
    return true;
}

/// Whether a pattern's fixed text holds one of the words of `own`, a name that is not hidden: `example.*` and `*mcp*`
/// name what they match, while `*.json` or `e*` match it as they match any file of any program.
bool holds_a_word_of(std::string_view pattern, std::string_view own) {
    const size_t extension = own.rfind('.');
    const std::string_view stem = own.substr(0, extension == 0 ? own.size() : extension);
    for (size_t start = 0; start < stem.size();) {
        const size_t end = std::min(stem.find_first_of(".-_", start), stem.size());
        const std::string_view word = stem.substr(start, end - start);
        start = end + 1;
        if (word.size() >= 3 && pattern.find(word) != std::string_view::npos) return true;
    }
    return false;
}

/// Whether one of the path's names is one of `anywhere`.
bool names_anywhere(const Names& path, const Names& anywhere, bool patterns) {
    return std::ranges::any_of(path, [&](const std::string& name) {
        return std::ranges::any_of(anywhere, [&](const std::string& own) {
            if (!patterns) return name == own;
            // A shell's pattern leaves out names that start with a dot, but for one that starts with a dot itself,
            // which is then as good as its name.
            if (own.starts_with('.')) {
                return name.find_first_of(".[{") == 0 && name.find_first_not_of("*?[]{},") != std::string::npos &&
                       matches(as_pattern(name), own);
            }
            return holds_a_word_of(name, own) && matches(as_pattern(name), own);
        });
    });
}

struct Places {
    std::vector<Names> paths;
    /// For each of `paths`, how many of its first names a path may leave to a start that is known only as it runs
    /// (`$X/...`, `~user/...`) and still name it: those of the home folder that holds it, or all but its last two.
    std::vector<size_t> unknown_starts;
    Names names;     ///< the final name of each, and each name that counts wherever it lies
    Names anywhere;  ///< names that are the program's own wherever they lie
};

/// A name such as "data" or "logs" is an ordinary word too; the folder of that name is still found by its path.
bool is_distinct_name(std::string_view name) {
    return name.find_first_of(".-_") != std::string_view::npos;
}

/// The home folders of a server's accounts: the given one, root's and each of `/home`.
size_t home_depth(const Names& path, const Names& home) {
    if (home.size() > 0 && path.size() > home.size() && std::equal(home.begin(), home.end(), path.begin())) {
        return home.size();
    }
    if (path.size() > 2 && path[0] == "home") return 2;
    if (path.size() > 1 && path[0] == "root") return 1;
    return path.size() >= 2 ? path.size() - 2 : 0;
}

Places read_places(std::span<const std::string> places, std::string_view home) {
    Places read;
    const Names home_names = components(remote_path_key(home, home));
    for (const std::string& place : places) {
        if (place.starts_with(anywhere_mark)) {
            const std::string name = ascii_lower(std::string_view(place).substr(anywhere_mark.size()));
            if (name.empty() || name.find('/') != std::string::npos) continue;
            read.anywhere.push_back(name);
            read.names.push_back(name);
            continue;
        }
        Names names = components(remote_path_key(place, home));
        if (names.empty()) continue;
        read.names.push_back(names.back());
        read.unknown_starts.push_back(home_depth(names, home_names));
        read.paths.push_back(std::move(names));
    }
    return read;
}

bool has_pattern(std::string_view text) {
    return text.find_first_of("*?[{") != std::string_view::npos;
}

/// Where a word of a command leads: from `cwd` when relative, from the home folder after `~`.
Names word_place(std::string_view word, std::string_view home, std::string_view cwd) {
    const std::string text = replace_all(word, "\\", "/");
    const bool from_cwd = !text.starts_with('/') && !text.starts_with('~');
    return components(remote_path_key(from_cwd ? std::string(cwd) + '/' + text : text, home));
}

/// A word's text with each parameter, substitution and arithmetic as `*`, whose value may be any name, and a leading
/// `$HOME` as `~`: what the word may become, as a pattern.
std::string expansions_as_patterns(std::string_view word) {
    std::string pattern;
    for (size_t i = 0; i < word.size();) {
        const char c = word[i];
        if (c == '`') {
            const size_t end = word.find('`', i + 1);
            i = end == std::string_view::npos ? word.size() : end + 1;
        } else if (c == '$' && i + 1 < word.size() && (word[i + 1] == '{' || word[i + 1] == '(')) {
            const char open = word[i + 1], close = open == '{' ? '}' : ')';
            size_t end = i + 2;
            for (int depth = 1; end < word.size() && depth > 0; ++end) {
                if (word[end] == open) ++depth;
                if (word[end] == close) --depth;
            }
            const std::string_view whole = word.substr(i, end - i);
            if (i == 0 && (whole == "${HOME}")) {
                pattern += '~';
                i = end;
                continue;
            }
            i = end;
        } else if (c == '$' && i + 1 < word.size() &&
                   (is_ascii_alphanumeric(word[i + 1]) || word[i + 1] == '_' ||
                    std::string_view("@*#?$!-").contains(word[i + 1]))) {
            size_t end = i + 2;
            if (is_ascii_alphanumeric(word[i + 1]) || word[i + 1] == '_') {
                while (end < word.size() && (is_ascii_alphanumeric(word[end]) || word[end] == '_')) ++end;
            }
            if (i == 0 && word.substr(i, end - i) == "$HOME") {
                pattern += '~';
                i = end;
                continue;
            }
            i = end;
        } else {
            pattern += c;
            ++i;
            continue;
        }
        if (!pattern.ends_with('*')) pattern += '*';
    }
    return pattern;
}

/// The value of a word that assigns a variable, as in `F=/path`; the word itself otherwise.
std::string_view assigned_value(std::string_view word) {
    const size_t equals = word.find('=');
    if (equals == 0 || equals == std::string_view::npos) return word;
    const std::string_view name = word.substr(0, equals);
    const bool is_name = !is_ascii_digit(name.front()) &&
                         std::ranges::all_of(name, [](char c) { return is_ascii_alphanumeric(c) || c == '_'; });
    return is_name ? word.substr(equals + 1) : word;
}

class CommandWalk {
public:
    CommandWalk(const Places& places, std::string_view home, OwnPlaceReach reach)
        : places_(places), home_(home), here_(reach == OwnPlaceReach::here) {}

    /// `guessed`: a quoted text that some shell may run, though the text itself does not say so; its own variables
    /// are then those of whatever reads it.
    bool reaches(std::string_view text, std::string cwd, int depth, bool guessed = false) {
        if (depth > depth_limit) return false;
        for (const CommandSegment& segment : split_command_segments(text)) {
            for (const HereDocument& document : segment.documents) {
                if (reaches(document.body, cwd, depth + 1, guessed)) return true;
            }
            for (const ShellCommand& command : split_shell_words(segment.text)) {
                if (command_reaches(command, cwd, depth, guessed)) return true;
            }
        }
        const auto inner = find_substitutions(text);
        return std::ranges::any_of(inner,
                                   [&](std::string_view part) { return reaches(part, cwd, depth + 1, guessed); });
    }

private:
    bool command_reaches(const ShellCommand& command, std::string& cwd, int depth, bool guessed) {
        // The program follows the shell's own words, as in `do echo "$f"`.
        size_t start = 0;
        while (start < command.words.size() && is_one_of(command.words[start], reserved_words)) ++start;
        if (start == command.words.size()) return false;
        const std::string& first = command.words[start];
        const std::string program = ascii_lower(std::string_view(first).substr(first.rfind('/') + 1));
        const bool names_only = (is_one_of(program, names_only_programs) || program == "find") &&
                                !reads_by_option(program, std::span(command.words).subspan(start + 1));
        const bool runs_text = is_one_of(program, command_runners);
        // `eval` runs its operands joined by blanks, read anew as a command of the same shell.
        if (program == "eval" && start + 1 < command.words.size()) {
            std::string joined;
            for (size_t i = start + 1; i < command.words.size(); ++i) joined += command.words[i] + ' ';
            if (reaches(joined, cwd, depth + 1, guessed)) return true;
        }
        bool target_follows = false;
        for (size_t i = start; i < command.words.size(); ++i) {
            const std::string& word = command.words[i];
            const uint8_t mark = command.marks[i];
            const bool redirection = (mark & WordMark::redirection) != 0;
            const bool judged = !names_only || redirection || target_follows || i == start;
            target_follows = redirection && word.find_first_not_of("<>&|0123456789") == std::string::npos;
            if (!judged) continue;
            // A quoted text with blanks in it may be a command for a shell, `sh -c` or `ssh host` to run, or be read
            // as one by a shell that quotes otherwise.
            if (word.find_first_of(" \t\n;|&") != std::string::npos &&
                reaches(word, cwd, depth + 1, guessed || !runs_text)) {
                return true;
            }
            // A program named from a folder that is not known is run, not read.
            const std::string_view from = i == start && cwd.empty() ? std::string_view(home_) : cwd;
            if (word_reaches(word, mark, from, guessed)) return true;
            if (i == start) continue;
            for (const std::string& earlier : earlier_cwds_) {
                if (earlier != cwd && word_reaches(word, mark, earlier, guessed)) return true;
            }
        }
        if (is_one_of(program, "cd pushd popd")) change_folder(command, start, program, cwd);
        return false;
    }

    /// A `cd` may fail, stand in a subshell, a pipeline or a branch that does not run, or be undone by `cd -` or
    /// `popd`: each folder the shell was in stays one it may be in, and goes along a relative operand as well. Past a
    /// bound the folder is not known.
    void change_folder(const ShellCommand& command, size_t start, std::string_view program, std::string& cwd) {
        constexpr size_t most_folders = 16;
        std::vector<std::string> folders = earlier_cwds_;
        folders.push_back(cwd);
        const std::vector<std::string> unknowns = unknown_cwds_;
        std::vector<std::string> next;
        const auto keep = [&](std::vector<std::string>& list, std::string folder) {
            if (std::ranges::find(list, folder) == list.end()) list.push_back(std::move(folder));
        };
        for (const std::string& folder : folders) {
            keep(next, folder);
            keep(next, folder_after(command, start, program, folder));
        }
        for (const std::string& unknown : unknowns) {
            for (std::string after : unknowns_after(command, start, unknown)) keep(unknown_cwds_, std::move(after));
        }
        for (std::string after : unknowns_after(command, start, "")) keep(unknown_cwds_, std::move(after));
        std::erase(unknown_cwds_, std::string());
        cwd = folder_after(command, start, program, cwd);
        // A `cd` in a text that `eval` or another shell runs is the latest folder there alone.
        keep(next, cwd);
        earlier_cwds_ = std::move(next);
        if (earlier_cwds_.size() > most_folders) earlier_cwds_ = {""};
        if (unknown_cwds_.size() > most_folders) unknown_cwds_ = {"*"};
    }

    /// Where `cd` or `pushd` leads, or "" when that is known only as it runs: a variable, a pattern, `-`, the stack.
    std::string folder_after(const ShellCommand& command, size_t start, std::string_view program,
                             const std::string& cwd) const {
        std::vector<size_t> operands;
        for (size_t i = start + 1; i < command.words.size(); ++i) {
            const std::string& word = command.words[i];
            if ((command.marks[i] & WordMark::redirection) != 0) continue;
            if (operands.empty() && word.starts_with('-') && word != "-") continue;
            operands.push_back(i);
        }
        if (program == "popd" || operands.size() > 1) return "";
        if (operands.empty()) return program == "cd" ? home_ : "";
        const uint8_t mark = command.marks[operands[0]];
        // Elsewhere a folder that a variable or a pattern names is kept as a pattern, which what follows is held
        // against.
        const std::string& operand = command.words[operands[0]];
        const std::string target = !here_ && (mark & WordMark::expands) ? expansions_as_patterns(operand) : operand;
        const bool relative = !target.starts_with('/') && !target.starts_with('~');
        if (target == "-" || (here_ && (mark & (WordMark::expands | WordMark::globs))) || (relative && cwd.empty())) {
            return "";
        }
        return "/" + join_names(word_place(target, home_, cwd));
    }

    /// Elsewhere a folder whose start is known only as it runs may be any as well: what follows that start is kept
    /// too, as a pattern whose first name stands for any folder, from `unknown` (such a pattern, or "") where the
    /// operand is relative. A start known only as it runs may be relative as well.
    std::vector<std::string> unknowns_after(const ShellCommand& command, size_t start,
                                            const std::string& unknown) const {
        if (here_) return {};
        size_t operand_at = 0;
        for (size_t i = start + 1; i < command.words.size() && operand_at == 0; ++i) {
            const std::string& word = command.words[i];
            if ((command.marks[i] & WordMark::redirection) != 0 || (word.starts_with('-') && word != "-")) continue;
            operand_at = i;
        }
        if (operand_at == 0) return {};
        const std::string& operand = command.words[operand_at];
        const uint8_t mark = command.marks[operand_at];
        std::vector<std::string> after;
        const std::string from_start = unknown_start_of(operand, mark);
        if (!from_start.empty()) after.push_back(from_start);
        const bool relative = !operand.starts_with('/') && !operand.starts_with('~');
        if (relative && !unknown.empty()) {
            after.push_back(unknown + '/' + ((mark & WordMark::expands) ? expansions_as_patterns(operand) : operand));
        }
        return after;
    }

    bool word_reaches(std::string_view word, uint8_t mark, std::string_view cwd, bool guessed) const {
        if (mark & WordMark::redirection) word = trim_start(word, "<>&|0123456789");
        if (word.starts_with('-')) {
            const size_t equals = word.find('=');
            if (equals == std::string_view::npos) return false;
            word = word.substr(equals + 1);
        }
        word = from_shell_folder(assigned_value(word));
        if (word.empty()) return false;
        // Its value is known only when it runs, and may be any path. In a text that is only guessed to be a command,
        // `$` and `*` are more often another language's.
        if ((mark & WordMark::expands) && !guessed && here_) return true;
        if (unknown_start_reaches(word, mark, cwd, guessed)) return true;
        // Elsewhere what it expands to may be any name of a path that the word's text leads along.
        std::string expanded;
        if ((mark & WordMark::expands) && !guessed) {
            expanded = expansions_as_patterns(word);
            // From a known folder as well, as in `cat .config/$A/hosts.json`, or `cat $A/hosts.json` in `~/.config`.
            word = expanded;
            mark = static_cast<uint8_t>(mark | WordMark::globs);
        }
        const bool relative = !word.starts_with('/') && !word.starts_with('~');
        const bool patterns =
            (((mark & WordMark::globs) && has_pattern(word)) || (!here_ && relative && has_pattern(cwd))) && !guessed;
        if (patterns && here_ && !word.starts_with('/') && !word.starts_with('~')) {
            // A relative pattern may be read from a folder that is not known here, so each of its names is held
            // against each distinct name of the places too.
            for (const std::string& part : components(ascii_lower(replace_all(word, "\\", "/")))) {
                if (!has_pattern(part)) continue;
                const std::string pattern = as_pattern(part);
                const auto matched = [&](const std::string& own) {
                    return is_distinct_name(own) && matches(pattern, own);
                };
                if (std::ranges::any_of(places_.names, matched)) return true;
            }
        }
        if (cwd.empty() && !word.starts_with('/') && !word.starts_with('~'))
            return !guessed && here_ && may_lead_in(word);
        const Names place = word_place(word, home_, cwd);
        if (names_anywhere(place, places_.anywhere, patterns)) return true;
        // Elsewhere only a path that names a place counts: a folder that merely holds one there is another server's
        // unless the server shows this machine's.
        return std::ranges::any_of(places_.paths, [&](const Names& own) {
            return (here_ || place.size() >= own.size()) && on_one_branch(place, own, patterns);
        });
    }

    /// A word that starts with a folder the shell is in or was in (`~+`, `~-`, `~1`, `$PWD`, `$OLDPWD`) as a path
    /// from it, which is read from each folder the shell may be in; the word itself otherwise.
    static std::string_view from_shell_folder(std::string_view word) {
        const std::string_view first = word.substr(0, word.find('/'));
        const auto is_stack = [](std::string_view name) {
            if (name.starts_with('+') || name.starts_with('-')) name.remove_prefix(1);
            return std::ranges::all_of(name, is_ascii_digit);
        };
        if (is_one_of(first, "$PWD ${PWD} $OLDPWD ${OLDPWD}") ||
            (first.starts_with('~') && first.size() > 1 && is_stack(first.substr(1)))) {
            const std::string_view rest = word.substr(std::min(word.size(), first.size() + 1));
            return rest.empty() ? "." : rest;
        }
        return word;
    }

    /// Whether a word starts with what is known only as it runs: a parameter or a substitution.
    static bool starts_unknown(std::string_view word) { return word.starts_with('$') || word.starts_with('`'); }

    /// Whether a word is `~user/...`, another account's home or this one's under its name.
    static bool starts_at_a_users_home(std::string_view word) {
        return word.starts_with('~') && word != "~" && !word.starts_with("~/");
    }

    /// The path as a pattern whose first name, `*`, stands for any folder, when its start is known only as it runs; ""
    /// when it is known or relative.
    static std::string unknown_start_of(std::string_view text, uint8_t mark) {
        if (starts_at_a_users_home(text)) {
            const size_t slash = text.find('/');
            if (slash == std::string::npos) return "*";
            const std::string_view rest = text.substr(slash);
            return "*" + ((mark & WordMark::expands) ? expansions_as_patterns(rest) : std::string(rest));
        }
        if (!(mark & WordMark::expands) || !starts_unknown(text)) return "";
        std::string pattern = expansions_as_patterns(text);
        return pattern.starts_with('~') ? "" : pattern;
    }

    /// A path whose start is known only as it runs (`$X/...`, `$(...)/...`, `~user/...`, or a relative one from a
    /// folder that `cd` reached so) may start at any folder: it names a place when the names it goes on with lead along
    /// the place's from where a home folder holds it, or are one of the program's own names. A name that follows the
    /// start alone, as in `cp a $D/b`, names a file of any folder.
    bool unknown_start_reaches(std::string_view word, uint8_t mark, std::string_view cwd, bool guessed) const {
        if (guessed) return false;
        const std::string text = replace_all(word, "\\", "/");
        // A word that starts with a parameter may be a relative path as well.
        std::vector<std::string> readings{unknown_start_of(text, mark)};
        const bool relative = !text.starts_with('/') && !text.starts_with('~');
        // Elsewhere a path from the root, or from a known folder, may lead into another root, as `/proc/1/root/...`
        // or a mount of a home folder does.
        if (!here_ && (text.starts_with('/') || (relative && cwd.starts_with('/')))) {
            const std::string written = (mark & WordMark::expands) ? expansions_as_patterns(text) : text;
            const std::string path = relative ? std::string(cwd) + '/' + written : written;
            for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
                readings.push_back("*" + path.substr(slash));
            }
        }
        if (relative) {
            const std::string written = (mark & WordMark::expands) ? expansions_as_patterns(text) : text;
            if (cwd.empty()) readings.push_back("*/" + written);
            for (const std::string& unknown : unknown_cwds_) readings.push_back(unknown + '/' + written);
        }
        return std::ranges::any_of(readings, [&](const std::string& reading) { return tail_reaches(reading); });
    }

    /// Whether a pattern whose first name stands for any folder names a place.
    bool tail_reaches(std::string_view pattern) const {
        const Names tail = components(ascii_lower(pattern));
        if (tail.empty()) return false;
        // What follows the start upwards or here is not known either.
        Names known;
        for (size_t i = tail.front() == "*" ? 1 : 0; i < tail.size(); ++i) {
            if (tail[i] == "..") {
                if (!known.empty()) known.pop_back();
            } else if (tail[i] != ".") {
                known.push_back(tail[i]);
            }
        }
        if (known.empty()) return false;
        if (names_anywhere(known, places_.anywhere, true)) return true;
        for (size_t p = 0; p < places_.paths.size(); ++p) {
            const Names& own = places_.paths[p];
            for (size_t at = 0; at <= places_.unknown_starts[p] && at < own.size(); ++at) {
                if (at + known.size() < own.size()) continue;
                bool along = true;
                for (size_t i = 0; along && at + i < own.size(); ++i)
                    along = matches(as_pattern(known[i]), own[at + i]);
                if (along) return true;
            }
        }
        return false;
    }

    /// From a folder that is not known, a relative path may lead to a place when it starts upwards or here, with a
    /// pattern, or with a name that lies on the way to one, as `keys` or the data folder's own name do.
    bool may_lead_in(std::string_view word) const {
        const Names names = components(ascii_lower(replace_all(word, "\\", "/")));
        if (names.empty()) return false;
        const std::string& first = names.front();
        if (first == "." || first == ".." || has_pattern(first)) return true;
        return std::ranges::any_of(places_.paths,
                                   [&](const Names& own) { return std::ranges::find(own, first) != own.end(); });
    }

    static std::string join_names(const Names& names) {
        std::string joined;
        for (const std::string& name : names) joined += name + '/';
        return joined;
    }

    const Places& places_;
    const std::string home_;
    const bool here_;
    /// The folders other than the latest that the shell may be in, after a `cd` that may not have been taken.
    std::vector<std::string> earlier_cwds_;
    /// Where `cd` may have gone elsewhere, as patterns whose first name stands for any folder, when its start is known
    /// only as it runs: `cd $X/.config/$A` gives `*/.config/*`.
    std::vector<std::string> unknown_cwds_;
};

/// The text as a shell would see its names once quotes and escapes are gone.
std::string without_quoting(std::string_view text) {
    std::string plain;
    for (const char c : text) {
        if (c != '\'' && c != '"' && c != '\\') plain += c;
    }
    return ascii_lower(plain);
}

bool is_name_character(char c) {
    return is_ascii_alphanumeric(c) || c == '.' || c == '_' || c == '-';
}

/// Whether `name` stands in `text` as a whole name, not as a piece of a longer one.
bool names(std::string_view text, std::string_view name) {
    for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const size_t end = at + name.size();
        if ((at == 0 || !is_name_character(text[at - 1])) && (end == text.size() || !is_name_character(text[end])))
            return true;
    }
    return false;
}

}  // namespace

bool reaches_own_place(std::string_view path, std::string_view home_dir, std::span<const std::string> places,
                       bool whole_tree) {
    if (is_blank(path)) return false;
    const std::string home = home_dir.empty() ? std::string("/") : std::string(home_dir);
    const Places own = read_places(places, home);
    for (const std::string& reading : {std::string(trim(path)), replace_all(trim(path), "\\", "/")}) {
        const Names names = components(remote_path_key(reading, home));
        if (names_anywhere(names, own.anywhere, false)) return true;
        for (const Names& place : own.paths) {
            if (!on_one_branch(names, place, false)) continue;
            if (names.size() >= place.size() || whole_tree) return true;
        }
    }
    return false;
}

bool command_reaches_own_place(std::string_view command, std::string_view home_dir, std::span<const std::string> places,
                               OwnPlaceReach reach) {
    const std::string home = home_dir.empty() ? std::string("/") : std::string(home_dir);
    const Places own = read_places(places, home);
    if (own.paths.empty() && own.anywhere.empty()) return false;
    const std::string plain = without_quoting(command);
    const auto named = [&](const std::string& name) { return is_distinct_name(name) && names(plain, name); };
    if (std::ranges::any_of(own.names, named)) return true;
    return CommandWalk(own, home, reach).reaches(command, home, 0);
}

bool may_expand_to(std::string_view pattern, std::string_view name) {
    if (pattern.find_first_of("$`") != std::string_view::npos) return true;
    return matches(as_pattern(ascii_lower(pattern)), ascii_lower(name));
}

namespace {

constexpr size_t most_path_words = 4096;

void add_path_word(std::vector<std::string>& words, std::string_view word) {
    if (word.empty() || words.size() >= most_path_words) return;
    if (std::ranges::find(words, word) == words.end()) words.emplace_back(word);
}

void collect_path_words(std::string_view text, int depth, std::vector<std::string>& words) {
    if (depth > depth_limit || words.size() >= most_path_words) return;
    for (const CommandSegment& segment : split_command_segments(text)) {
        for (const HereDocument& document : segment.documents) collect_path_words(document.body, depth + 1, words);
        for (const ShellCommand& command : split_shell_words(segment.text)) {
            for (size_t i = 0; i < command.words.size(); ++i) {
                std::string_view word = command.words[i];
                if (command.marks[i] & WordMark::redirection) word = trim_start(word, "<>&|0123456789");
                add_path_word(words, word);
                if (const size_t equals = word.find('='); equals != std::string_view::npos) {
                    add_path_word(words, word.substr(equals + 1));
                }
                if (word.find_first_of(" \t\n;|&") != std::string_view::npos)
                    collect_path_words(word, depth + 1, words);
            }
        }
    }
    for (const std::string_view inner : find_substitutions(text)) collect_path_words(inner, depth + 1, words);
}

}  // namespace

std::vector<std::string> command_path_words(std::string_view command) {
    std::vector<std::string> words;
    collect_path_words(command, 0, words);
    // The pieces between quotes and operators too, as a shell of other rules, or a program given a text, may read them.
    constexpr std::string_view breaks = " \t\r\n;|&<>()'\"`=,:";
    for (size_t start = 0; start < command.size();) {
        const size_t end = std::min(command.find_first_of(breaks, start), command.size());
        add_path_word(words, command.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

}  // namespace tessaron
