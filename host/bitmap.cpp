// BMP decoding for the modules' bitmap resources.
//
// Only what gauge art uses: uncompressed 24- and 32-bit files with a
// BITMAPINFOHEADER or one of its longer successors. Every size and offset is
// checked against the data before a byte is read, since the data comes from a
// module we do not trust to be well formed.
#include "host/bitmap.h"

#include <cstdint>

#include "host/host_error.h"

namespace host {
namespace {

uint32_t u16(const unsigned char* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t u32(const unsigned char* p) { return u16(p) | u16(p + 2) << 16; }
int32_t s32(const unsigned char* p) { return static_cast<int32_t>(u32(p)); }

uint32_t premultiply(uint32_t channel, uint32_t alpha) { return (channel * alpha + 127) / 255; }

constexpr std::size_t kFileHeader = 14;
constexpr std::size_t kInfoHeader = 40;
constexpr int32_t kMaxSide = 16384;  // far above any gauge; keeps sizes from overflowing

}  // namespace

Bitmap decodeBmp(const unsigned char* data, std::size_t size, const std::string& what) {
    auto fail = [&](const std::string& why) -> Bitmap { throw HostError(what + ": " + why); };
    if (data == nullptr || size < kFileHeader + kInfoHeader) return fail("too short for a BMP file");
    if (data[0] != 'B' || data[1] != 'M') return fail("not a BMP file (no BM signature)");
    uint32_t pixelOffset = u32(data + 10);
    uint32_t infoSize = u32(data + 14);
    if (infoSize < kInfoHeader || infoSize > size - kFileHeader) return fail("unsupported BMP header size " + std::to_string(infoSize));
    int32_t width = s32(data + 18);
    int32_t rawHeight = s32(data + 22);
    uint32_t bits = u16(data + 28);
    uint32_t compression = u32(data + 30);
    if (bits != 24 && bits != 32) return fail("only 24- and 32-bit BMP files are supported, this one has " + std::to_string(bits) + " bits");
    if (compression != 0) return fail("compressed BMP files are not supported");
    if (width <= 0 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide || rawHeight > kMaxSide)
        return fail("bad BMP size " + std::to_string(width) + " x " + std::to_string(rawHeight));

    // A positive height stores the bottom row first; a negative one the top row.
    bool bottomUp = rawHeight > 0;
    int height = bottomUp ? rawHeight : -rawHeight;
    std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    if (pixelOffset > size || stride * static_cast<std::size_t>(height) > size - pixelOffset)
        return fail("BMP pixel data runs past the end of the file");

    Bitmap out;
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * height);
    std::size_t bytesPerPixel = bits / 8;
    // Most 32-bit files leave the fourth byte at 0 and mean opaque pixels;
    // only a file that sets some alpha is taken to carry transparency.
    bool hasAlpha = false;
    if (bits == 32)
        for (int row = 0; row < height && !hasAlpha; ++row)
            for (int x = 0; x < width; ++x)
                if (data[pixelOffset + row * stride + x * 4 + 3] != 0) {
                    hasAlpha = true;
                    break;
                }

    for (int y = 0; y < height; ++y) {
        int fileRow = bottomUp ? height - 1 - y : y;
        const unsigned char* src = data + pixelOffset + fileRow * stride;
        uint32_t* dst = out.pixels.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x, src += bytesPerPixel) {
            uint32_t b = src[0], g = src[1], r = src[2];
            uint32_t a = hasAlpha ? src[3] : 255;
            dst[x] = a << 24 | premultiply(r, a) << 16 | premultiply(g, a) << 8 | premultiply(b, a);
        }
    }
    return out;
}

}  // namespace host
