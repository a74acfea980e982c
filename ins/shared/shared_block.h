// The shared-memory block through which programs beside the simulator watch
// the three units and give them three commands.
//
// The block is a wire format: 12408 bytes, one area of 4136 bytes per unit,
// every field at a fixed offset, little-endian, everything else zero. The
// module publishes into it from the gauge thread; other processes read it and
// set request bytes at any time. Only the leg group of an area is guarded, by
// the area's lock word; every other field is one aligned byte or int32 that a
// reader sees either before or after a write.
//
// Every operation does nothing (readers answer 0) while the block is not
// open: a module that could not create it runs on without it.
#pragma once

#include <cstdint>

#include "ins/shared/block_layout.h"
#include "ins/unit/unit_record.h"
#include "platform/shared_memory.h"

namespace ins {

// How long the module waits for a lock that another process holds, in
// microseconds of real time: a quarter of a millisecond of retrying with a
// yield between tries. Past it the unit's leg values are left for its next
// step, so that no program beside the simulator can stall a frame.
inline constexpr int64_t kLockWaitMicroseconds = 250;

// The two per-unit requests (the battery-parallel one has its own reader).
enum class BlockRequest : int32_t { SteeringToggle, CouplingToggle };

struct SharedBlockState {
    // The mapping; its view is null while the block is not open.
    platform::SharedMemory sharedBlock;

    // Lets go of the mapping without the close sequence.
    void reset();
};
extern SharedBlockState sharedBlockState;

// Creates or opens the block under its name (the host's for this run, or
// kSharedBlockName), maps it whole and clears it: steering output 1 and mode
// 0 in every area. On any failure the block stays closed, silently.
void openSharedBlock();

// Puts the block into its closed state for whoever still watches it (DME
// updating, battery parallel, coupling, installed, the coupling request and
// the mode back to their rest values; steering output 1), then unmaps it and,
// when no other module has it open, removes its name.
void closeSharedBlock();

bool sharedBlockOpen();

// Byte writers; unit is 1..3, value is written as 0 or 1.
void publishUnitInstalled(int32_t unit, int32_t value);
void publishUnitPowered(int32_t unit, int32_t value);
void publishDmeUpdating(int32_t unit, int32_t value);
void publishLampTest(int32_t unit, int32_t value);
void publishSteeringEnabled(int32_t unit, int32_t value);
void publishCouplingReported(int32_t unit, int32_t value);
void publishBatteryParallel(int32_t value);

// Int32 writers.
void publishCommandedHeading(int32_t unit, int32_t value);
void publishMode(int32_t unit, int32_t value);
void publishStatus(int32_t unit, int32_t value);

// Copies the unit's leg values into its area under the area's lock. False
// when the block is closed or another process held the lock past
// kLockWaitMicroseconds (nothing written then).
bool publishLegValues(const UnitRecord& unit);

// 1 when the unit sends its autopilot heading to the simulator; 0 when the
// block is closed, so that without the block no heading event is sent.
int32_t steeringEnabled(int32_t unit);

// 1 when the request byte was set, which it clears in the same indivisible
// step (a request set meanwhile is not lost); else 0.
int32_t takeRequest(int32_t unit, BlockRequest which);
int32_t takeBatteryParallelRequest();

// Acts on the requests other programs left for this unit: steering output
// and coupling toggles, and the battery-parallel toggle for whichever
// computing unit comes first. Called by the unit step after the flight data.
void serviceRequests(UnitRecord& unit);

}  // namespace ins
