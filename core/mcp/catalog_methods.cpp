/*
 * Answers JSON-RPC methods from the catalogue alone, comparing the method name with each in turn.
 * The replies to initialize and server/discover start from the same description and differ in the
 * versions they add: the first names the one agreed, the second lists what is on offer. No state
 * is kept here; the dispatcher notes who the client is before it calls in.
 */
#include "mcp/catalog_methods.h"

#include "base/product.h"
#include "mcp/catalog.h"

namespace tessaron::mcp {
namespace {

json::Object server_description() {
    // The tools and prompts are compiled in, so their lists cannot change while the server runs,
    // and clients are told to expect no notice of it.
    const json::Object capabilities{{"prompts", json::Object{{"listChanged", false}}},
                                    {"resources", json::Object{{"listChanged", false}, {"subscribe", false}}},
                                    {"tools", json::Object{{"listChanged", false}}}};
    return {{"capabilities", capabilities},
            {"instructions", catalog_instructions()},
            {"serverInfo", json::Object{{"name", catalog_server_name()}, {"version", product::version}}}};
}

json::Object initialize(const JsonRpcRequest& request) {
    json::Object result = server_description();
    result["protocolVersion"] = negotiate_protocol_version(request.text_param("protocolVersion"));
    return result;
}

json::Object discover() {
    json::Object result = server_description();
    result["defaultProtocolVersion"] = catalog_default_protocol_version();
    result["supportedProtocolVersions"] = catalog_supported_protocol_versions();
    return result;
}

}  // namespace

std::optional<json::Value> handle_stdio_request(const JsonRpcRequest& request) {
    if (request.method == "ping") return request.reply(json::Object());
    if (request.method == "initialize") return request.reply(initialize(request));
    if (request.method == "tools/list") return request.reply(json::Object{{"tools", catalog_tools()}});
    if (request.method == "prompts/list") return request.reply(json::Object{{"prompts", catalog_prompt_list()}});
    if (request.method == "prompts/get") {
        return request.answer(render_prompt(request.text_param("name"), json::member(request.params, "arguments")));
    }
    if (request.method == "server/discover") return request.reply(discover());
    // Not an error yet: handle_one goes on to the methods that need the service, and refuses the
    // name only if none of those fits.
    return std::nullopt;
}

}  // namespace tessaron::mcp
