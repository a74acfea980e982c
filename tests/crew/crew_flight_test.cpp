// The crew flies a short plan of eleven route points end to end through the
// panel: the units hold nine, so two are reloaded in flight; the aircraft
// passes every waypoint and parks near the destination; the units end OFF
// and the panel is unloaded, which saves their state file.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <vector>

#include "host/crew/crew.h"
#include "host/crew/flight_run.h"
#include "host/crew/report.h"
#include "ins/persist/state_record.h"
#include "tests/crew/test_flight.h"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

const fs::path kHere = CREW_TEST_DIR;
const fs::path& kPanel = crewtest::kOceanPanel;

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
    crew::FlightRunOptions o = crewtest::testFlight(fs::path(EXAMPLES_DIR) / "ocean" / "EINN-CYQX.pln",
                                                    fs::path(EXAMPLES_DIR) / "navaids" / "EINN-CYQX.txt", dir / "out", 7);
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
    // Judged against an airport it never flies to: refused.
    std::ofstream(dir / "elsewhere.pln") << "[flightplan]\ndeparture_id=EINN, N52* 42.12', W8* 55.48'\n"
                                         << "destination_id=PHNL, N21* 19.07', W157* 55.35'\n"
                                         << "waypoint.0=EINN, A, N52* 42.12', W8* 55.48'\n"
                                         << "waypoint.1=RJAA, A, N35* 45.88', E140* 23.15'\n";
    fs::create_directories(dir / "a-folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The example panel without CDU3 and MSU2.
    {
        std::ifstream in(kPanel);
        std::ofstream out(dir / "short.cfg");
        for (std::string line; std::getline(in, line);)
            if (line.find("ins!CDU3") == std::string::npos && line.find("ins!MSU2") == std::string::npos) out << line << "\n";
    }
    const fs::path plan = kHere / "eleven_waypoints.pln";
    struct Case {
        fs::path plan;
        std::optional<fs::path> navaids;
        fs::path panel;
        std::string message;
    } cases[] = {
        {dir / "bad.pln", std::nullopt, kPanel, "bad.pln:2: [flightplan] has no destination_id"},
        {plan, dir / "bad-navaids.txt", kPanel, "bad-navaids.txt:2:"},
        {dir / "missing.pln", std::nullopt, kPanel, "missing.pln: cannot be opened"},
        {dir / "elsewhere.pln", std::nullopt, kPanel, "elsewhere.pln:3: destination_id PHNL is 3311.1 nm from the last waypoint RJAA"},
        {dir / "a-folder", std::nullopt, kPanel, "a-folder: is a directory, not a flight plan"},
        {plan, dir / "a-folder", kPanel, "a-folder: is a directory, not a navaid list"},
        {plan, std::nullopt, dir / "a-folder", "a-folder: is a directory, not a panel file"},
        {dir / "fifo", std::nullopt, kPanel, "fifo: is not a regular file (a device, FIFO or socket), not a flight plan"},
        {plan, "/dev/null", kPanel, "/dev/null: is not a regular file (a device, FIFO or socket), not a navaid list"},
        {plan, std::nullopt, dir / "short.cfg", "short.cfg: the crew needs gauges this panel does not have: MSU2, CDU3"},
    };
    for (const Case& c : cases) {
        crew::FlightRunOptions o;
        o.plan = c.plan;
        o.navaids = c.navaids;
        o.panel = c.panel;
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

// A plan a pilot wrote, flown as the crew flies it, judged from summary.json.
struct Flight {
    int exitStatus = -1;
    nlohmann::json summary;
    std::string out, summaryText;
};

// `stateFile`: the units' memory from an earlier flight, given to the modules.
Flight flyPlan(const std::string& name, const fs::path& plan, const std::optional<fs::path>& navaids, uint32_t seed,
               const std::optional<fs::path>& stateFile = std::nullopt, const std::optional<fs::path>& keepStateAs = std::nullopt) {
    const fs::path dir = freshSimFolder(name);
    crew::FlightRunOptions o = crewtest::testFlight(plan, navaids, dir / "out", seed);
    const fs::path kept = o.outputDir / "sim" / "orva" / "ocean.Isd";
    if (stateFile) {
        fs::create_directories(kept.parent_path());
        fs::copy_file(*stateFile, kept);
    }
    std::ostringstream out, progress;
    Flight f;
    f.exitStatus = crew::runFlight(o, out, progress);
    f.out = out.str();
    f.summaryText = fileText(o.outputDir / "summary.txt");
    f.summary = nlohmann::json::parse(fileText(o.outputDir / "summary.json"));
    if (keepStateAs) fs::copy_file(kept, *keepStateAs, fs::copy_options::overwrite_existing);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return f;
}

// No stand-in number where the crew read nothing.
void expectNoSentinel(const Flight& f) {
    EXPECT_EQ(f.summaryText.find("-1.00"), std::string::npos) << f.summaryText;
    EXPECT_EQ(f.summaryText.find("nan"), std::string::npos) << f.summaryText;
}

// The westbound crossing a pilot wrote (ten route points, seven DME stations
// near both coasts), flown once, then again with the units' memory of the
// first flight: with seed 1 unit 1 fails over the ocean and its displays go
// dark; with seed 8 unit 1's position runs 800 nm away and later unit 3
// fails. The crew once lost unit 1's page after a DME update, missed the leg
// change at MALOT and flew the nine loaded waypoints round for 88 hours, and
// the summary said "within" with exit status 0.
TEST(CrewFlight, WestboundCrossingFlownToTheEndWhenUnitsFail) {
    const fs::path state = fs::temp_directory_path() / ("crew-test-westbound-" + std::to_string(::getpid()) + ".Isd");
    const struct {
        uint32_t seed;
        bool afterFirst;
        std::vector<std::string> seen;
    } flights[] = {
        {1, false, {}},
        {1, true, {"unit 1: WARNING lit and no position on the POS page: the crew no longer relies on this unit",
                   "unit 2: unit 1 failed: the crew reads unit 2 from now on"}},
        {8, true, {"unit 1: the unit's position is", "unit 3: WARNING lit and no position on the POS page"}},
    };
    for (const auto& flight : flights) {
        const Flight f = flyPlan("westbound", kHere / "westbound.pln", kHere / "westbound.navaids", flight.seed,
                                 flight.afterFirst ? std::optional<fs::path>(state) : std::nullopt,
                                 flight.afterFirst ? std::nullopt : std::optional<fs::path>(state));
        const std::string which = "seed " + std::to_string(flight.seed) + (flight.afterFirst ? " after the first flight" : "");
        EXPECT_EQ(f.exitStatus, 0) << which << "\n" << f.out;
        EXPECT_TRUE(f.summary["flown_to_end"].get<bool>()) << which << "\n" << f.summaryText;
        ASSERT_EQ(f.summary["route_points"].size(), 9u) << f.summaryText;
        for (const auto& p : f.summary["route_points"])
            EXPECT_LE(p["closest_nm"].get<double>(), crew::kWaypointPassLimitNm) << p["ident"] << " " << which;
        EXPECT_LE(f.summary["arrival"]["nm"].get<double>(), crew::kArrivalLimitNm) << which << "\n" << f.summaryText;
        for (const std::string& seen : flight.seen) EXPECT_NE(f.out.find(seen), std::string::npos) << which << ": " << seen << "\n" << f.out;
        expectNoSentinel(f);
    }
    fs::remove(state);
}

// Flights that cannot be flown to the end stop, say why and exit 1, with
// the summary written: here the units never align at N84.
TEST(CrewFlight, StoppedFlightSaysWhyAndExitsOne) {
    const fs::path dir = fs::temp_directory_path() / ("crew-test-plans-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "n84.pln") << "[flightplan]\ndeparture_id=P84, N84* 0.00', W60* 0.00'\ndestination_id=P84, N84* 0.00', W60* 0.00'\n"
                                   << "waypoint.0=P84, A, N84* 0.00', W60* 0.00'\nwaypoint.1=P84, A, N84* 0.00', W60* 0.00'\n";
    const Flight f = flyPlan("n84", dir / "n84.pln", std::nullopt, 1);
    EXPECT_EQ(f.exitStatus, 1) << f.out;
    EXPECT_FALSE(f.summary["flown_to_end"].get<bool>());
    EXPECT_NE(f.summary["stop_reason"].get<std::string>().find("NAV READY"), std::string::npos) << f.summaryText;
    EXPECT_NE(f.summaryText.find("Verdict: not flown to the end: the units did not reach NAV READY"), std::string::npos)
        << f.summaryText;
    expectNoSentinel(f);
    fs::remove_all(dir);
}

// Thirteen stations for a table of nine: the four farthest from the route
// are named in the log and none of them is typed in.
TEST(CrewFlight, MoreStationsThanTheTableHoldsKeepsTheNearestToTheRoute) {
    const fs::path atlas = fs::path(EXAMPLES_DIR) / "atlas";
    const Flight f = flyPlan("stations", atlas / "EGLL-KJFK.pln", atlas / "EGLL-KJFK.navaids", 1);
    EXPECT_EQ(f.exitStatus, 0) << f.out;
    EXPECT_NE(f.out.find("13 DME stations listed, the units hold 9: left out, as the farthest from the route: ACK (56 nm from the "
                         "route), YYT (93 nm from the route), CON (102 nm from the route), BEL (164 nm from the route)"),
              std::string::npos)
        << f.out;
    for (const char* ident : {"ACK", "YYT", "CON", "BEL"})
        EXPECT_EQ(f.out.find(std::string(" = ") + ident + "\n"), std::string::npos) << ident << " typed in";
    int typed = 0;
    for (std::size_t at = f.out.find("unit 1: DME station "); at != std::string::npos; at = f.out.find("unit 1: DME station ", at + 1)) ++typed;
    EXPECT_EQ(typed, 9) << f.out;
}

}  // namespace
