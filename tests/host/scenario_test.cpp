// The scenario runner's verdicts and messages: malformed files stop before
// anything runs, failed expectations name their line with expected and
// actual values, host errors stop the run, and nothing a scenario changes in
// the process outlives it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "host/scenario.h"
#include "host/scenario/commands.h"

namespace {

namespace fs = std::filesystem;

// Gives each test its own scratch folder holding the scenario file t.scn and an "out" folder, and
// keeps the last run's printed output so tests can compare it whole.
class ScenarioRunner : public ::testing::Test {
protected:
    // The folder is named by test and process, so two tests, or two processes running the same
    // test, never write into one folder.
    void SetUp() override {
        // Named by process too: other builds may run the same test at once.
        dir_ = fs::temp_directory_path() /
               ("scenario_test_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // Clears what a crashed earlier run with the same name and process number could have left,
        // since several tests check that a file is absent afterwards.
        fs::remove_all(dir_);
        // Every run uses dir_/out as its output folder, so the scenario's pictures, state files
        // and simroot folders land there and can be checked afterwards.
        fs::create_directories(dir_ / "out");
    }
    // Removes the folder and everything the run wrote into it.
    void TearDown() override { fs::remove_all(dir_); }

    // Runs `text` as t.scn; returns the exit code and keeps the output.
    int run(const std::string& text, const fs::path& gauges = {}) {
        // Each call overwrites t.scn, so one test may call run() several times, and at() keeps
        // naming the same file.
        fs::path file = dir_ / "t.scn";
        std::ofstream(file) << text;
        std::ostringstream out;
        host::ScenarioOptions options;
        // With no gauges folder given, the scratch folder stands in, which is enough for scripts
        // that load no module; tests that place gauges pass GAUGES_DIR.
        options.gaugesDir = gauges.empty() ? dir_ : gauges;
        options.outputDir = dir_ / "out";
        // The codes these tests expect: 0 when every expectation held, 1 when some failed but the
        // run finished, 2 when the file is malformed or unreadable or a host error stopped the
        // run.
        int code = host::runScenario(file, options, out);
        // Kept whole so tests can compare it exactly, including the final summary line and the
        // order of the messages.
        output_ = out.str();
        return code;
    }
    // Builds the "path:line: " prefix that starts every message tied to a script line; for example
    // at(3) ends in "t.scn:3: ".
    std::string at(int line) const { return (dir_ / "t.scn").string() + ":" + std::to_string(line) + ": "; }

    fs::path dir_;
    std::string output_;
};

// One malformed script, the line the runner must blame and a part of its message.
struct MalformedCase {
    const char* script;
    int line;
    // Only a substring; the test looks for it after the location prefix, so messages may carry
    // more words around it.
    const char* message;
};

TEST_F(ScenarioRunner, MalformedLinesStopWithFileLineAndWhatIsWrong) {
    // Besides bad syntax, the cases cover values out of range, paths leaving the output folder,
    // misplaced 'fps', includes that fail or nest too deep, and state-file fields that do not
    // exist.
    const MalformedCase cases[] = {
        {"clik QUADRAX 1 2\n", 1, "unknown command 'clik'"},
        {"# a comment\n\n  frames 2 # trailing comment\nrun\n", 4, "missing seconds"},
        {"click QUADRAX 10\n", 1, "missing y"},
        {"click QUADRAX 10 20 middle\n", 1, "unexpected 'middle'"},
        {"mouse QUADRAX 1 2 0x1G\n", 1, "expected mouse flags (a whole number), got '0x1G'"},
        {"expect frame QUADRAX AT 1 2 == three\n", 1, "expected value (a number), got 'three'"},
        {"expect frame QUADRAX 3 == 1\n", 1, "expected an element as AT X Y or #N, got '3'"},
        {"expect text CDU1 #4 < \"A\"\n", 1, "'<' cannot compare this"},
        {"expect text CDU1 #4 == ABC\n", 1, "expected text in quotes, got 'ABC'"},
        {"expect text CDU1 #4 == \"ABC\n", 1, "unterminated quoted text"},
        {"expect var latitude < 3 within 1\n", 1, "'within' goes only with == or !="},
        {"expect keys == 65964 66042:x\n", 1, "expected a key event as EVENT or EVENT:VALUE, got '66042:x'"},
        {"expect wobble QUADRAX #1 == 1\n", 1, "unknown expectation 'wobble'"},
        {"expect window 5 ajar\n", 1, "expected open or closed, got 'ajar'"},
        {"set altitude_ft 100\n", 1, "unknown quantity 'altitude_ft'"},
        {"panel a.cfg\nfps 30\n", 2, "'fps' must come before line 1"},
        {"picture QUADRAX ../x.png\n", 1, "must not leave the output folder"},
        {"simroot /tmp/x\n", 1, "must be a relative path inside the output folder"},
        {"fps 0\n", 1, "frames per second must be above 0"},
        {"seed 4294967296\n", 1, "seed 4294967296 is out of range"},
        {"click QUADRAX KEY_2\n", 1, "no point named 'KEY_2' for QUADRAX"},
        {"point CDU* LEFT_DISPLAY 40 20\nexpect text MSU1 LEFT_DISPLAY == \"1\"\n", 2,
         "no point named 'LEFT_DISPLAY' for MSU1"},
        {"expect frame CDU1 3LAMP == 1\n", 1, "expected an element as AT X Y or #N, got '3LAMP'"},
        {"include /dev/zero\n", 1, "cannot read the included file /dev/zero"},
        {"set altitude 1e308\n", 1, "altitude must be -1500 to 60000 feet"},
        {"set mach 0.8\nset altitude -2147483649\n", 2, "altitude must be -1500 to 60000 feet"},
        {"oat -1e10\n", 1, "oat must be -116.5 to 78 degrees C"},
        // Bytes that would drive the terminal are shown, not sent.
        {"clik\x1b[2J\r 1 2\n", 1, "unknown command 'clik\\x1B[2J'"},
        {"point CDU* 2KEY 1 2\n", 1, "a point name starts with a letter"},
        {"point CDU1 KEY_2 1 2\npoint CDU1 KEY_2 3 4\n", 2, "point CDU1 KEY_2 is already named at "},
        {"include none.points\n", 1, "cannot read the included file"},
        {"include t.scn\n", 1, "includes nested more than 8 deep"},
        {"fps 3\ninclude t.scn\n", 1, "'fps' cannot stand in an included file"},
        {"statefile set s.isd 4 dimmerLevel 1\n", 1, "expected a unit 1..3, headerWord0 or headerWord1, got '4'"},
        {"statefile set s.isd 1 dimmer 1\n", 1, "no field 'dimmer' in a unit's block"},
        {"statefile set s.isd 1 dmeStations[10].latitude 1\n", 1, "no field 'dmeStations[10].latitude'"},
        {"statefile set s.isd 1 dmeStationEntered[2] 256\n", 1, "expected a whole number 0..255, got '256'"},
        {"statefile copy s.isd ../x\n", 1, "must not leave the output folder"},
        {"statefile grow s.isd\n", 1, "expected 'default', 'set', 'size' or 'copy', got 'grow'"},
        {"filefault sometimes\n", 1, "expected 'create', 'write' or 'off', got 'sometimes'"},
        {"expect statefile s.isd 2 batteryVoltage == many\n", 1, "expected a number, got 'many'"},
    };
    // Each case runs alone in the same t.scn, so a case's line number refers to its own script
    // only.
    for (const auto& c : cases) {
        // Names the failing script in gtest's report, since the cases share one assertion site.
        SCOPED_TRACE(c.script);
        // A malformed file must give 2, not 1: it is a refusal to run, not a failed expectation.
        EXPECT_EQ(run(c.script), 2);
        // One line: where, then what is wrong.
        EXPECT_EQ(output_.rfind(at(c.line), 0), 0u) << output_;
        EXPECT_NE(output_.find(c.message, at(c.line).size()), std::string::npos) << output_;
        // The first newline must be the last character: exactly one line is printed, with no
        // summary after it.
        EXPECT_EQ(output_.find('\n'), output_.size() - 1) << output_;
    }
}

TEST_F(ScenarioRunner, WholeFileIsCheckedBeforeAnythingRuns) {
    EXPECT_EQ(run("simroot made\nset latitude 10\nexpect var latitude == 10 within\n"), 2);
    EXPECT_EQ(output_, at(3) + "missing tolerance\n");
    EXPECT_FALSE(fs::exists(dir_ / "out" / "made"));
}

TEST_F(ScenarioRunner, FailedExpectationsNameLineExpectedAndActualAndTheRunGoesOn) {
    // Gives the 'expect file' lines a real file of three lines to read.
    std::ofstream(dir_ / "out" / "record.txt") << "load\nTerminateSounds\nunload\n";
    EXPECT_EQ(run("set latitude 10\n"
                  "expect var latitude == 11\n"
                  "expect var latitude == 10.0004 within 0.001\n"
                  "expect var latitude > 10\n"
                  "expect keys == 65964 66042:270\n"
                  "expect keys empty\n"
                  "expect file record.txt lines == \"load\" \"unload\"\n"
                  "expect file record.txt lines == \"load\" \"TerminateSounds\" \"unload\"\n"
                  "expect file record.txt absent\n"
                  "expect file nothing.txt absent\n"),
              1);
    // The summary line takes the bare file name with no line number and counts failures against
    // all expectations; passing lines print nothing.
    EXPECT_EQ(output_, at(2) + "expected latitude == 11, got 10\n" +  //
                           at(4) + "expected latitude > 10, got 10\n" +  //
                           at(5) + "expected keys 65964 66042:270, got none\n" +
                           at(7) + "expected record.txt lines == \"load\" \"unload\", got lines \"load\" " +
                           "\"TerminateSounds\" \"unload\"\n" +  //
                           at(9) + "expected record.txt absent, got the file exists\n" +
                           (dir_ / "t.scn").string() + ": 5 of 9 expectations failed\n");
}

// The state-file commands read and write the record at its offsets: a field
// written is what the bytes there hold, and an expectation on it names the
// file, unit and field with the value found.
TEST_F(ScenarioRunner, StateFileFieldsAreReadAndWrittenAtTheirOffsets) {
    EXPECT_EQ(run("folder sim/orva\n"
                  "statefile default sim/orva/s.isd\n"
                  "statefile set sim/orva/s.isd 3 dmeStationElevation[9] -2\n"
                  "statefile set sim/orva/s.isd 2 batteryVoltage 0.5\n"
                  "statefile copy sim/orva/s.isd copy.isd\n"
                  "statefile set sim/orva/s.isd headerWord1 7\n"
                  "expect statefile sim/orva/s.isd size == 1528\n"
                  "expect statefile sim/orva/s.isd 2 batteryVoltage == 27\n"
                  "expect statefile sim/orva/s.isd 3 dmeStationElevation[9] == -2\n"
                  "expect statefile sim/orva/s.isd same copy.isd\n"
                  "expect statefile none.isd 1 dimmerLevel == 0\n"),
              1);
    // The first differing offset, 4, is where headerWord1 sits, right after the four bytes of
    // headerWord0.
    EXPECT_EQ(output_, at(8) + "expected sim/orva/s.isd unit 2 batteryVoltage == 27, got 0.5\n" +
                           at(10) + "expected sim/orva/s.isd the same bytes as copy.isd, got other bytes from offset 4\n" +
                           at(11) + "expected none.isd unit 1 dimmerLevel == 0, got no file\n" +
                           (dir_ / "t.scn").string() + ": 3 of 5 expectations failed\n");
    // Reads the written file back as raw bytes, to check the offsets apart from the runner's own
    // reading of them.
    std::ifstream in(dir_ / "out" / "sim" / "orva" / "s.isd", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 1528u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x0a\0\0\0\x07\0\0\0", 8));
    // Unit blocks start 336 bytes apart, at 264, 600 and 936, so unit 2's batteryVoltage is at 600
    // + 216 and holds an eight-byte double.
    EXPECT_EQ(bytes.substr(600 + 216, 8), std::string("\0\0\0\0\0\0\xe0\x3f", 8));  // 0.5
    // Unit 3's dmeStationElevation array starts 192 bytes into its block, one byte per entry, so
    // entry 9 is at 936 + 192 + 9, and -2 is stored as 0xFE.
    EXPECT_EQ(bytes[936 + 192 + 9], '\xfe');
    EXPECT_EQ(bytes.substr(264 + 216, 8), std::string("\0\0\0\0\0\0\x3c\x40", 8));  // 28.0
}

// The test module's "Dial" (tests/fixtures) placed twice: every element
// expectation reads what the gauge shows, and says what it saw when it fails.
TEST_F(ScenarioRunner, ElementExpectationsReadWhatTheGaugesShow) {
    // Two placements of one gauge, so a bare "Dial" and "Dial#2" name different instances.
    std::ofstream(dir_ / "p.cfg") << "[Window00]\nsize_mm=100,40\nident=5\nvisible=1\n"
                                     "gauge00=testgauge!Dial, 0, 0\ngauge01=testgauge!Dial, 50, 0\n";
    EXPECT_EQ(run("fps 10\n"
                  "panel p.cfg\n"
                  "set onground 0\n"
                  "set throttle1 1000\n"
                  "run 2.05   # 21 frames: 2.1 s\n"
                  "expect frame Dial #2 == 1\n"
                  "expect frame Dial AT 12 2 == 0\n"
                  "expect text Dial AT 2 20 == \"T=\\x32\"\n"
                  "expect colour Dial #4 == 0x00FF00\n"
                  "expect result Dial#2 #4 > 0\n"
                  "expect offset Dial AT 30 20 == 0 -10\n"
                  "expect tooltip Dial 27 7 == \"Knob\"\n"
                  "expect cursor Dial 27 7 == 2\n"
                  "click Dial#2 27 7\n"
                  "expect keys == 66042:123\n"
                  "picture Dial#2 pictures/dial.png\n"
                  "expect text Dial AT 2 20 != \"T=2\"\n"
                  "expect colour Dial #4 == 0xFF0000\n"
                  "expect frame Dial #4 == 1\n"
                  "expect frame Dial AT 3 3 == 1\n"
                  "expect position Dial AT 30 20 == 30 11\n"
                  "expect tooltip Dial 5 5 == \"Knob\"\n"
                  "expect keys == 66042\n",
                  GAUGES_DIR),
              1);
    // The picture's subfolder did not exist before the run, so 'picture' creates the folders it
    // needs.
    const fs::path picture = dir_ / "out" / "pictures" / "dial.png";
    EXPECT_TRUE(fs::is_regular_file(picture));
    // A picture command prints the path it wrote as its own line, in order with the failure
    // messages.
    EXPECT_EQ(output_, picture.string() + "\n" +  //
                           at(17) + "expected text != \"T=2\", got \"T=2\"\n" +
                           at(18) + "expected colour == 0xFF0000, got 0x00FF00\n" +
                           at(19) + "expected frame == 1, got a text\n" +
                           at(20) + "expected frame == 1, got no element AT 3 3 in Dial\n" +
                           at(21) + "expected position == 30 11, got 30 10\n" +
                           at(22) + "expected tooltip == \"Knob\", got \"Left\"\n" +
                           at(23) + "expected keys 66042, got 66042:123\n" +
                           (dir_ / "t.scn").string() + ": 7 of 16 expectations failed\n");
}

// Points named once, in the scenario or in a file it includes (found from
// the including file's folder), stand for their X Y wherever a point goes;
// a name given for one placement wins over a `Dial*` name for every one.
// An element is read by the name of its place as well; a failed read says
// which element, by name and place.
TEST_F(ScenarioRunner, NamedPointsStandForTheirCoordinates) {
    // Same two-Dial window as the previous test.
    std::ofstream(dir_ / "p.cfg") << "[Window00]\nsize_mm=100,40\nident=5\nvisible=1\n"
                                     "gauge00=testgauge!Dial, 0, 0\ngauge01=testgauge!Dial, 50, 0\n";
    // more.points is named from dial.points without a folder, so it can only be found relative to
    // shared/, the including file's folder.
    fs::create_directories(dir_ / "shared");
    std::ofstream(dir_ / "shared" / "dial.points") << "# the dial's areas\npoint Dial* KNOB 27 7\ninclude more.points\n";
    std::ofstream(dir_ / "shared" / "more.points") << "point Dial* LEFT 5 5\n";
    EXPECT_EQ(run("include shared/dial.points\n"
                  "panel p.cfg\n"
                  "point Dial#2 KNOB 5 5\n"
                  "expect tooltip Dial KNOB == \"Knob\"\n"
                  "expect cursor Dial KNOB == 2\n"
                  "expect tooltip Dial LEFT == \"Left\"\n"
                  "expect tooltip Dial#2 KNOB == \"Left\"\n"
                  "click Dial KNOB\n"
                  "expect keys == 66042:123\n",
                  GAUGES_DIR),
              0)
        << output_;
}

TEST_F(ScenarioRunner, ElementsAreReadByTheNamesOfTheirPlaces) {
    std::ofstream(dir_ / "p.cfg") << "[Window00]\nsize_mm=100,40\nident=5\nvisible=1\n"
                                     "gauge00=testgauge!Dial, 0, 0\ngauge01=testgauge!Dial, 50, 0\n";
    // NOTHING names a spot with no element, to check the failure message.
    std::ofstream(dir_ / "dial.points") << "point Dial* NEEDLE 12 2\npoint Dial* READOUT 2 20\npoint Dial* LEVER 30 20\n"
                                           "point Dial* NOTHING 3 3\n";
    EXPECT_EQ(run("fps 10\n"
                  "include dial.points\n"
                  "panel p.cfg\n"
                  "set onground 0\n"
                  "set throttle1 1000\n"
                  "run 2.05\n"
                  "expect frame Dial NEEDLE == 0\n"
                  "expect text Dial READOUT == \"T=2\"\n"
                  "expect offset Dial#2 LEVER == 0 -10\n"
                  "until 1 text Dial READOUT == \"T=2\"\n"
                  "expect text Dial READOUT != \"T=2\"\n"
                  "expect frame Dial NOTHING == 1\n"
                  "expect position Dial LEVER == 30 11\n",
                  GAUGES_DIR),
              1);
    // A read by point name reports the name with its coordinates, "NOTHING (AT 3 3)", where a read
    // by AT reports only the coordinates.
    EXPECT_EQ(output_, at(11) + "expected text != \"T=2\", got \"T=2\"\n" +
                           at(12) + "expected frame == 1, got no element NOTHING (AT 3 3) in Dial\n" +
                           at(13) + "expected position == 30 11, got 30 10\n" +
                           (dir_ / "t.scn").string() + ": 3 of 7 expectations failed\n");
}

// Windows opened and closed by the scenario (or by a module, through the
// host's toggle service) are seen as they are.
TEST_F(ScenarioRunner, WindowExpectationsSayWhetherAWindowIsOpen) {
    // Window 5 starts visible and window 6 hidden; both hold the same Dial.
    std::ofstream(dir_ / "p.cfg") << "[Window00]\nsize_mm=50,40\nident=5\nvisible=1\ngauge00=testgauge!Dial, 0, 0\n"
                                     "[Window01]\nsize_mm=50,40\nident=6\nvisible=0\ngauge00=testgauge!Dial, 0, 0\n";
    EXPECT_EQ(run("panel p.cfg\n"
                  "expect window 5 open\n"
                  "expect window 6 closed\n"
                  "expect window 6 open\n"
                  "toggle 6\n"
                  "expect window 6 open\n"
                  "expect window 5 closed\n",
                  GAUGES_DIR),
              1);
    EXPECT_EQ(output_, at(4) + "expected window 6 open, got closed\n" +  //
                           at(7) + "expected window 5 closed, got open\n" +
                           (dir_ / "t.scn").string() + ": 2 of 5 expectations failed\n");
    EXPECT_EQ(run("panel p.cfg\nexpect window 7 open\n", GAUGES_DIR), 2);
    EXPECT_EQ(output_.rfind(at(2), 0), 0u) << output_;
}

TEST_F(ScenarioRunner, DirectionsCompareAroundTheCircle) {
    // 359.995 is 0.005 from 0 across north, so 'within 0.01' holds and '!= within 0.001' holds
    // too; the order comparison '< 1' does not wrap, so 359.995 is not below 1.
    EXPECT_EQ(run("set heading 359.995\n"
                  "expect var heading == 0 within 0.01\n"
                  "expect var heading != 0 within 0.001\n"
                  "expect var heading == 180 within 0.01\n"
                  "expect var heading < 1\n"),
              1);
    EXPECT_EQ(output_, at(4) + "expected heading == 180 within 0.01, got 359.995\n" +
                           at(5) + "expected heading < 1, got 359.995\n" + (dir_ / "t.scn").string() +
                           ": 2 of 4 expectations failed\n");
}

// A value the file check lets through can still be too much where the
// aircraft is; the run stops saying what was asked and why.
TEST_F(ScenarioRunner, RunTimeRefusalsSayWhatWasAskedAndWhy) {
    EXPECT_EQ(run("set onground 0\nmach 2.5\n"), 2);
    EXPECT_EQ(output_, at(2) + "mach 2.5 is 1654 knots true airspeed in air of 15 degrees C at 0 feet; the flight "
                               "model flies at most 1500 knots\n");
    // ISA at 35000 feet is 15 - 69.342 = -54.342 degrees C, so oat 20 is 74.342 above it, beyond
    // the 60 allowed either way.
    EXPECT_EQ(run("set altitude 35000\nset oat 20\n"), 2);
    EXPECT_EQ(output_, at(2) + "oat 20 is 74.342 degrees C from ISA at 35000 feet; the flight model takes at most 60 "
                               "either way\n");
}

TEST_F(ScenarioRunner, HostErrorStopsTheRunWithFileAndLine) {
    EXPECT_EQ(run("set latitude 10\npanel missing.cfg\nexpect var latitude == 11\n"), 2);
    EXPECT_EQ(output_.rfind(at(2), 0), 0u) << output_;
    EXPECT_NE(output_.find("missing.cfg"), std::string::npos) << output_;
    EXPECT_EQ(output_.find(at(3)), std::string::npos) << output_;
}

TEST_F(ScenarioRunner, WorkingFolderAndEnvironmentAreRestoredAfterwards) {
    const fs::path before = fs::current_path();
    ASSERT_EQ(std::getenv("SCENARIO_TEST_VARIABLE"), nullptr);
    EXPECT_EQ(run("env SCENARIO_TEST_VARIABLE ${OUT}/log\nsimroot sim\ninstall absent.so sim\n"), 2);
    EXPECT_EQ(output_.rfind(at(3) + "no file", 0), 0u) << output_;
    // The folder simroot created stays; only the process's working folder and environment are put
    // back.
    EXPECT_TRUE(fs::is_directory(dir_ / "out" / "sim"));
    EXPECT_EQ(fs::current_path(), before);
    EXPECT_EQ(std::getenv("SCENARIO_TEST_VARIABLE"), nullptr);
}

// The live window starts its scenarios with the panel it was given; a
// scenario that loads its own must find the modules' shared block live all
// the same, as it is when the scenario runs alone.
TEST_F(ScenarioRunner, AScenarioWithAPanelOfItsOwnKeepsTheBlockLiveUnderAStartPanel) {
    // A panel with the ins modules' MSU1 and Config gauges, given both inside the scenario and as
    // the start panel.
    std::ofstream(dir_ / "p.cfg") << "[Window00]\nsize_mm=400,400\nident=20\nvisible=1\n"
                                     "gauge00=ins!MSU1, 0, 0\ngauge01=ins!Config, 0, 391\n";
    std::ofstream(dir_ / "t.scn") << "set engines 2\nset engine1 1\nset engine2 1\n"
                                     "panel p.cfg\n"
                                     "frames 1\n"
                                     "click MSU1 110 50\n"
                                     "run 3\n"
                                     "expect block 1 0x804 byte == 1\n"
                                     "expect block 1 0x840 int32 == 1\n";
    // The process number keeps the shared block's name apart from other test processes running at
    // once.
    const std::string block = "_Orva120.start_panel_test." + std::to_string(::getpid());
    // The same script runs alone and then under a start panel; both runs must end with 0, with the
    // block's byte and word holding 1.
    for (const bool withStartPanel : {false, true}) {
        std::ostringstream out;
        host::ScenarioOptions options;
        options.gaugesDir = GAUGES_DIR;
        options.outputDir = dir_ / "out";
        options.blockName = block;
        if (withStartPanel) options.startPanel = dir_ / "p.cfg";
        EXPECT_EQ(host::runScenario(dir_ / "t.scn", options, out), 0) << out.str();
    }
}

TEST_F(ScenarioRunner, UnreadableFileIsAnError) {
    std::ostringstream out;
    host::ScenarioOptions options;
    options.outputDir = dir_ / "out";
    // No file to read gives 2 with a message that names the file but no line.
    EXPECT_EQ(host::runScenario(dir_ / "none.scn", options, out), 2);
    EXPECT_EQ(out.str(), (dir_ / "none.scn").string() + ": cannot read the scenario file\n");
}

}  // namespace

// The command groups are registered in one list; a name given twice would
// leave one of the two commands unreachable.
TEST(ScenarioCommands, EveryCommandAndExpectationNameIsUsedOnce) {
    // Commands and expectations are kept in separate sets, so one name may serve as both a command
    // and an expectation.
    std::set<std::string> commands, expectations;
    for (const host::scenario::CommandGroup* group : host::scenario::commandGroups()) {
        // insert().second is false when the name is already in the set, so only the second use of
        // a name fails and is reported.
        for (const auto& c : group->commands) EXPECT_TRUE(commands.insert(c.name).second) << c.name;
        for (const auto& c : group->expectations) EXPECT_TRUE(expectations.insert(c.name).second) << c.name;
    }
}
