// The host driving the test gauge module: the order of services over a
// panel's life, element evaluation, mouse dispatch, the services the module
// calls back, time and the clock table, and the errors of loading.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "panel/host_services.h"
#include "tests/fixtures/testgauge.h"

namespace {

namespace fs = std::filesystem;
using host::Host;
using host::HostError;
using host::HostOptions;

// Directory of built gauge modules, fixed at build time by GAUGES_DIR.
const fs::path kGauges = GAUGES_DIR;

// Window 10 is visible at load and holds Dial, Blank and a Lamp whose parameter names window 11.
// Window 11 starts closed and holds a second Dial with parameter "second". Window 12 starts closed
// and holds a Lamp whose parameter, 99, names no window.
const char* kPanel = R"([Window Titles]
Window00=Main
[Window00]
ident=10
size_mm=200,100
visible=1
gauge00=testgauge!Dial, 0, 0
gauge01=testgauge!Blank, 50, 0, 10, 10
gauge02=testgauge!Lamp, 60, 0, 19, 19, 11
[Window01]
ident=11
size_mm=50,40
gauge00=testgauge!Dial, 0, 0, 40, 30, second
[Window02]
ident=12
size_mm=20,20
gauge00=testgauge!Lamp, 0, 0, 19, 19, 99
)";

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pid and the test name keep each test's directory apart; panel files are written
        // here.
        dir_ = fs::temp_directory_path() /
               ("host_test_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        // Holding our own reference keeps the module (and its log) the same
        // across the host's load and unload.
        lib_ = dlopen((kGauges / "testgauge.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        // fixtureReset runs before any Host of this test loads the module.
        ASSERT_NE(lib_, nullptr) << dlerror();
        sym<void()>("fixtureReset")();
    }
    void TearDown() override {
        // The host is destroyed while this handle still keeps the library loaded; only then is the
        // handle dropped.
        host_.reset();
        if (lib_ != nullptr) dlclose(lib_);
        fs::remove_all(dir_);
    }

    // sym looks a name up in the test's own handle to the module. T may be a data type or a
    // function type such as void(). A missing name records a failed expectation and returns a null
    // pointer.
    template <typename T>
    T* sym(const char* name) {
        void* p = dlsym(lib_, name);
        EXPECT_NE(p, nullptr) << name;
        return reinterpret_cast<T*>(p);
    }

    // Writes a file into the test directory and returns its path, for use as a panel file.
    fs::path write(const std::string& name, const std::string& text) {
        fs::path file = dir_ / name;
        std::ofstream(file) << text;
        return file;
    }

    // Only one Host may exist at a time, and the new Host is built before host_ lets go of the old
    // one. So host_ must be empty when start is called, as it is after reset.
    Host& start(HostOptions options = {}) {
        options.gaugesDir = kGauges;
        host_ = std::make_unique<Host>(options);
        return *host_;
    }

    // Starts a host and loads the panel text from a panel.cfg in the test directory.
    Host& load(const std::string& panel = kPanel, HostOptions options = {}) {
        Host& h = start(options);
        h.loadPanel(write("panel.cfg", panel));
        return h;
    }

    // The gauge calls since the last take, as "Gauge service [parameter]".
    std::vector<std::string> takeCalls() {
        // count is taken by reference so it can be zeroed after copying. The next take then sees
        // only calls made since.
        int32_t& count = *sym<int32_t>("fixtureCallCount");
        const FixtureCall* calls = sym<FixtureCall>("fixtureCalls");
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) {
            std::string s = std::string(calls[i].gauge) + " " + std::to_string(calls[i].service);
            // An empty parameter is left off, so a call reads "Dial 6", while a Lamp call shows
            // its parameter, as in "Lamp 6 11".
            if (calls[i].parameter[0] != '\0') s += std::string(" ") + calls[i].parameter;
            out.push_back(s);
        }
        count = 0;
        return out;
    }

    using Calls = std::vector<std::string>;
    fs::path dir_;
    void* lib_ = nullptr;
    std::unique_ptr<Host> host_;
};

TEST_F(HostTest, ServicesFollowThePanelsLife) {
    Host& h = load();
    // Visible windows open at load: 2, 3, 4, 14 gauge by gauge; the gauge
    // without a callback is skipped.
    EXPECT_EQ(takeCalls(), (Calls{"Dial 2", "Dial 3", "Dial 4", "Dial 14", "Lamp 2 11", "Lamp 3 11", "Lamp 4 11", "Lamp 14 11"}));
    h.openWindow(11);
    // Opening window 11 installs its gauge with the same four services as at load, carrying the
    // parameter "second".
    EXPECT_EQ(takeCalls(), (Calls{"Dial 2 second", "Dial 3 second", "Dial 4 second", "Dial 14 second"}));
    h.frame();
    // A frame sends service 6 to each gauge in each open window, in panel order.
    EXPECT_EQ(takeCalls(), (Calls{"Dial 6", "Lamp 6 11", "Dial 6 second"}));
    h.closeWindow(10);
    // Closing a window sends 15 only to that window's gauges that have a callback.
    EXPECT_EQ(takeCalls(), (Calls{"Dial 15", "Lamp 15 11"}));
    h.frame();
    EXPECT_EQ(takeCalls(), (Calls{"Dial 6 second"}));
    // Unload: disconnect what is open, then pre-kill every gauge that was
    // installed; window 12 was never opened.
    h.unloadPanel();
    // Window 11 is still open and gets 15 first. Service 12 then goes to every gauge installed
    // over the panel's life, including those in window 10, which was closed earlier.
    EXPECT_EQ(takeCalls(), (Calls{"Dial 15 second", "Dial 12", "Lamp 12 11", "Dial 12 second"}));
    EXPECT_FALSE(h.panelLoaded());
}

TEST_F(HostTest, TogglingAWindowInstallsAgainOnEveryOpening) {
    Host& h = load();
    takeCalls();
    // Three toggles open, close and open window 11, so the install services appear twice with one
    // 15 between them.
    h.toggleWindow(11);
    h.toggleWindow(11);
    h.toggleWindow(11);
    EXPECT_EQ(takeCalls(), (Calls{"Dial 2 second", "Dial 3 second", "Dial 4 second", "Dial 14 second", "Dial 15 second",
                                  "Dial 2 second", "Dial 3 second", "Dial 4 second", "Dial 14 second"}));
    // Ident 13 is not in the panel, so opening it throws.
    EXPECT_THROW(h.openWindow(13), HostError);
}

TEST_F(HostTest, InstancesAreNamedByGaugeAndPlacement) {
    // The first placement of a gauge takes its plain name; later placements in panel order add #2
    // and so on. The panel has two Dials and two Lamps, so Dial#3 does not exist.
    Host& h = load();
    ASSERT_NE(h.gauge("Dial"), nullptr);
    ASSERT_NE(h.gauge("Dial#2"), nullptr);
    ASSERT_NE(h.gauge("Lamp#2"), nullptr);
    EXPECT_EQ(h.gauge("Dial")->window->config.ident, 10);
    EXPECT_EQ(h.gauge("Dial#2")->window->config.ident, 11);
    EXPECT_EQ(h.gauge("Dial#2")->placement.parameter, "second");
    EXPECT_EQ(h.gauge("Lamp#2")->window->config.ident, 12);
    EXPECT_EQ(h.gauge("Dial#3"), nullptr);
    EXPECT_EQ(h.window(10)->config.title, "Main");
    EXPECT_NE(h.module("testgauge"), nullptr);
}

TEST_F(HostTest, WalksTheElementTreeDepthFirst) {
    Host& h = load();
    host::GaugeInstance& dial = *h.gauge("Dial");
    EXPECT_EQ(dial.nativeWidth, fixture::kDialWidth);
    EXPECT_EQ(dial.nativeHeight, fixture::kDialHeight);
    struct Row {
        int kind, depth, x, y;
    };
    const Row expected[] = {{ELEMENT_STATIC_IMAGE, 0, 0, 0}, {ELEMENT_ICON, 1, 2, 2},   {ELEMENT_ICON, 2, 12, 2},
                            {ELEMENT_TEXT, 1, 2, 20},        {ELEMENT_SLIDER, 2, 30, 20}, {ELEMENT_MOVING_IMAGE, 2, 22, 5}};
    // order is the element's 1-based position in the walk, and depth counts its parents from the
    // root image.
    ASSERT_EQ(dial.elements.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const host::ElementState& e = dial.elements[i];
        EXPECT_EQ(e.order, static_cast<int>(i) + 1);
        EXPECT_EQ(e.kind, expected[i].kind);
        EXPECT_EQ(e.depth, expected[i].depth);
        EXPECT_EQ(e.position.x, expected[i].x);
        EXPECT_EQ(e.position.y, expected[i].y);
    }
    // The point 2,20 is the text element's position, so it is the element found there.
    EXPECT_EQ(dial.elementAt(2, 20), &dial.elements[3]);
    EXPECT_EQ(dial.elementByOrder(6), &dial.elements[5]);
    // There are six elements, so order 7 finds none.
    EXPECT_EQ(dial.elementByOrder(7), nullptr);

    host::GaugeInstance& blank = *h.gauge("Blank");
    EXPECT_TRUE(blank.elements.empty());
    EXPECT_TRUE(blank.mouse.children.empty());
    // The Lamp is placed at 19x19 in the panel, but its native width stays 4.
    EXPECT_EQ(h.gauge("Lamp")->nativeWidth, 4);
}

TEST_F(HostTest, ElementsShowWhatCallbacksAndVariablesGive) {
    Host& h = load();
    host::GaugeInstance& dial = *h.gauge("Dial");
    host::ElementState &icon = dial.elements[1], &tokenIcon = dial.elements[2], &text = dial.elements[3],
                       &slider = dial.elements[4];

    *sym<double>("fixtureIconFrame") = -1.0;
    // onground drives the icon without a callback: 0 here gives frame 0, and setting 1 later gives
    // frame 1. throttle1 drives the slider.
    h.aircraft().set("onground", 0.0);
    h.aircraft().set("throttle1", 8192.0);
    h.runFor(2.0);
    EXPECT_TRUE(icon.hasCallback);
    EXPECT_EQ(icon.frame, -1);
    EXPECT_EQ(icon.lastResult, -1.0);
    EXPECT_FALSE(tokenIcon.hasCallback);
    EXPECT_EQ(tokenIcon.frame, 0);
    // The text callback read token 604 through the lookup service.
    EXPECT_EQ(text.text, "T=2");
    EXPECT_EQ(text.textColour, fixture::kTextColour);
    EXPECT_STREQ(reinterpret_cast<TextElement*>(text.element)->last_string, "T=2");
    EXPECT_TRUE(slider.hasCallback);
    EXPECT_EQ(slider.valueY, 8192.0);
    // The slider's y offset is its value times the fixture's scale.
    EXPECT_DOUBLE_EQ(slider.offsetY, 8192.0 * fixture::kSliderScale);
    EXPECT_EQ(slider.offsetX, 0.0);

    // The text callback's result grows by one on each frame, so a single frame adds exactly 1.
    double counter = text.lastResult;
    *sym<double>("fixtureIconFrame") = 1.0;
    h.aircraft().set("onground", 1.0);
    h.frame();
    EXPECT_EQ(icon.frame, 1);
    EXPECT_EQ(tokenIcon.frame, 1);
    EXPECT_EQ(text.lastResult, counter + 1);
}

TEST_F(HostTest, TextIsReadNoFurtherThanItsLength) {
    Host& h = load();
    host::ElementState& text = h.gauge("Dial")->elements[3];
    *sym<int32_t>("fixtureTextOverrun") = 1;  // eight characters and no terminator
    h.frame();
    EXPECT_EQ(text.text, "XXXXXXXX");
    EXPECT_STREQ(reinterpret_cast<TextElement*>(text.element)->last_string, "XXXXXXXX");
}

TEST_F(HostTest, MovingImageMapsItsBoundsOntoTheImagesTravel) {
    Host& h = load();
    host::ElementState& moving = h.gauge("Dial")->elements[5];
    // Image 100 pixels long behind a 20-pixel mask: 80 pixels of travel,
    // from the first bound (0.42) to the second (-0.42).
    const struct {
        double value, offset;
    } cases[] = {{0.42, 0.0}, {0.0, 40.0}, {-0.42, 80.0}, {0.21, 20.0}};
    // The offset is (0.42 - value) / 0.84 × 80. So 0.42 gives 0, 0 gives 40, 0.21 gives 20 and
    // -0.42 gives 80.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        h.aircraft().set("sidescale", c.value);
        h.frame();
        EXPECT_EQ(moving.valueY, c.value);
        EXPECT_NEAR(moving.offsetY, c.offset, 1e-9);
        EXPECT_EQ(moving.offsetX, 0.0);  // no variable, no callback on x
    }
}

TEST_F(HostTest, MouseGoesToTheInnermostMatchingArea) {
    Host& h = load();
    host::GaugeInstance& dial = *h.gauge("Dial");
    const MouseRect* rects = dial.header->mouse_rect;
    const struct {
        int x, y;
        uint32_t flags;
        int rect;  // index in the gauge's list of the area whose callback runs, -1 none
        int cursor;
        const char* tooltip;
    } cases[] = {
        {5, 5, MOUSE_LEFTSINGLE, 1, CURSOR_UPARROW, "Left"},
        {5, 5, MOUSE_RIGHTSINGLE, -1, CURSOR_UPARROW, "Left"},
        // B is innermost; its parent gives cursor and tooltip.
        {27, 7, MOUSE_LEFTSINGLE, 3, CURSOR_DOWNARROW, "Knob"},
        // B does not take right clicks: W around it does.
        {27, 7, MOUSE_RIGHTSINGLE, 5, CURSOR_DOWNARROW, "Knob"},
        {22, 20, MOUSE_RIGHTSINGLE, 5, CURSOR_HAND, "Dial"},
        {22, 20, MOUSE_LEFTSINGLE, -1, CURSOR_HAND, "Dial"},
        {39, 29, MOUSE_RIGHTSINGLE, 5, CURSOR_HAND, "Dial"},
        {40, 5, MOUSE_RIGHTSINGLE, -1, CURSOR_NONE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " flags " << std::hex << c.flags);
        host::MouseHit hit = h.mouse(dial, c.x, c.y, c.flags);
        // rect points into the gauge header's own mouse_rect array; a null pointer means no
        // callback ran.
        EXPECT_EQ(hit.rect, c.rect < 0 ? nullptr : &rects[c.rect]);
        EXPECT_EQ(hit.cursor, c.cursor);
        EXPECT_EQ(hit.tooltip, c.tooltip);
    }
    // Each callback that ran appends its area's letter. Case 1 ran A, case 3 ran B, and cases 4, 5
    // and 7 ran W; cases with rect -1 add nothing. That gives ABWWW.
    EXPECT_STREQ(sym<char>("fixtureMouseTrail"), "ABWWW");
}

TEST_F(HostTest, MouseCallbacksSendKeyEventsAndTheGaugeIsRedrawn) {
    Host& h = load();
    host::GaugeInstance& dial = *h.gauge("Dial");
    // One second of frames first, so the key events are stamped with time 1.0.
    h.runFor(1.0);
    h.mouse(dial, 5, 5, MOUSE_LEFTSINGLE);  // A: all throttles up one step
    h.mouse(dial, 27, 7, MOUSE_LEFTSINGLE);  // B: autopilot heading 123
    ASSERT_EQ(h.keyEvents().size(), 2u);
    EXPECT_EQ(h.keyEvents()[0].event, fixture::kKeyFromA);
    EXPECT_EQ(h.keyEvents()[0].value, 0);
    EXPECT_EQ(h.keyEvents()[0].time, 1.0);
    EXPECT_EQ(h.keyEvents()[1].event, fixture::kKeyFromB);
    EXPECT_EQ(h.keyEvents()[1].value, fixture::kValueFromB);
    // One step up from zero throttle is 512. Since A moves all throttles, throttle1 under the
    // slider is 512 too.
    EXPECT_EQ(h.aircraft().get("throttle3"), 512.0);
    EXPECT_EQ(h.aircraft().get("apheading"), fixture::kValueFromB);
    // The slider shows the new lever position without waiting for a frame.
    EXPECT_EQ(dial.elements[4].valueY, 512.0);
    h.clearKeyEvents();
    EXPECT_TRUE(h.keyEvents().empty());
}

TEST_F(HostTest, PanelIconTogglesTheWindowItsParameterNames) {
    Host& h = load();
    takeCalls();
    // The Lamp's parameter, 11, names the window a left click opens and a right click closes.
    h.mouse(*h.gauge("Lamp"), 1, 1, MOUSE_LEFTSINGLE);
    EXPECT_TRUE(h.window(11)->open);
    EXPECT_EQ(takeCalls(), (Calls{"Dial 2 second", "Dial 3 second", "Dial 4 second", "Dial 14 second"}));
    h.mouse(*h.gauge("Lamp"), 1, 1, MOUSE_RIGHTSINGLE);
    EXPECT_FALSE(h.window(11)->open);
    // A gauge in a closed window cannot be clicked.
    EXPECT_THROW(h.mouse(*h.gauge("Lamp#2"), 1, 1, MOUSE_LEFTSINGLE), HostError);
    // Its parameter names a window the panel does not have: nothing happens.
    h.openWindow(12);
    takeCalls();
    h.mouse(*h.gauge("Lamp#2"), 1, 1, MOUSE_LEFTSINGLE);
    // Parameter 99 names no window, so the click neither opens anything nor closes window 12.
    EXPECT_TRUE(takeCalls().empty());
    EXPECT_TRUE(h.window(12)->open);
}

TEST_F(HostTest, ClocksMoveTogetherAndReachTheModules) {
    HostOptions options;
    options.randomSeed = 42;
    Host& h = load(kPanel, options);
    // The services table is looked up through the process's global symbols, not through the test's
    // handle to the module.
    auto* clocks = static_cast<const HostServices*>(dlsym(RTLD_DEFAULT, HOST_SERVICES_SYMBOL));
    ASSERT_NE(clocks, nullptr);
    EXPECT_EQ(clocks->version, HOST_SERVICES_VERSION);
    uint32_t tick0 = h.tickCountMs();

    h.runFor(1.0);
    EXPECT_EQ(h.simSeconds(), 1.0);
    EXPECT_EQ(h.wallClockSeconds(), options.wallClockStart + 1);
    // One second of frames moves the tick count by exactly 1000 ms, and the module's own read of
    // the tick count agrees with the host's.
    EXPECT_EQ(h.tickCountMs() - tick0, 1000u);
    EXPECT_EQ(sym<uint32_t()>("fixtureTickCount")(), h.tickCountMs());
    EXPECT_EQ(clocks->wall_clock_seconds(), h.wallClockSeconds());

    h.runFor(0.5);  // nine frames at 18 per second
    EXPECT_EQ(h.simSeconds(), 1.5);
    EXPECT_EQ(clocks->performance_frequency(), 10000000);
    // At 10,000,000 counts a second, 1.5 s of simulation is 15,000,000.
    EXPECT_EQ(clocks->performance_counter(), 15000000);
    HostLocalTime t{};
    clocks->local_time(&t);
    EXPECT_EQ((std::vector<int>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
              (std::vector<int>{2026, 1, 1, 12, 0, 1, 500}));

    // Sleeping is counted but does not move simulated time.
    clocks->sleep_ms(250);
    EXPECT_EQ(h.sleepCount(), 1u);
    EXPECT_EQ(h.sleptMilliseconds(), 250u);
    EXPECT_EQ(h.simSeconds(), 1.5);

    uint32_t seed = 0;
    // random_seed gives back the seed and 1 only when the options set one. A host built without a
    // seed returns 0.
    EXPECT_EQ(clocks->random_seed(&seed), 1);
    EXPECT_EQ(seed, 42u);
    host_.reset();
    start();
    EXPECT_EQ(clocks->random_seed(&seed), 0);
}

TEST_F(HostTest, RunForCoversTheTimeInWholeFrames) {
    Host& h = start();
    const struct {
        double seconds;
        int frames;
    } cases[] = {{0.0, 0}, {1.0 / 18.0, 1}, {0.01, 1}, {1.0, 18}, {2.5, 45}};
    int total = 0;
    for (const auto& c : cases) {
        h.runFor(c.seconds);
        total += c.frames;
        EXPECT_EQ(h.simSeconds(), total / 18.0) << c.seconds;
    }
    // A negative duration is refused.
    EXPECT_THROW(h.runFor(-1.0), HostError);
}

TEST_F(HostTest, AircraftFliesItsGroundSpeedAlongItsHeading) {
    Host& h = start();
    // 3600 knots for one second is one nautical mile: one arc-minute.
    const struct {
        double latitude, heading, dLatitude, dLongitude;
    } cases[] = {{0, 0, 1.0 / 60, 0}, {0, 90, 0, 1.0 / 60}, {0, 180, -1.0 / 60, 0}, {60, 90, 0, 1.0 / 30}, {0, 270, 0, -1.0 / 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.heading);
        h.aircraft().set("latitude", c.latitude);
        // Starting at 179.99, eastward flight wraps past 180 to near -180, which the check below
        // undoes.
        h.aircraft().set("longitude", 179.99);
        h.aircraft().set("heading", c.heading);
        h.aircraft().set("groundspeed", 3600.0);
        h.runFor(1.0);
        EXPECT_NEAR(*h.aircraft().get("latitude") - c.latitude, c.dLatitude, 1e-6);
        double dLon = *h.aircraft().get("longitude") - 179.99;
        if (dLon < -180) dLon += 360;  // crossed the date line
        EXPECT_NEAR(dLon, c.dLongitude, 1e-6);
    }
}

TEST_F(HostTest, OnlyOneHostAtATime) {
    Host& h = start();
    EXPECT_EQ(Host::current(), &h);
    // A second Host is refused while one exists and leaves current unchanged; destroying the first
    // clears it.
    EXPECT_THROW(Host(HostOptions{}), HostError);
    EXPECT_EQ(Host::current(), &h);
    host_.reset();
    EXPECT_EQ(Host::current(), nullptr);
}

TEST_F(HostTest, RefusesLibrariesThatAreNotGaugeModules) {
    // A file with a .so name that is text, not a library, fails at dlopen; only the prefix before
    // the loader's own message is compared.
    std::ofstream(dir_ / "garbage.so") << "not a library";
    PanelServices services{};
    const struct {
        fs::path dir;
        const char* name;
        std::string message;
    } cases[] = {
        {kGauges, "nosuch", "module nosuch: no file " + (kGauges / "nosuch.so").string()},
        {kGauges, "notagauge", "module notagauge: " + (kGauges / "notagauge.so").string() + " is not a gauge module (it exports no ImportTable)"},
        {kGauges, "badlinkage", "module badlinkage: Linkage has module identifier 18, expected 19"},
        {dir_, "garbage", "module garbage: cannot load " + (dir_ / "garbage.so").string() + ": "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            host::Module::load(c.dir, c.name, &services);
            ADD_FAILURE() << "loaded";
        } catch (const HostError& e) {
            // Only the start of each error is compared, because a message may continue with
            // detail.
            EXPECT_EQ(std::string(e.what()).substr(0, c.message.size()), c.message);
        }
    }
}

TEST_F(HostTest, PanelErrorsNameTheLine) {
    Host& h = start();
    const struct {
        const char* gaugeLine;
        std::string message;
    } cases[] = {
        {"gauge00=testgauge!Nope, 0, 0", ":4: module testgauge has no gauge Nope"},
        {"gauge00=nosuch!Dial, 0, 0", ":4: module nosuch: no file " + (kGauges / "nosuch.so").string()},
        {"gauge00=notagauge!Dial, 0, 0", ":4: module notagauge: " + (kGauges / "notagauge.so").string() + " is not a gauge module"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gaugeLine);
        fs::path file = write("bad.cfg", std::string("[Window00]\nident=1\nvisible=1\n") + c.gaugeLine + "\n");
        try {
            h.loadPanel(file);
            ADD_FAILURE() << "loaded";
        } catch (const HostError& e) {
            std::string expected = file.string() + c.message;
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
        // A failed load leaves no panel loaded.
        EXPECT_FALSE(h.panelLoaded());
    }
    // No gauge service was called by any failed load.
    EXPECT_TRUE(takeCalls().empty());
}

}  // namespace
