// A flight's panel pictures are named by their event and taken when it
// happens: the short hop from Heathrow to Dublin, flown without a navaid
// list, has every picture but the first DME update (the log says why), its
// picture halfway along the ocean leg (the whole route, with no station to
// reach) is taken halfway along the route, and the top-of-descent picture
// as the descent begins.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/crew/flight_log.h"
#include "host/crew/flight_run.h"

namespace {

namespace fs = std::filesystem;

struct Row {
    double time = 0.0, toGoNm = 0.0;
    std::string phase;
};

// samples.csv: time_s, phase, ..., to_go_nm (the eighth column).
std::vector<Row> readSamples(const fs::path& csv) {
    std::vector<Row> rows;
    std::ifstream in(csv);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        std::vector<std::string> cells;
        std::stringstream s(line);
        for (std::string c; std::getline(s, c, ',');) cells.push_back(c);
        if (cells.size() < 8) continue;
        rows.push_back({std::stod(cells[0]), std::stod(cells[7]), cells[1]});
    }
    return rows;
}

// When the log says the picture was taken, in simulated seconds.
double pictureTime(const std::string& log, const std::string& file) {
    const std::regex line("(\\d+):(\\d\\d):(\\d\\d)  picture " + file);
    std::smatch m;
    if (!std::regex_search(log, m, line)) return -1.0;
    return std::stod(m[1]) * 3600.0 + std::stod(m[2]) * 60.0 + std::stod(m[3]);
}

// The sample nearest a moment.
const Row& nearest(const std::vector<Row>& rows, double t) {
    const Row* best = &rows.front();
    for (const Row& r : rows)
        if (std::fabs(r.time - t) < std::fabs(best->time - t)) best = &r;
    return *best;
}

TEST(PanelPictures, NamedByTheirEventAndTakenAtIt) {
    const fs::path dir = fs::temp_directory_path() / ("crew-pictures-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    crew::FlightRunOptions o;
    o.plan = fs::path(EXAMPLES_DIR) / "atlas" / "EGLL-EIDW.pln";
    o.panel = fs::path(EXAMPLES_DIR) / "ocean" / "panel.cfg";
    o.gaugesDir = GAUGES_DIR;
    o.outputDir = dir;
    o.pictures = true;
    o.charts = false;
    std::ostringstream out, progress;
    ASSERT_EQ(crew::runFlight(o, out, progress), 0) << out.str();
    const std::string log = out.str();

    for (const char* png : {"1-align.png", "2-nav.png", "3-takeoff.png", "6-mid-ocean.png", "7-top-of-descent.png",
                            "8-before-landing.png"}) {
        EXPECT_TRUE(fs::exists(dir / png)) << png;
        EXPECT_GE(pictureTime(log, png), 0.0) << png << " not in the log";
    }
    EXPECT_FALSE(fs::exists(dir / "4-first-dme-update.png"));
    EXPECT_NE(log.find("no picture 4-first-dme-update.png of the first DME update: no DME update in this flight"), std::string::npos)
        << log;

    const std::vector<Row> rows = readSamples(dir / "samples.csv");
    ASSERT_GT(rows.size(), 10u);
    const double route = rows.front().toGoNm;
    const Row& mid = nearest(rows, pictureTime(log, "6-mid-ocean.png"));
    EXPECT_NEAR(mid.toGoNm, route / 2.0, route * 0.1) << "at " << crew::clockText(mid.time);
    const double descentAt = pictureTime(log, "7-top-of-descent.png");
    for (const Row& r : rows) {
        if (r.time < descentAt - 1.0) {
            EXPECT_NE(r.phase, "descent") << "a descent before the top-of-descent picture";
        } else if (r.time > descentAt + 1.0) {
            EXPECT_TRUE(r.phase != "climb" && r.phase != "cruise") << crew::clockText(r.time);
        }
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

}  // namespace
