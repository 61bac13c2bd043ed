#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaron::gtk {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  ///< without their dots; "*" is any

    void keys(auto& key) {
        key("name", name);
        key("extensions", extensions);
    }
};

struct PickerOptions {
    bool multiple = false;
    bool directory = false;
    std::optional<std::string> default_path;  ///< for saving: a file's name, or its whole path
    std::optional<std::vector<FileFilter>> filters;

    void keys(auto& key) {
        key("multiple", multiple);
        key("directory", directory);
        key("defaultPath", default_path);
        key("filters", filters);
    }
};

/// Receives no paths when the user cancels.
using PickedFn = std::function<void(std::vector<std::string> paths)>;

/// Both return at once; the picker is modal to `parent`.
void pick_to_open(GtkWindow* parent, const PickerOptions& options, PickedFn picked);
void pick_to_save(GtkWindow* parent, const PickerOptions& options, PickedFn picked);

}  // namespace tessaron::gtk
