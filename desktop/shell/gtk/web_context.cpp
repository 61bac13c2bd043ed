#include "gtk_shell/web_context.h"

#include "page/access.h"
#include "page/embedded.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace tessaron::gtk {
namespace {

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
    const Asset asset =
        find_asset(embedded::assets, webkit_uri_scheme_request_get_path(request)).value_or(Asset{"text/plain"});
    const auto size = std::ssize(asset.bytes);
    const Owned<GInputStream> body(
        g_memory_input_stream_new_from_data(g_memdup2(asset.bytes.data(), size), size, g_free));
    const Owned<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), size));

    const std::string content_type(asset.content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    if (content_type == "text/html") {
        soup_message_headers_append(headers, "Content-Security-Policy",
                                    std::string(embedded::content_security_policy).c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void register_page_scheme(WebKitWebContext* context) {
    const std::string scheme(page_scheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve_asset, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

/// Under the C locale the page's language would be "C", which `Intl` rejects.
void ensure_valid_language(WebKitWebContext* context) {
    const std::string_view locale = std::setlocale(LC_CTYPE, nullptr);
    if (locale != "C" && locale != "POSIX" && !locale.starts_with("C.")) return;
    const char* const languages[] = {"en-US", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
}

/// JavaScriptCore hands a function to its optimising compiler once it has been called some seventy times or has looped
/// a thousand: the start renders hundreds of the page's functions that often and rarely again, and their optimised code
/// and the compiler's own code stayed in memory (about 5 MiB at rest). From 30,000 on they stay with the baseline
/// compiler, while the loops that do lasting work, such as a terminal's output, reach the optimiser within milliseconds
/// as before. A value that the user has set is kept.
void optimise_only_lasting_scripts() {
    for (const char* threshold : {"JSC_thresholdForOptimizeAfterWarmUp", "JSC_thresholdForOptimizeAfterLongWarmUp"}) {
        platform::set_variable_for_libraries(threshold, "30000");
    }
}

}  // namespace

Owned<WebKitWebContext> make_web_context(const Path& profile_dir) {
    // The page keeps its own records there, the history of typed commands among them, which may hold a password; the
    // web view makes its folders open to every account, and the profile need not lie inside the data folder.
    std::ignore = platform::create_folders(profile_dir, platform::Access::owner_only);
    if (const auto status = platform::file_status(profile_dir, platform::Links::no_follow);
        status && status->is_directory() && status->owner == platform::Owner::user &&
        (status->others_may_read() || status->others_may_write())) {
        std::ignore = platform::restrict_to_owner(profile_dir);
    }
    const Owned<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
        "base-data-directory", profile_dir.c_str(), "base-cache-directory", (profile_dir / "cache").c_str(), nullptr));
    optimise_only_lasting_scripts();  // before the web process starts
    Owned<WebKitWebContext> context(webkit_web_context_new_with_website_data_manager(data.get()));
    register_page_scheme(context.get());
    ensure_valid_language(context.get());
    // Files are written by commands, where the user has chosen the place.
    connect(context.get(), "download-started", [](WebKitDownload* download) { webkit_download_cancel(download); });
    return context;
}

}  // namespace tessaron::gtk
