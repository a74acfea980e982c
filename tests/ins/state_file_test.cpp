// The state file: its name, the record's bytes, loading with every failure
// code, saving that never destroys the previous file, and files that were
// damaged or written by something else.
#include "ins/persist/state_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ins/nav/random_source.h"
#include "ins/persist/state_record.h"
#include "ins/unit/code_store.h"
#include "ins/unit/unit_record.h"
#include "sim_folder.h"
#include "unit_fixture.h"

namespace ins {
namespace {

namespace L = state_layout;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
const char* const kDefaultFile = "./orva/default.isd";

using Bytes = std::vector<uint8_t>;

Bytes encode(const RetainedState& state) {
    Bytes record(L::kRecordSize);
    encodeStateRecord(state, record.data());
    return record;
}

// A record with something in every field of every unit.
RetainedState busyState() {
    RetainedState state = defaultRetainedState();
    state.headerWord1 = 10;
    for (int32_t i = 0; i < 3; ++i) {
        RetainedUnit& u = state.units[i];
        u.position = {51.4775 + i, -0.4614 - i};
        u.dimmerLevel = 1 + i;
        u.waypointSelector = 7 - i;
        u.dataSelector = 2 + i;
        u.legSwitchManual = i % 2;
        for (int32_t s = 0; s < 10; ++s) {
            u.dmeStations[s] = {-33.9 + s, 151.2 - s};
            u.dmeStationElevation[s] = static_cast<int8_t>(s + i);
            u.dmeStationEntered[s] = static_cast<uint8_t>(s % 2);
        }
        u.operatingSeconds = 123456 + i;
        u.batteryVoltage = 24.25 - i;
        u.failureDrawUnit = 500 + i;
        u.failureDrawSteering = 17 + i;
        u.failureDrawFaulty = 999 - i;
        u.lastNavDuration = 7200 + i;
    }
    return state;
}

// Every retained value of a unit is one the unit can work with.
void expectInRange(const UnitRecord& u) {
    SCOPED_TRACE(::testing::Message() << "unit " << u.unitNumber);
    EXPECT_TRUE(validPosition(u.inertialPosition));
    EXPECT_TRUE(validPosition(u.storedPosition));
    EXPECT_TRUE(validPosition(u.presentPosition));
    EXPECT_TRUE(validPosition(u.waypoints[0]));
    EXPECT_TRUE(u.dimmerLevel >= 0 && u.dimmerLevel <= 4) << u.dimmerLevel;
    EXPECT_TRUE(u.waypointSelector >= 0 && u.waypointSelector <= 9) << u.waypointSelector;
    EXPECT_TRUE(u.dataSelector >= 0 && u.dataSelector <= 7) << u.dataSelector;
    EXPECT_TRUE(u.legSwitchManual == 0 || u.legSwitchManual == 1) << u.legSwitchManual;
    for (int32_t s = 0; s < kWaypointCount; ++s) {
        EXPECT_TRUE(validPosition(u.dmeStations[s])) << "station " << s;
        EXPECT_TRUE(u.dmeStationElevation[s] >= 0 && u.dmeStationElevation[s] <= 15) << "station " << s;
        EXPECT_LE(u.dmeStationEntered[s], 1) << "station " << s;
    }
    EXPECT_GE(u.operatingSeconds, 0);
    EXPECT_TRUE(u.batteryVoltage >= 0.0 && u.batteryVoltage <= 28.0) << u.batteryVoltage;
    for (int32_t draw : {u.failureDrawUnit, u.failureDrawSteering, u.failureDrawFaulty})
        EXPECT_TRUE(draw >= 0 && draw <= 999) << draw;
    EXPECT_GE(u.lastNavDuration, 0);
}

class StateFileTest : public fake::UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        fake::fileFault = FILE_FAULT_NONE;
        seedRandomSources(7);
    }
    void TearDown() override {
        fake::fileFault = FILE_FAULT_NONE;
        UnitFixture::TearDown();
    }

    // A fresh module run: the module as at load, handed the host's services
    // again, with the default name.
    static void reloadModule() {
        ImportTableRecord* hostImports = frameState.moduleImports;
        resetModuleState();
        frameState.moduleImports = hostImports;
        setStateFileName(nullptr);
    }

    static bool allUnitsHold(int32_t group, int32_t code) {
        for (const UnitRecord& u : units)
            if (findCodeClass(u, group, code) != kCodeEnded) return false;
        return true;
    }

    SimFolder folder;
};

TEST(StateFileName, PlainParametersNameTheirOwnFileAndAnyOtherKeepsTheDefault) {
    const std::string longest(244, 'a');
    const std::string tooLong = longest + "b";
    struct Case {
        const char* parameter;
        std::string name;
    };
    const Case cases[] = {
        {nullptr, "./orva/default.isd"},
        {"", "./orva/default.isd"},
        {"route7", "./orva/route7.Isd"},
        {"B747 KLM", "./orva/B747 KLM.Isd"},
        {"../route7", "./orva/default.isd"},
        {"a..b", "./orva/default.isd"},
        {"sub/route7", "./orva/default.isd"},
        {"sub\\route7", "./orva/default.isd"},
        {"c:route7", "./orva/default.isd"},
        {longest.c_str(), "./orva/" + longest + ".Isd"},
        {tooLong.c_str(), "./orva/default.isd"},  // too long for the buffer: refused
    };
    for (const Case& c : cases) {
        setStateFileName("stale");
        setStateFileName(c.parameter);
        EXPECT_EQ(std::string(stateFileState.stateFileName), c.name) << (c.parameter ? c.parameter : "(none)");
    }
}

TEST(StateRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    RetainedState state{};
    state.headerWord0 = 10;
    state.headerWord1 = 0x01020304;
    RetainedUnit& u3 = state.units[2];
    u3.position = {1.0, -2.0};
    u3.dimmerLevel = 4;
    u3.dmeStations[9] = {0.5, 0.0};
    u3.dmeStationElevation[0] = -1;
    u3.dmeStationEntered[9] = 1;
    u3.batteryVoltage = 28.0;
    u3.lastNavDuration = -2;
    const Bytes record = encode(state);

    const std::size_t u = 936;  // unit 3's block
    struct Case {
        std::size_t offset;
        Bytes bytes;
    };
    const Case cases[] = {
        {0, {10, 0, 0, 0}},
        {4, {4, 3, 2, 1}},
        {u + 0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},        // 1.0
        {u + 8, {0, 0, 0, 0, 0, 0, 0x00, 0xC0}},        // -2.0
        {u + 16, {4, 0, 0, 0}},
        {u + 32 + 9 * 16, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},  // 0.5
        {u + 192, {0xFF}},
        {u + 202 + 9, {1}},
        {u + 216, {0, 0, 0, 0, 0, 0, 0x3C, 0x40}},      // 28.0
        {u + 236, {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    Bytes rest = record;
    for (const Case& c : cases) {
        const Bytes at(record.begin() + static_cast<std::ptrdiff_t>(c.offset),
                       record.begin() + static_cast<std::ptrdiff_t>(c.offset + c.bytes.size()));
        EXPECT_EQ(at, c.bytes) << "offset " << c.offset;
        std::memset(rest.data() + c.offset, 0, c.bytes.size());
    }
    // Everything else, the reserved areas included, is zero.
    EXPECT_EQ(rest, Bytes(L::kRecordSize, 0));
}

TEST_F(StateFileTest, FirstLoadWithoutAFileCreatesTheDefaultRecordAndLoadsIt) {
    setStateFileName(nullptr);
    EXPECT_EQ(loadState(), 0);
    const Bytes file = SimFolder::read(kDefaultFile);
    EXPECT_EQ(file, encode(defaultRetainedState()));
    EXPECT_FALSE(std::filesystem::exists("./orva/default.isd.tmp"));
    for (const UnitRecord& u : units) {
        EXPECT_EQ(u.batteryVoltage, 28.0);
        EXPECT_EQ(u.inertialPosition.latitude, 0.0);
        EXPECT_EQ(u.inertialPosition.longitude, 0.0);
        EXPECT_EQ(u.dimmerLevel, 0);
        EXPECT_EQ(u.dataSelector, 0);
        EXPECT_EQ(u.waypointSelector, 0);
        EXPECT_EQ(u.stateHeaderWord0, 10);
        EXPECT_EQ(u.stateHeaderWord1, 10);
        // The stored draws of 0 were drawn anew.
        EXPECT_NE(u.failureDrawUnit + u.failureDrawSteering + u.failureDrawFaulty, 0);
        EXPECT_EQ(findCodeClass(u, 8, 81), 0);
    }
}

TEST_F(StateFileTest, UnitsSurviveSaveAndLoadByteForByte) {
    const Bytes written = encode(busyState());
    SimFolder::write(kDefaultFile, written);
    setStateFileName(nullptr);
    ASSERT_EQ(loadState(), 0);
    const RetainedState expected = busyState();
    for (int32_t i = 0; i < 3; ++i) {
        const UnitRecord& u = units[i];
        const RetainedUnit& e = expected.units[i];
        EXPECT_EQ(u.storedPosition.latitude, e.position.latitude);
        EXPECT_EQ(u.presentPosition.longitude, e.position.longitude);
        EXPECT_EQ(u.waypoints[0].latitude, e.position.latitude);
        EXPECT_EQ(u.dimmerLevel, e.dimmerLevel);
        EXPECT_EQ(u.dmeStations[4].longitude, e.dmeStations[4].longitude);
        EXPECT_EQ(u.failureDrawSteering, e.failureDrawSteering);
        EXPECT_EQ(u.lastNavDuration, e.lastNavDuration);
    }

    // Another module run saves what this one loaded: the same bytes.
    ASSERT_EQ(saveState(), 0);
    reloadModule();
    ASSERT_EQ(loadState(), 0);
    ASSERT_EQ(saveState(), 0);
    EXPECT_EQ(SimFolder::read(kDefaultFile), written);
}

TEST_F(StateFileTest, ShortFileReportsCode82AndIsNeverOverwritten) {
    Bytes shortFile = encode(busyState());
    shortFile.pop_back();
    SimFolder::write(kDefaultFile, shortFile);
    units[1].batteryVoltage = 3.0;
    setStateFileName(nullptr);
    EXPECT_EQ(loadState(), 1);
    EXPECT_TRUE(allUnitsHold(8, 82));
    EXPECT_EQ(stateFileState.stateFileFailed, 1);
    for (const UnitRecord& u : units) {
        EXPECT_EQ(u.batteryVoltage, 28.0);
        EXPECT_EQ(u.dimmerLevel, 0);  // nothing of the short record is taken
    }
    EXPECT_EQ(saveState(), 0);
    EXPECT_EQ(SimFolder::read(kDefaultFile), shortFile);
}

TEST_F(StateFileTest, StoredDrawOfZeroIsDrawnAnewAtEveryLoad) {
    RetainedState state = busyState();
    state.units[0].failureDrawUnit = 0;
    SimFolder::write(kDefaultFile, encode(state));
    std::vector<int32_t> draws;
    for (uint32_t seed : {1u, 2u, 3u}) {
        reloadModule();
        seedRandomSources(seed);
        ASSERT_EQ(loadState(), 0);
        draws.push_back(units[0].failureDrawUnit);
        EXPECT_EQ(units[0].failureDrawSteering, 17);  // a stored draw is kept
    }
    EXPECT_FALSE(draws[0] == draws[1] && draws[1] == draws[2]);
}

TEST_F(StateFileTest, MissingFolderReportsCode81AndCreatesNothing) {
    std::filesystem::remove("orva");
    setStateFileName(nullptr);
    EXPECT_EQ(loadState(), 1);
    EXPECT_TRUE(allUnitsHold(8, 81));
    EXPECT_EQ(stateFileState.stateFileFailed, 1);
    EXPECT_EQ(saveState(), 0);
    EXPECT_FALSE(std::filesystem::exists("orva"));
}

TEST_F(StateFileTest, FolderInTheFilesPlaceCannotBeOpened) {
    std::filesystem::create_directory(kDefaultFile);
    setStateFileName(nullptr);
    EXPECT_EQ(loadState(), 1);
    EXPECT_TRUE(allUnitsHold(8, 81));
    EXPECT_EQ(saveState(), 0);
    EXPECT_TRUE(std::filesystem::is_directory(kDefaultFile));
}

// A save that cannot complete stores its code and leaves the previous file
// readable and unchanged, with no temporary file beside it.
TEST_F(StateFileTest, FailedSaveKeepsThePreviousFile) {
    struct Case {
        int32_t fault;
        int32_t code;
    };
    for (const Case c : {Case{FILE_FAULT_CREATE, 81}, Case{FILE_FAULT_WRITE, 83}}) {
        SCOPED_TRACE(::testing::Message() << "fault " << c.fault);
        const Bytes previous = encode(busyState());
        SimFolder::write(kDefaultFile, previous);
        reloadModule();
        ASSERT_EQ(loadState(), 0);
        units[0].dimmerLevel = 0;
        fake::fileFault = c.fault;
        EXPECT_EQ(saveState(), 1);
        fake::fileFault = FILE_FAULT_NONE;
        EXPECT_TRUE(allUnitsHold(8, c.code));
        EXPECT_EQ(stateFileState.stateFileFailed, 1);
        EXPECT_EQ(SimFolder::read(kDefaultFile), previous);
        EXPECT_FALSE(std::filesystem::exists("./orva/default.isd.tmp"));
    }
}

TEST_F(StateFileTest, DefaultRecordThatCannotBeWrittenReportsCode80) {
    fake::fileFault = FILE_FAULT_WRITE;
    setStateFileName(nullptr);
    EXPECT_EQ(loadState(), 1);
    EXPECT_TRUE(allUnitsHold(8, 80));
    EXPECT_EQ(stateFileState.stateFileFailed, 1);
    EXPECT_FALSE(std::filesystem::exists(kDefaultFile));
}

// A real read-only folder. The superuser writes anywhere, so for the test it
// checks permissions as another user (the file-system user id of this thread).
TEST_F(StateFileTest, SaveIntoAReadOnlyFolderKeepsThePreviousFile) {
    const Bytes previous = encode(busyState());
    SimFolder::write(kDefaultFile, previous);
    reloadModule();
    ASSERT_EQ(loadState(), 0);
    std::filesystem::permissions("orva", std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                             std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    const bool asOther = ::geteuid() == 0;
    if (asOther) ::setfsuid(65534);
    const int32_t result = saveState();
    if (asOther) ::setfsuid(0);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(allUnitsHold(8, 81));
    EXPECT_EQ(SimFolder::read(kDefaultFile), previous);
}

// Something other than a regular file at the state file's name or at its
// temporary file's name: a FIFO (whose open would wait for a peer), a socket,
// a device (through a link, as a user might leave one) or a folder. Each is
// refused as a file that cannot be opened (8-81), left where it is, and never
// waited on; nothing is saved over the previous file.
enum class Special { Fifo, Socket, Device, Folder };

const char* nameOf(Special kind) {
    switch (kind) {
    case Special::Fifo: return "FIFO";
    case Special::Socket: return "socket";
    case Special::Device: return "device";
    case Special::Folder: return "folder";
    }
    return "?";
}

void makeSpecial(Special kind, const std::string& path) {
    switch (kind) {
    case Special::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Special::Socket: {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(fd);
        break;
    }
    case Special::Device: std::filesystem::create_symlink("/dev/zero", path); break;
    case Special::Folder: std::filesystem::create_directory(path); break;
    }
}

bool stillThere(Special kind, const std::string& path) {
    namespace fs = std::filesystem;
    switch (kind) {
    case Special::Fifo: return fs::is_fifo(fs::symlink_status(path));
    case Special::Socket: return fs::is_socket(fs::symlink_status(path));
    case Special::Device: return fs::is_symlink(fs::symlink_status(path)) && fs::is_character_file(path);
    case Special::Folder: return fs::is_directory(fs::symlink_status(path));
    }
    return false;
}

// Runs a load or a save; one that waits on a FIFO is let go after a few
// seconds (the other end opened) and reported as -1.
template <typename Operation>
int32_t withinSeconds(Operation operation, const std::string& fifo) {
    std::packaged_task<int32_t()> task(operation);
    std::future<int32_t> result = task.get_future();
    std::thread worker(std::move(task));
    const bool done = result.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!done) {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        result.wait();
        if (fd >= 0) ::close(fd);
    }
    worker.join();
    return done ? result.get() : -1;
}

TEST_F(StateFileTest, SpecialFilesAreNeitherReadNorWrittenNorWaitedOn) {
    const std::string temp = std::string(kDefaultFile) + ".tmp";
    for (Special kind : {Special::Fifo, Special::Socket, Special::Device, Special::Folder}) {
        SCOPED_TRACE(nameOf(kind));
        // At the state file's name when the module loads (a folder there has
        // a test of its own above).
        if (kind != Special::Folder) {
            reloadModule();
            makeSpecial(kind, kDefaultFile);
            EXPECT_EQ(withinSeconds(loadState, kDefaultFile), 1);
            EXPECT_TRUE(allUnitsHold(8, 81));
            EXPECT_EQ(saveState(), 0);  // nothing more is tried
            EXPECT_TRUE(stillThere(kind, kDefaultFile));
            std::filesystem::remove_all(kDefaultFile);
        }
        // At either name when the module saves after a good load.
        for (const std::string& at : {temp, std::string(kDefaultFile)}) {
            SCOPED_TRACE(at);
            const Bytes previous = encode(busyState());
            SimFolder::write(kDefaultFile, previous);
            reloadModule();
            ASSERT_EQ(loadState(), 0);
            if (at == kDefaultFile) std::filesystem::remove(kDefaultFile);
            makeSpecial(kind, at);
            EXPECT_EQ(withinSeconds(saveState, at), 1);
            EXPECT_TRUE(allUnitsHold(8, 81));
            EXPECT_TRUE(stillThere(kind, at));
            if (at == temp) EXPECT_EQ(SimFolder::read(kDefaultFile), previous);
            std::filesystem::remove_all(at);
        }
    }
}

// A state file the module could not read or will not keep stays known to the
// crew: its code is stored again when a unit starts (the STANDBY entry empties
// the groups), so WARNING lights and TEST shows it; and again at the next
// start while the failure stands.
TEST_F(StateFileTest, AFailedStateFileShowsWhenAUnitStarts) {
    Bytes shortFile = encode(busyState());
    shortFile.pop_back();
    SimFolder::write(kDefaultFile, shortFile);
    setStateFileName(nullptr);
    ASSERT_EQ(loadState(), 1);
    UnitRecord& unit = units[0];
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        clearAllCodes(unit);  // the power-off reset
        clearCodesAtStandby(unit);
        EXPECT_EQ(findCodeClass(unit, 8, 82), kCodeEnded);
        EXPECT_EQ(unit.warningLamp, 1);
        EXPECT_EQ(unit.codeGroupShown, 8);
    }
    // A unit of a module run whose file was read starts clean.
    reloadModule();
    SimFolder::write(kDefaultFile, encode(busyState()));
    ASSERT_EQ(loadState(), 0);
    clearCodesAtStandby(units[0]);
    EXPECT_EQ(units[0].warningLamp, 0);
}

// Damaged and foreign files: whatever a record holds, the units end up with
// values in range. Each case changes one field of a good record.
TEST_F(StateFileTest, OutOfRangeValuesAreBroughtIntoRange) {
    struct Case {
        const char* name;
        void (*damage)(RetainedUnit&);
        void (*check)(const UnitRecord&);
    };
    const Case cases[] = {
        {"huge selectors",
         [](RetainedUnit& u) { u.dimmerLevel = u.waypointSelector = u.dataSelector = u.legSwitchManual = 0x7FFFFFFF; },
         [](const UnitRecord& u) {
             EXPECT_EQ(u.dimmerLevel, 4);
             EXPECT_EQ(u.waypointSelector, 9);
             EXPECT_EQ(u.dataSelector, 7);
             EXPECT_EQ(u.legSwitchManual, 1);
         }},
        {"negative selectors",
         [](RetainedUnit& u) { u.dimmerLevel = u.waypointSelector = u.dataSelector = u.legSwitchManual = -5; },
         [](const UnitRecord& u) {
             EXPECT_EQ(u.dimmerLevel + u.waypointSelector + u.dataSelector + u.legSwitchManual, 0);
         }},
        {"NaN position", [](RetainedUnit& u) { u.position.latitude = kNaN; },
         [](const UnitRecord& u) {
             EXPECT_EQ(u.inertialPosition.latitude, 0.0);
             EXPECT_EQ(u.inertialPosition.longitude, 0.0);
         }},
        {"position off the globe", [](RetainedUnit& u) { u.position.longitude = 180.5; },
         [](const UnitRecord& u) { EXPECT_EQ(u.storedPosition.longitude, 0.0); }},
        {"infinite station", [](RetainedUnit& u) { u.dmeStations[3].longitude = -kInf; },
         [](const UnitRecord& u) {
             EXPECT_EQ(u.dmeStations[3].longitude, 0.0);
             EXPECT_EQ(u.dmeStationEntered[3], 0);  // never used for updating
             EXPECT_EQ(u.dmeStationEntered[5], 1);
         }},
        {"elevations and flags",
         [](RetainedUnit& u) {
             u.dmeStationElevation[2] = -100;
             u.dmeStationElevation[4] = 100;
             u.dmeStationEntered[2] = 200;
         },
         [](const UnitRecord& u) {
             EXPECT_EQ(u.dmeStationElevation[2], 0);
             EXPECT_EQ(u.dmeStationElevation[4], 15);
             EXPECT_EQ(u.dmeStationEntered[2], 1);
         }},
        {"infinite battery", [](RetainedUnit& u) { u.batteryVoltage = kInf; },
         [](const UnitRecord& u) { EXPECT_EQ(u.batteryVoltage, 28.0); }},
        {"negative battery", [](RetainedUnit& u) { u.batteryVoltage = -0.5; },
         [](const UnitRecord& u) { EXPECT_EQ(u.batteryVoltage, 28.0); }},
        {"negative times",
         [](RetainedUnit& u) {
             u.operatingSeconds = -1;
             u.lastNavDuration = -2147483647 - 1;
         },
         [](const UnitRecord& u) {
             EXPECT_EQ(u.operatingSeconds, 0);
             EXPECT_EQ(u.lastNavDuration, 0);
         }},
        {"draws out of range",
         [](RetainedUnit& u) {
             u.failureDrawUnit = 1000;
             u.failureDrawSteering = -3;
         },
         [](const UnitRecord& u) {
             EXPECT_TRUE(u.failureDrawUnit >= 0 && u.failureDrawUnit <= 999);
             EXPECT_TRUE(u.failureDrawSteering >= 0 && u.failureDrawSteering <= 999);
             EXPECT_EQ(u.failureDrawFaulty, 998);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RetainedState state = busyState();
        c.damage(state.units[1]);
        SimFolder::write(kDefaultFile, encode(state));
        reloadModule();
        EXPECT_EQ(loadState(), 0);
        c.check(units[1]);
        for (const UnitRecord& u : units) expectInRange(u);
        EXPECT_EQ(units[0].dimmerLevel, 1);  // the other units are untouched
        EXPECT_EQ(units[2].batteryVoltage, 22.25);
    }
}

// Random bytes, random damage to a good record, and random lengths: loading
// never crashes and leaves every unit in range.
TEST_F(StateFileTest, RandomFilesLoadIntoValuesInRange) {
    std::mt19937 random(20261214);
    const Bytes good = encode(busyState());
    for (int round = 0; round < 200; ++round) {
        Bytes file = good;
        if (round % 2 == 0) {
            for (uint8_t& b : file) b = static_cast<uint8_t>(random());
        } else {
            for (int k = 0; k < 40; ++k) file[random() % file.size()] = static_cast<uint8_t>(random());
        }
        if (round % 7 == 0) file.resize(random() % (file.size() + 200));
        SimFolder::write(kDefaultFile, file);
        reloadModule();
        const int32_t result = loadState();
        ASSERT_EQ(result, file.size() < L::kRecordSize ? 1 : 0) << "round " << round;
        for (const UnitRecord& u : units) expectInRange(u);
        if (::testing::Test::HasFailure()) FAIL() << "round " << round;
    }
}

}  // namespace
}  // namespace ins
