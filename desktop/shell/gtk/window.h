#pragma once

#include <webkit2/webkit2.h>

#include "gtk_shell/outbox.h"
#include "shell/shell.h"

namespace tessaron::gtk {

/// A top-level window that shows one page of the front end. Main thread only.
class Window {
public:
    /// Takes over `view`, loads the page and shows the window. `on_close` is to destroy this object.
    Window(const WindowOptions& options, WebKitWebView* view, std::function<void()> on_close);
    Window(const Window&) = delete;
    ~Window();

    const std::string& label() const { return label_; }
    GtkWindow* widget() const { return widget_; }
    WebKitWebView* view() const { return view_; }

    void send(Message message) { outbox_->send(std::move(message)); }

    void toggle_maximize();
    /// Lets the window manager move the window, held at this point of the page, while the button stays down.
    void start_dragging(int x, int y);

private:
    std::string label_;
    GtkWindow* widget_;
    WebKitWebView* view_;
    std::shared_ptr<Outbox> outbox_;
};

}  // namespace tessaron::gtk
