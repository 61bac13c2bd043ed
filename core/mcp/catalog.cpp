/*
 * Parses the embedded catalogue text once and serves everything else from that one document. The
 * references and string views handed out point into it, so callers may keep them without holding a
 * copy; only the prompt list and a rendered prompt are built anew for each caller. Rendering finds
 * a prompt by name, fills its template from the client's arguments and wraps the text as a
 * message.
 */
#include "mcp/catalog.h"

#include <algorithm>

#include "base/product.h"
#include "base/text.h"
#include "mcp/embedded/catalog_text.h"
#include "mcp/jsonrpc.h"

namespace tessaron::mcp {
namespace {

// The text is part of the program and a test reads all of it, so nothing here doubts its shape.
const json::Value& catalog() {
    // The addresses go in before parsing, as raw JSON text, so they reach every string of the
    // document but must hold nothing that needs escaping there. A static local is initialised
    // once, even when several threads get here first.
    static const json::Value document = with_sorted_keys(
        json::parse(replace_all(replace_all(embedded::catalog_text, "{websiteUrl}", product::website_url),
                                "{docsBaseUrl}", product::docs_base_url))
            .value());
    return document;
}

std::string_view text_of(const json::Value& record, std::string_view key) {
    return record.at(key).as_string();
}

const json::Array& prompts() {
    return catalog().at("prompts").as_array();
}

Result<std::string> fill_template(const json::Value& prompt, const json::Value& arguments) {
    std::string text(text_of(prompt, "template"));
    for (const json::Value& declared : prompt.at("arguments").as_array()) {
        const std::string_view name = text_of(declared, "name");
        // A blank value counts as not given, so it fails a required argument just as a missing one
        // does. Arguments that the prompt does not declare are never looked at.
        const auto given = non_blank(json::as_text(json::member(arguments, name)));
        if (!given && declared.at("required").as_bool()) {
            return fail("missing required prompt argument '{}' for prompt '{}'", name, text_of(prompt, "name"));
        }
        // An optional mount_point left out turns {{mount_point}} into /, while any other optional
        // argument left out leaves nothing in its place.
        text = replace_all(text, "{{" + std::string(name) + "}}", given.value_or(name == "mount_point" ? "/" : ""));
    }
    return text;
}

}  // namespace

const json::Array& catalog_tools() {
    return catalog().at("tools").as_array();
}

json::Array catalog_prompt_list() {
    // A copy, because the erasing below must not touch the shared document: fill_template still
    // needs each template.
    json::Array descriptors = prompts();
    for (json::Value& descriptor : descriptors) {
        descriptor.as_object().erase("template");
        descriptor.as_object().erase("titleEn");
    }
    return descriptors;
}

const json::Value& catalog_server() {
    return catalog().at("server");
}

std::string_view catalog_server_name() {
    return text_of(catalog_server(), "name");
}

std::string_view catalog_instructions() {
    return text_of(catalog(), "instructions");
}

std::optional<std::string_view> catalog_common_error(std::string_view code) {
    return json::as_text(json::member(catalog().at("commonErrors"), code));
}

std::string_view catalog_default_protocol_version() {
    return text_of(catalog().at("server"), "defaultProtocolVersion");
}

const json::Array& catalog_supported_protocol_versions() {
    return catalog().at("server").at("supportedProtocolVersions").as_array();
}

std::string_view negotiate_protocol_version(std::string_view requested) {
    for (const json::Value& version : catalog_supported_protocol_versions()) {
        // Gives back the catalogue's own text rather than the caller's, so the view outlives the
        // request.
        if (json::as_text(version) == trim(requested)) return version.as_string();
    }
    return catalog_default_protocol_version();
}

Result<json::Value> render_prompt(std::string_view name, const json::Value& arguments) {
    const auto* prompt =
        std::ranges::find(prompts(), name, [](const json::Value& record) { return text_of(record, "name"); });
    if (prompt == prompts().end())
        return fail("unknown prompt '{}'. Call prompts/list to see available prompts.", name);
    const std::string text = TRY(fill_template(*prompt, arguments));
    json::Array messages;
    messages.push_back(json::Object{{"role", "user"}, {"content", json::Object{{"type", "text"}, {"text", text}}}});
    return json::Object{{"description", prompt->at("description")}, {"messages", std::move(messages)}};
}

}  // namespace tessaron::mcp
