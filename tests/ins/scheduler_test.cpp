// The scheduler rhythm, the MSU connections that decide it, and the Config
// gauge that drives start-up, ticks and shutdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ins/frame/config_gauge.h"
#include "ins/frame/gauge_table.h"
#include "ins/frame/module_state.h"
#include "ins/frame/scheduler.h"
#include "ins/persist/state_file.h"
#include "ins/persist/state_record.h"
#include "ins/unit/code_store.h"
#include "ins/unit/msu_gauge.h"
#include "ins/unit/unit_record.h"
#include "sim_folder.h"

namespace ins {
namespace {

class SchedulerTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
    }

    // Calls the gauge's callback the way the host would, passing the gauge's own header.
    static void callGauge(GaugeIndex gauge, int32_t service) {
        gaugeHeaders[gauge].gauge_callback(&gaugeHeaders[gauge], service, 0);
    }

    // The state file lands in a folder of this test's own.
    SimFolder folder;

    // The units stepped on each of `ticks` ticks, "-" for none: "1-2-".
    static std::string rhythm(int ticks) {
        // One character per tick: the stepped unit's digit, or '-' when the tick returns 0.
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
    // Units are stepped only on alternate ticks. Unit 1 takes its turn even without MSU1, and unit
    // 3 needs MSU2 as well as its own MSU.
    const Case cases[] = {
        {"only MSU1", true, false, false, "1-1-1-1-1-1-"},
        {"MSU1 and MSU2", true, true, false, "1-2-1-2-1-2-"},
        {"all three", true, true, true, "1-2-3-1-2-3-"},
        {"MSU3 without MSU2 is never reached", true, false, true, "1-1-1-1-1-1-"},
        {"unit 1 keeps its phase without MSU1", false, true, false, "1-2-1-2-1-2-"},
        {"no MSU at all", false, false, false, "1-1-1-1-1-1-"},
    };
    for (const Case& c : cases) {
        // Module state is cleared between cases, so each rhythm starts from phase 0.
        SetUp();
        units[0].msuConnected = c.msu1;
        units[1].msuConnected = c.msu2;
        units[2].msuConnected = c.msu3;
        frameState.unitsRunning = 1;
        EXPECT_EQ(rhythm(12), c.rhythm) << c.what;
    }
}

TEST_F(SchedulerTest, StoppedUnitsAreNotSteppedAndKeepTheirPhase) {
    for (UnitRecord& unit : units) unit.msuConnected = 1;
    frameState.unitsRunning = 1;
    EXPECT_EQ(rhythm(3), "1-2");
    // The four stopped ticks do not advance the phase. After "1-2" the run resumes with "-3-"
    // instead of four positions further on.
    frameState.unitsRunning = 0;
    EXPECT_EQ(rhythm(4), "----");
    frameState.unitsRunning = 1;
    EXPECT_EQ(rhythm(3), "-3-");
}

TEST_F(SchedulerTest, MsuConnectionsDecideTheRhythm) {
    frameState.unitsRunning = 1;
    callGauge(kGaugeMsu1, PANEL_SERVICE_CONNECT_TO_WINDOW);
    callGauge(kGaugeMsu2, PANEL_SERVICE_CONNECT_TO_WINDOW);
    callGauge(kGaugeMsu3, PANEL_SERVICE_CONNECT_TO_WINDOW);
    EXPECT_EQ(rhythm(6), "1-2-3-");

    // Disconnecting MSU2 also cuts unit 3 off; the units keep their state.
    units[1].knobPosition = kModeNav;
    // MSU2's disconnect clears only unit 2's flag and keeps its knob. Unit 3 still leaves the
    // rhythm because MSU2 is gone.
    callGauge(kGaugeMsu2, PANEL_SERVICE_DISCONNECT);
    EXPECT_EQ(units[1].msuConnected, 0);
    EXPECT_EQ(units[1].knobPosition, kModeNav);
    EXPECT_EQ(units[2].msuConnected, 1);
    EXPECT_EQ(rhythm(6), "1-1-1-");

    // Reopening the window counts as a further connection.
    callGauge(kGaugeMsu2, PANEL_SERVICE_CONNECT_TO_WINDOW);
    EXPECT_EQ(rhythm(6), "1-2-3-");
    // Three first connections plus the reconnection make four.
    EXPECT_EQ(msuGaugeState.msuConnectCount, 4);
}

TEST_F(SchedulerTest, EachConfigPreUpdateIsOneTick) {
    // The phase after each frame, for one Config gauge and for two (the host
    // sends every placed gauge its pre-update, so two give two ticks a frame).
    for (const int configs : {1, 2}) {
        SetUp();
        for (GaugeIndex msu : {kGaugeMsu1, kGaugeMsu2, kGaugeMsu3}) callGauge(msu, PANEL_SERVICE_CONNECT_TO_WINDOW);
        for (int i = 0; i < configs; ++i) callGauge(kGaugeConfig, PANEL_SERVICE_PRE_INSTALL);
        EXPECT_EQ(frameState.moduleInitDone, 1);
        frameState.unitsRunning = 1;
        std::vector<int32_t> phases;
        for (int frame = 0; frame < 6; ++frame) {
            for (int i = 0; i < configs; ++i) callGauge(kGaugeConfig, PANEL_SERVICE_PRE_UPDATE);
            phases.push_back(frameState.stepPhase);
        }
        const std::vector<int32_t> expected =
            configs == 1 ? std::vector<int32_t>{1, 2, 3, 4, 5, 0} : std::vector<int32_t>{2, 4, 0, 2, 4, 0};
        EXPECT_EQ(phases, expected) << configs << " Config gauge(s)";
    }
}

TEST_F(SchedulerTest, ConfigIgnoresOtherServices) {
    for (UnitRecord& unit : units) unit.msuConnected = 1;
    frameState.unitsRunning = 1;
    // None of these service numbers moves the phase, runs start-up or stops the units.
    for (int32_t service : {0, 1, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 16}) callGauge(kGaugeConfig, service);
    EXPECT_EQ(frameState.stepPhase, 0);
    EXPECT_EQ(frameState.moduleInitDone, 0);
    EXPECT_EQ(frameState.unitsRunning, 1);
}

TEST_F(SchedulerTest, ConfigDisconnectStopsRunningUnitsAndClearsTheirCodes) {
    struct Case {
        int32_t running;
        bool codesKept;
    };
    // Running units lose their active and ended codes on disconnect. With units stopped the codes
    // stay, and storeCode's WARNING lamp and shown group 1 stay too.
    for (const Case c : {Case{1, false}, Case{0, true}}) {
        SetUp();
        callGauge(kGaugeConfig, PANEL_SERVICE_PRE_INSTALL);
        frameState.unitsRunning = c.running;
        for (UnitRecord& unit : units) {
            storeCode(unit, kCodeActive, 4, 45);
            storeCode(unit, kCodeEnded, 1, 38);
        }
        callGauge(kGaugeConfig, PANEL_SERVICE_DISCONNECT);
        EXPECT_EQ(frameState.unitsRunning, 0);
        for (const UnitRecord& unit : units) {
            SCOPED_TRACE(testing::Message() << "unit " << unit.unitNumber << ", running " << c.running);
            EXPECT_EQ(findCodeClass(unit, 4, 45) != 0, c.codesKept);
            EXPECT_EQ(findCodeClass(unit, 1, 38) != 0, c.codesKept);
            EXPECT_EQ(unit.warningLamp, c.codesKept ? 1 : 0);
            EXPECT_EQ(unit.codeGroupShown, c.codesKept ? 1 : 0);
        }
    }
}

TEST_F(SchedulerTest, ConfigStartUpLoadsTheStateFileNamedByItsParameter) {
    RetainedState state = defaultRetainedState();
    state.units[1].batteryVoltage = 12.5;
    std::vector<uint8_t> record(state_layout::kRecordSize);
    encodeStateRecord(state, record.data());
    // The record is written under the name start-up will build from the parameter.
    SimFolder::write("orva/route7.Isd", record);

    gaugeHeaders[kGaugeConfig].parameters = "route7";
    callGauge(kGaugeConfig, PANEL_SERVICE_PRE_INSTALL);
    // The name is ./orva/ + route7 + .Isd, and unit 2's 12.5 V shows the file was read.
    EXPECT_STREQ(stateFileState.stateFileName, "./orva/route7.Isd");
    EXPECT_EQ(units[1].batteryVoltage, 12.5);

    // Start-up runs once: a later pre-install neither renames nor reloads.
    units[1].batteryVoltage = 20.0;
    // Even with no parameter the name stays route7, because start-up does not run again.
    gaugeHeaders[kGaugeConfig].parameters = nullptr;
    callGauge(kGaugeConfig, PANEL_SERVICE_PRE_INSTALL);
    EXPECT_STREQ(stateFileState.stateFileName, "./orva/route7.Isd");
    EXPECT_EQ(units[1].batteryVoltage, 20.0);
}

TEST_F(SchedulerTest, ConfigDisconnectClosesTheUnitsPeriodsThenSavesEvenWithEveryUnitOff) {
    callGauge(kGaugeConfig, PANEL_SERVICE_PRE_INSTALL);
    ASSERT_EQ(stateFileState.stateFileFailed, 0);
    // Unit 2 was powered from second 100 and navigated from second 400; all
    // three knobs are OFF and the units are not running.
    UnitRecord& unit2 = units[1];
    unit2.simSeconds = 700;
    unit2.operatingSeconds = 50;
    unit2.powerOnStart = 100;
    unit2.navTiming = 1;
    unit2.navStartTime = 400;
    // Units that are not running still have their periods closed, and the file is saved.
    callGauge(kGaugeConfig, PANEL_SERVICE_DISCONNECT);

    // With no parameter the file is orva/default.isd.
    const std::vector<uint8_t> saved = SimFolder::read("orva/default.isd");
    ASSERT_EQ(saved.size(), state_layout::kRecordSize);
    const RetainedState state = decodeStateRecord(saved.data());
    // Operating time is 50 + (700 − 100) = 650; NAV duration is 700 − 400 = 300.
    EXPECT_EQ(state.units[1].operatingSeconds, 650);
    EXPECT_EQ(state.units[1].lastNavDuration, 300);
    EXPECT_EQ(stateFileState.stateFileFailed, 0);
}

}  // namespace
}  // namespace ins
