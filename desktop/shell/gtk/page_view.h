#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string_view>

namespace tessaron::gtk {

/// Receives the text of each request that one of our own pages makes.
using RequestHandler = std::function<void(std::string_view request)>;

/// A view that carries the bridge and never leaves the embedded front end. It shares the web process of `related`,
/// if there is one.
WebKitWebView* make_page_view(WebKitWebContext* context, WebKitWebView* related, std::string_view window_label,
                              RequestHandler on_request);

}  // namespace tessaron::gtk
