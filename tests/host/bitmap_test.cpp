// BMP decoding: both row orders and both depths come out top row first in
// premultiplied ARGB, and broken files are refused with the resource's name.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/bitmap.h"
#include "host/module.h"

namespace {

// Straight, not premultiplied, RGBA as written into the file.
struct Pixel {
    uint8_t r, g, b, a;
};

// A 3 x 2 picture (odd width, so 24-bit rows carry padding), top row first.
const Pixel kPicture[2][3] = {
    {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}},
    {{10, 20, 30, 255}, {200, 100, 50, 64}, {255, 255, 255, 255}},
};

// Writes a 54-byte header (a 14-byte file header, then a 40-byte info header), little-endian,
// followed by the rows; a top-down file gets its height negated.
std::vector<unsigned char> makeBmp(int bits, bool topDown, bool withAlpha = true) {
    const int width = 3, height = 2;
    // Rows are padded to a multiple of 4 bytes: at 24 bits, (3 * 24 + 31) / 32 * 4 = 12 bytes, 3
    // of them padding; at 32 bits, also 12 bytes with none.
    std::size_t stride = (width * bits + 31) / 32 * 4;
    std::vector<unsigned char> f(54 + stride * height, 0);
    // Writes the low n bytes of v, least significant first.
    auto put = [&](std::size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, static_cast<uint32_t>(f.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    // Converting -2 to uint32_t wraps modulo 2^32, so the four bytes read back as -2 from a signed
    // 32-bit field.
    put(22, static_cast<uint32_t>(topDown ? -height : height), 4);
    put(26, 1, 2);
    put(28, bits, 2);
    for (int y = 0; y < height; ++y) {
        // A bottom-up file stores the last picture row first, so picture row y goes to file row
        // height - 1 - y.
        int fileRow = topDown ? y : height - 1 - y;
        for (int x = 0; x < width; ++x) {
            const Pixel& p = kPicture[y][x];
            // Each pixel is stored in the file as blue, green, red, then alpha at 32 bits.
            unsigned char* d = &f[54 + fileRow * stride + x * (bits / 8)];
            d[0] = p.b;
            d[1] = p.g;
            d[2] = p.r;
            // Without alpha, every pixel's fourth byte is 0.
            if (bits == 32) d[3] = withAlpha ? p.a : 0;
        }
    }
    return f;
}

// The decoder's expected output: alpha in the top byte and each colour scaled by alpha / 255,
// rounded to nearest. Green 255 at alpha 128 gives (32640 + 127) / 255 = 128; when opaque, each
// colour comes back unchanged.
uint32_t premultiplied(const Pixel& p, bool opaque) {
    uint32_t a = opaque ? 255 : p.a;
    auto c = [&](uint32_t v) { return (v * a + 127) / 255; };
    return a << 24 | c(p.r) << 16 | c(p.g) << 8 | c(p.b);
}

struct Layout {
    int bits;
    bool topDown;
};

class BmpRows : public ::testing::TestWithParam<Layout> {};

TEST_P(BmpRows, DecodeTopRowFirst) {
    auto [bits, topDown] = GetParam();
    std::vector<unsigned char> file = makeBmp(bits, topDown);
    host::Bitmap b = host::decodeBmp(file.data(), file.size(), "test");
    ASSERT_EQ(b.width, 3);
    ASSERT_EQ(b.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b.pixels[y * 3 + x], premultiplied(kPicture[y][x], bits == 24)) << "pixel " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Layouts, BmpRows,
                         ::testing::Values(Layout{24, false}, Layout{24, true}, Layout{32, false}, Layout{32, true}));

// A 32-bit file whose alpha bytes are all zero is expected to decode as opaque, not as fully
// transparent.
TEST(Bmp, ThirtyTwoBitsWithoutAnyAlphaAreOpaque) {
    std::vector<unsigned char> file = makeBmp(32, false, false);
    host::Bitmap b = host::decodeBmp(file.data(), file.size(), "test");
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(b.pixels[y * 3 + x], premultiplied(kPicture[y][x], true));
}

// A named way of spoiling a valid 24-bit file, and the reason the message must give after the
// resource name.
struct Broken {
    const char* name;
    void (*spoil)(std::vector<unsigned char>&);
    const char* message;
};

class BmpBroken : public ::testing::TestWithParam<Broken> {};

TEST_P(BmpBroken, IsRefusedWithItsName) {
    std::vector<unsigned char> file = makeBmp(24, false);
    GetParam().spoil(file);
    try {
        host::decodeBmp(file.data(), file.size(), "module m bitmap 7");
        FAIL() << "accepted";
    } catch (const host::HostError& e) {
        // The message must be exactly the name passed to decodeBmp, then a colon and a space, then
        // the reason.
        EXPECT_EQ(std::string(e.what()), std::string("module m bitmap 7: ") + GetParam().message);
    }
}

// Offsets follow the BMP header: 28 holds the bit count, 30 the compression, 18 the low byte of
// the width, and 11 the second byte of the pixel-data offset, which moves that offset from 54 to
// 0x4036. Truncated drops only the final padding byte, and the file is still refused.
INSTANTIATE_TEST_SUITE_P(
    Files, BmpBroken,
    ::testing::Values(
        Broken{"Short", [](std::vector<unsigned char>& f) { f.resize(20); }, "too short for a BMP file"},
        Broken{"NoSignature", [](std::vector<unsigned char>& f) { f[0] = 'X'; }, "not a BMP file (no BM signature)"},
        Broken{"EightBit", [](std::vector<unsigned char>& f) { f[28] = 8; },
               "only 24- and 32-bit BMP files are supported, this one has 8 bits"},
        Broken{"Compressed", [](std::vector<unsigned char>& f) { f[30] = 1; }, "compressed BMP files are not supported"},
        Broken{"ZeroWidth", [](std::vector<unsigned char>& f) { f[18] = 0; }, "bad BMP size 0 x 2"},
        Broken{"Truncated", [](std::vector<unsigned char>& f) { f.resize(f.size() - 1); },
               "BMP pixel data runs past the end of the file"},
        Broken{"OffsetPastEnd", [](std::vector<unsigned char>& f) { f[11] = 0x40; },
               "BMP pixel data runs past the end of the file"}),
    [](const ::testing::TestParamInfo<Broken>& info) { return info.param.name; });

}  // namespace
