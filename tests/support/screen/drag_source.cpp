// drag-source FILE...: a small window from which the files can be dragged. It tells how far a drag has come, and ends
// with it.

#include <gtk/gtk.h>

#include <cstdio>
#include <vector>

#include "gtk_shell/gobject.h"

int main(int argc, char** argv) {
    using tessaron::gtk::connect;
    gtk_init(nullptr, nullptr);
    std::vector<char*> uris;
    for (int i = 1; i < argc; ++i) uris.push_back(g_filename_to_uri(argv[i], nullptr, nullptr));
    uris.push_back(nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "drag-source");
    gtk_window_set_default_size(GTK_WINDOW(window), 100, 100);
    gtk_window_move(GTK_WINDOW(window), 0, 0);
    gtk_drag_source_set(window, GDK_BUTTON1_MASK, nullptr, 0, GDK_ACTION_COPY);
    gtk_drag_source_add_uri_targets(window);
    connect(window, "drag-begin", [](GdkDragContext*) { std::fputs("began\n", stderr); });
    connect(window, "drag-data-get", [&](GdkDragContext*, GtkSelectionData* data, guint, guint) {
        gtk_selection_data_set_uris(data, uris.data());
        std::fputs("asked\n", stderr);
    });
    connect(window, "drag-end", [](GdkDragContext*) { gtk_main_quit(); });
    gtk_widget_show(window);
    gtk_main();
    for (char* uri : uris) g_free(uri);
}
