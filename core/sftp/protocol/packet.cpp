/*
 * Builds outgoing SFTP packets in one string and takes incoming ones apart. A `Request` appends
 * its fields behind a nine-byte header, whose length and id `finish` fills in last. In the other
 * direction `PacketSplitter` gathers bytes over as many calls as it takes, `Reply::expect` sorts
 * out failures, and `FieldReader` then cuts off fields in wire order, each through the bounds
 * check in `take`.
 */
#include "sftp/protocol/packet.h"

#include "sftp/protocol/error.h"

namespace tessaron::sftp {
namespace {

enum AttributeFlag : uint32_t {
    has_size = 0x1,
    has_owner = 0x2,
    has_permissions = 0x4,
    has_times = 0x8,
    has_extensions = 0x80000000,
};

constexpr size_t type_and_id_size = 5;

uint64_t big_endian(std::string_view bytes) {
    uint64_t number = 0;
    for (const unsigned char byte : bytes) number = number << 8 | byte;
    return number;
}

void store_big_endian(char* place, uint32_t number) {
    for (int shift = 24; shift >= 0; shift -= 8) *place++ = static_cast<char>(number >> shift);
}

/// Moves bytes from the front of `input` until `part` has `size` of them.
bool fill(std::string& part, size_t size, std::string_view& input) {
    // `part` never grows past `size`, so the subtraction cannot wrap. With too little input,
    // `part` keeps what came and the next call goes on from there.
    const std::string_view piece = input.substr(0, size - part.size());
    part.append(piece);
    input.remove_prefix(piece.size());
    return part.size() == size;
}

}  // namespace

std::string Request::finish(uint32_t id) && {
    // The length does not count its own four bytes: a request of 9 bytes says 5.
    store_big_endian(&bytes_[0], static_cast<uint32_t>(bytes_.size() - 4));
    store_big_endian(&bytes_[5], id);
    return std::move(bytes_);
}

void Request::add(uint32_t number) {
    bytes_.append(4, '\0');
    store_big_endian(&bytes_[bytes_.size() - 4], number);
}

void Request::add(uint64_t number) {
    add(static_cast<uint32_t>(number >> 32));
    add(static_cast<uint32_t>(number));
}

void Request::add(std::string_view text) {
    add(static_cast<uint32_t>(text.size()));
    bytes_.append(text);
}

void Request::add(const Attributes& attributes) {
    // The one flag promises both numbers, so an owner with only one of them is left out
    // altogether.
    const bool owner = attributes.user_id && attributes.group_id;
    add((attributes.size ? has_size : 0u) | (owner ? has_owner : 0u) | (attributes.permissions ? has_permissions : 0u));
    if (attributes.size) add(*attributes.size);
    if (owner) {
        add(*attributes.user_id);
        add(*attributes.group_id);
    }
    if (attributes.permissions) add(*attributes.permissions);
}

Result<std::string_view> FieldReader::take(size_t size) {
    // Checked first because `substr` would quietly return a shorter piece. This also stops a text
    // whose length field claims more than the packet holds.
    if (size > rest_.size()) return fail(status_error(Status::bad_message, "malformed SFTP reply"));
    const std::string_view taken = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return taken;
}

Result<uint32_t> FieldReader::u32() {
    return static_cast<uint32_t>(big_endian(TRY(take(4))));
}

Result<uint64_t> FieldReader::u64() {
    return big_endian(TRY(take(8)));
}

Result<std::string_view> FieldReader::text() {
    return take(TRY(u32()));
}

Result<Attributes> FieldReader::attributes() {
    Attributes attributes;
    const uint32_t flags = TRY(u32());
    if (flags & has_size) attributes.size = TRY(u64());
    if (flags & has_owner) {
        attributes.user_id = TRY(u32());
        attributes.group_id = TRY(u32());
    }
    if (flags & has_permissions) attributes.permissions = TRY(u32());
    if (flags & has_times) {
        TRY(u32());  // last access
        attributes.modified = TRY(u32());
    }
    if (flags & has_extensions) {
        // Each extension is a pair of texts, so a count of 3 skips six. The doubling needs 64
        // bits, and an absurd count fails as soon as the bytes run out.
        for (uint64_t texts = uint64_t{2} * TRY(u32()); texts > 0; --texts) TRY(text());
    }
    return attributes;
}

uint32_t Reply::id() const {
    return static_cast<uint32_t>(big_endian(std::string_view(bytes_).substr(1, 4)));
}

Result<FieldReader> Reply::expect(PacketType expected) const {
    FieldReader fields(std::string_view(bytes_).substr(type_and_id_size));
    // A status can come in place of any other reply, so it is examined before the type. An "ok"
    // passes only where a status was expected.
    if (type() == PacketType::status) {
        const auto status = static_cast<Status>(TRY(fields.u32()));
        if (status != Status::ok) return fail(status_error(status, fields.text().value_or("")));
    }
    if (type() != expected) return fail(status_error(Status::bad_message, "unexpected SFTP reply"));
    return fields;
}

Result<std::optional<Reply>> PacketSplitter::next(std::string_view& input) {
    if (!fill(length_, 4, input)) return std::nullopt;
    const size_t length = big_endian(length_);
    // Checked before `reserve`, so the peer cannot demand a huge buffer. The lower bound
    // guarantees the type and id that `Reply` reads without checking. After a failure `length_`
    // stays, and later calls fail too.
    if (length < type_and_id_size || length > longest_packet) return fail("invalid SFTP packet length {}", length);

    body_.reserve(length);
    if (!fill(body_, length, input)) return std::nullopt;
    // Cleared only once the body is whole: until then a full `length_` lets the next call go
    // straight on with the body.
    length_.clear();
    return Reply(std::exchange(body_, {}));
}

}  // namespace tessaron::sftp
