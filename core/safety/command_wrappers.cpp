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

/// A program that runs the rest of its command line.
struct Wrapper {
    std::string_view name;
    ValueOptions options;
    size_t operands = 0;  ///< between the options and the command
};

constexpr Wrapper wrappers[] = {
    {"sudo",
     {"ugpChDRTrtU",
      "--user --group --prompt --close-from --host --chdir --chroot --command-timeout --role --type --other-user"}},
    {"env", {"uC", "--unset --chdir"}},
    {"nice", {"n", "--adjustment"}},
    {"timeout", {"sk", "--signal --kill-after"}, 1},
    {"time", {"fo", "--format --output"}},
    {"exec", {"a"}},
    {"nohup"},
    {"command"},
    {"function", {}, 1},
};

constexpr std::string_view keywords = "! { if then elif else while until do coproc";

Words drop(Words words, size_t count) {
    return words.subspan(std::min(count, words.size()));
}

bool takes_next_word(std::string_view option, const ValueOptions& options) {
    if (option.starts_with("--")) return is_one_of(option, options.long_names);
    // In "-iu root" the value is the next word; in "-uroot" it is attached.
    return option.find_first_of(options.letters) == option.size() - 1;
}

Words skip_options(Words words, const ValueOptions& options) {
    while (!words.empty() && words[0].starts_with('-')) words = drop(words, takes_next_word(words[0], options) ? 2 : 1);
    return words;
}

/// How many words the redirection that starts with `word` has: none, one (`2>log`) or two (`2> log`).
size_t redirection_length(std::string_view word) {
    const std::string_view from_operator = trim_start(word, "0123456789&");
    if (!from_operator.starts_with('<') && !from_operator.starts_with('>')) return 0;
    return trim_start(from_operator, "<>&").empty() ? 2 : 1;
}

bool is_assignment(std::string_view word) {
    return word.contains('=') && !word.starts_with('-') && !word.starts_with('/');
}

/// `env -S` takes a whole command line as one word, as `sh -c` does.
bool splits_string(Words words) {
    return words.size() > 2 && program_name(words[0]) == "env" && is_one_of(words[1], "-S --split-string");
}

Words skip_to_program(Words words) {
    while (!words.empty() && !splits_string(words)) {
        const std::string& word = words[0];
        if (const size_t length = redirection_length(word)) {
            words = drop(words, length);
        } else if (is_assignment(word) || is_one_of(word, keywords)) {
            words = drop(words, 1);
        } else if (const auto* wrapper = std::ranges::find(wrappers, program_name(word), &Wrapper::name);
                   wrapper != std::end(wrappers)) {
            words = drop(skip_options(drop(words, 1), wrapper->options), wrapper->operands);
        } else {
            break;
        }
    }
    return words;
}

Words after_shell_c(Words arguments) {
    while (!arguments.empty() && arguments[0].starts_with('-')) {
        const std::string& option = arguments[0];
        if (!option.starts_with("--") && option.contains('c')) return drop(arguments, 1);
        arguments = drop(arguments, takes_next_word(option, {"oO", "--rcfile --init-file"}) ? 2 : 1);
    }
    return {};
}

Words after_find_exec(Words arguments) {
    const auto starts = [](const std::string& word) { return is_one_of(word, "-exec -execdir -ok -okdir"); };
    const auto ends = [](const std::string& word) { return is_one_of(word, "; + \\;"); };
    const Words rest = drop(Words(std::ranges::find_if(arguments, starts), arguments.end()), 1);
    return {rest.begin(), std::ranges::find_if(rest, ends)};
}

Words nested_words(std::string_view name, Words arguments) {
    if (arguments.empty()) return {};
    if (is_one_of(name, "sh ash zsh bash dash")) return after_shell_c(arguments);
    if (is_one_of(name, "powershell powershell.exe pwsh")) {
        return is_one_of(ascii_lower(arguments[0]), "-c -enc -command -encodedcommand") ? drop(arguments, 1) : Words();
    }
    if (name == "eval") return arguments;
    if (name == "env") return drop(arguments, 1);
    if (name == "find") return after_find_exec(arguments);
    if (name == "xargs") {
        return skip_options(arguments, {"ILnPdEsa", "--max-args --max-procs --max-chars --delimiter --arg-file"});
    }
    return {};
}

}  // namespace

UnwrappedCommand unwrap_command_words(Words words) {
    const Words program = skip_to_program(words);
    if (program.empty()) return {};
    const Words nested = nested_words(program_name(program[0]), drop(program, 1));
    if (nested.empty()) return {program};
    return {program, fmt::to_string(fmt::join(nested, " "))};
}

std::string program_name(std::string_view word) {
    const std::string_view path = trim_end(word, "/\\");
    return ascii_lower(path.substr(path.find_last_of("/\\") + 1));
}

}  // namespace tessaron
