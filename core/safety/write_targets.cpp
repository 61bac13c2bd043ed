#include "safety/write_targets.h"

#include <algorithm>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"
#include "safety/hidden_code.h"

namespace tessaron {
namespace {

struct Word {
    std::string_view text;
    uint8_t mark;
};

class Collector {
public:
    explicit Collector(std::vector<WrittenPath>& paths) : paths_(paths) {}

    void add(const Word& word, bool whole_tree = false) {
        if (word.text.empty()) return;
        paths_.push_back({std::string(word.text), whole_tree, (word.mark & (expands | splits | unreadable)) != 0});
    }
    void add_text(std::string_view text, bool whole_tree = false) {
        if (!text.empty()) paths_.push_back({std::string(text), whole_tree, false});
    }

private:
    std::vector<WrittenPath>& paths_;
};

/// The file an output redirection writes: `>f`, `2>> f`, `&>f`, `>|f`, `<>f`; not `>&2` or `<f`.
void add_redirection(std::span<const Word> words, size_t i, Collector& out) {
    const std::string_view word = words[i].text;
    const std::string_view from_operator = trim_start(word, "0123456789&{}abcdefghijklmnopqrstuvwxyz_");
    const std::string_view target = trim_start(from_operator, "<>&|-");
    const std::string_view op = from_operator.substr(0, from_operator.size() - target.size());
    if (!op.contains('>')) return;  // input, a here-document or a here-string
    if (op.ends_with('&') && (target.empty() || is_one_of(target, "-") ||
                              std::ranges::all_of(target, [](char c) { return is_ascii_digit(c); }))) {
        if (!target.empty() || i + 1 >= words.size()) return;  // >&2: another descriptor
    }
    if (!target.empty()) return out.add({target, words[i].mark});
    if (i + 1 < words.size()) out.add(words[i + 1]);
}

/// The words that are not options, up to `--` and beyond it; `value_options` take the next word.
std::vector<Word> operands(std::span<const Word> arguments, std::string_view value_options = "") {
    std::vector<Word> found;
    bool options_end = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i].text;
        if (options_end || !word.starts_with('-') || word == "-") {
            found.push_back(arguments[i]);
        } else if (word == "--") {
            options_end = true;
        } else if (is_one_of(word, value_options)) {
            ++i;
        }
    }
    return found;
}

/// The value of an option given as `-o F`, `-oF`, `--output F` or `--output=F`.
std::vector<Word> option_values(std::span<const Word> arguments, std::string_view short_names,
                                std::string_view long_names) {
    std::vector<Word> values;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view word = arguments[i].text;
        const Word* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        if (word.starts_with("--")) {
            const auto pair = split_once(word, "=");
            if (pair && is_one_of(pair->first, long_names)) values.push_back({pair->second, arguments[i].mark});
            if (!pair && is_one_of(word, long_names) && next) values.push_back(*next);
        } else if (word.size() >= 2 && word[0] == '-' && short_names.contains(word[1])) {
            if (word.size() > 2) {
                values.push_back({word.substr(2), arguments[i].mark});
            } else if (next) {
                values.push_back(*next);
            }
        } else if (word.size() > 2 && word[0] == '-' && short_names.contains(word.back()) && next) {
            values.push_back(*next);  // a cluster such as -sSLo FILE
        }
    }
    return values;
}

bool has_option(std::span<const Word> arguments, char letter, std::string_view long_names) {
    return std::ranges::any_of(arguments, [&](const Word& word) {
        if (word.text.starts_with("--")) return is_one_of(word.text.substr(0, word.text.find('=')), long_names);
        return word.text.size() > 1 && word.text[0] == '-' && word.text.contains(letter);
    });
}

std::string_view base_name(std::string_view path) {
    const std::string_view inner = trim_end(path, "/");
    return inner.substr(inner.rfind('/') + 1);
}

/// cp, mv, install, ln, rsync: the destination, and each source's name inside it when it is a folder.
void add_copy(std::span<const Word> arguments, std::string_view value_options, bool whole_tree, Collector& out) {
    auto found = operands(arguments, value_options);
    const auto target = option_values(arguments, "t", "--target-directory");
    std::optional<Word> destination;
    if (!target.empty()) {
        destination = target.back();
    } else if (found.size() >= 2) {
        destination = found.back();
        found.pop_back();
    }
    if (!destination) return;
    out.add(*destination, whole_tree);
    for (const Word& source : found) {
        out.add_text(std::string(destination->text) + '/' + std::string(base_name(source.text)), whole_tree);
    }
}

void add_operands(std::span<const Word> arguments, std::string_view value_options, bool whole_tree, Collector& out,
                  size_t skip = 0) {
    const auto found = operands(arguments, value_options);
    for (size_t i = skip; i < found.size(); ++i) out.add(found[i], whole_tree);
}

/// Programs that write the file that an option names, as `sort -o F` does. Single-dash long names such as
/// openssl's `-out` are matched whole.
struct OutputOption {
    std::string_view programs;
    std::string_view letters;
    std::string_view long_names;
};

constexpr OutputOption output_options[] = {
    {"git", "", "--output"},    {"sort", "o", "--output"},       {"csplit", "f", "--prefix"},
    {"info", "o", "--output"},  {"ssh-keygen", "f", ""},         {"gpg gpg2", "o", "--output"},
    {"tcpdump", "w", ""},       {"openssl", "", "-out -keyout"}, {"strace ltrace", "o", "--output"},
    {"iconv", "o", "--output"},
};

/// Programs whose operand at a place is a file they write: `uniq IN OUT`, `sqlite3 DB`, `xxd -r IN OUT`.
constexpr std::pair<std::string_view, size_t> written_operands[] = {
    {"uniq", 1}, {"xxd", 1}, {"sqlite3", 0}, {"mknod", 0}, {"split", 1}};

void add_output_options(std::string_view name, std::span<const Word> arguments, Collector& out) {
    for (const OutputOption& rule : output_options) {
        if (!is_one_of(name, rule.programs)) continue;
        for (const Word& value : option_values(arguments, rule.letters, rule.long_names)) out.add(value);
        for (size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (!arguments[i].text.starts_with("--") && is_one_of(arguments[i].text, rule.long_names)) {
                out.add(arguments[i + 1]);
            }
        }
    }
    for (const auto& [programs, place] : written_operands) {
        if (name != programs) continue;
        const auto found = operands(arguments, "-f -o -a -b -l -n -C -t -c");
        if (place < found.size()) out.add(found[place]);
    }
}

void add_program_writes(std::span<const Word> program, Collector& out) {
    const std::string name = program_name(program[0].text);
    const auto arguments = program.subspan(1);
    add_output_options(name, arguments, out);
    const bool recursive = has_option(arguments, 'r', "--recursive") || has_option(arguments, 'R', "--recursive");
    if (name == "tee" || name == "sponge" || name == "touch" || name == "mkdir" || name == "mkfifo" ||
        name == "rmdir" || name == "unlink" || name == "shred") {
        add_operands(arguments, "-m --mode", false, out);
    } else if (name == "rm") {
        add_operands(arguments, "", recursive, out);
    } else if (name == "cp" || name == "rsync" || name == "scp") {
        const bool tree = recursive || has_option(arguments, 'a', "--archive") || name == "rsync";
        add_copy(arguments, "-S --suffix -e --rsh -P -i -o -F -l -c", tree, out);
    } else if (name == "mv") {
        add_copy(arguments, "-S --suffix", true, out);
        auto found = operands(arguments, "-S --suffix");
        if (!found.empty()) found.pop_back();
        for (const Word& source : found) out.add(source, true);
    } else if (name == "install") {
        if (has_option(arguments, 'd', "--directory")) return add_operands(arguments, "-m -o -g -S --mode", false, out);
        add_copy(arguments, "-m -o -g -S --mode --owner --group --suffix", false, out);
    } else if (name == "ln" || name == "link") {
        // A link to a sensitive file lets a later write reach it.
        add_operands(arguments, "-S --suffix -t --target-directory", false, out);
        add_copy(arguments, "-S --suffix", false, out);
    } else if (name == "dd") {
        for (const Word& word : arguments) {
            if (word.text.starts_with("of=")) out.add({word.text.substr(3), word.mark});
        }
    } else if (name == "truncate") {
        add_operands(arguments, "-s --size -r --reference", false, out);
    } else if (is_one_of(name, "chmod chown chgrp")) {
        const bool reference =
            std::ranges::any_of(arguments, [](const Word& w) { return w.text.starts_with("--reference"); });
        add_operands(arguments, "", recursive, out, reference ? 0 : 1);
    } else if (is_one_of(name, "chattr setfacl")) {
        add_operands(arguments, "-m -x -M -X --modify --remove", recursive, out);
    } else if (name == "sed" || name == "gsed") {
        const bool in_place = std::ranges::any_of(arguments, [](const Word& word) {
            return word.text.starts_with("--in-place") ||
                   (word.text.size() > 1 && word.text[0] == '-' && word.text[1] != '-' &&
                    word.text.substr(1, word.text.find_first_of("ef") - 1).contains('i'));
        });
        const bool has_script_option = std::ranges::any_of(arguments, [](const Word& word) {
            return is_one_of(word.text, "-e -f --expression --file") || word.text.starts_with("--expression=") ||
                   word.text.starts_with("--file=");
        });
        std::vector<std::string> scripts;
        for (const Word& value : option_values(arguments, "e", "--expression")) scripts.emplace_back(value.text);
        const auto files = operands(arguments, "-e -f -l --expression --file --line-length");
        if (!has_script_option && !files.empty()) scripts.emplace_back(files[0].text);
        for (const std::string& script : scripts) {
            for (const std::string& written : read_sed_script(script).written) out.add_text(written);
        }
        if (in_place) {
            for (size_t i = has_script_option ? 0 : 1; i < files.size(); ++i) out.add(files[i]);
        }
    } else if (name == "curl") {
        for (const Word& value : option_values(arguments, "o", "--output --output-dir")) out.add(value);
    } else if (name == "wget") {
        for (const Word& value : option_values(arguments, "OP", "--output-document --directory-prefix")) out.add(value);
    } else if (is_one_of(name, "tar gtar bsdtar")) {
        const bool extracts =
            !arguments.empty() && (has_option(arguments, 'x', "--extract --get") ||
                                   (!arguments[0].text.starts_with('-') && arguments[0].text.contains('x')));
        if (extracts) {
            for (const Word& value : option_values(arguments, "C", "--directory")) out.add(value, true);
            // Names that start at the root are kept as they are, wherever the archive says.
            if (has_option(arguments, 'P', "--absolute-names") ||
                (!arguments[0].text.starts_with('-') && arguments[0].text.contains('P'))) {
                out.add_text("/", true);
            }
        }
    } else if (name == "unzip") {
        for (const Word& value : option_values(arguments, "d", "")) out.add(value, true);
    } else if (name == "patch") {
        add_operands(arguments, "-p -i -o -d -r -b -z -V -B -Y -D -F --input", false, out);
        for (const Word& value : option_values(arguments, "o", "--output")) out.add(value);
    } else if (is_one_of(name, "awk gawk") &&
               std::ranges::any_of(arguments, [](const Word& word) { return word.text.ends_with("inplace"); })) {
        // gawk -i inplace rewrites every file it reads: the operands after the program.
        const auto found = operands(arguments, "-i -v -f -F --include --assign --file --field-separator");
        for (size_t i = 1; i < found.size(); ++i) out.add(found[i]);
    } else if (is_one_of(name, "at batch")) {
        out.add_text("/var/spool/at/");  // a job to run later
    } else if (name == "crontab") {
        // Anything but listing or removing installs a table into the spool.
        if (!has_option(arguments, 'l', "--list") && !has_option(arguments, 'r', "--remove")) {
            out.add_text("/var/spool/cron/crontabs/");
        }
    } else if (name == "git") {
        const auto clone = std::ranges::find_if(arguments, [](const Word& word) { return word.text == "clone"; });
        if (clone != arguments.end()) {
            const auto found = operands(std::span(clone + 1, arguments.end()), "-b -o -c --branch --origin --depth");
            if (found.size() >= 2) out.add(found[1], true);
        }
        if (std::ranges::any_of(arguments,
                                [](const Word& word) { return is_one_of(word.text, "--global --system"); }) &&
            std::ranges::any_of(arguments, [](const Word& word) { return word.text == "config"; })) {
            out.add_text("~/.gitconfig");
        }
    } else if (name == "find") {
        for (size_t i = 0; i + 1 < arguments.size(); ++i) {
            if (is_one_of(arguments[i].text, "-fprint -fprint0 -fprintf -fls")) out.add(arguments[i + 1]);
        }
    }
}

}  // namespace

std::vector<WrittenPath> written_paths(const ShellCommand& command, size_t program_start) {
    std::vector<Word> words;
    for (size_t i = 0; i < command.words.size(); ++i) words.push_back({command.words[i], command.marks[i]});
    std::vector<WrittenPath> paths;
    Collector out(paths);
    std::vector<Word> program;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i].mark & redirection) {
            add_redirection(words, i, out);
            // `2> log` takes the next word along.
            if (trim_start(trim_start(words[i].text, "0123456789&"), "<>&|-").empty()) ++i;
        } else if (i >= program_start) {
            program.push_back(words[i]);
        }
    }
    if (!program.empty()) add_program_writes(program, out);
    return paths;
}

}  // namespace tessaron
