// Pictures of the test gauge, read back pixel by pixel. The fixture's bitmaps
// are single colours, so a pixel tells which bitmap (or none) landed there.
#include "host/render.h"

#include <unistd.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/fixtures/testgauge.h"

namespace fs = std::filesystem;
using namespace host;

namespace {

constexpr uint32_t ROOT = 0xFF203040;  // bitmap 100, the Dial's background
constexpr uint32_t GREEN = 0xFF00FF00;  // bitmap 102, icon frame 1
constexpr uint32_t WHITE = 0xFFFFFFFF;  // bitmap 103, the moving strip
constexpr uint32_t BLACK = 0xFF000000;  // bitmap 104, the mask
constexpr uint32_t GREY = 0xFF808080;  // bitmap 105, the slider
constexpr uint32_t BLUE = 0xFF0000FF;  // bitmap 110, second icon's frame 0
constexpr uint32_t YELLOW = 0xFFFFFF00;  // bitmap 111, its frame 1
constexpr uint32_t MAGENTA = 0xFFFF00FF;  // missing bitmap outline

struct Png {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, cairo_surface_destroy};

    int width() const { return cairo_image_surface_get_width(surface.get()); }
    int height() const { return cairo_image_surface_get_height(surface.get()); }
    uint32_t at(int x, int y) const {
        const unsigned char* row = cairo_image_surface_get_data(surface.get()) +
                                   y * cairo_image_surface_get_stride(surface.get());
        return reinterpret_cast<const uint32_t*>(row)[x];
    }
};

Png readPng(const fs::path& file) {
    Png png;
    png.surface.reset(cairo_image_surface_create_from_png(file.c_str()));
    EXPECT_EQ(cairo_surface_status(png.surface.get()), CAIRO_STATUS_SUCCESS) << file;
    return png;
}

uint8_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// One window holding the Dial, loaded and evaluated by the host.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("render_test_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        std::ofstream(dir_ / "panel.cfg") << "[Window Titles]\nWindow00=Dial\n\n"
                                             "[Window00]\nident=100\nsize_mm=40,30\nvisible=1\n"
                                             "gauge00=testgauge!Dial, 0, 0\n";
        host_.loadPanel(dir_ / "panel.cfg");
        host_.frame();
        dial_ = host_.gauge("Dial");
        ASSERT_NE(dial_, nullptr);
    }
    void TearDown() override { fs::remove_all(dir_); }

    Png gaugePicture(GaugeInstance& gauge) {
        renderGaugePng(host_, gauge, dir_ / "gauge.png");
        return readPng(dir_ / "gauge.png");
    }

    ElementState& element(int x, int y) {
        ElementState* state = dial_->elementAt(x, y);
        EXPECT_NE(state, nullptr);
        return *state;
    }

    // A gauge of the fixture's module made of the given element records on
    // the Dial's background, as the host would have evaluated them.
    GaugeInstance handBuilt(std::initializer_list<ElementState> states) {
        GaugeInstance gauge;
        gauge.module = dial_->module;
        gauge.nativeWidth = fixture::kDialWidth;
        gauge.nativeHeight = fixture::kDialHeight;
        gauge.elements.push_back(dial_->elements.front());
        for (const ElementState& s : states) gauge.elements.push_back(s);
        return gauge;
    }

    fs::path dir_;
    Host host_{[] {
        HostOptions options;
        options.gaugesDir = GAUGES_DIR;
        return options;
    }()};
    GaugeInstance* dial_ = nullptr;
};

ElementState stateOf(ElementHeader& element) {
    ElementState state;
    state.element = &element;
    state.kind = element.kind;
    state.position = element.position;
    return state;
}

TEST_F(RenderTest, IconDrawsTheBitmapOfItsFrameOrNothing) {
    // The 8 x 8 icon at 12,2 has frames 110 (blue) and 111 (yellow); the
    // numbers just below and above them are not in the module.
    struct Case {
        int frame;
        uint32_t inside, corner;  // at 15,5 and at the icon's corner pixels
    } cases[] = {
        {0, BLUE, BLUE},
        {1, YELLOW, YELLOW},
        {-1, ROOT, ROOT},
        {7, ROOT, MAGENTA},  // an outline of the first frame's size
    };
    for (const Case& c : cases) {
        element(12, 2).frame = c.frame;
        Png png = gaugePicture(*dial_);
        ASSERT_EQ(png.width(), fixture::kDialWidth);
        ASSERT_EQ(png.height(), fixture::kDialHeight);
        EXPECT_EQ(png.at(15, 5), c.inside) << "frame " << c.frame;
        EXPECT_EQ(png.at(12, 2), c.corner) << "frame " << c.frame;
        EXPECT_EQ(png.at(19, 9), c.corner) << "frame " << c.frame;
        EXPECT_EQ(png.at(20, 5), ROOT) << "frame " << c.frame;
        EXPECT_EQ(png.at(15, 10), ROOT) << "frame " << c.frame;
    }
}

TEST_F(RenderTest, SliderMovesWithItsVariable) {
    // The fixture's slider (6 x 4 at 30,20) moves -0.01 pixels per unit.
    struct Case {
        double lever;
        uint32_t atRest, tenUp;  // at 33,21 and at 33,11
    } cases[] = {{0, GREY, ROOT}, {1000, ROOT, GREY}};
    for (const Case& c : cases) {
        host_.aircraft().set("throttle1", c.lever);
        host_.frame();
        Png png = gaugePicture(*dial_);
        EXPECT_EQ(png.at(33, 21), c.atRest) << "lever " << c.lever;
        EXPECT_EQ(png.at(33, 11), c.tenUp) << "lever " << c.lever;
    }
}

TEST_F(RenderTest, TextIsDrawnInItsColourInsideItsBoxOnly) {
    // The fixture writes "T=<seconds>" in green into a 30 x 8 box at 2,20;
    // its background colour is black, which must not be painted.
    element(2, 2).frame = -1;  // the green icon would look like text
    ElementState& text = element(2, 20);
    ASSERT_EQ(text.kind, ELEMENT_TEXT);
    ASSERT_EQ(text.textColour, fixture::kTextColour);
    Png png = gaugePicture(*dial_);
    int inked = 0, background = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x) {
            const uint32_t p = png.at(x, y);
            const bool green = channel(p, 8) > 0xA0 && channel(p, 16) < 0x60 && channel(p, 0) < 0x80;
            const bool inBox = x >= 2 && x < 32 && y >= 20 && y < 28;
            if (!inBox) {
                EXPECT_FALSE(green) << "text colour outside the box at " << x << "," << y;
                continue;
            }
            inked += green;
            background += p == ROOT;
            EXPECT_NE(p, BLACK) << "background colour painted at " << x << "," << y;
        }
    EXPECT_GT(inked, 3);
    EXPECT_GT(background, 0);
}

TEST_F(RenderTest, TransparencyFlagKeysOutPureBlack) {
    // Bitmap 104 is pure black.
    for (uint32_t flags : {0u, uint32_t{IMAGE_USE_TRANSPARENCY}}) {
        StaticImageElement black = {{ELEMENT_STATIC_IMAGE, fixture::kMaskBitmap, {4, 4}, flags, 0, nullptr, nullptr,
                                     nullptr}};
        GaugeInstance gauge = handBuilt({stateOf(black.header)});
        Png png = gaugePicture(gauge);
        EXPECT_EQ(png.at(6, 10), flags ? ROOT : BLACK) << "flags " << flags;
    }
}

TEST_F(RenderTest, MovingImageShowsThroughItsMaskWindow) {
    // The white 8 x 100 strip behind a window the size of the mask at 10,10.
    // Bitmap 102 (green, 8 x 8) is an all-open mask; 104 (black) hides it all.
    struct Case {
        int mask;
        double offset;
        int lastWhiteRow;  // -1: no white at all
    } cases[] = {
        {102, 0, 17},  // the window is full of strip
        {102, 95, 14},  // only the strip's last 5 rows are left behind the window
        {104, 0, -1},
    };
    for (const Case& c : cases) {
        MovingImageElement moving = {{ELEMENT_MOVING_IMAGE, fixture::kMovingBitmap, {10, 10}, 0, 0, nullptr, nullptr,
                                      nullptr},
                                     c.mask, 0, {}, {}};
        ElementState state = stateOf(moving.header);
        state.offsetY = c.offset;
        GaugeInstance gauge = handBuilt({state});
        Png png = gaugePicture(gauge);
        for (int y = 8; y < 22; ++y) {
            const bool white = y >= 10 && y <= c.lastWhiteRow;
            EXPECT_EQ(png.at(13, y), white ? WHITE : ROOT) << "mask " << c.mask << " offset " << c.offset << " row " << y;
        }
        EXPECT_EQ(png.at(9, 12), ROOT);
        EXPECT_EQ(png.at(18, 12), ROOT);
    }
}

TEST_F(RenderTest, DisplayFontDrawsSevenSegmentDigits) {
    // One character in a 20 x 30 box: probe the top, middle and bottom bars
    // and the two upper verticals.
    static char buffer[8], last[8];
    TextElement display = {{ELEMENT_TEXT, 0, {0, 0}, 0, 0, nullptr, nullptr, nullptr},
                           {20, 30}, 1, 400, 1, TEXT_VCENTER, 0, 0, "Orva Gauge Font", buffer, last, nullptr};
    struct Probe {
        int x, y;
    } probes[] = {{10, 4}, {10, 15}, {10, 25}, {4, 9}, {15, 9}};
    struct Case {
        const char* text;
        bool lit[5];
    } cases[] = {
        {"8", {true, true, true, true, true}},
        {"1", {false, false, false, false, true}},
        {"-", {false, true, false, false, false}},
        {"7", {true, false, false, false, true}},
        {" ", {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        ElementState state = stateOf(display.header);
        state.text = c.text;
        state.textColour = 0x00FFFFFF;
        GaugeInstance gauge = handBuilt({state});
        Png png = gaugePicture(gauge);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(png.at(probes[i].x, probes[i].y), c.lit[i] ? WHITE : ROOT)
                << "\"" << c.text << "\" probe " << probes[i].x << "," << probes[i].y;
    }
}

TEST_F(RenderTest, WindowPlacesAndScalesItsGauges) {
    Window* window = host_.window(100);
    ASSERT_NE(window, nullptr);
    dial_->placement.x = 10;
    dial_->placement.y = 5;
    dial_->placement.width = 80;  // twice the native width; the height follows
    struct Case {
        int widthMm, heightMm, expectW, expectH;
    } cases[] = {{120, 90, 120, 90}, {0, 0, 90, 65}};
    for (const Case& c : cases) {
        window->config.widthMm = c.widthMm;
        window->config.heightMm = c.heightMm;
        renderWindowPng(host_, *window, dir_ / "window.png");
        Png png = readPng(dir_ / "window.png");
        ASSERT_EQ(png.width(), c.expectW);
        ASSERT_EQ(png.height(), c.expectH);
        EXPECT_EQ(png.at(5, 2), 0xFF303030u);  // the window's own background
        EXPECT_EQ(png.at(10 + 2 * 5, 5 + 2 * 5), GREEN);  // icon pixel 5,5 at twice the size
        EXPECT_EQ(png.at(10 + 2 * 11, 5 + 2 * 5), ROOT);
    }
}

TEST_F(RenderTest, UnwritableFileIsAnErrorNamingIt) {
    const fs::path file = dir_ / "no such folder" / "dial.png";
    try {
        renderGaugePng(host_, *dial_, file);
        FAIL() << "no error";
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

}  // namespace
