// empty-view [--automation]: a window with nothing but a web view on an empty white page, the peer of the desktop
// program's start and memory. Its window is framed, sized and coloured as the desktop program's main window, so that
// both draw as many pixels from the same background; --automation marks the view as the desktop program's flag does,
// and where its page is painted is chosen by the same rule.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>

#include "gtk_shell/acceleration.h"

namespace {

constexpr GdkRGBA background{0xF1 / 255.0, 0xF5 / 255.0, 0xF9 / 255.0, 1};
constexpr const char* page = "<!doctype html><html style=\"background: #fff\"></html>";

}  // namespace

int main(int argc, char** argv) {
    const bool automation = argc == 2 && std::strcmp(argv[1], "--automation") == 0;
    if (argc > 2 || (argc == 2 && !automation)) {
        g_printerr("usage: empty-view [--automation]\n");
        return 2;
    }
    gtk_init(nullptr, nullptr);
    tessaron::gtk::choose_painting(gdk_display_get_default());
    WebKitWebContext* context = webkit_web_context_get_default();
    webkit_web_context_set_automation_allowed(context, automation);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "empty-view");
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    GtkWidget* view = GTK_WIDGET(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, nullptr));
    webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view), &background);
    gtk_container_add(GTK_CONTAINER(window), view);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, nullptr);
    gtk_widget_show_all(window);
    gtk_main();
}
