// Decoded bitmaps in Cairo's ARGB32 layout (premultiplied, native-endian
// 0xAARRGGBB per pixel, rows of `width` pixels without padding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

// Decodes an uncompressed 24- or 32-bit BMP file (bottom-up or top-down).
// Throws HostError naming `what` when the data is not such a file.
Bitmap decodeBmp(const unsigned char* data, std::size_t size, const std::string& what);

}  // namespace host
