#pragma once

#include <webkit2/webkit2.h>

#include <array>
#include <string_view>

// Where the web views paint their pages. Also built into the benchmarks' empty web view, which is to decide as the
// program does, and so uses nothing of the program but this.

namespace tessaron::gtk {

/// True for the name of a GL renderer that draws with the processor.
bool is_software_renderer(std::string_view renderer);

/// True when the GL renderer that the display offers draws with the processor.
bool renders_in_software(GdkDisplay* display);

/// To be called before the first web view. WebKit paints a page's layers with GL and composites them with GL; where GL
/// is itself drawn by the processor, painting through it costs far more time, shader compiling and memory than
/// painting with the processor directly, so the web process is told to paint with the processor, on up to four
/// threads, and still composites with GL (a page without GL layers leaves a second window black there). On a GPU,
/// wherever the renderer cannot be told, and where the user's environment has already chosen, WebKit keeps its default.
void choose_painting(GdkDisplay* display);

/// The variables that `choose_painting` may set.
inline constexpr std::array<const char*, 2> painting_variables{"WEBKIT_SKIA_ENABLE_CPU_RENDERING",
                                                               "WEBKIT_SKIA_CPU_PAINTING_THREADS"};

}  // namespace tessaron::gtk
