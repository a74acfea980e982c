// Plans nobody would write on purpose: a fixed-seed run of mutated plans,
// each either refused with FILE:LINE: before anything is written, or flown
// to an honest verdict (the exit status agrees with summary.json) within
// its bound, never a hang. Three plans that once never ended or ended
// wrongly are flown as fixed cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "host/crew/flight_plan.h"
#include "host/crew/flight_run.h"
#include "host/crew/verdict.h"
#include "host/host_error.h"
#include "tests/crew/test_flight.h"

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::string coordinate(double degrees, bool latitude) { return crew::formatPlanCoordinate(degrees, latitude); }

std::string planText(const std::vector<std::pair<double, double>>& points, int altitude) {
    std::ostringstream t;
    t << "[flightplan]\ncruising_altitude=" << altitude << "\n";
    auto at = [&](std::size_t i) { return coordinate(points[i].first, true) + ", " + coordinate(points[i].second, false); };
    t << "departure_id=DEP, " << at(0) << ", +000100.00\n";
    t << "destination_id=DST, " << at(points.size() - 1) << ", +000100.00\n";
    for (std::size_t i = 0; i < points.size(); ++i)
        t << "waypoint." << i << "=, " << (i == 0 ? "DEP" : i + 1 == points.size() ? "DST" : "W" + std::to_string(i)) << ", , X, I, "
          << at(i) << ", +000000.00,\n";
    return t.str();
}

struct Outcome {
    int status = -1;  // 2: refused
    std::string message;  // the refusal, or the verdict line
};

Outcome fly(const fs::path& dir, const std::string& text, const std::optional<fs::path>& navaids, uint32_t seed) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path plan = dir / "plan.pln";
    std::ofstream(plan) << text;
    const crew::FlightRunOptions o = crewtest::testFlight(plan, navaids, dir / "out", seed);
    std::ostringstream out, progress;
    Outcome r;
    try {
        r.status = crew::runFlight(o, out, progress);
    } catch (const crew::PlanError& e) {
        r.status = 2;
        r.message = e.what();
        EXPECT_TRUE(std::regex_search(r.message, std::regex("^" + std::regex_replace(plan.string(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                                                  ":[0-9]+: ")))
            << r.message << "\n" << text;
        EXPECT_FALSE(fs::exists(o.outputDir)) << "written although refused: " << r.message;
        return r;
    }
    // An honest verdict: the status, the summary and the text agree.
    std::ifstream in(o.outputDir / "summary.json");
    const nlohmann::json s = nlohmann::json::parse(std::string(std::istreambuf_iterator<char>(in), {}));
    bool within = s["flown_to_end"].get<bool>() && s["arrival"]["within"].get<bool>();
    for (const auto& p : s["route_points"]) within = within && p["within"].get<bool>();
    EXPECT_EQ(r.status, within ? 0 : 1) << text << out.str();
    EXPECT_EQ(s["exit_status"].get<int>(), r.status);
    EXPECT_LE(s["simulated_seconds"].get<double>(), crew::flightBoundSeconds(crew::readFlightPlan(plan)) + 60.0) << text;
    std::ifstream txt(o.outputDir / "summary.txt");
    const std::string summary(std::istreambuf_iterator<char>(txt), {});
    EXPECT_EQ(summary.find("-1.00"), std::string::npos) << summary;
    std::smatch m;
    if (std::regex_search(summary, m, std::regex("Verdict: [^\n]*"))) r.message = m.str();
    EXPECT_FALSE(r.message.empty()) << summary;
    return r;
}

// The three plans of the reliability probe that never ended or ended wrongly.
TEST(FixedPlans, ThreeThatOnceNeverEndedEndWithAnHonestVerdict) {
    const fs::path dir = fs::temp_directory_path() / ("crew-fixed-plans-" + std::to_string(::getpid()));
    auto deg = [](int d, double m) { return d + m / 60.0; };
    struct Case {
        const char* what;
        std::vector<std::pair<double, double>> points;
        int altitude;
        std::optional<fs::path> navaids;
        uint32_t seed;
        int status;
        const char* verdict;
    } cases[] = {
        {"departure, route point and destination at N84 W60", {{84, -60}, {84, -60}}, 35000, std::nullopt, 1, 1,
         "Verdict: not flown to the end: the units did not reach NAV READY"},
        {"a round trip from Gander over N89 54", {{deg(48, 56.22), -deg(54, 34.08)}, {deg(89, 54), 0}, {deg(48, 56.22), -deg(54, 34.08)}},
         35000, std::nullopt, 1, 0, "Verdict: flown to the end, every judged item within its limit"},
        {"Shannon to the Barents Sea to Manchuria",
         {{deg(52, 42.12), -deg(8, 55.50)}, {deg(70, 49.22), deg(41, 30.19)}, {deg(53, 36.46), deg(122, 22.06)}}, 33000,
         fs::path(EXAMPLES_DIR) / "navaids" / "EINN-CYQX.txt", 23, 0, "Verdict: flown to the end, every judged item within its limit"},
    };
    for (const Case& c : cases) {
        const Outcome r = fly(dir, planText(c.points, c.altitude), c.navaids, c.seed);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.message;
        EXPECT_EQ(r.message.rfind(c.verdict, 0), 0u) << c.what << ": " << r.message;
    }
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

// Mutations of a short North Atlantic plan: points moved far (up to the
// pole), the route moved across the antimeridian, points repeated, the
// airports the same, lines cut, characters dropped, doubled or changed,
// altitudes anywhere in range. 24 plans, each from a seed of its own, in
// six shards that run side by side; each outcome is printed.
constexpr int kPlans = 24;
constexpr int kShards = 6;

class RandomPlans : public testing::TestWithParam<int> {};

TEST_P(RandomPlans, MutatedPlansAreRefusedOrFlownToAVerdict) {
    const fs::path dir = fs::temp_directory_path() / ("crew-random-plans-" + std::to_string(GetParam()) + "-" + std::to_string(::getpid()));
    const std::vector<std::pair<double, double>> base = {{52.70, -8.92}, {53, -15}, {54, -20}, {54, -30}, {52, -40}, {50, -50}, {48.94, -54.57}};
    int flown = 0, refused = 0, within = 0, tried = 0;
    constexpr int kPerShard = kPlans / kShards;
    for (int n = GetParam() * kPerShard; n < (GetParam() + 1) * kPerShard; ++n) {
        std::mt19937 random(2700 + n);
        auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
        auto pick = [&](int k) { return std::uniform_int_distribution<int>(0, k - 1)(random); };
        std::vector<std::pair<double, double>> points = base;
        switch (n % 6) {
        case 0:  // a point moved a long way (up to the North Pole), the route still an ocean's width
        {
            auto& p = points[1 + pick(int(points.size()) - 2)];
            p = {pick(4) == 0 ? 90.0 : std::clamp(p.first + uniform(-35, 35), -89.0, 89.0), p.second + uniform(-60, 60)};
            break;
        }
        case 1:  // the route moved near the antimeridian, anywhere from south to north
        {
            const double lat = uniform(-80, 85), lon = uniform(170, 190);
            for (std::size_t i = 0; i < points.size(); ++i) {
                double l = lon + 3.0 * double(i);
                if (l > 180) l -= 360;
                points[i] = {std::clamp(lat + uniform(-2, 2), -90.0, 90.0), l};
            }
            break;
        }
        case 2:  // a point repeated, or the airports the same
            if (pick(2))
                points.insert(points.begin() + 1 + pick(int(points.size()) - 2), points[1 + pick(int(points.size()) - 2)]);
            else  // a short way out and back
                points = {base[0], base[1], base[2], base[0]};
            break;
        default:
            break;
        }
        std::string text = planText(points, 1000 + 1000 * pick(45));
        if (n % 6 >= 3) {  // the text itself mutated
            for (int k = 1 + pick(3); k > 0; --k) {
                const std::size_t at = std::size_t(pick(int(text.size())));
                switch (pick(4)) {
                case 0: text.erase(at, 1); break;
                case 1: text.insert(at, 1, text[at]); break;
                case 2: text[at] = "0123456789,.*'-NSEW=\n"[pick(21)]; break;
                default: text.erase(at, std::min<std::size_t>(text.size() - at, std::size_t(pick(40)))); break;
                }
            }
        }
        const Outcome r = fly(dir, text, std::nullopt, uint32_t(1 + n));
        ++tried;
        if (r.status == 2) {
            ++refused;
        } else {
            ++flown;
            if (r.status == 0) ++within;
        }
        std::printf("plan %2d: exit %d, %s\n", n, r.status, r.message.c_str());
    }
    std::printf("mutated plans, shard %d: %d tried, %d flown (%d within every limit), %d refused\n", GetParam(), tried, flown, within, refused);
    EXPECT_EQ(flown + refused, tried);
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomPlans, testing::Range(0, kShards));

}  // namespace
