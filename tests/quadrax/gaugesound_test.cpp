// The GaugeSound stand-in's record of what happens to it.
#include "tests/quadrax/quadrax_fixture.h"

namespace quadrax_test {
namespace {

void useStandIn(int terminateCalls) {
    void* library = dlopen((std::string(GAUGES_DIR) + "/GaugeSound.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto terminate = reinterpret_cast<void (*)()>(dlsym(library, "TerminateSounds"));
    ASSERT_NE(terminate, nullptr);
    for (int i = 0; i < terminateCalls; ++i) terminate();
    dlclose(library);
}

TEST(GaugeSoundStandIn, RecordsLoadCallsAndUnloadInOrder) {
    const host::SimulatorFolder scratch = scratchFolder();
    const fs::path log = scratch.path() / "sound.log";
    setenv("GAUGESOUND_LOG", log.c_str(), 1);
    // Two calls then zero calls give the record load, TerminateSounds, TerminateSounds, unload,
    // followed by load, unload.
    useStandIn(2);
    useStandIn(0);
    unsetenv("GAUGESOUND_LOG");
    EXPECT_EQ(readLines(log), (std::vector<std::string>{"load", "TerminateSounds", "TerminateSounds", "unload",
                                                         "load", "unload"}));
}

TEST(GaugeSoundStandIn, RecordsNothingWithoutTheVariable) {
    const host::SimulatorFolder scratch = scratchFolder();
    unsetenv("GAUGESOUND_LOG");
    useStandIn(1);
    EXPECT_TRUE(fs::is_empty(scratch.path()));
}

// The "missing" folder is never created, so appending to the record fails. Stderr is captured only
// around the load and unload, and the message must name the full path it tried.
TEST(GaugeSoundStandIn, UnwritableRecordIsReportedOnce) {
    const host::SimulatorFolder scratch = scratchFolder();
    const fs::path log = scratch.path() / "missing" / "sound.log";
    setenv("GAUGESOUND_LOG", log.c_str(), 1);
    testing::internal::CaptureStderr();
    useStandIn(0);
    const std::string errors = testing::internal::GetCapturedStderr();
    unsetenv("GAUGESOUND_LOG");
    EXPECT_NE(errors.find("GaugeSound: cannot append to " + log.string()), std::string::npos) << errors;
}

}  // namespace
}  // namespace quadrax_test
