// The frame of a module's art generator: a table of bitmaps, each drawn by
// code with Cairo, written as OUTDIR/<resource number>.bmp.
//
//   int main(int argc, char** argv) { return artkit::generateArt(argc, argv, MY_PIECES); }
#pragma once

#include <cairo.h>

#include <span>

#include "art/bmp.h"

namespace artkit {

// Draws one bitmap on a cleared (fully transparent) surface of its size.
using DrawRoutine = void (*)(cairo_t* cr, int width, int height);

struct ArtPiece {
    int resource;
    int width;
    int height;
    BmpFormat format;
    DrawRoutine draw;
};

// Command line: OUTDIR. Creates OUTDIR, removes the BMP files a previous run
// left there (so a dropped resource does not linger) and writes one file per
// piece. Returns the process exit status; failures get one line on stderr.
int generateArt(int argc, char** argv, std::span<const ArtPiece> pieces);

// Drawing helpers every generator uses.

// Sets the source to a 0xRRGGBB colour.
void colour(cairo_t* cr, unsigned rgb, double alpha = 1.0);

// Adds a rectangle with rounded corners of radius r as a new sub-path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);

// Adds a full circle as a new sub-path.
void circle(cairo_t* cr, double x, double y, double r);

// Sets the source to a linear gradient from one 0xRRGGBB colour to another.
void gradient(cairo_t* cr, double x0, double y0, double x1, double y1, unsigned from, unsigned to);

// The body of a gauge: a plate of the whole size with rounded corners of
// `radius`, shaded from `top` to `bottom`, a light outer edge and a dark
// inner edge of `innerEdge` colour, as the panels of the gauges share them.
void bevelledPlate(cairo_t* cr, int width, int height, double radius, unsigned top, unsigned bottom,
                   unsigned innerEdge);

// Draws a text in DejaVu Sans centred on centreX, standing on the baseline.
void text(cairo_t* cr, const char* s, double centreX, double baseline, double size, unsigned rgb,
          bool bold = true);

}  // namespace artkit
