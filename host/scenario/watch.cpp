/*
 * Tracks named points and legs along the aircraft's route: watching one records its current
 * distance or absolute cross-track offset, and observe(), which advanceFrame calls after each
 * frame, keeps the smallest distance to each point and the largest absolute offset from each leg.
 */
#include "host/scenario/watch.h"

#include <algorithm>
#include <cmath>

namespace host::scenario {

LatLon aircraftPosition(const AircraftState& s) { return {s.latitude, s.longitude}; }

void RouteWatch::watchPoint(const std::string& name, LatLon position, const AircraftState& now) {
    points[name] = {position, greatCircleNm(aircraftPosition(now), position)};
}

void RouteWatch::watchLeg(const std::string& name, LatLon from, LatLon to, const AircraftState& now) {
    legs[name] = {from, to, std::fabs(crossTrackNm(from, to, aircraftPosition(now)))};
}

void RouteWatch::observe(const AircraftState& now) {
    const LatLon here = aircraftPosition(now);
    for (auto& [name, p] : points) p.closestNm = std::min(p.closestNm, greatCircleNm(here, p.position));
    for (auto& [name, l] : legs) l.largestOffNm = std::max(l.largestOffNm, std::fabs(crossTrackNm(l.from, l.to, here)));
}

}  // namespace host::scenario
