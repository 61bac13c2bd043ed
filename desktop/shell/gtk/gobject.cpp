/*
 * Turns strings and errors that GLib hands over into C++ values, and queues C++ closures on the
 * main loop.
 */
#include "gtk_shell/gobject.h"

namespace tessaron::gtk {

std::string take_text(char* text) {
    std::string copy = text ? text : "";
    g_free(text);
    return copy;
}

Failure take_error(GError* error) {
    Failure failure = fail("{}", error->message);
    g_error_free(error);
    return failure;
}

void post_to_main(std::move_only_function<void()> work) {
    using Work = decltype(work);
    const auto run = [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
    };
    const auto release = [](gpointer data) { delete static_cast<Work*>(data); };
    // GLib calls `release` once the source is removed, so the work is deleted after its single
    // run.
    g_idle_add_full(G_PRIORITY_DEFAULT, run, new Work(std::move(work)), release);
}

}  // namespace tessaron::gtk
