#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

namespace tessaron::gtk {

/// One step of dragging files over a page.
struct FileDrop {
    std::string type;                ///< "enter", "over", "drop" or "leave"
    std::vector<std::string> paths;  ///< on entering and dropping
    int x = 0;
    int y = 0;

    void keys(auto& key) {
        key("type", type);
        key("paths", paths);
        key("x", x);
        key("y", y);
    }
};

/// Reports local files dragged over the view, with the paths that a page cannot learn itself. Other drags are left to
/// the page.
void watch_file_drops(GtkWidget* view, std::function<void(const FileDrop&)> report);

}  // namespace tessaron::gtk
