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

#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>
#include <vector>

#include "host/crew/flight_log.h"
#include "host/crew/flight_plan.h"
#include "host/crew/moments.h"
#include "host/crew/panel_view.h"
#include "host/crew/verdict.h"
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

// The flight cannot go on: past its bound, no progress, or a unit that does
// not do what the crew asks. The flight is judged as far as it went.
struct FlightStopped : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The DME stations a unit's table holds, numbered 1..9 on the keypad.
inline constexpr int kDmeTableSize = 9;

class Crew {
public:
    Crew(host::Host& host, FlightPlan plan, std::vector<host::Navaid> navaids, CrewOptions options);

    // Flies the plan from the parking position at the departure airport to
    // the parking stop at the destination and switches the units off. The
    // panel must be loaded. Throws FlightStopped when the flight cannot go
    // on (its bound passed, no progress, a unit that will not align); the
    // log then holds the flight as far as it went.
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
    void watchUnits();
    void checkLegWaypoint();
    void legFlownAgain(int unit, int routeIndex);
    void setLeg(int routeIndex);
    void doubtProgress();
    bool unitSteers() const;
    double remainingNm(host::LatLon from) const;  // along the rest of the route

    // DME updating.
    void chooseStations();
    void enterStations(bool lastTry);  // once the units are in ALIGN or NAV
    bool enterDmeMode(int unit);
    bool updating(int unit) const;  // the UpdateFlags indicator of unit 1 or 2
    void manageDme();
    void startDmeUpdate(int unit, int navaid);
    double currentError(int unit);

    // Keeping the place: every CDU back on a known page between tasks.
    std::string steadyFromTo(int unit);
    void keepOnPosition(int unit);
    std::optional<host::LatLon> readUnitPosition(int unit);

    // Small hand movements.
    void selectPage(int unit, Page page);
    void selectWaypoint(int unit, int number);
    void typeCoordinate(int unit, double degrees, bool latitude);
    void typeDigits(int unit, const std::string& digits);
    void waitSteps(int steps = 1);  // whole unit steps, for the displays to follow
    void run(double seconds);  // time passes; the crew samples and reports on the way
    void sample();
    void picture(const std::string& name, int window);
    // Pictures named by their event (crew_pictures.cpp).
    void pictureMoment(Moment m);
    void watchMoments();
    void noteMissedMoments();
    void progressLine();
    void note(int unit, const std::string& what);
    std::string unitMode(int unit);
    double now() const;
    host::LatLon aircraftPosition() const;
    [[noreturn]] void stop(const std::string& why);
    void watchProgress();  // the true path, the bound and the stall detector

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
    std::vector<int> loadedNavaids_;  // the navaids typed into the units, in the list's order
    double nextDmeLook_ = 0.0;
    double nextHandTurn_ = 0.0;
    std::array<double, 2> retryDme_{};  // per receiver: no new try before this time
    MomentWatch moments_;
    bool dmeTable_ = false;  // the stations are in the units
    bool pureInertial_ = false;  // selected on the three CDUs: no unit mixes
    size_t crewHeadingEvents_ = 0;
    RouteProgress progress_;
    double boundSeconds_ = 0.0;
    double bestToGoNm_ = 1e18, bestToGoTime_ = 0.0;
    double crewBestToGo_ = 1e18, crewBestTime_ = 0.0;  // what the crew reads
    double nextDoubtLook_ = 0.0, nextLegFix_ = 0.0, nextUnitLook_ = 0.0;
    int reliedUnit_ = 1;  // the unit whose position and legs the crew reads
    std::array<bool, kUnits> failed_{};  // units the crew no longer relies on
    std::array<bool, kUnits> warningRead_{};  // the codes behind a WARNING light read
    std::chrono::steady_clock::time_point startedAt_ = std::chrono::steady_clock::now();
};

}  // namespace crew
