/*
 * Packs a Cairo ARGB32 picture into a complete BMP file in memory. put16 and put32 write a 14-byte
 * file header and a 40-byte info header little-endian, and the pixel rows follow bottom-up. Each
 * pixel is converted from premultiplied to straight colour and, for the keyed format, mapped onto
 * the black colour key.
 */
#include "art/bmp.h"

#include <cstring>

namespace artkit {
namespace {

constexpr uint32_t FILE_HEADER_BYTES = 14;
constexpr uint32_t INFO_HEADER_BYTES = 40;
constexpr int32_t PIXELS_PER_METRE = 2835;  // 72 dpi

void put16(std::vector<unsigned char>& out, std::size_t at, uint16_t v) {
    out[at] = static_cast<unsigned char>(v);
    out[at + 1] = static_cast<unsigned char>(v >> 8);
}

void put32(std::vector<unsigned char>& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

unsigned char unpremultiply(uint32_t channel, uint32_t alpha) {
    if (alpha == 0) return 0;
    // Rounds to the nearest value: channel 0x66 under alpha 0xcc gives (102*255 + 102) / 204 =
    // 128.
    return static_cast<unsigned char>((channel * 255 + alpha / 2) / alpha);
}

struct Bgra {
    unsigned char b, g, r, a;
};

Bgra straightColour(uint32_t argb) {
    const uint32_t a = argb >> 24;
    return {unpremultiply(argb & 0xff, a), unpremultiply((argb >> 8) & 0xff, a),
            unpremultiply((argb >> 16) & 0xff, a), static_cast<unsigned char>(a)};
}

Bgra keyedColour(uint32_t argb) {
    Bgra c = straightColour(argb);
    // Alpha 127 and below is keyed out, and 128 and above is kept.
    if (c.a < 128) return {0, 0, 0, 0};
    if (c.r == 0 && c.g == 0 && c.b == 0) return {1, 1, 1, 255};
    return c;
}

}  // namespace

std::vector<unsigned char> encodeBmp(const unsigned char* pixels, int width, int height, int strideBytes,
                                     BmpFormat format) {
    const uint32_t bytesPerPixel = format == BmpFormat::KeyedRgb24 ? 3 : 4;
    // Rows are padded to whole 32-bit words.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * bytesPerPixel + 3) & ~3u;
    // With 24-bit pixels, a width of 18 gives 54 bytes, padded to 56 per row. The padding bytes
    // keep the zeros the vector starts with.
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    const uint32_t offset = FILE_HEADER_BYTES + INFO_HEADER_BYTES;
    std::vector<unsigned char> out(offset + imageBytes, 0);

    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, offset + imageBytes);
    put32(out, 10, offset);
    put32(out, 14, INFO_HEADER_BYTES);
    put32(out, 18, static_cast<uint32_t>(width));
    put32(out, 22, static_cast<uint32_t>(height));  // positive: bottom row first
    put16(out, 26, 1);
    put16(out, 28, static_cast<uint16_t>(bytesPerPixel * 8));
    put32(out, 30, 0);  // uncompressed
    put32(out, 34, imageBytes);
    put32(out, 38, PIXELS_PER_METRE);
    put32(out, 42, PIXELS_PER_METRE);

    for (int y = 0; y < height; ++y) {
        const unsigned char* src = pixels + static_cast<std::size_t>(y) * strideBytes;
        // Source row y lands in file row height-1-y, so the picture's top row is the file's last.
        unsigned char* dst = out.data() + offset + static_cast<std::size_t>(height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            uint32_t argb;
            // memcpy reads the native-endian word whatever the alignment of the row start and
            // stride.
            std::memcpy(&argb, src + 4 * x, 4);
            const Bgra c = format == BmpFormat::KeyedRgb24 ? keyedColour(argb) : straightColour(argb);
            dst[0] = c.b;
            dst[1] = c.g;
            dst[2] = c.r;
            if (bytesPerPixel == 4) dst[3] = c.a;
            dst += bytesPerPixel;
        }
    }
    return out;
}

}  // namespace artkit
