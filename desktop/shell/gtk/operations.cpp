/*
 * Carries out what a page asks of its window and desktop. `run_operation` finds the function for a
 * name in a fixed table and hands it the window, the arguments and the reply in one `Call`. The
 * function either sees to the answer itself, at once or from a later GTK callback, or returns an
 * error, which becomes the answer. So one that has answered, or has handed on the reply, must
 * return success, or the page would be answered twice.
 */
#include "gtk_shell/operations.h"

#include <map>

#include "base/record.h"
#include "gtk_shell/file_picker.h"
#include "gtk_shell/font_families.h"
#include "gtk_shell/gobject.h"
#include "page/access.h"

namespace tessaron::gtk {
namespace {

/// The JSON text of no result.
constexpr const char* nothing = "null";

// Holds references only, so it lasts no longer than the `run_operation` call that made it. A
// callback that runs later needs its own copy of `reply`.
struct Call {
    Window& window;
    const json::Value& arguments;
    const Reply& reply;

    // The error names the key, as in "invalid argument `x`". Callers read their arguments before
    // they act, so a bad one changes nothing.
    template <class T>
    Result<T> argument(std::string_view key) const {
        return with_context(json::from_value<T>(json::member(arguments, key)), "invalid argument `{}`", key);
    }
};

/// Either fails, or sees to it that the call is answered.
using Operation = Result<void> (*)(const Call&);

Result<void> done(const Call& call) {
    call.reply(nothing);
    return ok();
}

GtkClipboard* clipboard() {
    return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
}

Result<void> minimize(const Call& call) {
    gtk_window_iconify(call.window.widget());
    return done(call);
}

Result<void> toggle_maximize(const Call& call) {
    call.window.toggle_maximize();
    return done(call);
}

Result<void> set_fullscreen(const Call& call) {
    const bool on = TRY(call.argument<bool>("on"));
    on ? gtk_window_fullscreen(call.window.widget()) : gtk_window_unfullscreen(call.window.widget());
    return done(call);
}

Result<void> close(const Call& call) {
    // GTK raises `delete-event` for this, as for a window manager's close button, so the handler
    // that `Window` connects decides what happens. The event comes later, from the main loop.
    gtk_window_close(call.window.widget());
    return done(call);
}

Result<void> start_dragging(const Call& call) {
    const int x = TRY(call.argument<int>("x"));
    const int y = TRY(call.argument<int>("y"));
    call.window.start_dragging(x, y);
    return done(call);
}

Result<void> open_dialog(const Call& call) {
    const auto options = TRY(json::from_value<PickerOptions>(call.arguments));
    // The reply is copied because `call` is gone by the time the user has chosen. One path still
    // goes out as an array, no path as null.
    pick_to_open(call.window.widget(), options,
                 [reply = call.reply](const auto& paths) { reply(paths.empty() ? nothing : json::to_text(paths)); });
    return ok();
}

Result<void> save_dialog(const Call& call) {
    const auto options = TRY(json::from_value<PickerOptions>(call.arguments));
    pick_to_save(call.window.widget(), options,
                 [reply = call.reply](const auto& paths) { reply(paths.empty() ? nothing : json::to_text(paths[0])); });
    return ok();
}

Result<void> read_clipboard(const Call& call) {
    // GTK passes a null text when the clipboard holds none; the page then gets an empty string.
    const auto on_text = [](GtkClipboard*, const char* text, gpointer data) {
        const std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
        (*reply)(json::to_text(std::string_view(text ? text : "")));
    };
    // A C callback cannot capture, so a copy of the reply travels as its data. GTK calls back
    // once, and the `unique_ptr` there frees the copy.
    gtk_clipboard_request_text(clipboard(), on_text, new Reply(call.reply));
    return ok();
}

Result<void> write_clipboard(const Call& call) {
    const auto text = TRY(call.argument<std::string>("text"));
    gtk_clipboard_set_text(clipboard(), text.c_str(), -1);
    return done(call);
}

Result<void> open_url(const Call& call) {
    const auto url = TRY(call.argument<std::string>("url"));
    if (!may_open_url(url)) return fail("opening {} is not allowed", url);
    TRY(open_with_system(url));
    return done(call);
}

/// A page's font stacks name a few families each.
constexpr size_t most_font_families = 64;

Result<void> drawn_font_families(const Call& call) {
    const auto families = TRY(call.argument<std::vector<std::string>>("families"));
    if (families.size() > most_font_families) return fail("at most {} font families at once", most_font_families);
    // The bare name would find this very function in the unnamed namespace, hence the `gtk::`.
    call.reply(json::to_text(gtk::drawn_font_families(families)));
    return ok();
}

}  // namespace

void run_operation(Window& window, std::string_view name, const json::Value& arguments, const Reply& reply) {
    static const std::map<std::string_view, Operation> operations{
        {"shell:minimize", minimize},
        {"shell:toggle_maximize", toggle_maximize},
        {"shell:set_fullscreen", set_fullscreen},
        {"shell:close", close},
        {"shell:start_dragging", start_dragging},
        {"shell:open_dialog", open_dialog},
        {"shell:save_dialog", save_dialog},
        {"shell:read_clipboard", read_clipboard},
        {"shell:write_clipboard", write_clipboard},
        {"shell:open_url", open_url},
        {"shell:drawn_font_families", drawn_font_families},
    };
    const auto operation = operations.find(name);
    // An unknown name and a window without the right get the same answer.
    if (operation == operations.end() || !may_use_shell(window.label())) return reply(fail("{} is not allowed", name));
    if (const auto started = operation->second({window, arguments, reply}); !started) reply(fail(started.error()));
}

Result<void> open_with_system(const std::string& url) {
    const Owned<GdkAppLaunchContext> launch(gdk_display_get_app_launch_context(gdk_display_get_default()));
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.c_str(), G_APP_LAUNCH_CONTEXT(launch.get()), &error)) return ok();
    return take_error(error);
}

}  // namespace tessaron::gtk
