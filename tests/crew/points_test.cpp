// The crew clicks where the scenario files click: every point it uses has
// the name and the pixel that tests/scenarios/panels/ins.points gives it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "host/crew/panel_view.h"

namespace {

TEST(CrewPoints, SameNamesAndPixelsAsTheScenarioPoints) {
    std::ifstream f(std::string(SCENARIO_POINTS));
    ASSERT_TRUE(f) << SCENARIO_POINTS;
    std::map<std::string, std::pair<int, int>> named;
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string word, gauge, name;
        int x = 0, y = 0;
        if (in >> word && word == "point" && in >> gauge >> name >> x >> y) named[gauge + " " + name] = {x, y};
    }
    for (const crew::NamedPoint& p : crew::crewPoints()) {
        auto it = named.find(p.gauge + " " + p.name);
        ASSERT_NE(it, named.end()) << p.gauge << " " << p.name << " is not named in " << SCENARIO_POINTS;
        EXPECT_EQ(it->second, std::make_pair(p.x, p.y)) << p.gauge << " " << p.name;
    }
}

}  // namespace
