// The shared-memory block as other programs may leave it: any bytes at any
// offset, interleaved with what the module does each step (taking requests,
// publishing the leg group under the lock) and with what the client tool
// does (snapshots, requests, its text and JSON reports).
//
// The input is a list of operations, each an operation byte and its
// arguments; a short input simply ends the list. After every operation the
// module's side must hold: requests it took are cleared, its own flags stay
// 0 or 1, the leg group is written only under a lock that was free (and the
// lock is free again), and a lock somebody else holds is left as it is. The
// client's JSON must parse whatever the block holds.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "ins/frame/module_state.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/unit_record.h"
#include "panel/host_services.h"
#include "platform/shared_memory.h"
#include "tools/blockclient/block_client.h"

namespace {

// A block of this process's own, so that a fuzzing run never meets the
// block of a simulator or of a test running beside it.
char blockName[64];

const char* ownBlockName() {
    if (blockName[0] == '\0') std::snprintf(blockName, sizeof blockName, "_fuzz.block.%d", static_cast<int>(getpid()));
    return blockName;
}

void forgetBlock() { platform::unlinkSharedMemory(ownBlockName()); }

}  // namespace

// The table the module's platform layer looks up in the executable: only the
// block's name is the host's; every clock is the system's.
extern "C" {
__attribute__((visibility("default"))) struct HostServices HostServices = {
    .version = HOST_SERVICES_VERSION, .shared_block_name = &ownBlockName};
}

namespace {

void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "shared block: %s\n", what);
    std::abort();
}

struct Input {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool more() const { return at < size; }
    // Up to eight bytes, little-endian; missing bytes read as 0.
    uint64_t take(int bytes) {
        uint64_t value = 0;
        for (int i = 0; i < bytes; ++i) value |= static_cast<uint64_t>(at < size ? data[at++] : 0) << (8 * i);
        return value;
    }
};

uint8_t* blockBytes() { return static_cast<uint8_t*>(ins::sharedBlockState.sharedBlock.view); }

uint8_t* areaBytes(int32_t unit) { return blockBytes() + ins::kUnitAreaSize * static_cast<uint32_t>(unit - 1); }

int32_t readInt(const uint8_t* at) {
    int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void outsideWrites(Input& in, int bytes) {
    const auto offset = static_cast<uint32_t>(in.take(2) % (ins::kSharedBlockSize - bytes + 1));
    const uint64_t value = in.take(bytes);
    std::memcpy(blockBytes() + offset, &value, static_cast<size_t>(bytes));
}

void moduleTakesRequests(int32_t unit) {
    ins::serviceRequests(ins::units[unit - 1]);
    const uint8_t* area = areaBytes(unit);
    require(area[ins::kAreaRequestSteeringToggle] == 0, "steering request left set");
    require(area[ins::kAreaRequestCouplingToggle] == 0, "coupling request left set");
    require(areaBytes(3)[ins::kAreaRequestBatteryParallelToggle] == 0, "battery-parallel request left set");
    require(ins::units[unit - 1].autopilotCoupled == 0 || ins::units[unit - 1].autopilotCoupled == 1, "coupling");
    require(ins::frameState.batteryParallel == 0 || ins::frameState.batteryParallel == 1, "battery parallel");
    const int32_t enabled = ins::steeringEnabled(unit);
    require(enabled == 0 || enabled == 1, "steering answer");
}

void modulePublishesLegs(Input& in, int32_t unit) {
    ins::UnitRecord& record = ins::units[unit - 1];
    record.legActive = static_cast<int32_t>(in.take(1) & 1);
    record.distanceToGo = static_cast<double>(in.take(2));
    uint8_t* area = areaBytes(unit);
    const int32_t lockBefore = readInt(area + ins::kAreaLock);
    const bool written = ins::publishLegValues(record);
    require(written == (lockBefore == ins::kLockFree), "leg group written under a lock that was not free");
    require(readInt(area + ins::kAreaLock) == lockBefore, "lock word changed");
    if (written) {
        double distance;
        std::memcpy(&distance, area + ins::kAreaDistanceToGo, sizeof distance);
        require(distance == record.distanceToGo, "leg group not written");
    }
}

bool anyLockTaken() {
    for (int32_t unit = 1; unit <= ins::kUnitCount; ++unit)
        if (readInt(areaBytes(unit) + ins::kAreaLock) != ins::kLockFree) return true;
    return false;
}

// A lock left taken makes the client wait its tenth of a second for each
// area; those inputs only exercise the waiting, so the report is skipped.
void clientReports(Input& in) {
    if (anyLockTaken()) return;
    blockclient::Block client;
    require(client.open(ownBlockName()), "the client cannot open the block");
    const auto request = static_cast<uint32_t>(in.take(1));
    client.send(static_cast<blockclient::Request>(request % 3), static_cast<int32_t>(request / 3 % 5));
    const blockclient::BlockSnapshot snapshot = client.snapshot();
    require(!blockclient::formatText(snapshot).empty(), "empty text report");
    require(nlohmann::json::accept(blockclient::formatJson(snapshot)), "the JSON report does not parse");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::atexit(forgetBlock);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ins::resetModuleState();
    ins::openSharedBlock();
    require(ins::sharedBlockOpen(), "the block did not open");
    Input in{data, size};
    while (in.more()) {
        const auto op = static_cast<uint32_t>(in.take(1));
        const int32_t unit = static_cast<int32_t>(op / 8 % 3) + 1;
        switch (op % 8) {
        case 0: outsideWrites(in, 1); break;
        case 1: outsideWrites(in, 4); break;
        case 2: outsideWrites(in, 8); break;
        case 3: moduleTakesRequests(unit); break;
        case 4: modulePublishesLegs(in, unit); break;
        case 5: clientReports(in); break;
        case 6: ins::publishCommandedHeading(unit, static_cast<int32_t>(in.take(4))); break;
        default: ins::publishSteeringEnabled(unit, static_cast<int32_t>(in.take(1))); break;
        }
    }
    ins::closeSharedBlock();
    return 0;
}
