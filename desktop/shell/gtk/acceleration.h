#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

// Whether the web views composite their pages with the GPU. Also built into the benchmarks' empty web view, which is
// to decide as the program does, and so uses nothing of the program but this.

namespace tessaron::gtk {

/// True for the name of a GL renderer that draws with the processor.
bool is_software_renderer(std::string_view renderer);

/// True when the GL renderer that the display offers draws with the processor. WebKit composites a page in GL layers
/// unless told never to, and on such a renderer the layers cost more memory and time than drawing without them. On a
/// GPU, and wherever the renderer cannot be told, WebKit keeps its default.
bool renders_in_software(GdkDisplay* display);

}  // namespace tessaron::gtk
