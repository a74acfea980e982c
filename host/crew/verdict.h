// How a flight is judged: from the aircraft's true path and the plan only,
// never from what the crew believed. Every route point but the destination
// is judged by the aircraft's closest approach to it, in the plan's order;
// the destination by where the aircraft stopped. A flight stopped before
// the parking stop is judged too, and says why it stopped.
//
// The bound of a flight comes from the plan alone: the route's great-circle
// length at the planned ground speed, plus the time on the ground and in
// the climb and descent, times a margin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/crew/flight_plan.h"

namespace crew {

// The limits the summary states and judges against.
inline constexpr double kWaypointPassLimitNm = 5.0;
inline constexpr double kArrivalLimitNm = 10.0;

// What the bound assumes: Mach 0.84 less the host's westerly jet stream,
// half an hour to align, an hour for taxi, climb, descent and landing, and
// half as much again as all of that.
inline constexpr double kPlannedGroundSpeedKnots = 400.0;
inline constexpr double kAlignAllowanceSeconds = 1800.0;
inline constexpr double kClimbDescentAllowanceSeconds = 3600.0;
inline constexpr double kBoundMargin = 1.5;
// The flight stops when the aircraft has come no nearer to the destination
// along the route for this long in the air.
inline constexpr double kStallSeconds = 3600.0;

// The route's length: departure, then every route point in order.
double routeLengthNm(const FlightPlan& plan);
// Simulated seconds a flight of this plan may take at most.
double flightBoundSeconds(const FlightPlan& plan);

struct TrackPoint {
    double time = 0.0;
    host::LatLon position;
};

struct PointVerdict {
    std::string ident;
    double closestNm = 0.0;
    double time = 0.0;  // when the aircraft was closest
    bool within = false;
};

struct Verdict {
    bool flownToEnd = false;
    std::string stopReason;  // why it was not flown to the end
    std::vector<PointVerdict> points;  // the route points before the destination
    std::optional<double> arrivalNm;  // where the aircraft stopped, to the destination
    bool arrivalWithin = false;
    // 0: flown to the end and every judged item within its limit; 1 otherwise.
    int exitStatus() const;
    int pointsWithin() const;
};

Verdict judgeFlight(const FlightPlan& plan, const std::vector<TrackPoint>& track, bool flownToEnd, const std::string& stopReason);

// Where the aircraft is along the route, from its true position: the route
// point it flies to and the distance left along the rest of the route. Fed
// every second or so; a point counts as passed once the aircraft is within
// a few miles of it or beyond it along its leg.
class RouteProgress {
public:
    explicit RouteProgress(const FlightPlan& plan);
    void update(host::LatLon here);
    double toGoNm() const { return toGo_; }
    double totalNm() const { return total_; }
    double shareFlown() const;

private:
    std::vector<host::LatLon> points_;  // departure, then the route
    std::vector<double> after_;  // route length after each point
    std::size_t next_ = 1;
    double nearest_ = 1e18;  // the aircraft's closest yet to the point flown to
    double total_ = 0.0, toGo_ = 0.0;
};

}  // namespace crew
