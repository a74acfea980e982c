#include "host/crew/panel_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "panel/panel.h"

namespace crew {

namespace {

struct Point {
    const char* name;  // as tests/scenarios/panels/ins.points names it
    int x, y;
};

// Centres of the CDU's mouse areas, in CduKey order.
constexpr Point kCduPoints[] = {
    {"KEY_0", 232, 262}, {"KEY_1", 232, 130}, {"KEY_2", 276, 130}, {"KEY_3", 319, 130}, {"KEY_4", 232, 173},
    {"KEY_5", 276, 173}, {"KEY_6", 319, 173}, {"KEY_7", 232, 218}, {"KEY_8", 276, 218}, {"KEY_9", 319, 218},
    {"CLEAR", 300, 262},     {"HOLD", 57, 83},         {"REMOTE", 102, 83}, {"INSERT", 169, 83}, {"WPT_CHG", 189, 179},
    {"WPT_DOWN", 56, 128},   {"WPT_UP", 107, 128},     {"DIM_UP", 73, 200}, {"DIM_DOWN", 73, 235},
    {"DATA_SEL_LEFT", 45, 217}, {"DATA_SEL_RIGHT", 103, 217},
    {"AUTO", 133, 272},      {"TEST", 155, 270},       {"MAN", 176, 272},   {"KEYBOARD", 12, 25},
};

constexpr Point kMsuPoints[] = {{"KNOB_LEFT", 48, 50}, {"KNOB_PULL", 80, 50}, {"KNOB_RIGHT", 110, 50}};

// Lamp icons by their place in the gauge, in CduLamp order.
constexpr struct {
    int x, y;
} kLampIcons[] = {{39, 66}, {85, 66}, {142, 66}, {215, 66}, {258, 66}, {301, 66}, {172, 162}};

std::string elementText(host::GaugeInstance& g, int x, int y) {
    host::ElementState* e = g.elementAt(x, y);
    return e ? e->text : std::string();
}

std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

}  // namespace

std::vector<NamedPoint> crewPoints() {
    std::vector<NamedPoint> out;
    for (const Point& p : kCduPoints) out.push_back({"CDU*", p.name, p.x, p.y});
    for (const Point& p : kMsuPoints) out.push_back({"MSU*", p.name, p.x, p.y});
    for (int u = 1; u <= 3; ++u) out.push_back({"NavMode*", "UNIT_" + std::to_string(u), kNavModeX[u - 1], kNavModeY});
    out.push_back({"CduPanelIcon*", "ICON", kIconPoint, kIconPoint});
    return out;
}

std::string cduName(int unit) { return "CDU" + std::to_string(unit); }
std::string msuName(int unit) { return "MSU" + std::to_string(unit); }

host::GaugeInstance& PanelHands::gauge(const std::string& name) const {
    host::GaugeInstance* g = host_.gauge(name);
    if (g == nullptr) throw host::HostError("the panel has no gauge " + name);
    return *g;
}

void PanelHands::press(int unit, CduKey key, bool alternate) {
    Point p = kCduPoints[int(key)];
    host_.mouse(gauge(cduName(unit)), p.x, p.y, alternate ? MOUSE_RIGHTSINGLE : MOUSE_LEFTSINGLE);
}

void PanelHands::testClick(int unit) {
    Point p = kCduPoints[int(CduKey::test)];
    host::GaugeInstance& g = gauge(cduName(unit));
    host_.mouse(g, p.x, p.y, MOUSE_LEFTSINGLE);
    // The release comes a frame later, as a hand lets go.
    host_.frame();
    host_.mouse(g, p.x, p.y, MOUSE_LEFTRELEASE);
}

void PanelHands::turnKnob(int unit, MsuKnob how) {
    Point p = kMsuPoints[int(how)];
    host_.mouse(gauge(msuName(unit)), p.x, p.y, MOUSE_LEFTSINGLE);
}

void PanelHands::clickGauge(const std::string& instance, int x, int y) {
    host_.mouse(gauge(instance), x, y, MOUSE_LEFTSINGLE);
}

CduDisplay PanelHands::display(int unit) const {
    host::GaugeInstance& g = gauge(cduName(unit));
    CduDisplay d;
    d.left = elementText(g, 40, 20);
    d.right = elementText(g, 187, 20);
    d.fromTo = elementText(g, 153, 120);
    d.leftUpper = elementText(g, 159, 16) == "N";
    d.leftLower = elementText(g, 159, 34) == "S";
    d.rightUpper = elementText(g, 326, 17) == "E";
    d.rightLower = elementText(g, 326, 34) == "W";
    return d;
}

int PanelHands::iconFrame(const std::string& instance, int x, int y) const {
    host::ElementState* e = gauge(instance).elementAt(x, y);
    return e ? e->frame : -1;
}

bool PanelHands::lamp(int unit, CduLamp which) const {
    const auto p = kLampIcons[int(which)];
    return iconFrame(cduName(unit), p.x, p.y) == 4;
}

int PanelHands::dataSelector(int unit) const { return iconFrame(cduName(unit), 26, 177); }
int PanelHands::waypointSelector(int unit) const { return iconFrame(cduName(unit), 75, 111); }
int PanelHands::knobFrame(int unit) const { return iconFrame(msuName(unit), 22, 1); }
bool PanelHands::navReady(int unit) const { return iconFrame(msuName(unit), 154, 30) == 0; }

std::optional<host::LatLon> readPosition(const CduDisplay& d) {
    auto parse = [](const std::string& text, int degreeDigits, double& out) {
        if (text.size() != std::size_t(degreeDigits + 3)) return false;
        for (char c : text)
            if (c < '0' || c > '9') return false;
        int v = std::atoi(text.c_str());
        out = v / 1000 + ((v / 10) % 100 + (v % 10) * 0.1) / 60.0;
        return true;
    };
    host::LatLon p;
    if (d.leftUpper == d.leftLower || d.rightUpper == d.rightLower) return std::nullopt;
    if (!parse(trimmed(d.left), 2, p.latitude) || !parse(trimmed(d.right), 3, p.longitude)) return std::nullopt;
    if (d.leftLower) p.latitude = -p.latitude;
    if (d.rightLower) p.longitude = -p.longitude;
    return p;
}

std::string coordinateDigits(double degrees, bool latitude) {
    // Written down to the nearest tenth of a minute, as a crew copies a plan.
    const long tenths = std::lround(std::fabs(degrees) * 600.0);
    char buf[16];
    std::snprintf(buf, sizeof buf, latitude ? "%02ld%02ld%01ld" : "%03ld%02ld%01ld", tenths / 600, (tenths % 600) / 10,
                  tenths % 10);
    return buf;
}

}  // namespace crew
