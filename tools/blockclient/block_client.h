// What a program beside the simulator does with the navigation units'
// shared-memory block: open it by name, take a snapshot of the three units,
// set a request byte. The leg group is copied under its area's lock and the
// lock is let go before anything else happens, so the units' steps never
// wait on us for longer than that copy.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "ins/shared/block_layout.h"
#include "platform/shared_memory.h"

namespace blockclient {

struct LegValues {
    int32_t legActive = 0;
    double bearingToWaypoint = 0.0;
    double distanceToGo = 0.0;
    double timeToGo = 0.0;
    double trackAngleError = 0.0;
    double crossTrackDistance = 0.0;
};

struct UnitSnapshot {
    int32_t unit = 0;
    bool installed = false;
    bool powered = false;
    bool dmeUpdating = false;
    bool lampTest = false;
    bool steeringEnabled = false;
    bool couplingReported = false;
    int32_t mode = 0;
    int32_t status = 0;
    int32_t commandedHeading = 0;
    // False when the lock stayed taken past the client's wait; legs is then
    // not filled.
    bool legsRead = false;
    LegValues legs;
};

struct BlockSnapshot {
    std::string name;  // the block's name
    // Whether a module had the block open when the snapshot was taken; a
    // block without one holds what its last module left (or a crashed one).
    bool moduleOpen = false;
    UnitSnapshot units[3];
    bool batteryParallelOn = false;
};

enum class Request { SteeringToggle, CouplingToggle, BatteryParallelToggle };

// How long the client waits for the lock of one area before it reports the
// leg values as busy, in microseconds.
inline constexpr int64_t kClientLockWaitMicroseconds = 100000;

class Block {
public:
    Block() = default;
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Opens the existing block; false when no block of that name exists (or
    // it is not ours, or too small).
    bool open(const char* name);

    // True while a module has the block open; false for one that every
    // module closed (or that a module left when its process ended).
    bool moduleOpen() const;

    BlockSnapshot snapshot() const;

    // Sets the request byte (unit 1..3; ignored for the battery-parallel
    // request, which lives in unit 3's area). False for a unit out of range.
    bool send(Request request, int32_t unit);

    // True while the request byte is still set: the unit has not taken it
    // yet (it is off, in ATTITUDE, or has not computed since).
    bool pending(Request request, int32_t unit) const;

private:
    volatile uint8_t* area(int32_t unit) const;
    volatile uint8_t* requestByte(Request request, int32_t unit) const;
    platform::SharedMemory memory_;
};

// "OFF" ... "ATTITUDE", or the number for a value outside the modes.
std::string modeName(int32_t mode);

// The snapshot as a table for people: one row per field of the block, one
// column per unit, each field named by what it means in the block.
std::string formatText(const BlockSnapshot& snapshot);

// The snapshot as one JSON object (docs/tools.md), keys named as the block's
// fields and in its order; doubles that are not finite are null.
nlohmann::ordered_json snapshotJson(const BlockSnapshot& snapshot);

// snapshotJson on one line, with its line end: one JSON Lines record.
std::string formatJson(const BlockSnapshot& snapshot);

}  // namespace blockclient
