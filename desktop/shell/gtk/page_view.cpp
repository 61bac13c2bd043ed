/*
 * Builds the web view of a window and ties it to the embedded front end. An injected script gives
 * the page its window's label, and a script message handler carries the page's requests to
 * `on_request`. Signal handlers on the view hold back other navigation, trim the context menu and
 * reload the page when its process ends.
 */
#include "gtk_shell/page_view.h"

#include <algorithm>
#include <array>

#include "base/log.h"
#include "base/record.h"
#include "gtk_shell/gobject.h"
#include "page/access.h"
#include "page/embedded.h"

namespace tessaron::gtk {
namespace {

// GdkRGBA channels run from 0 to 1, so each byte is divided by 255: 0xF1 is 241 and gives about
// 0.945.
constexpr GdkRGBA background{0xF1 / 255.0, 0xF5 / 255.0, 0xF9 / 255.0, 1};

void install_bridge(WebKitWebView* view, std::string_view label, RequestHandler on_request) {
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    // The injected script is a function expression, called here with the label. JSON text quotes
    // and escapes it, so the label main ends the source with `("main");`.
    const std::string source = fmt::format("{}({});", embedded::injected_script, json::to_text(label));
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    connect(content, "script-message-received::tessaron", [view, on_request](WebKitJavascriptResult* message) {
        const char* url = webkit_web_view_get_uri(view);
        // Checked for each message, since the handler belongs to the view and not to one page. The
        // address is null until something is loaded.
        if (!url || !is_own_page(url)) return;
        on_request(take_text(jsc_value_to_string(webkit_javascript_result_get_js_value(message))));
    });
    webkit_user_content_manager_register_script_message_handler(content, "tessaron");
    connect(view, "destroy",
            [content] { webkit_user_content_manager_unregister_script_message_handler(content, "tessaron"); });
}

gboolean refuse_foreign_navigation(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
    // A response decision is of another class, so the cast below would not fit it. FALSE leaves
    // the decision to WebKit.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* url = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request for a new window has another type and is refused even for one of our own pages.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_own_page(url)) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

/// A browser's items, such as Reload, would throw the open terminals away.
gboolean keep_editing_items(WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*) {
    constexpr std::array kept{WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
                              WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL};
    // Runs from the last item to the first, because a removal shifts the items after it. Of three
    // items it visits 2, 1 and 0; the test comes before the decrement, so the unsigned position
    // ends the loop properly.
    for (guint position = webkit_context_menu_get_n_items(menu); position-- > 0;) {
        WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, position);
        if (std::ranges::count(kept, webkit_context_menu_item_get_stock_action(item)) == 0) {
            webkit_context_menu_remove(menu, item);
        }
    }
    // TRUE keeps WebKit from showing a menu with nothing left in it.
    return webkit_context_menu_get_n_items(menu) == 0;
}

}  // namespace

WebKitWebView* make_page_view(WebKitWebContext* context, WebKitWebView* related, std::string_view window_label,
                              RequestHandler on_request) {
    const gboolean automated = webkit_web_context_is_automation_allowed(context);
    const Owned<WebKitSettings> settings(
        webkit_settings_new_with_settings("enable-write-console-messages-to-stdout", automated, nullptr));
    const Owned<WebKitUserContentManager> content(webkit_user_content_manager_new());
    // A related view brings its own context, so `context` is passed only without one. These
    // properties can be set only at construction.
    WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", related ? nullptr : context, "related-view", related, "settings",
        settings.get(), "user-content-manager", content.get(), "is-controlled-by-automation", automated, nullptr));

    webkit_web_view_set_background_color(view, &background);
    install_bridge(view, window_label, std::move(on_request));
    connect(view, "decide-policy", refuse_foreign_navigation);
    connect(view, "context-menu", keep_editing_items);
    // The page draws the window's only buttons, so the window cannot do without it.
    connect(view, "web-process-terminated", [view](WebKitWebProcessTerminationReason) {
        log_error("shell", "the page's process ended; loading the page again");
        // The script and its handler live in the content manager, outside the lost process, so the
        // reloaded page has its bridge again.
        webkit_web_view_reload(view);
    });
    return view;
}

}  // namespace tessaron::gtk
