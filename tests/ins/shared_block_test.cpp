// The shared-memory block, seen as another program sees it: through a
// mapping of its own, at the fixed offsets, never through the module's code.
#include "ins/shared/shared_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ins/frame/module_state.h"
#include "ins/unit/mode_selector.h"
#include "platform/shared_memory.h"
#include "unit_fixture.h"

namespace ins {
namespace {

// Another process's view of the block.
class Watcher {
public:
    bool open() {
        return platform::openSharedMemory(fake::sharedBlockName(), kSharedBlockSize,
                                          platform::SharedMemoryOpen::OpenExisting, &memory_);
    }
    ~Watcher() { platform::closeSharedMemory(&memory_); }

    uint8_t* area(int32_t unit) { return static_cast<uint8_t*>(memory_.view) + kUnitAreaSize * (unit - 1); }
    uint8_t byte(int32_t unit, uint32_t offset) { return area(unit)[offset]; }
    void setByte(int32_t unit, uint32_t offset, uint8_t value) { area(unit)[offset] = value; }
    int32_t int32(int32_t unit, uint32_t offset) {
        int32_t value;
        std::memcpy(&value, area(unit) + offset, sizeof value);
        return value;
    }
    void setInt32(int32_t unit, uint32_t offset, int32_t value) { std::memcpy(area(unit) + offset, &value, 4); }
    double float64(int32_t unit, uint32_t offset) {
        double value;
        std::memcpy(&value, area(unit) + offset, sizeof value);
        return value;
    }
    std::vector<uint8_t> bytes() {
        auto* view = static_cast<uint8_t*>(memory_.view);
        return {view, view + kSharedBlockSize};
    }

private:
    platform::SharedMemory memory_;
};

class SharedBlockTest : public fake::UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        platform::unlinkSharedMemory(fake::sharedBlockName());
    }
    void TearDown() override {
        sharedBlockState.reset();
        platform::unlinkSharedMemory(fake::sharedBlockName());
        UnitFixture::TearDown();
    }

    // The block as openSharedBlock leaves it.
    static std::vector<uint8_t> restBlock() {
        std::vector<uint8_t> block(kSharedBlockSize, 0);
        for (uint32_t unit = 0; unit < kUnitCount; ++unit) block[unit * kUnitAreaSize + kAreaSteeringOutputEnabled] = 1;
        return block;
    }
    static void put(std::vector<uint8_t>& block, int32_t unit, uint32_t offset, const void* value, size_t size) {
        std::memcpy(block.data() + kUnitAreaSize * (unit - 1) + offset, value, size);
    }
};

TEST_F(SharedBlockTest, OpeningClearsWhateverWasThere) {
    // Someone else made the block first and left bytes in it.
    platform::SharedMemory earlier;
    ASSERT_TRUE(platform::openSharedMemory(fake::sharedBlockName(), kSharedBlockSize,
                                           platform::SharedMemoryOpen::CreateOrOpen, &earlier));
    std::memset(earlier.view, 0xA5, kSharedBlockSize);
    platform::closeSharedMemory(&earlier);

    openSharedBlock();
    ASSERT_TRUE(sharedBlockOpen());
    Watcher watcher;
    ASSERT_TRUE(watcher.open());
    EXPECT_EQ(watcher.bytes(), restBlock());
    for (int32_t unit = 1; unit <= 3; ++unit) EXPECT_EQ(steeringEnabled(unit), 1);
}

// Each writer puts its value at its own offset of its own area and touches
// nothing else.
TEST_F(SharedBlockTest, EveryWriterFillsOnlyItsField) {
    struct Case {
        const char* name;
        void (*write)(int32_t unit, int32_t value);
        int32_t unit;
        int32_t value;
        uint32_t offset;
        uint32_t width;
        int32_t expected;
    };
    const Case cases[] = {
        {"installed", publishUnitInstalled, 2, 1, 0x804, 1, 1},
        {"powered", publishUnitPowered, 3, 1, 0x805, 1, 1},
        {"dme updating", publishDmeUpdating, 1, 1, 0x806, 1, 1},
        {"lamp test", publishLampTest, 2, 1, 0x808, 1, 1},
        {"steering off", publishSteeringEnabled, 3, 0, 0x809, 1, 0},
        {"coupling", publishCouplingReported, 1, 1, 0x80A, 1, 1},
        {"a flag is 0 or 1", publishUnitPowered, 1, 7, 0x805, 1, 1},
        {"battery parallel", [](int32_t, int32_t v) { publishBatteryParallel(v); }, 3, 1, 0x807, 1, 1},
        {"heading", publishCommandedHeading, 2, -357, 0x80C, 4, -357},
        {"mode", publishMode, 3, kModeAttitude, 0x840, 4, kModeAttitude},
        {"status", publishStatus, 1, 0x01020304, 0x844, 4, 0x01020304},
    };
    openSharedBlock();
    Watcher watcher;
    ASSERT_TRUE(watcher.open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openSharedBlock();
        c.write(c.unit, c.value);
        std::vector<uint8_t> expected = restBlock();
        put(expected, c.unit, c.offset, &c.expected, c.width);
        EXPECT_EQ(watcher.bytes(), expected);
    }
    // Unit numbers outside 1..3 write nothing.
    openSharedBlock();
    publishUnitInstalled(0, 1);
    publishStatus(4, 1);
    EXPECT_EQ(watcher.bytes(), restBlock());
}

TEST_F(SharedBlockTest, LegValuesGoUnderTheLockAndWaitForNoOneLongerThanTheBound) {
    openSharedBlock();
    Watcher watcher;
    ASSERT_TRUE(watcher.open());
    UnitRecord& u = unit(2);
    u.legActive = 1;
    u.bearingToWaypoint = 271.25;
    u.distanceToGo = 1234.5;
    u.timeToGo = 999.9;
    u.trackAngleError = -3.5;
    u.crossTrackDistance = 0.75;

    // The other side holds the lock and does not let go: the step gives up
    // and leaves the group as it was.
    watcher.setInt32(2, kAreaLock, kLockTaken);
    EXPECT_FALSE(publishLegValues(u));
    EXPECT_EQ(watcher.int32(2, kAreaLock), kLockTaken);
    EXPECT_EQ(watcher.int32(2, kAreaLegActive), 0);
    EXPECT_EQ(watcher.float64(2, kAreaBearingToWaypoint), 0.0);

    watcher.setInt32(2, kAreaLock, kLockFree);
    EXPECT_TRUE(publishLegValues(u));
    EXPECT_EQ(watcher.int32(2, kAreaLock), kLockFree);
    EXPECT_EQ(watcher.int32(2, 0x814), 1);
    EXPECT_EQ(watcher.float64(2, 0x818), 271.25);
    EXPECT_EQ(watcher.float64(2, 0x820), 1234.5);
    EXPECT_EQ(watcher.float64(2, 0x828), 999.9);
    EXPECT_EQ(watcher.float64(2, 0x830), -3.5);
    EXPECT_EQ(watcher.float64(2, 0x838), 0.75);
    // Only unit 2's area moved.
    EXPECT_EQ(watcher.int32(1, 0x814), 0);
    EXPECT_EQ(watcher.int32(3, 0x814), 0);
}

TEST_F(SharedBlockTest, ClosingLeavesTheRestValuesAndKeepsTheLastPublished) {
    openSharedBlock();
    Watcher watcher;
    ASSERT_TRUE(watcher.open());
    for (int32_t n = 1; n <= 3; ++n) {
        publishUnitInstalled(n, 1);
        publishUnitPowered(n, 1);
        publishDmeUpdating(n, 1);
        publishSteeringEnabled(n, 0);
        publishCouplingReported(n, 1);
        publishMode(n, kModeNav);
        publishStatus(n, 2);
        watcher.setByte(n, kAreaRequestSteeringToggle, 1);
        watcher.setByte(n, kAreaRequestCouplingToggle, 1);
    }
    publishBatteryParallel(1);
    closeSharedBlock();

    EXPECT_FALSE(sharedBlockOpen());
    for (int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(watcher.byte(n, kAreaUnitInstalled), 0);
        EXPECT_EQ(watcher.byte(n, kAreaSteeringOutputEnabled), 1);
        EXPECT_EQ(watcher.byte(n, kAreaCouplingReported), 0);
        EXPECT_EQ(watcher.byte(n, kAreaRequestCouplingToggle), 0);
        EXPECT_EQ(watcher.int32(n, kAreaUnitMode), kModeOff);
        // Kept: what was last published, and the steering request.
        EXPECT_EQ(watcher.byte(n, kAreaUnitPowered), 1);
        EXPECT_EQ(watcher.int32(n, kAreaUnitStatus), 2);
        EXPECT_EQ(watcher.byte(n, kAreaRequestSteeringToggle), 1);
    }
    EXPECT_EQ(watcher.byte(1, kAreaDmeUpdating), 0);
    EXPECT_EQ(watcher.byte(2, kAreaDmeUpdating), 0);
    EXPECT_EQ(watcher.byte(3, kAreaDmeUpdating), 1);
    EXPECT_EQ(watcher.byte(3, kAreaBatteryParallelOn), 0);

    // Closed, the module neither writes nor reads.
    publishMode(1, kModeNav);
    EXPECT_EQ(watcher.int32(1, kAreaUnitMode), kModeOff);
    EXPECT_EQ(steeringEnabled(1), 0);
    EXPECT_EQ(takeRequest(1, BlockRequest::SteeringToggle), 0);
    EXPECT_EQ(watcher.byte(1, kAreaRequestSteeringToggle), 1);
}

TEST_F(SharedBlockTest, ARequestIsTakenOnceWhateverByteSetIt) {
    openSharedBlock();
    Watcher watcher;
    ASSERT_TRUE(watcher.open());
    watcher.setByte(1, kAreaRequestCouplingToggle, 0xFF);
    watcher.setByte(3, kAreaRequestBatteryParallelToggle, 1);
    EXPECT_EQ(takeRequest(1, BlockRequest::SteeringToggle), 0);
    EXPECT_EQ(takeRequest(1, BlockRequest::CouplingToggle), 1);
    EXPECT_EQ(takeRequest(1, BlockRequest::CouplingToggle), 0);
    EXPECT_EQ(watcher.byte(1, kAreaRequestCouplingToggle), 0);
    EXPECT_EQ(takeBatteryParallelRequest(), 1);
    EXPECT_EQ(takeBatteryParallelRequest(), 0);
    // Unit 1's first byte is not the battery-parallel request.
    watcher.setByte(1, kAreaRequestBatteryParallelToggle, 1);
    EXPECT_EQ(takeBatteryParallelRequest(), 0);
}

// The requests through the unit step: each waits for a computing unit, and
// a flag set twice is one request.
TEST_F(SharedBlockTest, RequestsWaitForAComputingUnitAndToggleOnce) {
    openSharedBlock();
    Watcher watcher;
    ASSERT_TRUE(watcher.open());
    UnitRecord& u = unit(1);

    // Every unit off: the battery-parallel request stays in its byte.
    connect(u);
    watcher.setByte(3, kAreaRequestBatteryParallelToggle, 1);
    runSeconds(3);
    EXPECT_EQ(watcher.byte(3, kAreaRequestBatteryParallelToggle), 1);
    EXPECT_EQ(frameState.batteryParallel, 0);

    alignToNav(u);
    EXPECT_EQ(frameState.batteryParallel, 1);
    EXPECT_EQ(watcher.byte(3, kAreaRequestBatteryParallelToggle), 0);
    EXPECT_EQ(watcher.byte(3, kAreaBatteryParallelOn), 0) << "the switch's byte is not rewritten";

    // Two steering requests before one step: one toggle.
    watcher.setByte(1, kAreaRequestSteeringToggle, 1);
    watcher.setByte(1, kAreaRequestSteeringToggle, 1);
    runSecond();
    EXPECT_EQ(steeringEnabled(1), 0);

    // In ATTITUDE the coupling request waits. The unit computes again only
    // after OFF and a new power-on: its first step takes the request, once,
    // and in STANDBY there is nothing to couple.
    turnPulled(u, 1);
    ASSERT_EQ(u.mode, kModeAttitude);
    watcher.setByte(1, kAreaRequestCouplingToggle, 1);
    runSeconds(3);
    EXPECT_EQ(watcher.byte(1, kAreaRequestCouplingToggle), 1);
    turnPulled(u, -1, 4);
    ASSERT_EQ(u.mode, kModeOff);
    watcher.setByte(1, kAreaCouplingReported, 1);
    alignToNav(u);
    EXPECT_EQ(watcher.byte(1, kAreaRequestCouplingToggle), 0);
    EXPECT_EQ(watcher.byte(1, kAreaCouplingReported), 0);
    EXPECT_EQ(u.autopilotCoupled, 0);

    // In NAV a request couples the unit.
    watcher.setByte(1, kAreaRequestCouplingToggle, 1);
    runSecond();
    EXPECT_EQ(u.autopilotCoupled, 1);
    EXPECT_EQ(watcher.byte(1, kAreaCouplingReported), 1);

    // Coupling from the panel is not reported; only a request refreshes it.
    toggleAutopilotCoupling(u);
    EXPECT_EQ(watcher.byte(1, kAreaCouplingReported), 1);
}

TEST_F(SharedBlockTest, ModeStatusAndPowerFollowTheUnit) {
    openSharedBlock();
    Watcher watcher;
    ASSERT_TRUE(watcher.open());
    UnitRecord& u = unit(1);
    u.msuConnected = 1;
    stepMode(u, 0);  // as at the MSU's connection: an OFF unit stays unpowered
    EXPECT_EQ(watcher.byte(1, kAreaUnitPowered), 0);

    alignToNav(u);
    EXPECT_EQ(watcher.byte(1, kAreaUnitPowered), 1);
    EXPECT_EQ(watcher.int32(1, kAreaUnitMode), kModeNav);
    EXPECT_EQ(watcher.int32(1, kAreaUnitStatus), u.alignStatus);

    // Turned down to OFF: not powered, mode 0, status back to 9.
    turnPulled(u, -1, 3);
    runSecond();
    ASSERT_EQ(u.mode, kModeOff);
    EXPECT_EQ(watcher.byte(1, kAreaUnitPowered), 0);
    EXPECT_EQ(watcher.int32(1, kAreaUnitMode), kModeOff);
    EXPECT_EQ(watcher.int32(1, kAreaUnitStatus), 9);
}

TEST_F(SharedBlockTest, WithoutABlockNothingFailsAndSteeringReadsZero) {
    // Someone else's object under the name: not ours to trust.
    const std::string object = std::string("/") + fake::sharedBlockName();
    const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fchmod(fd, 0644), 0);  // whatever the umask made of it
    ASSERT_EQ(ftruncate(fd, kSharedBlockSize), 0);
    close(fd);

    openSharedBlock();
    EXPECT_FALSE(sharedBlockOpen());

    UnitRecord& u = unit(1);
    alignToNav(u);
    publishUnitInstalled(1, 1);
    EXPECT_FALSE(publishLegValues(u));
    EXPECT_EQ(steeringEnabled(1), 0);
    EXPECT_EQ(takeBatteryParallelRequest(), 0);
    closeSharedBlock();
}

}  // namespace
}  // namespace ins
