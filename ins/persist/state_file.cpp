#include "ins/persist/state_file.h"

#include <cstdio>
#include <cstring>

#include "ins/nav/random_source.h"
#include "ins/persist/state_record.h"
#include "ins/unit/code_store.h"
#include "ins/unit/power.h"
#include "ins/unit/unit_record.h"
#include "platform/file_store.h"

namespace ins {

constinit StateFileState stateFileState;

namespace {

constexpr int32_t kStateCodeGroup = 8;
constexpr int32_t kCodeDefaultNotWritten = 80;
constexpr int32_t kCodeCannotOpen = 81;
constexpr int32_t kCodeTooShort = 82;
constexpr int32_t kCodeNotSaved = 83;

constexpr int32_t kRecordSize = static_cast<int32_t>(state_layout::kRecordSize);
static_assert(state_layout::kStationCount == kWaypointCount, "a DME station per waypoint-selector position");

// A failure is the same for every unit: the code goes to all three and
// nothing is saved any more in this module run.
int32_t storeFailure(int32_t code) {
    for (UnitRecord& unit : units) storeCode(unit, kCodeEnded, kStateCodeGroup, code);
    stateFileState.stateFileFailed = 1;
    return 1;
}

// A file that is there but cannot be read, or memory that cannot be kept:
// the code stands until the module stops. A load fails while the units are
// off, and the STANDBY entry that starts a unit would otherwise clear it
// before the crew ever saw it.
int32_t fail(int32_t code) {
    setStandingCode(kStateCodeGroup, code);
    return storeFailure(code);
}

// "." sep "orva" sep NAME; false when it does not fit.
bool composeName(const char* name) {
    const char sep = platform::kPathSeparator;
    const int written = std::snprintf(stateFileState.stateFileName, sizeof stateFileState.stateFileName, ".%corva%c%s", sep, sep, name);
    return written > 0 && written < kStateFileNameSize;
}

void setDefaultName() { composeName("default.isd"); }

// A name that stays inside the folder: no folder separators of either
// system, no drive letter and no way up.
bool plainFileName(const char* name) {
    return std::strpbrk(name, "\\/:") == nullptr && std::strstr(name, "..") == nullptr;
}

void drawIfUnset(int32_t& draw) {
    if (draw == 0) draw = randomThousand();
}

// Every field a unit keeps between module runs except its position, each
// beside its place in the record: loading walks the pairs one way and saving
// the other, so the two can never list different fields.
template <typename Unit, typename Retained, typename Copy>
void forEachKeptField(Unit& unit, Retained& retained, Copy copy) {
    copy(unit.dimmerLevel, retained.dimmerLevel);
    copy(unit.waypointSelector, retained.waypointSelector);
    copy(unit.dataSelector, retained.dataSelector);
    copy(unit.legSwitchManual, retained.legSwitchManual);
    for (int32_t s = 0; s < kWaypointCount; ++s) {
        copy(unit.dmeStations[s], retained.dmeStations[s]);
        copy(unit.dmeStationElevation[s], retained.dmeStationElevation[s]);
        copy(unit.dmeStationEntered[s], retained.dmeStationEntered[s]);
    }
    copy(unit.operatingSeconds, retained.operatingSeconds);
    copy(unit.batteryVoltage, retained.batteryVoltage);
    copy(unit.failureDrawUnit, retained.failureDrawUnit);
    copy(unit.failureDrawSteering, retained.failureDrawSteering);
    copy(unit.failureDrawFaulty, retained.failureDrawFaulty);
    copy(unit.lastNavDuration, retained.lastNavDuration);
}

void applyUnit(UnitRecord& unit, RetainedUnit retained, int32_t headerWord1) {
    repairRetainedUnit(retained);
    unit.stateHeaderWord0 = kStateHeaderWord;
    unit.stateHeaderWord1 = headerWord1;
    unit.storedPosition = retained.position;
    unit.presentPosition = retained.position;
    unit.inertialPosition = retained.position;
    unit.waypoints[0] = retained.position;
    forEachKeptField(unit, retained, [](auto& kept, const auto& stored) { kept = stored; });
    drawIfUnset(unit.failureDrawUnit);
    drawIfUnset(unit.failureDrawSteering);
    drawIfUnset(unit.failureDrawFaulty);
}

RetainedUnit retainedOf(const UnitRecord& unit) {
    RetainedUnit retained{};
    retained.position = unit.inertialPosition;
    forEachKeptField(unit, retained, [](const auto& kept, auto& stored) { stored = kept; });
    return retained;
}

// The units keep running on a fresh battery and new draws when their memory
// could not be read.
void forgetMemory() {
    for (UnitRecord& unit : units) {
        unit.batteryVoltage = kFullBatteryVoltage;
        unit.failureDrawUnit = randomThousand();
        unit.failureDrawSteering = randomThousand();
        unit.failureDrawFaulty = randomThousand();
    }
}

// Creates the missing file with the default record.
int32_t createDefaultFile() {
    uint8_t record[state_layout::kRecordSize];
    encodeStateRecord(defaultRetainedState(), record);
    switch (platform::replaceFile(stateFileState.stateFileName, record, kRecordSize)) {
    case platform::FileReplace::Replaced: return 0;
    // No folder that takes a file: the units run without memory from the
    // start, as a simulator set up without a state folder does.
    case platform::FileReplace::CannotCreate: return storeFailure(kCodeCannotOpen);
    case platform::FileReplace::WriteFailed: return fail(kCodeDefaultNotWritten);
    }
    return fail(kCodeDefaultNotWritten);
}

}  // namespace

void setStateFileName(const char* parameter) {
    setDefaultName();
    if (parameter == nullptr || parameter[0] == '\0' || !plainFileName(parameter)) return;
    char name[kStateFileNameSize];
    const int written = std::snprintf(name, sizeof name, "%s.Isd", parameter);
    if (written <= 0 || written >= kStateFileNameSize || !composeName(name)) setDefaultName();
}

int32_t loadState() {
    if (stateFileState.stateFileName[0] == '\0') setDefaultName();
    if (!platform::fileExists(stateFileState.stateFileName) && createDefaultFile() != 0) return 1;

    uint8_t record[state_layout::kRecordSize];
    int32_t count = 0;
    const platform::FileRead read = platform::readFileStart(stateFileState.stateFileName, record, kRecordSize, &count);
    if (read == platform::FileRead::CannotOpen) return fail(kCodeCannotOpen);
    if (read == platform::FileRead::ReadFailed || count < kRecordSize) {
        forgetMemory();
        return fail(kCodeTooShort);
    }

    const RetainedState state = decodeStateRecord(record);
    for (int32_t i = 0; i < kUnitCount; ++i) applyUnit(units[i], state.units[i], state.headerWord1);
    return 0;
}

int32_t saveState() {
    if (stateFileState.stateFileFailed != 0) return 0;
    RetainedState state{};
    state.headerWord0 = units[0].stateHeaderWord0;
    state.headerWord1 = units[0].stateHeaderWord1;
    for (int32_t i = 0; i < kUnitCount; ++i) {
        closeNavPeriod(units[i]);
        state.units[i] = retainedOf(units[i]);
    }
    uint8_t record[state_layout::kRecordSize];
    encodeStateRecord(state, record);
    switch (platform::replaceFile(stateFileState.stateFileName, record, kRecordSize)) {
    case platform::FileReplace::Replaced: return 0;
    case platform::FileReplace::CannotCreate: return fail(kCodeCannotOpen);
    case platform::FileReplace::WriteFailed: return fail(kCodeNotSaved);
    }
    return fail(kCodeNotSaved);
}

}  // namespace ins
