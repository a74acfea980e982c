/*
 * Turns the crew's actions (key presses, knob turns, clicks) into mouse events at named points of
 * the panel gauges, and reads back the texts and icon frames that the gauges draw at those points.
 * Every point comes from the built-in points file, which the scenario reader parses once and which
 * is looked up by gauge instance and point name. A missing point or a missing gauge raises
 * HostError. The point-name arrays are indexed by enum value, so their order must match CduKey,
 * MsuKnob and CduLamp. The file also converts between the display's digit strings and
 * latitude/longitude.
 */
#include "host/crew/panel_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/scenario/commands.h"
#include "host/scenario/step.h"
#include "panel/panel.h"

namespace crew {

namespace {

// Names of the points the crew clicks, in CduKey and MsuKnob order.
constexpr const char* kCduKeyPoints[] = {
    "KEY_0",    "KEY_1",  "KEY_2",  "KEY_3",  "KEY_4",   "KEY_5",         "KEY_6",          "KEY_7", "KEY_8",
    "KEY_9",    "CLEAR",  "HOLD",   "REMOTE", "INSERT",  "WPT_CHG",       "WPT_DOWN",       "WPT_UP", "DIM_UP",
    "DIM_DOWN", "DATA_SEL_LEFT", "DATA_SEL_RIGHT", "AUTO", "TEST", "MAN", "KEYBOARD",
};
// Indexed by int(MsuKnob): left, pull, right.
constexpr const char* kMsuKnobPoints[] = {"KNOB_LEFT", "KNOB_PULL", "KNOB_RIGHT"};
// The lights, in CduLamp order.
constexpr const char* kLampPoints[] = {"HOLD_LIGHT",  "REMOTE_LIGHT", "INSERT_LIGHT",  "ALERT_LIGHT",
                                       "BAT_LIGHT",   "WARN_LIGHT",   "WPT_CHG_LIGHT"};

// A position inside a gauge, copied from the scenario's NamedPoint.
struct Pixel {
    int x, y;
};

// The built-in points file read once, by the scenario language's own reader
// (a file of `point` lines, as `include` takes it).
const host::scenario::Script& pointsScript() {
    // A function-local static is built on the first call only, and C++ makes that initialisation
    // thread-safe; every later lookup reuses the parsed script.
    static const host::scenario::Script script = [] {
        host::scenario::Script read;
        std::istringstream text(panelPointsText());
        host::scenario::parseLines(text, "ins.points (built in)", read, nullptr);
        return read;
    }();
    return script;
}

// The point NAME of a gauge instance, found as a scenario finds it.
std::optional<Pixel> findPoint(const std::string& instance, const std::string& name) {
    // The scenario lookup gives nullptr when the file names no such point for this instance.
    const host::scenario::NamedPoint* p = host::scenario::findPoint(pointsScript(), instance, name);
    if (p == nullptr) return std::nullopt;
    return Pixel{p->x, p->y};
}

// The throwing form, for actions that cannot go on without the point; missingCrewPoints uses the
// optional form so it can list every gap instead of stopping at the first.
Pixel pointOf(const std::string& instance, const std::string& name) {
    if (auto p = findPoint(instance, name)) return *p;
    throw host::HostError("the crew's panel points name no point " + name + " for " + instance);
}

// An empty string comes back both when no element sits at the point and when the element's text is
// empty; callers cannot tell these apart.
std::string elementText(host::GaugeInstance& g, const std::string& point) {
    const Pixel p = pointOf(g.instanceName, point);
    host::ElementState* e = g.elementAt(p.x, p.y);
    return e ? e->text : std::string();
}

// Strips leading spaces only, because the display texts are right-aligned; a text of nothing but
// spaces becomes empty.
std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

}  // namespace

// Lists every instance/point pair that the functions here can ask for, and reports each one the
// built-in file lacks as "instance name", for example "CDU1 KEY_0".
std::vector<std::string> missingCrewPoints() {
    std::vector<std::pair<std::string, std::string>> used;
    for (const char* name : kCduKeyPoints) used.emplace_back("CDU1", name);
    for (const char* name : kLampPoints) used.emplace_back("CDU1", name);
    for (const char* name : {"LEFT_DISPLAY", "RIGHT_DISPLAY", "FROM_TO", "LEFT_UPPER_LETTER", "LEFT_LOWER_LETTER",
                             "RIGHT_UPPER_LETTER", "RIGHT_LOWER_LETTER", "DATA_SELECTOR", "WPT_NUMBER"})
        used.emplace_back("CDU3", name);
    for (const char* name : kMsuKnobPoints) used.emplace_back("MSU2", name);
    for (const char* name : {"KNOB", "NAV_READY_LIGHT"}) used.emplace_back("MSU3", name);
    // Units 1 to 3 each have a selector point and a button point, such as UNIT_1 and
    // UNIT_1_BUTTON.
    for (int u = 1; u <= 3; ++u) {
        used.emplace_back("NavModeTriple", unitPoint(u));
        used.emplace_back("NavModeTriple", unitPoint(u) + "_BUTTON");
    }
    // Only units 1 and 2 are checked for an UpdateFlags light.
    for (int u = 1; u <= 2; ++u) used.emplace_back("UpdateFlags", unitPoint(u) + "_LIGHT");
    for (const char* icon : {"CduPanelIcon", "CduPanelIconB", "CduPanelIconL"}) used.emplace_back(icon, "ICON");
    std::vector<std::string> missing;
    for (const auto& [instance, name] : used)
        if (!findPoint(instance, name)) missing.push_back(instance + " " + name);
    return missing;
}

// For example, unitPoint(2) gives "UNIT_2".
std::string unitPoint(int unit) { return "UNIT_" + std::to_string(unit); }

std::string cduName(int unit) { return "CDU" + std::to_string(unit); }
std::string msuName(int unit) { return "MSU" + std::to_string(unit); }

// A gauge that the host does not have is an error, never a silent no-op.
host::GaugeInstance& PanelHands::gauge(const std::string& name) const {
    host::GaugeInstance* g = host_.gauge(name);
    if (g == nullptr) throw host::HostError("the panel has no gauge " + name);
    return *g;
}

// The key's enum value indexes kCduKeyPoints; the alternate press sends a right single click at
// the same point.
void PanelHands::press(int unit, CduKey key, bool alternate) {
    const Pixel p = pointOf(cduName(unit), kCduKeyPoints[int(key)]);
    host_.mouse(gauge(cduName(unit)), p.x, p.y, alternate ? MOUSE_RIGHTSINGLE : MOUSE_LEFTSINGLE);
}

// The press and the release go to the same point of the same gauge, with one host frame run
// between them.
void PanelHands::testClick(int unit) {
    const Pixel p = pointOf(cduName(unit), kCduKeyPoints[int(CduKey::test)]);
    host::GaugeInstance& g = gauge(cduName(unit));
    host_.mouse(g, p.x, p.y, MOUSE_LEFTSINGLE);
    // The release comes a frame later, as a hand lets go.
    host_.frame();
    host_.mouse(g, p.x, p.y, MOUSE_LEFTRELEASE);
}

void PanelHands::turnKnob(int unit, MsuKnob how) {
    const Pixel p = pointOf(msuName(unit), kMsuKnobPoints[int(how)]);
    host_.mouse(gauge(msuName(unit)), p.x, p.y, MOUSE_LEFTSINGLE);
}

void PanelHands::click(const std::string& instance, const std::string& point) {
    const Pixel p = pointOf(instance, point);
    host_.mouse(gauge(instance), p.x, p.y, MOUSE_LEFTSINGLE);
}

// Each hemisphere flag is set only when its element shows exactly that one letter; any other text,
// or no element at all, leaves the flag false.
CduDisplay PanelHands::display(int unit) const {
    host::GaugeInstance& g = gauge(cduName(unit));
    CduDisplay d;
    d.left = elementText(g, "LEFT_DISPLAY");
    d.right = elementText(g, "RIGHT_DISPLAY");
    d.fromTo = elementText(g, "FROM_TO");
    d.leftUpper = elementText(g, "LEFT_UPPER_LETTER") == "N";
    d.leftLower = elementText(g, "LEFT_LOWER_LETTER") == "S";
    d.rightUpper = elementText(g, "RIGHT_UPPER_LETTER") == "E";
    d.rightLower = elementText(g, "RIGHT_LOWER_LETTER") == "W";
    return d;
}

// Gives -1 when no element is drawn at the point, so callers can compare the result against a
// frame number without a separate check.
int PanelHands::iconFrame(const std::string& instance, const std::string& point) const {
    const Pixel p = pointOf(instance, point);
    host::ElementState* e = gauge(instance).elementAt(p.x, p.y);
    return e ? e->frame : -1;
}

// Any frame other than 4, including -1 for no element, reads as an unlit lamp.
bool PanelHands::lamp(int unit, CduLamp which) const { return iconFrame(cduName(unit), kLampPoints[int(which)]) == 4; }

int PanelHands::dataSelector(int unit) const { return iconFrame(cduName(unit), "DATA_SELECTOR"); }
int PanelHands::waypointSelector(int unit) const { return iconFrame(cduName(unit), "WPT_NUMBER"); }
int PanelHands::knobFrame(int unit) const { return iconFrame(msuName(unit), "KNOB"); }
// Only frame 0 counts as ready; a missing element (-1) reads as not ready.
bool PanelHands::navReady(int unit) const { return iconFrame(msuName(unit), "NAV_READY_LIGHT") == 0; }

// Latitude must be exactly five digits and longitude exactly six, once leading spaces are removed.
// For example, "45123" gives 45 + 12.3/60 = 45.205 degrees, and "007305" gives 7 + 30.5/60, about
// 7.5083 degrees.
std::optional<host::LatLon> readPosition(const CduDisplay& d) {
    auto parse = [](const std::string& text, int degreeDigits, double& out) {
        // Signs, points, or any other non-digit character reject the text, so the later atoi sees
        // digits only.
        if (text.size() != std::size_t(degreeDigits + 3)) return false;
        for (char c : text)
            if (c < '0' || c > '9') return false;
        int v = std::atoi(text.c_str());
        out = v / 1000 + ((v / 10) % 100 + (v % 10) * 0.1) / 60.0;
        return true;
    };
    host::LatLon p;
    // Exactly one letter of each pair must be shown; both lit or both dark means the displays hold
    // no position.
    if (d.leftUpper == d.leftLower || d.rightUpper == d.rightLower) return std::nullopt;
    if (!parse(trimmed(d.left), 2, p.latitude) || !parse(trimmed(d.right), 3, p.longitude)) return std::nullopt;
    // South latitude and west longitude are stored as negative degrees.
    if (d.leftLower) p.latitude = -p.latitude;
    if (d.rightLower) p.longitude = -p.longitude;
    return p;
}

// The sign is dropped, because the hemisphere is keyed separately. Rounding is done on the total
// tenths of a minute, so a carry reaches the degrees: 45.205 becomes 27123 tenths, giving 45, 12
// and 3, written as "45123".
std::string coordinateDigits(double degrees, bool latitude) {
    // Written down to the nearest tenth of a minute, as a crew copies a plan.
    const long tenths = std::lround(std::fabs(degrees) * 600.0);
    // The formats give at least 5 or 6 characters, which fits easily in 16.
    char buf[16];
    std::snprintf(buf, sizeof buf, latitude ? "%02ld%02ld%01ld" : "%03ld%02ld%01ld", tenths / 600, (tenths % 600) / 10,
                  tenths % 10);
    return buf;
}

}  // namespace crew
