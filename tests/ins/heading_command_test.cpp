// The autopilot heading a coupled unit hands to the simulator: rounding and
// wrap, nothing sent while the autopilot already has it, the steering
// fault's offset with its code, and the shared-memory block's say over the
// event. The block is watched as another program watches it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ins/nav/flight_data.h"
#include "ins/nav/leg_guidance.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/code_store.h"
#include "platform/shared_memory.h"
#include "unit_fixture.h"

namespace ins {
namespace {

struct KeyEvent {
    int32_t event, value;
    // Equality lets EXPECT_EQ compare the whole sequence of events sent.
    bool operator==(const KeyEvent& o) const { return event == o.event && value == o.value; }
};
// Each key event the module sends through the host, in order; it is cleared in SetUp and before
// each case that needs it.
std::vector<KeyEvent> sent;
void recordKeyEvent(int32_t event, int32_t value) { sent.push_back({event, value}); }

class HeadingCommand : public fake::UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        services.entry[panelSlotIndex(SLOT_SEND_KEY_EVENT)] = reinterpret_cast<void*>(&recordKeyEvent);
        sent.clear();
        // The name is unlinked first so that no block left by an earlier test or run already
        // exists.
        platform::unlinkSharedMemory(fake::sharedBlockName());
    }
    void TearDown() override {
        platform::closeSharedMemory(&watcher_);
        // The test's own view is closed first, the module's state is reset next, and only then is
        // the name unlinked.
        sharedBlockState.reset();
        platform::unlinkSharedMemory(fake::sharedBlockName());
        UnitFixture::TearDown();
    }

    // Unit 1 steering `course` with no corrections; the autopilot at 100.
    static UnitRecord& steering(double course) {
        UnitRecord& u = unit(1);
        u.steerCourse = course;
        u.magVarCorrection = 0.0;
        u.windCorrectionAngle = 0.0;
        u.crossTrackCorrection = 0.0;
        u.apHeadingBug = 100.0;
        return u;
    }

    void openAndWatch() {
        openSharedBlock();
        // Opening with OpenExisting fails unless the module has created the block, so the watcher
        // sees the module's own memory.
        ASSERT_TRUE(platform::openSharedMemory(fake::sharedBlockName(), kSharedBlockSize,
                                               platform::SharedMemoryOpen::OpenExisting, &watcher_));
    }
    // Unit areas lie end to end, kUnitAreaSize bytes each, so unit 1 starts at offset 0.
    uint8_t* area(int32_t n) { return static_cast<uint8_t*>(watcher_.view) + kUnitAreaSize * (n - 1); }
    int32_t commandedHeading(int32_t n) {
        int32_t value;
        // memcpy reads the int32 without assuming the field is aligned.
        std::memcpy(&value, area(n) + kAreaCommandedHeading, sizeof value);
        return value;
    }

    platform::SharedMemory watcher_;
};

TEST_F(HeadingCommand, SentRoundedAndWrappedAndPublished) {
    openAndWatch();
    struct Case {
        double course;
        int32_t heading;
    };
    // Rounding goes half away from zero before the wrap: 359.6 gives 360 and not 0, -3.0 gives
    // 357, 361.0 gives 1, and 0.5 gives 1.
    const Case cases[] = {{-0.4, 0}, {359.6, 360}, {-3.0, 357}, {0.5, 1}, {361.0, 1}, {90.49, 90}};
    for (const Case& c : cases) {
        sent.clear();
        UnitRecord& u = steering(c.course);
        commandAutopilotHeading(u);
        EXPECT_EQ(sent, (std::vector<KeyEvent>{{EVENT_SET_AUTOPILOT_HEADING, c.heading}})) << c.course;
        EXPECT_EQ(commandedHeading(1), c.heading) << c.course;
    }
}

TEST_F(HeadingCommand, NothingWhileTheAutopilotAlreadyHasIt) {
    openAndWatch();
    UnitRecord& u = steering(271.7);
    // 271.7 rounds to 272, the bug's value, so the autopilot already holds the command.
    u.apHeadingBug = 272.0;
    // Four 0x55 bytes serve as a marker, so finding them unchanged proves nothing was published.
    std::memset(area(1) + kAreaCommandedHeading, 0x55, 4);
    commandAutopilotHeading(u);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(commandedHeading(1), 0x55555555);
}

TEST_F(HeadingCommand, SteeringFaultOffsetsEveryCommandAndStoresItsCodeOnce) {
    openAndWatch();
    UnitRecord& u = steering(90.0);
    // 90 + (-4) gives 86. The code 3-25 must be stored once even though the fault acts on both
    // steps.
    u.headingOffset = -4;
    // The autopilot holds the offset heading, which never equals the
    // command: the event goes on every step.
    u.apHeadingBug = 86.0;
    commandAutopilotHeading(u);
    commandAutopilotHeading(u);
    EXPECT_EQ(sent, (std::vector<KeyEvent>{{EVENT_SET_AUTOPILOT_HEADING, 86}, {EVENT_SET_AUTOPILOT_HEADING, 86}}));
    EXPECT_EQ(commandedHeading(1), 86);
    EXPECT_EQ(findCodeClass(u, 3, 25), kCodeActive);
    EXPECT_EQ(u.codeStore[3].count, 1);

    // Near north the sum is not wrapped again.
    steering(359.8).headingOffset = 3;
    sent.clear();
    commandAutopilotHeading(u);
    EXPECT_EQ(sent, (std::vector<KeyEvent>{{EVENT_SET_AUTOPILOT_HEADING, 363}}));
}

TEST_F(HeadingCommand, SteeringSwitchedOffThroughTheBlockStillPublishes) {
    openAndWatch();
    UnitRecord& u = steering(45.0);
    u.powered = 1;
    u.computing = 1;
    // A toggle request written into the area turns steering off once serviceRequests reads it. The
    // headings are still published, but no event is sent until a second toggle turns steering back
    // on.
    area(1)[kAreaRequestSteeringToggle] = 1;
    serviceRequests(u);
    ASSERT_EQ(steeringEnabled(1), 0);
    for (double course : {45.0, 50.0, 55.0}) {
        steering(course);
        commandAutopilotHeading(u);
        EXPECT_EQ(commandedHeading(1), static_cast<int32_t>(course));
    }
    EXPECT_TRUE(sent.empty());

    area(1)[kAreaRequestSteeringToggle] = 1;
    serviceRequests(u);
    commandAutopilotHeading(u);
    EXPECT_EQ(sent, (std::vector<KeyEvent>{{EVENT_SET_AUTOPILOT_HEADING, 55}}));
}

// openSharedBlock is never called here, and without the block the command sends nothing.
TEST_F(HeadingCommand, WithoutTheBlockNoEventIsSent) {
    UnitRecord& u = steering(45.0);
    commandAutopilotHeading(u);
    EXPECT_TRUE(sent.empty());
}

}  // namespace
}  // namespace ins
