// What the live window's test asks of the window system, done as a window
// manager or a screenshot tool would do it, never through the host:
//   window_tool compare WINDOW PICTURE.png   the window's pixels, read back from the
//                                            X server, against a picture: exit 0 when
//                                            every pixel is the same
//   window_tool save WINDOW FILE.png         the window's pixels as a picture
//   window_tool differ A.png B.png X Y W H   exit 0 when the two pictures differ
//                                            inside the rectangle
//   window_tool close WINDOW                 asks the window to close (WM_DELETE_WINDOW),
//                                            as a window manager's close button does
// WINDOW is the X window id (decimal, as xdotool prints it), or "root" for
// the whole screen.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Picture {
    int width = 0, height = 0;
    cairo_surface_t* surface = nullptr;
    Picture() = default;
    Picture(Picture&& other) noexcept : width(other.width), height(other.height), surface(other.surface) {
        other.surface = nullptr;
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    Picture& operator=(Picture&&) = delete;
    ~Picture() {
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
    uint32_t pixel(int x, int y) const {
        const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0x00FFFFFFu;
    }
};

Picture readPng(const char* file) {
    Picture p;
    p.surface = cairo_image_surface_create_from_png(file);
    if (cairo_surface_status(p.surface) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "window_tool: cannot read %s\n", file);
        std::exit(2);
    }
    p.width = cairo_image_surface_get_width(p.surface);
    p.height = cairo_image_surface_get_height(p.surface);
    return p;
}

Display* openDisplay() {
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "window_tool: cannot open the display\n");
        std::exit(2);
    }
    return d;
}

// The window's pixels as the X server has them, each split into red,
// green and blue by the visual's masks.
Picture capture(const char* id) {
    Display* d = openDisplay();
    const Window w = std::strcmp(id, "root") == 0 ? DefaultRootWindow(d) : std::strtoul(id, nullptr, 10);
    XWindowAttributes a{};
    if (!XGetWindowAttributes(d, w, &a)) {
        std::fprintf(stderr, "window_tool: no window %s\n", id);
        std::exit(2);
    }
    XImage* image = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "window_tool: cannot read window %s\n", id);
        std::exit(2);
    }
    auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0) return 0u;
        int shift = 0;
        while (!((mask >> shift) & 1)) ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
    };
    Picture p;
    p.width = a.width;
    p.height = a.height;
    p.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
    auto* data = cairo_image_surface_get_data(p.surface);
    const int stride = cairo_image_surface_get_stride(p.surface);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long v = XGetPixel(image, x, y);
            reinterpret_cast<uint32_t*>(data + y * stride)[x] = channel(v, image->red_mask) << 16 |
                                                                channel(v, image->green_mask) << 8 |
                                                                channel(v, image->blue_mask);
        }
    cairo_surface_mark_dirty(p.surface);
    XDestroyImage(image);
    XCloseDisplay(d);
    return p;
}

int compare(const char* id, const char* file) {
    const Picture shot = capture(id), picture = readPng(file);
    if (shot.width != picture.width || shot.height != picture.height) {
        std::printf("window %s is %d x %d pixels, the picture %d x %d\n", id, shot.width, shot.height, picture.width,
                    picture.height);
        return 1;
    }
    long differing = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.pixel(x, y) != picture.pixel(x, y)) {
                if (differing++ == 0)
                    std::printf("first difference at %d,%d: window %06x, picture %06x\n", x, y, shot.pixel(x, y),
                                picture.pixel(x, y));
            }
    std::printf("%ld of %d pixels differ between window %s and %s\n", differing, shot.width * shot.height, id, file);
    return differing == 0 ? 0 : 1;
}

int differ(const char* a, const char* b, int x0, int y0, int w, int h) {
    const Picture pa = readPng(a), pb = readPng(b);
    long differing = 0;
    for (int y = y0; y < y0 + h && y < pa.height && y < pb.height; ++y)
        for (int x = x0; x < x0 + w && x < pa.width && x < pb.width; ++x) differing += pa.pixel(x, y) != pb.pixel(x, y);
    std::printf("%ld pixels differ in %d,%d %dx%d\n", differing, x0, y0, w, h);
    return differing > 0 ? 0 : 1;
}

int close(const char* id) {
    Display* d = openDisplay();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = std::strtoul(id, nullptr, 10);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, e.xclient.window, False, NoEventMask, &e);
    XCloseDisplay(d);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "compare" && argc == 4) return compare(argv[2], argv[3]);
    if (command == "save" && argc == 4) {
        const Picture shot = capture(argv[2]);
        return cairo_surface_write_to_png(shot.surface, argv[3]) == CAIRO_STATUS_SUCCESS ? 0 : 2;
    }
    if (command == "differ" && argc == 8)
        return differ(argv[2], argv[3], std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6]), std::atoi(argv[7]));
    if (command == "close" && argc == 3) return close(argv[2]);
    std::fprintf(stderr, "usage: window_tool compare|save WINDOW FILE.png | differ A.png B.png X Y W H | close WINDOW\n");
    return 2;
}
