// The crew: flies a flight plan with three navigation units, operating the
// panel only through the gauges' mouse areas (panel_view.h) and reading only
// what the gauges show. The aircraft itself (engines, brakes, climb, speed,
// descent, landing) is flown through the host's flight model, as the pilots
// of a simulator would fly it with the autopilot and autothrottle; the
// heading comes from the navigation unit coupled to the autopilot.
//
// The crew needs a panel with MSU1..MSU3, CDU1..CDU3 and the NavModeTriple
// coupling buttons in windows it can open; panel windows are opened through
// the panel-icon gauges when the panel has them.
#pragma once

#include <filesystem>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "host/crew/flight_log.h"
#include "host/crew/flight_plan.h"
#include "host/crew/panel_view.h"
#include "host/host.h"

namespace crew {

struct CrewOptions {
    std::filesystem::path outputDir;  // pictures; nothing written when empty
    double sampleSeconds = 60.0;  // how often the crew reads the units in flight
    double progressSeconds = 600.0;  // a progress line every this many simulated seconds
    std::ostream* progress = nullptr;  // progress line (one line, rewritten)
    std::ostream* eventLog = nullptr;  // what the crew does and sees, a line each
    bool pictures = true;
    double mach = 0.84;
    // What the crew leaves out, to see what each correction is worth: with
    // dmeUpdating off it loads the station table but tunes and selects no
    // station; with mix off it selects pure inertial navigation on the
    // three CDUs after takeoff, so no unit takes part in the triple mix.
    bool dmeUpdating = true;
    bool mix = true;
};

class Crew {
public:
    Crew(host::Host& host, FlightPlan plan, std::vector<host::Navaid> navaids, CrewOptions options);

    // Flies the plan from the parking position at the departure airport to
    // the parking stop at the destination and switches the units off. The
    // panel must be loaded. Throws host::HostError when the panel does not
    // let the crew do its work (a gauge missing, a unit that will not align).
    void fly();

    const FlightLog& log() const { return log_; }
    const FlightPlan& plan() const { return plan_; }
    const std::vector<host::Navaid>& navaids() const { return navaids_; }

private:
    // Set-up and the ground.
    void placeAircraft();
    void openCduWindows();
    void powerUp(int unit);
    void typePresentPosition(int unit);
    void remoteOnAll();
    void loadWaypoints();
    void loadSlot(int unit, int slot, const PlanPoint& p);
    bool slotShows(int unit, int slot, const PlanPoint& p);
    void waitNavReady();
    void turnToNav();
    void readCodes(int unit);
    void couple(int unit);
    void selectPureInertial(int unit);

    // The flight.
    void takeOff();
    void cruise();
    void descendAndLand();
    void park();
    void followRoute();  // advances the route leg, reloads, updates DME
    void reloadFlownWaypoints();
    void steerByHand();
    bool unitSteers() const;
    double remainingNm(host::LatLon from) const;  // along the rest of the route

    // DME updating.
    void enterStations(bool lastTry);  // once the units are in ALIGN or NAV
    bool enterDmeMode(int unit);
    bool updating(int unit) const;  // the UpdateFlags indicator of unit 1 or 2
    void manageDme();
    void startDmeUpdate(int unit, int navaid);
    double currentError(int unit);

    // Small hand movements.
    void selectPage(int unit, Page page);
    void selectWaypoint(int unit, int number);
    void typeCoordinate(int unit, double degrees, bool latitude);
    void typeDigits(int unit, const std::string& digits);
    void waitSteps(int steps = 1);  // whole unit steps, for the displays to follow
    void run(double seconds);  // time passes; the crew samples and reports on the way
    void sample();
    void picture(const std::string& name, int window);
    void progressLine();
    void note(int unit, const std::string& what);
    std::string unitMode(int unit);
    double now() const;
    host::LatLon aircraftPosition() const;

    host::Host& host_;
    PanelHands hands_;
    FlightPlan plan_;
    std::vector<PlanPoint> route_;
    std::vector<host::Navaid> navaids_;
    CrewOptions options_;
    FlightLog log_;

    std::string phase_ = "preflight";
    int leg_ = 0;  // route index of the point flown to
    std::vector<int> slotRoute_;  // per unit waypoint slot 1..9: the route index it holds, -1 none
    bool remoteTransfer_ = false;  // one entry reaches all three units
    bool handSteering_ = false;
    int coupledUnit_ = 0;
    double nextSample_ = 0.0;
    double nextProgress_ = 0.0;
    double closest_ = 1e9;  // closest approach to the point flown to
    std::vector<int> stationOfNavaid_;  // DME table number of each navaid loaded, 0 none
    double nextDmeLook_ = 0.0;
    double nextHandTurn_ = 0.0;
    std::array<double, 2> retryDme_{};  // per receiver: no new try before this time
    bool picturedDme_ = false;
    bool dmeTable_ = false;  // the stations are in the units
    bool pureInertial_ = false;  // selected on the three CDUs: no unit mixes
    size_t crewHeadingEvents_ = 0;
};

}  // namespace crew
