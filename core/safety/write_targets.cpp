#include "safety/write_targets.h"

#include <algorithm>

#include "base/text.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"
#include "safety/hidden_code.h"
#include "safety/sensitive_remote_paths.h"

namespace tessaron {
namespace {

struct Word {
    std::string_view text;
    uint8_t mark;
};

/// `[user@]host:path` names a path on another host, which is judged as a path on this one; a relative path there
/// starts in that account's home.
std::string on_any_host(std::string_view path) {
    const size_t colon = path.find(':');
    if (colon == std::string_view::npos || path.substr(0, colon).contains('/')) return std::string(path);
    const std::string_view rest = path.substr(colon + 1);
    if (rest.starts_with('/') || rest.starts_with('~')) return std::string(rest);
    return "~/" + std::string(rest);
}

class Collector {
public:
    explicit Collector(std::vector<WrittenPath>& paths) : paths_(paths) {}

    void add(const Word& word, bool whole_tree = false) {
        if (word.text.empty()) return;
        paths_.push_back({hosts_ ? on_any_host(word.text) : std::string(word.text), whole_tree,
                          (word.mark & (expands | splits | unreadable)) != 0});
    }
    void add_text(std::string_view text, bool whole_tree = false, bool prefix = false) {
        if (!text.empty()) {
            paths_.push_back({hosts_ ? on_any_host(text) : std::string(text), whole_tree, false, prefix});
        }
    }
    /// The paths that follow may be on another host, as rsync's and scp's are.
    void name_hosts(bool hosts) { hosts_ = hosts; }

private:
    std::vector<WrittenPath>& paths_;
    bool hosts_ = false;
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
    // Only a folder holds a name that matters by itself, such as .bashrc or crontab; in the temporary folders nobody
    // starts anything from it.
    if (destination->text.starts_with('/') && !(destination->mark & (expands | globs))) {
        const std::string folder = remote_path_key(destination->text, "/");
        for (const std::string_view temporary : {"/tmp/", "/var/tmp/", "/dev/shm/"}) {
            if (folder.starts_with(temporary)) return;
        }
    }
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
    {"git", "", "--output"},
    {"sort", "o", "--output"},
    {"csplit", "f", "--prefix"},
    {"info", "o", "--output"},
    {"ssh-keygen", "f", ""},
    {"gpg gpg2", "o", "--output"},
    {"tcpdump", "w", ""},
    {"openssl", "", "-out -keyout"},
    {"strace ltrace", "o", "--output"},
    {"iconv", "o", "--output"},
    {"zstd unzstd brotli lz4 unlz4", "o", "--output"},
    {"psql", "oL", "--output --log-file"},
    {"mysql mariadb", "", "--tee"},
};

/// Programs whose operand at a place is a file they write: `uniq IN OUT`, `sqlite3 DB`, `xxd -r IN OUT`.
constexpr std::pair<std::string_view, size_t> written_operands[] = {
    {"uniq", 1}, {"xxd", 1}, {"sqlite3", 0}, {"mknod", 0}, {"split", 1}};

void add_output_options(std::string_view name, std::span<const Word> arguments, Collector& out) {
    // ssh-keygen reads the key that -f names when it only shows or searches.
    const bool shows_key = name == "ssh-keygen" && std::ranges::any_of(arguments, [](const Word& word) {
                               return is_one_of(word.text, "-l -y -F -B -L -Q -e -i -D -lf -yf -E");
                           });
    for (const OutputOption& rule : output_options) {
        if (!is_one_of(name, rule.programs) || shows_key) continue;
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
    // The pieces that split and csplit write are named by a prefix, `x` and `xx` where none is given: `xaa`, `xx00`.
    if (name == "split" || name == "csplit") {
        const auto found = operands(arguments, "-a -b -C -l -n -t -f --prefix --suffix-length --bytes --lines");
        const auto prefixes = option_values(arguments, "f", "--prefix");
        const std::string prefix = name == "split"    ? (found.size() > 1 ? std::string(found[1].text) : "x")
                                   : prefixes.empty() ? "xx"
                                                      : std::string(prefixes.back().text);
        out.add_text(prefix, false, true);
    }
}

/// The options of curl and wget that take a value, so that it is not read as an address.
constexpr std::string_view curl_value_options =
    "-o --output -d --data --data-raw --data-binary -H --header -u --user -X --request -A --user-agent -e --referer "
    "-b --cookie -c --cookie-jar -T --upload-file -F --form -x --proxy -m --max-time --connect-timeout -w --write-out "
    "-K --config --output-dir -r --range -E --cert --key --cacert --resolve --retry";
constexpr std::string_view wget_value_options =
    "-O --output-document -P --directory-prefix -o --output-file -a --append-output -U --user-agent --header -t "
    "--tries -T --timeout -e --execute -i --input-file -l --level --user --password";

/// The file name that an address ends with, as curl -O, wget and git clone take it.
std::string name_in_address(std::string_view address, bool repository = false) {
    address = address.substr(0, address.find_first_of("?#"));
    address = trim_end(address, "/");
    std::string name(address.substr(address.find_last_of("/:") + 1));
    if (repository) {
        for (const std::string_view suffix : {".git", ".bundle"}) {
            if (name.ends_with(suffix)) name.resize(name.size() - suffix.size());
        }
    }
    return name.empty() ? "." : name;
}

/// Git's subcommands that change the files of the work tree.
constexpr std::string_view work_tree_changers =
    "checkout switch pull merge reset restore stash rebase cherry-pick revert apply am worktree read-tree "
    "checkout-index clean";

/// The work tree that a git command changes: `--work-tree`, `-C` or where it runs.
void add_work_tree(std::span<const Word> arguments, Collector& out) {
    std::string tree = ".";
    size_t i = 0;
    for (; i < arguments.size() && arguments[i].text.starts_with('-'); ++i) {
        const std::string_view word = arguments[i].text;
        const bool last = i + 1 >= arguments.size();
        if (word == "-C" && !last) {
            const std::string_view folder = arguments[++i].text;
            tree = folder.starts_with('/') || tree == "." ? std::string(folder) : tree + '/' + std::string(folder);
        } else if (word.starts_with("--work-tree=")) {
            tree = word.substr(12);
        } else if (is_one_of(word, "--work-tree --git-dir -c --namespace --config-env") && !last) {
            if (word == "--work-tree") tree = arguments[i + 1].text;
            ++i;
        }
    }
    if (i >= arguments.size() || !is_one_of(arguments[i].text, work_tree_changers)) return;
    out.add_text(tree, true);
}

/// Programs that change the files of the system's accounts, groups and sudo rules, unless only asked to show them.
constexpr std::string_view account_programs =
    "useradd usermod userdel passwd chpasswd chage gpasswd groupadd groupdel groupmod newusers chsh chfn adduser "
    "deluser addgroup delgroup vipw vigr pwconv grpconv pwunconv grpunconv";

/// Compressors replace their operand by a file with their suffix; told to decompress, they write it without.
constexpr std::string_view compressors =
    "gzip gunzip bzip2 bunzip2 xz unxz lzma unlzma zstd unzstd lz4 unlz4 lzip "
    "brotli compress uncompress pigz unpigz pbzip2 zcat";
constexpr std::string_view compressed_suffixes[] = {".gz", ".bz2", ".xz", ".lzma", ".zst", ".lz4",
                                                    ".lz", ".br",  ".z",  ".tgz",  ".tbz", ".txz"};

void add_compressor_writes(std::string_view name, std::span<const Word> arguments, Collector& out) {
    if (name == "zcat" || has_option(arguments, 'c', "--stdout --to-stdout") || has_option(arguments, 'l', "--list") ||
        has_option(arguments, 't', "--test")) {
        return;
    }
    const bool decompress = name.starts_with("un") || has_option(arguments, 'd', "--decompress --uncompress");
    const bool keep = has_option(arguments, 'k', "--keep");
    for (const Word& file : operands(arguments, "-S --suffix -o --output -T --threads -b -p")) {
        if (!keep) out.add(file);  // replaced
        if (!decompress) continue;
        const std::string lower = ascii_lower(file.text);
        for (const std::string_view suffix : compressed_suffixes) {
            if (lower.ends_with(suffix) && lower.size() > suffix.size()) {
                out.add({file.text.substr(0, file.text.size() - suffix.size()), file.mark});
                break;
            }
        }
    }
}

/// Programs that change files of the system by themselves, which their words do not name.
void add_implied_writes(std::string_view name, std::span<const Word> arguments, Collector& out) {
    // This runs for every command.
    static const WordSet programs{
        account_programs, compressors,
        "visudo ssh-copy-id hostnamectl timedatectl localectl update-alternatives "
        "alternatives systemctl mount cpio bsdcpio 7z 7za 7zr unrar unar ar jar bsdunzip pax"};
    if (!programs.contains(name)) return;
    const auto has_word = [&](std::string_view words) {
        return std::ranges::any_of(arguments, [&](const Word& w) { return is_one_of(w.text, words); });
    };
    if (is_one_of(name, account_programs)) {
        const bool shows = (name == "chage" && has_option(arguments, 'l', "--list")) ||
                           (name == "passwd" && has_option(arguments, 'S', "--status"));
        if (!shows) out.add_text("/etc/passwd");
    } else if (name == "visudo") {
        const auto files = option_values(arguments, "f", "--file");
        if (!has_option(arguments, 'c', "--check")) {
            if (files.empty()) out.add_text("/etc/sudoers");
            for (const Word& file : files) out.add(file);
        }
    } else if (name == "ssh-copy-id") {
        out.add_text("~/.ssh/authorized_keys");  // on the host it names, which this rating judges as its own
    } else if (is_one_of(name, "hostnamectl timedatectl localectl")) {
        if (std::ranges::any_of(arguments, [](const Word& w) { return w.text.starts_with("set-"); })) {
            out.add_text("/etc/");
        }
    } else if (is_one_of(name, "update-alternatives alternatives")) {
        if (has_word("--install --set --config --remove --remove-all --auto --all")) out.add_text("/etc/alternatives/");
    } else if (name == "systemctl") {
        // A unit linked in or wanted by a target starts at the next boot; a default target decides how it boots.
        const bool links = has_word("link edit set-default add-wants add-requires preset preset-all") ||
                           (has_word("enable reenable") &&
                            std::ranges::any_of(arguments, [](const Word& w) { return w.text.contains('/'); }));
        if (links) out.add_text("/etc/systemd/system/");
    } else if (name == "mount") {
        // What is mounted on a folder replaces what it holds.
        const auto found = operands(arguments, "-o --options -t --types -L --label -U --uuid -O --test-opts");
        if (found.size() >= 2) out.add(found.back(), true);
    } else if (is_one_of(name, "cpio bsdcpio")) {
        const bool extracts = has_option(arguments, 'i', "--extract") || has_option(arguments, 'p', "--pass-through");
        const auto folders = option_values(arguments, "D", "--directory");
        if (has_option(arguments, 'p', "--pass-through")) {
            const auto found = operands(arguments, "-D --directory -H --format -E --pattern-file -R --owner");
            if (!found.empty()) out.add(found.back(), true);
        } else if (extracts) {
            if (folders.empty()) out.add_text(".", true);
            for (const Word& folder : folders) out.add(folder, true);
        }
    } else if (is_one_of(name, "7z 7za 7zr unrar unar ar jar bsdunzip pax")) {
        const bool extracts =
            (name == "unar") || (name == "pax" && has_option(arguments, 'r', "")) ||
            (!arguments.empty() && !arguments[0].text.starts_with('-') &&
             (is_one_of(arguments[0].text, "x e") || (name == "ar" && arguments[0].text.contains('x')) ||
              (name == "jar" && arguments[0].text.contains('x')))) ||
            (name == "bsdunzip");
        if (!extracts) return;
        bool named = false;
        for (const Word& word : arguments) {
            if (word.text.starts_with("-o") && word.text.size() > 2 && name.starts_with('7')) {
                out.add({word.text.substr(2), word.mark}, true);
                named = true;
            }
        }
        for (const Word& value : option_values(arguments, name == "unar" ? "o" : "d", "--output-directory")) {
            out.add(value, true);
            named = true;
        }
        if (!named) out.add_text(".", true);
    } else if (is_one_of(name, compressors)) {
        add_compressor_writes(name, arguments, out);
    }
}

/// `git config --list`, `--get`, `get`, `list` and a key alone show the settings.
bool only_reads_git_config(std::span<const Word> arguments) {
    const auto config = std::ranges::find_if(arguments, [](const Word& word) { return word.text == "config"; });
    if (config == arguments.end()) return false;
    size_t operands = 0;
    for (auto word = config + 1; word != arguments.end(); ++word) {
        const std::string_view text = word->text;
        if (is_one_of(text, "--list -l --get --get-all --get-regexp --get-urlmatch --get-color --get-colorbool")) {
            return true;
        }
        if (!text.starts_with('-')) {
            if (operands == 0 && is_one_of(text, "get list")) return true;
            ++operands;
        } else if (is_one_of(text, "--file -f --blob --type --default")) {
            ++word;
            if (word == arguments.end()) break;
        } else if (!is_one_of(text,
                              "--global --system --local --worktree --show-origin --show-scope --name-only "
                              "--null -z --includes --no-includes --bool --int --path --expiry-date")) {
            return false;
        }
    }
    return operands == 1;
}

void add_program_writes(std::span<const Word> program, Collector& out) {
    const std::string name = program_name(program[0].text);
    const auto arguments = program.subspan(1);
    add_output_options(name, arguments, out);
    add_implied_writes(name, arguments, out);
    const bool recursive = has_option(arguments, 'r', "--recursive") || has_option(arguments, 'R', "--recursive");
    if (name == "tee" || name == "sponge" || name == "touch" || name == "mkdir" || name == "mkfifo" ||
        name == "rmdir" || name == "unlink" || name == "shred") {
        add_operands(arguments, "-m --mode", false, out);
    } else if (name == "rm") {
        add_operands(arguments, "", recursive, out);
    } else if (name == "cp" || name == "rsync" || name == "scp") {
        const bool tree = recursive || has_option(arguments, 'a', "--archive") || name == "rsync";
        out.name_hosts(name != "cp");
        add_copy(arguments, "-S --suffix -e --rsh -P -i -o -F -l -c", tree, out);
        out.name_hosts(false);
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
        const auto outputs = option_values(arguments, "o", "--output");
        for (const Word& value : outputs) out.add(value);
        // -O takes the name from the address, -J from the server, in --output-dir or where it runs.
        const auto folders = option_values(arguments, "", "--output-dir");
        const std::string folder = folders.empty() ? "." : std::string(folders.back().text);
        if (has_option(arguments, 'J', "--remote-header-name")) {
            out.add_text(folder, true);
        } else if (has_option(arguments, 'O', "--remote-name --remote-name-all")) {
            for (const Word& address : operands(arguments, curl_value_options)) {
                out.add_text(folder + '/' + name_in_address(address.text));
            }
        }
    } else if (name == "wget") {
        const auto documents = option_values(arguments, "O", "--output-document");
        for (const Word& value : documents) {
            if (value.text != "-") out.add(value);
        }
        const auto folders = option_values(arguments, "P", "--directory-prefix");
        const std::string folder = folders.empty() ? "." : std::string(folders.back().text);
        const bool tree = has_option(arguments, 'r', "--recursive --mirror --content-disposition") ||
                          has_option(arguments, 'm', "--mirror");
        if (tree) {
            out.add_text(folder, true);
        } else if (documents.empty()) {
            for (const Word& address : operands(arguments, wget_value_options)) {
                out.add_text(folder + '/' + name_in_address(address.text));
            }
        }
    } else if (is_one_of(name, "tar gtar bsdtar")) {
        const bool extracts =
            !arguments.empty() && (has_option(arguments, 'x', "--extract --get") ||
                                   (!arguments[0].text.starts_with('-') && arguments[0].text.contains('x')));
        if (extracts) {
            const auto folders = option_values(arguments, "C", "--directory");
            for (const Word& value : folders) out.add(value, true);
            // Where it runs, unless the files go to a command's or the output's stream.
            const bool to_stream = has_option(arguments, 'O', "--to-stdout --to-command");
            if (folders.empty() && !to_stream) out.add_text(".", true);
            // Names that start at the root are kept as they are, wherever the archive says.
            if (has_option(arguments, 'P', "--absolute-names") ||
                (!arguments[0].text.starts_with('-') && arguments[0].text.contains('P'))) {
                out.add_text("/", true);
            }
        } else {
            // The archive that it makes or adds to: `tar czf out.tgz ~`, `tar -cf out.tar`, `tar --file=out.tar -c`.
            for (const Word& value : option_values(arguments, "f", "--file")) out.add(value);
            if (!arguments.empty() && !arguments[0].text.starts_with('-') && arguments[0].text.contains('f') &&
                arguments.size() > 1) {
                out.add(arguments[1]);
            }
        }
    } else if (is_one_of(name, "zip 7z 7za 7zr rar")) {
        // The archive, its first operand past 7z's and rar's command: `zip -r out.zip ~/.ssh`, `7z a out.7z ~`.
        const auto found = operands(arguments, "-b -n -t -tt -x -i -P --password -O --output-file");
        const size_t archive = name == "zip" ? 0 : 1;
        const bool adds = name == "zip" || (!found.empty() && is_one_of(found[0].text, "a u"));
        if (adds && archive < found.size()) out.add(found[archive]);
        for (const Word& value : option_values(arguments, "O", "--output-file")) out.add(value);
    } else if (name == "unzip") {
        const auto folders = option_values(arguments, "d", "");
        for (const Word& value : folders) out.add(value, true);
        const bool to_output = has_option(arguments, 'p', "") || has_option(arguments, 'l', "") ||
                               has_option(arguments, 't', "") || has_option(arguments, 'Z', "");
        if (folders.empty() && !to_output) out.add_text(".", true);
    } else if (name == "patch") {
        const auto files = operands(arguments, "-p -i -o -d -r -b -z -V -B -Y -D -F --input");
        for (const Word& file : files) out.add(file);
        for (const Word& value : option_values(arguments, "o", "--output")) out.add(value);
        // Without a file named, it changes the files that the patch names, under its folder.
        if (files.empty()) {
            const auto folders = option_values(arguments, "d", "--directory");
            if (folders.empty()) out.add_text(".", true);
            for (const Word& value : folders) out.add(value, true);
        }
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
        add_work_tree(arguments, out);
        const auto clone = std::ranges::find_if(arguments, [](const Word& word) { return word.text == "clone"; });
        if (clone != arguments.end()) {
            const auto found = operands(std::span(clone + 1, arguments.end()), "-b -o -c --branch --origin --depth");
            if (found.size() >= 2) out.add(found[1], true);
            // Without a folder, the last name of the address: `git clone http://x/.ssh` makes ~/.ssh.
            if (found.size() == 1) out.add_text(name_in_address(found[0].text, true), true);
        }
        if (std::ranges::any_of(arguments,
                                [](const Word& word) { return is_one_of(word.text, "--global --system"); }) &&
            std::ranges::any_of(arguments, [](const Word& word) { return word.text == "config"; }) &&
            !only_reads_git_config(arguments)) {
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
