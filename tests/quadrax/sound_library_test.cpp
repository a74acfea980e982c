// The gauge's handling of the outside sound library, seen through the
// stand-in's record (GAUGESOUND_LOG) and the process's list of loaded
// libraries. The module looks for the library in the working directory.
#include <climits>
#include <chrono>
#include <string>
#include <thread>

#include "platform/dynlib.h"
#include "tests/quadrax/quadrax_fixture.h"

namespace quadrax_test {
namespace {

constexpr int32_t PRE_INITIALIZE = PANEL_SERVICE_PRE_INITIALIZE;
constexpr int32_t PRE_UPDATE = PANEL_SERVICE_PRE_UPDATE;
constexpr int32_t PRE_KILL = PANEL_SERVICE_PRE_KILL;
const std::vector<std::string> ONE_CYCLE = {"load", "TerminateSounds", "unload"};

class SoundLibrary : public QuadraxModule {
protected:
    void SetUp() override {
        QuadraxModule::SetUp();
        log_ = scratch_.path() / "gaugesound.log";
        setenv("GAUGESOUND_LOG", log_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("GAUGESOUND_LOG");
        QuadraxModule::TearDown();
    }

    static void install(const fs::path& library) {
        fs::copy_file(library, "GaugeSound.so", fs::copy_options::overwrite_existing);
    }
    static void installStandIn() { install(fs::path(GAUGES_DIR) / "GaugeSound.so"); }

    // Whether the process has the library loaded, without keeping it so.
    static bool loaded() {
        void* handle = dlopen("./GaugeSound.so", RTLD_NOW | RTLD_NOLOAD);
        if (handle != nullptr) dlclose(handle);
        return handle != nullptr;
    }

    std::vector<std::string> record() const { return readLines(log_); }

    host::SimulatorFolder scratch_ = scratchFolder();
    fs::path log_;
};

TEST_F(SoundLibrary, LoadedAtPreInitialiseAndTerminatedAndReleasedAtPreKill) {
    installStandIn();
    for (int32_t other : {0, 1, 2, 3, 5, 7, 8, 9, 10, 11, 13, 14, 15}) service(other);
    EXPECT_FALSE(loaded()) << "only services 4, 6 and 12 touch the library";

    service(PRE_INITIALIZE);
    EXPECT_TRUE(loaded());
    for (int frame = 0; frame < 3; ++frame) service(PRE_UPDATE);
    service(PANEL_SERVICE_DISCONNECT);
    EXPECT_TRUE(loaded());
    EXPECT_EQ(record(), std::vector<std::string>{"load"});

    service(PRE_KILL);
    EXPECT_EQ(record(), ONE_CYCLE);
    EXPECT_FALSE(loaded());

    // The released handle is not kept: installing the gauge again loads anew.
    service(PRE_INITIALIZE);
    EXPECT_TRUE(loaded());
    service(PRE_KILL);
    EXPECT_FALSE(loaded());
}

// Every sequence loads as often as it releases and tells the library to stop
// once per pre-kill.
TEST_F(SoundLibrary, LoadsAndReleasesBalanceOverSequences) {
    struct Case {
        const char* what;
        std::vector<int32_t> services;
        std::vector<std::string> record;
    };
    const std::vector<std::string> twoCycles = {"load", "TerminateSounds", "unload",
                                                "load", "TerminateSounds", "unload"};
    const Case cases[] = {
        {"installed twice, one after the other",
         {PRE_INITIALIZE, PRE_UPDATE, PRE_KILL, PRE_INITIALIZE, PRE_UPDATE, PRE_KILL}, twoCycles},
        {"two instances removed together",
         {PRE_INITIALIZE, PRE_INITIALIZE, PRE_UPDATE, PRE_UPDATE, PRE_KILL, PRE_KILL}, twoCycles},
        {"pre-kill without pre-initialise", {PRE_KILL}, ONE_CYCLE},
    };
    installStandIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(log_);
        for (int32_t s : c.services) service(s);
        EXPECT_EQ(record(), c.record);
        EXPECT_FALSE(loaded());
    }
}

TEST_F(SoundLibrary, AbsentLibraryIsTolerated) {
    for (int32_t s : {2, 3, PRE_INITIALIZE, 14, PRE_UPDATE, PRE_UPDATE, 15, PRE_KILL}) service(s);
    gauge->mouse_rect[6].callback(gauge, MOUSE_LEFTSINGLE);
    EXPECT_EQ(sentEvents.size(), 4u) << "the gauge works as usual";
    EXPECT_FALSE(loaded());
    EXPECT_FALSE(fs::exists(log_));
}

// Missing when the gauge was installed, the library put in the simulator's
// folder later is loaded during the frames within about a second, once, and
// released at pre-kill.
TEST_F(SoundLibrary, LibraryPutInTheFolderLaterIsLoadedByTheFrames) {
    service(PRE_INITIALIZE);
    service(PRE_UPDATE);
    installStandIn();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!loaded() && std::chrono::steady_clock::now() < deadline) {
        service(PRE_UPDATE);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(loaded());
    for (int frame = 0; frame < 3; ++frame) service(PRE_UPDATE);
    service(PRE_KILL);
    EXPECT_EQ(record(), ONE_CYCLE);
    EXPECT_FALSE(loaded());
}

// A library that someone else loaded is used but not released: the gauge
// releases only a load of its own.
TEST_F(SoundLibrary, LibraryLoadedElsewhereIsNotReleased) {
    service(PRE_INITIALIZE);  // not there yet
    installStandIn();
    void* elsewhere = dlopen("./GaugeSound.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(elsewhere, nullptr) << dlerror();
    service(PRE_UPDATE);
    service(PRE_KILL);
    EXPECT_EQ(record(), (std::vector<std::string>{"load", "TerminateSounds"}));
    EXPECT_TRUE(loaded());
    dlclose(elsewhere);
    EXPECT_EQ(record(), ONE_CYCLE);
}

// The lookup the gauge makes at every update keeps its last answer only while
// the process has loaded and unloaded nothing: a library loaded after a miss
// is found, and one unloaded after a hit is no longer reported.
TEST_F(SoundLibrary, LookupFollowsLoadsAndUnloads) {
    installStandIn();
    EXPECT_EQ(platform::findLoadedLibrary("GaugeSound"), nullptr);
    EXPECT_EQ(platform::findLoadedLibrary("GaugeSound"), nullptr);
    void* elsewhere = dlopen("./GaugeSound.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(elsewhere, nullptr) << dlerror();
    EXPECT_EQ(platform::findLoadedLibrary("GaugeSound"), elsewhere);
    EXPECT_EQ(platform::findLoadedLibrary("GaugeSound"), elsewhere);
    dlclose(elsewhere);
    EXPECT_FALSE(loaded());
    EXPECT_EQ(platform::findLoadedLibrary("GaugeSound"), nullptr);
}

// The frames' cheap look sees the file in the working directory only, and a
// name too long for a path is simply not there.
TEST_F(SoundLibrary, FolderLookFindsTheFileInTheWorkingDirectory) {
    EXPECT_FALSE(platform::libraryInSimulatorFolder("GaugeSound"));
    installStandIn();
    EXPECT_TRUE(platform::libraryInSimulatorFolder("GaugeSound"));
    EXPECT_FALSE(platform::libraryInSimulatorFolder("GaugeSoundX"));
    EXPECT_FALSE(platform::libraryInSimulatorFolder(std::string(PATH_MAX, 'a').c_str()));
    EXPECT_FALSE(loaded()) << "looking loads nothing";
}

TEST_F(SoundLibrary, LibraryWithoutTerminateSoundsIsOnlyReleased) {
    install(fs::path(MUTE_SOUND_DIR) / "GaugeSound.so");
    service(PRE_INITIALIZE);
    service(PRE_UPDATE);
    EXPECT_TRUE(loaded());
    service(PRE_KILL);
    EXPECT_FALSE(loaded());
}

}  // namespace
}  // namespace quadrax_test
