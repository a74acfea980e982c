/*
 * Builds one PNG from several panel windows. The host's renderer draws each window into a
 * temporary part file, and cairo reads that file back as an image surface. The first window is
 * placed at the top left, and the rest are laid out in a row beneath it, left to right. The whole
 * picture is painted over a dark background that fills any gaps. With no windows, nothing is
 * written.
 */
#include "host/crew/picture.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <system_error>

#include "host/module.h"
#include "host/render.h"

namespace crew {

namespace fs = std::filesystem;

namespace {

using Surface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

}  // namespace

// Each window is drawn by the host's renderer into a file of its own, read
// back and placed; the single files are removed again.
void writePanelPicture(host::Host& host, const std::vector<host::Window*>& windows, const fs::path& file) {
    std::vector<Surface> parts;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        fs::path part = file;
        // For an output of out.png, window 0 goes to out.part0.png.
        part.replace_extension(".part" + std::to_string(i) + ".png");
        host::renderWindowPng(host, *windows[i], part);
        parts.emplace_back(cairo_image_surface_create_from_png(part.c_str()), cairo_surface_destroy);
        std::error_code ec;
        // The part file is deleted before the read status is checked, so no part file stays on
        // disk even when a window cannot be read back.
        fs::remove(part, ec);
        if (cairo_surface_status(parts.back().get()) != CAIRO_STATUS_SUCCESS)
            throw host::HostError(part.string() + ": cannot be read back");
    }
    if (parts.empty()) return;
    auto width = [](const Surface& s) { return cairo_image_surface_get_width(s.get()); };
    auto height = [](const Surface& s) { return cairo_image_surface_get_height(s.get()); };
    int rowWidth = 0, rowHeight = 0;
    // The lower row is as wide as the windows after the first put together, and as tall as the
    // tallest of them.
    for (std::size_t i = 1; i < parts.size(); ++i) {
        rowWidth += width(parts[i]);
        rowHeight = std::max(rowHeight, height(parts[i]));
    }
    // For example, a first window of 800x600 and others of 300x200 and 400x250 give a picture 800
    // wide and 600+250 = 850 high.
    const int total = std::max(width(parts[0]), rowWidth);
    Surface out(cairo_image_surface_create(CAIRO_FORMAT_RGB24, total, height(parts[0]) + rowHeight), cairo_surface_destroy);
    cairo_t* cr = cairo_create(out.get());
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.13);
    cairo_paint(cr);
    cairo_set_source_surface(cr, parts[0].get(), 0, 0);
    cairo_paint(cr);
    int x = 0;
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Each lower window starts where the one before it ended, at the first window's bottom
        // edge.
        cairo_set_source_surface(cr, parts[i].get(), x, height(parts[0]));
        cairo_paint(cr);
        x += width(parts[i]);
    }
    cairo_destroy(cr);
    if (cairo_surface_write_to_png(out.get(), file.c_str()) != CAIRO_STATUS_SUCCESS)
        throw host::HostError(file.string() + ": cannot be written");
}

}  // namespace crew
