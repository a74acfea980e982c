// The crew clicks and reads where the scenario files do: the points file of
// the scenarios is built into the host, and every point the crew uses is
// named in it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/crew/panel_view.h"

namespace {

TEST(CrewPoints, TheCrewUsesTheScenariosPointsFileAndEveryPointItNeedsIsThere) {
    std::ifstream f(std::string(SCENARIO_POINTS));
    ASSERT_TRUE(f) << SCENARIO_POINTS;
    std::ostringstream onDisk;
    onDisk << f.rdbuf();
    EXPECT_EQ(std::string(crew::panelPointsText()), onDisk.str()) << "the host holds another copy of " << SCENARIO_POINTS;
    EXPECT_EQ(crew::missingCrewPoints(), std::vector<std::string>{});
}

}  // namespace
