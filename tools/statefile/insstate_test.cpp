// insstate run as a program on files in a folder of the test's own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ins/persist/state_record.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using Json = nlohmann::ordered_json;

// Each test gets a fresh folder from mkdtemp, which fills in the XXXXXX of the pattern in place.
// TearDown deletes the folder along with everything insstate wrote there.
class InsstateTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "insstateXXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs insstate with the words; its exit status, and its output in `out`.
    int run(const std::string& words) {
        // Standard output and standard error both go to out.txt, so `out` holds whatever insstate
        // printed on either.
        const std::string command = std::string(INSSTATE_PROGRAM) + " " + words + " >" + path("out.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(path("out.txt"));
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A run ended by a signal reports -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    Bytes read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Encodes a whole record, then cuts it or zero-pads it to `size` bytes. kRecordSize - 1 makes
    // a file that a load finds too short.
    void write(const std::string& name, const ins::RetainedState& state, std::size_t size) const {
        Bytes record(ins::state_layout::kRecordSize);
        ins::encodeStateRecord(state, record.data());
        record.resize(size);
        std::ofstream(path(name), std::ios::binary).write(reinterpret_cast<const char*>(record.data()),
                                                          static_cast<std::streamsize>(record.size()));
    }

    std::string out;
    fs::path dir_;
};

// Covers default, its refusal to overwrite without --force, and both forms of show on the default
// record.
TEST_F(InsstateTest, DefaultWritesTheFirstLoadsRecordAndShowPrintsIt) {
    const std::string file = path("default.isd");
    ASSERT_EQ(run("default " + file), 0) << out;
    Bytes expected(ins::state_layout::kRecordSize);
    ins::encodeStateRecord(ins::defaultRetainedState(), expected.data());
    EXPECT_EQ(read("default.isd"), expected);

    // An existing file is only replaced on request.
    EXPECT_EQ(run("default " + file), 2);
    EXPECT_NE(out.find("exists"), std::string::npos) << out;
    EXPECT_EQ(run("default " + file + " --force"), 0) << out;

    ASSERT_EQ(run("show " + file), 0) << out;
    EXPECT_NE(out.find("unit 3\n  position.latitude 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("  batteryVoltage 28\n"), std::string::npos) << out;
    ASSERT_EQ(run("show " + file + " --json"), 0) << out;
    const Json shown = Json::parse(out);
    EXPECT_EQ(shown["file"], file);
    EXPECT_EQ(shown["headerWord0"], 10);
    // Each unit: its number, then the fields in file order.
    const Json& unit2 = shown["units"][1];
    // ordered_json keeps insertion order, so the iterator walks the unit's keys as show wrote
    // them: "unit" first, then the fields.
    auto field = unit2.begin();
    EXPECT_EQ(field.key(), "unit");
    EXPECT_EQ(*field, 2);
    ++field;
    EXPECT_EQ(field.key(), "position.latitude");
    EXPECT_EQ(*field, 0);
    while (field != unit2.end() && field.key() != "batteryVoltage") ++field;
    ASSERT_NE(field, unit2.end()) << out;
    EXPECT_EQ(*field, 28.0);
    ++field;
    EXPECT_EQ(field.key(), "failureDrawUnit");
    EXPECT_EQ(*field, 0);
}

TEST_F(InsstateTest, SetWritesFieldsOfAUnitAndRefusesWhatDoesNotFit) {
    write("s.isd", ins::defaultRetainedState(), ins::state_layout::kRecordSize);
    const std::string file = path("s.isd");
    // Unit numbers count from 1, so unit 2 is units[1]. The nan triple checks that a non-finite
    // double can be set, and that JSON then shows it as the string "nan".
    ASSERT_EQ(run("set " + file + " 2 failureDrawUnit 500 3 dmeStations[9].longitude nan 1 dmeStationElevation[0] -1"),
              0)
        << out;
    const ins::RetainedState state = ins::decodeStateRecord(read("s.isd").data());
    EXPECT_EQ(state.units[1].failureDrawUnit, 500);
    EXPECT_TRUE(std::isnan(state.units[2].dmeStations[9].longitude));
    EXPECT_EQ(state.units[0].dmeStationElevation[0], -1);
    ASSERT_EQ(run("show " + file + " --json"), 0) << out;
    const Json shown = Json::parse(out);
    EXPECT_EQ(shown["units"][2]["dmeStations[9].longitude"], "nan");
    EXPECT_EQ(shown["units"][1]["failureDrawUnit"], 500);
    EXPECT_EQ(shown["units"][0]["dmeStationElevation[0]"], -1);

    // Each word list must be refused with status 2, leaving the file byte for byte as it was. Unit
    // 4 is out of range, "dimmer" names no field, 1.5 is not whole, 256 exceeds a uint8, and two
    // words are not a triple.
    const Bytes before = read("s.isd");
    for (const std::string words : {"4 dimmerLevel 1", "1 dimmer 1", "1 dimmerLevel 1.5", "1 dmeStationEntered[0] 256",
                                    "1 dimmerLevel"}) {
        EXPECT_EQ(run("set " + file + " " + words), 2) << words;
        EXPECT_EQ(read("s.isd"), before) << words;
    }
}

TEST_F(InsstateTest, CheckTellsWhatALoadWouldChange) {
    ins::RetainedState state = ins::defaultRetainedState();
    // Non-zero draws keep the good file free of "drawn anew" notes.
    for (ins::RetainedUnit& u : state.units) u.failureDrawUnit = u.failureDrawSteering = u.failureDrawFaulty = 5;
    write("good.isd", state, ins::state_layout::kRecordSize);
    EXPECT_EQ(run("check " + path("good.isd")), 0) << out;
    EXPECT_NE(out.find("a load takes the file as it is"), std::string::npos) << out;

    // These are three things a load would change or note: a dimmer level repaired to 4, an
    // infinite battery voltage repaired to 28, and a zero draw noted as drawn anew.
    state.units[1].dimmerLevel = 9;
    state.units[2].batteryVoltage = INFINITY;
    state.units[0].failureDrawFaulty = 0;
    write("bad.isd", state, ins::state_layout::kRecordSize);
    // Exit 1 means check found something. Each text line gives the stored value, the loaded value
    // and a note.
    EXPECT_EQ(run("check " + path("bad.isd")), 1) << out;
    EXPECT_NE(out.find("unit 2 dimmerLevel 9 -> 4: out of range"), std::string::npos) << out;
    EXPECT_NE(out.find("unit 3 batteryVoltage inf -> 28: out of range"), std::string::npos) << out;
    EXPECT_NE(out.find("unit 1 failureDrawFaulty 0 -> new draw: drawn anew"), std::string::npos) << out;
    EXPECT_EQ(run("check " + path("bad.isd") + " --json"), 1) << out;
    const Json checked = Json::parse(out);
    EXPECT_EQ(checked["loadsAsIs"], false);
    EXPECT_EQ(checked["size"], ins::state_layout::kRecordSize);
    // JSON findings carry the stored and loaded values as strings, with no change flag.
    const Json dimmer = {{"unit", 2}, {"field", "dimmerLevel"}, {"stored", "9"}, {"loaded", "4"}, {"note", "out of range"}};
    EXPECT_NE(std::find(checked["findings"].begin(), checked["findings"].end(), dimmer), checked["findings"].end())
        << out;

    // A file one byte short. check reports it with status 1, while show refuses it with 2, as
    // check does for a missing file.
    write("short.isd", state, ins::state_layout::kRecordSize - 1);
    EXPECT_EQ(run("check " + path("short.isd")), 1) << out;
    EXPECT_NE(out.find("size 1527: shorter than a record: a load reports code 8-82"), std::string::npos) << out;
    EXPECT_EQ(run("show " + path("short.isd")), 2) << out;
    EXPECT_EQ(run("check " + path("absent.isd")), 2) << out;
}

}  // namespace
