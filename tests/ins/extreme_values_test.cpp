// Host values no simulator should send, but some do: clocks near the ends of
// the int32 range or jumping across them, a wall clock past 2038, absurd air
// temperatures. A unit is switched on, aligned, shown every page, runs on
// its battery and is switched off and on again through them; nothing may
// overflow (the sanitizer build stops at the first that does) and every
// display must stay a display.
#include <cmath>
#include <cstring>
#include <limits>

#include "ins/cdu/display_pages.h"
#include "unit_fixture.h"

namespace ins {
namespace {

struct ExtremeCase {
    const char* name;
    double simSeconds;  // the host's clock at the start ...
    double simSecondsLater;  // ... and where it jumps to halfway
    double outsideAirTemp;
    int64_t wallSeconds;
};

constexpr double kInt32Max = std::numeric_limits<int32_t>::max();
constexpr double kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kWall = 1700000000;

class ExtremeHostValues : public fake::UnitFixture, public ::testing::WithParamInterface<ExtremeCase> {
protected:
    // Digits, blanks, minus signs and the drift angle's L or R within the
    // field, letters and dots on or off.
    static void expectSoundDisplay(const DisplayField& d) {
        const void* end = std::memchr(d.text, '\0', sizeof d.text);
        ASSERT_NE(end, nullptr) << "display text not terminated";
        for (const char* c = d.text; c != end; ++c)
            EXPECT_TRUE((*c >= '0' && *c <= '9') || *c == ' ' || *c == '-' || *c == 'L' || *c == 'R') << "display shows " << int(*c);
        EXPECT_GE(d.sign, 0);
        EXPECT_LE(d.sign, 2);
        for (int32_t dot : d.dots) EXPECT_TRUE(dot == 0 || dot == 1) << dot;
    }

    static void expectSoundUnit(const UnitRecord& u) {
        expectSoundDisplay(u.leftDisplay);
        expectSoundDisplay(u.rightDisplay);
        EXPECT_TRUE(std::isfinite(u.batteryVoltage));
        EXPECT_GE(u.batteryVoltage, 0.0);
        EXPECT_LE(u.batteryVoltage, 28.0);
        EXPECT_TRUE(std::isfinite(u.presentPosition.latitude) && std::isfinite(u.presentPosition.longitude));
    }

    // Every page of the data selector for a few seconds each.
    static void showEveryPage(UnitRecord& u) {
        for (int32_t page = kPageTrackGroundSpeed; page <= kPageTestMode; page += 2) {
            selectPage(u, page);
            runSeconds(8);
            SCOPED_TRACE(page);
            expectSoundUnit(u);
        }
    }
};

TEST_P(ExtremeHostValues, NothingOverflowsAndTheDisplaysStayDisplays) {
    const ExtremeCase& c = GetParam();
    UnitRecord& u = unit(1);
    setSimSeconds(c.simSeconds);
    setOutsideAirTemp(c.outsideAirTemp);
    fake::wallSeconds = c.wallSeconds;

    // Switched on, aligned at once and on to NAV as far as the clocks let it.
    connect(u);
    u.batteryVoltage = 28.0;
    restoreAircraftPower();
    turnKnob(u, 1);
    immediateAlignment();
    turnPulled(u, 1);
    turnKnob(u, 1);
    runUntil([&] { return u.mode == kModeAlign; }, 5);
    insertPresentPosition(u, truePosition());
    runSeconds(60);
    showEveryPage(u);

    // The clock jumps; the unit runs on its battery for a while.
    setSimSeconds(c.simSecondsLater);
    runSeconds(30);
    cutAircraftPower();
    showEveryPage(u);

    // Off (the powered and NAV periods close) and on again.
    restoreAircraftPower();
    turnPulled(u, -1, 3);
    runSeconds(5);
    EXPECT_EQ(u.mode, kModeOff);
    turnKnob(u, 1);
    runSeconds(30);
    expectSoundUnit(u);
}

INSTANTIATE_TEST_SUITE_P(
    HostValues, ExtremeHostValues,
    ::testing::Values(
        // The warm-up deadline falls past the end of the range; then the
        // clock goes back to its other end.
        ExtremeCase{"ClockNearItsEnd", kInt32Max - 100, -1e12, 15.0, kWall},
        ExtremeCase{"ClockBeyondTheRange", 1e300, -1e300, 15.0, kWall},
        ExtremeCase{"ClockNearItsStart", kInt32Min + 50, kInt32Max + 50.0, 15.0, kWall},
        ExtremeCase{"ClockNotANumber", std::nan(""), 3600.0, 15.0, kWall},
        // A warm-up longer than the clock's range, or far shorter than none.
        ExtremeCase{"AirColderThanAnything", 3600.0, 7200.0, -1e10, kWall},
        ExtremeCase{"AirHotterThanAnything", 3600.0, 7200.0, 1e10, kWall},
        // The wall clock passes 2^31 seconds (the year 2038) while the unit runs.
        ExtremeCase{"WallClockPast2038", 3600.0, 7200.0, 15.0, (int64_t{1} << 31) - 40}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ins
