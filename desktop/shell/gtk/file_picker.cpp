/*
 * Shows GTK's native dialogs for opening and saving files. Both entry points build a picker with
 * the shared settings, add their own and pass it to `show`, which returns while the dialog is
 * still open. The answer comes later through the main loop, as a call of `picked` with the paths.
 */
#include "gtk_shell/file_picker.h"

#include "base/text.h"
#include "gtk_shell/gobject.h"

namespace tessaron::gtk {
namespace {

GtkFileFilter* make_filter(const FileFilter& wanted) {
    // The new filter's reference is a floating one, which the chooser takes over when the filter
    // is added.
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, wanted.name.c_str());
    for (const std::string& extension : wanted.extensions) {
        // The extension "png" becomes the patterns "*.png" and "*.PNG", so files with capital
        // extensions are offered too.
        const std::string pattern = extension == "*" ? "*" : "*." + extension;
        gtk_file_filter_add_pattern(filter, pattern.c_str());
        gtk_file_filter_add_pattern(filter, ascii_upper(pattern).c_str());
    }
    return filter;
}

GtkFileChooser* make_picker(GtkWindow* parent, const char* title, GtkFileChooserAction action,
                            const PickerOptions& options) {
    GtkFileChooser* picker = GTK_FILE_CHOOSER(gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr));
    // GTK would start among the recent files, where a typed folder cannot be accepted.
    gtk_file_chooser_set_current_folder(picker, g_get_home_dir());
    if (options.filters) {
        for (const FileFilter& filter : *options.filters) gtk_file_chooser_add_filter(picker, make_filter(filter));
    }
    return picker;
}

std::vector<std::string> chosen_paths(GtkFileChooser* picker) {
    std::vector<std::string> paths;
    GSList* names = gtk_file_chooser_get_filenames(picker);
    // `take_text` frees each name as it copies it, which leaves only the list's own cells to free.
    for (GSList* name = names; name; name = name->next) paths.push_back(take_text(static_cast<char*>(name->data)));
    g_slist_free(names);
    return paths;
}

/// The picker releases itself once it is answered.
void show(GtkFileChooser* picker, PickedFn picked) {
    // A native dialog is no widget that its parent would destroy, so the reference from its
    // creation is held until this handler drops it, after the paths are read.
    connect(picker, "response", [picker, picked = std::move(picked)](int response) {
        picked(response == GTK_RESPONSE_ACCEPT ? chosen_paths(picker) : std::vector<std::string>());
        g_object_unref(picker);
    });
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(picker), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(picker));
}

}  // namespace

void pick_to_open(GtkWindow* parent, const PickerOptions& options, PickedFn picked) {
    GtkFileChooser* picker = options.directory
                                 ? make_picker(parent, "选择文件夹", GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, options)
                                 : make_picker(parent, "打开", GTK_FILE_CHOOSER_ACTION_OPEN, options);
    gtk_file_chooser_set_select_multiple(picker, options.multiple);
    show(picker, std::move(picked));
}

void pick_to_save(GtkWindow* parent, const PickerOptions& options, PickedFn picked) {
    GtkFileChooser* picker = make_picker(parent, "另存为", GTK_FILE_CHOOSER_ACTION_SAVE, options);
    // "/home/me/a.txt" opens in /home/me with the name a.txt filled in. A bare "a.txt" is not
    // absolute, so the home folder set by `make_picker` stays.
    const Path suggestion = options.default_path.value_or("");
    if (suggestion.is_absolute()) gtk_file_chooser_set_current_folder(picker, suggestion.parent_path().c_str());
    gtk_file_chooser_set_current_name(picker, suggestion.filename().c_str());
    // GTK itself asks before an existing file is chosen, so the callback gets such a path only
    // once the user has agreed.
    gtk_file_chooser_set_do_overwrite_confirmation(picker, TRUE);
    show(picker, std::move(picked));
}

}  // namespace tessaron::gtk
