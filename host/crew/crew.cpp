#include "host/crew/crew.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "host/aircraft.h"
#include "host/crew/picture.h"

namespace crew {

namespace {

constexpr int kFramesPerStep = 6;  // three units: each is stepped every sixth frame
constexpr int kMainWindow = 10;
constexpr const char* kKnobNames[] = {"OFF", "STBY", "ALIGN", "NAV", "ATT"};
constexpr double kAlignTimeout = 1800.0;

std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

constexpr const char* kPageNames[] = {"TK/GS", "HDG/DA", "XTK/TKE", "POS", "WAYPT", "DIS/TIME", "WIND", "DSRTK/STS"};
// The crew looks again at its reading of the route after this long without
// coming nearer to the destination by what it reads.
constexpr double kCrewDoubtSeconds = 1200.0;
// Two units' positions this far apart do not agree.
constexpr double kDisagreementNm = 8.0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// FROM-TO showing a leg: two digits.
bool isLeg(const std::string& ft) { return ft.size() == 2 && isDigit(ft[0]) && isDigit(ft[1]); }
// FROM-TO in DME mode: a blank and the station in use.
bool isStation(const std::string& ft) { return ft.size() == 2 && ft[0] == ' ' && isDigit(ft[1]); }

std::string pageName(int selector) { return selector >= 0 && selector < 8 ? kPageNames[selector] : "unknown"; }

}  // namespace

Crew::Crew(host::Host& host, FlightPlan plan, std::vector<host::Navaid> navaids, CrewOptions options)
    : host_(host),
      hands_(host),
      plan_(std::move(plan)),
      navaids_(std::move(navaids)),
      options_(std::move(options)),
      moments_(plan_, navaids_),
      progress_(plan_),
      boundSeconds_(flightBoundSeconds(plan_)) {
    route_ = plan_.route();
    slotRoute_.assign(10, -1);
    stationOfNavaid_.assign(navaids_.size(), 0);
    chooseStations();
}

namespace {

// A station's distance from the planned route, the legs walked in steps.
double distanceFromRoute(const FlightPlan& plan, host::LatLon station) {
    double best = host::greatCircleNm(plan.departure.position, station);
    host::LatLon at = plan.departure.position;
    for (const PlanPoint& p : plan.route()) {
        const double leg = host::greatCircleNm(at, p.position);
        const double course = host::initialCourseDeg(at, p.position);
        const int steps = std::max(1, int(leg / 10.0));
        for (int k = 1; k <= steps; ++k)
            best = std::min(best, host::greatCircleNm(host::moveAlongGreatCircle(at, course, leg * k / steps), station));
        at = p.position;
    }
    return best;
}

}  // namespace

// The units hold nine stations: with more, the crew keeps the nine nearest
// the route, in the list's order, and writes down the ones it left out.
void Crew::chooseStations() {
    std::vector<std::pair<double, int>> byDistance;
    for (std::size_t i = 0; i < navaids_.size(); ++i) byDistance.push_back({distanceFromRoute(plan_, navaids_[i].position), int(i)});
    std::stable_sort(byDistance.begin(), byDistance.end());
    std::string leftOut;
    for (std::size_t k = 0; k < byDistance.size(); ++k) {
        if (k < std::size_t(kDmeTableSize)) {
            loadedNavaids_.push_back(byDistance[k].second);
        } else {
            leftOut += (leftOut.empty() ? "" : ", ") + navaids_[byDistance[k].second].ident + " (" + fixed(byDistance[k].first, 0) +
                       " nm from the route)";
        }
    }
    std::sort(loadedNavaids_.begin(), loadedNavaids_.end());
    if (!leftOut.empty())
        note(0, std::to_string(navaids_.size()) + " DME stations listed, the units hold " + std::to_string(kDmeTableSize) +
                    ": left out, as the farthest from the route: " + leftOut);
}

double Crew::now() const { return host_.simSeconds(); }

host::LatLon Crew::aircraftPosition() const {
    const auto& s = host_.aircraft().state();
    return {s.latitude, s.longitude};
}

void Crew::note(int unit, const std::string& what) { log_.event(now(), unit, what, options_.eventLog); }

void Crew::stop(const std::string& why) {
    log_.stopReason = why;
    note(0, "not flown to the end: " + why);
    noteMissedMoments();
    throw FlightStopped(why);
}

// After every simulated second: the true path for the verdict, the share of
// the route flown, the bound and the stall detector.
void Crew::watchProgress() {
    const host::LatLon here = aircraftPosition();
    log_.track.push_back({now(), here});
    progress_.update(here);
    const bool airborne = phase_ == "climb" || phase_ == "cruise" || phase_ == "descent";
    if (!airborne || progress_.toGoNm() < bestToGoNm_ - 1.0) {
        bestToGoNm_ = std::min(bestToGoNm_, progress_.toGoNm());
        bestToGoTime_ = now();
    }
    if (now() > boundSeconds_)
        stop("the flight's bound of " + clockText(boundSeconds_) + " passed (" + fixed(progress_.totalNm(), 0) + " nm at " +
             fixed(kPlannedGroundSpeedKnots, 0) + " kt, with the time on the ground, in the climb and the descent, times " +
             fixed(kBoundMargin, 1) + "), " + fixed(progress_.toGoNm(), 0) + " nm to go");
    if (now() - bestToGoTime_ > kStallSeconds)
        stop("no progress towards the destination for " + fixed(kStallSeconds / 60.0, 0) + " minutes in the air, " +
             fixed(progress_.toGoNm(), 0) + " nm to go");
}

// --- the whole flight --------------------------------------------------------

void Crew::fly() {
    placeAircraft();
    if (!options_.dmeUpdating) note(0, "this flight without DME updating: stations loaded, none tuned or selected");
    openCduWindows();
    sample();
    phase_ = "align";
    for (int u = 1; u <= kUnits; ++u) powerUp(u);
    sample();
    run(5.0);
    for (int u = 1; u <= kUnits; ++u) typePresentPosition(u);
    pictureMoment(Moment::align);
    remoteOnAll();
    loadWaypoints();
    waitNavReady();
    turnToNav();
    couple(1);
    takeOff();
    cruise();
    descendAndLand();
    park();
    log_.flownToEnd = true;
    noteMissedMoments();
}

void Crew::placeAircraft() {
    auto set = [&](const char* name, double v) { host_.setQuantity(name, v); };
    const PlanPoint& dep = plan_.departure;
    set("latitude", dep.position.latitude);
    set("longitude", dep.position.longitude);
    set("altitude", dep.elevationFeet);
    set("heading", host::initialCourseDeg(dep.position, route_.front().position));
    set("engines", 4);
    for (int e = 1; e <= 4; ++e) set(("engine" + std::to_string(e)).c_str(), 1);
    set("parkingbrake", 32767);
    host_.flight().setNavaids(navaids_);
    // A westerly jet stream over the ocean, lighter near the ground.
    host_.flight().setWindProfile({{0.0, 250.0, 12.0}, {10000.0, 260.0, 35.0}, {30000.0, 270.0, 70.0}, {39000.0, 275.0, 80.0}});
    host_.refreshAircraft();
    note(0, "at " + dep.ident + ", parking brake set, four engines running");
}

void Crew::openCduWindows() {
    static const char* const icons[] = {"CduPanelIcon", "CduPanelIconB", "CduPanelIconL"};
    for (int u = 1; u <= kUnits; ++u) {
        host::GaugeInstance* cdu = host_.gauge(cduName(u));
        if (cdu == nullptr) stop("the panel has no " + cduName(u) + ": the crew cannot work the unit");
        if (cdu->window->open) continue;
        if (host_.gauge(icons[u - 1]) != nullptr) hands_.click(icons[u - 1], "ICON");
        if (!cdu->window->open)
            stop("the window of " + cduName(u) + " is closed and no panel icon opens it");
        note(u, "CDU window opened with its panel icon");
    }
}

// --- on the ground -------------------------------------------------------------

void Crew::powerUp(int unit) {
    hands_.turnKnob(unit, MsuKnob::right);  // STANDBY
    hands_.turnKnob(unit, MsuKnob::pull);
    hands_.turnKnob(unit, MsuKnob::right);  // ALIGN
    waitSteps(1);
    if (hands_.knobFrame(unit) % 5 != 2) stop(msuName(unit) + ": the knob did not reach ALIGN");
    note(unit, "mode selector STANDBY, then ALIGN");
}

void Crew::typePresentPosition(int unit) {
    const host::LatLon p = plan_.departure.position;
    selectPage(unit, Page::position);
    typeCoordinate(unit, p.latitude, true);
    typeCoordinate(unit, p.longitude, false);
    waitSteps(1);
    CduDisplay d = hands_.display(unit);
    note(unit, "present position typed and inserted; POS shows " + d.left + (d.leftUpper ? "N " : "S ") + d.right +
                   (d.rightUpper ? "E" : "W"));
    selectPage(unit, Page::status);
}

void Crew::remoteOnAll() {
    for (int u = 1; u <= kUnits; ++u)
        if (!hands_.lamp(u, CduLamp::remote)) hands_.press(u, CduKey::remote);
    waitSteps(1);
    for (int u = 1; u <= kUnits; ++u)
        if (!hands_.lamp(u, CduLamp::remote)) stop(cduName(u) + ": REMOTE does not light");
    note(0, "REMOTE on at the three CDUs");
}

void Crew::loadWaypoints() {
    const int count = std::min<int>(9, int(route_.size()));
    loadSlot(1, 1, route_[0]);
    remoteTransfer_ = slotShows(2, 1, route_[0]) && slotShows(3, 1, route_[0]);
    note(0, remoteTransfer_ ? "waypoint 1 reached all three units from CDU 1: loading the rest once"
                            : "waypoint 1 reached unit 1 only: loading every unit on its own CDU");
    for (int u = 1; u <= kUnits; ++u) {
        if (u > 1 && remoteTransfer_) break;
        for (int s = (u == 1 ? 2 : 1); s <= count; ++s) loadSlot(u, s, route_[s - 1]);
    }
    for (int s = 1; s <= count; ++s) slotRoute_[s] = s - 1;
    for (int u = 1; u <= kUnits; ++u) {
        for (int s = 1; s <= count; ++s)
            if (!slotShows(u, s, route_[s - 1]))
                stop(cduName(u) + ": waypoint " + std::to_string(s) + " does not show " + route_[s - 1].ident);
        selectWaypoint(u, 1);
        selectPage(u, Page::status);
    }
    note(0, "waypoints 1 to " + std::to_string(count) + " checked on the three CDUs");
}

void Crew::loadSlot(int unit, int slot, const PlanPoint& p) {
    selectPage(unit, Page::waypoint);
    selectWaypoint(unit, slot);
    typeCoordinate(unit, p.position.latitude, true);
    typeCoordinate(unit, p.position.longitude, false);
    note(unit, "waypoint " + std::to_string(slot) + " = " + p.ident + " " + formatPlanCoordinate(p.position.latitude, true) + " " +
                   formatPlanCoordinate(p.position.longitude, false));
}

bool Crew::slotShows(int unit, int slot, const PlanPoint& p) {
    selectPage(unit, Page::waypoint);
    selectWaypoint(unit, slot);
    waitSteps(1);
    CduDisplay d = hands_.display(unit);
    auto shown = readPosition(d);
    if (!shown) return false;
    return coordinateDigits(shown->latitude, true) == coordinateDigits(p.position.latitude, true) &&
           coordinateDigits(shown->longitude, false) == coordinateDigits(p.position.longitude, false) &&
           (shown->latitude < 0) == (p.position.latitude < 0) && (shown->longitude < 0) == (p.position.longitude < 0);
}

void Crew::waitNavReady() {
    const double deadline = now() + kAlignTimeout;
    std::array<bool, kUnits> ready{};
    while (!std::all_of(ready.begin(), ready.end(), [](bool r) { return r; })) {
        if (now() > deadline) stop("the units did not reach NAV READY in " + fixed(kAlignTimeout / 60, 0) + " minutes");
        run(10.0);
        enterStations(false);
        for (int u = 1; u <= kUnits; ++u) {
            if (hands_.lamp(u, CduLamp::warning)) readCodes(u);
            if (!ready[u - 1] && hands_.navReady(u)) {
                ready[u - 1] = true;
                note(u, "NAV READY");
            }
        }
    }
}

// TEST steps through the shown group's codes and clears the inactive ones
// after the last; the crew writes down each code as it comes up.
void Crew::readCodes(int unit) {
    selectPage(unit, Page::status);
    std::string group;
    std::vector<std::string> shown;
    for (int press = 0; press < 12 && hands_.lamp(unit, CduLamp::warning); ++press) {
        std::string status = hands_.display(unit).right;
        status.insert(0, 6 - std::min<std::size_t>(6, status.size()), ' ');
        std::string cells = status.substr(1, 2);
        if (press == 0 || group.empty()) group = cells;
        hands_.testClick(unit);
        waitSteps(1);
        status = hands_.display(unit).right;
        status.insert(0, 6 - std::min<std::size_t>(6, status.size()), ' ');
        std::string code = status.substr(1, 2);
        if (code != "  " && code != group) {
            std::string text = std::to_string(std::atoi(group.c_str())) + "-" + code;
            // Failures that stand show their codes round and round: each once.
            if (std::find(shown.begin(), shown.end(), text) != shown.end()) break;
            shown.push_back(text);
            log_.codes.push_back({unit, text, now()});
            note(unit, "TEST shows code " + text);
        } else if (code != "  ") {
            group = code;
        }
    }
    note(unit, hands_.lamp(unit, CduLamp::warning) ? "WARNING still lit after TEST" : "codes read and cleared, WARNING out");
}

void Crew::turnToNav() {
    for (int u = 1; u <= kUnits; ++u) hands_.turnKnob(u, MsuKnob::right);
    waitSteps(2);
    for (int u = 1; u <= kUnits; ++u) {
        std::string status = hands_.display(u).right;
        if (status.size() < 6 || status[0] != '1') stop(cduName(u) + ": the unit did not enter NAV");
        note(u, "NAV (status " + status + ")");
        selectPage(u, Page::position);
    }
    enterStations(true);
    for (int u = 1; u <= kUnits; ++u) selectPage(u, Page::position);
    phase_ = "taxi";
    pictureMoment(Moment::nav);
}

void Crew::couple(int unit) {
    host::GaugeInstance* nm = host_.gauge("NavModeTriple");
    if (nm == nullptr) {
        note(0, "no NavModeTriple on the panel: no unit coupled, the crew flies the headings");
        handSteering_ = true;
        return;
    }
    hands_.click("NavModeTriple", unitPoint(unit));
    waitSteps(1);
    if (hands_.iconFrame("NavModeTriple", unitPoint(unit) + "_BUTTON") != 1) {
        note(unit, "coupling button does not light: the crew flies the headings");
        handSteering_ = true;
        return;
    }
    coupledUnit_ = unit;
    hands_.press(unit, CduKey::autoSwitch);
    note(unit, "coupled to the autopilot, leg switching AUTO");
}

// A status input of 5 on the DSRTK/STS page: pure inertial navigation, shown
// as the last status digit.
void Crew::selectPureInertial(int unit) {
    selectPage(unit, Page::status);
    hands_.press(unit, CduKey::digit5);
    hands_.press(unit, CduKey::insert);
    waitSteps(1);
    const std::string status = hands_.display(unit).right;
    if (status.empty() || status.back() != '5') stop(cduName(unit) + ": pure inertial not taken (status " + status + ")");
    note(unit, "pure inertial navigation selected (status " + status + "): out of the triple mix");
    selectPage(unit, Page::position);
}

// --- the flight ----------------------------------------------------------------

void Crew::takeOff() {
    auto& fm = host_.flight();
    const auto& s = host_.aircraft().state();
    crewHeadingEvents_ = 0;
    // Runway heading: the course to the first waypoint, held until the unit steers.
    const int heading = int(std::lround(host::initialCourseDeg(aircraftPosition(), route_.front().position)));
    host_.serviceSendKeyEvent(host::kSetAutopilotHeadingEvent, heading == 0 ? 360 : heading);
    ++crewHeadingEvents_;
    fm.takeoff(150.0, 4.0);
    fm.changeAltitude(plan_.cruiseAltitudeFeet, 2500.0);
    fm.changeSpeedMach(options_.mach, 1.0);
    phase_ = "takeoff";
    note(0, "takeoff, climbing to " + fixed(plan_.cruiseAltitudeFeet, 0) + " ft");
    while (s.onGround) run(1.0);
    pictureMoment(Moment::takeoff);
    if (!options_.mix) {
        // Airborne, every unit navigates and has chosen its mixing scenario;
        // pure inertial from now on keeps the three out of the mix.
        pureInertial_ = true;
        for (int u = 1; u <= kUnits; ++u) selectPureInertial(u);
    }
    phase_ = "climb";
    run(60.0);
    if (!unitSteers()) {
        handSteering_ = true;
        note(0, coupledUnit_ ? "the coupled unit sends no heading: the crew flies the headings from unit 1's position"
                             : "the crew flies the headings from unit 1's position");
    } else {
        note(coupledUnit_, "steering the autopilot");
    }
}

double Crew::remainingNm(host::LatLon from) const {
    if (leg_ >= int(route_.size())) return host::greatCircleNm(from, route_.back().position);
    double dist = host::greatCircleNm(from, route_[leg_].position);
    for (size_t i = leg_ + 1; i < route_.size(); ++i) dist += host::greatCircleNm(route_[i - 1].position, route_[i].position);
    return dist;
}

bool Crew::unitSteers() const {
    size_t events = 0;
    for (const auto& k : host_.keyEvents())
        if (k.event == host::kSetAutopilotHeadingEvent) ++events;
    return events > crewHeadingEvents_;
}

void Crew::cruise() {
    const auto& s = host_.aircraft().state();
    while (true) {
        run(10.0);
        if (phase_ == "climb" && s.altitudeFeet >= plan_.cruiseAltitudeFeet - 1.0) phase_ = "cruise";
        // Top of descent: from unit 1's own position, along the rest of the route.
        if (auto pos = readUnitPosition(reliedUnit_)) {
            const double dist = remainingNm(*pos);
            const double minutes = (s.altitudeFeet - plan_.destination.elevationFeet) / 2000.0;
            if (phase_ == "cruise" && dist <= minutes * s.groundSpeedKnots / 60.0 + 10.0) return;
        }
    }
}

void Crew::descendAndLand() {
    auto& fm = host_.flight();
    const auto& s = host_.aircraft().state();
    phase_ = "descent";
    note(0, "top of descent");
    fm.changeSpeedTas(300.0, 1.0);
    while (!s.onGround) {
        auto pos = readUnitPosition(reliedUnit_);
        if (pos) {
            const double dist = std::max(0.5, remainingNm(*pos));
            const double minutes = dist / std::max(120.0, s.groundSpeedKnots) * 60.0;
            const double rate = std::clamp((s.altitudeFeet - plan_.destination.elevationFeet) / minutes, 300.0, 4000.0);
            fm.land(plan_.destination.elevationFeet, rate, 3.0);
            if (s.altitudeFeet < 10000.0) fm.changeSpeedTas(170.0, 1.0);
        }
        run(5.0);
    }
    phase_ = "rollout";
    note(0, "touchdown");
    while (s.groundSpeedKnots > 0.5) run(2.0);
}

void Crew::park() {
    phase_ = "parked";
    host_.setQuantity("parkingbrake", 32767);
    for (int e = 1; e <= 4; ++e) host_.setQuantity("engine" + std::to_string(e), 0);
    log_.parkedAt = aircraftPosition();
    log_.arrivalNm = host::greatCircleNm(*log_.parkedAt, plan_.destination.position);
    note(0, "parked " + fixed(log_.arrivalNm, 1) + " nm from " + plan_.destination.ident + ", engines off");
    sample();
    for (int u = 1; u <= kUnits; ++u) {
        hands_.turnKnob(u, MsuKnob::left);  // ALIGN
        hands_.turnKnob(u, MsuKnob::pull);
        hands_.turnKnob(u, MsuKnob::left);  // STANDBY
        hands_.turnKnob(u, MsuKnob::left);  // OFF
    }
    run(5.0);
    for (int u = 1; u <= kUnits; ++u) note(u, std::string("mode selector ") + kKnobNames[hands_.knobFrame(u) % 5]);
    sample();
}

// Called after every second of flight: where the aircraft is on the route,
// what to reload, when to update from DME.
void Crew::followRoute() {
    if (phase_ == "preflight" || phase_ == "align" || phase_ == "taxi" || phase_ == "parked") return;
    const host::LatLon here = aircraftPosition();
    if (leg_ < int(route_.size())) closest_ = std::min(closest_, host::greatCircleNm(here, route_[leg_].position));

    watchUnits();
    int newLeg = leg_;
    bool legRead = false;
    if (coupledUnit_ && !handSteering_) {
        // The coupled unit's FROM-TO display says which waypoint it flies to.
        keepOnPosition(coupledUnit_);
        const std::string ft = hands_.display(coupledUnit_).fromTo;
        if (isLeg(ft) && ft[1] != '0') {
            legRead = true;
            const int idx = slotRoute_[ft[1] - '0'];
            if (idx > leg_) newLeg = idx;
            if (idx >= 0 && idx < leg_) legFlownAgain(coupledUnit_, idx);
        }
    }
    if (!legRead && leg_ < int(route_.size()) - 1) {
        // No leg to read: the crew follows the route from unit 1's position.
        auto pos = readUnitPosition(reliedUnit_);
        if (pos) {
            const host::LatLon from = leg_ == 0 ? plan_.departure.position : route_[leg_ - 1].position;
            const host::LatLon to = route_[leg_].position;
            const double along = host::greatCircleNm(from, *pos) *
                                 std::cos((host::initialCourseDeg(from, *pos) - host::initialCourseDeg(from, to)) * host::kDegToRad);
            if (host::greatCircleNm(*pos, to) < 1.0 || along >= host::greatCircleNm(from, to)) newLeg = leg_ + 1;
        }
    }
    while (leg_ < newLeg) {
        log_.passes.push_back({route_[leg_].ident, now(), closest_});
        note(0, "passed " + route_[leg_].ident + " (closest " + fixed(closest_, 1) + " nm)");
        ++leg_;
        closest_ = host::greatCircleNm(here, route_[leg_].position);
        reloadFlownWaypoints();
        checkLegWaypoint();
        if (leg_ == int(route_.size()) - 1 && coupledUnit_) {
            hands_.press(coupledUnit_, CduKey::manual);
            note(coupledUnit_, "last leg: leg switching MAN");
        }
    }
    if (handSteering_) steerByHand();
    manageDme();
    doubtProgress();
}

// A WARNING light in flight: the crew reads the codes with TEST and puts the
// CDU back on POS. When the unit it relies on shows no position afterwards,
// it couples the next unit that does and reads that one from then on.
void Crew::watchUnits() {
    if (now() < nextUnitLook_) return;
    nextUnitLook_ = now() + 30.0;
    for (int u = 1; u <= kUnits; ++u) {
        const bool lit = hands_.lamp(u, CduLamp::warning);
        if (!lit) warningRead_[u - 1] = false;
        if (!lit || warningRead_[u - 1] || failed_[u - 1]) continue;
        warningRead_[u - 1] = true;
        note(u, "WARNING lit in flight: codes read with TEST");
        readCodes(u);
        keepOnPosition(u);
    }
    // With three positions to compare, a unit far from the two others, which
    // agree, has drifted away: the crew no longer relies on it.
    std::array<std::optional<host::LatLon>, kUnits> at;
    for (int u = 1; u <= kUnits; ++u)
        if (!failed_[u - 1]) at[u - 1] = readUnitPosition(u);
    if (at[0] && at[1] && at[2]) {
        for (int u = 0; u < kUnits; ++u) {
            const int a = (u + 1) % kUnits, b = (u + 2) % kUnits;
            const double toA = host::greatCircleNm(*at[u], *at[a]), toB = host::greatCircleNm(*at[u], *at[b]);
            if (toA > kDisagreementNm && toB > kDisagreementNm && host::greatCircleNm(*at[a], *at[b]) <= kDisagreementNm / 2) {
                failed_[u] = true;
                note(u + 1, "the unit's position is " + fixed(std::min(toA, toB), 1) +
                                " nm from the two others, which agree: the crew no longer relies on this unit");
            }
        }
    }
    // Two left that disagree: the one with its WARNING lit is the one not to trust.
    std::vector<int> left;
    for (int u = 1; u <= kUnits; ++u)
        if (at[u - 1]) left.push_back(u);
    if (left.size() == 2 && host::greatCircleNm(*at[left[0] - 1], *at[left[1] - 1]) > kDisagreementNm) {
        const bool warn0 = hands_.lamp(left[0], CduLamp::warning), warn1 = hands_.lamp(left[1], CduLamp::warning);
        if (warn0 != warn1) {
            const int bad = warn0 ? left[0] : left[1];
            failed_[bad - 1] = true;
            note(bad, "the unit's position is " + fixed(host::greatCircleNm(*at[left[0] - 1], *at[left[1] - 1]), 1) +
                          " nm from the other unit still navigating, and its WARNING is lit: the crew no longer relies on it");
        }
    }
    // A unit with its WARNING lit that shows no position on its POS page has
    // failed for the crew.
    for (int u = 1; u <= kUnits; ++u) {
        if (failed_[u - 1] || !hands_.lamp(u, CduLamp::warning)) continue;
        if (readUnitPosition(u)) continue;
        failed_[u - 1] = true;
        note(u, "WARNING lit and no position on the POS page: the crew no longer relies on this unit");
    }
    if (!failed_[reliedUnit_ - 1]) return;
    for (int u = 1; u <= kUnits; ++u) {
        if (failed_[u - 1]) continue;
        const int was = reliedUnit_;
        reliedUnit_ = u;
        note(u, "unit " + std::to_string(was) + " failed: the crew reads unit " + std::to_string(u) + " from now on");
        if (coupledUnit_ == was && !handSteering_) {
            couple(u);
            if (leg_ == int(route_.size()) - 1 && coupledUnit_ == u) hands_.press(u, CduKey::manual);
            setLeg(leg_);
        }
        return;
    }
    stop("every unit shows a failure: no position to navigate by");
}

// After a leg change the crew checks that the coupled unit's TO waypoint
// is the plan's next point; if not, it loads the point and sets the leg.
void Crew::checkLegWaypoint() {
    if (!coupledUnit_ || handSteering_ || leg_ >= int(route_.size())) return;
    const std::string ft = hands_.display(coupledUnit_).fromTo;
    if (!isLeg(ft) || ft[1] == '0') return;
    const int slot = ft[1] - '0';
    const bool shows = slotShows(coupledUnit_, slot, route_[leg_]);
    selectPage(coupledUnit_, Page::position);
    keepOnPosition(coupledUnit_);
    if (shows) return;
    note(coupledUnit_, "waypoint " + std::to_string(slot) + " does not hold " + route_[leg_].ident + ", the leg's TO waypoint: loaded and the leg set again");
    setLeg(leg_);
}

// The coupled unit flies to a waypoint the aircraft has passed: its leg is
// set again to the one the crew follows.
void Crew::legFlownAgain(int unit, int routeIndex) {
    if (now() < nextLegFix_) return;
    nextLegFix_ = now() + 120.0;
    note(unit, "FROM-TO shows a leg to " + route_[routeIndex].ident + ", passed before: the leg to " + route_[leg_].ident +
                   " set again");
    setLeg(leg_);
}

// WPT CHG, the FROM and TO waypoint numbers, INSERT on every CDU, after the
// waypoints are checked; the FROM-TO shows the leg set.
void Crew::setLeg(int routeIndex) {
    auto slotOf = [&](int idx) {
        for (int s = 1; s <= 9; ++s)
            if (slotRoute_[s] == idx) return s;
        return -1;
    };
    int to = slotOf(routeIndex);
    for (int u = 1; u <= kUnits; ++u) {
        if (failed_[u - 1]) continue;
        if (to < 0 || !slotShows(u, to, route_[routeIndex])) {
            const int slot = to > 0 ? to : routeIndex % 9 + 1;
            loadSlot(u, slot, route_[routeIndex]);
            slotRoute_[slot] = routeIndex;
            to = slot;
        }
    }
    const int from = routeIndex > 0 ? std::max(0, slotOf(routeIndex - 1)) : 0;
    for (int u = 1; u <= kUnits; ++u) {
        if (failed_[u - 1]) continue;
        selectPage(u, Page::position);
        keepOnPosition(u);
        hands_.press(u, CduKey::waypointChange);
        typeDigits(u, std::to_string(from) + std::to_string(to));
        hands_.press(u, CduKey::insert);
        waitSteps(2);
        keepOnPosition(u);
        note(u, "leg " + std::to_string(from) + " to " + std::to_string(to) + " (" + route_[routeIndex].ident + ") set; FROM-TO " +
                    steadyFromTo(u));
    }
}

// When what the crew reads stops making sense (the distance it reads to
// the destination along the route has not come down for twenty minutes), it
// checks every page and the waypoints of the leg and sets the leg again.
void Crew::doubtProgress() {
    if (phase_ != "cruise" || leg_ >= int(route_.size()) || now() < nextDoubtLook_) return;
    nextDoubtLook_ = now() + 60.0;
    auto pos = readUnitPosition(reliedUnit_);
    if (!pos) return;
    const double toGo = remainingNm(*pos);
    if (toGo < crewBestToGo_ - 1.0 || crewBestTime_ == 0.0) {
        crewBestToGo_ = std::min(crewBestToGo_, toGo);
        crewBestTime_ = now();
        return;
    }
    if (now() - crewBestTime_ < kCrewDoubtSeconds) return;
    note(0, "unit 1 reads " + fixed(toGo, 0) + " nm to go, no nearer for " + fixed((now() - crewBestTime_) / 60.0, 0) +
                " minutes (leg " + std::to_string(leg_ + 1) + " to " + route_[leg_].ident + "): pages and waypoints checked");
    for (int u = 1; u <= kUnits; ++u)
        if (!failed_[u - 1]) keepOnPosition(u);
    setLeg(leg_);
    crewBestTime_ = now();
    crewBestToGo_ = toGo;
}

// Nine waypoints at a time: once a waypoint is behind the leg in use, its
// slot takes the next waypoint of the plan that is not loaded yet.
void Crew::reloadFlownWaypoints() {
    const int flown = leg_ - 2;  // the waypoint before the FROM waypoint
    if (flown < 0) return;
    const int next = flown + 9;
    if (next >= int(route_.size())) return;
    const int slot = flown % 9 + 1;
    if (slotRoute_[slot] != flown) return;
    // Typed on the unit the crew relies on (with REMOTE it reaches the
    // others), then checked on every unit still navigating and typed again
    // where it did not arrive.
    loadSlot(reliedUnit_, slot, route_[next]);
    for (int u = 1; u <= kUnits; ++u) {
        if (failed_[u - 1] || u == reliedUnit_) continue;
        if (!remoteTransfer_ || !slotShows(u, slot, route_[next])) loadSlot(u, slot, route_[next]);
    }
    for (int u = 1; u <= kUnits; ++u) {
        if (failed_[u - 1]) continue;
        selectPage(u, Page::position);
        keepOnPosition(u);
    }
    slotRoute_[slot] = next;
    log_.reloads.push_back(next);
    note(0, "reloaded waypoint " + std::to_string(slot) + " with " + route_[next].ident);
}

void Crew::steerByHand() {
    if (now() < nextHandTurn_ || leg_ >= int(route_.size())) return;
    nextHandTurn_ = now() + 30.0;
    auto pos = readUnitPosition(reliedUnit_);
    if (!pos) return;
    int heading = int(std::lround(host::initialCourseDeg(*pos, route_[leg_].position)));
    if (heading <= 0) heading += 360;
    host_.serviceSendKeyEvent(host::kSetAutopilotHeadingEvent, heading);
    ++crewHeadingEvents_;
}

// --- DME ----------------------------------------------------------------------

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

// The FROM-TO display as it settles over a few unit steps: it blinks while
// a leg is searched or a station is shown.
std::string Crew::steadyFromTo(int unit) {
    std::string ft;
    for (int i = 0; i < 4; ++i) {
        ft = hands_.display(unit).fromTo;
        if (isLeg(ft) || isStation(ft)) break;
        waitSteps(1);
    }
    return ft;
}

// Between its tasks the crew keeps every CDU on the POS page with the
// FROM-TO showing the leg. It looks first and sets the page only when it is
// not so; what it found is written down.
void Crew::keepOnPosition(int unit) {
    const int was = hands_.dataSelector(unit);
    if (was == int(Page::position) && !hands_.lamp(unit, CduLamp::hold) && isLeg(hands_.display(unit).fromTo)) return;
    selectPage(unit, Page::position);
    std::string ft = steadyFromTo(unit);
    if (isLeg(ft)) {
        if (was != int(Page::position)) note(unit, "CDU found on the " + pageName(was) + " page: back to POS, FROM-TO " + ft);
        return;
    }
    // DME mode or an entry still open: the data selector off the page and back.
    selectPage(unit, Page::crossTrack);
    selectPage(unit, Page::position);
    const std::string after = steadyFromTo(unit);
    const CduDisplay d = hands_.display(unit);
    if (failed_[unit - 1]) return;
    note(unit, "FROM-TO showed '" + ft + "' on the " + pageName(was) + " page: data selector turned off POS and back, FROM-TO now '" +
                   after + "', displays '" + d.left + "' '" + d.right + "'" + (hands_.lamp(unit, CduLamp::warning) ? ", WARNING lit" : "") +
                   (hands_.lamp(unit, CduLamp::alert) ? ", ALERT lit" : "") + ", mode selector " + unitMode(unit));
}

// The unit's present position, read on its POS page.
std::optional<host::LatLon> Crew::readUnitPosition(int unit) {
    keepOnPosition(unit);
    return readPosition(hands_.display(unit));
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
        if (pick >= near.size() || near[pick].first > 180.0) continue;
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

// --- hands and time -------------------------------------------------------------

void Crew::selectPage(int unit, Page page) {
    int at = hands_.dataSelector(unit);
    const int want = int(page);
    for (int i = 0; at != want && i < 8; ++i) {
        hands_.press(unit, want > at ? CduKey::selectorUp : CduKey::selectorDown);
        at = hands_.dataSelector(unit);
    }
    if (at != want) stop(cduName(unit) + ": the data selector does not turn");
    waitSteps(1);
}

void Crew::selectWaypoint(int unit, int number) {
    int at = hands_.waypointSelector(unit);
    for (int i = 0; at != number && i < 10; ++i) {
        const int up = (number - at + 10) % 10;
        hands_.press(unit, up <= 5 ? CduKey::waypointUp : CduKey::waypointDown);
        at = hands_.waypointSelector(unit);
    }
    if (at != number) stop(cduName(unit) + ": the waypoint selector does not turn");
}

void Crew::typeCoordinate(int unit, double degrees, bool latitude) {
    const CduKey sign = latitude ? (degrees < 0 ? CduKey::digit8 : CduKey::digit2) : (degrees < 0 ? CduKey::digit4 : CduKey::digit6);
    hands_.press(unit, sign);
    typeDigits(unit, coordinateDigits(degrees, latitude));
    hands_.press(unit, CduKey::insert);
}

void Crew::typeDigits(int unit, const std::string& digits) {
    for (char c : digits) hands_.press(unit, CduKey(int(CduKey::digit0) + (c - '0')));
}

void Crew::waitSteps(int steps) {
    for (int i = 0; i < steps * kFramesPerStep + 1; ++i) host_.frame();
}

void Crew::run(double seconds) {
    const double end = now() + seconds;
    while (now() < end - 1e-9) {
        const double chunk = std::min(1.0, end - now());
        host_.runFor(chunk);
        watchProgress();
        followRoute();
        if (now() >= nextSample_) sample();
        watchMoments();
        if (now() >= nextProgress_) progressLine();
    }
}

std::string Crew::unitMode(int unit) {
    int k = hands_.knobFrame(unit);
    return k < 0 ? "?" : kKnobNames[k % 5];
}

void Crew::sample() {
    nextSample_ = now() + options_.sampleSeconds;
    const auto& st = host_.aircraft().state();
    Sample s;
    s.time = now();
    s.phase = phase_;
    s.routeLeg = leg_;
    s.truth = aircraftPosition();
    s.altitudeFeet = st.altitudeFeet;
    s.groundSpeed = st.groundSpeedKnots;
    const host::LatLon from = leg_ == 0 ? plan_.departure.position : route_[std::min<size_t>(leg_ - 1, route_.size() - 1)].position;
    const host::LatLon to = route_[std::min<size_t>(leg_, route_.size() - 1)].position;
    double left = host::greatCircleNm(s.truth, to);
    for (size_t i = leg_ + 1; i < route_.size(); ++i) left += host::greatCircleNm(route_[i - 1].position, route_[i].position);
    s.distanceToGoNm = left;
    const bool onLeg = host::greatCircleNm(from, to) > 1.0;
    s.crossTrackNm = onLeg ? host::crossTrackNm(from, to, s.truth) : 0.0;
    bool allNav = true, anyWarning = false;
    for (int u = 1; u <= kUnits; ++u) {
        s.mode[u - 1] = unitMode(u);
        allNav = allNav && s.mode[u - 1] == "NAV";
        anyWarning = anyWarning || hands_.lamp(u, CduLamp::warning);
        s.errorNm[u - 1] = -1.0;
        if (hands_.dataSelector(u) == int(Page::position) && !hands_.lamp(u, CduLamp::hold)) s.unit[u - 1] = readPosition(hands_.display(u));
        if (s.unit[u - 1]) {
            s.errorNm[u - 1] = host::greatCircleNm(*s.unit[u - 1], s.truth);
            s.crossTrackErrorNm[u - 1] = onLeg ? host::crossTrackNm(from, to, *s.unit[u - 1]) - s.crossTrackNm : 0.0;
        }
    }
    if (host_.gauge("UpdateFlags")) {
        s.dmeUpdating[0] = hands_.iconFrame("UpdateFlags", "UNIT_1_LIGHT") == 1;
        s.dmeUpdating[1] = hands_.iconFrame("UpdateFlags", "UNIT_2_LIGHT") == 1;
    }
    s.mixConditions = allNav && !anyWarning && !s.dmeUpdating[0] && !s.dmeUpdating[1] && !pureInertial_;
    log_.samples.push_back(s);
}

void Crew::progressLine() {
    nextProgress_ = now() + options_.progressSeconds;
    if (!options_.progress || log_.samples.empty()) return;
    const Sample& s = log_.samples.back();
    std::ostringstream line;
    line << clockText(now()) << " " << phase_;
    if (leg_ < int(route_.size())) line << "  leg " << leg_ + 1 << "/" << route_.size() << " to " << route_[leg_].ident;
    line << "  " << fixed(progress_.toGoNm(), 0) << " nm to go (" << fixed(100.0 * progress_.shareFlown(), 0) << "% flown)  "
         << fixed(s.altitudeFeet, 0) << " ft  error";
    for (int u = 0; u < kUnits; ++u) line << (u ? " / " : " ") << (s.unit[u] ? fixed(s.errorNm[u], 1) : std::string("-"));
    line << " nm";
    // Run time left: the run time so far for the share flown, and at most
    // what the flight's bound leaves.
    const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
    const double share = progress_.shareFlown();
    if (share > 0.02 && now() > 0.0) {
        const double byShare = ran / share * (1.0 - share);
        const double byBound = ran / now() * std::max(0.0, boundSeconds_ - now());
        line << "  about " << fixed(std::min(byShare, byBound), 1) << " s of run time left";
    }
    static const bool tty = isatty(STDERR_FILENO) != 0;
    if (tty)
        *options_.progress << "\r" << line.str() << "\033[K" << std::flush;
    else
        *options_.progress << line.str() << "\n";
}

void Crew::picture(const std::string& name, int) {
    if (!options_.pictures || options_.outputDir.empty()) return;
    std::vector<host::Window*> shown;
    for (int u = 0; u <= kUnits; ++u) {
        host::Window* w = u == 0 ? host_.window(kMainWindow) : host_.gauge(cduName(u))->window;
        if (w && w->open && std::find(shown.begin(), shown.end(), w) == shown.end()) shown.push_back(w);
    }
    const std::filesystem::path file = options_.outputDir / (name + ".png");
    writePanelPicture(host_, shown, file);
    note(0, "picture " + file.filename().string());
}

}  // namespace crew
