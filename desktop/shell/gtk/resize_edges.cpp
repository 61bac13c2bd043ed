/*
 * Lays eight invisible grips over a window's content, four edges and four corners, and starts the
 * window manager's resize when one is pressed. The table gives each grip its place, cursor and
 * direction, and `make_grip` turns a row into a widget whose handlers keep a reference to that
 * row.
 */
#include "gtk_shell/resize_edges.h"

#include "gtk_shell/gobject.h"

namespace tessaron::gtk {
namespace {

constexpr int edge_size = 4;
constexpr int corner_size = 8;

struct Grip {
    GdkWindowEdge edge;
    const char* cursor;
    GtkAlign horizontal;
    GtkAlign vertical;
    // The least width and height. A filled direction stretches beyond it, so the north edge is 4
    // high and as wide as the window.
    int size;
};

// Later ones lie on top.
constexpr Grip grips[] = {
    {GDK_WINDOW_EDGE_NORTH, "n-resize", GTK_ALIGN_FILL, GTK_ALIGN_START, edge_size},
    {GDK_WINDOW_EDGE_SOUTH, "s-resize", GTK_ALIGN_FILL, GTK_ALIGN_END, edge_size},
    {GDK_WINDOW_EDGE_WEST, "w-resize", GTK_ALIGN_START, GTK_ALIGN_FILL, edge_size},
    {GDK_WINDOW_EDGE_EAST, "e-resize", GTK_ALIGN_END, GTK_ALIGN_FILL, edge_size},
    {GDK_WINDOW_EDGE_NORTH_WEST, "nw-resize", GTK_ALIGN_START, GTK_ALIGN_START, corner_size},
    {GDK_WINDOW_EDGE_NORTH_EAST, "ne-resize", GTK_ALIGN_END, GTK_ALIGN_START, corner_size},
    {GDK_WINDOW_EDGE_SOUTH_WEST, "sw-resize", GTK_ALIGN_START, GTK_ALIGN_END, corner_size},
    {GDK_WINDOW_EDGE_SOUTH_EAST, "se-resize", GTK_ALIGN_END, GTK_ALIGN_END, corner_size},
};

GtkWidget* make_grip(GtkWindow* window, const Grip& grip) {
    GtkWidget* box = gtk_event_box_new();
    // Without a visible window the box takes input but paints nothing over the page.
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
    gtk_widget_set_halign(box, grip.horizontal);
    gtk_widget_set_valign(box, grip.vertical);
    gtk_widget_set_size_request(box, grip.size, grip.size);

    // The cursor belongs to a GdkWindow, which exists only once the box is realized, so it is set
    // on mapping.
    connect(box, "map", [box, &grip] {
        const Owned<GdkCursor> cursor(gdk_cursor_new_from_name(gtk_widget_get_display(box), grip.cursor));
        gdk_window_set_cursor(gtk_widget_get_window(box), cursor.get());
    });
    connect(box, "button-press-event", [window, &grip](GdkEventButton* press) -> gboolean {
        if (press->button != GDK_BUTTON_PRIMARY) return FALSE;
        gtk_window_begin_resize_drag(window, grip.edge, GDK_BUTTON_PRIMARY, static_cast<int>(press->x_root),
                                     static_cast<int>(press->y_root), press->time);
        return TRUE;
    });
    // A maximised window's corner belongs to the close button.
    g_object_bind_property(window, "is-maximized", box, "visible", G_BINDING_INVERT_BOOLEAN);
    return box;
}

}  // namespace

GtkWidget* with_resize_edges(GtkWindow* window, GtkWidget* content) {
    GtkWidget* overlay = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(overlay), content);
    // Iterates by reference, since a copy of the row would be gone when the handlers run.
    for (const Grip& grip : grips) gtk_overlay_add_overlay(GTK_OVERLAY(overlay), make_grip(window, grip));
    return overlay;
}

}  // namespace tessaron::gtk
