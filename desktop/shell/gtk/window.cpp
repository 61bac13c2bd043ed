#include "gtk_shell/window.h"

#include "gtk_shell/gobject.h"
#include "gtk_shell/resize_edges.h"
#include "page/access.h"

namespace tessaron::gtk {
namespace {

/// Some window managers place a new window without saying where, and GTK then misplaces every drop on it. They must
/// answer a request that changes nothing with the true geometry.
void ask_for_geometry(GtkWindow* window) {
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    gdk_window_resize(surface, gdk_window_get_width(surface), gdk_window_get_height(surface));
}

}  // namespace

Window::Window(const WindowOptions& options, WebKitWebView* view, std::function<void()> on_close)
    : label_(options.label),
      widget_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))),
      view_(view),
      outbox_(std::make_shared<Outbox>(view)) {
    gtk_window_set_title(widget_, options.title.c_str());
    gtk_window_set_default_size(widget_, options.size.width, options.size.height);
    gtk_window_set_position(widget_, GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(widget_, options.framed);
    connect(widget_, "delete-event", [on_close = std::move(on_close)](GdkEvent*) -> gboolean {
        on_close();
        return TRUE;
    });
    connect(widget_, "map-event", [this](GdkEvent*) -> gboolean {
        ask_for_geometry(widget_);
        return FALSE;
    });

    GtkWidget* page = GTK_WIDGET(view);
    gtk_widget_set_size_request(page, options.minimum_size.width, options.minimum_size.height);
    gtk_container_add(GTK_CONTAINER(widget_), options.framed ? page : with_resize_edges(widget_, page));
    webkit_web_view_load_uri(view, (std::string(page_root) + options.page).c_str());
    gtk_widget_show_all(GTK_WIDGET(widget_));
    gtk_widget_grab_focus(page);
}

Window::~Window() {
    outbox_.reset();
    gtk_widget_destroy(GTK_WIDGET(widget_));
}

void Window::toggle_maximize() {
    gtk_window_is_maximized(widget_) ? gtk_window_unmaximize(widget_) : gtk_window_maximize(widget_);
}

void Window::start_dragging(int x, int y) {
    GdkWindow* page = gtk_widget_get_window(GTK_WIDGET(view_));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(page)));
    GdkModifierType buttons{};
    gdk_window_get_device_position(page, pointer, nullptr, nullptr, &buttons);
    // The request has been under way for a moment. Begun after the release, the drag would stick to the pointer.
    if (!(buttons & GDK_BUTTON1_MASK)) return;
    gdk_window_get_root_coords(page, x, y, &x, &y);
    gtk_window_begin_move_drag(widget_, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

}  // namespace tessaron::gtk
