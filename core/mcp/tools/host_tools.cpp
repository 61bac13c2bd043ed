#include "base/async.h"
#include "base/paths.h"
#include "base/text.h"
#include "base/utf8.h"
#include "mcp/local_places.h"
#include "mcp/resources.h"
#include "mcp/tools/tool.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "session/close_session.h"
#include "session/open_session.h"
#include "session/session_registry.h"
#include "ssh/keys/key_paths.h"
#include "ssh/keys/private_key.h"
#include "storage/filters.h"
#include "storage/host_secrets.h"
#include "storage/host_store.h"

namespace tessaron::mcp {
namespace {

constexpr Duration probe_limit = 10s;

Task<json::Object> list_hosts(const ToolContext& context) {
    const std::string group = context.arguments.text("group").value_or("");
    const std::string query = context.arguments.text("query").value_or("");
    json::Array hosts;
    for (const HostView& host : filter_hosts(list_host_views(context.core.storage()), group, query)) {
        hosts.push_back(host_view_to_mcp_json(host));
    }
    co_return json::Object{{"count", hosts.size()}, {"hosts", hosts}};
}

Task<json::Object> list_sessions(const ToolContext& context) {
    const auto sessions = context.core.sessions().list_active_sessions();
    co_return json::Object{{"count", sessions.size()}, {"sessions", json::to_value(sessions)}};
}

/// What asking a new connection for its home has shown.
enum class HomeProbe { learnt, unknown, one_channel_only };

/// Asks over SFTP, on a channel that stays open for the session's later file calls, and then makes sure that the
/// server lets another channel open beside it: one that allows a single channel (or ends the connection when one
/// closes) would otherwise have none left for commands. The second channel is closed at once.
Async<HomeProbe> probe_home(SshSession& session) {
    const auto ask = [&]() -> Task<std::string> { co_return co_await sftp::home_folder(session.files()); };
    std::ignore = co_await with_timeout(probe_limit, ask());
    // Without an answer no channel is known to be held, and nothing is tried further.
    if (session.files().home.get().empty()) co_return HomeProbe::unknown;
    const auto second = co_await with_timeout(probe_limit, session.connection()->open_subsystem("sftp"));
    co_return second ? HomeProbe::learnt : HomeProbe::one_channel_only;
}

/// A connection that this call opened learns its home, where the server allows. Where it allows a single channel,
/// the connection is given up and made again, so that its one channel is left for what comes next.
Task<TargetSession> connect_learning_home(const ToolContext& context) {
    TargetSession session = CO_TRY(co_await connect_target(context.service, context.target));
    if (!session.ssh || !session.auto_connected) co_return session;
    if (co_await probe_home(*session.ssh) != HomeProbe::one_channel_only) co_return session;
    co_await disconnect_session_core(context.core, session.id);
    session = CO_TRY(co_await connect_target(context.service, context.target));
    session.auto_connected = true;
    if (session.ssh) session.ssh->connection()->note_refused_channel();
    co_return session;
}

Task<json::Object> connect_saved(const ToolContext& context) {
    const TargetSession session = CO_TRY(co_await connect_learning_home(context));
    json::Object result = to_object(session.ssh ? session.ssh->connect_result() : ConnectResult{session.id});
    if (session.ssh) result["homeDir"] = session.ssh->files().home.get();
    result["session"] = session.ssh ? json::to_value(session.ssh->info()) : json::Value();
    co_return result;
}

AuthType adhoc_auth_type(const Arguments& arguments) {
    const auto named = arguments.text("auth_type");
    if (named == "agent") return AuthType::agent;
    return named == "private_key" || arguments.exact_text("private_key_path") ? AuthType::private_key
                                                                              : AuthType::password;
}

/// A key file that an agent names is read by this program, as a file from outside is: never a share, a device or a
/// view of the system, through whatever links it passes, and never one of the program's own files, whose secrets
/// are the user's every login, by whatever name, link or mount it is reached. It is read here, once, through the
/// handle that was judged, and the connection uses those bytes: a link swapped while the user is asked leads the key
/// nowhere else.
Result<Secret> read_adhoc_key(std::string_view path, const Path& data_dir) {
    if (const auto refusal = foreign_path_refusal(path)) return fail("private_key_path {} {}", path, *refusal);
    const Path real = canonical_or_same(ssh::expand_key_path(path));
    if (const auto refusal = foreign_path_refusal(platform::path_to_utf8(real))) {
        return fail("private_key_path {} leads to {}, which {}", path, real, *refusal);
    }
    constexpr std::string_view own = "lies in the program's own data folder, whose files no agent may use";
    if (platform::is_within(real, canonical_or_same(data_dir))) return fail("private_key_path {} {}", path, own);
    auto file = TRY(
        with_context(platform::File::open(real, platform::OpenMode::read), "private_key_path {} cannot be read", path));
    const platform::FileStatus status = TRY(with_context(file.status(), "private_key_path {} cannot be read", path));
    // Anything but a file would not end or not hold a key.
    if (!status.is_file()) return fail("private_key_path {} is not a file", path);
    if (is_own_file(status, data_dir)) return fail("private_key_path {} {}", path, own);
    if (status.size > ssh::largest_key_file) return fail("private_key_path {} is too large for a key file", path);
    std::string text(ssh::largest_key_file + 1, '\0');
    const size_t filled = TRY(with_context(file.read(text), "private_key_path {} cannot be read", path));
    if (filled > ssh::largest_key_file) {
        platform::wipe(text);
        return fail("private_key_path {} is too large for a key file", path);
    }
    text.resize(filled);
    return Secret(std::move(text));
}

Result<QuickConnectRequest> read_adhoc_request(const Arguments& arguments, const Path& data_dir) {
    QuickConnectRequest request;
    request.host = TRY(arguments.required("host"));
    request.username = TRY(arguments.required("username"));
    const uint64_t port = arguments.number("port").value_or(22);
    request.port = port <= UINT16_MAX ? port : 22;
    request.auth_type = adhoc_auth_type(arguments);
    request.password = arguments.exact_text("password");
    request.private_key_path = arguments.text("private_key_path");
    // The path stays to be shown, and to find a certificate beside the key.
    if (request.private_key_path) request.private_key_pem = TRY(read_adhoc_key(*request.private_key_path, data_dir));
    request.passphrase = arguments.exact_text("passphrase");
    request.jump_host_id = arguments.text("jump_host_id");
    request.proxy_url = arguments.text("proxy_url");
    request.keepalive_sec = 15;
    return request;
}

/// It also names what of the user's the connection would use. Whether the jump host may be used is the policy's.
Result<std::string> adhoc_preview(CoreStorage& storage, const QuickConnectRequest& request) {
    std::string preview = fmt::format("ssh_connect {}@{}", request.username, request.host);
    if (request.port != 22) preview += fmt::format("\n[port: {}]", request.port);
    if (request.private_key_path) {
        preview += fmt::format("\n[key: {}]", *request.private_key_path);
    } else if (request.auth_type == AuthType::private_key) {
        preview += "\n[key: ~/.ssh/id_ed25519, id_rsa, id_ecdsa]";
    } else if (request.auth_type == AuthType::agent) {
        preview += "\n[key: SSH agent]";
    }
    // The way there is the agent's too; its credentials are not shown.
    if (const auto proxy = non_blank(text_of(request.proxy_url))) {
        preview += fmt::format("\n[proxy: {}]", peer_text(strip_url_credentials(*proxy).value_or("?"), 200));
    }
    if (!request.jump_host_id) return preview;

    const auto hosts = storage.hosts.read();
    const auto jump = std::ranges::find(*hosts, *request.jump_host_id, &HostConfig::id);
    if (jump == hosts->end()) return fail("host not found: {}", *request.jump_host_id);
    return fmt::format("{}\n[jump host: {}]", preview, jump->name);
}

Task<json::Object> connect_adhoc(const ToolContext& context, QuickConnectRequest request) {
    const ConnectResult result = CO_TRY(co_await open_session(
        context.core, host_config_from_quick_connect(std::move(request)), mcp_host_key_verifier(context.service)));
    context.service.announce_sessions();
    co_return to_object(result);
}

Task<PreparedCall> ssh_connect(const ToolContext& context) {
    if (!context.target.adhoc) co_return co_await as_it_is<connect_saved>(context);
    const QuickConnectRequest request = CO_TRY(
        co_await blocking([&] { return read_adhoc_request(context.arguments, context.core.storage().data_dir); }));
    const std::string preview = CO_TRY(adhoc_preview(context.core.storage(), request));
    co_return PreparedCall{{}, preview, [&context, request] { return connect_adhoc(context, request); }};
}

Task<json::Object> ssh_disconnect(const ToolContext& context) {
    const std::string session_id = CO_TRY(context.arguments.required("session_id"));
    co_await disconnect_session_core(context.core, session_id);
    context.service.announce_sessions();
    co_return json::Object{{"disconnected", true}, {"sessionId", session_id}};
}

constexpr Tool tools[] = {
    {"list_hosts", Addressing::none, as_it_is<list_hosts>, false},
    {"list_sessions", Addressing::none, as_it_is<list_sessions>, false},
    {"ssh_connect", Addressing::host_or_adhoc, ssh_connect, false},
    {"ssh_disconnect", Addressing::any_session, as_it_is<ssh_disconnect>, false},
};

}  // namespace

std::span<const Tool> host_tools() {
    return tools;
}

}  // namespace tessaron::mcp
