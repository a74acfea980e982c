// PC keyboard mode: setting the device up at load, giving the keyboard to a
// unit's CDU and taking it away, and turning buffered key releases into the
// CDU's operations. The keyboard is a fake device behind the test program's
// own HostServices table, as the host program gives its keyboard.
#include "ins/cdu/keyboard.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ins/cdu/display_pages.h"
#include "ins/cdu/keypad.h"
#include "ins/unit/code_store.h"
#include "ins/unit/mode_selector.h"
#include "ins/unit/unit_step.h"
#include "unit_fixture.h"

namespace ins {
namespace {

using fake::UnitFixture;

// --- The fake device ---------------------------------------------------------

namespace device {

// A nonzero createAnswer makes create fail with that value and leaves created false; bufferAnswer
// does the same for setBuffer and leaves bufferSize at 0.
int32_t createAnswer = 0;
int32_t bufferAnswer = 0;
// Acquiring answers this when set; otherwise success, or the "already
// acquired" notice when it is.
std::optional<int32_t> acquireAnswer;
// Answers of the next reads, in order; 0 once they are used up. A negative
// answer takes nothing (device lost); a positive one (overflow) still takes.
std::deque<int32_t> readAnswers;

// What the keyboard code has done to the device, for the tests to check; reset clears all of it.
bool created = false;
bool acquired = false;
bool released = false;
uint32_t bufferSize = 0;
std::vector<HostKeyEvent> queued;
// Counts every read call, failed ones too; lastAsked holds the event count the caller offered on
// the latest call.
int32_t reads = 0;
uint32_t lastAsked = 0;

int32_t create() {
    if (createAnswer != 0) return createAnswer;
    created = true;
    return 0;
}
// Records the requested buffer size only when it is accepted, so a refused size leaves bufferSize
// at 0.
int32_t setBuffer(uint32_t events) {
    if (bufferAnswer != 0) return bufferAnswer;
    bufferSize = events;
    return 0;
}
// A scripted answer is returned as it is and leaves acquired unchanged, so a scripted notice (1)
// or loss (-2) never counts as holding the device.
int32_t acquire() {
    if (acquireAnswer) return *acquireAnswer;
    if (acquired) return 1;
    acquired = true;
    return 0;
}
// Gives up the device only if it is held; otherwise it answers 1 and changes nothing.
int32_t unacquire() {
    if (!acquired) return 1;
    acquired = false;
    return 0;
}
// Each call uses up one scripted answer, and 0 once none are left. Queued events are handed over
// oldest first, up to the count offered, and the count is rewritten to the number written.
int32_t read(HostKeyEvent* events, uint32_t* count) {
    ++reads;
    lastAsked = *count;
    int32_t answer = 0;
    if (!readAnswers.empty()) {
        answer = readAnswers.front();
        readAnswers.pop_front();
    }
    // A negative answer hands over nothing and leaves the queue as it was, so a later successful
    // read still finds those events.
    if (answer < 0) {
        *count = 0;
        return answer;
    }
    uint32_t taken = 0;
    while (taken < *count && !queued.empty()) {
        events[taken++] = queued.front();
        queued.erase(queued.begin());
    }
    *count = taken;
    // A positive answer comes back with the events already taken off the queue. Those events are
    // gone even when the caller throws the batch away.
    return answer;
}
void release() { released = true; }

// Restores every answer and record and empties the queue. It runs in SetUp and at the start of
// each case in the looping tests, so events and answers from one case cannot reach the next.
void reset() {
    createAnswer = bufferAnswer = 0;
    acquireAnswer.reset();
    readAnswers.clear();
    created = acquired = released = false;
    bufferSize = 0;
    queued.clear();
    reads = 0;
    lastAsked = 0;
}

// Points the HostServices keyboard entries at the fake functions. Without this the keyboard code
// finds no device at all.
void plugIn() {
    HostServices.keyboard_create = &create;
    HostServices.keyboard_set_buffer = &setBuffer;
    HostServices.keyboard_acquire = &acquire;
    HostServices.keyboard_unacquire = &unacquire;
    HostServices.keyboard_read = &read;
    HostServices.keyboard_release = &release;
}

// Nulls every keyboard entry, which looks like a host with no keyboard. The first set-up failure
// case uses it, and TearDown uses it so later fixtures start unplugged.
void unplug() {
    HostServices.keyboard_create = nullptr;
    HostServices.keyboard_set_buffer = nullptr;
    HostServices.keyboard_acquire = nullptr;
    HostServices.keyboard_unacquire = nullptr;
    HostServices.keyboard_read = nullptr;
    HostServices.keyboard_release = nullptr;
}

}  // namespace device

// Scan codes.
constexpr uint32_t kMain8 = 0x09, kNum2 = 0x50, kNum4 = 0x4B, kNum7 = 0x47, kNum8 = 0x48, kMain3 = 0x04,
                   kNum6 = 0x4D, kNum5 = 0x4C;
constexpr uint32_t kUp = 0xC8, kEnd = 0xCF, kDivide = 0xB5, kPageUp = 0xC9, kNumEnter = 0x9C, kDecimal = 0x53;

// A press is queued with 0x80 in its second field and a release with 0. tap queues both, and only
// the release is meant to act.
void keyDown(uint32_t scan) { device::queued.push_back({scan, 0x80, 0, 0}); }
void keyUp(uint32_t scan) { device::queued.push_back({scan, 0x00, 0, 0}); }
void tap(uint32_t scan) {
    keyDown(scan);
    keyUp(scan);
}

// Every test starts from a reset, plugged-in device. TearDown closes the keyboard before
// unplugging, so the release reaches the fake and not a null entry.
class Keyboard : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        device::reset();
        device::plugIn();
    }
    void TearDown() override {
        closeKeyboard();
        device::unplug();
        UnitFixture::TearDown();
    }

    // Unit n switched on by hand, parked, knob and mode at `mode`, data
    // selector at `selector` on its page, dimmer at 2.
    static UnitRecord& ready(int32_t n, int32_t mode, int32_t selector) {
        // The dimmer starts at 2 so that Up and Down show as 3 and 1. Units that never pass
        // through here keep the dimmer value of a blank record.
        UnitRecord& u = unit(n);
        u.powered = 1;
        u.computing = 1;
        u.supplyState = 1;
        u.mode = mode;
        u.knobPosition = mode;
        u.onGround = 1;
        u.alignStatus = 7;
        u.dataSelector = selector;
        u.dimmerLevel = 2;
        selectPage(u, kPageOfDataSelector);
        return u;
    }

    // The device set up and given to unit n.
    static void openAndGive(int32_t n) {
        // These ASSERTs end only this helper when they fail, not the calling test.
        openKeyboard();
        ASSERT_EQ(keyboardState.keyboardReady, 1);
        toggleKeyboardMode(n);
        ASSERT_EQ(keyboardState.keyboardAcquiredUnit, n);
    }
};

// The buffer size is checked against the constant, and the constant against 16. No unit may hold a
// code of class 8-90 after a good set-up, and closing releases the device and clears
// keyboardReady.
TEST_F(Keyboard, SetUpAsksForSixteenEventsAndLeavesNoCode) {
    openKeyboard();
    EXPECT_EQ(keyboardState.keyboardReady, 1);
    EXPECT_EQ(device::bufferSize, kKeyboardBufferEvents);
    EXPECT_EQ(kKeyboardBufferEvents, 16u);
    for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(findCodeClass(unit(n), 8, 90), 0) << "unit " << n;
    closeKeyboard();
    EXPECT_TRUE(device::released);
    EXPECT_EQ(keyboardState.keyboardReady, 0);
}

TEST_F(Keyboard, FailedSetUpStores890InEveryUnitAndTheModeOnlyLightsTheLamp) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"host gives no keyboard", [] { device::unplug(); }},
        {"device creation fails", [] { device::createAnswer = -1; }},
        {"buffer size refused", [] { device::bufferAnswer = -1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first closes whatever the previous case opened and clears every unit's codes,
        // so the 8-90 check sees only this case's failure.
        closeKeyboard();
        device::reset();
        device::plugIn();
        for (UnitRecord& u : units) clearAllCodes(u);
        c.breakIt();
        UnitRecord& u = ready(1, kModeStandby, kDataSelectorPosition);

        openKeyboard();
        EXPECT_EQ(keyboardState.keyboardReady, 0);
        // A failed set-up stores 8-90 as ended in all three units, not just in the unit that was
        // readied.
        for (int32_t n = 1; n <= 3; ++n) EXPECT_EQ(findCodeClass(unit(n), 8, 90), kCodeEnded) << "unit " << n;

        // The lamp still lights, but no key is ever read.
        device::plugIn();
        toggleKeyboardMode(1);
        EXPECT_EQ(keyboardState.keyboardUnit, 1);
        EXPECT_EQ(keyboardState.keyboardAcquiredUnit, 0);
        // With the device never set up, no acquisition is tried, so no 8-91 code appears in the
        // unit.
        EXPECT_EQ(findCodeClass(u, 8, 91), 0);
        tap(kUp);
        pollKeyboard();
        EXPECT_EQ(device::reads, 0);
        EXPECT_EQ(u.dimmerLevel, 2);
        toggleKeyboardMode(1);
        EXPECT_EQ(keyboardState.keyboardUnit, 0);
    }
}

// A notice (1) from acquire counts as failure. The mode's unit is still recorded, but nothing
// holds the device, and 8-91 is stored only in the unit that asked.
TEST_F(Keyboard, FailedAcquisitionStores891InThatUnitAndKeysGoNowhere) {
    openKeyboard();
    UnitRecord& u2 = ready(2, kModeStandby, kDataSelectorPosition);
    device::acquireAnswer = 1;  // a notice is not success
    toggleKeyboardMode(2);
    EXPECT_EQ(keyboardState.keyboardUnit, 2);
    EXPECT_EQ(keyboardState.keyboardAcquiredUnit, 0);
    EXPECT_EQ(findCodeClass(u2, 8, 91), kCodeEnded);
    EXPECT_EQ(findCodeClass(unit(1), 8, 91), 0);
    EXPECT_EQ(findCodeClass(unit(3), 8, 91), 0);

    tap(kUp);
    pollKeyboard();
    // Unit 2 keeps the 2 that ready gave it. The other units were never readied and keep a blank
    // record's 0, so the Up release reached no unit.
    for (const UnitRecord& u : units) EXPECT_EQ(u.dimmerLevel, u.unitNumber == 2 ? 2 : 0);
}

TEST_F(Keyboard, ToggleMovesTheModeAndTheKeysBetweenUnits) {
    UnitRecord& u1 = ready(1, kModeStandby, kDataSelectorPosition);
    UnitRecord& u2 = ready(2, kModeStandby, kDataSelectorPosition);
    openAndGive(1);
    tap(kUp);
    pollKeyboard();
    EXPECT_EQ(u1.dimmerLevel, 3);

    // Moving the mode keeps the device held for the new unit. Unit 1's dimmer stays at 3, which
    // shows the second Up went only to unit 2.
    toggleKeyboardMode(2);  // another unit's CDU: the mode moves there
    EXPECT_EQ(keyboardState.keyboardUnit, 2);
    EXPECT_EQ(keyboardState.keyboardAcquiredUnit, 2);
    tap(kUp);
    pollKeyboard();
    EXPECT_EQ(u1.dimmerLevel, 3);
    EXPECT_EQ(u2.dimmerLevel, 3);

    toggleKeyboardMode(2);  // the same CDU again: the mode ends
    EXPECT_EQ(keyboardState.keyboardUnit, 0);
    EXPECT_EQ(keyboardState.keyboardAcquiredUnit, 0);
    EXPECT_FALSE(device::acquired);
}

// connect links the unit to the step, and the step polls the keyboard while the mode is on. A key
// held down across two steps does nothing; its release acts at the next step.
TEST_F(Keyboard, HeldKeyActsOnlyWhenReleasedAtTheUnitStep) {
    UnitRecord& u = ready(1, kModeStandby, kDataSelectorPosition);
    connect(u);
    openAndGive(1);

    keyDown(kUp);
    unitStep(u);
    EXPECT_EQ(u.dimmerLevel, 2);
    unitStep(u);
    EXPECT_EQ(u.dimmerLevel, 2);
    keyUp(kUp);
    unitStep(u);
    EXPECT_EQ(u.dimmerLevel, 3);

    // With the mode off the step leaves the keyboard alone.
    toggleKeyboardMode(1);
    // With the mode off, the step must make no read at all.
    int32_t readsBefore = device::reads;
    unitStep(u);
    EXPECT_EQ(device::reads, readsBefore);
}

TEST_F(Keyboard, PollReadsSixteenEventsAndDropsABatchThatOverflowed) {
    UnitRecord& u = ready(1, kModeStandby, kDataSelectorPosition);
    openAndGive(1);

    // The waypoint selector starts at 0 and sixteen End releases step it up; 16 mod 10 leaves it
    // at 6. Sixteen is also exactly what the buffer holds, so lastAsked is 16.
    for (int i = 0; i < 16; ++i) keyUp(kEnd);
    pollKeyboard();
    EXPECT_EQ(device::lastAsked, 16u);
    EXPECT_EQ(u.waypointSelector, 6);  // sixteen steps round 0..9

    // An overflow counts as a failure; acquiring an acquired device is a
    // notice, so the poll stops and the batch is lost.
    for (int i = 0; i < 16; ++i) keyUp(kEnd);
    // The scripted overflow (1) takes the queued events and returns them. Exactly one read
    // follows, so the poll does not retry, and the selector stays at 6 because the batch is
    // dropped.
    device::readAnswers = {1};
    int32_t readsBefore = device::reads;
    pollKeyboard();
    EXPECT_EQ(device::reads, readsBefore + 1);
    EXPECT_EQ(u.waypointSelector, 6);
}

TEST_F(Keyboard, LostDeviceIsAcquiredAgainAndReadInTheSamePoll) {
    UnitRecord& u = ready(1, kModeStandby, kDataSelectorPosition);
    openAndGive(1);
    // The fake is made to look lost. The poll must acquire it again and read a second time within
    // the same poll; the first read took nothing, so the release is still queued for the second.
    device::acquired = false;  // the main window lost the foreground
    device::readAnswers = {-2};
    keyUp(kUp);
    pollKeyboard();
    EXPECT_TRUE(device::acquired);
    EXPECT_EQ(u.dimmerLevel, 3);

    // A device that stays lost ends the poll with nothing done.
    device::acquireAnswer = -2;
    device::readAnswers = {-2};
    keyUp(kUp);
    pollKeyboard();
    EXPECT_EQ(u.dimmerLevel, 3);
}

// Each case checks that the press alone changes nothing and that the release makes the change.
TEST_F(Keyboard, KeysOutsideTheCduKeysAndSwitches) {
    struct Case {
        const char* name;
        uint32_t scan;
        std::function<bool(const UnitRecord&)> done;
    };
    const Case cases[] = {
        {"numeric minus sets AUTO", 0x4A, [](const UnitRecord& u) { return u.legSwitchManual == 0; }},
        {"numeric plus sets MAN", 0x4E, [](const UnitRecord& u) { return u.legSwitchManual == 1; }},
        {"Up brightens", 0xC8, [](const UnitRecord& u) { return u.dimmerLevel == 3; }},
        {"Down darkens", 0xD0, [](const UnitRecord& u) { return u.dimmerLevel == 1; }},
        {"Left turns the data selector down", 0xCB, [](const UnitRecord& u) { return u.dataSelector == 2; }},
        {"Right turns the data selector up", 0xCD, [](const UnitRecord& u) { return u.dataSelector == 4; }},
        {"End turns the thumbwheel up", 0xCF, [](const UnitRecord& u) { return u.waypointSelector == 6; }},
        {"Delete turns the thumbwheel down", 0xD3, [](const UnitRecord& u) { return u.waypointSelector == 4; }},
        {"Home is REMOTE", 0xC7, [](const UnitRecord& u) { return u.remoteOn == 1; }},
        {"Insert is HOLD", 0xD2, [](const UnitRecord& u) { return u.holdOn == 1; }},
        {"Page Down is WPT CHG",
         0xD1, [](const UnitRecord& u) { return u.entryState == kEntryWaypointChange && u.wptChgLamp == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeKeyboard();
        device::reset();
        // A blank record replaces unit 1 and initUnitNumbers runs again, so earlier cases cannot
        // leave switches behind.
        unit(1) = UnitRecord{};
        initUnitNumbers();
        UnitRecord& u = ready(1, kModeStandby, kDataSelectorPosition);
        // The leg switch starts opposite to what the key sets: at 1 for numeric minus, which sets
        // AUTO (0), and at 0 for every other case, so the plus case has a change to show.
        u.legSwitchManual = c.scan == 0x4A ? 1 : 0;
        // From 5, End gives 6 and Delete gives 4. From the position setting of the data selector,
        // Left gives 2 and Right gives 3+1=4.
        u.waypointSelector = 5;
        openAndGive(1);

        keyDown(c.scan);
        pollKeyboard();
        EXPECT_FALSE(c.done(u)) << "acted on the press";
        keyUp(c.scan);
        pollKeyboard();
        EXPECT_TRUE(c.done(u));
    }
}

// Five scan codes that map to nothing are tapped in one batch. Every switch the other test changes
// stays as it was, and the mode stays with unit 1.
TEST_F(Keyboard, KeysOfNoMeaningChangeNothing) {
    UnitRecord& u = ready(1, kModeStandby, kDataSelectorPosition);
    openAndGive(1);
    const UnitRecord before = u;
    for (uint32_t scan : {0x01u, 0x1Cu, 0x39u, 0x10u, 0xB7u}) tap(scan);
    pollKeyboard();
    EXPECT_EQ(u.dimmerLevel, before.dimmerLevel);
    EXPECT_EQ(u.dataSelector, before.dataSelector);
    EXPECT_EQ(u.entryState, before.entryState);
    EXPECT_EQ(u.holdOn, before.holdOn);
    EXPECT_EQ(u.remoteOn, before.remoteOn);
    EXPECT_EQ(u.waypointSelector, before.waypointSelector);
    EXPECT_EQ(u.legSwitchManual, before.legSwitchManual);
    EXPECT_EQ(keyboardState.keyboardUnit, 1);
}

// Each case pairs a north or south key from the numeric pad or the main row with an insert key.
// Numeric 8 and main-row 8 both give sign 1 and numeric 2 gives sign 2, the reverse of the CDU
// keys where 2 is north.
TEST_F(Keyboard, NumericPadEightIsNorthAndPageUpOrEnterInserts) {
    struct Case {
        const char* name;
        uint32_t signKey;
        int32_t sign;
        uint32_t insertKey;
    };
    const Case cases[] = {
        {"numeric 8, Page Up", kNum8, 1, kPageUp},
        {"numeric 2, numeric Enter", kNum2, 2, kNumEnter},
        {"main-row 8, numeric Enter", kMain8, 1, kNumEnter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        closeKeyboard();
        device::reset();
        unit(1) = UnitRecord{};
        initUnitNumbers();
        UnitRecord& u = ready(1, kModeAlign, kDataSelectorPosition);
        openAndGive(1);

        // 47°36.5', digits from both rows.
        for (uint32_t scan : {c.signKey, kNum4, kNum7, kMain3, kNum6, kNum5}) tap(scan);
        pollKeyboard();
        EXPECT_EQ(u.entryState, kEntryPositionLatitude);
        EXPECT_EQ(u.leftEntry.sign, c.sign);
        EXPECT_EQ(u.leftDisplay.sign, c.sign);
        EXPECT_STREQ(u.leftEntry.text, "47365");

        // Inserting the latitude moves the entry on to the longitude.
        tap(c.insertKey);
        pollKeyboard();
        EXPECT_EQ(u.entryState, kEntryPositionLongitude);

        // The numeric decimal key acts as CLEAR. It drops the entry half-way and turns the insert
        // lamp off.
        tap(kDecimal);  // CLEAR
        pollKeyboard();
        EXPECT_EQ(u.entryState, kEntryNone);
        EXPECT_EQ(u.insertLamp, 0);
    }
}

// Slash ends the mode and gives up the device. The Up release later in the same batch still
// brightens unit 1, so the batch is finished before the mode ends.
TEST_F(Keyboard, SlashLeavesTheModeButTheBatchStillReachesTheUnit) {
    UnitRecord& u = ready(1, kModeStandby, kDataSelectorPosition);
    openAndGive(1);
    tap(kDivide);
    tap(kUp);
    pollKeyboard();
    EXPECT_EQ(keyboardState.keyboardUnit, 0);
    EXPECT_EQ(keyboardState.keyboardAcquiredUnit, 0);
    EXPECT_FALSE(device::acquired);
    EXPECT_EQ(u.dimmerLevel, 3);
}

// The mode ends only when the unit holding it is turned off. Turning another unit off leaves both
// the mode and the device as they were.
TEST_F(Keyboard, PowerOffOfTheHoldingUnitEndsTheMode) {
    ready(1, kModeStandby, kDataSelectorPosition);
    UnitRecord& u2 = ready(2, kModeStandby, kDataSelectorPosition);
    openAndGive(1);

    // Another unit going off leaves the mode where it is.
    u2.knobPosition = kModeOff;
    stepMode(u2, -1);
    ASSERT_EQ(u2.mode, kModeOff);
    EXPECT_EQ(keyboardState.keyboardUnit, 1);
    EXPECT_EQ(keyboardState.keyboardAcquiredUnit, 1);

    UnitRecord& u1 = unit(1);
    u1.knobPosition = kModeOff;
    stepMode(u1, -1);
    ASSERT_EQ(u1.mode, kModeOff);
    EXPECT_EQ(keyboardState.keyboardUnit, 0);
    EXPECT_EQ(keyboardState.keyboardAcquiredUnit, 0);
    EXPECT_FALSE(device::acquired);
}

}  // namespace
}  // namespace ins
