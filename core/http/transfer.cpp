/*
 * Carries out one HTTP exchange with libcurl. create configures and starts it; receive_head and
 * then receive_body step the loop until they have something to return. Meanwhile libcurl calls
 * on_header_line and on_body, which fill head_ and unread_ and count down the room left for each.
 * If either refuses its bytes, libcurl ends the transfer, and outcome turns the final code into an
 * error.
 */
#include "http/transfer.h"

#include "base/text.h"
#include "base/utf8.h"
#include "http/url.h"

namespace tessaron::http {
namespace {

using namespace std::string_view_literals;

/// To libcurl 0 means no limit at all.
long milliseconds(Duration limit) {
    // Rounds up and stays at 1 or more: 0.2 ms gives 1, and so does a limit that earlier redirects
    // have already overrun.
    return std::max<long>(std::chrono::ceil<std::chrono::milliseconds>(limit).count(), 1);
}

// Adapts a member function to the plain function pointer that libcurl takes. The member is a
// template argument because such a pointer carries no state; the object arrives as the user
// pointer. libcurl's item size is always 1, so the second number is the byte count.
template <bool (Transfer::*receive)(std::string_view)>
size_t callback(char* bytes, size_t, size_t size, void* transfer) {
    return (static_cast<Transfer*>(transfer)->*receive)({bytes, size}) ? size : CURL_WRITEFUNC_ERROR;
}

bool take_room(size_t& room, size_t size) {
    // Comparing first keeps the unsigned room from wrapping around: 5 bytes into a room of 4 are
    // refused and the room stays 4.
    if (size > room) return false;
    room -= size;
    return true;
}

}  // namespace

void Transfer::FreeList::operator()(curl_slist* list) const {
    // A list was made, so libcurl is there.
    (*curl_api())->slist_free_all(list);
}

Result<std::shared_ptr<Transfer>> Transfer::create(const Request& request, const Options& options) {
    // The object must have its final address before configure, which gives libcurl pointers to it
    // and to its error buffer.
    auto transfer = std::make_shared<Transfer>(options.max_body_size);
    TRY(transfer->configure(request, options));
    TRY(transfer->loop_.start());
    return transfer;
}

Result<void> Transfer::configure(const Request& request, const Options& options) {
    const CurlApi& curl = *TRY(loop_.api());
    const Url url = TRY(Url::parse(request.url));
    for (const Header& header : request.headers) TRY(add_header(header));
    for (const Header& header : request.credentials) TRY(add_header(header));
    // A name with nothing after the colon tells libcurl to leave that header out, so it does not
    // announce a body with Expect: 100-continue and wait for the answer.
    headers_.reset(curl.slist_append(headers_.release(), "Expect:"));

    // easy_setopt is variadic and converts nothing, so each value must already have the type its
    // option reads, hence the explicit long and curl_off_t. libcurl copies the strings, but not
    // the header list or the error buffer, which must outlive the handle.
    const auto set = [&](CURLoption option, auto value) { curl.easy_setopt(loop_.handle(), option, value); };
    set(CURLOPT_URL, url.text.c_str());
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    set(CURLOPT_NOBODY, long{request.method == "HEAD"});
    // The size goes first: libcurl copies that many bytes, whereas without it the copy would end
    // at the first NUL.
    if (request.body) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        set(CURLOPT_COPYPOSTFIELDS, request.body->data());
    }
    set(CURLOPT_HTTPHEADER, headers_.get());
    set(CURLOPT_USERAGENT, options.user_agent.c_str());
    set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
    set(CURLOPT_CONNECTTIMEOUT_MS, milliseconds(options.connect_limit));
    set(CURLOPT_TIMEOUT_MS, milliseconds(options.total_limit));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_QUICK_EXIT, 1L);  // or cancelling would wait for a name lookup
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_ERRORBUFFER, error_text_.data());
    set(CURLOPT_HEADERFUNCTION, callback<&Transfer::on_header_line>);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, callback<&Transfer::on_body>);
    set(CURLOPT_WRITEDATA, this);
    return ok();
}

Result<void> Transfer::add_header(const Header& header) {
    // "name:" alone would tell libcurl to leave the header out.
    const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    // A line break would begin another header and a NUL would cut the line short. The sv suffix
    // keeps the NUL within the set of characters searched for.
    if (line.find_first_of("\r\n\0"sv) != std::string::npos)
        return fail("invalid value for the header {}", header.name);
    headers_.reset(loop_.curl().slist_append(headers_.release(), line.c_str()));
    return ok();
}

bool Transfer::on_header_line(std::string_view line) {
    // Counted before anything else, so interim heads and trailers draw on the same room as the
    // final head.
    if (!take_room(head_room_, line.size())) return false;
    if (head_complete_) return true;  // a trailer
    if (is_blank(line)) {
        long status = 0;
        loop_.curl().easy_getinfo(loop_.handle(), CURLINFO_RESPONSE_CODE, &status);
        head_.status = static_cast<int>(status);
        // An interim response such as 103 also ends with a blank line. Its headers are dropped and
        // the wait goes on, so head_ ends up with those of the final response alone.
        head_complete_ = status >= 200;
        if (!head_complete_) head_.headers.clear();
    } else if (const auto field = split_once(line, ":"); field && !line.starts_with("HTTP/")) {
        head_.headers.push_back({utf8_lossy(field->first), utf8_lossy(trim(field->second))});
    }
    return true;
}

bool Transfer::on_body(std::string_view bytes) {
    // The room is for the whole body, not for what lies unread: reading gives none of it back.
    if (!take_room(body_room_, bytes.size())) return false;
    unread_ += bytes;
    return true;
}

Task<void> Transfer::receive_head() {
    while (!head_complete_ && !loop_.result()) CO_TRY(co_await loop_.step());
    // A complete head counts even if the transfer failed in the same step; the error then comes
    // from receive_body.
    if (head_complete_) co_return ok();
    CO_TRY(outcome());
    co_return fail("the connection ended before the response");
}

Task<std::string> Transfer::receive_body() {
    while (unread_.empty() && !loop_.result()) CO_TRY(co_await loop_.step());
    // Bytes that did arrive are handed out before an error is reported, which the next call then
    // does. After a good end, further calls keep returning an empty string.
    if (unread_.empty()) CO_TRY(outcome());
    co_return std::exchange(unread_, {});
}

Result<void> Transfer::outcome() const {
    // To be called only once the loop has a result, as the optional is read unchecked.
    const CURLcode code = *loop_.result();
    if (code == CURLE_OK) return ok();
    // This is the code that a refusing callback leads to, for a head that outgrows its room as
    // well as for a body.
    if (code == CURLE_WRITE_ERROR) return fail("the response is too large");
    // The buffer starts out zeroed, so an empty one means that libcurl gave no details and its
    // general text for the code is used.
    const std::string text = utf8_lossy(error_text_[0] ? error_text_.data() : loop_.curl().easy_strerror(code));
    if (code != CURLE_OPERATION_TIMEDOUT) return fail("{}", text);
    return fail(CoreError(text, std::make_error_code(std::errc::timed_out)));
}

}  // namespace tessaron::http
