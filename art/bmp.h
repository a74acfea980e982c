// BMP files for gauge art: the one picture format both the host and the
// simulator's resource loader read.
#pragma once

#include <cstdint>
#include <vector>

namespace artkit {

enum class BmpFormat {
    // 24 bits per pixel; pure black is the transparent colour (the host keys
    // it out for elements whose image flags ask for transparency).
    KeyedRgb24,
    // 32 bits per pixel, blue, green, red, straight (not premultiplied) alpha.
    Argb32,
};

// Encodes a picture given in Cairo's ARGB32 layout (premultiplied, one
// native-endian 0xAARRGGBB word per pixel, rows `strideBytes` apart, top row
// first) as a complete bottom-up BMP file.
//
// KeyedRgb24: a pixel less than half covered becomes pure black, that is
// transparent; a drawn pixel whose colour comes out pure black is lifted to
// 0x010101 so that it stays visible.
std::vector<unsigned char> encodeBmp(const unsigned char* pixels, int width, int height, int strideBytes,
                                     BmpFormat format);

}  // namespace artkit
