#include "tools/blockclient/block_client.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace blockclient {
namespace {

template <typename T>
T readField(volatile const uint8_t* area, uint32_t offset) {
    return *reinterpret_cast<volatile const T*>(area + offset);
}

bool readFlag(volatile const uint8_t* area, uint32_t offset) { return readField<uint8_t>(area, offset) != 0; }

// Takes the lock as the module does, with a longer patience: a watcher can
// afford to wait for a step, the step cannot wait for a watcher.
bool takeLock(volatile int32_t* lock) {
    const int64_t start = platform::steadyMicroseconds();
    while (platform::interlockedCompareExchange(lock, ins::kLockTaken, ins::kLockFree) != ins::kLockFree) {
        if (platform::steadyMicroseconds() - start >= kClientLockWaitMicroseconds) return false;
        platform::yieldProcessor();
    }
    return true;
}

// Copies the leg group while holding the lock, and nothing more.
bool copyLegs(volatile uint8_t* area, LegValues* out) {
    auto* lock = reinterpret_cast<volatile int32_t*>(area + ins::kAreaLock);
    if (!takeLock(lock)) return false;
    out->legActive = readField<int32_t>(area, ins::kAreaLegActive);
    out->bearingToWaypoint = readField<double>(area, ins::kAreaBearingToWaypoint);
    out->distanceToGo = readField<double>(area, ins::kAreaDistanceToGo);
    out->timeToGo = readField<double>(area, ins::kAreaTimeToGo);
    out->trackAngleError = readField<double>(area, ins::kAreaTrackAngleError);
    out->crossTrackDistance = readField<double>(area, ins::kAreaCrossTrackDistance);
    platform::interlockedStore(lock, ins::kLockFree);
    return true;
}

const char* yesNo(bool value) { return value ? "yes" : "no"; }

// Numbers a JSON reader accepts: another process may have left anything in
// the doubles.
std::string jsonNumber(double value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

Block::~Block() { platform::closeSharedMemory(&memory_); }

bool Block::open(const char* name) {
    platform::closeSharedMemory(&memory_);
    return platform::openSharedMemory(name, ins::kSharedBlockSize, platform::SharedMemoryOpen::OpenExisting, &memory_);
}

volatile uint8_t* Block::area(int32_t unit) const {
    if (memory_.view == nullptr || unit < 1 || unit > 3) return nullptr;
    return static_cast<volatile uint8_t*>(memory_.view) + ins::kUnitAreaSize * static_cast<uint32_t>(unit - 1);
}

BlockSnapshot Block::snapshot() const {
    BlockSnapshot snapshot;
    for (int32_t unit = 1; unit <= 3; ++unit) {
        UnitSnapshot& u = snapshot.units[unit - 1];
        u.unit = unit;
        volatile uint8_t* a = area(unit);
        if (a == nullptr) continue;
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
    if (volatile uint8_t* a = area(3)) snapshot.batteryParallelOn = readFlag(a, ins::kAreaBatteryParallelOn);
    return snapshot;
}

bool Block::send(Request request, int32_t unit) {
    const bool battery = request == Request::BatteryParallelToggle;
    volatile uint8_t* a = area(battery ? 3 : unit);
    if (a == nullptr) return false;
    const uint32_t offset = battery                              ? ins::kAreaRequestBatteryParallelToggle
                            : request == Request::SteeringToggle ? ins::kAreaRequestSteeringToggle
                                                                 : ins::kAreaRequestCouplingToggle;
    platform::interlockedExchangeByte(a + offset, 1);
    return true;
}

std::string modeName(int32_t mode) {
    static const char* const names[] = {"OFF", "STANDBY", "ALIGN", "NAV", "ATTITUDE"};
    if (mode >= 0 && mode < 5) return names[mode];
    return std::to_string(mode);
}

std::string formatText(const BlockSnapshot& snapshot) {
    std::string out =
        "unit installed powered mode     status dme lamp steering coupled heading | leg bearing distance    time"
        "      tae      xtk\n";
    for (const UnitSnapshot& u : snapshot.units) {
        char line[256];
        std::snprintf(line, sizeof line, "%-4d %-9s %-7s %-8s %6d %-3s %-4s %-8s %-7s %7d | ", u.unit,
                      yesNo(u.installed), yesNo(u.powered), modeName(u.mode).c_str(), u.status, yesNo(u.dmeUpdating),
                      yesNo(u.lampTest), u.steeringEnabled ? "on" : "off", yesNo(u.couplingReported),
                      u.commandedHeading);
        out += line;
        if (!u.legsRead) {
            out += "(busy: another program holds the lock)\n";
            continue;
        }
        const LegValues& l = u.legs;
        std::snprintf(line, sizeof line, "%-3s %7s %8s %7s %8s %8s\n", yesNo(l.legActive != 0),
                      fixed(l.bearingToWaypoint, 1).c_str(), fixed(l.distanceToGo, 1).c_str(),
                      fixed(l.timeToGo, 1).c_str(), fixed(l.trackAngleError, 1).c_str(),
                      fixed(l.crossTrackDistance, 2).c_str());
        out += line;
    }
    out += std::string("battery parallel: ") + (snapshot.batteryParallelOn ? "on" : "off") + "\n";
    return out;
}

std::string formatJson(const BlockSnapshot& snapshot) {
    std::string out = "{\"units\":[";
    for (const UnitSnapshot& u : snapshot.units) {
        if (u.unit != 1) out += ",";
        auto flag = [&](const char* name, bool value) {
            out += std::string("\"") + name + "\":" + (value ? "true" : "false") + ",";
        };
        out += "{\"unit\":" + std::to_string(u.unit) + ",";
        flag("installed", u.installed);
        flag("powered", u.powered);
        out += "\"mode\":\"" + modeName(u.mode) + "\",\"modeNumber\":" + std::to_string(u.mode) + ",";
        out += "\"status\":" + std::to_string(u.status) + ",";
        flag("dmeUpdating", u.dmeUpdating);
        flag("lampTest", u.lampTest);
        flag("steeringEnabled", u.steeringEnabled);
        flag("coupled", u.couplingReported);
        out += "\"commandedHeading\":" + std::to_string(u.commandedHeading) + ",\"leg\":";
        if (!u.legsRead) {
            out += "null}";
            continue;
        }
        const LegValues& l = u.legs;
        out += "{\"active\":" + std::string(l.legActive != 0 ? "true" : "false") +
               ",\"bearingToWaypoint\":" + jsonNumber(l.bearingToWaypoint) +
               ",\"distanceToGo\":" + jsonNumber(l.distanceToGo) + ",\"timeToGo\":" + jsonNumber(l.timeToGo) +
               ",\"trackAngleError\":" + jsonNumber(l.trackAngleError) +
               ",\"crossTrackDistance\":" + jsonNumber(l.crossTrackDistance) + "}}";
    }
    out += std::string("],\"batteryParallel\":") + (snapshot.batteryParallelOn ? "true" : "false") + "}\n";
    return out;
}

}  // namespace blockclient
