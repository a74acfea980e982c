// The crew's DME updating: the station table typed into units 1 and 2, and in
// the air the nearest stations tuned and selected, watched while the units
// update from them.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "host/aircraft.h"
#include "host/crew/crew.h"
#include "host/crew/crew_text.h"

namespace crew {

// The DME station table of units 1 and 2 (unit 3 takes it too with REMOTE
// on), typed in DME mode on the WAYPT page: latitude, longitude and the
// elevation in thousands of feet.
void Crew::enterStations(bool lastTry) {
    if (navaids_.empty() || dmeTable_) return;
    const int count = int(loadedNavaids_.size());
    for (int u = 1; u <= 2; ++u) {
        if (u > 1 && remoteTransfer_) break;
        if (!enterDmeMode(u)) {
            // DME mode comes with ALIGN or NAV, after the warm-up in STANDBY.
            if (lastTry) note(u, "no DME mode on the WAYPT page: no DME updating this flight");
            selectPage(u, Page::status);
            return;
        }
        for (int n = 0; n < count; ++n) {
            const host::Navaid& nav = navaids_[loadedNavaids_[n]];
            selectWaypoint(u, n + 1);
            typeCoordinate(u, nav.position.latitude, true);
            typeCoordinate(u, nav.position.longitude, false);
            hands_.press(u, CduKey::digit3, true);
            hands_.press(u, CduKey::digit9, true);
            hands_.press(u, CduKey::digit2);
            typeDigits(u, std::to_string(std::clamp(int(std::lround(nav.elevationFeet / 1000.0)), 0, 15)));
            hands_.press(u, CduKey::insert);
            stationOfNavaid_[loadedNavaids_[n]] = n + 1;
            note(u, "DME station " + std::to_string(n + 1) + " = " + nav.ident);
        }
        selectWaypoint(u, 1);
        selectPage(u, Page::status);  // out of DME mode
    }
    dmeTable_ = true;
}

// Alternate action on 7 and 9 at the WAYPT page; the FROM-TO display then
// shows the station in use (a blank and its digit).
bool Crew::enterDmeMode(int unit) {
    selectPage(unit, Page::waypoint);
    hands_.press(unit, CduKey::digit7, true);
    hands_.press(unit, CduKey::digit9, true);
    waitSteps(1);
    return isStation(steadyFromTo(unit));
}

bool Crew::updating(int unit) const {
    return unit <= 2 && host_.gauge("UpdateFlags") != nullptr &&
           hands_.iconFrame("UpdateFlags", unitPoint(unit) + "_LIGHT") == 1;
}

// Near the coasts units 1 and 2 update from the nearest stations their
// receivers can hear; over the ocean, with no station in range, the
// triple mix has the units to itself.
void Crew::manageDme() {
    if (!options_.dmeUpdating || !dmeTable_ || now() < nextDmeLook_) return;
    if (phase_ != "climb" && phase_ != "cruise" && phase_ != "descent") return;
    nextDmeLook_ = now() + 30.0;
    auto pos = readUnitPosition(reliedUnit_);
    if (!pos) return;
    std::vector<std::pair<double, int>> near;
    for (std::size_t i = 0; i < navaids_.size(); ++i)
        if (stationOfNavaid_[i] > 0) near.push_back({host::greatCircleNm(*pos, navaids_[i].position), int(i)});
    std::sort(near.begin(), near.end());
    int receiver = 0;  // the healthy receivers take the nearest stations in turn
    for (int unit = 1; unit <= 2; ++unit) {
        if (failed_[unit - 1]) continue;
        const std::size_t pick = std::size_t(receiver++);
        DmeUpdate* open = nullptr;
        for (DmeUpdate& d : log_.dmeUpdates)
            if (d.unit == unit && d.end < 0) open = &d;
        if (open && !updating(unit)) {
            open->end = now();
            open->errorAfterNm = currentError(unit);
            note(unit, "DME updating from " + open->station + " ended (indicator dark)");
            host_.flight().untuneDme(unit);
            keepOnPosition(unit);
        }
        if (updating(unit) || now() < retryDme_[unit - 1]) continue;
        if (pick >= near.size() || near[pick].first > kDmeReachNm) continue;
        startDmeUpdate(unit, near[pick].second);
    }
}

void Crew::startDmeUpdate(int unit, int navaid) {
    const host::Navaid& nav = navaids_[navaid];
    host_.flight().tuneDme(unit, nav.ident);
    run(1.0);
    const double reading = unit == 1 ? host_.aircraft().state().dme1Nm : host_.aircraft().state().dme2Nm;
    if (reading < 0) {
        retryDme_[unit - 1] = now() + 120.0;
        return;
    }
    keepOnPosition(unit);
    const double before = currentError(unit);
    if (!enterDmeMode(unit)) {
        note(unit, "no DME mode on the WAYPT page (FROM-TO '" + hands_.display(unit).fromTo + "'): station " + nav.ident + " not selected");
        keepOnPosition(unit);
        retryDme_[unit - 1] = now() + 120.0;
        host_.flight().untuneDme(unit);
        return;
    }
    hands_.press(unit, CduKey::waypointChange);
    typeDigits(unit, std::to_string(stationOfNavaid_[navaid]));
    hands_.press(unit, CduKey::insert);
    selectPage(unit, Page::position);  // DME mode ends; the station stays in use
    keepOnPosition(unit);
    run(6.0);
    if (!updating(unit)) {
        note(unit, "station " + nav.ident + " (DME " + fixed(reading, 1) + " nm) not taken for updating");
        retryDme_[unit - 1] = now() + 300.0;
        host_.flight().untuneDme(unit);
        return;
    }
    log_.dmeUpdates.push_back({unit, nav.ident, now(), -1.0, before, -1.0});
    note(unit, "DME updating from " + nav.ident + " at " + fixed(reading, 0) + " nm");
}

// The unit's position error now, from its POS page and the host's aircraft.
double Crew::currentError(int unit) {
    if (hands_.dataSelector(unit) != int(Page::position) || hands_.lamp(unit, CduLamp::hold)) return -1.0;
    auto p = readPosition(hands_.display(unit));
    return p ? host::greatCircleNm(*p, aircraftPosition()) : -1.0;
}

}  // namespace crew
