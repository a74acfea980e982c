// The crew flies a short plan of eleven route points end to end through the
// panel: the units hold nine, so two are reloaded in flight; the aircraft
// passes every waypoint and parks near the destination; the units end OFF
// and the panel is unloaded, which saves their state file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "host/crew/crew.h"
#include "host/crew/flight_run.h"
#include "host/crew/report.h"
#include "ins/persist/state_record.h"

namespace {

namespace fs = std::filesystem;

const fs::path kHere = CREW_TEST_DIR;
const fs::path kPanel = fs::path(EXAMPLES_DIR) / "ocean" / "panel.cfg";

// A simulator folder of the test's own, left as the working directory.
fs::path freshSimFolder(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("crew-test-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "orva");
    fs::current_path(dir);
    return dir;
}

TEST(CrewFlight, ElevenWaypointsWithReloadingEndToEnd) {
    const fs::path sim = freshSimFolder("eleven");
    crew::FlightPlan plan = crew::readFlightPlan(kHere / "eleven_waypoints.pln");
    host::HostOptions ho;
    ho.gaugesDir = GAUGES_DIR;
    ho.framesPerSecond = 6.0;
    ho.randomSeed = 7;
    std::ostringstream events;
    crew::CrewOptions co;
    co.eventLog = &events;
    host::Host h(ho);
    h.loadPanel(kPanel);
    crew::Crew c(h, plan, {}, co);
    c.fly();
    h.unloadPanel();
    const crew::FlightLog& log = c.log();

    // Waypoints 1..9 went in before the flight; P10 and EIKN replaced the
    // first two once they were behind the aircraft.
    ASSERT_EQ(log.reloads.size(), 2u) << events.str();
    EXPECT_EQ(plan.route()[log.reloads[0]].ident, "P10");
    EXPECT_EQ(plan.route()[log.reloads[1]].ident, "EIKN");
    ASSERT_EQ(log.passes.size(), 10u) << events.str();
    for (const crew::WaypointPass& p : log.passes) EXPECT_LE(p.closestNm, crew::kWaypointPassLimitNm) << p.ident;
    EXPECT_LE(log.arrivalNm, crew::kArrivalLimitNm) << events.str();
    ASSERT_FALSE(log.samples.empty());
    for (int u = 0; u < crew::kUnits; ++u) {
        EXPECT_TRUE(std::any_of(log.samples.begin(), log.samples.end(), [u](const crew::Sample& s) { return s.mode[u] == "NAV"; }))
            << "unit " << u + 1;
        EXPECT_EQ(log.samples.back().mode[u], "OFF") << "unit " << u + 1;
    }

    // No state file yet, so each unit remembered 0/0 and showed 6-41 after
    // its position was typed; the crew read it in TEST and cleared it.
    std::string codesSeen;
    for (const crew::CodeSeen& c : log.codes) codesSeen += " " + std::to_string(c.unit) + ":" + c.code;
    for (int u = 1; u <= crew::kUnits; ++u) {
        EXPECT_TRUE(std::any_of(log.codes.begin(), log.codes.end(),
                                [u](const crew::CodeSeen& c) { return c.unit == u && c.code == "6-41"; }))
            << "unit " << u << "; codes seen:" << codesSeen;
    }

    // Unloading saved the units' memory under the Config gauge's name: every
    // unit remembers where it was switched off, near the destination.
    const fs::path stateFile = sim / "orva" / "ocean.Isd";
    ASSERT_TRUE(fs::exists(stateFile));
    ASSERT_EQ(fs::file_size(stateFile), ins::state_layout::kRecordSize);
    uint8_t bytes[ins::state_layout::kRecordSize];
    std::ifstream(stateFile, std::ios::binary).read(reinterpret_cast<char*>(bytes), sizeof bytes);
    const ins::RetainedState saved = ins::decodeStateRecord(bytes);
    ASSERT_TRUE(log.parkedAt.has_value());
    for (const ins::RetainedUnit& u : saved.units) {
        EXPECT_NEAR(u.position.latitude, log.parkedAt->latitude, 0.2);
        EXPECT_NEAR(u.position.longitude, log.parkedAt->longitude, 0.3);
    }
    fs::remove_all(sim);
}

TEST(CrewFlight, BadInputStopsBeforeAnythingIsFlown) {
    const fs::path dir = freshSimFolder("bad");
    std::ofstream(dir / "bad.pln") << "[flightplan]\ndeparture_id=EINN, N52* 42.12', W8* 55.48'\n";
    std::ofstream(dir / "bad-navaids.txt") << "SNN 52.70 -8.92 46\nCON 153.9 -8.82 665\n";
    struct Case {
        fs::path plan;
        std::optional<fs::path> navaids;
        std::string message;
    } cases[] = {
        {dir / "bad.pln", std::nullopt, "bad.pln:2: [flightplan] has no destination_id"},
        {kHere / "eleven_waypoints.pln", dir / "bad-navaids.txt", "bad-navaids.txt:2:"},
        {dir / "missing.pln", std::nullopt, "missing.pln: cannot be opened"},
    };
    for (const Case& c : cases) {
        crew::FlightRunOptions o;
        o.plan = c.plan;
        o.navaids = c.navaids;
        o.panel = kPanel;
        o.gaugesDir = GAUGES_DIR;
        o.outputDir = dir / "out";
        std::ostringstream out, progress;
        try {
            crew::runFlight(o, out, progress);
            ADD_FAILURE() << "flown: " << c.plan;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(fs::exists(dir / "out")) << "something was flown for " << c.plan;
    }
    fs::remove_all(dir);
}

}  // namespace
