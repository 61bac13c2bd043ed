#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"

// GLib's ownership and callbacks in C++ terms.

namespace tessaron::gtk {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

template <class T>
using Owned = std::unique_ptr<T, Unref>;

/// Frees a string that GLib has handed over. Null is the empty text.
std::string take_text(char* text);

/// Frees the error.
Failure take_error(GError* error);

/// Runs `work` on the main thread, the only one that may touch GTK. Callable from any thread.
void post_to_main(std::move_only_function<void()> work);

namespace detail {
template <class R, class... Args>
void connect(gpointer instance, const char* signal, std::function<R(Args...)> handler) {
    using Handler = decltype(handler);
    const auto call = +[](gpointer, Args... args, gpointer data) { return (*static_cast<Handler*>(data))(args...); };
    const auto release = +[](gpointer data, GClosure*) { delete static_cast<Handler*>(data); };
    g_signal_connect_data(instance, signal, G_CALLBACK(call), new Handler(std::move(handler)), release, {});
}
}  // namespace detail

/// `handler` must take exactly the signal's parameters after the instance, and return a `gboolean`, never a `bool`.
void connect(gpointer instance, const char* signal, auto handler) {
    detail::connect(instance, signal, std::function(std::move(handler)));
}

}  // namespace tessaron::gtk
