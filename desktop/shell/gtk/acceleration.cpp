#include "gtk_shell/acceleration.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <gdk/gdkwayland.h>
#include <gdk/gdkx.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

namespace tessaron::gtk {
namespace {

constexpr unsigned gl_renderer_name = 0x1F01;  // GL_RENDERER

EGLDisplay egl_display(GdkDisplay* display) {
    if (GDK_IS_X11_DISPLAY(display)) {
        return eglGetPlatformDisplay(EGL_PLATFORM_X11_KHR, gdk_x11_display_get_xdisplay(display), nullptr);
    }
    if (GDK_IS_WAYLAND_DISPLAY(display)) {
        return eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, gdk_wayland_display_get_wl_display(display), nullptr);
    }
    return EGL_NO_DISPLAY;
}

/// The name that the display's GL driver gives its renderer, read in a context of its own. The display stays
/// initialised: the web view uses it next, and finds the driver loaded.
std::optional<std::string> gl_renderer(GdkDisplay* display) {
    const EGLDisplay egl = egl_display(display);
    if (egl == EGL_NO_DISPLAY || !eglInitialize(egl, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_ES_API)) {
        return std::nullopt;
    }
    constexpr EGLint config_attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                            EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(egl, config_attributes, &config, 1, &configs) || configs == 0) return std::nullopt;
    constexpr EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    const EGLContext context = eglCreateContext(egl, config, EGL_NO_CONTEXT, context_attributes);
    if (context == EGL_NO_CONTEXT) return std::nullopt;
    constexpr EGLint surface_attributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    const EGLSurface surface = eglCreatePbufferSurface(egl, config, surface_attributes);
    std::optional<std::string> renderer;
    if (surface != EGL_NO_SURFACE && eglMakeCurrent(egl, surface, surface, context)) {
        using GetString = const unsigned char* (*)(unsigned);
        const auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
        const unsigned char* name = get_string ? get_string(gl_renderer_name) : nullptr;
        if (name) renderer = reinterpret_cast<const char*>(name);
        eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != EGL_NO_SURFACE) eglDestroySurface(egl, surface);
    eglDestroyContext(egl, context);
    eglReleaseThread();
    return renderer;
}

}  // namespace

bool is_software_renderer(std::string_view renderer) {
    // Mesa's rasterisers, and the one that Windows offers without a GPU, as under WSL.
    constexpr std::array software{"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "Basic Render Driver"};
    for (const std::string_view name : software) {
        if (renderer.find(name) != std::string_view::npos) return true;
    }
    return false;
}

bool renders_in_software(GdkDisplay* display) {
    const std::optional<std::string> renderer = gl_renderer(display);
    return renderer && is_software_renderer(*renderer);
}

void choose_painting(GdkDisplay* display) {
    const auto [processor_painting, painting_threads] = painting_variables;
    if (g_getenv(processor_painting) || !renders_in_software(display)) return;
    // The web process takes its environment from this one.
    g_setenv(processor_painting, "1", FALSE);
    // Left to itself, the web process paints on too few threads to keep up with a terminal's flood.
    const std::string threads = std::to_string(std::clamp(g_get_num_processors() / 2, 1U, 4U));
    g_setenv(painting_threads, threads.c_str(), FALSE);
}

}  // namespace tessaron::gtk
