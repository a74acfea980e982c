/*
 * Reads the navigation units' shared-memory block from another process and sets its request bytes.
 * Block maps the block by name; area() turns a unit number into the start of that unit's
 * fixed-size area, and snapshot() reads each area's flags and numbers directly, copying only the
 * leg group under the area's lock. send() and pending() share requestByte() to find one request
 * byte. The format functions then render a finished BlockSnapshot as a text table or as JSON,
 * without touching the shared memory again.
 */
#include "tools/blockclient/block_client.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace blockclient {
namespace {

// Reads a T at a byte offset through a volatile pointer, so each call reads the shared memory
// again instead of reusing a value the compiler already holds.
template <typename T>
T readField(volatile const uint8_t* area, uint32_t offset) {
    return *reinterpret_cast<volatile const T*>(area + offset);
}

// Any nonzero byte counts as set, not only 1.
bool readFlag(volatile const uint8_t* area, uint32_t offset) { return readField<uint8_t>(area, offset) != 0; }

// Takes the lock as the module does, with a longer patience: a watcher can
// afford to wait for a step, the step cannot wait for a watcher.
bool takeLock(volatile int32_t* lock) {
    // The wait is measured from the first attempt, so the whole spin lasts at most
    // kClientLockWaitMicroseconds (100000, i.e. 100 ms), however many tries fail.
    const int64_t start = platform::steadyMicroseconds();
    // The exchange writes kLockTaken only when the lock holds kLockFree; any other value means
    // another process holds it, and the loop yields and tries again.
    while (platform::interlockedCompareExchange(lock, ins::kLockTaken, ins::kLockFree) != ins::kLockFree) {
        if (platform::steadyMicroseconds() - start >= kClientLockWaitMicroseconds) return false;
        platform::yieldProcessor();
    }
    return true;
}

// Copies the leg group while holding the lock, and nothing more.
bool copyLegs(volatile uint8_t* area, LegValues* out) {
    // The lock is an int32 inside the same unit area, so each unit's leg group has its own lock.
    auto* lock = reinterpret_cast<volatile int32_t*>(area + ins::kAreaLock);
    // On a timeout nothing is copied and out keeps its previous values; the caller records this
    // through legsRead.
    if (!takeLock(lock)) return false;
    out->legActive = readField<int32_t>(area, ins::kAreaLegActive);
    out->bearingToWaypoint = readField<double>(area, ins::kAreaBearingToWaypoint);
    out->distanceToGo = readField<double>(area, ins::kAreaDistanceToGo);
    out->timeToGo = readField<double>(area, ins::kAreaTimeToGo);
    out->trackAngleError = readField<double>(area, ins::kAreaTrackAngleError);
    out->crossTrackDistance = readField<double>(area, ins::kAreaCrossTrackDistance);
    // The lock is released as soon as the six fields are copied, so the time it is held does not
    // depend on what the caller does with them.
    platform::interlockedStore(lock, ins::kLockFree);
    return true;
}

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// The %.*f precision takes the decimals argument, e.g. fixed(12.345, 1) gives "12.3".
std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Another process may have left anything in the doubles.
nlohmann::ordered_json number(double value) {
    // JSON has no NaN or infinity, so such a value is turned into null instead of being passed to
    // the serializer.
    if (!std::isfinite(value)) return nullptr;
    return value;
}

}  // namespace

// Releases the mapping, if any, when the Block goes away; Block is not copyable, so only one
// object ever closes a mapping.
Block::~Block() { platform::closeSharedMemory(&memory_); }

bool Block::open(const char* name) {
    // Any block opened earlier is closed first, so calling open again replaces the mapping instead
    // of leaking it.
    platform::closeSharedMemory(&memory_);
    return platform::openSharedMemory(name, ins::kSharedBlockSize, platform::SharedMemoryOpen::OpenExisting, &memory_);
}

// Asks the platform layer whether the mapping is still owned by a module, which is what separates
// a live block from one left behind.
bool Block::moduleOpen() const { return platform::sharedMemoryOwned(memory_); }

volatile uint8_t* Block::area(int32_t unit) const {
    // Returns null when no block is open or the unit is outside 1..3, which is how snapshot and
    // requestByte detect an unusable unit.
    if (memory_.view == nullptr || unit < 1 || unit > 3) return nullptr;
    // Units are laid out one after another: unit 1 at offset 0, unit 2 at kUnitAreaSize, unit 3 at
    // twice that.
    return static_cast<volatile uint8_t*>(memory_.view) + ins::kUnitAreaSize * static_cast<uint32_t>(unit - 1);
}

BlockSnapshot Block::snapshot() const {
    BlockSnapshot snapshot;
    snapshot.name = memory_.name;
    snapshot.moduleOpen = moduleOpen();
    for (int32_t unit = 1; unit <= 3; ++unit) {
        UnitSnapshot& u = snapshot.units[unit - 1];
        u.unit = unit;
        volatile uint8_t* a = area(unit);
        // Without an area the unit keeps its defaults: every flag false, numbers 0, and legsRead
        // false, so it shows as busy.
        if (a == nullptr) continue;
        // The flags and numbers are read one at a time without the lock, so they may come from
        // different steps of the unit; only the leg group is copied as a consistent set.
        u.installed = readFlag(a, ins::kAreaUnitInstalled);
        u.powered = readFlag(a, ins::kAreaUnitPowered);
        u.dmeUpdating = readFlag(a, ins::kAreaDmeUpdating);
        u.lampTest = readFlag(a, ins::kAreaLampTestOn);
        u.steeringEnabled = readFlag(a, ins::kAreaSteeringOutputEnabled);
        u.couplingReported = readFlag(a, ins::kAreaCouplingReported);
        u.mode = readField<int32_t>(a, ins::kAreaUnitMode);
        u.status = readField<int32_t>(a, ins::kAreaUnitStatus);
        u.commandedHeading = readField<int32_t>(a, ins::kAreaCommandedHeading);
        u.legsRead = copyLegs(a, &u.legs);
    }
    // The battery-parallel flag is shared by units 1 and 3 and is stored only in unit 3's area.
    if (volatile uint8_t* a = area(3)) snapshot.batteryParallelOn = readFlag(a, ins::kAreaBatteryParallelOn);
    return snapshot;
}

volatile uint8_t* Block::requestByte(Request request, int32_t unit) const {
    const bool battery = request == Request::BatteryParallelToggle;
    // The battery request always uses unit 3's area, so the unit argument is ignored for it.
    volatile uint8_t* a = area(battery ? 3 : unit);
    if (a == nullptr) return nullptr;
    // Any request that is neither battery nor steering is treated as the coupling toggle.
    const uint32_t offset = battery                              ? ins::kAreaRequestBatteryParallelToggle
                            : request == Request::SteeringToggle ? ins::kAreaRequestSteeringToggle
                                                                 : ins::kAreaRequestCouplingToggle;
    return a + offset;
}

bool Block::send(Request request, int32_t unit) {
    volatile uint8_t* byte = requestByte(request, unit);
    if (byte == nullptr) return false;
    // The byte is set with an atomic exchange; pending keeps reporting it until the byte reads 0
    // again.
    platform::interlockedExchangeByte(byte, 1);
    return true;
}

bool Block::pending(Request request, int32_t unit) const {
    volatile uint8_t* byte = requestByte(request, unit);
    return byte != nullptr && *byte != 0;
}

std::string modeName(int32_t mode) {
    static const char* const names[] = {"OFF", "STANDBY", "ALIGN", "NAV", "ATTITUDE"};
    // Modes 0 to 4 are named; any other value, e.g. 7 or -1, is printed as its number.
    if (mode >= 0 && mode < 5) return names[mode];
    return std::to_string(mode);
}

std::string formatText(const BlockSnapshot& snapshot) {
    constexpr int kLabelWidth = 50;
    std::string out = "block \"" + snapshot.name + "\"" +
                      (snapshot.moduleOpen ? ", open by a module\n"
                                           : ": no module has it open; these are the values it was left with\n");
    // Each row pads the label to 50 columns and each unit's cell to 10, then removes trailing
    // spaces so short last cells do not leave blanks at the line end.
    auto row = [&](const char* label, auto cell) {
        char text[96];
        std::snprintf(text, sizeof text, "%-*s", kLabelWidth, label);
        out += text;
        for (const UnitSnapshot& u : snapshot.units) {
            std::snprintf(text, sizeof text, " %-10s", cell(u).c_str());
            out += text;
        }
        while (!out.empty() && out.back() == ' ') out.pop_back();
        out += "\n";
    };
    // Turns a pointer to a bool member into a cell function, so one helper serves every yes/no
    // row.
    auto flag = [](bool UnitSnapshot::*field) { return [field](const UnitSnapshot& u) { return std::string(yesNo(u.*field)); }; };
    // Wraps a leg-value formatter so that a unit whose leg copy timed out shows "busy" instead of
    // stale or default numbers.
    auto leg = [](auto value) {
        return [value](const UnitSnapshot& u) { return u.legsRead ? value(u.legs) : std::string("busy"); };
    };
    row("", [](const UnitSnapshot& u) { return "unit " + std::to_string(u.unit); });
    row("installed (its MSU is on the panel)", flag(&UnitSnapshot::installed));
    row("powered (out of OFF)", flag(&UnitSnapshot::powered));
    row("mode", [](const UnitSnapshot& u) { return modeName(u.mode); });
    row("status (the number on the CDU)", [](const UnitSnapshot& u) { return std::to_string(u.status); });
    row("DME updating", flag(&UnitSnapshot::dmeUpdating));
    row("lamp test held", flag(&UnitSnapshot::lampTest));
    row("heading output to the autopilot",
        [](const UnitSnapshot& u) { return std::string(u.steeringEnabled ? "on" : "off"); });
    row("coupling (as last requested through the block)", flag(&UnitSnapshot::couplingReported));
    row("commanded heading (degrees)", [](const UnitSnapshot& u) { return std::to_string(u.commandedHeading); });
    row("leg active", leg([](const LegValues& l) { return std::string(yesNo(l.legActive != 0)); }));
    row("bearing to the TO waypoint (degrees)", leg([](const LegValues& l) { return fixed(l.bearingToWaypoint, 1); }));
    row("distance to go (nm)", leg([](const LegValues& l) { return fixed(l.distanceToGo, 1); }));
    row("time to go (minutes)", leg([](const LegValues& l) { return fixed(l.timeToGo, 1); }));
    row("track-angle error (degrees, + right)", leg([](const LegValues& l) { return fixed(l.trackAngleError, 1); }));
    row("cross-track distance (nm, + right)", leg([](const LegValues& l) { return fixed(l.crossTrackDistance, 2); }));
    // The note about busy units is printed once, however many units timed out.
    for (const UnitSnapshot& u : snapshot.units)
        if (!u.legsRead) {
            out += "busy: another program held a unit's lock past the wait; its leg values were not read\n";
            break;
        }
    out += std::string("battery parallel of units 1 and 3 (as the switch last set it): ") +
           (snapshot.batteryParallelOn ? "on" : "off") + "\n";
    return out;
}

nlohmann::ordered_json snapshotJson(const BlockSnapshot& snapshot) {
    nlohmann::ordered_json units = nlohmann::ordered_json::array();
    for (const UnitSnapshot& u : snapshot.units) {
        // leg stays JSON null for a unit whose leg group could not be copied, so a consumer can
        // tell "not read" from values of zero.
        nlohmann::ordered_json leg = nullptr;
        if (u.legsRead)
            leg = {{"legActive", u.legs.legActive != 0},
                   {"bearingToWaypoint", number(u.legs.bearingToWaypoint)},
                   {"distanceToGo", number(u.legs.distanceToGo)},
                   {"timeToGo", number(u.legs.timeToGo)},
                   {"trackAngleError", number(u.legs.trackAngleError)},
                   {"crossTrackDistance", number(u.legs.crossTrackDistance)}};
        units.push_back({{"unit", u.unit},
                         {"unitInstalled", u.installed},
                         {"unitPowered", u.powered},
                         {"dmeUpdating", u.dmeUpdating},
                         {"lampTestOn", u.lampTest},
                         {"steeringOutputEnabled", u.steeringEnabled},
                         {"couplingReported", u.couplingReported},
                         {"commandedHeading", u.commandedHeading},
                         {"leg", leg},
                         {"unitMode", modeName(u.mode)},
                         {"unitModeNumber", u.mode},
                         {"unitStatus", u.status}});
    }
    return {{"block", snapshot.name},
            {"moduleOpen", snapshot.moduleOpen},
            {"units", units},
            {"batteryParallelOn", snapshot.batteryParallelOn}};
}

// The replace handler substitutes invalid UTF-8 sequences instead of letting dump throw; -1 gives
// the compact one-line form.
std::string formatJson(const BlockSnapshot& snapshot) {
    // The block's name came from the command line: not necessarily UTF-8.
    return snapshotJson(snapshot).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

}  // namespace blockclient
