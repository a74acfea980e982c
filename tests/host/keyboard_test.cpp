// The host's PC keyboard: what it buffers and when, what it answers to the
// module's calls, the key names scenarios type, and malformed key lines.
#include "host/keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "host/scenario.h"

namespace {

using host::Keyboard;

// kNum8 is the code that scanCodeFromText gives for numpad8 further down, and kUp serves only as a
// second, distinct key.
constexpr uint32_t kUp = 0xC8, kNum8 = 0x48;

// A device created, buffering `size` events and acquired, as the module
// leaves it when keyboard mode is on.
Keyboard acquiredKeyboard(uint32_t size) {
    // These use EXPECT rather than ASSERT because gtest's ASSERT macros cannot return from a
    // function that returns a value. The order of calls is create, then setBuffer, then acquire; a
    // read with no buffer set answers kKeyboardNotBuffered.
    Keyboard k;
    EXPECT_EQ(k.create(), host::kKeyboardOk);
    EXPECT_EQ(k.setBuffer(size), host::kKeyboardOk);
    EXPECT_EQ(k.acquire(), host::kKeyboardOk);
    return k;
}

TEST(HostKeyboard, BuffersChangesInOrderOnlyWhileAcquired) {
    Keyboard k = acquiredKeyboard(16);
    // A press is buffered with data 0x80 and a release with data 0. A repeated press or a release
    // of a key that is not down adds nothing, so four calls leave two events.
    k.press(kNum8, 10);
    k.press(kNum8, 11);  // already down: no event
    k.releaseKey(kNum8, 12);
    k.releaseKey(kUp, 13);  // never went down: no event

    HostKeyEvent events[16];
    // count goes in as the room in events and comes back as the number of events written.
    uint32_t count = 16;
    ASSERT_EQ(k.read(events, &count), host::kKeyboardOk);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(events[0].scan_code, kNum8);
    EXPECT_EQ(events[0].data, 0x80u);
    EXPECT_EQ(events[1].scan_code, kNum8);
    EXPECT_EQ(events[1].data, 0u);
    EXPECT_LT(events[0].sequence, events[1].sequence);

    // Unacquired, nothing is buffered and reading fails; what was buffered is
    // dropped when the device is unacquired.
    k.press(kUp, 20);
    // Unacquiring drops the kUp press buffered just before.
    ASSERT_EQ(k.unacquire(), host::kKeyboardOk);
    k.releaseKey(kUp, 21);
    count = 16;
    // A failed read also sets count to 0.
    EXPECT_NE(k.read(events, &count), host::kKeyboardOk);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(k.acquire(), host::kKeyboardOk);
    count = 16;
    // After acquiring again the buffer is empty: neither the dropped press nor the release made
    // while unacquired comes back.
    EXPECT_EQ(k.read(events, &count), host::kKeyboardOk);
    EXPECT_EQ(count, 0u);
}

// Three keys each pressed and released make six events, and a buffer of 4 keeps the first four:
// 0x02 down, 0x02 up, 0x03 down, 0x03 up. The 0x04 pair is lost. The first read answers
// kKeyboardNotice, and the lost pair never appears in a later read, which answers kKeyboardOk.
TEST(HostKeyboard, FullBufferLosesLaterChangesAndReportsItOnce) {
    Keyboard k = acquiredKeyboard(4);
    for (uint32_t scan = 0x02; scan <= 0x04; ++scan) {
        k.press(scan, 0);
        k.releaseKey(scan, 0);
    }
    HostKeyEvent events[16];
    uint32_t count = 16;
    EXPECT_EQ(k.read(events, &count), host::kKeyboardNotice);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(events[3].scan_code, 0x03u);
    EXPECT_EQ(events[3].data, 0u);
    count = 16;
    EXPECT_EQ(k.read(events, &count), host::kKeyboardOk);
    EXPECT_EQ(count, 0u);
}

// Without a device, acquire and read answer kKeyboardNoDevice. Unacquiring an unacquired device or
// acquiring twice answers kKeyboardNotice. release() destroys the device, so created() turns false
// again.
TEST(HostKeyboard, NoticesAndFailuresAreNotSuccess) {
    Keyboard k;
    HostKeyEvent events[1];
    uint32_t count = 1;
    EXPECT_EQ(k.acquire(), host::kKeyboardNoDevice);
    EXPECT_EQ(k.read(events, &count), host::kKeyboardNoDevice);
    ASSERT_EQ(k.create(), host::kKeyboardOk);
    EXPECT_EQ(k.unacquire(), host::kKeyboardNotice);
    ASSERT_EQ(k.acquire(), host::kKeyboardOk);
    EXPECT_EQ(k.acquire(), host::kKeyboardNotice);
    count = 1;
    EXPECT_EQ(k.read(events, &count), host::kKeyboardNotBuffered);
    k.release();
    EXPECT_FALSE(k.created());
    EXPECT_EQ(k.acquire(), host::kKeyboardNoDevice);
}

// Names match in any case and may have aliases, as PGUP and prior do. Only hex with a 0x prefix is
// taken as a number, from 0x01 to 0xFF, so decimal "72", "0x00" and "0x100" are all refused.
TEST(HostKeyboard, KeyNamesAndHexCodes) {
    const std::pair<const char*, uint32_t> known[] = {
        {"8", 0x09},          {"0", 0x0B},      {"numpad8", 0x48}, {"NUMPAD2", 0x50}, {"NUMPADENTER", 0x9C},
        {"PGUP", 0xC9},       {"prior", 0xC9},  {"DIVIDE", 0xB5},  {"DECIMAL", 0x53}, {"PGDN", 0xD1},
        {"0x48", 0x48},       {"0XFF", 0xFF},   {"0x1", 0x01},
    };
    for (const auto& [text, code] : known) {
        SCOPED_TRACE(text);
        auto found = host::scanCodeFromText(text);
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(*found, code);
    }
    for (const char* text : {"", "72", "0x", "0x00", "0x100", "0xG1", "NUMPAD", "F13"})
        EXPECT_FALSE(host::scanCodeFromText(text).has_value()) << text;
}

TEST(HostKeyboard, MalformedKeyLinesStopWithFileLineAndWhatIsWrong) {
    namespace fs = std::filesystem;
    // The process id in the name keeps two runs at the same time from sharing one directory.
    const fs::path dir = fs::temp_directory_path() / ("keyboard_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
    const std::pair<const char*, const char*> cases[] = {
        {"key hit NUMPAD8\n", "expected press, release or tap, got 'hit'"},
        {"key tap NUMPAD10\n", "unknown key 'NUMPAD10'"},
        {"key press\n", "missing key"},
        {"key release 8 9\n", "unexpected '9'"},
    };
    for (const auto& [script, message] : cases) {
        SCOPED_TRACE(script);
        const fs::path file = dir / "t.scn";
        // The temporary stream flushes and closes at the end of this statement, before runScenario
        // opens the file.
        std::ofstream(file) << script;
        std::ostringstream out;
        host::ScenarioOptions options;
        options.gaugesDir = dir;
        options.outputDir = dir / "out";
        // runScenario returns 2 for a script line it cannot parse.
        EXPECT_EQ(host::runScenario(file, options, out), 2);
        const std::string at = file.string() + ":1: ";
        // rfind with position 0 checks that the output begins with "path:1: ".
        EXPECT_EQ(out.str().rfind(at, 0), 0u) << out.str();
        EXPECT_NE(out.str().find(message), std::string::npos) << out.str();
    }
    fs::remove_all(dir);
}

}  // namespace
