#include "safety/command_risk.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ranges>
#include <unordered_set>
#include <utility>

#include "base/text.h"
#include "base/utf8.h"
#include "base/word_list.h"
#include "safety/command_wrappers.h"
#include "safety/hidden_code.h"
#include "safety/program_files.h"
#include "safety/program_rules.h"
#include "safety/secret_stores.h"
#include "safety/sensitive_remote_paths.h"
#include "safety/shell_syntax.h"
#include "safety/sql_statements.h"
#include "safety/write_targets.h"

namespace tessaron {
namespace {

using enum McpRiskLevel;
using Words = std::span<const std::string>;

constexpr int depth_limit = 5;
// A script can make a rule fire a million times, and people have to read the reasons.
constexpr size_t most_repeated_reasons = 32;
constexpr size_t most_reasons = 128;
/// Up to this many segments of a text, each is read once and its words are kept for the second look.
constexpr size_t most_kept_segments = 4096;
/// The functions that are remembered by name; a text that defines more is not hiding anything a shell would keep.
constexpr size_t most_functions = 4096;
/// A command that runs one longer than this in turn is taken to read code from its input, unread.
constexpr size_t most_followed_input = 64 << 10;
/// The values of one variable that are remembered; one given more is taken as any value.
constexpr size_t most_values = 16;
/// Variables that name a store of their own, or a folder that holds stores.
constexpr std::string_view store_variables =
    "XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_RUNTIME_DIR GNUPGHOME PASSWORD_STORE_DIR "
    "AWS_SHARED_CREDENTIALS_FILE AWS_CONFIG_FILE KUBECONFIG DOCKER_CONFIG GOOGLE_APPLICATION_CREDENTIALS NETRC "
    "RCLONE_CONFIG KRB5CCNAME AZURE_CONFIG_DIR CLOUDSDK_CONFIG OLDPWD SSH_AUTH_SOCK VAULT_CONFIG_PATH CARGO_HOME";
/// The scripts run by their path that one command names and the server is asked for.
constexpr size_t most_read_scripts = 8;
/// The most files that one command is said to write from a store of credentials.
constexpr size_t most_secret_copies = 256;

constexpr std::string_view nested_shell = "包含子 Shell 动态执行 (bash -c / eval)";
constexpr std::string_view substitution = "包含命令替换或进程替换 ($(...) / `...` / <(...))";
constexpr std::string_view unread_program_file = "检测到执行脚本或程序文件，其内容无法从命令文本确定";
constexpr std::string_view hidden_input = "检测到向 Shell/解释器标准输入传入无法查看的代码";
constexpr std::string_view statement_with_values = "检测到数据库语句含变量或命令替换，无法确定其内容";

/// Statements that destroy a database, a table or all of a store's data, once spacing and comments are one blank.
constexpr std::string_view sql_destroyers[] = {
    "drop database", "drop schema",   "drop table",      "drop temporary table",
    "drop keyspace", "drop owned",    "drop collection", "drop measurement",
    "flushall",      "flushdb",       "dropdatabase(",   ".drop()",
    "drop column",   "drop partition"};

/// Programs that read what they print from the network.
constexpr std::string_view fetchers =
    "curl wget fetch aria2c axel http https xh lynx links w3m nc ncat netcat socat openssl ssh scp sftp tftp ftp lftp";

/// Texts of a source that decodes what it prints.
constexpr std::string_view decoders[] = {"base64", "base32", "xxd -r", "uudecode", "openssl enc", "basenc"};

/// Whether one of the commands starts one of `programs`.
bool starts_program(const std::vector<ShellCommand>& commands, std::string_view programs) {
    return std::ranges::any_of(commands, [&](const ShellCommand& command) {
        const auto program = unwrap_command_words(command.words).program_words;
        return !program.empty() && is_one_of(program_name(program[0]), programs);
    });
}

bool starts_program(std::string_view segment, std::string_view programs) {
    return starts_program(split_shell_words(segment), programs);
}

/// A segment and its commands, which are split once.
struct Parsed {
    const CommandSegment* segment;
    std::vector<ShellCommand> commands;
};

/// What a group puts out is what its last command does, which its closing word does not show.
bool closes_group(std::string_view segment) {
    return is_one_of(segment, "} ) fi done esac");
}

/// SQL is free in its spacing: runs of white space and comments count as one blank.
/// With `line_comments`, a `--` comment to the end of its line is spacing too; that reading is kept apart, as the
/// same two characters start a shell option.
std::string collapse_sql_spacing(std::string_view lower, bool line_comments = false) {
    std::string text;
    text.reserve(lower.size());
    for (size_t i = 0; i < lower.size(); ++i) {
        const char c = lower[i];
        const std::string_view rest = lower.substr(i);
        // A comment that starts with ! (or a stray end of one) is code to some servers: only its marks are spacing.
        const bool code_comment = rest.starts_with("/*!") || rest.starts_with("*/");
        if (code_comment) {
            i += 1;
            if (rest.starts_with("/*!")) i = std::min(lower.find_first_not_of("0123456789", i + 2), lower.size()) - 1;
        }
        const bool comment = !code_comment && c == '/' && i + 1 < lower.size() && lower[i + 1] == '*';
        if (comment) i = std::min(lower.find("*/", i + 2), lower.size()) + 1;
        const bool line_comment = line_comments && rest.starts_with("--");
        if (line_comment) i = std::min(lower.find('\n', i), lower.size());
        if (comment || code_comment || line_comment || std::string_view(" \t\n\r\f\v").contains(c)) {
            if (!text.ends_with(' ')) text += ' ';
        } else {
            text += c;
        }
    }
    return text;
}

/// Whether the program word names one program, plainly.
bool is_plain_program(std::string_view word, uint8_t mark) {
    if (word == "[" || word == "[[") return true;
    if (mark & (expands | globs | splits | unreadable)) return false;
    return !word.empty() &&
           !std::ranges::any_of(word, [](char c) { return std::string_view("$`*?[]{}\t\n\r\v\f ").contains(c); });
}

bool is_heredoc_operator(std::string_view word, uint8_t mark) {
    const std::string_view from_operator = trim_start(word, "0123456789");
    return (mark & redirection) && from_operator.starts_with("<<") && !from_operator.starts_with("<<<");
}

/// The text that a `<<<` of the command hands to its program, if there is one.
std::optional<std::string_view> here_string(const ShellCommand& command) {
    for (size_t i = 0; i < command.words.size(); ++i) {
        const std::string_view word = trim_start(command.words[i], "0123456789");
        if (!(command.marks[i] & redirection) || !word.starts_with("<<<")) continue;
        if (word.size() > 3) return word.substr(3);
        if (i + 1 < command.words.size()) return command.words[i + 1];
    }
    return std::nullopt;
}

/// The program words of a command without its redirections. Most commands have none, and these are then the command's
/// own words, which a command of millions of words is not to hold twice.
class ProgramWords {
public:
    ProgramWords(const ShellCommand& command, size_t program_start) {
        const Words all = Words(command.words).subspan(std::min(program_start, command.words.size()));
        const auto marks = std::span(command.marks).subspan(all.data() - command.words.data());
        if (std::ranges::none_of(marks, [](uint8_t mark) { return mark & redirection; })) {
            words_ = all;
            return;
        }
        for (size_t i = 0; i < all.size(); ++i) {
            if (marks[i] & redirection) {
                if (trim_start(trim_start(all[i], "0123456789&"), "<>&|-").empty()) ++i;
            } else {
                copied_.push_back(all[i]);
            }
        }
        words_ = copied_;
    }
    ProgramWords(const ProgramWords&) = delete;
    ProgramWords& operator=(const ProgramWords&) = delete;

    Words words() const { return words_; }

private:
    std::vector<std::string> copied_;
    Words words_;
};

bool uses_values(const ShellCommand& command, size_t from) {
    for (size_t i = from; i < command.words.size(); ++i) {
        if (!(command.marks[i] & redirection) && (command.marks[i] & (expands | splits))) return true;
    }
    return false;
}

/// Who reads a command's standard input as code: its program, or what that runs in turn with the same input
/// (`ssh h sh`, `sudo sh -c 'true; sh'`, `docker exec -i c sh`). Code that is read deeper than the rating goes is taken
/// as an interpreter's, and so is what a command runs in turn when that is longer than any real command line: read
/// again at every level of every command that holds it, it would make the rating of a long chain quadratic.
CodeInput input_reader(const ShellCommand& command, int depth = 0) {
    const UnwrappedCommand reader = unwrap_command_words(command.words);
    CodeInput input = CodeInput::none;
    if (!reader.program_words.empty()) {
        const ProgramWords program(command, reader.program_words.data() - command.words.data());
        if (!program.words().empty()) input = code_input(program.words());
    }
    if (!reader.nested || input != CodeInput::none) return input;
    if (depth >= depth_limit || reader.nested->size() > most_followed_input) return CodeInput::interpreter;
    for (const CommandSegment& segment : split_command_segments(*reader.nested)) {
        for (const ShellCommand& inner : split_shell_words(segment.text)) {
            const CodeInput found = input_reader(inner, depth + 1);
            if (found == CodeInput::interpreter) return found;
            if (found == CodeInput::shell) input = found;
        }
    }
    return input;
}

/// Programs that run a file named among their arguments as a program, besides shells and interpreters.
constexpr std::string_view script_readers = "make gmake cmake busybox";

/// Programs whose rules read their arguments: a value that is known only when it runs may be what makes them fire.
constexpr std::string_view argument_rules =
    "rm dd init iptables ip6tables nft chmod chown systemctl service docker podman kubectl crontab find";

class Classifier {
public:
    explicit Classifier(const CommandPlace& place)
        : input_is_script_(place.input_is_script),
          text_is_input_(place.text_is_input),
          is_credential_store_(place.is_credential_store),
          scripts_(place.scripts),
          secret_copies_(place.secret_copies) {
        home_ = is_blank(place.home_dir) || trim(place.home_dir) == "/" ? "/root" : std::string(trim(place.home_dir));
        home_ssh_key_ = remote_path_key(home_ + "/.ssh", home_);
        cwd_ = home_;
        if (place.cwd && !is_blank(*place.cwd)) {
            cwd_ = place.cwd->starts_with('/') ? *place.cwd : home_ + '/' + *place.cwd;
        }
    }

    void classify(std::string_view text, int depth) {
        if (depth >= depth_limit) return note(high, "检测到多层嵌套 Shell 执行", true);
        if (text.contains(":(){") || text.contains(":() {")) note(critical, "检测到 Fork 炸弹特征");
        const auto substitutions = find_substitutions(text);
        for (const std::string_view inner : substitutions) {
            note(high, substitution);
            // As in tee >(sh): what is written into it is code.
            if (reads_code(inner)) note(high, hidden_input, true);
            classify(inner, depth + 1);
        }
        // `$(curl x)` alone, as in eval "$(...)", runs what the substitution prints.
        if (const std::string_view start = trim_start(text);
            !substitutions.empty() && (start.starts_with("$(") || start.starts_with('`'))) {
            check_pipe(substitutions[0], sh_);
        }
        const auto segments = split_command_segments(text);
        for (const CommandSegment& segment : segments) {
            for (const HereDocument& document : segment.documents) {
                if (!document.expands) continue;
                for (const std::string_view inner : find_document_substitutions(document.body)) {
                    note(high, substitution);
                    classify(inner, depth + 1);
                }
            }
        }
        // Each segment's words are needed twice: for the pipes between the segments, and then for each segment. Held
        // for a text of millions of segments, they took a hundred times its size; such a text is read twice instead.
        const bool keep = segments.size() <= most_kept_segments;
        const auto parse = [](const CommandSegment& segment) {
            return Parsed{&segment, split_shell_words(segment.text)};
        };
        std::vector<Parsed> parsed;
        if (keep) parsed.reserve(segments.size());
        std::shared_ptr<const Parsed> source;
        std::shared_ptr<const Parsed> previous;
        bool fetched = false;  // by an earlier command of the pipeline
        GroupInputs groups;
        for (const CommandSegment& each : segments) {
            std::shared_ptr<const Parsed> segment;
            if (keep) {
                segment = std::shared_ptr<const Parsed>(std::shared_ptr<void>(), &parsed.emplace_back(parse(each)));
            } else {
                segment = std::make_shared<const Parsed>(parse(each));
            }
            const bool in_pipeline = previous && previous->segment->piped;
            if (in_pipeline) feed(*previous, *segment, depth);
            if (in_pipeline && opens_group(*segment))
                groups.add(literal_output(*previous), previous->segment->text, fetched);
            note_group_input(*segment, groups);
            follow_functions(text, *segment);
            for (const ShellCommand& command : segment->commands) {
                if (groups.reader == CodeInput::interpreter) break;
                const CodeInput reads = input_reader(command);
                if (reads != CodeInput::none) groups.reader = reads;
            }
            previous = segment;
            if (closes_group(each.text)) continue;
            if (source) check_pipe(source->segment->text, segment->commands, in_pipeline && fetched);
            fetched = (in_pipeline && fetched) || starts_program(segment->commands, fetchers);
            source = segment;
        }
        previous.reset();
        source.reset();
        give_group_inputs(groups, depth);
        for (size_t i = 0; i < segments.size(); ++i) {
            leaves_a_job_ = leaves_a_job_ || segments[i].background;
            const bool piped_into = i > 0 && segments[i - 1].piped;
            if (keep) {
                classify_segment(parsed[i], depth, piped_into);
            } else {
                classify_segment(parse(segments[i]), depth, piped_into);
            }
        }
        if (depth == 0 && input_is_script_ && !segments.empty()) {
            const Parsed closing = keep ? std::move(parsed.back()) : parse(segments.back());
            if (closing.commands.empty() || !reads_script_as_shell(closing.commands.back())) {
                note(high, hidden_input, true);
            }
        }
    }

    CommandRiskAnalysis finish() {
        if (reads_credentials_ && sends_) note(high, "检测到读取凭据或密钥文件并通过网络发送到其他主机");
        if (reads_unknown_ && sends_ && !reads_credentials_) {
            note(high,
                 "检测到通过网络发送的文件或目录无法从命令文本确定 (变量、命令替换、文件列表或链接)，可能含有凭据",
                 true);
        }
        // Output is redacted by the forms that a secret takes; a copy encoded, packed or cut up takes none of them.
        // Only a store of secrets: a system's settings that the caller counts with credentials are shown as they are.
        if (reads_secret_store_ && transforms_) note(high, "检测到读取凭据或密钥文件并以编码、压缩或变换后的形式输出");
        // A job left running writes after this rating and after the checks of a later call, which judges a script
        // by what it holds then: `(sleep 9; echo 'rm -rf ~/w' >> x.sh) &`, then `sh x.sh` holding `sleep 20`.
        if (leaves_a_job_ && writes_files_) {
            note(high, "检测到在后台继续运行并写入文件的任务，其写入发生在本次判断之后");
        }
        if (analysis_.risk_level == critical || command_count_ != 1) analysis_.suggested_prefix.reset();
        // Whatever the text writes may hold what it read: `tar czf /tmp/h.tgz ~` now, `scp /tmp/h.tgz x:` later.
        if (reads_credentials_) {
            // Where what it runs is not all seen, it may have written anywhere.
            analysis_.secret_copies_unknown = reads_secret_store_ && (analysis_.opaque || copies_unseen_);
            for (const std::string& key : written_) {
                if (analysis_.secret_copies.size() >= most_secret_copies) break;
                analysis_.secret_copies.push_back(key);
            }
            std::ranges::sort(analysis_.secret_copies);
        }
        return std::move(analysis_);
    }

private:
    /// What a group of commands, a function or the shell itself (`exec < f`) is given as its input: each command in
    /// it reads that input, which the segments' own pipes do not show. Where they end is not followed: whatever
    /// reads code anywhere in the text is taken to read it.
    struct GroupInputs {
        struct Source {
            std::optional<std::string> literal;  ///< the text, when the command line shows all of it
            std::string_view text;               ///< the source's command, or the redirection's target
            bool fetched = false;                ///< an earlier command of its pipeline reads from the network
        };
        std::vector<Source> sources;
        bool overflow = false;  ///< more sources than are kept
        CodeInput reader = CodeInput::none;

        void add(std::optional<std::string> literal, std::string_view text, bool fetched) {
            if (sources.size() >= 64) {
                overflow = true;
                return;
            }
            sources.push_back({std::move(literal), text, fetched});
        }
    };

    /// Whether a segment starts a compound command or calls a function, so that its input reaches more commands.
    bool opens_group(const Parsed& parsed) const {
        if (trim_start(parsed.segment->text).starts_with('(')) return true;
        if (parsed.commands.empty()) return false;
        const ShellWords& words = parsed.commands[0].words;
        for (const std::string& word : words) {
            if (is_one_of(word, "! time -p")) continue;
            return is_one_of(word, "{ if while until for case select coproc") || functions_.contains(word);
        }
        return false;
    }

    /// A redirection of the standard input on the end of a group (`} <<< x`, `done < f`, `(a; b) < f`), on a
    /// function's call, or on the shell itself (`exec < f`).
    void note_group_input(const Parsed& parsed, GroupInputs& groups) {
        for (const ShellCommand& command : parsed.commands) {
            const bool redirects_input =
                std::ranges::any_of(std::views::iota(size_t{0}, command.words.size()), [&](size_t i) {
                    return (command.marks[i] & redirection) && trim_start(command.words[i], "0").starts_with('<');
                });
            if (!redirects_input) continue;
            const UnwrappedCommand unwrapped = unwrap_command_words(command.words);
            const Words program = unwrapped.program_words;
            const size_t start = program.empty() ? command.words.size() : program.data() - command.words.data();
            const ProgramWords words(command, start);
            const bool group = program.empty() || is_one_of(program[0], "} fi done esac") ||
                               functions_.contains(program[0]) ||
                               (words.words().size() == 1 && program_name(program[0]) == "exec");
            if (!group) continue;
            for (size_t i = 0; i < command.words.size(); ++i) {
                if (!(command.marks[i] & redirection)) continue;
                const std::string_view word = command.words[i];
                const std::string_view from_operator = trim_start(word, "0");
                if (from_operator.size() + 1 < word.size() || !from_operator.starts_with('<')) continue;
                if (from_operator.starts_with("<<<")) {
                    const std::string_view attached = from_operator.substr(3);
                    const bool next = attached.empty() && i + 1 < command.words.size();
                    groups.add(std::string(next ? std::string_view(command.words[i + 1]) : attached), word, false);
                } else if (from_operator.starts_with("<<")) {
                    for (const HereDocument& document : parsed.segment->documents) {
                        groups.add(std::string(document.body), word, false);
                    }
                } else {
                    groups.add(std::nullopt, word, false);
                }
            }
        }
    }

    /// Gives each input of a group to whatever reads code from it.
    void give_group_inputs(const GroupInputs& groups, int depth) {
        if (groups.reader == CodeInput::none) return;
        if (groups.overflow) note(high, hidden_input, true);
        for (const GroupInputs::Source& source : groups.sources) {
            check_pipe(source.text, sh_, source.fetched);
            if (source.literal && groups.reader == CodeInput::shell) {
                note(high, nested_shell);
                classify(*source.literal, depth + 1);
            } else {
                note(high, hidden_input, true);
            }
        }
    }

    /// Notes the functions that the text defines, and a function that starts itself again in a pipe or in the
    /// background, which is a fork bomb whatever its name.
    void follow_functions(std::string_view text, const Parsed& parsed) {
        const CommandSegment& segment = *parsed.segment;
        if (const auto name = defined_function(segment.text); name && functions_.size() < most_functions) {
            functions_.insert(*name);
            open_functions_.push_back({*name, braces_});
        }
        const size_t end = segment.text.data() + segment.text.size() - text.data();
        const std::string_view after = trim_start(text.substr(std::min(end, text.size())), " \t");
        const bool forks = segment.piped || (after.starts_with('&') && !after.starts_with("&&"));
        const bool defines = defined_function(segment.text).has_value();
        for (const ShellCommand& command : parsed.commands) {
            const auto unquoted = [&](std::string_view brace) {
                return std::views::iota(size_t{0}, command.words.size()) | std::views::filter([&, brace](size_t i) {
                           return command.words[i] == brace && !(command.marks[i] & quoted);
                       });
            };
            for ([[maybe_unused]] size_t i : unquoted("{")) ++braces_;
            // The name that a definition starts with is not a call.
            if (forks && !open_functions_.empty() && !(defines && &command == &parsed.commands[0])) {
                const auto program = unwrap_command_words(command.words).program_words;
                if (!program.empty() && program[0] == open_functions_.back().first) {
                    note(critical, "检测到 Fork 炸弹特征");
                }
            }
            for ([[maybe_unused]] size_t i : unquoted("}")) {
                --braces_;
                while (!open_functions_.empty() && braces_ <= open_functions_.back().second) {
                    open_functions_.pop_back();
                }
            }
        }
    }

    /// The name of the function that a segment starts to define: `name() {`, `name () (` or `function name`.
    static std::optional<std::string> defined_function(std::string_view segment) {
        std::string_view text = trim_start(segment);
        const bool keyword = text.starts_with("function") && text.size() > 8 && is_white_space(text[8]);
        if (keyword) text = trim_start(text.substr(8));
        const size_t name_end = std::min(text.find_first_of(" \t(){}"), text.size());
        const std::string_view name = text.substr(0, name_end);
        if (name.empty() || name.find_first_of("$`'\"\\;&|<>") != std::string_view::npos) return std::nullopt;
        const std::string_view rest = trim_start(text.substr(name_end), " \t");
        if (keyword || (rest.starts_with('(') && trim_start(rest.substr(1), " \t").starts_with(')'))) {
            return std::string(name);
        }
        return std::nullopt;
    }

    /// `fetched` says that an earlier command of the same pipeline reads from the network.
    void check_pipe(std::string_view source, const std::vector<ShellCommand>& sink, bool fetched = false) {
        if (!starts_program(sink, "sh zsh bash dash perl python python3") && !reads_code_from_input(sink)) return;
        if (const std::string lower = ascii_lower(source);
            std::ranges::any_of(decoders, [&](std::string_view decoder) { return lower.contains(decoder); })) {
            note(critical, "检测到编码混淆管道执行 (base64/xxd | shell)");
        } else if (fetched || starts_program(source, fetchers)) {
            note(critical, "检测到远程脚本管道执行 (curl/wget | shell)");
        }
    }

    /// Whether a shell or an interpreter among the commands takes its input as code.
    static bool reads_code_from_input(const std::vector<ShellCommand>& commands) {
        return std::ranges::any_of(
            commands, [](const ShellCommand& command) { return input_reader(command) != CodeInput::none; });
    }

    /// `from` is piped into `to`: when `to` takes its input as code, that code is rated, or else cannot be.
    void feed(const Parsed& from, const Parsed& to, int depth) {
        const auto& sinks = to.commands;
        if (sinks.empty()) return;
        const CodeInput input = input_reader(sinks[0]);
        const UnwrappedCommand sink = unwrap_command_words(sinks[0].words);
        const ProgramWords program(sinks[0], sink.program_words.empty()
                                                 ? sinks[0].words.size()
                                                 : sink.program_words.data() - sinks[0].words.data());
        const Words words = program.words();
        if (input == CodeInput::none) {
            if (words.empty()) return;
            if (const auto text = literal_output(from)) {
                check_sql_input(words, *text);
            } else if (is_one_of(program_name(words[0]), database_clients) &&
                       starts_program(from.commands, "echo printf")) {
                note(high, statement_with_values, true);
            }
            return;
        }
        if (const auto text = literal_output(from); text && input == CodeInput::shell) {
            note(high, nested_shell);
            return classify(*text, depth + 1);
        }
        note(high, hidden_input, true);
    }

    /// What a segment writes, when its text shows all of it: `echo` or `printf` of plain words, or `cat` of a
    /// here-document (whose body is rated on its own).
    static std::optional<std::string> literal_output(const Parsed& parsed) {
        const CommandSegment& segment = *parsed.segment;
        if (closes_group(segment.text)) return std::nullopt;
        const auto& commands = parsed.commands;
        if (commands.size() != 1) return std::nullopt;
        const ShellCommand& command = commands[0];
        const UnwrappedCommand unwrapped = unwrap_command_words(command.words);
        if (unwrapped.nested || unwrapped.program_words.empty()) return std::nullopt;
        const size_t start = unwrapped.program_words.data() - command.words.data();
        if (uses_values(command, start)) return std::nullopt;
        const ProgramWords program(command, start);
        const Words words = program.words();
        if (words.empty()) return std::nullopt;
        const std::string name = program_name(words[0]);
        Words arguments = Words(words).subspan(1);
        if (name == "cat" && arguments.empty() && segment.documents.size() == 1) {
            return std::string(segment.documents[0].body);
        }
        if (name == "echo") {
            while (!arguments.empty() && is_one_of(arguments[0], "-n -e -E -ne -en")) arguments = arguments.subspan(1);
            std::string text = fmt::to_string(fmt::join(arguments, " "));
            // dash's echo decodes escapes without -e, bash's only with it.
            if (text.contains('\\')) return std::nullopt;
            return text;
        }
        if (name == "printf" && arguments.size() == 1 && !arguments[0].contains('%')) {
            std::string text = replace_all(arguments[0], "\\n", "\n");
            if (text.contains('\\')) return std::nullopt;
            return text;
        }
        return std::nullopt;
    }

    void classify_segment(const Parsed& parsed, int depth, bool piped_into = false) {
        const CommandSegment& segment = *parsed.segment;
        const auto& commands = parsed.commands;
        const std::string lower = ascii_lower(segment.text);
        bool sql_checked = false;
        // A shell's network redirection is a peer's channel, which may carry commands in or out.
        if (lower.contains("/dev/tcp/") || lower.contains("/dev/udp/")) {
            note(high, "检测到通过网络连接执行无法查看的命令 (/dev/tcp)", true);
        }
        // `(( NAME = 1 ))` and `for (( ... ))` assign as `let` does.
        if (const std::string_view start = trim_start(segment.text);
            start.starts_with("((") || (start.starts_with("for") && trim_start(start.substr(3)).starts_with("(("))) {
            for (const std::string& name : variables_set_in_arithmetic(start)) check_assigned(name);
        }
        bool documents_given = segment.documents.empty();
        for (const ShellCommand& command : commands) {
            ++command_count_;
            // Once HOME may be another folder, `~` no longer says where a path is.
            note_home(command);
            const UnwrappedCommand unwrapped = unwrap_command_words(command.words);
            const Words program = unwrapped.program_words;
            const size_t start = program.empty() ? command.words.size() : program.data() - command.words.data();
            // What a wrapper runs on another host, in another root or from another folder names files there.
            struct Restore {
                bool& flag;
                bool value;
                ~Restore() { flag = value; }
            } const restore{files_elsewhere_, files_elsewhere_};
            // The program that runs a command of its own, as `ssh h cmd` and `docker exec c cmd` do, is one of them.
            files_elsewhere_ =
                files_elsewhere_ ||
                runs_elsewhere(Words(command.words).first(unwrapped.nested ? command.words.size() : start));
            check_words(command, start, depth);
            if (unwrapped.nested) {
                note(high, nested_shell);
                classify(*unwrapped.nested, depth + 1);
            }
            const ProgramWords program_words(command, start);
            const Words words = program_words.words();
            const CodeInput input = input_reader(command);
            const bool owns_documents =
                !documents_given &&
                std::ranges::any_of(std::views::iota(size_t{0}, command.words.size()),
                                    [&](size_t i) { return is_heredoc_operator(command.words[i], command.marks[i]); });
            if (owns_documents) {
                documents_given = true;
                for (const HereDocument& document : segment.documents) {
                    give_input(document.body, input, depth, true);
                    check_sql_input(words, document.body, document.expands);
                }
            }
            if (const auto text = here_string(command)) {
                give_input(*text, input, depth, false);
                check_sql_input(words, *text);
            }
            if (input != CodeInput::none && reads_a_file(command)) note(high, hidden_input, true);
            if (empties_a_file(command, words)) note(high, "检测到清空文件内容的指令 (: > 文件)");
            if (program.empty() || program[0] == "}" || !is_plain_program(program[0], command.marks[start])) {
                // Where the program is not known, what it writes through its redirections still is.
                for (const WrittenPath& path : written_paths(command, command.words.size())) check_write(path);
                if (program.empty() || program[0] == "}") continue;
                note(high, "无法从文本确定要执行的程序 (变量、通配符、花括号或替换)", true);
                run_output_of(program[0]);
                continue;
            }
            if (!std::exchange(sql_checked, true)) check_sql(lower);
            if (words.empty()) continue;
            const std::string name = program_name(words[0]);
            // Several commands are each searched in their own words, which keeps the work linear.
            const std::string own = commands.size() == 1 ? lower : ascii_lower(fmt::to_string(fmt::join(words, " ")));
            bool critical_rule = false;
            for (RiskFinding& finding : apply_program_rules(words, own)) {
                critical_rule = critical_rule || finding.level == critical;
                note(finding.level, std::move(finding.reason), finding.opaque);
            }
            for (std::string& reason : hidden_code(words)) note(high, std::move(reason), true);
            if (is_one_of(name, database_clients)) check_statements(command, start, words);
            static const WordSet with_argument_rules{argument_rules};
            if (with_argument_rules.contains(name) && uses_unknown_values(command, start + 1)) {
                note(high, "无法从文本确定命令参数 (变量或命令替换)", true);
            }
            note_credential_reads(command, start);
            sends_ = sends_ || sends_to_network(name, words);
            transforms_ = transforms_ || transforms_what_it_reads(name, words) ||
                          (piped_into && !keeps_what_it_reads(name)) || expands_a_part(command);
            check_scripts_from_substitutions(words);
            check_runs_written(words);
            check_scripts_run_by_path(command, words, input, depth);
            if (text_is_input_ && depth == 0 && !piped_into && reads_the_rest(command, words, input)) {
                note(high, "检测到脚本中的命令读取脚本其余内容，无法确定随后执行的命令", true);
            }
            check_arguments_as_command(name, words, input, depth);
            // A rule that already found the worst, such as rm -rf /, says it better.
            if (!critical_rule) {
                for (const WrittenPath& path : written_paths(command, start)) {
                    check_write(path);
                    writes_files_ = writes_files_ || (!path.path.starts_with("/dev/") &&
                                                      (!changes_no_content(name) || redirects_output(command)));
                }
            }
            note_links(name, words);
            follow_directory(name, command, start);
            if (!unwrapped.nested) suggest_prefix(program);
        }
        if (!documents_given) {
            for (const HereDocument& document : segment.documents) {
                give_input(document.body, CodeInput::none, depth, true);
            }
        }
    }

    /// A program that this rating does not know may run its arguments, as a wrapper does: from the first argument that
    /// names a program which runs others or is rated, the words are rated as the command they would be.
    void check_arguments_as_command(const std::string& name, Words words, CodeInput input, int depth) {
        // A wrapper that is left as the program has options that its unwrapping misread.
        if (input != CodeInput::none || treats_arguments_as_data(name) ||
            (runs_other_programs(name) && !is_wrapper(name)) || has_program_rules(name)) {
            return;
        }
        // A word, or an option's value, that starts with such a program: a command line of its own when it holds
        // blanks (`launcher 'rm -rf /'`, `launcher --run='rm -rf /'`), or else the start of the words that follow.
        for (auto word = words.begin() + 1; word != words.end(); ++word) {
            std::string_view text = *word;
            const bool option = text.starts_with('-');
            if (option && !text.contains('=')) continue;
            if (option) text = text.substr(text.find('=') + 1);
            text = trim_start(text);
            const std::string named =
                program_name(text.substr(0, std::min(text.find_first_of(" \t\n;&|"), text.size())));
            if (!runs_other_programs(named) && !has_program_rules(named)) continue;
            // Once only along a path: a tail that again starts with an unknown program is not read a second time,
            // which keeps the work linear.
            if (reading_arguments_) return note(high, "无法确定程序是否执行其参数中的命令 (" + name + ")", true);
            reading_arguments_ = true;
            const bool line = option || text.find_first_of(" \t\n;&|") != std::string_view::npos;
            classify(line ? std::string(text) : quote_words(std::span(word, words.end())), depth + 1);
            reading_arguments_ = false;
            return;
        }
    }

    /// `expands`: what the shell substitutes in the text is known only when it runs.
    void check_sql_input(Words words, std::string_view text, bool expands = false) {
        if (words.empty()) return;
        if (runs_from_sql_input(words, text)) {
            note(high, "检测到通过选项执行无法查看的命令 (" + program_name(words[0]) + ")", true);
        }
        if (!is_one_of(program_name(words[0]), database_clients)) return;
        if (expands && (text.contains('$') || text.contains('`'))) note(high, statement_with_values, true);
        if (const auto reason = destroys_data(text)) note(critical, *reason);
        if (const auto builds = builds_statements(text)) note(high, *builds, true);
    }

    /// A database client's statements, as it receives them from its arguments: each alone, as some clients run each
    /// one, and all together, as others join them.
    void check_statements(const ShellCommand& command, size_t start, Words words) {
        if (uses_values(command, start + 1)) note(high, statement_with_values, true);
        std::string joined;
        std::optional<std::string_view> reason;
        for (const std::string& word : words.subspan(1)) {
            if (!reason) reason = destroys_data(word);
            // The value of an option, as in `-e"..."` or `--command=...`.
            if (!reason && word.starts_with('-')) {
                const size_t equals = word.find('=');
                reason = destroys_data(word.starts_with("--")
                                           ? std::string_view(word).substr(std::min(equals, word.size()))
                                           : std::string_view(word).substr(std::min<size_t>(2, word.size())));
            }
            joined += word;
            joined += ' ';
        }
        if (!reason) reason = destroys_data(joined);
        if (reason) note(critical, *reason);
        for (const std::string& word : words.subspan(1)) {
            if (const auto builds = builds_statements(word)) return note(high, *builds, true);
        }
    }

    /// Text handed to a program as its standard input.
    void give_input(std::string_view text, CodeInput input, int depth, bool document) {
        check_sql(ascii_lower(text));
        if (input == CodeInput::interpreter) return note(high, hidden_input, true);
        if (input == CodeInput::shell) note(high, nested_shell);
        // What a program reads may be only data, but it is rated as commands all the same: a here-document whose end
        // is misread must not hide the lines after it.
        if (input == CodeInput::shell || document || text.contains('\n')) classify(text, depth + 1);
    }

    /// Whether the command that is given a script reads it as this rating does: a shell of the system, on this host.
    /// A program by a path of its own (`/tmp/x`), an interpreter, or a shell reached through another program
    /// (`ssh other bash -s`) runs what the script's rating cannot tell.
    static bool reads_script_as_shell(const ShellCommand& command) {
        const Words program = unwrap_command_words(command.words).program_words;
        if (program.empty() || !is_shell(program_name(program[0])) || input_reader(command) != CodeInput::shell) {
            return false;
        }
        const std::string_view path = program[0];
        const size_t slash = path.rfind('/');
        return slash == std::string_view::npos ||
               is_one_of(path.substr(0, slash), "/bin /usr/bin /usr/local/bin /sbin /usr/sbin");
    }

    /// Whether a text starts with a shell or interpreter that reads its program from its input.
    static bool reads_code(std::string_view text) {
        const auto segments = split_command_segments(text);
        if (segments.empty()) return false;
        const auto commands = split_shell_words(segments[0].text);
        return !commands.empty() && input_reader(commands[0]) != CodeInput::none;
    }

    /// Whether the command's input comes from a file or another descriptor, as in `sh < f` or `sh <&3`.
    static bool reads_a_file(const ShellCommand& command) {
        for (size_t i = 0; i < command.words.size(); ++i) {
            const std::string_view word = trim_start(command.words[i], "0123456789");
            if ((command.marks[i] & redirection) && word.starts_with('<') && !word.starts_with("<<")) return true;
        }
        return false;
    }

    /// Whether a path that a word names, as an operand, an option's value (`-F f=@path`) or an input, is a store of
    /// credentials.
    void note_credential_reads(const ShellCommand& command, size_t start) {
        if (reads_secret_store_ || start >= command.words.size()) return;
        // The key or certificate that a client logs in or connects with is used, not sent.
        const std::string name = program_name(command.words[start]);
        // Programs that print secrets they keep: the environment, private keys, tokens and passwords.
        const Words arguments = Words(command.words).subspan(start + 1);
        const auto given = [&](std::string_view words) {
            return std::ranges::any_of(arguments, [&](const std::string& word) {
                return is_one_of(std::string_view(word).substr(0, word.find('=')), words);
            });
        };
        // The shell's builtins print every variable too: `set` alone, and `declare`, `export` and the like when
        // they name none.
        const bool names_none = std::ranges::none_of(
            arguments, [](const std::string& word) { return !word.starts_with('-') && !word.starts_with('+'); });
        if (is_one_of(name, "env printenv pass gopass secret-tool keyring op bw lpass") ||
            (name == "set" && arguments.empty()) ||
            (is_one_of(name, "declare typeset export readonly local") && names_none) ||
            (is_one_of(name, "gpg gpg2") && given("--export-secret-keys --export-secret-subkeys --decrypt -d")) ||
            (name == "kubectl" && given("--raw --flatten")) || gets_cluster_secrets(name, arguments) ||
            prints_environments(name, arguments) || (name == "aws" && given("export-credentials")) ||
            (name == "vault" && given("read kv token")) || (name == "ssh-keygen" && given("-y"))) {
            reads_secret_store_ = reads_credentials_ = true;
            return;
        }
        const std::string_view used_by_client =
            is_one_of(name, "ssh scp sftp autossh mosh") ? "-i -F -o -S -E -I"
            : is_one_of(name, "curl wget openssl")
                ? "-E --cert --key --cacert --capath --proxy-cert --proxy-key --certificate --private-key "
                  "--ca-certificate -cert -key -CAfile"
                : "";
        // What only goes to a folder or reads names and sizes reads no file's content.
        if (is_one_of(name,
                      "cd pushd popd ls dir stat du df realpath readlink basename dirname mkdir test [ [[ which "
                      "type command file")) {
            return;
        }
        // git sends the repository that it works in: `git -C ~/.password-store push`.
        // So do its bundles, archives and patches. Its objects may hold any file of its work tree, so the repository
        // is read whole: one in the home, at the root or in /etc may hold what `git add .ssh` put there.
        if (const GitCall git = name == "git" ? git_call(arguments) : GitCall();
            name == "git" && (sends_to_network(name, Words(command.words).subspan(start)) ||
                              is_one_of(git.subcommand, "bundle archive format-patch fast-export"))) {
            const bool packs = is_one_of(git.subcommand, "bundle archive format-patch fast-export");
            const bool whole = packs || is_one_of(git.subcommand, "push send-email svn request-pull");
            const Reading reading = reads_store(git.repository, whole, false, 0);
            // A copy that an earlier call made in the repository may have been committed since.
            if (reading == Reading::store || reading == Reading::place || holds_a_secret_copy(git.repository)) {
                reads_credentials_ = true;
                reads_secret_store_ = reads_secret_store_ || reading != Reading::place;
                // Packed, what it holds is past the forms that output is redacted by; `bundle create F` and
                // `format-patch -o D` name what they write in words of their own.
                transforms_ = transforms_ || packs;
                copies_unseen_ = copies_unseen_ || is_one_of(git.subcommand, "bundle format-patch");
                return;
            }
        }
        // An archiver, a copier, a backup tool or a search through a tree reads every file in a folder it is given.
        static const WordSet tree_readers{
            "tar gtar bsdtar star pax cpio zip 7z 7za 7zr rar afio dar rsync scp sftp rclone restic borg kopia "
            "duplicity rdiff-backup bup s3cmd gsutil azcopy aws mc cp grep egrep fgrep rg ag ack zgrep diff "
            "git-archive "
            "gzip bzip2 xz zstd lz4 pigz base64 sz rz lftp ncftpput curlftpfs"};
        const bool reads_trees = tree_readers.contains(name);
        // Archivers that take the names of what they read from a list, or from their input, as `find ~ | cpio -o`
        // does: what they send is not named here.
        const Words arguments_of = Words(command.words).subspan(start + 1);
        const bool listed = std::ranges::any_of(arguments_of, [&](const std::string& word) {
            return (is_one_of(name, "tar gtar bsdtar star") &&
                    (word == "-T" || word.starts_with("--files-from") ||
                     (word.size() > 1 && word[0] != '-' && &word == &arguments_of[0] && word.contains('T')))) ||
                   (name == "rsync" && word.starts_with("--files-from")) ||
                   (name == "zip" && (word == "-@" || word == "--names-stdin")) ||
                   (is_one_of(name, "7z 7za 7zr") && word.starts_with('@'));
        });
        if (listed || (name == "cpio" && std::ranges::any_of(arguments_of, [](const std::string& word) {
                           return word == "-o" || word == "--create" ||
                                  (word.size() > 1 && word[0] == '-' && word[1] != '-' && word.contains('o'));
                       }))) {
            reads_unknown_ = true;
        }
        // A fetcher's operands are addresses: only its uploads and its `@file` values read files.
        const bool addresses = is_one_of(name, "curl wget http https xh xhs lynx links w3m aria2c axel fetch");
        // sqlite3's words after its database are statements and its own commands, as `.tables`, not dot-files.
        const bool database_file = is_one_of(name, "sqlite3 sqlite");
        bool file_named = false;
        // An archiver's `-C folder` is where the names after it lie: `tar c -C /etc hostname` reads one file.
        const bool changes_folder = is_one_of(name, "tar gtar bsdtar star");
        std::string folder;
        for (size_t i = start; i < command.words.size() && !reads_secret_store_; ++i) {
            std::string_view word = command.words[i];
            if (database_file && i > start && !(command.marks[i] & redirection) && !word.starts_with('-')) {
                if (std::exchange(file_named, true) && word.starts_with('.') && !word.contains('/')) continue;
            }
            if (changes_folder && i + 1 < command.words.size() && is_one_of(word, "-C --directory") &&
                !(command.marks[i] & redirection)) {
                folder = command.words[++i];
                continue;
            }
            if (changes_folder && word.starts_with("--directory=")) {
                folder = word.substr(word.find('=') + 1);
                continue;
            }
            std::string within;
            if (!folder.empty() && !word.empty() && !word.starts_with('-') && !word.starts_with('/') &&
                !word.starts_with('~') && !(command.marks[i] & redirection)) {
                within = folder + '/' + std::string(word);
                word = within;
            }
            const bool uploaded = i > start && is_one_of(command.words[i - 1], "-T --upload-file");
            if (is_one_of(word, used_by_client) && !used_by_client.empty()) {
                ++i;
                continue;
            }
            if (const size_t equals = word.find('='); word.starts_with("--") && equals != std::string_view::npos &&
                                                      is_one_of(word.substr(0, equals), used_by_client)) {
                continue;
            }
            if (command.marks[i] & redirection) word = trim_start(trim_start(word, "0123456789"), "<>&|");
            if ((word.starts_with('-') || (name == "dd" && word.starts_with("if="))) && word.contains('=')) {
                word = word.substr(word.find('=') + 1);
            }
            if (const size_t at = word.find("=@"); at != std::string_view::npos) word = word.substr(at + 1);
            word = trim_start(word, "@<");
            // socat's addresses name a file after their kind: FILE:/etc/shadow, OPEN:key,ignoreeof.
            if (name == "socat" && i > start && !word.starts_with('-') && word.contains(':')) {
                word = word.substr(word.find(':') + 1);
                word = word.substr(0, word.find(','));
            }
            if (word.empty() || (word.starts_with('-') && i > start)) continue;
            if (i == start && !(command.marks[i] & redirection)) continue;  // the program itself
            const bool names_a_file =
                !addresses || uploaded || word.size() < command.words[i].size() || (command.marks[i] & redirection);
            // curl expands braces and ranges in the files it uploads itself, quoted or not.
            const bool pattern = (command.marks[i] & globs) != 0 || (uploaded && name == "curl");
            switch (reads_store(word, reads_trees, pattern, 0)) {
                case Reading::store:
                    reads_secret_store_ = reads_credentials_ = true;
                    transforms_ = transforms_ || !keeps_what_it_reads(name);
                    copies_unseen_ = copies_unseen_ || !writes_are_seen(name);
                    break;
                case Reading::place: reads_credentials_ = true; break;
                case Reading::unknown: reads_unknown_ = reads_unknown_ || names_a_file; break;
                case Reading::none: break;
            }
        }
    }

    /// The folder of the repository that a git command works in, as its global options name it (each `-C` from the
    /// one before, `--git-dir` and `--work-tree` in either form), and its subcommand.
    struct GitCall {
        std::string repository = ".";
        std::string_view subcommand;
    };
    static GitCall git_call(Words arguments) {
        GitCall call;
        size_t i = 0;
        for (; i < arguments.size() && arguments[i].starts_with('-'); ++i) {
            const std::string_view word = arguments[i];
            const bool last = i + 1 >= arguments.size();
            if (word == "-C" && !last) {
                const std::string_view folder = arguments[++i];
                call.repository = folder.starts_with('/') || folder.starts_with('~') || call.repository == "."
                                      ? std::string(folder)
                                      : call.repository + '/' + std::string(folder);
            } else if (is_one_of(word, "--git-dir --work-tree") && !last) {
                call.repository = arguments[++i];
            } else if (word.starts_with("--git-dir=") || word.starts_with("--work-tree=")) {
                call.repository = word.substr(word.find('=') + 1);
            } else if (is_one_of(word, "-c --namespace --config-env --exec-path") && !last) {
                ++i;
            }
        }
        if (i < arguments.size()) call.subcommand = arguments[i];
        return call;
    }

    /// `place`: where the caller counts credentials (a system's settings, say), but no store of secrets is known.
    enum class Reading { none, place, store, unknown };

    /// Whether a folder holds a file that an earlier command wrote from a store of credentials.
    bool holds_a_secret_copy(std::string_view folder) const {
        if (!secret_copies_) return false;
        if (secret_copies_->overflowed) return true;
        const auto path = path_from_root(folder);
        if (!path) return !secret_copies_->keys.empty();
        const std::string key = remote_path_key(*path, home_);
        return std::ranges::any_of(secret_copies_->keys,
                                   [&](const std::string& copy) { return copy.starts_with(key); });
    }

    /// Whether the word, a path that a command reads, names a store or a folder that holds one. Variables that the
    /// text gave values are read with each of them; one whose value it cannot tell, one that names a store of its own
    /// (`$GNUPGHOME`) and a substitution leave it unknown.
    Reading reads_store(std::string_view word, bool whole, bool pattern, int depth) const {
        if (word.contains("$(") || word.contains('`')) return Reading::unknown;
        size_t at = word.find('$');
        while (at != std::string_view::npos) {
            const bool braced = word.substr(at + 1).starts_with('{');
            const size_t start = at + (braced ? 2 : 1);
            size_t end = start;
            while (end < word.size() && (is_ascii_alphanumeric(word[end]) || word[end] == '_')) ++end;
            const std::string name(word.substr(start, end - start));
            // The positional parameters, which a function's call or `set --` gives, and `$_`, the last word before.
            if ((name.empty() && start < word.size() && (word[start] == '@' || word[start] == '*')) ||
                (!name.empty() && is_ascii_digit(name[0])) || name == "_") {
                return Reading::unknown;
            }
            if (name.empty() || name == "HOME") {
                at = word.find('$', end);
                continue;
            }
            // What follows a braced name up to its brace, as in `${d:-/etc}`, may be any value.
            if (braced && (end >= word.size() || word[end] != '}')) return Reading::unknown;
            const std::string_view after = word.substr(braced ? end + 1 : end);
            const std::string before(word.substr(0, at));
            std::vector<std::string> values;
            if (name == "PWD") {
                if (!cwd_) return Reading::unknown;
                values.push_back(*cwd_);
            } else if (const auto found = values_.find(name); found != values_.end()) {
                values = found->second;
            } else if (unknown_values_.contains(name) || is_one_of(name, store_variables)) {
                return Reading::unknown;
            } else {
                // The environment's, which this text did not set: read as it stands.
                at = word.find('$', end);
                continue;
            }
            if (depth >= 4) return Reading::unknown;
            Reading worst = Reading::none;
            for (const std::string& value : values) {
                const Reading reading = reads_store(before + value + std::string(after), whole, pattern, depth + 1);
                if (reading == Reading::store) return reading;
                if (reading == Reading::place || (reading == Reading::unknown && worst == Reading::none)) {
                    worst = reading;
                }
            }
            return worst;
        }
        if (pattern && word.contains('{')) {
            const std::vector<std::string> words = expand_braces(word);
            if (words.size() > 1 || words[0] != word) {
                for (const std::string& each : words) {
                    if (const Reading reading = reads_store(each, whole, true, depth + 1); reading != Reading::none) {
                        return reading;
                    }
                }
                return Reading::none;
            }
        }
        if (const Reading reading = credential_reading(word, whole, pattern); reading != Reading::none) return reading;
        // A link that the same text made may lead anywhere.
        return under_link(word) ? Reading::unknown : Reading::none;
    }

    /// The words that a brace expansion makes of `word`, as far as the first 64; beyond them, or where the braces do
    /// not close, the word as it stands, whose braces then match anything.
    static std::vector<std::string> expand_braces(std::string_view word) {
        std::vector<std::string> words{std::string(word)};
        for (size_t round = 0; round < 8; ++round) {
            std::vector<std::string> next;
            bool expanded = false;
            for (const std::string& each : words) {
                const size_t open = each.find('{');
                size_t close = std::string::npos;
                std::vector<size_t> commas;
                int level = 0;
                for (size_t i = open; open != std::string::npos && i < each.size(); ++i) {
                    if (each[i] == '{') ++level;
                    if (each[i] == '}' && --level == 0) {
                        close = i;
                        break;
                    }
                    if (each[i] == ',' && level == 1) commas.push_back(i);
                }
                if (close == std::string::npos || commas.empty()) {
                    next.push_back(each);
                    continue;
                }
                expanded = true;
                size_t from = open + 1;
                commas.push_back(close);
                for (const size_t comma : commas) {
                    next.push_back(each.substr(0, open) + each.substr(from, comma - from) + each.substr(close + 1));
                    from = comma + 1;
                }
            }
            if (next.size() > 64) return {std::string(word)};
            words = std::move(next);
            if (!expanded) break;
        }
        return words;
    }

    bool under_link(std::string_view word) const {
        if (links_.empty()) return false;
        std::string path = replace_all(replace_all(std::string(word), "${HOME}", "~"), "$HOME", "~");
        if (!path.starts_with('/') && !path.starts_with('~')) {
            if (!cwd_) return true;
            path = *cwd_ + '/' + path;
        }
        const std::string key = remote_path_key(path, home_);
        return std::ranges::any_of(links_, [&](const std::string& link) { return key.starts_with(link); });
    }

    /// Remembers what the text gives a variable, or that it cannot tell.
    void remember_value(std::string_view name, std::optional<std::string> value) {
        // `d+=tc` joins a value to the one before, and `d=(/etc)` makes an array: neither is kept as a whole.
        if (name.ends_with('+') || (value && value->starts_with('('))) value.reset();
        name = trim_end(name, "+");
        if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_") !=
                                std::string_view::npos) {
            return;
        }
        const std::string key(name);
        auto found = values_.find(key);
        if (!value || (found == values_.end() && values_.size() >= most_functions) ||
            (found != values_.end() && found->second.size() >= most_values)) {
            if (found != values_.end()) values_.erase(found);
            if (unknown_values_.size() < most_functions) unknown_values_.insert(key);
            return;
        }
        if (unknown_values_.contains(key)) return;
        values_[key].push_back(*std::move(value));
    }

    /// `whole`: the command reads the whole tree of a folder that the word names; `pattern`: the word holds the
    /// shell's wildcards.
    Reading credential_reading(std::string_view word, bool whole, bool pattern) const {
        std::string path(word);
        if (path.ends_with("/.") || path == ".") path.pop_back();
        path = replace_all(replace_all(path, "${HOME}", "~"), "$HOME", "~");
        if (path == "~" || path.starts_with("~/")) {
            path = home_ + path.substr(1);
        } else if (path.starts_with('~')) {
            // Another account's home, `~+` the folder where the command is, `~-` the one before it.
            const size_t slash = std::min(path.find('/'), path.size());
            const std::string user = path.substr(1, slash - 1);
            if (user == "+" && !cwd_) return Reading::store;
            const std::string folder = user == "root" ? std::string("/root")
                                       : user == "+"  ? *cwd_
                                       : user == "-"  ? std::string("/")
                                                      : "/home/" + user;
            path = folder + path.substr(slash);
        } else if (!path.starts_with('/')) {
            if (!cwd_ || path.contains(':')) return Reading::none;
            path = *cwd_ + '/' + path;
        }
        const std::string key = remote_path_key(path, home_);
        // The stores that every host has, whatever else the caller knows of.
        // Keys end with a slash; these are worked out once, as this runs for every word that a command reads.
        static const std::vector<std::string> system_stores = [] {
            std::vector<std::string> keys;
            for (const std::string_view store :
                 {"/etc/shadow", "/etc/gshadow", "/etc/sudoers", "/etc/ssh", "/root/.ssh", "/etc/ssl/private",
                  // The processes' memory, environments and roots, and the disks by their devices.
                  "/proc", "/dev/mem", "/dev/kmem", "/dev/disk", "/dev/mapper"}) {
                keys.push_back(remote_path_key(store, "/"));
            }
            return keys;
        }();
        const auto within = [&](std::string_view folder) { return key.starts_with(folder); };
        if (std::ranges::any_of(system_stores, within) || within(home_ssh_key_)) return Reading::store;
        // A copy that an earlier command made, or, read whole, a folder that holds one.
        if (secret_copies_) {
            if (secret_copies_->overflowed) return Reading::unknown;
            // A pattern, as in /tmp/*.tgz, may name any file of the folder where it starts.
            const size_t wild = pattern ? key.find_first_of("*?[{") : std::string::npos;
            const std::string_view folder = wild == std::string::npos
                                                ? std::string_view()
                                                : std::string_view(key).substr(0, key.rfind('/', wild) + 1);
            if (std::ranges::any_of(secret_copies_->keys, [&](const std::string& copy) {
                    // Pieces named by a prefix, as split writes them, are a copy's pattern: `/tmp/p*`.
                    const std::string_view named = std::string_view(copy).substr(0, copy.find_first_of("*?["));
                    return key.starts_with(named) || (whole && copy.starts_with(key)) ||
                           (!folder.empty() && copy.starts_with(folder));
                })) {
                return Reading::store;
            }
        }
        if (key.starts_with("/dev/") && key.find('/', 5) == key.size() - 1 &&
            std::ranges::any_of(std::initializer_list<std::string_view>{"sd", "hd", "vd", "xvd", "nvme", "mmcblk",
                                                                        "dm-", "md", "loop", "sr"},
                                [&](std::string_view disk) { return key.substr(5).starts_with(disk); })) {
            return Reading::store;
        }
        // Read whole, a folder that holds a store reads it too: the root, /etc, a home. The caller's test, where it
        // gives one, may count more places, such as a system's settings, which hold no store that is known.
        if (whole ? holds_secret_store(path, home_, pattern) : is_secret_store_path(path)) return Reading::store;
        return is_credential_store_ && is_credential_store_(path, home_) ? Reading::place : Reading::none;
    }

    /// Programs whose output is what they read in another form: encoded (base64, uuencode, hex and octal dumps,
    /// ascii85), packed, encrypted, reordered, cut up or rewritten, so that no form of a secret in it can be told.
    /// `cat`, `head`, `tail` and `grep` show lines as they are, but for the options that number, mark or cut them.
    static bool transforms_what_it_reads(std::string_view name, Words words) {
        static const WordSet transformers{
            "base64 base32 basenc uuencode uuenview xxd od hexdump hd ascii85 btoa gzip bzip2 xz zstd lz4 lzma lzip "
            "lzop compress pigz pbzip2 brotli zip 7z 7za 7zz rar tar cpio pax ar rev tr sed awk gawk mawk nawk busybox "
            "cut fold split csplit dd iconv uconv recode strings sort shuf paste column pr expand unexpand fmt nl tac "
            "openssl gpg gpg2 age ccrypt mcrypt rot13 caesar jq yq perl ruby python python3 python2 node php lua "
            "tclsh"};
        if (transformers.contains(name)) return true;
        const auto given = [&](std::string_view options) {
            return std::ranges::any_of(words.subspan(1), [&](const std::string& word) {
                if (!word.starts_with('-') || word == "-" || word == "--") return false;
                if (word.starts_with("--")) {
                    const std::string_view option = std::string_view(word).substr(0, word.find('='));
                    return is_one_of(option, options);
                }
                // A cluster of short options, as `-nA`.
                return std::ranges::any_of(std::string_view(word).substr(1), [&](char letter) {
                    return std::ranges::any_of(split(options, " "), [&](std::string_view option) {
                        return option.size() == 2 && option[1] == letter;
                    });
                });
            });
        };
        if (name == "cat") return given("-n -b -A -v -e -t -E -T --number --number-nonblank --show-all");
        if (is_one_of(name, "head tail")) return given("-c --bytes");
        if (is_one_of(name, "grep egrep fgrep rg")) return given("-o -b --only-matching --byte-offset");
        return false;
    }

    /// Programs that print the environments and settings of services, containers and processes, with the passwords
    /// and tokens that these are given: `systemctl show`, `docker inspect`, `kubectl get -o yaml`, `ps e`, and the
    /// clients of the stores that keep secrets for others.
    static bool prints_environments(std::string_view name, Words arguments) {
        const auto has = [&](std::string_view words) {
            return std::ranges::any_of(arguments, [&](const std::string& word) { return is_one_of(word, words); });
        };
        const auto has_all = [&](std::string_view first, std::string_view second) {
            const auto at = std::ranges::find(arguments, first);
            return at != arguments.end() && std::find(at + 1, arguments.end(), second) != arguments.end();
        };
        if (name == "systemctl") return has("show show-environment cat");
        if (is_one_of(name, "docker podman nerdctl crictl ctr")) return has("inspect") || has_all("compose", "config");
        if (name == "docker-compose" || name == "podman-compose") return has("config");
        if (is_one_of(name, "tmux screen")) return has("show-environment showenv");
        if (is_one_of(name, "kubectl oc k3s microk8s")) {
            if (has("describe") || has_all("set", "env")) return true;
            if (!has("get")) return false;
            // Every format but the table's shows the objects' specs, with the values of their environments.
            for (size_t i = 0; i < arguments.size(); ++i) {
                const std::string& word = arguments[i];
                const std::string format = word == "-o" || word == "--output"
                                               ? (i + 1 < arguments.size() ? arguments[i + 1] : std::string())
                                           : word.starts_with("--output=") ? word.substr(9)
                                           : word.starts_with("-o")        ? word.substr(2)
                                                                           : std::string();
                const std::string lower = ascii_lower(trim_start(format, "="));
                if (!lower.empty() && !is_one_of(lower, "wide name")) return true;
            }
            return false;
        }
        if (name == "helm") return has_all("get", "values") || has_all("get", "all") || has_all("get", "manifest");
        // BSD's `e` among the letters of options without a dash shows each process's environment.
        if (name == "ps") {
            const bool bsd =
                !arguments.empty() && arguments[0].contains('e') &&
                std::ranges::all_of(arguments[0], [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
            return bsd || has("-E");
        }
        if (name == "aws") {
            return has("get-secret-value") ||
                   (has("get-parameter get-parameters get-parameters-by-path") && has("--with-decryption"));
        }
        if (name == "gcloud") return has_all("secrets", "access");
        if (name == "az") return has_all("secret", "show") || has_all("secret", "download");
        if (name == "doppler") return has("secrets run");
        if (name == "heroku") return has("config config:get");
        if (is_one_of(name, "vercel netlify")) return has_all("env", "pull") || has("env:get env:list");
        return false;
    }

    /// `kubectl get secret x`: a cluster's store. A value picked out by a path or a template comes without the
    /// name that tells it is a secret, as `-o jsonpath='{.data.password}'` gives it, and counts as cut from it.
    bool gets_cluster_secrets(std::string_view name, Words arguments) {
        if (!is_one_of(name, "kubectl oc k3s microk8s")) return false;
        const auto get = std::ranges::find_if(arguments, [](const std::string& word) { return word == "get"; });
        if (get == arguments.end()) return false;
        const bool secrets = std::any_of(get + 1, arguments.end(), [](const std::string& word) {
            const std::string lower = ascii_lower(word);
            return !lower.starts_with('-') && std::ranges::any_of(split(lower, ","), [](std::string_view kind) {
                kind = kind.substr(0, kind.find('/'));
                return kind == "secret" || kind == "secrets" || kind == "all";
            });
        });
        if (!secrets) return false;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string& word = arguments[i];
            const std::string format = word == "-o" || word == "--output"
                                           ? (i + 1 < arguments.size() ? arguments[i + 1] : std::string())
                                       : word.starts_with("--output=") ? word.substr(9)
                                       : word.starts_with("-o")        ? word.substr(2)
                                                                       : std::string();
            const std::string lower = ascii_lower(trim_start(format, "="));
            if (!lower.empty() && !is_one_of(lower, "yaml json wide name")) {
                transforms_ = true;
            }
        }
        return true;
    }

    /// Programs that give what they read as it stands, line by line, or only its size or digest, or use it without
    /// showing it: a store read by any other, or piped into any other, may come out in a form that no redaction
    /// knows, as `base58`, `hexyl` or `qrencode` give it. The options that make these cut or rewrite are judged above.
    static bool keeps_what_it_reads(std::string_view name) {
        static const WordSet keepers{
            "cat head tail grep egrep fgrep rg zgrep zcat less more most pg tee wc uniq diff cmp md5sum sha1sum "
            "sha224sum sha256sum sha384sum sha512sum b2sum cksum sum true false echo printf chmod chown chgrp chattr "
            "lsattr touch rm unlink shred mv cp ln install setfacl getfacl restorecon chcon vi vim nvim nano emacs "
            "sudoedit visudo mcedit ssh scp sftp ssh-add ssh-copy-id ssh-keygen rsync git source . mysql mariadb psql "
            "openvpn wg wg-quick wpa_supplicant systemctl sshd nginx apachectl apache2ctl docker podman kubectl helm "
            "ansible ansible-playbook"};
        return keepers.contains(name);
    }

    /// Programs that write nothing into a file: they make, remove or stamp one, or change who may use it.
    static bool changes_no_content(std::string_view name) {
        return is_one_of(name, "touch mkdir rmdir rm unlink chmod chown chgrp chattr setfacl");
    }

    static bool redirects_output(const ShellCommand& command) {
        for (size_t i = 0; i < command.words.size(); ++i) {
            if ((command.marks[i] & redirection) && command.words[i].contains('>')) return true;
        }
        return false;
    }

    /// Programs whose writes the rating reads from their words (their output, the options and operands that name
    /// what they write) or that write no file: a copy of a store that one of them makes is named. What any other
    /// program writes from a store, `pax -wf /tmp/p ~/.ssh` or an image builder's, is not known.
    static bool writes_are_seen(std::string_view name) {
        static const WordSet seen{
            "base64 base32 basenc uuencode xxd od hexdump hd gzip bzip2 xz zstd lz4 lzma lzip pigz pbzip2 brotli "
            "compress zip 7z 7za 7zr rar tar gtar bsdtar star cpio rev tr sed awk gawk mawk nawk cut fold split csplit "
            "dd iconv strings sort shuf paste column pr expand unexpand fmt nl tac openssl gpg gpg2 jq yq sqlite3 "
            "sqlite nc ncat netcat socat curl wget mail mailx s-nail aws rclone smbclient tftp ftp lftp kubectl "
            "gsutil azcopy s3cmd sshpass"};
        return keeps_what_it_reads(name) || seen.contains(name);
    }

    /// A part of a variable's value given in place of the whole, `${line:1}`, `${key//A/@}`, `${key^^}`: the shell
    /// cuts or rewrites what it read.
    static bool expands_a_part(const ShellCommand& command) {
        return std::ranges::any_of(command.words, [](const std::string& word) {
            for (size_t at = word.find("${"); at != std::string::npos; at = word.find("${", at + 2)) {
                const size_t name = at + 2 + (word.compare(at + 2, 1, "!") == 0 ? 1 : 0);
                size_t end = name;
                while (end < word.size() && (std::isalnum(static_cast<unsigned char>(word[end])) || word[end] == '_'))
                    ++end;
                if (end > name && end < word.size() && std::string_view(":/^,#%@").contains(word[end])) return true;
            }
            return false;
        });
    }

    /// Programs that send what they read to another host.
    static bool sends_to_network(std::string_view name, Words words) {
        static const WordSet senders{fetchers,
                                     "mail mailx sendmail mutt s-nail smbclient telnet rclone s3cmd gsutil azcopy "
                                     "croc magic-wormhole transfer.sh pastebinit nc.openbsd nc.traditional busybox"};
        if (senders.contains(name)) return true;
        // rsync and the cloud tools copy to another host when an operand names one.
        if (is_one_of(name, "rsync aws az gcloud git")) {
            return std::ranges::any_of(
                       words.subspan(1),
                       [](const std::string& word) {
                           return !word.starts_with('-') &&
                                  (word.contains("://") || word.contains("::") ||
                                   (word.contains(':') && !word.starts_with('/') && !word.starts_with('.')));
                       }) ||
                   (name == "git" && std::ranges::any_of(words.subspan(1), [](const std::string& word) {
                        return is_one_of(word, "push send-email dcommit request-pull");
                    }));
        }
        // The password store's own repository, pushed: `pass git push`.
        if (name == "pass" && words.size() > 2 && words[1] == "git") return true;
        return false;
    }

    /// Whether a command of a script that is a shell's input may read that input: a shell or an interpreter given no
    /// program, `read`, a filter given no file, a remote command, or `exec` that replaces the input.
    static bool reads_the_rest(const ShellCommand& command, Words words, CodeInput input) {
        const bool redirected = std::ranges::any_of(std::views::iota(size_t{0}, command.words.size()), [&](size_t i) {
            const std::string_view word = trim_start(command.words[i], "0");
            return (command.marks[i] & redirection) && word.starts_with('<') && !word.starts_with("<&");
        });
        const std::string name = program_name(words[0]);
        if (name == "exec") return redirected || words.size() == 1;
        if (redirected) return false;
        if (input != CodeInput::none || is_one_of(name, "read mapfile readarray")) return true;
        static const WordSet readers{
            "cat head tail dd sed awk gawk mawk grep egrep fgrep tee sort uniq wc tr cut base64 base32 xxd od tac "
            "less more nc ncat netcat socat xargs parallel openssl gpg gzip gunzip zcat xz bzip2 tar cpio jq yq "
            "python python3 perl ruby node php sqlite3 psql mysql mariadb redis-cli mongosh ssh docker podman "
            "kubectl dialog whiptail passwd chpasswd su sudo crontab at batch sponge pv rev fold fmt nl "
            "paste column sh bash dash zsh ksh busybox"};
        if (!readers.contains(name) && !is_interpreter(name)) return false;
        // A filter with a file reads the file; a remote command, a container's or sudo's reads the input anyway.
        if (is_one_of(name, "ssh docker podman kubectl sudo su")) {
            return !std::ranges::any_of(words.subspan(1), [](const std::string& w) { return w == "-n"; });
        }
        if (name == "tr") return true;  // it names no file
        // The files among the operands: not a short option's value (`head -n 5`), nor a pattern or a program.
        const bool valued = is_one_of(name, "head tail cut sort uniq fold nl wc paste column od xxd base64 pv");
        ptrdiff_t operands = 0;
        for (size_t i = 1; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word.starts_with('-') || word.contains('=')) {
                if (valued && word.size() == 2 && word[1] != '-') ++i;
                continue;
            }
            ++operands;
        }
        if (is_one_of(name, "grep egrep fgrep sed awk gawk mawk jq yq") &&
            !std::ranges::any_of(
                words, [](const std::string& w) { return is_one_of(w, "-e -f --expression --file --regexp"); })) {
            --operands;
        }
        return operands <= 0 ||
               std::ranges::any_of(
                   words.subspan(1),
                   [](const std::string& w) { return is_one_of(w, "- /dev/stdin /dev/fd/0 /proc/self/fd/0"); }) ||
               is_one_of(name, "tee dd xargs parallel chpasswd");
    }

    /// The files that a command runs as its program, which the text does not show: a shell's or an interpreter's
    /// script, a database client's statements, an awk or a sed program, a program run by a path outside the system's
    /// folders of programs, a build tool's recipe. An agent may have written any of them in an earlier call. One that
    /// was read from the server is rated by its text; any other is not seen through.
    void check_scripts_run_by_path(const ShellCommand& command, Words words, CodeInput input, int depth) {
        // A comment, such as a script's `#!/bin/sh`, which this rating reads as words all the same.
        if (words[0].starts_with('#')) return;
        const std::string name = program_name(words[0]);
        std::vector<ProgramFile> files =
            input == CodeInput::none || !is_shell(name) ? program_files_run_by(words) : std::vector<ProgramFile>();
        if (is_one_of(name, database_clients) && files.empty() && reads_a_file(command)) {
            files.push_back({ProgramFileReader::statements, "<", name});
        }
        if (words[0].contains('/') && !is_system_program(words[0])) {
            files.push_back({ProgramFileReader::executable, words[0], name});
        }
        bool recipe_noted = false;
        for (const ProgramFile& file : files) {
            if (files_elsewhere_ && file.reader != ProgramFileReader::recipe) {
                note(high, unread_program_file, true);
                continue;
            }
            if (file.reader == ProgramFileReader::recipe) {
                if (std::exchange(recipe_noted, true)) continue;
                note(high,
                     fmt::format("检测到运行项目的构建/测试配方、模块或安装脚本，其命令无法从命令文本确定 ({})",
                                 file.program),
                     true);
                continue;
            }
            // `. name` finds a name without a slash on the search path first, and in dash only there.
            const bool searched = is_one_of(file.program, ". source") && !file.path.contains('/');
            auto path = searched ? std::nullopt : path_from_root(file.path);
            // A device's or a process's file gives what it gives when it is read, which may not be what runs.
            if (path && (path->starts_with("/dev/") || path->starts_with("/proc/") || path->starts_with("/sys/"))) {
                path.reset();
            }
            const auto found = path && scripts_ ? scripts_->find(*path) : ScriptTexts::const_iterator();
            if (!path || !scripts_ || found == scripts_->end()) {
                if (path && analysis_.unread_scripts.size() < most_read_scripts &&
                    std::ranges::find(analysis_.unread_scripts, *path) == analysis_.unread_scripts.end()) {
                    analysis_.unread_scripts.push_back(*path);
                }
                note(high, unread_program_file, true);
                continue;
            }
            rate_script(found->second, file, words, depth);
        }
    }

    /// A program file read from the server, rated as its program would rate the same text given inline: a shell's as
    /// the shell's text, a database client's as its statements, an awk, a sed or an interpreter's program as that
    /// program's code in its option. What runs a file runs code that no word shows, and is high at least; a file
    /// that is no text, or the program of a reader that this rating does not know, is not seen through.
    void rate_script(std::string_view text, ProgramFile file, Words words, int depth) {
        if (text.contains('\0') || !is_utf8(text)) return note(high, unread_program_file, true);
        // A file run by its path is run by the reader its first line names, as if that reader were the command.
        std::vector<std::string> as_reader;
        if (file.reader == ProgramFileReader::executable) {
            const ProgramFile reader = reader_of_executable(text);
            file.reader = reader.reader;
            file.program = reader.program;
            if (file.program.empty()) return note(high, unread_program_file, true);
            as_reader.push_back(file.program);
            as_reader.insert(as_reader.end(), words.begin() + 1, words.end());
            words = as_reader;
        }
        switch (file.reader) {
            case ProgramFileReader::statements: return check_sql_input(words, text, false);
            case ProgramFileReader::shell: {
                // Shells whose language is not the one that this rating reads.
                if (is_one_of(file.program, "fish csh tcsh elvish nu xonsh pwsh rc es zsh rzsh")) {
                    return note(high, unread_program_file, true);
                }
                note(high, nested_shell);
                // A script run by a shell of its own leaves this one's folder where it was; a sourced one may move it.
                const auto folder = cwd_;
                classify(text, depth + 1);
                if (file.program != "." && file.program != "source") cwd_ = folder;
                return;
            }
            case ProgramFileReader::awk:
            case ProgramFileReader::sed:
            case ProgramFileReader::interpreter: {
                note(high, fmt::format("检测到执行程序文件 ({})", file.program), true);
                const std::string inline_option = file.reader == ProgramFileReader::awk ? ""
                                                  : file.reader == ProgramFileReader::sed
                                                      ? "-e"
                                                      : inline_code_option(file.program);
                std::vector<std::string> inline_words{file.program};
                if (!inline_option.empty()) inline_words.push_back(inline_option);
                inline_words.emplace_back(text);
                const auto folder = cwd_;
                classify(quote_words(inline_words), depth + 1);
                cwd_ = folder;
                return;
            }
            case ProgramFileReader::executable:
            case ProgramFileReader::recipe: return note(high, unread_program_file, true);
        }
    }

    /// The option that hands an interpreter its program as a word: `python -c`, `php -r`, `perl -e`.
    static std::string inline_code_option(std::string_view program) {
        const std::string family = interpreter_family(program);
        if (is_one_of(family, "python python2 python3 pypy pypy3 guile")) return "-c";
        if (family == "php") return "-r";
        return "-e";
    }

    /// A path as the server takes it from where the command runs, not read any further: none when that is not known.
    std::optional<std::string> path_from_root(std::string_view word) const {
        if (word.find_first_of("$`*?[{") != std::string_view::npos || word == "<") return std::nullopt;
        std::string path;
        if (word.starts_with('/')) {
            path = word;
        } else if (word == "~" || word.starts_with("~/")) {
            path = home_ + std::string(word.substr(1));
        } else if (word.starts_with('~') || !cwd_) {
            return std::nullopt;
        } else {
            path = *cwd_ + '/' + std::string(word);
        }
        // "." and repeated slashes name nothing; ".." is left to the server, past whatever links lead there.
        while (path.contains("/./")) path = replace_all(path, "/./", "/");
        while (path.contains("//")) path = replace_all(path, "//", "/");
        return path;
    }

    /// Whether the wrappers before a program run it on another host, in a container or another root, or from another
    /// folder (`ssh h`, `docker exec c`, `chroot /j`, `env -C /tmp`, `sudo -i`, `su -`): its files are not the ones
    /// that this session reads where the command starts.
    static bool runs_elsewhere(Words wrappers) {
        static const WordSet always{
            "ssh autossh chroot schroot proot systemd-nspawn nsenter systemd-run bwrap firejail lxc-attach machinectl "
            "toolbox distrobox vagrant multipass docker podman nerdctl kubectl oc lxc incus"};
        const auto given = [&](size_t from, std::string_view letters, std::string_view long_options) {
            for (size_t i = from; i < wrappers.size(); ++i) {
                const std::string& word = wrappers[i];
                if (!word.starts_with('-')) return false;
                if (word.starts_with("--")) {
                    if (is_one_of(std::string_view(word).substr(0, word.find('=')), long_options)) return true;
                } else if (word == "-" || word.find_first_of(letters, 1) != std::string::npos) {
                    return true;
                }
            }
            return false;
        };
        for (size_t i = 0; i < wrappers.size(); ++i) {
            const std::string name = program_name(wrappers[i]);
            if (always.contains(name)) return true;
            if ((name == "env" && given(i + 1, "C", "--chdir")) ||
                (name == "sudo" && given(i + 1, "Di", "--chdir --login")) ||
                (is_one_of(name, "su runuser") && given(i + 1, "l", "--login")) ||
                (name == "unshare" && given(i + 1, "Rw", "--root --wd")) ||
                (name == "start-stop-daemon" && given(i + 1, "dr", "--chdir --chroot"))) {
                return true;
            }
        }
        return false;
    }

    /// A program in the folders that packages install programs into.
    static bool is_system_program(std::string_view path) {
        const std::string key = remote_path_key(path, "/");
        if (!path.starts_with('/')) return false;
        for (const std::string_view folder :
             {"/bin/", "/sbin/", "/usr/bin/", "/usr/sbin/", "/usr/local/bin/", "/usr/local/sbin/", "/usr/libexec/",
              "/usr/lib/", "/lib/", "/lib64/", "/lib32/", "/usr/lib64/", "/usr/lib32/"}) {
            if (key.starts_with(folder) && key.find('/', folder.size()) == key.size() - 1) return true;
        }
        return key.starts_with("/usr/lib/");
    }

    /// `: > f`, `> f`, `true > f`, `cat /dev/null > f`, `cp /dev/null f`: a file is left empty, as `truncate -s 0`
    /// does.
    static bool empties_a_file(const ShellCommand& command, Words words) {
        const std::string name = words.empty() ? "" : program_name(words[0]);
        const Words arguments = words.empty() ? words : words.subspan(1);
        if (is_one_of(name, "cp install dd") && std::ranges::any_of(arguments, [](const std::string& word) {
                return is_one_of(word, "/dev/null if=/dev/null");
            })) {
            return true;
        }
        const bool writes_nothing =
            words.empty() || (is_one_of(name, ": true false") && arguments.empty()) ||
            (name == "cat" && arguments.size() == 1 && arguments[0] == "/dev/null") ||
            (name == "echo" && arguments.size() == 1 && arguments[0] == "-n") ||
            (name == "printf" && (arguments.empty() || (arguments.size() == 1 && arguments[0].empty())));
        if (!writes_nothing) return false;
        for (size_t i = 0; i < command.words.size(); ++i) {
            if (!(command.marks[i] & redirection)) continue;
            const std::string_view word = trim_start(command.words[i], "0123456789");
            if (!word.starts_with('>') || word.starts_with(">>") || word.starts_with(">&")) continue;
            std::string_view target = trim_start(word, ">|");
            if (target.empty() && i + 1 < command.words.size()) target = command.words[i + 1];
            if (!target.empty() && !target.starts_with("/dev/")) return true;
        }
        return false;
    }

    /// A program or script that this very command line wrote, such as `echo reboot > x; sh x`, runs what its text
    /// shows only in parts.
    void check_runs_written(Words words) {
        if (written_.empty()) return;
        const auto key_of = [&](std::string_view word) {
            const std::string path = word.starts_with('/') || word.starts_with('~') || !cwd_
                                         ? std::string(word)
                                         : *cwd_ + '/' + std::string(word);
            return remote_path_key(path, home_);
        };
        // A folder written whole, as `tar xf a.tar` writes where it runs, may now hold any file.
        const auto was_written = [&](std::string_view word) {
            if (word.empty()) return false;
            const std::string key = key_of(word);
            return written_.contains(key) ||
                   std::ranges::any_of(written_trees_, [&](const std::string& tree) { return key.starts_with(tree); });
        };
        bool runs = words[0].contains('/') && was_written(words[0]);
        const std::string name = program_name(words[0]);
        // Any of its words may be the script, whichever options stand before it.
        const bool reads_scripts = name == "source" || name == "." || is_one_of(name, script_readers) ||
                                   is_one_of(name, awk_names) || code_input(Words(words).first(1)) != CodeInput::none;
        if (reads_scripts) {
            runs = runs || std::ranges::any_of(Words(words).subspan(1), was_written);
        }
        for (const ProgramFile& file : program_files_run_by(words)) runs = runs || was_written(file.path);
        // run-parts runs every program in a folder.
        if (name == "run-parts") {
            for (const std::string& word : Words(words).subspan(1)) {
                if (word.starts_with('-')) continue;
                const std::string folder = key_of(word);
                runs = runs || std::ranges::any_of(written_, [&](const std::string& key) {
                           return key.size() > folder.size() && key.starts_with(folder);
                       });
            }
        }
        if (runs) note(high, "检测到执行本命令写入的文件，无法确定其内容", true);
    }

    /// A program word such as `$(curl x)` runs what the substitution prints.
    void run_output_of(std::string_view word) {
        const bool dollar = word.starts_with("$(");
        if (!dollar && !word.starts_with('`')) return;
        const std::string_view inner = word.substr(dollar ? 2 : 1);
        check_pipe(inner.substr(0, inner.find_last_of(dollar ? ")" : "`")), sh_);
    }

    /// `bash <(curl x)` or `source <(...)`: the script is what the substitution prints.
    void check_scripts_from_substitutions(Words words) {
        const std::string name = program_name(words[0]);
        const bool reads_scripts =
            name == "source" || name == "." || code_input(Words(words).first(1)) != CodeInput::none;
        if (!reads_scripts) return;
        for (const std::string& word : Words(words).subspan(1)) {
            if (!word.starts_with("<(")) continue;
            note(high, hidden_input, true);
            check_pipe(word.substr(2, word.find_last_of(')') - 2), sh_);
        }
    }

    /// Marks on any word that leave its arguments unknown, and variables that change what runs.
    void check_words(const ShellCommand& command, size_t program_start, int depth) {
        const bool declares = program_start < command.words.size() &&
                              is_one_of(command.words[program_start], "export declare typeset local readonly");
        // Builtins that read a name, a subscript or an expression out of a word, which runs what it substitutes.
        const bool evaluates =
            declares || (program_start < command.words.size() &&
                         is_one_of(command.words[program_start], "let unset printf test [ [[ read mapfile readarray"));
        for (size_t i = 0; i < command.words.size(); ++i) {
            const uint8_t mark = command.marks[i];
            // A quoted `$(...)` kept in a variable or handed to such a builtin runs when arithmetic, a subscript or a
            // prompt expansion reads it later: `x='a[$(reboot)]'; (( x ))`.
            // printf reads a name only from its -v option's value.
            const bool names_a_variable =
                !(program_start < command.words.size() && command.words[program_start] == "printf") ||
                (i > 0 && command.words[i - 1] == "-v") || command.words[i].starts_with("-v");
            if ((mark & quoted) && (i < program_start || (evaluates && names_a_variable)) && !(mark & redirection)) {
                const std::string_view word = command.words[i];
                if (word.contains("$(") || word.contains('`')) {
                    note(high, substitution);
                    classify(i < program_start ? word.substr(word.find('=') + 1) : word, depth + 1);
                }
            }
            if (mark & splits) note(high, "检测到通过 $IFS 改变分词，无法确定命令参数", true);
            if (mark & unreadable) note(high, "检测到各 Shell 解读不一的 ANSI-C 引号 ($'...')", true);
            if ((i < program_start || declares) && !(mark & redirection)) {
                if (const auto variable = code_variable(command.words[i])) note_code_variable(*variable);
                const std::string_view word = command.words[i];
                if (const size_t equals = word.find('='); equals != std::string_view::npos && i != program_start) {
                    const std::string_view value = word.substr(equals + 1);
                    const bool known = !(mark & (expands | splits)) || only_home_expands(value);
                    remember_value(word.substr(0, equals), known ? std::optional<std::string>(value) : std::nullopt);
                }
                if (declares && i > program_start && (mark & (expands | globs)) && !word.starts_with('-')) {
                    check_assigned(word.substr(0, word.find('=')));
                }
            }
            if (mark & expands) {
                for (const std::string& name : variables_set_in(command.words[i])) {
                    check_assigned(name);
                    remember_value(name, std::nullopt);
                }
            }
        }
        // Every other way that the shell gives a variable its value; `coproc NAME { ...; }` sets NAME too.
        if (command.words.size() > 2 && command.words[0] == "coproc" && command.words[2] == "{") {
            check_assigned(command.words[1]);
            remember_value(command.words[1], std::nullopt);
        }
        if (program_start < command.words.size()) {
            const Words program(Words(command.words).subspan(program_start));
            for (const std::string& name : variables_set_by(program)) {
                check_assigned(name);
                // `for d in ~/.ssh ~/.aws` gives it each of its words in turn.
                if (program.size() > 2 && program[0] == "for" && program[1] == name && program[2] == "in") {
                    for (size_t i = program_start + 3; i < command.words.size(); ++i) {
                        const std::string& value = command.words[i];
                        if (is_one_of(value, "; do")) break;
                        const bool known = !(command.marks[i] & (expands | splits | globs)) || only_home_expands(value);
                        remember_value(name, known ? std::optional<std::string>(value) : std::nullopt);
                    }
                } else {
                    remember_value(name, std::nullopt);
                }
            }
        }
    }

    void check_assigned(std::string_view name) {
        // A name that is itself a value, as in `printf -v "$n"` or `export "$k=$v"`, may be any variable.
        // A brace or a pattern in it, as in `export {PATH,X}=/tmp` or `read P{A,}TH`, makes it other names.
        if (name.find_first_of("$`{*?[") != std::string_view::npos) {
            return note(high, "无法确定被赋值的变量 (变量名来自变量或命令替换)", true);
        }
        if (const auto variable = code_variable(std::string(name) + '=')) note_code_variable(*variable);
        if (name == "HOME") home_changed_ = true;
    }

    void note_code_variable(std::string_view variable) {
        note(high, fmt::format("检测到会改变执行程序或内容的环境变量 ({})", variable), true);
    }

    void check_write(const WrittenPath& written) {
        std::string path = replace_all(replace_all(written.path, "${HOME}", "~"), "$HOME", "~");
        // `~name` is that account's home, which may be any folder, as `~bin` is /bin.
        if (path.starts_with("~root/") || path == "~root") {
            path = "/root" + path.substr(5);
        } else if (path.starts_with('~') && path.size() > 1 && path[1] != '/') {
            return note(high, "无法确定命令写入的位置 (其他账号的主目录)", true);
        }
        if (written.expands && (path.contains('$') || path.contains('`'))) {
            // Whatever the value, a name such as .ssh/authorized_keys at the end still tells.
            if (!is_sensitive_remote_path(path, home_)) {
                return note(high, "无法确定命令写入的位置 (变量或命令替换)", true);
            }
        }
        if (home_changed_ && path.starts_with('~') && !is_sensitive_remote_path(path, home_)) {
            note(high, "无法确定命令写入的位置 (变量或命令替换)", true);
        }
        // Under a HOME set anew, `~` is that folder.
        if (path.starts_with('~') && std::ranges::any_of(other_homes_, [&](const std::string& home) {
                return is_sensitive_remote_path(path, home);
            })) {
            note(critical, "命令写入的远程路径属于系统核心安全配置、启动项或认证文件");
        }
        if (!path.starts_with('/') && !path.starts_with('~')) {
            if (!cwd_) return note(high, "无法确定相对路径的写入位置 (工作目录未知)", true);
            path = *cwd_ + '/' + path;
        }
        const std::string key = remote_path_key(path, home_);
        // A link that this text made may point anywhere, so what is written through it goes there.
        if (std::ranges::any_of(links_, [&](const std::string& link) { return key.starts_with(link); })) {
            note(high, "检测到经由本命令所建链接写入，无法确定写入位置", true);
        }
        // Bounded, so that a flood of writes costs no more than the text.
        if (written_.size() < 4096) written_.insert(key);
        if (written.whole_tree && written_trees_.size() < 256) written_trees_.insert(key);
        // Pieces named by a prefix are remembered as its pattern: `/tmp/p.*`.
        if (written.prefix && written_.size() < 4096) written_.insert(key.substr(0, key.size() - 1) + '*');
        const bool sensitive =
            written.whole_tree ? holds_sensitive_remote_path(path, home_) : is_sensitive_remote_path(path, home_);
        if (sensitive) note(critical, "命令写入的远程路径属于系统核心安全配置、启动项或认证文件");
        // A pattern or a brace, as in /e*/cron.d or ~/.{ssh,x}, may name any file of the folder that holds it.
        if (const size_t pattern = path.find_first_of("*?[{"); !sensitive && pattern != std::string::npos) {
            const size_t slash = path.rfind('/', pattern);
            const std::string folder = slash == std::string::npos ? *cwd_ : path.substr(0, slash + 1);
            if (holds_sensitive_remote_path(folder, home_)) {
                note(critical, "命令以通配符写入的位置可能属于系统核心安全配置、启动项或认证文件");
            }
        }
        if (writes_a_disk(path)) note(critical, "检测到裸磁盘写入指令 (dd of=/dev/...)");
    }

    /// A device other than the few that only pass text, such as a disk.
    static bool writes_a_disk(std::string_view path) {
        if (!path.starts_with("/dev/")) return false;
        const std::string_view device = path.substr(5);
        static const WordSet harmless{"null zero full random urandom stdout stderr stdin tty console kmsg"};
        return !harmless.contains(device) && !device.starts_with("fd/") && !device.starts_with("pts/") &&
               !device.starts_with("shm/") && !device.starts_with("tcp/") && !device.starts_with("udp/");
    }

    /// Whether a word from `from` on has a value known only when it runs. The account's home is known while HOME has
    /// not been set anew, so that `find "$HOME" -name x` names a place as `find ~ -name x` does.
    bool uses_unknown_values(const ShellCommand& command, size_t from) const {
        for (size_t i = from; i < command.words.size(); ++i) {
            const uint8_t mark = command.marks[i];
            if ((mark & redirection) || !(mark & (expands | splits))) continue;
            if (home_changed_ || (mark & splits)) return true;
            if (!only_home_expands(command.words[i])) return true;
        }
        return false;
    }

    /// Whether the only values in `word` are `$HOME` and `${HOME}`.
    static bool only_home_expands(std::string_view word) {
        for (size_t at = word.find_first_of("$`"); at != std::string_view::npos; at = word.find_first_of("$`", at)) {
            const std::string_view rest = word.substr(at);
            if (rest.starts_with("${HOME}")) {
                at += 7;
            } else if (rest.starts_with("$HOME") &&
                       (rest.size() == 5 || (!is_ascii_alphanumeric(rest[5]) && rest[5] != '_'))) {
                at += 5;
            } else {
                return false;
            }
        }
        return true;
    }

    /// Notes that HOME may be another folder from here on, and which, where the text says it.
    void note_home(const ShellCommand& command) {
        for (size_t i = 0; i < command.words.size(); ++i) {
            const std::string_view word = command.words[i];
            if (word != "HOME" && !word.starts_with("HOME=") && !word.starts_with("HOME+=")) continue;
            home_changed_ = true;
            if (!word.starts_with("HOME=") || (command.marks[i] & (expands | globs | splits)) ||
                other_homes_.size() > 16) {
                continue;
            }
            const std::string_view value = word.substr(5);
            if (value.starts_with('/')) {
                other_homes_.emplace_back(value);
            } else if (value == "~" || value.starts_with("~/")) {
                other_homes_.push_back(home_ + std::string(value.substr(1)));
            }
        }
    }

    /// Notes the links that `ln`, `cp -s` and a bind mount make, for the writes through them that follow.
    void note_links(std::string_view name, Words words) {
        const Words arguments = words.subspan(1);
        const auto has = [&](std::string_view letters, std::string_view long_names) {
            return std::ranges::any_of(arguments, [&](const std::string& word) {
                if (word.starts_with("--")) return is_one_of(word, long_names);
                return word.starts_with('-') && word.find_first_of(letters) != std::string::npos;
            });
        };
        const bool links = is_one_of(name, "ln link") || (name == "cp" && has("s", "--symbolic-link")) ||
                           (name == "mount" && has("BR", "--bind --rbind"));
        if (!links) return;
        std::vector<std::string_view> operands;
        std::optional<std::string_view> folder;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string_view word = arguments[i];
            if (is_one_of(word, "-t --target-directory") && i + 1 < arguments.size()) {
                folder = arguments[++i];
            } else if (word.starts_with("--target-directory=")) {
                folder = word.substr(19);
            } else if (!word.starts_with('-')) {
                operands.push_back(word);
            }
        }
        std::vector<std::string> made;
        if (!folder && operands.size() >= 2) {
            folder = operands.back();
            made.emplace_back(operands.back());
            operands.pop_back();
        }
        for (const std::string_view target : operands) {
            const std::string_view base = trim_end(target, "/").substr(trim_end(target, "/").rfind('/') + 1);
            made.push_back(folder ? std::string(*folder) + '/' + std::string(base) : std::string(base));
        }
        for (const std::string& link : made) {
            if (links_.size() >= 64) return;
            std::string path = link;
            if (!path.starts_with('/') && !path.starts_with('~')) {
                if (!cwd_) {
                    links_.push_back("/");  // somewhere unknown: every later write may go through it
                    continue;
                }
                path = *cwd_ + '/' + path;
            }
            links_.push_back(remote_path_key(path, home_));
        }
    }

    /// Follows `cd` from segment to segment, for the relative paths that later commands write.
    void follow_directory(std::string_view name, const ShellCommand& command, size_t start) {
        if (name == "popd") cwd_.reset();
        if (name != "cd" && name != "pushd") return;
        std::optional<size_t> operand;
        for (size_t i = start + 1; i < command.words.size() && !operand; ++i) {
            if (!command.words[i].starts_with('-') && !(command.marks[i] & redirection)) operand = i;
        }
        if (!operand) {
            cwd_ = home_;
            if (home_changed_) cwd_.reset();
            return;
        }
        std::string target = command.words[*operand];
        if (command.marks[*operand] & (expands | globs | splits)) {
            if (!target.starts_with("$HOME") || target.substr(5).contains('$')) return cwd_.reset();
            target = "~" + target.substr(5);
        }
        if (target == "-") return cwd_.reset();
        if (target.starts_with('~') && (home_changed_ || (target != "~" && !target.starts_with("~/")))) {
            cwd_.reset();  // another account's home, or HOME set anew
        } else if (target == "~" || target.starts_with("~/")) {
            cwd_ = home_ + target.substr(1);
        } else if (target.starts_with('/')) {
            cwd_ = target;
        } else if (cwd_) {
            cwd_ = *cwd_ + '/' + target;
        }
    }

    /// `TRUNCATE t` and `TRUNCATE TABLE t`, but not the program `truncate -s 0 f`.
    static bool truncates_table(std::string_view text) {
        for (size_t at = text.find("truncate "); at != std::string_view::npos; at = text.find("truncate ", at + 1)) {
            const std::string_view rest = text.substr(at + 9);
            if (!rest.empty() && rest[0] != '-' && (at == 0 || !is_ascii_alphanumeric(text[at - 1]))) return true;
        }
        return false;
    }

    void check_sql(std::string_view lower) {
        for (const bool line_comments : {false, true}) {
            const std::string text = collapse_sql_spacing(lower, line_comments);
            if (std::ranges::any_of(sql_destroyers, [&](std::string_view words) { return text.contains(words); }) ||
                truncates_table(text)) {
                return note(critical, "检测到高危数据库销毁语句 (DROP / TRUNCATE)");
            }
            if (text.contains("delete from") && !text.contains(" where ")) {
                return note(critical, "检测到无 WHERE 条件的全表 DELETE 语句");
            }
        }
    }

    void suggest_prefix(std::span<const std::string> words) {
        const bool has_subcommand = words.size() > 1 && !words[1].starts_with('-');
        analysis_.suggested_prefix = non_blank(has_subcommand ? words[0] + ' ' + words[1] : words[0]);
    }

    void note(McpRiskLevel level, std::string_view reason, bool opaque = false) {
        if (opaque) {
            analysis_.opaque = true;
            raise_to(level, high);
        }
        raise_to(analysis_.risk_level, level);
        auto& reasons = analysis_.reasons;
        if (reasons.size() >= most_reasons) return;
        if (reasons.size() >= most_repeated_reasons && std::ranges::count(reasons, reason) > 0) return;
        reasons.emplace_back(reason);
    }

    /// A shell that reads what it is given, for the rules of piping into one.
    const std::vector<ShellCommand> sh_ = split_shell_words("sh");
    CommandRiskAnalysis analysis_;
    size_t command_count_ = 0;
    const bool input_is_script_;
    const bool text_is_input_;
    bool (*is_credential_store_)(std::string_view path, std::string_view home);
    const ScriptTexts* scripts_;
    const SecretCopies* secret_copies_;
    bool reads_credentials_ = false;   ///< some command reads a store of credentials, or a place the caller counts so
    bool reads_secret_store_ = false;  ///< some command reads a store of secrets that the rating knows
    bool reads_unknown_ = false;       ///< some command reads a file that the text does not name
    /// The values that the text gives variables, each that it may have, and the variables whose value it cannot tell.
    std::map<std::string, std::vector<std::string>, std::less<>> values_;
    std::unordered_set<std::string> unknown_values_;
    bool sends_ = false;       ///< some command sends what it reads over the network
    bool transforms_ = false;  ///< some command gives what it reads in another form
    /// A program that this rating does not know read a store: where it wrote what it read is not known.
    bool copies_unseen_ = false;
    bool leaves_a_job_ = false;                      ///< some part runs on in the background
    bool writes_files_ = false;                      ///< some part writes a file that is not a device
    std::unordered_set<std::string> written_;        ///< what the command wrote so far, by `remote_path_key`
    std::unordered_set<std::string> written_trees_;  ///< the folders among them that it wrote whole
    std::vector<std::string> links_;                 ///< the links that it made so far, by `remote_path_key`
    bool files_elsewhere_ = false;                   ///< the command at hand runs on another host, root or folder
    std::string home_;
    std::string home_ssh_key_;                                 ///< the home's keys, by `remote_path_key`
    std::optional<std::string> cwd_;                           ///< none once a `cd` went where the text does not say
    bool reading_arguments_ = false;                           ///< within the words of a program that may run them
    bool home_changed_ = false;                                ///< HOME may have been set to another folder
    std::vector<std::string> other_homes_;                     ///< the folders that the text sets HOME to
    std::unordered_set<std::string> functions_;                ///< the functions defined so far
    std::vector<std::pair<std::string, int>> open_functions_;  ///< whose body is being read, with the depth of braces
    int braces_ = 0;                                           ///< `{` less `}` so far
};

}  // namespace

CommandRiskAnalysis analyze_command_risk(std::string_view command, const CommandPlace& place) {
    const auto rate_as = [&](const ShellReading& reading) {
        const ShellReadingScope scope(reading);
        Classifier classifier(place);
        classifier.classify(command, 0);
        return classifier.finish();
    };
    CommandRiskAnalysis analysis = rate_as(shell_readings[0]);
    // A script read from the server is rated with the command, and is read by whichever shell runs it.
    const bool scripts_differ = place.scripts && std::ranges::any_of(*place.scripts, [](const auto& script) {
                                    return readings_differ(script.second);
                                });
    if (!readings_differ(command) && !scripts_differ) return analysis;
    // The server's /bin/sh is any of them: each reading is rated, and the worst counts.
    for (const ShellReading& reading : std::span(shell_readings).subspan(1)) {
        CommandRiskAnalysis other = rate_as(reading);
        raise_to(analysis.risk_level, other.risk_level);
        analysis.opaque = analysis.opaque || other.opaque;
        for (std::string& reason : other.reasons) {
            if (std::ranges::find(analysis.reasons, reason) == analysis.reasons.end() &&
                analysis.reasons.size() < most_reasons) {
                analysis.reasons.push_back(std::move(reason));
            }
        }
        if (other.suggested_prefix != analysis.suggested_prefix) analysis.suggested_prefix.reset();
        for (std::string& path : other.unread_scripts) {
            if (std::ranges::find(analysis.unread_scripts, path) == analysis.unread_scripts.end()) {
                analysis.unread_scripts.push_back(std::move(path));
            }
        }
        analysis.secret_copies_unknown = analysis.secret_copies_unknown || other.secret_copies_unknown;
        for (std::string& key : other.secret_copies) {
            if (analysis.secret_copies.size() < most_secret_copies &&
                std::ranges::find(analysis.secret_copies, key) == analysis.secret_copies.end()) {
                analysis.secret_copies.push_back(std::move(key));
            }
        }
    }
    if (analysis.risk_level == critical) analysis.suggested_prefix.reset();
    return analysis;
}

}  // namespace tessaron
