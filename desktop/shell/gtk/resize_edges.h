#pragma once

#include <gtk/gtk.h>

namespace tessaron::gtk {

/// Wraps the content of a frameless window in invisible edges and corners by which the user resizes it.
GtkWidget* with_resize_edges(GtkWindow* window, GtkWidget* content);

}  // namespace tessaron::gtk
