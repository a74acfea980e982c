// The crew's hands and eyes on the panel: clicks at the gauges' mouse areas
// and what their elements show, nothing else. Every point is the centre of
// a gauge's mouse rectangle; every reading is an element the gauge draws,
// addressed by its position in the gauge, as a scenario's expectations
// address them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/host.h"

namespace crew {

enum class CduKey {
    digit0, digit1, digit2, digit3, digit4, digit5, digit6, digit7, digit8, digit9,
    clear, hold, remote, insert, waypointChange,
    waypointDown, waypointUp, brighter, darker, selectorDown, selectorUp,
    autoSwitch, test, manual, keyboardMode,
};

enum class MsuKnob { left, pull, right };

// The lamps of a CDU, each drawn as an icon whose image 4 is the lit lamp.
enum class CduLamp { hold, remote, insert, alert, battery, warning, waypointChange };

// Data selector positions, left to right.
enum class Page { trackGroundSpeed, headingDrift, crossTrack, position, waypoint, distanceTime, wind, status };

// The texts as the display elements hold them (right-aligned in their cells).
struct CduDisplay {
    std::string left, right, fromTo;
    bool leftUpper = false, leftLower = false, rightUpper = false, rightLower = false;  // N S E W
};

class PanelHands {
public:
    explicit PanelHands(host::Host& host) : host_(host) {}

    // Unit n's CDU (1..3) and MSU as the crew sees them.
    void press(int unit, CduKey key, bool alternate = false);  // alternate: the right button
    void turnKnob(int unit, MsuKnob how);
    // A click at a gauge's named point (the points file's names).
    void click(const std::string& instance, const std::string& point);
    // The TEST position held and let go again (a click, then a release).
    void testClick(int unit);

    CduDisplay display(int unit) const;
    bool lamp(int unit, CduLamp lamp) const;
    int dataSelector(int unit) const;  // 0..7, -1 when not shown
    int waypointSelector(int unit) const;
    int knobFrame(int unit) const;  // 0..4 OFF..ATTITUDE (+5 pulled)
    bool navReady(int unit) const;
    int iconFrame(const std::string& instance, const std::string& point) const;

    host::Host& host() { return host_; }

private:
    host::GaugeInstance& gauge(const std::string& name) const;
    host::Host& host_;
};

// The present position as the POS page shows it: DDMMt with N/S, DDDMMt
// with E/W; nothing when the displays show no position.
std::optional<host::LatLon> readPosition(const CduDisplay& d);

// The digits a crew types for a coordinate: DDMMt / DDDMMt, to the nearest
// tenth of a minute.
std::string coordinateDigits(double degrees, bool latitude);

// The points file of the scenarios (tests/scenarios/panels/ins.points), as
// built into the host: every point the crew clicks or reads is named there.
const char* panelPointsText();
// The points the crew uses that the built-in file does not name; empty when
// it names them all.
std::vector<std::string> missingCrewPoints();
// "UNIT_n", the coupling selector's point of unit n.
std::string unitPoint(int unit);

std::string cduName(int unit);
std::string msuName(int unit);

}  // namespace crew
