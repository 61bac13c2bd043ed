/*
 * Parses and resolves URLs with libcurl's own parser, the library that also carries out the
 * transfers. Both parse and resolve go through walk, which feeds its steps to one handle and then
 * takes the resulting URL apart.
 */
#include "http/url.h"

#include <memory>

#include "base/text.h"
#include "http/curl_api.h"

namespace tessaron::http {
namespace {

std::string part_of(const CurlApi& curl, CURLU* url, CURLUPart part, unsigned flags = 0) {
    char* text = nullptr;
    curl.url_get(url, part, &text, flags);
    // libcurl allocated the text, so its own function must free it; that happens after the return
    // value has been copied. A part that is absent gives an empty string.
    const std::unique_ptr<char, decltype(curl.free)> owned(text, curl.free);
    return text ? text : "";
}

/// Each step is read relative to the one before.
Result<Url> walk(std::initializer_list<const std::string*> steps) {
    const CurlApi& curl = *TRY(curl_api());
    const std::unique_ptr<CURLU, decltype(curl.url_cleanup)> handle(curl.url(), curl.url_cleanup);
    for (const std::string* step : steps) {
        // c_str would end at the NUL, and the rest of the text would be dropped unnoticed.
        if (step->contains('\0')) return fail("invalid URL");
        // A handle that already holds a URL resolves the next one against it: with the path /a/b
        // held, the step c gives /a/c.
        const CURLUcode code =
            curl.url_set(handle.get(), CURLUPART_URL, step->c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE);
        if (code != CURLUE_OK) return fail("invalid URL: {}", curl.url_strerror(code));
    }
    // Without a port in the text the scheme's default is used, such as 443 for https; 0 stands for
    // one that cannot be read.
    Url url{
        .text = part_of(curl, handle.get(), CURLUPART_URL),
        .scheme = part_of(curl, handle.get(), CURLUPART_SCHEME),
        .host = ascii_lower(part_of(curl, handle.get(), CURLUPART_HOST)),
        .port = parse_number<uint16_t>(part_of(curl, handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT)).value_or(0),
        .path = part_of(curl, handle.get(), CURLUPART_PATH),
    };
    // Judged on the final result, so a redirect to another scheme is refused just as a direct
    // request is.
    if (url.scheme != "http" && url.scheme != "https") return fail("invalid URL: only http and https are supported");
    return url;
}

}  // namespace

Result<Url> Url::parse(const std::string& text) {
    return walk({&text});
}

Result<Url> Url::resolve(const std::string& reference) const {
    return walk({&text, &reference});
}

}  // namespace tessaron::http
