/*
 * Turns a table of ArtPiece entries into BMP files and supplies the Cairo drawing helpers that the
 * draw routines call. generateArt validates the whole table and empties old .bmp files from the
 * output directory. Then, for each piece in table order, drawPiece renders onto a fresh ARGB32
 * surface, passes its pixels to encodeBmp and writes <resource>.bmp. Each private helper reports
 * through fail, so the first problem ends the run.
 */
#include "art/art.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace artkit {
namespace fs = std::filesystem;
namespace {

// Returns false so that a check can report and give up in one statement, as in return fail(...).
bool fail(const std::string& message) {
    std::fprintf(stderr, "artkit: %s\n", message.c_str());
    return false;
}

// Stops at the first bad entry. A resource number seen twice, say 7 and 7, fails on the second,
// because set::insert reports it was already present.
bool checkTable(std::span<const ArtPiece> pieces) {
    std::set<int> seen;
    for (const ArtPiece& p : pieces) {
        if (p.resource <= 0 || p.resource > 0xffff)
            return fail("resource number " + std::to_string(p.resource) + " is outside 1..65535");
        if (p.width <= 0 || p.height <= 0)
            return fail("resource " + std::to_string(p.resource) + " has no pixels");
        if (!seen.insert(p.resource).second)
            return fail("resource " + std::to_string(p.resource) + " is drawn twice");
    }
    return true;
}

// Creates the directory if needed and deletes only files ending in .bmp, leaving any other file in
// place.
bool clearOldBitmaps(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() == ".bmp") fs::remove(entry.path(), ec);
        if (ec) return fail("cannot remove " + entry.path().string() + ": " + ec.message());
    }
    // A failing directory_iterator constructor sets ec and yields an empty range, so the loop is
    // skipped and the error is reported here.
    if (ec) return fail("cannot list " + dir.string() + ": " + ec.message());
    return true;
}

bool writeFile(const fs::path& file, const std::vector<unsigned char>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Closing flushes the stream first, so a failed open, write or flush all show up in the state
    // checked here.
    if (!out) return fail("cannot write " + file.string());
    return true;
}

bool drawPiece(const ArtPiece& piece, const fs::path& dir) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, piece.width, piece.height);
    cairo_t* cr = cairo_create(surface);
    piece.draw(cr, piece.width, piece.height);
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    // Flushing makes drawing that Cairo may still hold reach the surface's memory before its data
    // is read directly.
    cairo_surface_flush(surface);
    bool ok = status == CAIRO_STATUS_SUCCESS;
    if (!ok) {
        fail("drawing resource " + std::to_string(piece.resource) + " failed: " + cairo_status_to_string(status));
    } else {
        const std::vector<unsigned char> bmp =
            encodeBmp(cairo_image_surface_get_data(surface), piece.width, piece.height,
                      cairo_image_surface_get_stride(surface), piece.format);
        ok = writeFile(dir / (std::to_string(piece.resource) + ".bmp"), bmp);
    }
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int generateArt(int argc, char** argv, std::span<const ArtPiece> pieces) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argc > 0 ? argv[0] : "art");
        return 2;
    }
    const fs::path dir = argv[1];
    // The table is checked before old bitmaps are deleted, so a bad table leaves the previous
    // output untouched. Exit status 1 means a failure and 2 a wrong command line.
    if (!checkTable(pieces) || !clearOldBitmaps(dir)) return 1;
    // The first failing piece ends the run, and files written for earlier pieces stay.
    for (const ArtPiece& piece : pieces)
        if (!drawPiece(piece, dir)) return 1;
    // Font and cache memory of Cairo's libraries is given back so that a
    // leak checker sees only our own.
    cairo_debug_reset_static_data();
    return 0;
}

void colour(cairo_t* cr, unsigned rgb, double alpha) {
    // Each byte of 0xRRGGBB becomes a 0..1 channel; for example, 0x336699 gives 0.2, 0.4 and 0.6.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    constexpr double kPi = std::numbers::pi;
    cairo_new_sub_path(cr);
    // The four quarter arcs run clockwise from the top right corner, each centred r in from both
    // edges, and close_path adds the last straight side.
    cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
    cairo_close_path(cr);
}

void circle(cairo_t* cr, double x, double y, double r) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, r, 0, 2 * std::numbers::pi);
}

void gradient(cairo_t* cr, double x0, double y0, double x1, double y1, unsigned from, unsigned to) {
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, ((from >> 16) & 0xff) / 255.0, ((from >> 8) & 0xff) / 255.0,
                                     (from & 0xff) / 255.0);
    cairo_pattern_add_color_stop_rgb(p, 1, ((to >> 16) & 0xff) / 255.0, ((to >> 8) & 0xff) / 255.0,
                                     (to & 0xff) / 255.0);
    // The context keeps its own reference to the pattern, so releasing ours does not free the
    // source just set.
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void text(cairo_t* cr, const char* s, double centreX, double baseline, double size, unsigned rgb, bool bold) {
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s, &e);
    colour(cr, rgb);
    // Subtracting x_bearing as well as half the width centres the inked glyphs rather than the pen
    // advance. With width 20 and bearing 1 at centreX 50, the pen starts at 39 and the ink spans
    // 40 to 60.
    cairo_move_to(cr, centreX - e.width / 2 - e.x_bearing, baseline);
    cairo_show_text(cr, s);
}

void bevelledPlate(cairo_t* cr, int width, int height, double radius, unsigned top, unsigned bottom,
                   unsigned innerEdge) {
    // The half-pixel offsets put the 1-pixel strokes on pixel centres so they stay sharp. For
    // width 100, the outer edge runs from 0.5 to 99.5 and the inner one from 3.5 to 96.5, with a
    // radius 2 smaller.
    roundedRect(cr, 0.5, 0.5, width - 1, height - 1, radius);
    gradient(cr, 0, 0, 0, height, top, bottom);
    cairo_fill_preserve(cr);
    colour(cr, 0x7a7f86);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    roundedRect(cr, 3.5, 3.5, width - 7, height - 7, radius - 2);
    colour(cr, innerEdge);
    cairo_stroke(cr);
}

}  // namespace artkit
