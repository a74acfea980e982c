#include "host/crew/panel_view.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "panel/panel.h"

namespace crew {

namespace {

struct Point {
    int x, y;
};

// Centres of the CDU's mouse rectangles, in CduKey order.
constexpr Point kCduPoints[] = {
    {232, 262}, {232, 130}, {276, 130}, {319, 130}, {232, 173}, {276, 173}, {319, 173},
    {232, 218}, {276, 218}, {319, 218},  // digits 0..9
    {300, 262},  // CLEAR
    {57, 83}, {102, 83}, {168, 83}, {189, 179},  // HOLD REMOTE INSERT WPT CHG
    {56, 128}, {107, 128},  // waypoint number down, up
    {73, 200}, {73, 234},  // brighter, darker
    {45, 217}, {103, 217},  // data selector down, up
    {133, 272}, {155, 272}, {176, 272},  // AUTO TEST MAN
    {13, 26},  // keyboard mode
};

// Lamp icons by their place in the gauge, in CduLamp order.
constexpr Point kLampIcons[] = {{39, 66}, {85, 66}, {142, 66}, {215, 66}, {258, 66}, {301, 66}, {172, 162}};

constexpr Point kMsuPoints[] = {{49, 53}, {80, 53}, {111, 53}};

std::string elementText(host::GaugeInstance& g, int x, int y) {
    host::ElementState* e = g.elementAt(x, y);
    return e ? e->text : std::string();
}

std::string trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b);
}

}  // namespace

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
    Point p = kLampIcons[int(which)];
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
