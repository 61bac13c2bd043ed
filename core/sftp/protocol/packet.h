#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

// The wire format of SFTP version 3 (draft-ietf-secsh-filexfer-02).

namespace tessaron::sftp {

enum class PacketType : uint8_t {
    init = 1,
    version,
    open,
    close,
    read,
    write,
    lstat,
    fstat,
    setstat,
    fsetstat,
    opendir,
    readdir,
    remove,
    mkdir,
    rmdir,
    realpath,
    stat,
    rename,
    readlink,
    status = 101,
    handle,
    data,
    name,
    attrs,
    extended = 200,
    extended_reply,
};

/// No reply may be longer. Four times what OpenSSH would send.
inline constexpr size_t longest_packet = 1024 * 1024;

enum class EntryKind : uint32_t { unknown = 0, fifo = 0x1000, directory = 0x4000, regular = 0x8000, symlink = 0xA000 };

struct Attributes {
    std::optional<uint64_t> size;
    std::optional<uint32_t> user_id;
    std::optional<uint32_t> group_id;
    std::optional<uint32_t> permissions;
    std::optional<uint32_t> modified;  ///< Seconds since 1970.

    EntryKind kind() const { return static_cast<EntryKind>(permissions.value_or(0) & 0xF000); }
    bool is_directory() const { return kind() == EntryKind::directory; }
    bool is_symlink() const { return kind() == EntryKind::symlink; }
};

/// A packet being built: its length, type and id, and then the fields.
class Request {
public:
    template <class... Fields>
    explicit Request(PacketType type, const Fields&... fields) : bytes_(header_size, '\0') {
        bytes_[4] = static_cast<char>(type);
        (add(fields), ...);
    }

    PacketType type() const { return static_cast<PacketType>(bytes_[4]); }

    /// The bytes to send. INIT carries its version where the others have their id.
    std::string finish(uint32_t id) &&;

private:
    static constexpr size_t header_size = 9;

    void add(uint32_t number);
    void add(uint64_t number);
    void add(std::string_view text);
    /// Only the size, the owner (both of its numbers, or neither) and the permissions are ever set.
    void add(const Attributes& attributes);

    std::string bytes_;
};

/// Takes fields off the front of a packet. One that reaches past the end is an error.
class FieldReader {
public:
    explicit FieldReader(std::string_view bytes) : rest_(bytes) {}

    Result<uint32_t> u32();
    Result<uint64_t> u64();
    Result<std::string_view> text();
    Result<Attributes> attributes();

    bool at_end() const { return rest_.empty(); }

private:
    Result<std::string_view> take(size_t size);

    std::string_view rest_;
};

/// A packet from the server.
class Reply {
public:
    /// `bytes` are the type, the id and the fields.
    explicit Reply(std::string bytes) : bytes_(std::move(bytes)) {}

    PacketType type() const { return static_cast<PacketType>(bytes_[0]); }
    /// In VERSION, the version.
    uint32_t id() const;
    size_t size() const { return bytes_.size(); }

    /// The fields, which live as long as the reply. A status other than "ok" and a reply of another type are errors.
    Result<FieldReader> expect(PacketType expected) const;

private:
    std::string bytes_;
};

/// Cuts a stream of bytes into packets.
class PacketSplitter {
public:
    /// Takes bytes off the front of `input` until a packet is whole. An impossible length is an error.
    Result<std::optional<Reply>> next(std::string_view& input);

private:
    std::string length_;
    std::string body_;
};

}  // namespace tessaron::sftp
