#include "ins/shared/shared_block.h"

#include <cstddef>
#include <cstring>

#include "ins/frame/module_state.h"
#include "ins/unit/mode_selector.h"

namespace ins {

SharedBlockState sharedBlockState;

namespace {

static_assert(kSharedBlockSize == kUnitCount * kUnitAreaSize);

constexpr int32_t kBatteryParallelUnit = 3;

// The area of a unit 1..3, or null for another number or a closed block.
volatile uint8_t* area(int32_t unit) {
    if (sharedBlockState.sharedBlock.view == nullptr || unit < 1 || unit > kUnitCount) return nullptr;
    return static_cast<volatile uint8_t*>(sharedBlockState.sharedBlock.view) + kUnitAreaSize * static_cast<uint32_t>(unit - 1);
}

template <typename T>
volatile T* field(volatile uint8_t* base, uint32_t offset) {
    return reinterpret_cast<volatile T*>(base + offset);
}

void writeFlag(int32_t unit, uint32_t offset, int32_t value) {
    if (volatile uint8_t* base = area(unit)) *field<uint8_t>(base, offset) = value != 0 ? 1 : 0;
}

void writeInt(int32_t unit, uint32_t offset, int32_t value) {
    if (volatile uint8_t* base = area(unit)) *field<int32_t>(base, offset) = value;
}

uint32_t requestOffset(BlockRequest which) {
    return which == BlockRequest::SteeringToggle ? kAreaRequestSteeringToggle : kAreaRequestCouplingToggle;
}

// Another process may hold the lock only while it copies the leg group; one
// that holds it longer (stopped in a debugger, or hung) costs the unit step
// at most kLockWaitMicroseconds, plus the time slice of whatever the last
// yield ran. The uncontended take is one compare-exchange, with no system
// call and no clock read.
bool takeLock(volatile int32_t* lock) {
    if (platform::interlockedCompareExchange(lock, kLockTaken, kLockFree) == kLockFree) return true;
    const int64_t start = platform::steadyMicroseconds();
    for (;;) {
        platform::yieldProcessor();
        if (platform::interlockedCompareExchange(lock, kLockTaken, kLockFree) == kLockFree) return true;
        if (platform::steadyMicroseconds() - start >= kLockWaitMicroseconds) return false;
    }
}

}  // namespace

void openSharedBlock() {
    platform::SharedMemory opened;
    if (!platform::openSharedMemory(platform::sharedMemoryName(kSharedBlockName), kSharedBlockSize,
                                    platform::SharedMemoryOpen::CreateOrOpen, &opened))
        return;
    sharedBlockState.reset();
    sharedBlockState.sharedBlock = opened;
    // Whoever made the block first, it starts from nothing but the rest
    // values.
    auto* bytes = static_cast<volatile uint8_t*>(sharedBlockState.sharedBlock.view);
    for (uint32_t i = 0; i < kSharedBlockSize; ++i) bytes[i] = 0;
    for (int32_t unit = 1; unit <= kUnitCount; ++unit) {
        publishSteeringEnabled(unit, 1);
        publishMode(unit, kModeOff);
        // An MSU placed in a window that opened before the Config gauge's
        // has connected already; its unit is installed all the same.
        if (units[unit - 1].msuConnected != 0) publishUnitInstalled(unit, 1);
    }
}

void closeSharedBlock() {
    if (sharedBlockState.sharedBlock.view == nullptr) return;
    publishDmeUpdating(1, 0);
    publishDmeUpdating(2, 0);
    publishBatteryParallel(0);
    for (int32_t unit = 1; unit <= kUnitCount; ++unit) publishSteeringEnabled(unit, 1);
    for (int32_t unit = 1; unit <= kUnitCount; ++unit) publishCouplingReported(unit, 0);
    for (int32_t unit = 1; unit <= kUnitCount; ++unit) publishUnitInstalled(unit, 0);
    for (int32_t unit = 1; unit <= kUnitCount; ++unit) *field<uint8_t>(area(unit), kAreaRequestCouplingToggle) = 0;
    for (int32_t unit = 1; unit <= kUnitCount; ++unit) publishMode(unit, kModeOff);
    // Watchers that have the block open keep these values; one that opens
    // it later finds no block, unless another module still has it open.
    platform::retireSharedMemory(&sharedBlockState.sharedBlock);
}

bool sharedBlockOpen() { return sharedBlockState.sharedBlock.view != nullptr; }

void SharedBlockState::reset() { platform::closeSharedMemory(&sharedBlockState.sharedBlock); }

void publishUnitInstalled(int32_t unit, int32_t value) { writeFlag(unit, kAreaUnitInstalled, value); }
void publishUnitPowered(int32_t unit, int32_t value) { writeFlag(unit, kAreaUnitPowered, value); }
void publishDmeUpdating(int32_t unit, int32_t value) { writeFlag(unit, kAreaDmeUpdating, value); }
void publishLampTest(int32_t unit, int32_t value) { writeFlag(unit, kAreaLampTestOn, value); }
void publishSteeringEnabled(int32_t unit, int32_t value) { writeFlag(unit, kAreaSteeringOutputEnabled, value); }
void publishCouplingReported(int32_t unit, int32_t value) { writeFlag(unit, kAreaCouplingReported, value); }
void publishBatteryParallel(int32_t value) { writeFlag(kBatteryParallelUnit, kAreaBatteryParallelOn, value); }

void publishCommandedHeading(int32_t unit, int32_t value) { writeInt(unit, kAreaCommandedHeading, value); }
void publishMode(int32_t unit, int32_t value) { writeInt(unit, kAreaUnitMode, value); }
void publishStatus(int32_t unit, int32_t value) { writeInt(unit, kAreaUnitStatus, value); }

bool publishLegValues(const UnitRecord& unit) {
    volatile uint8_t* base = area(unit.unitNumber);
    if (base == nullptr) return false;
    volatile int32_t* lock = field<int32_t>(base, kAreaLock);
    if (!takeLock(lock)) return false;
    *field<int32_t>(base, kAreaLegActive) = unit.legActive;
    *field<double>(base, kAreaBearingToWaypoint) = unit.bearingToWaypoint;
    *field<double>(base, kAreaDistanceToGo) = unit.distanceToGo;
    *field<double>(base, kAreaTimeToGo) = unit.timeToGo;
    *field<double>(base, kAreaTrackAngleError) = unit.trackAngleError;
    *field<double>(base, kAreaCrossTrackDistance) = unit.crossTrackDistance;
    platform::interlockedStore(lock, kLockFree);
    return true;
}

int32_t steeringEnabled(int32_t unit) {
    volatile uint8_t* base = area(unit);
    return base != nullptr && *field<uint8_t>(base, kAreaSteeringOutputEnabled) != 0 ? 1 : 0;
}

int32_t takeRequest(int32_t unit, BlockRequest which) {
    volatile uint8_t* base = area(unit);
    if (base == nullptr) return 0;
    return platform::interlockedExchangeByte(field<uint8_t>(base, requestOffset(which)), 0) != 0 ? 1 : 0;
}

int32_t takeBatteryParallelRequest() {
    volatile uint8_t* base = area(kBatteryParallelUnit);
    if (base == nullptr) return 0;
    return platform::interlockedExchangeByte(field<uint8_t>(base, kAreaRequestBatteryParallelToggle), 0) != 0 ? 1
                                                                                                             : 0;
}

void serviceRequests(UnitRecord& unit) {
    if (sharedBlockState.sharedBlock.view == nullptr) return;
    const int32_t number = unit.unitNumber;
    if (takeRequest(number, BlockRequest::SteeringToggle) != 0)
        publishSteeringEnabled(number, steeringEnabled(number) != 0 ? 0 : 1);
    if (takeRequest(number, BlockRequest::CouplingToggle) != 0) {
        toggleAutopilotCoupling(unit);
        publishCouplingReported(number, unit.autopilotCoupled != 0 ? 1 : 0);
    }
    // Toggled here without rewriting batteryParallelOn: that byte tells what
    // the BatParallel switch last set.
    if (takeBatteryParallelRequest() != 0) frameState.batteryParallel = frameState.batteryParallel != 0 ? 0 : 1;
}

}  // namespace ins
