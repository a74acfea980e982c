// The navigation-unit module's bitmaps, drawn by code, one table entry per
// resource number. Pure black is the transparent colour.
#include "tools/artkit/art.h"

namespace {

using artkit::ArtPiece;
using artkit::BmpFormat;

// The Config gauge only drives the module; its one pixel stays transparent
// so that it never shows on a panel.
void drawConfigBackground(cairo_t*, int, int) {}

constexpr ArtPiece kPieces[] = {
    {6215, 1, 1, BmpFormat::KeyedRgb24, drawConfigBackground},
};

}  // namespace

int main(int argc, char** argv) { return artkit::generateArt(argc, argv, kPieces); }
