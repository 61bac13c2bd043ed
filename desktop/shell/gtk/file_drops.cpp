/*
 * Follows drags of files over a widget through four GTK drag signals and reports them as steps.
 * Each handler first leaves drags without files to the widget, and keeps the others from the
 * widget's own handlers. Paths arrive asynchronously: motion and drop only ask for them, and
 * "drag-data-received" brings the answer, which the watcher's stage assigns to the entering or to
 * the drop. The four closures share one watcher and keep it alive as long as they are connected.
 */
#include "gtk_shell/file_drops.h"

#include "gtk_shell/gobject.h"

namespace tessaron::gtk {
namespace {

GdkAtom uri_list() {
    return gdk_atom_intern_static_string("text/uri-list");
}

/// A drag that begins in a page is the page's own business, even when it carries a link.
bool carries_files(GdkDragContext* drag) {
    // GTK knows a source widget only for drags that began in this same program, so null means that
    // the drag comes from outside.
    return !gtk_drag_get_source_widget(drag) && g_list_find(gdk_drag_context_list_targets(drag), uri_list());
}

std::vector<std::string> local_paths(GtkSelectionData* data) {
    std::vector<std::string> paths;
    char** uris = gtk_selection_data_get_uris(data);
    for (char** uri = uris; uri && *uri; ++uri) {
        // A URI that names no local file, such as one of a web page, converts to null and is
        // skipped, so the result may be empty although URIs came.
        if (char* path = g_filename_from_uri(*uri, nullptr, nullptr)) paths.push_back(take_text(path));
    }
    g_strfreev(uris);
    return paths;
}

/// Keeps a drag of files from WebKit altogether, which would load a dropped file as a page.
class DropWatcher : public std::enable_shared_from_this<DropWatcher> {
public:
    DropWatcher(GtkWidget* view, std::function<void(const FileDrop&)> report)
        : view_(view), report_(std::move(report)) {}

    void on_motion(GdkDragContext* drag, int x, int y, guint time) {
        move_to(x, y);
        gdk_drag_status(drag, GDK_ACTION_COPY, time);
        if (stage_ == Stage::inside) report("over");
        // While the paths are still on their way, neither condition holds: they are asked for once
        // per entry, and no "over" goes out before its "enter".
        if (stage_ == Stage::outside) request_paths(drag, time, Stage::entering);
    }

    void on_drop(GdkDragContext* drag, int x, int y, guint time) {
        move_to(x, y);
        // The new stage also tells a leave check that is still queued to do nothing, so the drop
        // is not cut short by a "leave".
        request_paths(drag, time, Stage::dropping);
    }

    // An answer that comes in any other stage, such as after the drag has left, is ignored.
    void on_paths(GdkDragContext* drag, std::vector<std::string> paths, guint time) {
        if (stage_ == Stage::entering) {
            stage_ = Stage::inside;
            report("enter", std::move(paths));
        } else if (stage_ == Stage::dropping) {
            gtk_drag_finish(drag, !paths.empty(), FALSE, time);
            // The page may have seen an "enter", so a drop that yields no local path still has to
            // end as a "leave".
            if (paths.empty()) return leave();
            stage_ = Stage::outside;
            report("drop", std::move(paths));
        }
    }

    /// GTK also announces a leave just before each drop, so wait and see.
    void on_leave() {
        // By the time the main loop runs this, a drop that followed at once has moved the stage to
        // `dropping`; after a true leave it is unchanged. The weak pointer lets the watcher go
        // while a check is queued.
        post_to_main([watcher = weak_from_this()] {
            const auto self = watcher.lock();
            if (self && (self->stage_ == Stage::entering || self->stage_ == Stage::inside)) self->leave();
        });
    }

private:
    // A drag goes from `outside` through `entering` to `inside`, and a drop through `dropping`
    // back to `outside`. In `entering` and `dropping` the paths have been requested but have not
    // come.
    enum class Stage { outside, entering, inside, dropping };

    void move_to(int x, int y) {
        x_ = x;
        y_ = y;
    }

    void request_paths(GdkDragContext* drag, guint time, Stage stage) {
        stage_ = stage;
        gtk_drag_get_data(view_, drag, uri_list(), time);
    }

    void leave() {
        stage_ = Stage::outside;
        report_({"leave"});
    }

    void report(const char* type, std::vector<std::string> paths = {}) { report_({type, std::move(paths), x_, y_}); }

    GtkWidget* view_;
    std::function<void(const FileDrop&)> report_;
    Stage stage_ = Stage::outside;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace

void watch_file_drops(GtkWidget* view, std::function<void(const FileDrop&)> report) {
    const auto watcher = std::make_shared<DropWatcher>(view, std::move(report));
    connect(view, "drag-motion", [watcher](GdkDragContext* drag, int x, int y, guint time) -> gboolean {
        if (!carries_files(drag)) return FALSE;
        watcher->on_motion(drag, x, y, time);
        return TRUE;
    });
    connect(view, "drag-drop", [watcher](GdkDragContext* drag, int x, int y, guint time) -> gboolean {
        if (!carries_files(drag)) return FALSE;
        watcher->on_drop(drag, x, y, time);
        return TRUE;
    });
    connect(view, "drag-data-received",
            [watcher, view](GdkDragContext* drag, int, int, GtkSelectionData* data, guint, guint time) {
                if (!carries_files(drag)) return;
                // The widget's class handler would run after this one, and is kept from seeing the
                // data.
                g_signal_stop_emission_by_name(view, "drag-data-received");
                watcher->on_paths(drag, local_paths(data), time);
            });
    connect(view, "drag-leave", [watcher, view](GdkDragContext* drag, guint) {
        if (!carries_files(drag)) return;
        g_signal_stop_emission_by_name(view, "drag-leave");
        watcher->on_leave();
    });
}

}  // namespace tessaron::gtk
