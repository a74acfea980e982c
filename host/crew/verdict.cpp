/*
 * Judges a flight against its plan and tracks progress along the planned legs. judgeFlight works
 * through the route points in order, each search for a closest approach starting where the
 * previous one found its point, then checks the last track point against the destination.
 * RouteProgress is built once from the plan with the distance left after each point; update is
 * called with successive positions and moves next_ forward past points it judges passed.
 */
#include "host/crew/verdict.h"

#include <algorithm>
#include <cmath>

namespace crew {

namespace {

// The search for the closest approach to a point ends once the aircraft is
// this much farther from it than at its closest: it has left the point.
constexpr double kLeftPointNm = 60.0;
constexpr double kPassedNm = 3.0;
constexpr double kTurnedNearNm = 30.0;
constexpr double kTurnedAwayNm = 2.0;

bool nearPole(host::LatLon p) { return std::fabs(p.latitude) > 89.98; }

}  // namespace

double routeLengthNm(const FlightPlan& plan) {
    double d = 0.0;
    host::LatLon at = plan.departure.position;
    for (const PlanPoint& p : plan.route()) {
        d += host::greatCircleNm(at, p.position);
        at = p.position;
    }
    return d;
}

double flightBoundSeconds(const FlightPlan& plan) {
    return kBoundMargin * (routeLengthNm(plan) / kPlannedGroundSpeedKnots * 3600.0 + kAlignAllowanceSeconds +
                           kClimbDescentAllowanceSeconds);
}

int Verdict::pointsWithin() const {
    return int(std::count_if(points.begin(), points.end(), [](const PointVerdict& p) { return p.within; }));
}

int Verdict::exitStatus() const {
    return flownToEnd && arrivalWithin && pointsWithin() == int(points.size()) ? 0 : 1;
}

// Judges every route point but the last; arrivalNm and arrivalWithin stay unset on an empty track.
Verdict judgeFlight(const FlightPlan& plan, const std::vector<TrackPoint>& track, bool flownToEnd, const std::string& stopReason) {
    Verdict v;
    v.flownToEnd = flownToEnd;
    v.stopReason = stopReason;
    const std::vector<PlanPoint> route = plan.route();
    std::size_t from = 0;
    for (std::size_t i = 0; i + 1 < route.size(); ++i) {
        PointVerdict pv;
        pv.ident = route[i].ident;
        // With no track, a point's distance from the departure stands as its closest approach, and
        // its time is left unset.
        if (track.empty()) {
            pv.closestNm = host::greatCircleNm(plan.departure.position, route[i].position);
        } else {
            double best = 1e18;
            std::size_t at = from;
            for (std::size_t k = from; k < track.size(); ++k) {
                const double d = host::greatCircleNm(track[k].position, route[i].position);
                if (d < best) {
                    best = d;
                    at = k;
                } else if (d > best + kLeftPointNm) {
                    break;
                }
            }
            pv.closestNm = best;
            pv.time = track[at].time;
            // The next point's search starts here, which keeps the points in flown order.
            from = at;
        }
        pv.within = pv.closestNm <= kWaypointPassLimitNm;
        v.points.push_back(pv);
    }
    if (!track.empty()) {
        v.arrivalNm = host::greatCircleNm(track.back().position, plan.destination.position);
        v.arrivalWithin = *v.arrivalNm <= kArrivalLimitNm;
    }
    return v;
}

RouteProgress::RouteProgress(const FlightPlan& plan) {
    points_.push_back(plan.departure.position);
    for (const PlanPoint& p : plan.route()) points_.push_back(p.position);
    after_.assign(points_.size(), 0.0);
    // after_[i] is the distance along the legs from point i to the end, so after_ of the last
    // point is 0.
    for (std::size_t i = points_.size() - 1; i-- > 0;) after_[i] = after_[i + 1] + host::greatCircleNm(points_[i], points_[i + 1]);
    total_ = toGo_ = after_[0];
}

void RouteProgress::update(host::LatLon here) {
    while (next_ + 1 < points_.size()) {
        const host::LatLon from = points_[next_ - 1], to = points_[next_];
        const double leg = host::greatCircleNm(from, to);
        const double toPoint = host::greatCircleNm(here, to);
        const double fromPoint = host::greatCircleNm(from, here);
        // Passed: near it, or beyond it along its leg, or turned away after
        // coming near it (a sharp turn is cut short of the point).
        nearest_ = std::min(nearest_, toPoint);
        // Cut corner: if the closest approach was 12 nm and the aircraft is now 14.5 nm away, 14.5
        // > 12 + 2 counts the point passed.
        bool passed = toPoint < kPassedNm || (nearest_ < kTurnedNearNm && toPoint > nearest_ + kTurnedAwayNm);
        if (!passed && fromPoint > leg && toPoint < fromPoint) {
            // Next to a pole the along-track geometry below is not used, and the point counts as
            // passed.
            if (nearPole(from) || nearPole(to)) {
                passed = true;
            } else {
                // Beyond the point along its leg.
                const double xt = host::crossTrackNm(from, to, here) / host::kNmPerRadian;
                // Along-track distance from the right spherical triangle: cos(from-here) = cos(xt)
                // · cos(along), clamped against rounding.
                const double along = std::acos(std::clamp(std::cos(fromPoint / host::kNmPerRadian) / std::cos(xt), -1.0, 1.0)) * host::kNmPerRadian;
                passed = along >= leg;
            }
        }
        if (!passed) break;
        ++next_;
        nearest_ = 1e18;
    }
    // The loop never moves past the last point, so next_ stays a valid index here.
    toGo_ = host::greatCircleNm(here, points_[next_]) + after_[next_];
}

// With total 1000 nm and 250 nm to go this gives 0.75; a zero-length route counts as fully flown.
double RouteProgress::shareFlown() const { return total_ > 0.0 ? std::clamp(1.0 - toGo_ / total_, 0.0, 1.0) : 1.0; }

}  // namespace crew
