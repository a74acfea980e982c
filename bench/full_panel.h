// The full panel of the benchmarks: the throttle quadrant and all 24 gauges
// of the navigation-unit module in open windows (panels/full_panel.cfg),
// and the three units brought to NAV through the gauges' mouse areas.
#pragma once


#include <filesystem>
#include <string>

#include "host/host.h"
#include "host/simulator_folder.h"

namespace bench {

namespace fs = std::filesystem;

// A fresh simulator folder, current while it lives, with or without the
// throttle gauge's sound library: the modules may write files relative to it
// (the navigation units' state file), and the throttle gauge finds its sound
// library there, as it would in the simulator's own folder.
inline host::SimulatorFolder simulatorFolder(const std::string& name, bool withSoundLibrary) {
    host::SimulatorFolder folder = host::SimulatorFolder::temporary(name + "_");
    if (withSoundLibrary) fs::copy_file(fs::path(GAUGES_DIR) / "GaugeSound.so", folder.path() / "GaugeSound.so");
    return folder;
}

struct Point {
    int x, y;
};

// The centres of the mouse areas used (as in the scenarios' named points).
constexpr Point kKnobRight{110, 50};
constexpr Point kKnobPull{80, 50};
constexpr Point kImmediateAlign{306, 22};
constexpr Point kDataSelectorRight{103, 217};
constexpr Point kInsert{169, 83};
constexpr Point kTest{155, 270};
constexpr Point kKeys[10] = {{232, 262}, {232, 130}, {276, 130}, {319, 130}, {232, 173},
                             {276, 173}, {319, 173}, {232, 218}, {276, 218}, {319, 218}};

inline void click(host::Host& h, const std::string& gauge, Point p) {
    if (host::GaugeInstance* g = h.gauge(gauge)) h.mouse(*g, p.x, p.y, MOUSE_LEFTSINGLE);
}

// TEST pressed and let go: the first press shows the codes, the second
// clears those that have ended.
inline void pressTest(host::Host& h, const std::string& cdu) {
    host::GaugeInstance* g = h.gauge(cdu);
    if (g == nullptr) return;
    for (int i = 0; i < 2; ++i) {
        h.mouse(*g, kTest.x, kTest.y, MOUSE_LEFTSINGLE);
        h.mouse(*g, kTest.x, kTest.y, MOUSE_LEFTRELEASE);
    }
}

inline void type(host::Host& h, const std::string& cdu, const char* keys) {
    for (const char* k = keys; *k != '\0'; ++k) click(h, cdu, kKeys[*k - '0']);
}

// The first cell of the DSRTK/STS page's right display: 1 while navigating.
inline bool navigating(host::Host& h, const std::string& cdu) {
    host::GaugeInstance* g = h.gauge(cdu);
    const host::ElementState* right = g != nullptr ? g->elementAt(187, 20) : nullptr;
    return right != nullptr && !right->text.empty() && right->text[0] == '1';
}

// The three units from OFF to NAV, parked at N 47°36.5' W 122°18.4'.
inline bool bringUnitsToNav(host::Host& h) {
    h.setQuantity("latitude", 47.6083);
    h.setQuantity("longitude", -122.3067);
    h.setQuantity("engines", 2);
    h.setQuantity("engine1", 1);
    h.setQuantity("engine2", 1);
    for (const char* msu : {"MSU1", "MSU2", "MSU3"}) {
        click(h, msu, kKnobRight);
        click(h, msu, kKnobPull);
        click(h, msu, kKnobRight);
    }
    h.runFor(1);
    click(h, "MSU1", kImmediateAlign);
    h.runFor(5);
    for (const char* cdu : {"CDU1", "CDU2", "CDU3"}) {
        for (int i = 0; i < 3; ++i) click(h, cdu, kDataSelectorRight);  // POS
        type(h, cdu, "247365");
        click(h, cdu, kInsert);
        type(h, cdu, "4122184");
        click(h, cdu, kInsert);
        for (int i = 0; i < 4; ++i) click(h, cdu, kDataSelectorRight);  // DSRTK/STS
    }
    // With no state file the units remember 0/0 and hold the alignment with
    // code 6-41 until the crew has cleared it.
    h.runFor(7);
    for (const char* cdu : {"CDU1", "CDU2", "CDU3"}) pressTest(h, cdu);
    h.runFor(30);
    for (const char* msu : {"MSU1", "MSU2", "MSU3"}) click(h, msu, kKnobRight);
    h.runFor(3);
    return navigating(h, "CDU1") && navigating(h, "CDU2") && navigating(h, "CDU3");
}

}  // namespace bench
