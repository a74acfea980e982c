#include "art/bmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace artkit {
namespace {

uint32_t read32(const std::vector<unsigned char>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A picture in Cairo's layout: premultiplied 0xAARRGGBB words, with a stride
// wider than the row as Cairo may give it.
struct Picture {
    int width, height, stride;
    std::vector<unsigned char> data;
    Picture(int w, int h) : width(w), height(h), stride(w * 4 + 8), data(std::size_t(stride) * h, 0xee) {}
    void set(int x, int y, uint32_t argb) { std::memcpy(&data[std::size_t(y) * stride + 4 * x], &argb, 4); }
    std::vector<unsigned char> encode(BmpFormat f) const { return encodeBmp(data.data(), width, height, stride, f); }
};

// The BMP pixel (blue, green, red[, alpha]) of picture pixel x, y.
std::vector<int> pixelAt(const std::vector<unsigned char>& bmp, int x, int y) {
    const int width = int(read32(bmp, 18)), height = int(read32(bmp, 22));
    const int bytes = bmp[28] / 8;
    const std::size_t row = (std::size_t(width) * bytes + 3) & ~std::size_t(3);
    const std::size_t at = read32(bmp, 10) + row * std::size_t(height - 1 - y) + std::size_t(x) * bytes;
    return std::vector<int>(bmp.begin() + at, bmp.begin() + at + bytes);
}

TEST(Bmp, HeaderAndRowPaddingForEveryWidth) {
    struct Case {
        int width, height;
        BmpFormat format;
        uint32_t rowBytes;
    };
    const Case cases[] = {
        {1, 1, BmpFormat::KeyedRgb24, 4},  {2, 3, BmpFormat::KeyedRgb24, 8},   {3, 2, BmpFormat::KeyedRgb24, 12},
        {4, 1, BmpFormat::KeyedRgb24, 12}, {18, 5, BmpFormat::KeyedRgb24, 56}, {37, 2, BmpFormat::KeyedRgb24, 112},
        {41, 2, BmpFormat::KeyedRgb24, 124}, {3, 2, BmpFormat::Argb32, 12},    {41, 2, BmpFormat::Argb32, 164},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " bits " << (c.format == BmpFormat::Argb32 ? 32 : 24));
        const std::vector<unsigned char> bmp = Picture(c.width, c.height).encode(c.format);
        ASSERT_EQ(bmp.size(), 54 + c.rowBytes * c.height);
        EXPECT_EQ(bmp[0], 'B');
        EXPECT_EQ(bmp[1], 'M');
        EXPECT_EQ(read32(bmp, 2), bmp.size());
        EXPECT_EQ(read32(bmp, 10), 54u);
        EXPECT_EQ(read32(bmp, 14), 40u);
        EXPECT_EQ(read32(bmp, 18), uint32_t(c.width));
        EXPECT_EQ(read32(bmp, 22), uint32_t(c.height));
        EXPECT_EQ(bmp[26] | bmp[27] << 8, 1);
        EXPECT_EQ(bmp[28], c.format == BmpFormat::Argb32 ? 32 : 24);
        EXPECT_EQ(read32(bmp, 30), 0u);
        EXPECT_EQ(read32(bmp, 34), c.rowBytes * c.height);
    }
}

TEST(Bmp, KeyedColoursAndRowOrder) {
    struct Case {
        uint32_t argb;  // premultiplied
        std::vector<int> bgr;
    };
    const Case cases[] = {
        {0x00000000, {0, 0, 0}},           // nothing drawn: transparent
        {0x7f7f0000, {0, 0, 0}},           // less than half covered: transparent
        {0x80800000, {0, 0, 255}},         // half covered red, unpremultiplied
        {0xff000000, {1, 1, 1}},           // drawn black stays visible
        {0xff102030, {0x30, 0x20, 0x10}},  // opaque colour as it is
        {0xcc664422, {0x2b, 0x55, 0x80}},  // 80 % covered, unpremultiplied and rounded
    };
    Picture picture(static_cast<int>(std::size(cases)), 2);
    for (int x = 0; x < picture.width; ++x) {
        picture.set(x, 0, cases[x].argb);
        picture.set(x, 1, 0xff00ff00);  // the bottom row: opaque green
    }
    const std::vector<unsigned char> bmp = picture.encode(BmpFormat::KeyedRgb24);
    for (int x = 0; x < picture.width; ++x) {
        SCOPED_TRACE(testing::Message() << std::hex << cases[x].argb);
        EXPECT_EQ(pixelAt(bmp, x, 0), cases[x].bgr);
        EXPECT_EQ(pixelAt(bmp, x, 1), (std::vector<int>{0, 255, 0}));
    }
    // Bottom-up: the file's first row is the picture's bottom row.
    EXPECT_EQ((std::vector<int>(bmp.begin() + 54, bmp.begin() + 57)), (std::vector<int>{0, 255, 0}));
}

TEST(Bmp, AlphaKeptStraight) {
    Picture picture(3, 1);
    picture.set(0, 0, 0x00000000);
    picture.set(1, 0, 0x80400000);  // half covered, half-bright red
    picture.set(2, 0, 0xff000000);  // opaque black is not lifted: alpha tells transparency
    const std::vector<unsigned char> bmp = picture.encode(BmpFormat::Argb32);
    EXPECT_EQ(pixelAt(bmp, 0, 0), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(bmp, 1, 0), (std::vector<int>{0, 0, 128, 0x80}));
    EXPECT_EQ(pixelAt(bmp, 2, 0), (std::vector<int>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace artkit
