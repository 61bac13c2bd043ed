#include "sftp/remote_digest.h"

#include <fmt/format.h>

#include "base/async.h"
#include "base/base64.h"
#include "base/log.h"
#include "crypto/digest.h"

namespace tessaron::sftp {
namespace {

constexpr std::string_view marker = "tessaron-sha256 ";
constexpr std::string_view no_tool = "tessaron-sha256-none";
constexpr std::string_view not_a_file = "tessaron-sha256-not-a-file";
constexpr size_t local_piece = 1024 * 1024;
/// Hashing runs at hundreds of MB/s; a slow disk or a busy server gets far more than that needs.
constexpr uint64_t slowest_bytes_per_second = 8 * 1024 * 1024;
constexpr Duration least_limit = 30s;

std::string shell_quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string_view("'\\''") : std::string_view(&c, 1);
    return quoted + "'";
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string digest_script(std::string_view path, uint64_t offset, uint64_t length) {
    // Read by `sh` itself, never by the account's login shell; the path is one quoted word. `head -c` stops at the
    // length even while the file grows, and the tool reads only what it passes on. openssl comes first: it is the one
    // that uses the processor's own SHA instructions, several times faster than the others here.
    return fmt::format(
        "p={}\n"
        "if [ -h \"$p\" ] || [ ! -f \"$p\" ]; then echo '{}'; exit 0; fi\n"
        "if command -v openssl >/dev/null 2>&1; then t='openssl dgst -sha256 -r'\n"
        "elif command -v sha256sum >/dev/null 2>&1; then t='sha256sum'\n"
        "elif command -v shasum >/dev/null 2>&1; then t='shasum -a 256'\n"
        "else echo '{}'; exit 0; fi\n"
        "s=$({}head -c {} | $t) || exit 0\n"
        "set -- $s\n"
        "echo \"{}$1\"\n",
        shell_quoted(path), not_a_file, no_tool,
        offset == 0 ? std::string("< \"$p\" ") : fmt::format("tail -c +{} < \"$p\" | ", offset + 1), length, marker);
}

std::optional<std::string> read_digest_line(std::string_view output) {
    if (!output.starts_with(marker)) return std::nullopt;
    output.remove_prefix(marker.size());
    if (output.ends_with('\n')) output.remove_suffix(1);
    if (output.size() != 64) return std::nullopt;
    std::string digest;
    for (size_t i = 0; i < output.size(); i += 2) {
        const int high = hex_value(output[i]);
        const int low = hex_value(output[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest += static_cast<char>(high * 16 + low);
    }
    return digest;
}

Task<std::optional<std::string>> RemoteDigest::sha256(std::string path, uint64_t offset, uint64_t length) {
    if (!may_answer()) co_return std::optional<std::string>();
    const Semaphore::Permit permit = CO_TRY(co_await turn_.acquire());
    const Duration limit = least_limit + std::chrono::seconds(length / slowest_bytes_per_second);
    const Result<std::string> output = co_await run_(digest_script(path, offset, length), limit);
    if (!output) {
        // A channel refused, or a slow answer, says nothing of what the server could do another time.
        if (output.error().is_cancelled()) co_return fail(output.error());
        log_info("tessaron_core::sftp", "no digest of '{}' from the server: {}", path, output.error());
        co_return std::optional<std::string>();
    }
    std::optional<std::string> digest = read_digest_line(*output);
    if (digest) {
        can_answer_ = Answer::yes;
    } else if (!output->starts_with(not_a_file)) {
        // No tool, a server that runs no commands, or one that answers all of them with a text of its own.
        can_answer_ = Answer::no;
    }
    co_return digest;
}

Result<std::string> local_sha256(const platform::File& file, uint64_t length) {
    Sha256 hash;
    std::string buffer(local_piece, '\0');
    for (uint64_t offset = 0; offset < length;) {
        const size_t wanted = static_cast<size_t>(std::min<uint64_t>(local_piece, length - offset));
        const size_t read =
            TRY(with_context(file.read_at(offset, {buffer.data(), wanted}), "failed reading '{}'", file.path()));
        hash.update({buffer.data(), read});
        if (read < wanted) break;
        offset += read;
    }
    return hash.finish();
}

Task<std::optional<bool>> same_start(RemoteDigest& digest, const platform::File& local, std::string remote,
                                     uint64_t length) {
    if (!digest.may_answer()) co_return std::optional<bool>();
    std::optional<std::string> theirs;
    std::string ours;
    const auto remote_side = [&]() -> Task<void> {
        theirs = CO_TRY(co_await digest.sha256(std::move(remote), length));
        co_return ok();
    };
    const auto local_side = [&]() -> Task<void> {
        ours = CO_TRY(co_await blocking([&] { return local_sha256(local, length); }));
        co_return ok();
    };
    // Side by side: each reads the same amount.
    CO_TRY(co_await when_both(remote_side(), local_side()));
    if (!theirs) co_return std::optional<bool>();
    co_return *theirs == ours;
}

}  // namespace tessaron::sftp
