/*
 * Turns a loopback URL, or the runtime file of the desktop program, into an endpoint, and opens
 * connections to it that are checked before anything is sent. Parsing settles host and path
 * without touching the network; connecting dials and then asks the platform who owns the socket at
 * the other end. Discovery runs both in turn and adds a health probe. Refusals on grounds of trust
 * share one error code, by which callers tell them from ordinary failures to connect.
 */
#include "bridge/desktop_endpoint.h"

#include <array>

#include "base/async.h"
#include "base/text.h"
#include "mcp/runtime_file.h"
#include "net/dial.h"
#include "platform/file.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/tcp_listener.h"
#include "storage/file_names.h"

namespace tessaron::bridge {
namespace {

// Applied twice in discovery, once to connecting and once to reading the answer, so the two
// together may take up to 1.2 s.
constexpr Duration probe_limit = 600ms;

/// The port is empty when there is none.
std::pair<std::string_view, std::string_view> host_and_port(std::string_view authority) {
    // A bare "[::1]" has colons of its own and would split into "[:" and "1]". With a port,
    // "[::1]:8080" ends in a digit and splits at its last colon into "[::1]" and "8080".
    if (authority.ends_with(']')) return {authority, ""};
    return split_last(authority, ":").value_or(std::pair(authority, ""));
}

// is_untrusted_endpoint looks at this code alone, so a refusal built without it would pass for a
// plain connection failure.
Failure untrusted(std::string reason) {
    return fail(CoreError(std::move(reason), std::make_error_code(std::errc::permission_denied)));
}

/// The peer of a connection is the listener that took it.
Result<void> check_listener(const net::SocketStream& stream, std::optional<uint32_t> process_id) {
    if (process_id && !platform::is_process_alive(*process_id)) {
        return untrusted(
            fmt::format("the desktop program that wrote mcp-runtime.json (process {}) has ended", *process_id));
    }
    const auto peer = stream.peer_address();
    const auto local = stream.local_address();
    if (!peer || !local) {
        return untrusted("cannot tell which listener took the connection: " +
                         (peer ? local.error() : peer.error()).chain());
    }
    const std::string where = net::authority(peer->first, peer->second);
    // The socket that took this very connection, whoever else listens on the port.
    const auto owner = platform::tcp_peer_owner(local->first, local->second, peer->first, peer->second);
    // An owner that cannot be determined counts as a refusal, as does a missing address above:
    // doubt never lets the connection through.
    if (!owner) return untrusted(fmt::format("cannot tell who listens on {}: {}", where, owner.error().message()));
    switch (*owner) {
        case platform::ListenerOwner::calling_user: return ok();
        case platform::ListenerOwner::other_user:
            return untrusted(fmt::format("the listener on {} belongs to another user of this system", where));
        case platform::ListenerOwner::nobody: break;
    }
    return untrusted(fmt::format("no listener of this user on {}", where));
}

}  // namespace

bool is_untrusted_endpoint(const CoreError& error) {
    return error.code() == std::errc::permission_denied;
}

std::string untrusted_endpoint_remark(const CoreError& error) {
    return fmt::format(
        "Tessaron desktop is not currently running: not sending the token to the endpoint in "
        "mcp-runtime.json, because {}",
        error.chain());
}

Result<DesktopEndpoint> DesktopEndpoint::parse(std::string_view url, std::string token) {
    // Shared by two refusals: a scheme other than http, and a host that is not loopback.
    const Failure unsupported = fail("only http:// loopback MCP URLs are supported: '{}'", url);
    constexpr std::string_view scheme = "http://";
    if (!trim(url).starts_with(scheme)) return unsupported;
    const std::string_view rest = trim(url).substr(scheme.size());
    const std::string_view authority = rest.substr(0, rest.find('/'));
    if (authority.empty()) return fail("missing host:port in URL '{}'", url);
    if (!mcp::is_loopback_host(host_and_port(authority).first)) return unsupported;
    const std::string_view path = rest.substr(authority.size());
    return DesktopEndpoint{std::string(url), std::string(authority), std::string(path.empty() ? "/mcp" : path),
                           std::move(token), std::nullopt};
}

Task<net::SocketStream> DesktopEndpoint::connect() const {
    const auto [host, port_text] = host_and_port(authority);
    const auto port = parse_number<uint16_t>(port_text);
    if (!port) co_return fail("invalid socket address");
    net::SocketStream stream = CO_TRY(co_await net::dial(std::string(mcp::bare_host(host)), *port));
    // Must come before the stream is handed out, since callers write the token to it straight
    // away.
    CO_TRY(check_listener(stream, process_id));
    co_return stream;
}

bool is_desktop_installed(const Path& data_dir) {
    return platform::path_exists(data_dir / hosts_file) || platform::path_exists(data_dir / settings_file) ||
           platform::path_exists(mcp::runtime_file_path(data_dir));
}

Task<DesktopEndpoint> discover_desktop_runtime(const Path& data_dir) {
    const std::string text = CO_TRY(platform::read_file(mcp::runtime_file_path(data_dir)));
    const auto runtime = CO_TRY(json::from_text<mcp::McpRuntimeDiscovery>(text));
    DesktopEndpoint endpoint = CO_TRY(DesktopEndpoint::parse(runtime.url, runtime.token));
    // Set before connect(), which reads it to check that the process still runs.
    endpoint.process_id = runtime.pid;

    net::SocketStream stream = CO_TRY(co_await with_timeout(probe_limit, endpoint.connect()));
    // The probe carries no token. Its connection serves for this one question; later messages
    // connect, and are checked, anew.
    const std::string probe =
        fmt::format("GET /health HTTP/1.1\r\nHost: {}\r\nConnection: close\r\n\r\n", endpoint.authority);
    CO_TRY(co_await stream.write(probe));
    std::array<char, 512> answer;
    const size_t size = CO_TRY(co_await with_timeout(probe_limit, stream.read(answer)));
    if (!std::string_view(answer.data(), size).starts_with("HTTP/1.1 200")) co_return fail("not healthy");
    co_return endpoint;
}

}  // namespace tessaron::bridge
