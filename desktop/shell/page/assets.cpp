/*
 * Looks up an embedded file under a series of candidate paths and decompresses the first that is
 * intact.
 */
#include "page/assets.h"

#include <brotli/decode.h>

#include <algorithm>

namespace tessaron {
namespace {

std::optional<Asset> decompress(const CompressedAsset& stored) {
    std::string bytes(stored.size, '\0');
    // Goes in as the room in the buffer, comes back as the bytes written.
    size_t size = bytes.size();
    const auto outcome =
        BrotliDecoderDecompress(stored.brotli.size(), reinterpret_cast<const uint8_t*>(stored.brotli.data()), &size,
                                reinterpret_cast<uint8_t*>(bytes.data()));
    // Longer content fails for lack of room; shorter content is caught by the size.
    if (outcome != BROTLI_DECODER_RESULT_SUCCESS || size != stored.size) return std::nullopt;
    return Asset{stored.content_type, std::move(bytes)};
}

}  // namespace

std::optional<Asset> find_asset(std::span<const CompressedAsset> assets, std::string_view path) {
    const std::string asked(path);
    const std::string page = "/index.html";
    // For /b: /b, /b.html, /b/index.html, /index.html.
    for (const std::string& candidate : {asked, asked + ".html", asked + page, page}) {
        const auto stored = std::ranges::find(assets, candidate, &CompressedAsset::path);
        if (stored == assets.end()) continue;
        if (auto asset = decompress(*stored)) return asset;
    }
    return std::nullopt;
}

}  // namespace tessaron
