#include "mcp/tools/results.h"

#include "base/record.h"
#include "base/text.h"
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

}  // namespace

void redact_json_strings(json::Value& value) {
    if (value.is_string()) {
        value = redact_secrets(value.get_string());
    } else if (value.is_array()) {
        for (json::Value& element : value.get_array()) redact_json_strings(element);
    } else if (value.is_object()) {
        for (auto& member : value.get_object()) redact_json_strings(member.value());
    }
}

void annotate_tool_result(json::Object& result, std::string_view host_label) {
    if (!host_label.empty() && host_label != "local") result.emplace("hostLabel", host_label);
    if (!looks_truncated(result, "stdout") && !looks_truncated(result, "stderr")) return;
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
