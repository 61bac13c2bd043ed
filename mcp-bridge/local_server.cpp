#include "bridge/local_server.h"

#include "base/async.h"
#include "base/record.h"
#include "base/semaphore.h"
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

namespace {

Result<std::unique_ptr<LocalServer>> open_standalone(const Path& data_dir) {
    auto opened = LocalServer::open(data_dir);
    if (!opened && is_folder_in_use(opened.error())) {
        return fail(opened.error().context(
            "cannot serve standalone; without --standalone, tessaron-mcp reaches the program that holds the folder "
            "when its MCP server is on (Settings -> AI / MCP)"));
    }
    return opened;
}

/// Holds the data folder only while a call runs or a session is open, as the automatic mode does, so that the
/// desktop program can start on it between calls. Calls run side by side.
class StandaloneServer {
public:
    StandaloneServer(Path data_dir, std::unique_ptr<LocalServer> server)
        : data_dir_(std::move(data_dir)), server_(std::move(server)) {}

    Async<> let_go_if_idle() {
        const auto permit = co_await opening_.acquire();
        if (server_ && calls_ == 0 && server_->is_idle()) {
            co_await server_->close();
            server_.reset();
        }
    }

    Async<Reply> answer(std::string_view text, const json::Value& message, const Notify& notify) {
        const mcp::JsonRpcRequest request(message);
        {
            const auto permit = co_await opening_.acquire();
            if (!permit) co_return std::nullopt;  // only when cancelled
            // A cancellation is for a call that runs, which holds the server open.
            if (!server_ && request.is_notification()) co_return std::nullopt;
            if (!server_) {
                auto opened = co_await blocking([&] { return open_standalone(data_dir_); });
                if (!opened) co_return local_vault_failure_reply(request, opened.error());
                server_ = *std::move(opened);
            }
            ++calls_;
        }
        Reply reply = co_await server_->answer(text, message, notify);
        {
            const auto permit = co_await opening_.acquire();
            --calls_;
        }
        co_await let_go_if_idle();
        co_return reply;
    }

private:
    const Path data_dir_;
    Semaphore opening_;
    std::unique_ptr<LocalServer> server_;
    size_t calls_ = 0;
};

}  // namespace

Result<void> run_standalone_mode(const Path& data_dir) {
    remark(fmt::format("starting standalone stdio MCP server (data_dir={})", data_dir));
    // Opened at the start, so that a folder that cannot be served is told at once, and let go of until a call comes:
    // a bridge that nobody calls keeps no desktop program from starting on the folder.
    StandaloneServer server(data_dir, TRY(open_standalone(data_dir)));
    block_on(server.let_go_if_idle());
    remark("the data folder is held only while a call runs or a session is open");
    return serve_standard_input([&](std::string_view line, const Notify& notify) -> Task<Reply> {
        const auto message = json::parse(line);
        if (!message) co_return to_reply(mcp::jsonrpc_parse_error(message.error()));
        co_return co_await server.answer(line, *message, notify);
    });
}

}  // namespace tessaron::bridge
