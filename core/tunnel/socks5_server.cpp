#include "tunnel/socks5_server.h"

#include <boost/asio/ip/address.hpp>

#include "base/utf8.h"
#include "net/duplex_stream.h"
#include "tunnel/tunnel_records.h"

namespace tessaron {
namespace {

constexpr uint8_t version = 5;
constexpr char no_authentication = 0;
constexpr char no_acceptable_method = '\xFF';
constexpr uint8_t connect_command = 1;

enum AddressType : uint8_t { ipv4 = 1, domain = 3, ipv6 = 4 };

template <size_t count>
Task<std::array<uint8_t, count>> read_numbers(ByteStream& client) {
    std::array<char, count> bytes{};
    CO_TRY(co_await net::read_exactly(client, bytes));
    co_return std::bit_cast<std::array<uint8_t, count>>(bytes);
}

/// A length byte and that many more.
Task<std::string> read_counted(ByteStream& client) {
    const auto [length] = CO_TRY(co_await read_numbers<1>(client));
    std::string bytes(length, '\0');
    CO_TRY(co_await net::read_exactly(client, bytes));
    co_return bytes;
}

/// Tells the client, and gives `reason` unless that fails.
Async<Failure> refuse(ByteStream& client, Socks5Reply reply, Failure reason) {
    CO_TRY(co_await socks5_reply(client, reply));
    co_return reason;
}

Task<void> agree_on_method(ByteStream& client) {
    const auto [spoken] = CO_TRY(co_await read_numbers<1>(client));
    if (spoken != version) co_return fail("invalid SOCKS version {}", spoken);
    const std::string methods = CO_TRY(co_await read_counted(client));
    const bool agreed = methods.contains(no_authentication);
    CO_TRY(co_await client.write(std::string{version, agreed ? no_authentication : no_acceptable_method}));
    if (methods.empty()) co_return fail("SOCKS5 client offered zero auth methods");
    if (!agreed) co_return fail("SOCKS5 client does not support No-Auth (0x00)");
    co_return ok();
}

template <class Address>
Task<std::string> read_address(ByteStream& client) {
    const auto bytes = CO_TRY(co_await read_numbers<sizeof(typename Address::bytes_type)>(client));
    co_return Address(bytes).to_string();
}

Task<std::string> read_domain(ByteStream& client) {
    const std::string name = CO_TRY(co_await read_counted(client));
    if (!is_utf8(name)) co_return fail("non-UTF8 SOCKS5 domain");
    if (is_valid_forward_host(name)) co_return name;
    const Failure reason = name.empty() ? fail("empty SOCKS5 domain") : fail("invalid SOCKS5 domain '{}'", name);
    co_return co_await refuse(client, Socks5Reply::host_unreachable, reason);
}

Task<std::string> read_host(ByteStream& client, uint8_t type) {
    if (type == ipv4) co_return co_await read_address<asio::ip::address_v4>(client);
    if (type == ipv6) co_return co_await read_address<asio::ip::address_v6>(client);
    if (type == domain) co_return co_await read_domain(client);
    co_return co_await refuse(client, Socks5Reply::address_type_not_supported,
                              fail("unsupported SOCKS5 ATYP {}", type));
}

}  // namespace

Task<Socks5Target> socks5_accept_handshake(ByteStream& client) {
    CO_TRY(co_await agree_on_method(client));
    const auto [spoken, command, reserved, address_type] = CO_TRY(co_await read_numbers<4>(client));
    if (spoken != version) co_return fail("invalid SOCKS5 request version {}", spoken);
    if (command != connect_command) {
        co_return co_await refuse(client, Socks5Reply::command_not_supported,
                                  fail("unsupported SOCKS5 command {}", command));
    }
    std::string host = CO_TRY(co_await read_host(client, address_type));
    const auto [high, low] = CO_TRY(co_await read_numbers<2>(client));
    const auto port = static_cast<uint16_t>(high << 8 | low);
    if (port == 0)
        co_return co_await refuse(client, Socks5Reply::host_unreachable, fail("SOCKS5 target port cannot be 0"));
    co_return Socks5Target{std::move(host), port};
}

Task<void> socks5_reply(ByteStream& client, Socks5Reply reply) {
    // The address that the SSH server connects from is not known here.
    co_return co_await client.write(std::string{version, static_cast<char>(reply), 0, ipv4, 0, 0, 0, 0, 0, 0});
}

}  // namespace tessaron
