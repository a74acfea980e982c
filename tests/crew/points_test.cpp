// The crew clicks and reads where the scenario files do: the points file of
// the scenarios is built into the host, every point the crew uses is named
// in it, and every point of it lies where the module puts what it names.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/crew/panel_view.h"
#include "host/scenario/commands.h"
#include "host/scenario/step.h"

namespace {

TEST(CrewPoints, TheCrewUsesTheScenariosPointsFileAndEveryPointItNeedsIsThere) {
    std::ifstream f(std::string(SCENARIO_POINTS));
    ASSERT_TRUE(f) << SCENARIO_POINTS;
    std::ostringstream onDisk;
    onDisk << f.rdbuf();
    EXPECT_EQ(std::string(crew::panelPointsText()), onDisk.str()) << "the host holds another copy of " << SCENARIO_POINTS;
    EXPECT_EQ(crew::missingCrewPoints(), std::vector<std::string>{});
}

bool matches(const std::string& pattern, const std::string& instance) {
    if (!pattern.empty() && pattern.back() == '*') return instance.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return pattern == instance;
}

// The coupling selectors share their points (NavMode*): the single one has
// the button of unit 1 only, the dual those of units 1 and 2.
bool selectorLacks(const std::string& instance, const std::string& point) {
    const int units = instance.rfind("NavModeSingle", 0) == 0 ? 1 : instance.rfind("NavModeDual", 0) == 0 ? 2 : 3;
    for (int u = units + 1; u <= 3; ++u)
        if (point.rfind(crew::unitPoint(u), 0) == 0) return true;
    return false;
}

// A point lies in a mouse area that reacts to the mouse (one with a callback).
bool inClickArea(const host::MouseArea& a, int x, int y) {
    const bool inside = x >= a.x && x < a.x + a.width && y >= a.y && y < a.y + a.height;
    if (!inside) return false;
    if (a.rect != nullptr && a.rect->callback != nullptr) return true;
    for (const host::MouseArea& child : a.children)
        if (inClickArea(child, x, y)) return true;
    return false;
}

// The module is where the places are declared; the points file names them.
// Loaded on a panel that places every gauge of the module, each point names
// the place of an element of every instance it is given for, or lies in one
// of its clickable areas; and every element the CDUs and MSUs draw (but the
// background) has a name, so an element moved in the module leaves its name
// behind and shows here.
TEST(CrewPoints, EveryPointNamesAnElementOrAClickableAreaOfTheModule) {
    host::scenario::Script script;
    std::istringstream text(crew::panelPointsText());
    host::scenario::parseLines(text, "ins.points", script, nullptr);

    host::HostOptions options;
    options.gaugesDir = GAUGES_DIR;
    host::Host h(options);
    h.loadPanel(std::string(SCENARIO_PANELS) + "/config.cfg");
    for (host::Window* w : h.windows())
        if (!w->open) h.openWindow(w->config.ident);

    int instancesSeen = 0;
    for (const auto& [pattern, points] : script.points) {
        for (host::Window* w : h.windows()) {
            for (const auto& g : w->gauges) {
                if (!matches(pattern, g->instanceName)) continue;
                ++instancesSeen;
                for (const auto& [name, p] : points)
                    if (!selectorLacks(g->instanceName, name))
                        EXPECT_TRUE(g->elementAt(p.x, p.y) != nullptr || inClickArea(g->mouse, p.x, p.y))
                            << pattern << " " << name << " " << p.x << " " << p.y << " in " << g->instanceName
                            << " (" << p.definedAt << ")";
            }
        }
    }
    EXPECT_GT(instancesSeen, 0);

    for (const char* instance : {"CDU1", "MSU1"}) {
        host::GaugeInstance* g = h.gauge(instance);
        ASSERT_NE(g, nullptr) << instance;
        ASSERT_GT(g->elements.size(), 1u) << instance;
        for (std::size_t i = 1; i < g->elements.size(); ++i) {
            const host::ElementState& e = g->elements[i];
            bool named = false;
            for (const auto& [pattern, points] : script.points)
                for (const auto& [name, p] : points)
                    named = named || (matches(pattern, instance) && p.x == e.position.x && p.y == e.position.y);
            EXPECT_TRUE(named) << instance << " element #" << i + 1 << " at " << e.position.x << " " << e.position.y
                               << " has no name in the points file";
        }
    }
    h.unloadPanel();
}

}  // namespace
