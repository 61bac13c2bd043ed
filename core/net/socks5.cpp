#include "net/socks5.h"

#include <array>

#include <boost/asio/ip/address.hpp>

#include "base/scope_exit.h"
#include "net/duplex_stream.h"

namespace tessaron::net {
namespace {

using namespace std::string_view_literals;

constexpr uint8_t version = 5;
constexpr size_t longest_field = 255;
enum Method : uint8_t { no_login = 0, password_login = 2, no_method = 0xFF };
enum AddressType : uint8_t { ipv4 = 1, domain_name = 3, ipv6 = 4 };

template <size_t size>
Task<std::array<uint8_t, size>> receive(ByteStream& stream) {
    std::array<char, size> bytes;
    CO_TRY(co_await read_exactly(stream, bytes));
    co_return std::bit_cast<std::array<uint8_t, size>>(bytes);
}

void append_field(std::string& message, std::string_view field) {
    message += static_cast<char>(field.size());
    message += field;
}

Task<void> log_in(ByteStream& stream, const ProxyConfig& proxy) {
    const std::string username = proxy.username.value_or("");
    if (username.size() > longest_field || proxy.password.size() > longest_field) {
        co_return fail("SOCKS5 username/password exceeds 255 bytes");
    }
    std::string message = "\x01";
    const ScopeExit wipe([&] { platform::wipe(message); });
    append_field(message, username);
    append_field(message, proxy.password);
    CO_TRY(co_await stream.write(message));
    const auto reply = CO_TRY(co_await receive<2>(stream));
    if (reply[1] != 0) co_return fail("SOCKS5 proxy authentication failed");
    co_return ok();
}

Task<void> greet(ByteStream& stream, const ProxyConfig& proxy) {
    CO_TRY(co_await stream.write(proxy.username ? "\x05\x02\x00\x02"sv : "\x05\x01\x00"sv));
    const auto [their_version, method] = CO_TRY(co_await receive<2>(stream));
    if (their_version != version) co_return fail("unexpected SOCKS5 version {}", their_version);
    switch (method) {
        case no_login: co_return ok();
        case password_login: co_return co_await log_in(stream, proxy);
        case no_method: co_return fail("SOCKS5 proxy rejected authentication methods");
        default: co_return fail("unsupported SOCKS5 auth method {}", method);
    }
}

Result<std::string> connect_request(std::string_view host, uint16_t port) {
    std::string request("\x05\x01\x00"sv);
    const auto append_address = [&](AddressType type, const auto& bytes) {
        request += static_cast<char>(type);
        request.append(bytes.begin(), bytes.end());
    };
    boost::system::error_code is_name;
    const auto address = asio::ip::make_address(host, is_name);
    if (is_name) {
        if (host.empty() || host.size() > longest_field) return fail("invalid target host length for SOCKS5");
        request += static_cast<char>(domain_name);
        append_field(request, host);
    } else if (address.is_v4()) {
        append_address(ipv4, address.to_v4().to_bytes());
    } else {
        append_address(ipv6, address.to_v6().to_bytes());
    }
    request += {static_cast<char>(port >> 8), static_cast<char>(port)};
    return request;
}

Task<size_t> address_size(ByteStream& stream, uint8_t type) {
    if (type == ipv4) co_return 4;
    if (type == ipv6) co_return 16;
    if (type != domain_name) co_return fail("invalid SOCKS5 reply ATYP {}", type);
    const auto [length] = CO_TRY(co_await receive<1>(stream));
    co_return length;
}

}  // namespace

Task<void> socks5_connect(ByteStream& stream, const ProxyConfig& proxy, std::string_view host, uint16_t port) {
    CO_TRY(co_await greet(stream, proxy));
    const std::string request = CO_TRY(connect_request(host, port));
    CO_TRY(co_await stream.write(request));
    const auto [their_version, code, reserved, type] = CO_TRY(co_await receive<4>(stream));
    if (their_version != version || code != 0) co_return fail("SOCKS5 proxy connect failed with code {}", code);
    const size_t size = CO_TRY(co_await address_size(stream, type));
    std::string bound_address(size + sizeof(port), '\0');
    co_return co_await read_exactly(stream, bound_address);
}

}  // namespace tessaron::net
