#include "mcp/tools/results.h"

#include "base/record.h"
#include "base/text.h"
#include "base/utf8.h"
#include "mcp/catalog.h"
#include "mcp/jsonrpc.h"
#include "safety/redact.h"

namespace tessaron::mcp {
namespace {

bool looks_truncated(const json::Object& result, std::string_view stream) {
    const json::Value* value = result.if_contains(stream);
    const std::string_view text = value ? json::as_text(*value).value_or("") : "";
    return text.size() >= 9'500'000 || text.contains("[truncated") || text.contains("output truncated");
}

struct ErrorRule {
    std::string_view code;
    std::string_view piece;
    std::string_view other_piece;
    /// For a code that the catalogue has no advice on.
    std::string_view next_step;
};

/// The first rule whose pieces the error holds decides.
constexpr ErrorRule error_rules[] = {
    {"EXEC_DISABLED", "allowexec"},
    {"EXEC_DISABLED", "execution is disabled"},
    {"SFTP_WRITE_DISABLED", "allowsftpwrite"},
    {"SFTP_WRITE_DISABLED", "sftp write"},
    {"ADHOC_DISABLED", "ad-hoc"},
    {"ADHOC_DISABLED", "allowadhocconnect"},
    {"COMMAND_TOO_LONG", "for one remote command", "",
     "Pass it to ssh_exec_script as its script, which goes to the host on standard input whatever its length."},
    {"COMMAND_TOO_LONG", "command is too long for", "",
     "Pass it to ssh_exec_script as its script, which goes to the host on standard input whatever its length."},
    {"SCRIPT_TOO_LARGE", "exceeds max allowed size", "", "Split the script or upload it via sftp_upload instead."},
    {"POLICY_DENIED", "denied by"},
    {"POLICY_DENIED", "security policy"},
    {"POLICY_DENIED", "host policy"},
    {"HOST_NOT_FOUND", "saved host", "not found"},
    {"SESSION_NOT_FOUND", "session", "not found"},
    {"SESSION_NOT_FOUND", "session", "unknown"},
    {"SNIPPET_NOT_FOUND", "matching snippet not found", "",
     "Call list_snippets first to inspect available snippet IDs and titles."},
    {"INVALID_ARGUMENTS", "missing required argument", "",
     "Check the tool inputSchema and retry (call list_hosts for host_name/host_id or list_sessions for session_id)."},
    {"TRANSFER_TIMEOUT", "timed out", "", "Check connectivity or narrow the target scope before retrying."},
};

std::string with_next_step(std::string_view code, std::string_view detail, std::string_view next_step) {
    return fmt::format("[{}] {}. Next step: {}", code, detail, next_step);
}

constexpr std::string_view cut_marker = "\n[output truncated to fit the reply limit]";

/// How many bytes the MCP result of `value` takes, with the value written twice.
size_t result_size(const json::Value& value) {
    return json::to_text(tool_success(value)).size();
}

/// The text or list that holds the most of a value, by a rough count of bytes.
struct Largest {
    json::Value* piece = nullptr;
    size_t size = 0;
};

size_t rough_size(json::Value& value, Largest& largest) {
    size_t size = 8;
    size_t biggest_part = 0;
    if (value.is_string()) {
        size = value.get_string().size() + 2;
    } else if (value.is_array()) {
        for (json::Value& element : value.get_array()) {
            const size_t part = rough_size(element, largest);
            biggest_part = std::max(biggest_part, part);
            size += part + 1;
        }
    } else if (value.is_object()) {
        for (auto& member : value.get_object()) size += member.key().size() + 4 + rough_size(member.value(), largest);
        return size;
    } else {
        return size;
    }
    // A list that owes its size to one member is cut inside that member.
    const bool candidate = value.is_string() || biggest_part * 2 < size;
    if (candidate && size > largest.size) largest = {&value, size};
    return size;
}

/// Keeps about `share` of the piece.
void cut_piece(json::Value& piece, double share) {
    if (piece.is_string()) {
        const std::string_view text = piece.get_string();
        const size_t keep = static_cast<size_t>(static_cast<double>(text.size()) * share);
        piece = std::string(first_bytes(text, keep > cut_marker.size() ? keep - cut_marker.size() : 0)) +
                std::string(cut_marker);
        return;
    }
    json::Array& list = piece.get_array();
    const size_t keep = static_cast<size_t>(static_cast<double>(list.size()) * share);
    list.resize(std::min(keep, list.size() - 1));
}

}  // namespace

bool fit_tool_value(json::Value& value, size_t budget) {
    bool cut = false;
    for (int round = 0; round < 64; ++round) {
        const size_t size = result_size(value);
        if (size <= budget) return cut;
        Largest largest;
        rough_size(value, largest);
        if (!largest.piece || (largest.piece->is_array() && largest.piece->get_array().empty()) ||
            (largest.piece->is_string() && largest.piece->get_string().size() <= cut_marker.size())) {
            break;
        }
        // What is over goes from the largest piece, by what that piece takes of the reply once escaped.
        json::Value piece =
            std::exchange(*largest.piece, largest.piece->is_string() ? json::Value("") : json::Value(json::Array()));
        const size_t without = result_size(value);
        *largest.piece = std::move(piece);
        const double takes = static_cast<double>(size - std::min(size, without));
        const double over = static_cast<double>(size - budget);
        // A piece that could not make the room alone is halved, and the next largest takes its turn: each keeps its
        // start, as standard error beside a flood on standard output.
        const double share = takes > over ? std::min(0.99, (takes - over) / takes * 0.98) : 0.5;
        cut_piece(*largest.piece, share);
        cut = true;
    }
    if (result_size(value) <= budget) return cut;
    value = json::Object{{"error", "the result is too large to be sent, and could not be cut"}};
    return true;
}

namespace {

/// `found` are the values that a sibling showed as secrets: masked after the forms, so that each form keeps its marker.
void redact_json_strings(json::Value& value, std::span<const std::string_view> known,
                         std::span<const std::string_view> found) {
    if (value.is_string()) {
        value = mask_known_secrets(redact_secrets(mask_known_secrets(value.get_string(), known)), found);
    } else if (value.is_array()) {
        for (json::Value& element : value.get_array()) redact_json_strings(element, known, {});
    } else if (value.is_object()) {
        // A secret that one member shows with the words that tell it is one is hidden in its siblings too, where it
        // may stand alone: a snippet's title cut from its command, a job's name beside its command line.
        constexpr size_t most_values = 32;
        std::vector<std::string> values;
        for (const auto& member : value.get_object()) {
            if (!member.value().is_string() || values.size() >= most_values) continue;
            for (std::string& secret : secret_values(member.value().get_string(), most_values - values.size()))
                values.push_back(std::move(secret));
        }
        const std::vector<std::string_view> siblings(values.begin(), values.end());
        for (auto& member : value.get_object()) redact_json_strings(member.value(), known, siblings);
    }
}

}  // namespace

void redact_json_strings(json::Value& value, std::span<const std::string_view> known) {
    redact_json_strings(value, known, {});
}

void annotate_tool_result(json::Object& result, std::string_view host_label) {
    if (!host_label.empty() && host_label != "local") result.emplace("hostLabel", host_label);
    if (looks_truncated(result, "stdout") || looks_truncated(result, "stderr")) mark_truncated(result);
}

void mark_truncated(json::Object& result) {
    result["truncated"] = true;
    result["hint"] = catalog_common_error("OUTPUT_TRUNCATED").value();
}

json::Value tool_success(json::Value value) {
    value = with_sorted_keys(std::move(value));
    json::Object result = tool_text_result(json::to_text(value, json::Style::pretty), false);
    result["structuredContent"] = std::move(value);
    return result;
}

std::string format_coded_error(std::string_view code, std::string_view detail) {
    const auto hint = catalog_common_error(code);
    if (!hint) return fmt::format("[{}] {}", code, detail);
    // A hint has at most one placeholder, and the detail is not searched for more.
    std::string filled(*hint);
    for (const std::string_view placeholder : {"{detail}", "{host}", "{id}"}) {
        if (filled.contains(placeholder)) {
            filled = replace_all(filled, placeholder, detail);
            break;
        }
    }
    if (detail.empty() || filled.contains(detail)) return fmt::format("[{}] {}", code, filled);
    return with_next_step(code, detail, filled);
}

std::string classify_tool_error(std::string_view tool, std::string_view error) {
    if (trim_start(error).starts_with('[')) return std::string(error);
    const std::string lower = ascii_lower(error);
    for (const ErrorRule& rule : error_rules) {
        if (!lower.contains(rule.piece) || !lower.contains(rule.other_piece)) continue;
        return rule.next_step.empty() ? format_coded_error(rule.code, error)
                                      : with_next_step(rule.code, error, rule.next_step);
    }
    return fmt::format(
        "[TOOL_ERROR] {} (tool: {}). Inspect host state with read-only tools or confirm parameters with "
        "the user before retrying.",
        error, tool);
}

}  // namespace tessaron::mcp
