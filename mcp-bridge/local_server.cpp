#include "bridge/local_server.h"

#include "base/async.h"
#include "base/record.h"
#include "bridge/refusals.h"
#include "mcp/dispatch.h"
#include "session/core.h"
#include "session/session_registry.h"

namespace tessaron::bridge {

Result<std::unique_ptr<LocalServer>> LocalServer::open(const Path& data_dir) {
    return std::make_unique<LocalServer>(TRY(TessaronCore::create(data_dir)));
}

LocalServer::LocalServer(std::unique_ptr<TessaronCore> core) : core_(std::move(core)), service_(*core_, {}) {}

LocalServer::~LocalServer() {
    if (closed_) return;
    block_on(core_->shutdown());
    stop_runtime();
}

bool LocalServer::is_idle() {
    return core_->sessions().ids().empty();
}

Async<> LocalServer::close() {
    co_await core_->shutdown();
    closed_ = true;
}

Async<Reply> LocalServer::answer(std::string_view text, const json::Value& message, const Notify& notify) {
    const mcp::JsonRpcRequest request(message);
    if (request.method == "tools/call" || request.method == "resources/read") {
        // A host may have been denied since the last call. Settings that cannot be read allow nothing.
        const auto reloaded = co_await blocking([&] { return follow_other_writers(core_->storage()); });
        if (!reloaded) co_return local_vault_failure_reply(request, reloaded.error());
    }
    const mcp::McpNotify progress = [&notify](json::Value notification) { notify(json::to_text(notification)); };
    const auto reply = co_await mcp::mcp_handle_request(service_, message, {}, notify ? progress : mcp::McpNotify());
    if (!reply) co_return std::nullopt;
    co_return mcp::reply_text(*reply, mcp::id_as_written(text));
}

Result<void> run_standalone_mode(const Path& data_dir) {
    remark(fmt::format("starting standalone stdio MCP server (data_dir={})", data_dir));
    auto opened = LocalServer::open(data_dir);
    if (!opened && is_folder_in_use(opened.error())) {
        return fail(opened.error().context(
            "cannot serve standalone; without --standalone, tessaron-mcp reaches the program that holds the folder "
            "when its MCP server is on (Settings -> AI / MCP)"));
    }
    const auto server = TRY(std::move(opened));
    return serve_standard_input([&](std::string_view line, const Notify& notify) -> Task<Reply> {
        const auto message = json::parse(line);
        if (!message) co_return to_reply(mcp::jsonrpc_parse_error(message.error()));
        co_return co_await server->answer(line, *message, notify);
    });
}

}  // namespace tessaron::bridge
