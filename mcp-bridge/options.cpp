/*
 * Turns the command line into BridgeOptions, supplies the help text and finds the token for
 * `--endpoint`. Parsing is driven by two tables, one of switches and one of options that take the
 * next argument as their value, so a new option needs a member, a table row and a line of help.
 * parse_options only records what was given; which option wins over another is decided by the code
 * that reads the result. endpoint_token then works on that result, and touches the file or the
 * environment only when it is called.
 */
#include "bridge/options.h"

#include <algorithm>

#include "base/product.h"
#include "base/text.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/process.h"

namespace tessaron::bridge {
namespace {

struct Flag {
    std::string_view name;
    // A pointer to member, so that one assignment in parse_options can set whichever switch the
    // row names.
    bool BridgeOptions::* member;
};

// Several spellings may share a member: `--status` sets check_desktop just as `--check-desktop`
// does.
constexpr Flag flags[] = {
    {"-h", &BridgeOptions::help},
    {"--help", &BridgeOptions::help},
    {"-v", &BridgeOptions::version},
    {"--version", &BridgeOptions::version},
    {"--check-desktop", &BridgeOptions::check_desktop},
    {"--status", &BridgeOptions::check_desktop},
    {"--standalone", &BridgeOptions::standalone},
    {"--require-desktop", &BridgeOptions::require_desktop},
};

struct ValueOption {
    std::string_view name;
    std::optional<std::string> BridgeOptions::* member;
    // Completes the error for a missing value, as in "--endpoint requires a URL".
    std::string_view needs;
};

constexpr ValueOption value_options[] = {
    {"--endpoint", &BridgeOptions::endpoint, "a URL"},
    {"--token", &BridgeOptions::token, "a Bearer token"},
    {"--token-file", &BridgeOptions::token_file, "a file path"},
    {"--relay-url", &BridgeOptions::relay_url, "a wss:// or https:// relay URL"},
    {"--relay-token", &BridgeOptions::relay_token, "an OAuth/relay token"},
    {"--data-dir", &BridgeOptions::data_dir, "a directory path"},
};

}  // namespace

// Names must match a row exactly, so `--data-dir=/x` is an unknown argument. A repeated option
// overwrites the earlier value: `--data-dir a --data-dir b` leaves b.
Result<BridgeOptions> parse_options(std::span<const std::string_view> arguments) {
    BridgeOptions options;
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        if (const Flag* flag = std::ranges::find(flags, *argument, &Flag::name); flag != std::end(flags)) {
            options.*flag->member = true;
            continue;
        }
        const ValueOption* option = std::ranges::find(value_options, *argument, &ValueOption::name);
        if (option == std::end(value_options)) return fail("unknown argument: {}", *argument);
        // Steps onto the value, and the loop's own increment then steps past it. The value is
        // taken whatever it looks like: `--token --help` stores "--help" and doesn't ask for help.
        if (++argument == arguments.end()) return fail("{} requires {}", option->name, option->needs);
        options.*option->member = *argument;
    }
    return options;
}

std::string usage_text() {
    // This is a format string: its two `{}` take the version and the variable's name in that
    // order, and a literal brace would have to be doubled.
    return fmt::format(R"(Tessaron MCP Stdio Bridge / Standalone Server v{}

USAGE:
  tessaron-mcp [OPTIONS]

OPTIONS:
  --standalone         Force standalone headless mode without connecting to GUI HTTP server
  --require-desktop    Require a running Tessaron desktop GUI for tool calls (friendly prompt when offline)
  --check-desktop      Print JSON status of local Tessaron desktop installation & exit 0 if running
  --endpoint <URL>     Explicitly proxy stdio JSON-RPC to a running Tessaron MCP HTTP URL
  --token-file <PATH>  Read the Bearer token for --endpoint from a file that only you may read
  --token <TOKEN>      Bearer token for --endpoint, as a last resort: every account on this machine can read
                       a program's command line, and with the token call your tools. Prefer --token-file, or
                       the environment variable {}, which only you can read
  --relay-url <URL>    Connect outbound to an Tessaron Cloud Relay / Enterprise Gateway (wss:// or https://)
  --relay-token <TOK>  OAuth/Bearer token paired with --relay-url
  --data-dir <PATH>    Override Tessaron data directory (vault & hosts)
  -h, --help           Print help
  -v, --version        Print version
)",
                       product::version, token_variable);
}

Result<std::string> endpoint_token(const BridgeOptions& options) {
    // Once a token file is named, any trouble with it is an error; the environment and `--token`
    // are not tried instead.
    if (options.token_file) {
        const std::string& name = *options.token_file;
        auto file = TRY(with_context(platform::File::open(platform::path_from_utf8(name), platform::OpenMode::read),
                                     "cannot read the token file {}", name));
        // Asked of the open file rather than of its name, so the checks below concern the same
        // file that is read afterwards.
        const auto status = TRY(with_context(file.status(), "cannot read the token file {}", name));
        if (!status.is_file()) return fail("the token file {} is not a regular file", name);
        if (status.owner != platform::Owner::user) return fail("the token file {} belongs to another account", name);
        // Another account that may read it has the token; one that may write it chooses where it goes.
        if ((status.permissions & 077) != 0) {
            return fail(
                "the token file {} may be read or written by other accounts (mode {:04o}); make it yours "
                "alone with chmod 600",
                name, status.permissions & 07777);
        }
        std::string text(4 << 10, '\0');
        text.resize(TRY(with_context(file.read(text), "cannot read the token file {}", name)));
        // A full buffer can't be told from a longer file, so 4096 bytes are already refused and
        // 4095 is the most that passes.
        if (text.size() == 4 << 10) return fail("the token file {} is too long for a token", name);
        // Trimming drops the newline that editors leave at the end, and makes a file of nothing
        // but blanks count as empty.
        std::string token(trim(text));
        if (token.empty()) return fail("the token file {} is empty", name);
        return token;
    }
    // A blank variable counts as unset, so `--token` still gets its turn.
    if (const auto variable = platform::environment_variable(token_variable); variable && !is_blank(*variable)) {
        return std::string(trim(*variable));
    }
    return options.token.value_or("");
}

}  // namespace tessaron::bridge
