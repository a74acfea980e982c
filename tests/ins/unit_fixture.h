// A fake host for driving the navigation units through their own
// operations: variable lookups answered from a table the test sets, and a
// wall clock the test moves together with the host's elapsed time.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

#include <unistd.h>

#include "ins/frame/module_state.h"
#include "ins/frame/scheduler.h"
#include "ins/nav/error_model.h"
#include "ins/nav/flight_data.h"
#include "ins/unit/alignment.h"
#include "ins/unit/mode_selector.h"
#include "ins/unit/power.h"
#include "ins/unit/unit_record.h"
#include "panel/host_services.h"
#include "platform/host_table.h"
#include "platform/shared_memory.h"

namespace ins::fake {

// The wall clock the fake host gives while a fixture runs; the operating
// system's otherwise, so that other tests in the binary see real time.
inline bool clockOwned = false;
inline int64_t wallSeconds = 1700000000;

inline int64_t wallClockSeconds() { return clockOwned ? wallSeconds : static_cast<int64_t>(std::time(nullptr)); }

// Waiting takes no time on the fake clock.
inline void sleepMs(uint32_t milliseconds) {
    if (!clockOwned) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The file fault the fake host answers for every file (FILE_FAULT_NONE, or
// one a test sets).
inline int32_t fileFault = FILE_FAULT_NONE;
inline int32_t answerFileFault(const char*) { return fileFault; }

// Each test process has a shared-memory block of its own, so that tests
// running side by side never meet in one; its name goes with the process.
inline char blockNameBuffer[64];
inline void removeSharedBlockName() { platform::unlinkSharedMemory(blockNameBuffer); }
inline const char* sharedBlockName() {
    if (blockNameBuffer[0] == '\0') {
        std::snprintf(blockNameBuffer, sizeof blockNameBuffer, "_Orva120.test.%d", static_cast<int>(getpid()));
        std::atexit(removeSharedBlockName);
    }
    return blockNameBuffer;
}

}  // namespace ins::fake

// The table the module's platform layer looks up in the executable.
extern "C" {
__attribute__((visibility("default"))) inline struct HostServices HostServices = {
    HOST_SERVICES_VERSION, 0, &ins::fake::wallClockSeconds, nullptr, nullptr, nullptr, nullptr, &ins::fake::sleepMs,
    nullptr,
    // No keyboard unless a test puts one in.
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &ins::fake::answerFileFault, &ins::fake::sharedBlockName};
}

namespace ins::fake {

constexpr int32_t kTokenLimit = 1024;
inline std::array<double, kTokenLimit> hostValues{};

inline void answerLookup(VariableRecord* record) {
    if (record->token >= 0 && record->token < kTokenLimit) record->value = hostValues[record->token];
}

// Units and module flags as at module load; the aircraft parked on the
// ground at 15 °C, engines stopped, an hour into the flight.
class UnitFixture : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();

        hostValues.fill(0.0);
        services.entry[panelSlotIndex(SLOT_LOOKUP_VARIABLE)] = reinterpret_cast<void*>(&answerLookup);
        frameState.moduleImports = &imports;
        clockOwned = true;
        wallSeconds = 1700000000;
        // The module must find this table, as it finds the host program's.
        ASSERT_EQ(platform::hostServices(), &HostServices);

        setSimSeconds(3600);
        setOnGround(true);
        setOutsideAirTemp(15.0);
        setPosition(48.0, 11.0);
    }

    void TearDown() override {
        frameState.moduleImports = nullptr;
        clockOwned = false;
    }

    static UnitRecord& unit(int32_t n) { return *unitByNumber(n); }

    // --- The host's side -------------------------------------------------
    static void setSimSeconds(double seconds) { hostValues[TOKEN_SIM_TIME] = seconds; }
    static int32_t hostSeconds() { return static_cast<int32_t>(hostValues[TOKEN_SIM_TIME]); }
    static void setOnGround(bool onGround) { hostValues[TOKEN_ON_GROUND] = onGround ? 1.0 : 0.0; }
    static void setOutsideAirTemp(double celsius) { hostValues[TOKEN_OUTSIDE_AIR_TEMP] = celsius; }
    static void setGroundSpeedKnots(double knots) { hostValues[TOKEN_GROUND_SPEED] = knots / kKnotsPerFootPerSecond; }
    static void setPosition(double latitude, double longitude) {
        hostValues[TOKEN_LATITUDE] = latitude / kLatitudePerHostUnit;
        hostValues[TOKEN_LONGITUDE] = (longitude < 0.0 ? longitude + 360.0 : longitude) / kLongitudePerHostUnit;
    }
    // Two engines, running or not: with them running the units have
    // aircraft power wherever the aircraft is.
    static void setEnginesRunning(bool running) {
        hostValues[TOKEN_ENGINE_COUNT] = 2.0;
        hostValues[TOKEN_ENGINE1_RUNNING] = running ? 1.0 : 0.0;
        hostValues[TOKEN_ENGINE1_RUNNING + 10] = running ? 1.0 : 0.0;
    }
    // No aircraft power: engines stopped and the aircraft rolling.
    static void cutAircraftPower() {
        setEnginesRunning(false);
        setGroundSpeedKnots(5.0);
    }
    static void restoreAircraftPower() { setEnginesRunning(true); }

    // --- Time ---------------------------------------------------------------
    // Both clocks move on one second, then the Config gauge gets the six
    // pre-updates that give every connected unit its turn.
    static void runSecond() {
        setSimSeconds(hostValues[TOKEN_SIM_TIME] + 1.0);
        ++wallSeconds;
        for (int tick = 0; tick < 6; ++tick) schedulerTick();
    }
    static void runSeconds(int32_t seconds) {
        for (int32_t i = 0; i < seconds; ++i) runSecond();
    }
    // Seconds run until the condition holds, at most `limit`; -1 if never.
    template <typename Condition>
    static int32_t runUntil(Condition condition, int32_t limit) {
        for (int32_t elapsed = 1; elapsed <= limit; ++elapsed) {
            runSecond();
            if (condition()) return elapsed;
        }
        return -1;
    }

    // --- The crew's side ----------------------------------------------------
    static void connect(UnitRecord& u) { u.msuConnected = 1; }

    // The knob clicked one or more positions, pulling it where a move needs it.
    static void turnPulled(UnitRecord& u, int32_t direction, int32_t clicks = 1) {
        for (int32_t i = 0; i < clicks; ++i) {
            setKnobPulled(u, 1);
            turnKnob(u, direction);
            setKnobPulled(u, 0);
        }
    }

    // What the keypad's present-position insert leaves in the unit.
    static void insertPresentPosition(UnitRecord& u, GeoPoint position) {
        u.inertialPosition = position;
        u.presentPosition = position;
        u.positionInsertChecked = 0;
        u.positionEntered = 1;
        u.positionInsertTime = u.simSeconds;
        if (u.alignStatus == 6) selectScenario(u, kScenarioAlign6);
    }

    static GeoPoint truePosition() {
        return {hostValues[TOKEN_LATITUDE] * kLatitudePerHostUnit, hostValues[TOKEN_LONGITUDE] * kLongitudePerHostUnit};
    }

    // A charged unit on aircraft power, switched on with the knob at NAV,
    // aligned quickly with its position inserted at once; returns when it
    // is in NAV (at NAV READY).
    static void alignToNav(UnitRecord& u) {
        connect(u);
        u.batteryVoltage = 28.0;
        restoreAircraftPower();
        turnKnob(u, 1);
        immediateAlignment();
        turnPulled(u, 1);
        turnKnob(u, 1);
        ASSERT_NE(runUntil([&] { return u.mode == kModeAlign; }, 5), -1);
        // The unit remembers where it stands, as from its last flight.
        u.storedPosition = truePosition();
        insertPresentPosition(u, truePosition());
        ASSERT_NE(runUntil([&] { return u.mode == kModeNav; }, 60), -1);
    }

    PanelServices services = {};
    ImportTableRecord imports = {{PANEL_SERVICES_ID, 0, &services}, {0, 0, nullptr}};
};

}  // namespace ins::fake
