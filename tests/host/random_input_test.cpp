// A full panel (every gauge of both modules, three units) driven by a few
// thousand random events from a fixed seed: mouse events of every kind at
// any pixel of any gauge (and just beside it), PC keys pressed and released,
// and aircraft values no simulator should send (clocks at the ends of the
// int32 range, NaN, infinities, absurd temperatures and positions), with
// frames between. Nothing may crash or overflow (the sanitizer build stops
// at the first), and every element must stay drawable: icon frames within
// their bitmaps, texts within their fields and without control bytes,
// offsets and callback results finite.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/keyboard.h"

namespace {

namespace fs = std::filesystem;

// A small generator of our own, so that the sequence is the same with every
// standard library.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }

private:
    uint64_t state_;
};

constexpr uint64_t kSeed = 20261214;
constexpr int kEvents = 4000;

const char* const kInsGauges[] = {
    "MSU1",          "MSU2",         "MSU3",          "CDU1",          "CDU2",          "CDU3",
    "CDU11",         "CDU21",        "CDU31",         "CDU12",         "CDU22",         "CDU32",
    "NavModeSingle", "NavModeDual",  "NavModeTriple", "Config",        "UpdateFlags",   "BatParallel",
    "MsuPanelIcon",  "CduPanelIcon", "MsuPanelIconB", "CduPanelIconB", "MsuPanelIconL", "CduPanelIconL",
};

// The tokens the units and the quadrant read.
const int kTokens[] = {31, 35, 60, 64, 71, 72, 73, 82, 86, 107, 267, 323, 341, 343, 344, 551, 566, 576, 586, 596, 604};

double hostileValue(Random& random) {
    const double values[] = {0.0,
                             1.0,
                             -1.0,
                             1e300,
                             -1e300,
                             1e10,
                             -1e10,
                             2147483647.0,
                             2147483648.0 + 100.0,
                             -2147483648.0,
                             -2147483649.0 - 100.0,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    if (random.below(3) == 0) return values[random.below(static_cast<int>(std::size(values)))];
    return (random.unit() - 0.5) * 2e5;  // anything of an ordinary size
}

class RandomInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("random_input_test_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        std::ofstream panel(dir_ / "panel.cfg");
        panel << "[Window00]\nsize_mm=262,281\nident=10\nvisible=1\ngauge00=quadrax!QUADRAX, 0, 0\n"
                 "[Window01]\nsize_mm=2000,1000\nident=20\nvisible=1\n";
        int n = 0;
        for (const char* gauge : kInsGauges) {
            panel << "gauge" << (n < 10 ? "0" : "") << n << "=ins!" << gauge << ", " << (n % 6) * 330 << ", "
                  << (n / 6) * 310 << "\n";
            ++n;
        }
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

void expectDrawable(host::Host& h) {
    for (host::Window* window : h.windows()) {
        for (const auto& gauge : window->gauges) {
            for (const host::ElementState& e : gauge->elements) {
                SCOPED_TRACE(gauge->instanceName + " element #" + std::to_string(e.order));
                if (e.hasCallback) {
                    ASSERT_TRUE(std::isfinite(e.lastResult)) << e.lastResult;
                }
                ASSERT_TRUE(std::isfinite(e.offsetX) && std::isfinite(e.offsetY));
                if (e.kind == ELEMENT_ICON) {
                    const auto* icon = reinterpret_cast<const IconElement*>(e.element);
                    ASSERT_LT(e.frame, icon->frame_count);
                }
                if (e.kind == ELEMENT_TEXT) {
                    const auto* text = reinterpret_cast<const TextElement*>(e.element);
                    ASSERT_LE(static_cast<int>(e.text.size()), text->max_chars) << e.text;
                    for (unsigned char c : e.text) ASSERT_GE(c, 0x20) << "control byte in " << e.text;
                }
            }
        }
    }
}

TEST_F(RandomInput, AFullPanelTakesRandomMouseKeyboardAndAircraftEvents) {
    host::HostOptions options;
    options.gaugesDir = GAUGES_DIR;
    host::Host h(options);
    h.loadPanel(dir_ / "panel.cfg");
    std::vector<host::GaugeInstance*> gauges;
    for (host::Window* window : h.windows())
        for (const auto& gauge : window->gauges) gauges.push_back(gauge.get());
    ASSERT_EQ(gauges.size(), std::size(kInsGauges) + 1);

    const uint32_t flags[] = {MOUSE_LEFTSINGLE, MOUSE_RIGHTSINGLE, MOUSE_LEFTDRAG, MOUSE_LEFTRELEASE, MOUSE_BIT21};
    Random random(kSeed);
    int frames = 0;
    for (int event = 0; event < kEvents; ++event) {
        switch (random.below(5)) {
            case 0:
            case 1: {
                host::GaugeInstance& g = *gauges[random.below(static_cast<int>(gauges.size()))];
                const int x = random.below(g.nativeWidth + 20) - 10, y = random.below(g.nativeHeight + 20) - 10;
                const uint32_t f = random.below(8) == 0 ? static_cast<uint32_t>(random.next())
                                                        : flags[random.below(static_cast<int>(std::size(flags)))];
                h.mouse(g, x, y, f);
                break;
            }
            case 2: {
                const uint32_t code = 1 + random.below(0xFF);
                if (random.below(2) == 0)
                    host::keyboard().press(code, h.tickCountMs());
                else
                    host::keyboard().releaseKey(code, h.tickCountMs());
                break;
            }
            case 3:
                h.aircraft().setToken(kTokens[random.below(static_cast<int>(std::size(kTokens)))], hostileValue(random));
                break;
            default: {
                const int n = 1 + random.below(20);
                for (int i = 0; i < n; ++i) h.frame();
                frames += n;
                expectDrawable(h);
                if (HasFatalFailure()) FAIL() << "after event " << event << " of seed " << kSeed;
                break;
            }
        }
    }
    h.frame();
    expectDrawable(h);
    RecordProperty("frames", frames);
    h.unloadPanel();
}

}  // namespace
