// A desktop window that Cairo draws on: the window's own pixels when they
// are laid out as Cairo's ARGB32 (the usual 24- and 32-bit displays), else a
// picture of the window's size copied onto them. Either way the drawing
// goes to an ARGB32 surface, as the host's pictures do, so the window shows
// the same pixels.
#pragma once

#include <cstdint>
#include <string>

#include <SDL.h>
#include <cairo.h>

namespace host::window {

class Canvas {
public:
    // Throws HostError with SDL's reason when the window cannot be made.
    Canvas(const std::string& title, int x, int y, int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    uint32_t id() const { return id_; }
    SDL_Window* sdl() const { return window_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // The context to draw on, or null when the window has no pixels now.
    cairo_t* begin();
    // Shows what was drawn since begin.
    void present();

private:
    void letGo();

    SDL_Window* window_ = nullptr;
    uint32_t id_ = 0;
    int width_ = 0, height_ = 0;
    SDL_Surface* windowSurface_ = nullptr;  // the one the context was made for
    void* windowPixels_ = nullptr;
    SDL_Surface* staging_ = nullptr;  // when the window's pixels are laid out otherwise
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

}  // namespace host::window
