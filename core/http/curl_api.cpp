/*
 * Loads libcurl at run time and fills a table of function pointers through which the rest of the
 * library calls it. load finds the library, binds the functions, checks the version and
 * initialises libcurl, in that order; curl_api runs it once and gives every caller the same
 * outcome.
 */
#include "http/curl_api.h"

#include <type_traits>

#include "platform/shared_library.h"

namespace tessaron::http {
namespace {

Result<const CurlApi*> load() {
    // The file names of libcurl 7 and 8 on Linux and in the Windows builds.
    const auto library = platform::SharedLibrary::load({"libcurl.so.4", "libcurl-x64.dll", "libcurl-4.dll"});
    if (!library) return fail("HTTP requests need libcurl, which could not be loaded: {}", library.error());

    CurlApi api{};
    std::string missing;
    // decltype of a reference parameter is itself a reference, which has to be stripped before the
    // cast. A missing function does not stop the binding, so the error can name all of them at
    // once.
    const auto bind = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(library->find(name));
        if (!function) missing += (missing.empty() ? "" : ", ") + std::string(name);
    };
// TESSARON_BIND(easy_init) looks up curl_easy_init and stores it in api.easy_init.
#define TESSARON_BIND(name) bind(api.name, "curl_" #name)
    TESSARON_BIND(global_init);
    TESSARON_BIND(easy_init);
    TESSARON_BIND(easy_cleanup);
    TESSARON_BIND(easy_setopt);
    TESSARON_BIND(easy_getinfo);
    TESSARON_BIND(easy_strerror);
    TESSARON_BIND(multi_init);
    TESSARON_BIND(multi_cleanup);
    TESSARON_BIND(multi_setopt);
    TESSARON_BIND(multi_add_handle);
    TESSARON_BIND(multi_remove_handle);
    TESSARON_BIND(multi_socket_action);
    TESSARON_BIND(multi_info_read);
    TESSARON_BIND(multi_timeout);
    TESSARON_BIND(multi_strerror);
    TESSARON_BIND(slist_append);
    TESSARON_BIND(slist_free_all);
    TESSARON_BIND(url);
    TESSARON_BIND(url_cleanup);
    TESSARON_BIND(url_set);
    TESSARON_BIND(url_get);
    TESSARON_BIND(url_strerror);
    TESSARON_BIND(free);
    TESSARON_BIND(version_info);
#undef TESSARON_BIND
    // Must come before the first call through the table, since version_info may itself be among
    // the missing and null.
    if (!missing.empty()) return fail("the installed libcurl is too old for HTTP requests: it lacks {}", missing);
    // Options that a transfer sets came with 7.87.
    const curl_version_info_data* version = api.version_info(CURLVERSION_NOW);
    // The number has one byte each for major, minor and patch: 0x07, 0x57 and 0x00 are 7, 87 and
    // 0.
    if (version == nullptr || version->version_num < 0x075700) {
        return fail("the installed libcurl {} is too old for HTTP requests: 7.87 or newer is needed",
                    version ? version->version : "?");
    }
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return fail("failed initializing the HTTP client");

    static const CurlApi loaded = api;
    return &loaded;
}

}  // namespace

Result<const CurlApi*> curl_api() {
    // The static is initialised once even if several threads arrive together. A failure is kept as
    // well, so loading is not tried again.
    static const Result<const CurlApi*> api = load();
    return api;
}

}  // namespace tessaron::http
