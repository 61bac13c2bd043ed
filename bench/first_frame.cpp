// first-frame [--one-colour] [FOLDER]: watches the display for the window that a program is about to open, and tells
// when that window first showed what it shows once it has settled.
//
// It prints "watching" once it is ready for the program to start. The window counts from its first frame of one colour,
// the toolkit's background before the page has painted. From the first frame of more than one colour on (with
// --one-colour, for a page that paints nothing but its background, from the first other frame), every change resets a
// clock; after two seconds without one, the last frame is the settled one. Then it prints "frame NANOSECONDS", the time
// on the monotonic clock at which the earliest frame appeared from which on the window looked as it does now, and
// ends. A change of a few pixels, such as a blinking caret, is no change. With FOLDER, every frame is saved there as a
// PNG named after the milliseconds since "watching", so that a person can see what was measured.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <poll.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto settle_time = std::chrono::seconds(2);
constexpr auto give_up_after = std::chrono::seconds(120);
/// At most one pixel in this many may differ between two frames that look the same.
constexpr size_t tolerance = 2000;

struct Frame {
    Clock::time_point shown;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xRRGGBB

    bool is_one_colour() const {
        for (const uint32_t pixel : pixels) {
            if (pixel != pixels.front()) return false;
        }
        return true;
    }

    bool looks_like(const Frame& other) const {
        if (width != other.width || height != other.height) return false;
        size_t differing = 0;
        for (size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != other.pixels[i];
        return differing <= pixels.size() / tolerance;
    }
};

[[noreturn]] void fail(const char* why) {
    std::fprintf(stderr, "first-frame: %s\n", why);
    std::exit(1);
}

int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

/// The first window that the window manager lists as a client, once it is on show.
std::optional<Window> client_window(Display* display) {
    static const Atom clients = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display, DefaultRootWindow(display), clients, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &left, &data);
    std::optional<Window> window;
    if (data && count > 0) window = *reinterpret_cast<Window*>(data);
    if (data) XFree(data);
    return window;
}

std::optional<Frame> capture(Display* display, Window window, Clock::time_point shown) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return std::nullopt;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    if (image->bits_per_pixel != 32) fail("the display's depth is not 24");
    Frame frame{shown, attributes.width, attributes.height, {}};
    frame.pixels.reserve(size_t(frame.width) * frame.height);
    for (int y = 0; y < frame.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image->data + ptrdiff_t(y) * image->bytes_per_line);
        for (int x = 0; x < frame.width; ++x) frame.pixels.push_back(row[x] & 0xFFFFFF);
    }
    XDestroyImage(image);
    return frame;
}

void save(const Frame& frame, Clock::time_point start, const std::string& folder) {
    std::vector<guchar> rgb;
    rgb.reserve(frame.pixels.size() * 3);
    for (const uint32_t pixel : frame.pixels)
        rgb.insert(rgb.end(), {guchar(pixel >> 16), guchar(pixel >> 8), guchar(pixel)});
    GdkPixbuf* image = gdk_pixbuf_new_from_data(rgb.data(), GDK_COLORSPACE_RGB, FALSE, 8, frame.width, frame.height,
                                                frame.width * 3, nullptr, nullptr);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(frame.shown - start).count();
    const std::string path = folder + "/" + std::to_string(ms) + ".png";
    gdk_pixbuf_save(image, path.c_str(), "png", nullptr, nullptr);
    g_object_unref(image);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const bool one_colour = !arguments.empty() && arguments.front() == "--one-colour";
    if (arguments.size() > 1 + size_t(one_colour)) fail("usage: first-frame [--one-colour] [FOLDER]");
    const std::optional<std::string> folder =
        arguments.size() > size_t(one_colour) ? std::optional(arguments.back()) : std::nullopt;

    Display* display = XOpenDisplay(nullptr);
    if (!display) fail("cannot open the display");
    int damage_event = 0;
    int damage_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)) fail("the display has no damage extension");
    // A window may go before it is looked at.
    XSetErrorHandler(ignore_error);
    const Damage damage = XDamageCreate(display, DefaultRootWindow(display), XDamageReportNonEmpty);
    XSync(display, False);
    std::puts("watching");
    std::fflush(stdout);

    const Clock::time_point start = Clock::now();
    std::vector<Frame> frames;  // each unlike the one before
    std::optional<Clock::time_point> last_change;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!last_change || Clock::now() - *last_change < settle_time) {
        if (Clock::now() - start > give_up_after) fail("the window did not settle");
        if (!XPending(display)) poll(&connection, 1, 100);
        bool damaged = false;
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            damaged |= event.type == damage_event + XDamageNotify;
        }
        if (!damaged) continue;
        const Clock::time_point shown = Clock::now();
        XDamageSubtract(display, damage, None, None);
        const std::optional<Window> window = client_window(display);
        std::optional<Frame> frame = window ? capture(display, *window, shown) : std::nullopt;
        if (!frame || (!frames.empty() && frame->pixels == frames.back().pixels)) continue;
        // Before the toolkit has drawn, the window shows what lay beneath it.
        if (frames.empty() && !frame->is_one_colour()) continue;
        if (folder) save(*frame, start, *folder);
        const bool counts = last_change || one_colour || !frame->is_one_colour();
        if (!frames.empty() && counts && !frame->looks_like(frames.back())) last_change = shown;
        frames.push_back(std::move(*frame));
    }

    size_t first = frames.size() - 1;
    while (first > 1 && frames[first - 1].looks_like(frames.back())) --first;
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(frames[first].shown.time_since_epoch());
    std::printf("frame %lld\n", static_cast<long long>(nanoseconds.count()));
    XCloseDisplay(display);
}
