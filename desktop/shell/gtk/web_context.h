#pragma once

#include <webkit2/webkit2.h>

#include "gtk_shell/gobject.h"

namespace tessaron::gtk {

/// The context of all views. It serves the embedded front end and keeps local storage under `profile_dir`.
Owned<WebKitWebContext> make_web_context(const Path& profile_dir);

}  // namespace tessaron::gtk
