// The scenario commands that fly the aircraft: a value the flight model
// would refuse stops the file before anything runs, a command the aircraft
// cannot carry out stops the run at its line, and a long `fly` reports its
// progress.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/scenario.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory under the system temp directory. The scenario file, any navaid
// lists and the out subdirectory all live there, and TearDown removes the whole directory.
class FlightScenario : public ::testing::Test {
protected:
    void SetUp() override {
        // The name joins the test's name and the process id, so two tests, or two processes
        // running the same test, do not share a directory.
        dir_ = fs::temp_directory_path() /
               ("flight_scenario_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(::getpid()));
        // Clearing first removes anything a crashed earlier run with the same name left behind,
        // before the out subdirectory given to runScenario as outputDir is created.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // run writes the script to t.scn and runs it with the gauges and output directories inside the
    // test directory. It keeps the report in output_ and returns the exit code. Here 0 means
    // everything passed, 1 means an expectation failed, and 2 means an error stopped the script.
    int run(const std::string& text) {
        std::ofstream(dir_ / "t.scn") << text;
        std::ostringstream out;
        // Emptying the buffer means progress_ holds only lines from this run, not from an earlier
        // run in the same test.
        progress_.str("");
        host::ScenarioOptions options;
        options.gaugesDir = dir_;
        options.outputDir = dir_ / "out";
        options.progress = &progress_;
        int code = host::runScenario(dir_ / "t.scn", options, out);
        output_ = out.str();
        return code;
    }
    // at builds the prefix a message about one script line starts with; for example, at(3) gives
    // the t.scn path followed by ":3: ".
    std::string at(int line) const { return (dir_ / "t.scn").string() + ":" + std::to_string(line) + ": "; }

    fs::path dir_;
    std::string output_;
    std::ostringstream progress_;
};

// One refused script: the 1-based line the report must open with, and text that must follow that
// line's prefix.
struct BadLine {
    const char* script;
    int line;
    const char* message;
};

// rfind with position 0 matches only at the very start, so the report must begin with the
// location. The message is then searched for from the end of that prefix.
void expectStopsAt(const std::string& output, const std::string& where, const char* message) {
    EXPECT_EQ(output.rfind(where, 0), 0u) << output;
    EXPECT_NE(output.find(message, where.size()), std::string::npos) << output;
}

TEST_F(FlightScenario, ValuesTheModelRefusesStopTheFileBeforeItRuns) {
    const BadLine cases[] = {
        {"taxi 70\n", 1, "taxi speed must be 0 to 60 knots"},
        {"takeoff 20\n", 1, "rotation speed must be 40 to 250 knots"},
        {"climb 70000\n", 1, "altitude must be -1500 to 60000 feet"},
        {"descend 3000 0\n", 1, "climb or descent rate must be above 0"},
        {"speed knots 300\n", 1, "expected mach or tas, got 'knots'"},
        {"speed mach 3\n", 1, "Mach must be 0 to 2.5"},
        {"tas 2000\n", 1, "true airspeed must be 0 to 1500 knots"},
        {"isa deviation 80\n", 1, "temperature deviation from ISA must be -60 to 60"},
        {"wind 90\n", 1, "missing wind speed"},
        {"wind 400 20\n", 1, "wind from must be 0 to 360 degrees"},
        {"wind layers 0 270\n", 1, "missing wind speed"},
        {"wind layers 10000 270 20 5000 260 30\n", 1, "wind layer 2: floors must rise"},
        {"magvar table 50 -30\n", 1, "missing variation"},
        {"magvar table 95 0 3\n", 1, "latitude must be -90 to 90"},
        {"tune dme3 ABC\n", 1, "expected dme1 or dme2, got 'dme3'"},
        {"engine 5 on\n", 1, "engine number 5 is out of range 1..4"},
        {"engines on 4 2\n", 1, "unexpected '2'"},
        {"brake on\n", 1, "expected set or release, got 'on'"},
        {"heading hold maybe\n", 1, "expected on or off, got 'maybe'"},
        {"autopilot heading 90.5\n", 1, "expected heading in whole degrees (a whole number), got '90.5'"},
        {"fly 1:75\n", 1, "expected a duration in seconds or as H:MM:SS, got '1:75'"},
        {"fly 1:00:00:00\n", 1, "expected a duration in seconds or as H:MM:SS"},
        {"set onground 0\nset track 10\n", 2, "track is worked out by the flight model and cannot be set"},
    };
    // Every case calls run, which overwrites t.scn, so each script runs alone.
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 2);
        expectStopsAt(output_, at(c.line), c.message);
        // The only newline is the last character: a refused file yields exactly one line of report
        // and nothing else.
        EXPECT_EQ(output_.find('\n'), output_.size() - 1) << output_;
    }
}

TEST_F(FlightScenario, CommandsTheAircraftCannotCarryOutStopTheRunAtTheirLine) {
    // bad.txt fails on its second station, whose longitude is 200; good.txt lists only ABC, so
    // tuning XYZ against it finds nothing.
    std::ofstream(dir_ / "bad.txt") << "ABC 10 20 0\nDEF 10 200 0\n";
    std::ofstream(dir_ / "good.txt") << "ABC 10 20 0\n";
    const BadLine cases[] = {
        {"set onground 0\nset altitude 10000\nclimb 5000\n", 3, "climb to 5000 ft: the aircraft is at 10000 ft; use descend"},
        {"descend 500\n", 1, "descend to 500 ft: the aircraft is at 0 ft; use climb"},
        {"navaids none.txt\n", 1, "cannot open the navaid list"},
        {"navaids bad.txt\n", 1, "bad.txt:2: longitude 200 is out of range"},
        {"navaids good.txt\ntune dme1 XYZ\n", 2, "no station 'XYZ' in the navaid list"},
        {"set onground 0\nwind 90 50\nset groundspeed 20\n", 3, "cannot be flown on this heading with a crosswind of 50 knots"},
        {"set altitude 36000\noat 20\n", 2, "the flight model takes at most 60 either way"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.script);
        // The appended expectation would be reached only if the bad command did not stop the run.
        // Exit code 2 with the report starting at the bad line shows the run ended there.
        EXPECT_EQ(run(c.script + std::string("expect var latitude == 0\n")), 2);
        expectStopsAt(output_, at(c.line), c.message);
    }
}

// What the host accepts it can keep: a value at the end of its documented
// range, alone or with the wind, never makes a later ordinary setting fail
// because of a number the host worked out itself (a temperature converted
// and back, an airspeed made of a ground speed and a head wind).
TEST_F(FlightScenario, ValuesAtTheEndsOfTheirRangesNeverFailALaterSetting) {
    // Every case is followed by the same ordinary settings, which take altitude to 20000, 3 and
    // 60000 ft and then run 60 s. The final check holds true airspeed to at most 1500 kt, the top
    // of the range tas accepts.
    const std::string later = "set altitude 20000\nset altitude 3\nset altitude 60000\nrun 60\n";
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"ISA +60 near the ground", "set altitude 3\nisa deviation 60\nset onground 0\nrun 1\n"},
        {"ISA -60 near the ground", "set altitude 3\nisa deviation -60\nset onground 0\nrun 1\n"},
        {"ISA +60 at the ceiling", "set onground 0\nset altitude 60000\nisa deviation 60\nrun 1\n"},
        {"ISA -60 at the lowest altitude", "set onground 0\nset altitude -1500\nisa deviation -60\nrun 1\n"},
        {"1500 kt on the ground into a 159 kt head wind",
         "set heading 90\nwind 90 159\nset groundspeed 1500\nrun 1\nset onground 0\nrun 1\n"},
        {"1500 kt on the ground into a 400 kt head wind, ISA +60",
         "isa deviation 60\nset heading 90\nwind 90 400\nset groundspeed 1500\nrun 1\nset onground 0\nrun 1\n"},
        {"1500 kt on the ground with a 400 kt tail wind",
         "set heading 90\nwind 270 400\nset groundspeed 1500\nrun 1\nset onground 0\nrun 1\n"},
        {"a head wind that rises after the ground speed was set",
         "set heading 90\nset groundspeed 1500\nrun 1\nwind 90 400\nrun 1\nset onground 0\nrun 1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exit code 0 means no setting in the combined script was refused and the last expectation
        // held.
        EXPECT_EQ(run(c.script + later + "expect var tas <= 1500\n"), 0) << output_;
    }
}

// Westbound at 480 kt, 1800 + 299 + 900 = 2999 s covers about 400 nm. At latitude 51.5 a degree of
// longitude is about 60 × 0.62 = 37.4 nm, so longitude moves about 10.7 degrees from -0.5 to near
// -11.2, past -10.
TEST_F(FlightScenario, LongFlightsReportEveryTenMinutesAndShortOnesNot) {
    EXPECT_EQ(run("set onground 0\n"
                  "set latitude 51.5\n"
                  "set longitude -0.5\n"
                  "set heading 270\n"
                  "tas 480\n"
                  "set altitude 35000\n"
                  "fly 0:30:00\n"
                  "fly 299\n"
                  "run 900\n"
                  "expect var longitude < -10\n"),
              0)
        << output_;
    std::vector<std::string> lines;
    std::istringstream in(progress_.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Only the 30-minute fly reports, once at each of 10, 20 and 30 minutes; fly 299 and run 900
    // add nothing.
    ASSERT_EQ(lines.size(), 3u) << progress_.str();
    // Each report starts with the fly command's own location, then elapsed time of total, then the
    // position.
    EXPECT_EQ(lines[0].rfind(at(7) + "fly 0:10:00 of 0:30:00: N51.", 0), 0u) << lines[0];
    EXPECT_EQ(lines[2].rfind(at(7) + "fly 0:30:00 of 0:30:00: N51.", 0), 0u) << lines[2];
    // After 30 minutes the aircraft has gone 240 nm, about 6.4 degrees of longitude, which leaves
    // it less than 10 degrees west.
    EXPECT_NE(lines[2].find(" W00"), std::string::npos) << lines[2];
    // With no wind set, ground speed equals true airspeed.
    EXPECT_NE(lines[2].find("35000 ft, TAS 480 kt, GS 480 kt"), std::string::npos) << lines[2];
}

// Along the equator at 360 kt (6 nm a minute, one nautical mile a minute
// of arc): a point 3 nm north of the track 30 nm ahead is passed at 3 nm,
// and a course 2 degrees left of a leg is 30 sin 2 = 1.047 nm off it after
// 30 nm.
TEST_F(FlightScenario, WatchMeasuresThePathAgainstNamedPointsAndLegs) {
    // P lies 0.5 degrees east (30 nm) and 0.05 degrees north (3 nm) of the start, so its distance
    // is sqrt(900 + 9) = 30.1496 nm. At 0.1 nm/s the time to P is 301.496 s. After 600 s the
    // aircraft is 30 nm past P, so the distance is 30.1496 again and the closest approach is the 3
    // nm offset. That closest value is still 3 at the end, because P is not watched again.
    EXPECT_EQ(run("set onground 0\n"
                  "set altitude 30000\n"
                  "set heading 90\n"
                  "tas 360\n"
                  "watch P 0.05 0.5\n"
                  "expect distance P == 30.1496 within 0.001\n"
                  "expect timeto P == 301.496 within 0.01\n"
                  "fly 600\n"
                  "expect closest P == 3 within 1e-6\n"
                  "expect distance P == 30.1496 within 0.001\n"
                  "watch A 0 1\n"
                  "watch B 0 2\n"
                  "set heading 88\n"
                  "watch leg L A B\n"
                  "fly 300\n"
                  "expect crosstrack L == 1.0469 within 0.001\n"
                  "expect closest P == 3 within 1e-6\n"),
              0)
        << output_;
    // Watching again starts afresh.
    EXPECT_EQ(run("set onground 0\nset heading 90\ntas 360\nwatch P 0 1\nfly 300\nwatch P 0 1\n"
                  "expect closest P == 30 within 0.001\n"),
              0)
        << output_;
}

// `until` lets frames run until its expectation holds, and fails naming the
// wait when the time runs out first.
TEST_F(FlightScenario, UntilStopsWhenItsExpectationHolds) {
    // P is 60 nm ahead and the aircraft closes at 0.1 nm/s, reaching 10 nm after about 500 s. One
    // frame of 1/18 s moves 0.0056 nm, hence the 0.006 tolerance. The second wait runs out after 5
    // s, 0.5 nm later, at about 9.5 nm.
    EXPECT_EQ(run("set onground 0\n"
                  "set heading 90\n"
                  "tas 360\n"
                  "watch P 0 1\n"
                  "until 900 distance P <= 10\n"
                  "expect distance P == 10 within 0.006\n"
                  "until 5 distance P <= 0\n"
                  "expect distance P == 9.5 within 0.006\n"),
              1);
    EXPECT_EQ(output_.rfind(at(7) + "expected distance to P <= 0 in 5 s, got 9.49", 0), 0u) << output_;
    EXPECT_NE(output_.find(": 1 of 4 expectations failed"), std::string::npos) << output_;
}

// Unknown or wrongly typed watched names are refused with exit code 2 before anything runs, like
// any other bad value.
TEST_F(FlightScenario, WatchedNamesAreCheckedBeforeTheRun) {
    const BadLine cases[] = {
        {"expect closest P <= 1\n", 1, "no watched point 'P' (watch it first: watch P LATITUDE LONGITUDE)"},
        {"watch P 0 1\nwatch leg L P Q\n", 2, "no watched point 'Q'"},
        {"watch P 0 1\nexpect crosstrack P <= 1\n", 2, "'P' is a watched point, not a leg"},
        {"watch P 0 1\nwatch leg L P P\nexpect timeto L < 1\n", 3, "'L' is a watched leg, not a point"},
        {"watch P 95 1\n", 1, "latitude must be -90 to 90"},
        {"watch leg 0 1\n", 1, "a watched name starts with a letter"},
        {"until 5 closest\n", 1, "missing watched point"},
        {"until 5 nothing\n", 1, "unknown expectation 'nothing'"},
    };
    for (const BadLine& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 2);
        expectStopsAt(output_, at(c.line), c.message);
    }
}

}  // namespace
