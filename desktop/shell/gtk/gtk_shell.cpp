/*
 * Runs the program's windows on GTK's main thread, each a web view known by its label. A page's
 * request arrives in `serve`, which runs it as a window operation or hands it to the dispatcher;
 * replies, events and pane output go back through `send`. Calls from other threads are posted to
 * the main loop, where `windows_` is read and changed. `create` comes first, and `run` sets the
 * dispatcher before it enters the loop that delivers requests.
 */
#include "gtk_shell/gtk_shell.h"

#include <glib-unix.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "base/log.h"
#include "base/product.h"
#include "base/record.h"
#include "gtk_shell/acceleration.h"
#include "gtk_shell/file_drops.h"
#include "gtk_shell/page_view.h"
#include "gtk_shell/web_context.h"
#include "page/embedded.h"
#include "platform/process.h"
#include "shell/messages.h"

namespace tessaron::gtk {
namespace {

/// Runs `work` on the main thread. A cancelled caller does not wait for it, so it must own what it uses.
template <class T>
Task<T> on_main_thread(std::function<Result<T>()> work) {
    // Shared by the waiting task and the posted work, so it lasts until both have let go of it,
    // even if the task is cancelled first.
    struct Outcome {
        Event ready;
        Result<T> result;
    };
    const auto outcome = std::make_shared<Outcome>();
    post_to_main([outcome, work = std::move(work)] {
        // The result has to be in place before the event is set, as the waiting task may read it
        // at once from another thread.
        outcome->result = work();
        outcome->ready.set();
    });
    CO_TRY(co_await outcome->ready.wait());
    co_return outcome->result;
}

/// The windows' icon is the page's.
Result<void> set_default_icon() {
    const std::string_view icon = embedded::window_icon;
    const Owned<GInputStream> stream(g_memory_input_stream_new_from_data(icon.data(), std::ssize(icon), nullptr));
    GError* error = nullptr;
    const Owned<GdkPixbuf> image(gdk_pixbuf_new_from_stream(stream.get(), nullptr, &error));
    if (!image) return take_error(error);
    gtk_window_set_default_icon(image.get());
    return ok();
}

gboolean quit(gpointer) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
}

}  // namespace

Result<std::unique_ptr<GtkShell>> GtkShell::create(const Options& options) {
    if (!options.automation) {
        // Each would open a port through which anyone on the machine could run the page's commands.
        g_unsetenv("WEBKIT_INSPECTOR_SERVER");
        g_unsetenv("WEBKIT_INSPECTOR_HTTP_SERVER");
    }
    g_set_prgname("tessaron");
    g_set_application_name(std::string(product::name).c_str());
    if (!gtk_init_check(nullptr, nullptr)) return fail("cannot open a display; set DISPLAY or WAYLAND_DISPLAY");
    // Noted before `choose_painting` runs, since afterwards its own settings could not be told
    // from the user's. A variable that the user set is not in this list, and so is not withheld
    // from child processes.
    std::vector<const char*> unset;
    std::ranges::copy_if(painting_variables, std::back_inserter(unset),
                         [](const char* name) { return !g_getenv(name); });
    // Needs the display that GTK has just opened, and has to precede the web context that the
    // constructor makes.
    choose_painting(gdk_display_get_default());
    // They are for the web view's processes, not for a local shell.
    for (const char* name : unset) {
        if (g_getenv(name)) platform::withhold_from_children(name);
    }
    // GTK has just taken on the user's locale, but numbers in files and protocols keep their decimal point.
    std::setlocale(LC_NUMERIC, "C");
    return std::unique_ptr<GtkShell>(new GtkShell(options));
}

GtkShell::GtkShell(const Options& options) : context_(make_web_context(options.profile_dir)) {
    if (options.automation) accept_automation();
}

void GtkShell::open(const WindowOptions& main_window) {
    if (const auto set = set_default_icon(); !set) log_warn("shell", "failed loading the window icon: {}", set.error());
    open_window(main_window);
}

void GtkShell::run(Dispatch dispatch) {
    dispatch_ = std::move(dispatch);
    // GLib calls `quit` from the main loop and not from within the signal handler, so it may call
    // GTK.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) g_unix_signal_add(signal, quit, nullptr);
    gtk_main();
    // The windows are to be gone before the clean-up, which may take a while.
    windows_.clear();
    // The main loop has ended and no longer sends what GDK has buffered, so the windows' closing
    // is pushed out here.
    gdk_display_flush(gdk_display_get_default());
}

void GtkShell::refuse_start(std::string_view title, std::string_view reason) {
    windows_.clear();
    // The texts go through "%s" so that a percent sign in them is not read as a format.
    GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                                               std::string(title).c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", std::string(reason).c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), std::string(title).c_str());
    // Runs a loop of its own until the user answers, so it works without `run`.
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    gdk_display_flush(gdk_display_get_default());
}

namespace {

/// Most waits before a start end at once, and show nothing.
constexpr guint notice_delay_ms = 1000;

// Shared by the main thread and the worker. The worker uses only `loop`; the notice and its timer
// belong to the main thread.
struct StartWait {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::string title;
    std::string reason;
    GtkWidget* notice = nullptr;
    guint notice_timer = 0;

    ~StartWait() { g_main_loop_unref(loop); }
};

gboolean show_start_notice(gpointer data) {
    auto& wait = *static_cast<StartWait*>(data);
    // Returning G_SOURCE_REMOVE ends the timer, so its id is cleared lest `wait_showing` remove it
    // a second time.
    wait.notice_timer = 0;
    wait.notice =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s", wait.title.c_str());
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(wait.notice), "%s", wait.reason.c_str());
    gtk_dialog_add_button(GTK_DIALOG(wait.notice), "Quit", GTK_RESPONSE_CLOSE);
    gtk_window_set_title(GTK_WINDOW(wait.notice), wait.title.c_str());
    // Nothing is open yet that an end here could lose.
    g_signal_connect(wait.notice, "response", G_CALLBACK(+[](GtkDialog*, int, gpointer) { std::_Exit(EXIT_SUCCESS); }),
                     nullptr);
    gtk_widget_show_all(wait.notice);
    return G_SOURCE_REMOVE;
}

}  // namespace

// Runs `work` on a thread of its own and keeps the main loop turning until it is done, so that the
// notice can be drawn and answered. Returns only after `work` has.
void GtkShell::wait_showing(std::string_view title, std::string_view reason, std::function<void()> work) {
    const auto wait = std::make_shared<StartWait>();
    wait->title = title;
    wait->reason = reason;
    std::thread([wait, work = std::move(work)] {
        work();
        // The quit is queued and not called from here: work that ends at once could otherwise quit
        // the loop before it runs, and the loop would then never end.
        g_idle_add(
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            wait->loop);
    }).detach();
    wait->notice_timer = g_timeout_add(notice_delay_ms, show_start_notice, wait.get());
    g_main_loop_run(wait->loop);
    // Work of 200 ms ends with the timer still pending and no notice; work of 3 s ends with the
    // timer spent and a notice to destroy.
    if (wait->notice_timer != 0) g_source_remove(wait->notice_timer);
    if (wait->notice != nullptr) gtk_widget_destroy(wait->notice);
    gdk_display_flush(gdk_display_get_default());
}

void GtkShell::emit(std::string_view event, std::string payload) {
    send(std::nullopt, {.json = event_message(event, payload)});
}

void GtkShell::emit_output(std::string_view pane_id, std::string_view bytes) {
    // NUL ends a text on its way into the page, and is refused here with whatever is not UTF-8.
    if (bytes.empty() || !g_utf8_validate_len(bytes.data(), bytes.size(), nullptr)) {
        // A batch that ends in the middle of a UTF-8 character fails the check as well, and takes
        // this way.
        return Shell::emit_output(pane_id, bytes);
    }
    send(std::nullopt, {.json = json::to_text(pane_id), .output = std::string(bytes)});
}

Task<void> GtkShell::wait_for_room() {
    // A message to several windows counts once, and until the last of them lets go of it, so one
    // slow page is enough to hold the senders back.
    return backlog_.wait_for_room();
}

Task<WindowShown> GtkShell::show_window(WindowOptions options) {
    return on_main_thread<WindowShown>([this, options] {
        // A label stands for at most one window, so asking for an open one brings it to the front
        // and ignores the other options.
        if (const auto open = windows_.find(options.label); open != windows_.end()) {
            gtk_window_present(open->second.widget());
            return WindowShown::raised;
        }
        open_window(options);
        return WindowShown::created;
    });
}

Task<void> GtkShell::open_folder(Path folder) {
    return on_main_thread<void>([folder] {
        const Owned<GFile> file(g_file_new_for_path(folder.c_str()));
        return open_with_system(take_text(g_file_get_uri(file.get())));
    });
}

void GtkShell::open_window(const WindowOptions& options) {
    const std::string& label = options.label;
    WebKitWebView* related = windows_.empty() ? nullptr : windows_.begin()->second.view();
    WebKitWebView* view = make_page_view(context_.get(), related, label,
                                         [this, label](std::string_view request) { serve(label, request); });
    // The callback holds the label and not the window, which does not exist yet; `send` looks it
    // up each time, and a report for a closed window goes nowhere.
    watch_file_drops(GTK_WIDGET(view), [this, label](const FileDrop& drop) {
        send(label, {.json = event_message("shell:file-drop", json::to_text(drop))});
    });
    windows_.try_emplace(label, options, view, [this, label] { close_window(label); });
}

// Takes the label by value: erasing the window destroys the callback that made this call, along
// with the label captured in it.
void GtkShell::close_window(std::string label) {
    windows_.erase(label);
    // Closing the last window ends the main loop, and `run` goes on from there.
    if (windows_.empty()) gtk_main_quit();
}

void GtkShell::serve(const std::string& label, std::string_view text) {
    const auto window = windows_.find(label);
    const auto request = json::parse(text);
    // A request that is not JSON, or whose window has closed, is dropped without a reply.
    if (window == windows_.end() || !request) return;
    const std::string_view command = json::as_text(json::member(*request, "command")).value_or("");
    // Refers into `request`, which ends with this call, so a command that works on afterwards
    // needs a copy of its arguments.
    const json::Value& arguments = json::member(*request, "args");
    // Carries the request's id back, by which the page can match the answer. It may be called
    // later and from any thread, since `send` posts to the main one.
    Reply reply = [this, label, id = json::member(*request, "id")](const Result<std::string>& result) {
        send(label, {.json = reply_message(id, result)});
    };
    if (command.starts_with(operation_prefix)) return run_operation(window->second, command, arguments, reply);
    dispatch_(command, arguments, std::move(reply));
}

void GtkShell::send(std::optional<std::string> label, Outgoing message) {
    // `track` runs as the closure is made, on the caller's thread, so the bytes count against the
    // backlog from now on and not only once the main loop gets to them.
    post_to_main([this, label = std::move(label), message = backlog_.track(std::move(message))] {
        for (auto& [name, window] : windows_) {
            // Without a label the message goes to every window, and all of them share the one
            // copy.
            if (!label || name == *label) window.send(message);
        }
    });
}

void GtkShell::accept_automation() {
    webkit_web_context_set_automation_allowed(context_.get(), TRUE);
    connect(context_.get(), "automation-started", [this](WebKitAutomationSession* session) {
        WebKitApplicationInfo* info = webkit_application_info_new();
        webkit_automation_session_set_application_info(session, info);
        // The session keeps a reference of its own, so the one from the creation is given up here.
        webkit_application_info_unref(info);
        // The driver asks for a new view and gets the one there is.
        connect(session, "create-web-view", [this] { return windows_.begin()->second.view(); });
    });
}

}  // namespace tessaron::gtk
