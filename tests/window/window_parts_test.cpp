// The live window's parts that need no display: the keyboard's scan codes,
// the mouse flags of the buttons, the pointer on a scaled gauge, the pacing
// of frames in real time and the status lines.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/host.h"
#include "host/simulator_folder.h"
#include "host/window/keymap.h"
#include "host/window/pacer.h"
#include "host/window/pointer.h"
#include "host/window/status.h"

namespace fs = std::filesystem;
using namespace host;
using namespace host::window;
using namespace std::chrono_literals;

namespace {

// Every key of the CDU's key table, by where it sits on a PC keyboard.
struct KeyCase {
    SDL_Scancode key;
    uint32_t scanCode;
};
constexpr KeyCase kCduKeys[] = {
    {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},         {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},     {SDL_SCANCODE_KP_2, 0x50},      {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},   {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_PAGEUP, 0xC9},    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_HOME, 0xC7},     {SDL_SCANCODE_INSERT, 0xD2},    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_DOWN, 0xD0},      {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_END, 0xCF},       {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_RETURN, 0x1C},   {SDL_SCANCODE_AC_BACK, 0},
};

TEST(WindowKeys, EachKeyReachesTheDeviceAsThePcKeyboardsScanCode) {
    for (const KeyCase& k : kCduKeys) EXPECT_EQ(pcScanCode(k.key), k.scanCode) << "SDL scancode " << int(k.key);
}

TEST(WindowMouse, ButtonsGiveTheHostsFlags) {
    EXPECT_EQ(pressFlags(true, 1), MOUSE_LEFTSINGLE);
    EXPECT_EQ(pressFlags(true, 2), MOUSE_BIT21);  // the second click of a double click
    EXPECT_EQ(pressFlags(true, 3), MOUSE_LEFTSINGLE);
    EXPECT_EQ(pressFlags(false, 1), MOUSE_RIGHTSINGLE);
    EXPECT_EQ(pressFlags(false, 2), MOUSE_RIGHTSINGLE);
}

// MSU1 drawn at about twice its size, and a gauge placed over its knob after it
// that takes no clicks: the click at the window pixel of the knob's right
// area goes through to the MSU, in the MSU's own pixels.
TEST(WindowPointer, AClickOnAScaledGaugeReachesItsRectangleInItsOwnPixels) {
    const host::SimulatorFolder folder = host::SimulatorFolder::temporary("window_pointer_");
    const fs::path dir = folder.path();
    fs::create_directories(dir / "orva");
    {
        std::ofstream(dir / "panel.cfg") << "[Window00]\nident=1\nsize_mm=800,300\nvisible=1\n"
                                            "gauge00=ins!MSU1, 10, 20, 672, 182\n"
                                            "gauge01=ins!Config, 200, 100, 50, 50, pointer\n";
        HostOptions options;
        options.gaugesDir = GAUGES_DIR;
        options.blockName = "_Orva120.window_pointer_" + std::to_string(getpid());
        Host host(options);
        host.loadPanel(dir / "panel.cfg");
        Window& window = *host.window(1);
        const ElementState* knob = host.gauge("MSU1")->elementAt(22, 1);
        ASSERT_NE(knob, nullptr);
        ASSERT_EQ(knob->frame, 0);  // OFF

        // The window pixel showing gauge pixel (x, y) of the MSU.
        GaugeInstance& msu = *host.gauge("MSU1");
        auto px = [&](int x) { return static_cast<int>(10 + (x + 0.5) * 672 / msu.nativeWidth); };
        auto py = [&](int y) { return static_cast<int>(20 + (y + 0.5) * 182 / msu.nativeHeight); };
        // The knob's right area is 96,21 30x65 in the gauge.
        const PointerResult looked = pointerEvent(host, window, px(111), py(53), 0);
        EXPECT_EQ(looked.gauge, nullptr);
        EXPECT_EQ(looked.cursor, CURSOR_UPARROW);
        EXPECT_EQ(looked.tooltip, "Rotate ModeSelector Knob one position to the RIGHT");
        EXPECT_EQ(knob->frame, 0);

        const PointerResult clicked = pointerEvent(host, window, px(111), py(53), MOUSE_LEFTSINGLE);
        EXPECT_EQ(clicked.gauge, &msu);
        EXPECT_EQ(clicked.x, 111);
        EXPECT_EQ(clicked.y, 53);
        EXPECT_EQ(knob->frame, 1);  // STANDBY

        // Just right of the area, the click finds no rectangle that takes it.
        EXPECT_EQ(pointerEvent(host, window, px(127), py(53), MOUSE_LEFTSINGLE).gauge, nullptr);
        EXPECT_EQ(knob->frame, 1);
        host.unloadPanel();
    }
}

TEST(WindowPacer, FramesKeepTheClockOnTheWallTimesTheAcceleration) {
    const auto t0 = FramePacer::Clock::time_point{} + 1h;
    FramePacer pacer(18.0, t0);
    pacer.frameRun(t0);
    EXPECT_NEAR(std::chrono::duration<double>(pacer.nextDue() - t0).count(), 1.0 / 18, 1e-6);
    pacer.frameRun(t0 + 50ms);
    EXPECT_NEAR(std::chrono::duration<double>(pacer.nextDue() - t0).count(), 2.0 / 18, 1e-6);

    pacer.setAcceleration(64, t0 + 100ms);
    pacer.frameRun(t0 + 100ms);
    EXPECT_NEAR(std::chrono::duration<double>(pacer.nextDue() - (t0 + 100ms)).count(), 1.0 / (18 * 64), 1e-6);

    // A second behind is not caught up: the frames are paced from now on.
    pacer.frameRun(t0 + 1100ms);
    EXPECT_NEAR(std::chrono::duration<double>(pacer.nextDue() - (t0 + 1100ms)).count(), 0.0, 1e-6);
}

TEST(WindowPacer, DrawsEveryFrameAtOneTimesAndAboutTheFrameRateWhenFaster) {
    const auto t0 = FramePacer::Clock::time_point{} + 1h;
    FramePacer pacer(18.0, t0);
    int drawn = 0;
    for (int i = 1; i <= 18; ++i) {
        const auto now = t0 + std::chrono::microseconds(i * 1000000 / 18);
        pacer.frameRun(now);
        if (pacer.drawDue(now)) ++drawn, pacer.drawn(now);
        EXPECT_FALSE(pacer.drawDue(now));  // once per frame
    }
    EXPECT_EQ(drawn, 18);

    pacer.setAcceleration(64, t0 + 2s);
    drawn = 0;
    for (int i = 1; i <= 18 * 64; ++i) {
        const auto now = t0 + 2s + std::chrono::microseconds(i * 1000000 / (18 * 64));
        pacer.frameRun(now);
        if (pacer.drawDue(now)) ++drawn, pacer.drawn(now);
    }
    EXPECT_GE(drawn, 18);
    EXPECT_LE(drawn, 24);
}

TEST(WindowStatus, LinesShowTheAircraftAndTheTime) {
    StatusFacts f;
    f.simSeconds = 3723.9;
    f.aircraft.latitude = 47.6083;
    f.aircraft.longitude = -122.3067;
    f.aircraft.altitudeFeet = 35000;
    f.aircraft.trueHeading = 359.7;
    f.aircraft.trackDeg = 4.2;
    f.aircraft.onGround = false;
    f.aircraft.groundSpeedKnots = 471.4;
    f.aircraft.mach = 0.84;
    f.aircraft.windFromDegrees = 270;
    f.aircraft.windSpeedKnots = 50;
    f.trueAirspeed = 482.6;
    f.headingHold = HeadingHold::on;
    f.acceleration = 16;
    f.paused = true;
    f.pointerGauge = "MSU1";
    f.tooltip = "Pull ModeSelector Knob";
    StatusText text;
    formatStatus(f, text);
    EXPECT_STREQ(text.lines[0],
                 "Time 01:02:03   N47\u00B036.5' W122\u00B018.4'   Altitude 35000 ft   Heading 000   Track 004");
    EXPECT_STREQ(text.lines[1], "TAS 483 kt   GS 471 kt   Mach 0.84   Wind 270/50 kt   Heading hold on   Time x16 (paused)");
    EXPECT_STREQ(text.lines[2], "MSU1: Pull ModeSelector Knob");
}

}  // namespace
