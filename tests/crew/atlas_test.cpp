// The route atlas (examples/atlas) flown with seed 1: every plan flown to the
// end with every judged item within its limit, as `./run atlas` shows with
// more seeds. One test per plan, so they run side by side.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/crew/flight_run.h"
#include "tests/crew/test_flight.h"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// EXAMPLES_DIR comes from the build; each plan X.pln sits in this folder with an optional
// X.navaids beside it.
const fs::path kAtlas = fs::path(EXAMPLES_DIR) / "atlas";

// Collects the stem of every .pln file and sorts the stems, because directory_iterator gives no
// fixed order; sorting keeps test names and order the same from run to run.
std::vector<std::string> atlasPlans() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(kAtlas))
        if (e.path().extension() == ".pln") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Atlas : public testing::TestWithParam<std::string> {};

TEST_P(Atlas, FlownWithinEveryLimit) {
    const std::string name = GetParam();
    // The directory name carries both the plan and the process id, so plans run side by side never
    // share a directory; remove_all clears anything left by an earlier run.
    const fs::path dir = fs::temp_directory_path() / ("crew-atlas-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // The navaid list is optional: it is passed only when X.navaids exists.
    const std::optional<fs::path> navaids =
        fs::exists(kAtlas / (name + ".navaids")) ? std::optional<fs::path>(kAtlas / (name + ".navaids")) : std::nullopt;
    const crew::FlightRunOptions o = crewtest::testFlight(kAtlas / (name + ".pln"), navaids, dir);
    std::ostringstream out, progress;
    const int status = crew::runFlight(o, out, progress);
    std::ifstream in(dir / "summary.json");
    // If no summary.json was written, the stream yields an empty string and parse throws, so the
    // test fails before any check.
    const nlohmann::json summary = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    EXPECT_EQ(status, 0) << out.str();
    EXPECT_TRUE(summary["flown_to_end"].get<bool>()) << out.str();
    // Each route point is judged on its own, and a failure names both the plan and that point's
    // ident.
    for (const auto& p : summary["route_points"]) EXPECT_TRUE(p["within"].get<bool>()) << name << " " << p["ident"];
    EXPECT_TRUE(summary["arrival"]["within"].get<bool>()) << name;
    // The run may have left this directory as the working directory, so the test steps out of it
    // before removing it.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

// gtest test names allow only letters, digits and underscores, so a plan named EGLL-KJFK is listed
// as EGLL_KJFK; the cast to unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Plans, Atlas, testing::ValuesIn(atlasPlans()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
