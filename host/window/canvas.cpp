/*
 * Draws a window's contents with cairo on the SDL window's own surface. begin yields a cairo
 * context, drawing straight into the window's pixels when their layout and size suit cairo and
 * into a staging ARGB8888 surface otherwise. present flushes cairo, blits any staging surface to
 * the window and updates it. letGo drops the context and surfaces whenever SDL hands back a
 * different window surface.
 */
#include "host/window/canvas.h"

#include "host/host_error.h"

namespace host::window {

Canvas::Canvas(const std::string& title, int x, int y, int width, int height) : width_(width), height_(height) {
    window_ = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_SHOWN);
    if (window_ == nullptr) throw HostError("cannot open the window '" + title + "': " + SDL_GetError());
    id_ = SDL_GetWindowID(window_);
}

Canvas::~Canvas() {
    // The cairo objects are released before the window, whose surface they may draw on.
    letGo();
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void Canvas::letGo() {
    // The context goes before its cairo surface, and that surface before the staging pixels it
    // points into; the window surface belongs to SDL and is only forgotten.
    if (cr_ != nullptr) cairo_destroy(cr_);
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    if (staging_ != nullptr) SDL_FreeSurface(staging_);
    cr_ = nullptr;
    surface_ = nullptr;
    staging_ = nullptr;
    windowSurface_ = nullptr;
    windowPixels_ = nullptr;
}

// Cairo's ARGB32 is a native-endian 32-bit word with blue in the low byte:
// SDL's ARGB8888, or RGB888 with the top byte unused.
static bool cairoLayout(const SDL_Surface* s) {
    const uint32_t f = s->format->format;
    return (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) && s->pitch % 4 == 0;
}

cairo_t* Canvas::begin() {
    SDL_Surface* s = SDL_GetWindowSurface(window_);
    if (s == nullptr) return nullptr;
    // SDL may replace the window surface, for instance when the window is resized, so the context
    // is kept only while the same surface and pixels come back.
    if (s == windowSurface_ && s->pixels == windowPixels_ && cr_ != nullptr) return cr_;
    letGo();
    windowSurface_ = s;
    windowPixels_ = s->pixels;
    if (cairoLayout(s) && s->w == width_ && s->h == height_) {
        surface_ = cairo_image_surface_create_for_data(static_cast<unsigned char*>(s->pixels), CAIRO_FORMAT_ARGB32,
                                                       width_, height_, s->pitch);
    } else {
        staging_ = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_ARGB8888);
        if (staging_ == nullptr) return nullptr;
        surface_ = cairo_image_surface_create_for_data(static_cast<unsigned char*>(staging_->pixels),
                                                       CAIRO_FORMAT_ARGB32, width_, height_, staging_->pitch);
    }
    cr_ = cairo_create(surface_);
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
        letGo();
        return nullptr;
    }
    return cr_;
}

void Canvas::present() {
    if (surface_ == nullptr) return;
    // Makes cairo finish its drawing into the pixels before SDL reads them.
    cairo_surface_flush(surface_);
    if (staging_ != nullptr) SDL_BlitSurface(staging_, nullptr, windowSurface_, nullptr);
    SDL_UpdateWindowSurface(window_);
}

}  // namespace host::window
