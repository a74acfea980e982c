// The scheduler rhythm, the MSU connections that decide it, and the Config
// gauge that drives start-up, ticks and shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ins/frame/config_gauge.h"
#include "ins/frame/gauge_table.h"
#include "ins/frame/module_state.h"
#include "ins/frame/scheduler.h"
#include "ins/unit/code_store.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/unit_record.h"

namespace ins {
namespace {

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
    }

    static void callGauge(GaugeIndex gauge, int32_t service) {
        gaugeHeaders[gauge].gauge_callback(&gaugeHeaders[gauge], service, 0);
    }

    // The units stepped on each of `ticks` ticks, "-" for none: "1-2-".
    static std::string rhythm(int ticks) {
        std::string stepped;
        for (int i = 0; i < ticks; ++i) {
            const int32_t unit = schedulerTick();
            stepped += unit == 0 ? '-' : static_cast<char>('0' + unit);
        }
        return stepped;
    }
};

TEST_F(SchedulerTest, PresentUnitsComeRoundInTurn) {
    struct Case {
        const char* what;
        bool msu1, msu2, msu3;
        const char* rhythm;
    };
    const Case cases[] = {
        {"only MSU1", true, false, false, "1-1-1-1-1-1-"},
        {"MSU1 and MSU2", true, true, false, "1-2-1-2-1-2-"},
        {"all three", true, true, true, "1-2-3-1-2-3-"},
        {"MSU3 without MSU2 is never reached", true, false, true, "1-1-1-1-1-1-"},
        {"unit 1 keeps its phase without MSU1", false, true, false, "1-2-1-2-1-2-"},
        {"no MSU at all", false, false, false, "1-1-1-1-1-1-"},
    };
    for (const Case& c : cases) {
        SetUp();
        units[0].msuConnected = c.msu1;
        units[1].msuConnected = c.msu2;
        units[2].msuConnected = c.msu3;
        unitsRunning = 1;
        EXPECT_EQ(rhythm(12), c.rhythm) << c.what;
    }
}

TEST_F(SchedulerTest, StoppedUnitsAreNotSteppedAndKeepTheirPhase) {
    for (UnitRecord& unit : units) unit.msuConnected = 1;
    unitsRunning = 1;
    EXPECT_EQ(rhythm(3), "1-2");
    unitsRunning = 0;
    EXPECT_EQ(rhythm(4), "----");
    unitsRunning = 1;
    EXPECT_EQ(rhythm(3), "-3-");
}

TEST_F(SchedulerTest, MsuConnectionsDecideTheRhythm) {
    unitsRunning = 1;
    callGauge(kGaugeMsu1, PANEL_SERVICE_CONNECT_TO_WINDOW);
    callGauge(kGaugeMsu2, PANEL_SERVICE_CONNECT_TO_WINDOW);
    callGauge(kGaugeMsu3, PANEL_SERVICE_CONNECT_TO_WINDOW);
    EXPECT_EQ(rhythm(6), "1-2-3-");

    // Disconnecting MSU2 also cuts unit 3 off; the units keep their state.
    units[1].knobPosition = kModeNav;
    callGauge(kGaugeMsu2, PANEL_SERVICE_DISCONNECT);
    EXPECT_EQ(units[1].msuConnected, 0);
    EXPECT_EQ(units[1].knobPosition, kModeNav);
    EXPECT_EQ(units[2].msuConnected, 1);
    EXPECT_EQ(rhythm(6), "1-1-1-");

    // Reopening the window counts as a further connection.
    callGauge(kGaugeMsu2, PANEL_SERVICE_CONNECT_TO_WINDOW);
    EXPECT_EQ(rhythm(6), "1-2-3-");
    EXPECT_EQ(msuConnectCount, 4);
}

TEST_F(SchedulerTest, EachConfigPreUpdateIsOneTick) {
    // The phase after each frame, for one Config gauge and for two (the host
    // sends every placed gauge its pre-update, so two give two ticks a frame).
    for (const int configs : {1, 2}) {
        SetUp();
        for (GaugeIndex msu : {kGaugeMsu1, kGaugeMsu2, kGaugeMsu3}) callGauge(msu, PANEL_SERVICE_CONNECT_TO_WINDOW);
        for (int i = 0; i < configs; ++i) callGauge(kGaugeConfig, PANEL_SERVICE_PRE_INSTALL);
        EXPECT_EQ(moduleInitDone, 1);
        unitsRunning = 1;
        std::vector<int32_t> phases;
        for (int frame = 0; frame < 6; ++frame) {
            for (int i = 0; i < configs; ++i) callGauge(kGaugeConfig, PANEL_SERVICE_PRE_UPDATE);
            phases.push_back(stepPhase);
        }
        const std::vector<int32_t> expected =
            configs == 1 ? std::vector<int32_t>{1, 2, 3, 4, 5, 0} : std::vector<int32_t>{2, 4, 0, 2, 4, 0};
        EXPECT_EQ(phases, expected) << configs << " Config gauge(s)";
    }
}

TEST_F(SchedulerTest, ConfigIgnoresOtherServices) {
    for (UnitRecord& unit : units) unit.msuConnected = 1;
    unitsRunning = 1;
    for (int32_t service : {0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 16}) callGauge(kGaugeConfig, service);
    EXPECT_EQ(stepPhase, 0);
    EXPECT_EQ(moduleInitDone, 0);
    EXPECT_EQ(unitsRunning, 1);
}

TEST_F(SchedulerTest, ConfigDisconnectStopsRunningUnitsAndClearsTheirCodes) {
    struct Case {
        int32_t running;
        bool codesKept;
    };
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SetUp();
        unitsRunning = c.running;
        for (UnitRecord& unit : units) {
            storeCode(unit, kCodeActive, 4, 45);
            storeCode(unit, kCodeEnded, 1, 38);
        }
        callGauge(kGaugeConfig, PANEL_SERVICE_DISCONNECT);
        EXPECT_EQ(unitsRunning, 0);
        for (const UnitRecord& unit : units) {
            SCOPED_TRACE(testing::Message() << "unit " << unit.unitNumber << ", running " << c.running);
            EXPECT_EQ(findCodeClass(unit, 4, 45) != 0, c.codesKept);
            EXPECT_EQ(findCodeClass(unit, 1, 38) != 0, c.codesKept);
            EXPECT_EQ(unit.warningLamp, c.codesKept ? 1 : 0);
            EXPECT_EQ(unit.codeGroupShown, c.codesKept ? 1 : 0);
        }
    }
}

}  // namespace
}  // namespace ins
