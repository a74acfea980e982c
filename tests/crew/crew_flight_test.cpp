// The crew flies a short plan of eleven route points end to end through the
// panel: the units hold nine, so two are reloaded in flight; the aircraft
// passes every waypoint and parks near the destination; the units end OFF
// and the panel is unloaded, which saves their state file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The demo's crossing flown three ways with the demo's seed: as planned, with
// no DME station selected, and with no DME and pure inertial (no mix). The
// crew's errors at landing show what each correction took off.
TEST(CrewFlight, DmeUpdatingAndMixEachTakeErrorOff) {
    const fs::path dir = freshSimFolder("compare");
    crew::FlightRunOptions o;
    o.plan = fs::path(EXAMPLES_DIR) / "ocean" / "EINN-CYQX.pln";
    o.navaids = fs::path(EXAMPLES_DIR) / "navaids" / "EINN-CYQX.txt";
    o.gaugesDir = GAUGES_DIR;
    o.outputDir = dir / "out";
    o.seed = 7;
    o.pictures = false;
    o.charts = false;
    o.compare = true;
    std::ostringstream out, progress;
    ASSERT_EQ(crew::runFlight(o, out, progress), 0);

    // flight -> unit -> error at landing, from comparison.csv
    std::map<std::string, std::array<double, crew::kUnits>> landing;
    std::istringstream csv(fileText(o.outputDir / "comparison.csv"));
    std::string line;
    std::getline(csv, line);
    while (std::getline(csv, line)) {
        std::istringstream row(line);
        std::string flight, unit, error;
        std::getline(row, flight, ',');
        std::getline(row, unit, ',');
        std::getline(row, error, ',');
        landing[flight][std::stoi(unit) - 1] = std::stod(error);
    }
    ASSERT_EQ(landing.size(), 3u) << out.str();
    const auto &planned = landing["planned"], &noDme = landing["no_dme"], &noMix = landing["no_dme_no_mix"];
    for (int u = 0; u < crew::kUnits; ++u) {
        // Updated from YQX and YYT to the last tenth of a minute the POS page shows.
        EXPECT_LE(planned[u], 0.2) << "unit " << u + 1 << "\n" << out.str();
        EXPECT_GE(noDme[u] - planned[u], 1.0) << "unit " << u + 1 << "\n" << out.str();
    }
    // Mixed, the three share one position, nearer than the unit that drifted most.
    const auto [mixedLeast, mixedMost] = std::minmax_element(noDme.begin(), noDme.end());
    EXPECT_LE(*mixedMost - *mixedLeast, 0.2) << out.str();
    EXPECT_GE(*std::max_element(noMix.begin(), noMix.end()) - *mixedMost, 1.0) << out.str();

    // The crew did what each flight says, and no more.
    const std::string noDmeLog = fileText(o.outputDir / "no-dme" / "crew.log");
    const std::string noMixLog = fileText(o.outputDir / "no-dme-no-mix" / "crew.log");
    EXPECT_NE(out.str().find("DME updating from"), std::string::npos);
    EXPECT_EQ(noDmeLog.find("DME updating from"), std::string::npos) << noDmeLog;
    EXPECT_EQ(noDmeLog.find("pure inertial"), std::string::npos) << noDmeLog;
    EXPECT_EQ(noMixLog.find("DME updating from"), std::string::npos) << noMixLog;
    for (int u = 1; u <= crew::kUnits; ++u)
        EXPECT_NE(noMixLog.find("unit " + std::to_string(u) + ": pure inertial navigation selected"), std::string::npos) << noMixLog;
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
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
