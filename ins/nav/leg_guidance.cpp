#include "ins/nav/leg_guidance.h"

#include <cmath>
#include <cstdint>

#include "ins/cdu/from_to.h"
#include "ins/common/rounding.h"
#include "ins/frame/host_panel.h"
#include "ins/nav/flight_data.h"
#include "ins/nav/geodesy.h"
#include "ins/shared/shared_block.h"
#include "ins/unit/code_store.h"

namespace ins {
namespace {

// FROM-TO flags[]: no valid leg could be set up (the leg search runs).
constexpr int32_t kNoValidLeg = 0;

constexpr int32_t kLastWaypoint = 9;

// Leg switching: look ahead two minutes; switch 10 s before the waypoint,
// plus half a second for every degree of turn beyond 10.
constexpr double kAlertWindowSeconds = 120.0;
constexpr double kBaseLeadSeconds = 10.0;
constexpr double kLeadFreeTurn = 10.0;
constexpr double kLeadSecondsPerDegree = 0.5;
// Below this ground speed the last two minutes pass without the steady light.
constexpr double kAlertGroundSpeed = 250.0;

// Steering.
constexpr double kSteeringGroundSpeed = 50.0;
constexpr double kReanchorTrackError = 8.0;

// Cross-track correction table.
constexpr double kDeadBandNm = 0.06;
constexpr double kProportionalLimitNm = 0.5;
constexpr double kDegreesPerNm = 10.0;
constexpr double kMidRangeLimitNm = 2.0;
constexpr double kMidRangeCorrection = 7.5;
constexpr double kFarSmallAngle = 5.0;
constexpr double kFarSmallAngleCorrection = 10.0;

// The steering fault's code, 3-25.
constexpr int32_t kSteeringCodeGroup = 3;
constexpr int32_t kSteeringFaultCode = 25;

bool validWaypoint(int32_t n) { return n >= 0 && n <= kLastWaypoint; }

bool entered(const UnitRecord& unit, int32_t n) { return validWaypoint(n) && unit.waypointEntered[n] != 0; }

// The waypoint after n: 9 is followed by 1, never by the present position.
int32_t nextWaypoint(int32_t n) { return n + 1 > kLastWaypoint ? 1 : n + 1; }

// Seconds to a point at which the aircraft turns through `turn` degrees.
double leadSeconds(double turn) {
    return turn > kLeadFreeTurn ? (turn - kLeadFreeTurn) * kLeadSecondsPerDegree + kBaseLeadSeconds
                                : kBaseLeadSeconds;
}

// One more pair of the leg search: 0-1, 2-1, 2-3, 4-3, ..., 8-9, 0-1.
void nextSearchPair(FromToRecord& fromTo) {
    int32_t& from = fromTo.fromWaypoint;
    int32_t& to = fromTo.toWaypoint;
    // A pair that is no pair of waypoints (the dark display of a unit that
    // stopped computing) starts the walk again.
    if (from == kLastWaypoint || to == kLastWaypoint || !validWaypoint(from) || !validWaypoint(to)) {
        from = 0;
        to = 1;
        return;
    }
    if (from < to)
        from += 2;
    else
        to += 2;
    if (from > kLastWaypoint) from -= kLastWaypoint;
    if (to > kLastWaypoint) to -= kLastWaypoint;
}

void searchForLeg(UnitRecord& unit) {
    FromToRecord& fromTo = unit.fromTo;
    int32_t found = -1;
    if (fromTo.fromWaypoint != 0 && entered(unit, fromTo.fromWaypoint))
        found = fromTo.fromWaypoint;
    else if (fromTo.toWaypoint != 0 && entered(unit, fromTo.toWaypoint))
        found = fromTo.toWaypoint;
    if (found < 0) {
        nextSearchPair(fromTo);
        return;
    }
    // Direct from the present position.
    fromTo.fromWaypoint = 0;
    fromTo.toWaypoint = found;
    unit.legActive = 1;
    fromTo.flags[kNoValidLeg] = 0;
}

void advanceToNextLeg(UnitRecord& unit) {
    FromToRecord& fromTo = unit.fromTo;
    const int32_t next = nextWaypoint(fromTo.toWaypoint);
    fromTo.fromWaypoint = fromTo.toWaypoint;
    fromTo.toWaypoint = next;
    unit.legActive = 1;
    fromTo.flags[kNoValidLeg] = 0;
}

// The leg's ends and course with the sines and cosines every navigation
// step measures against, kept per unit and taken again only for what has
// changed since the last step.
struct LegTrig {
    bool valid;
    TrigPoint to;
    EarthVector toVector;
    CourseCircle circle;  // leaving the FROM waypoint on the leg's course
};
PerUnit<LegTrig> legTrigs = {};

// A record that is none of the three units (a copy) uses scratch, filled
// afresh.
const LegTrig& legTrigOf(const UnitRecord& unit, LegTrig& scratch) {
    const bool oneOfUnits = unit.unitNumber >= 1 && unit.unitNumber <= kUnitCount;
    LegTrig& trig = oneOfUnits ? legTrigs.of(unit.unitNumber) : scratch;
    const GeoPoint from = unit.waypoints[unit.legFromIndex];
    const GeoPoint to = unit.waypoints[unit.legToIndex];
    if (!trig.valid || !sameBits(trig.to.point, to)) {
        trig.to = TrigPoint(to);
        trig.toVector = earthVector(trig.to);
    }
    if (!trig.valid || !sameBits(trig.circle.startPoint.point, from) ||
        !sameBits(trig.circle.course.degrees, unit.legCourse))
        trig.circle = CourseCircle(TrigPoint(from), TrigCourse(unit.legCourse));
    trig.valid = true;
    return trig;
}

void endLastLeg(UnitRecord& unit) {
    if (unit.alertBlinkOn != 0) return;
    unit.alertLamp = 1;
    unit.alertBlinkOn = 1;
    unit.alertBlinkTime = unit.wallClock;
    unit.legEnded = 1;
}

}  // namespace

void setupLeg(UnitRecord& unit, int32_t mode) {
    const int32_t from = unit.fromTo.fromWaypoint;
    const int32_t to = unit.fromTo.toWaypoint;
    // Only waypoint numbers index the table.
    if (!validWaypoint(from) || !validWaypoint(to)) return;
    unit.legFromIndex = from;
    unit.legToIndex = to;
    if (from == 0) {
        if (mode != kLegAtNavEntry) unit.waypoints[0] = unit.presentPosition;
        if (mode == kLegNew) unit.directLegReanchored = 0;
    } else {
        unit.directLegReanchored = 0;
    }
    unit.legCourse = initialBearing(unit.waypoints[from], unit.waypoints[to]);
    unit.legLength = greatCircleDistance(unit.waypoints[from], unit.waypoints[to]);
    unit.legPosition = 0;
    unit.alertLamp = 0;
    unit.alertBlinkOn = 0;
    unit.alertBlinkTime = 0;
    unit.legEnded = 0;
}

void sequenceLeg(UnitRecord& unit, int32_t mode) {
    FromToRecord& fromTo = unit.fromTo;
    if (mode != kLegAdvance) {
        unit.legActive = entered(unit, fromTo.fromWaypoint) && entered(unit, fromTo.toWaypoint) ? 1 : 0;
        fromTo.flags[kNoValidLeg] = unit.legActive == 0 ? 1 : 0;
    } else if (unit.legActive != 0) {
        advanceToNextLeg(unit);
    } else {
        searchForLeg(unit);
    }
    if (unit.legActive != 0) setupLeg(unit, mode);
    updateFromToBlink(unit);
}

void computeLegValues(UnitRecord& unit) {
    if (!validWaypoint(unit.legFromIndex) || !validWaypoint(unit.legToIndex)) return;
    LegTrig scratch = {};
    const LegTrig& leg = legTrigOf(unit, scratch);
    const TrigPoint here = TrigPoint(unit.presentPosition);
    const EarthVector hereVector = earthVector(here);

    unit.bearingToWaypoint = initialBearing(here, hereVector, leg.to, leg.toVector);
    unit.distanceToGo = greatCircleDistance(hereVector, leg.toVector);
    unit.timeToGo = minutesToGo(unit.distanceToGo, unit.groundSpeed);

    const CrossTrackResult geometry = crossTrackGeometry(leg.circle, here, hereVector);
    unit.crossTrackDistance = geometry.crossTrackDistance;
    unit.legRelativeBearing = geometry.relativeBearing;
    unit.alongTrackAngle = geometry.alongTrackAngle;

    if (std::fabs(unit.legRelativeBearing) > 90.0)
        unit.legPosition = -1;
    else if (unit.alongTrackAngle * kNmPerRadian > unit.legLength)
        unit.legPosition = 1;
    else
        unit.legPosition = 0;

    if (unit.legPosition == 0) {
        // The course toward the TO waypoint from the point of the leg abeam:
        // the leg's own course there.
        const AbeamPoint abeam = abeamPoint(leg.circle, hereVector);
        unit.desiredTrack = abeam.course;
        unit.legReferencePoint = abeam.point;
    } else {
        unit.desiredTrack = unit.legCourse;
        unit.legReferencePoint = unit.legPosition < 0 ? leg.circle.startPoint.point : leg.to.point;
    }
    unit.trackAngleError = -wrap180(unit.desiredTrack - unit.track);
}

void computeEditLegValues(UnitRecord& unit) {
    const int32_t from = unit.fromToEdit.fromWaypoint;
    const int32_t to = unit.fromToEdit.toWaypoint;
    // A number not typed yet gives no leg to measure against.
    if (!validWaypoint(from) || !validWaypoint(to)) return;
    const GeoPoint start = from == 0 ? unit.presentPosition : unit.waypoints[from];
    const double course = initialBearing(start, unit.waypoints[to]);
    unit.editCrossTrack = crossTrackGeometry(start, course, unit.presentPosition).crossTrackDistance;
    unit.editTrackAngleError = wrap180(unit.track - course);
}

void checkLegSwitch(UnitRecord& unit) {
    const double secondsToGo = unit.timeToGo * 60.0;
    double lead = kBaseLeadSeconds;
    bool hasNext = false;
    if (unit.legSwitchManual == 0 && validWaypoint(unit.legToIndex)) {
        const int32_t next = nextWaypoint(unit.legToIndex);
        if (unit.waypointEntered[next] != 0) {
            hasNext = true;
            double turn =
                std::fabs(initialBearing(unit.waypoints[unit.legToIndex], unit.waypoints[next]) - unit.desiredTrack);
            if (turn > 180.0) turn = 360.0 - turn;
            lead = leadSeconds(turn);
        }
    }
    if (secondsToGo > kAlertWindowSeconds) return;
    unit.alertLamp = unit.groundSpeed >= kAlertGroundSpeed ? 1 : 0;
    if (secondsToGo > lead && unit.legPosition != 1) return;
    if (hasNext)
        sequenceLeg(unit, kLegAdvance);
    else
        endLastLeg(unit);
}

double crossTrackCorrectionFor(double crossTrackDistance, double legRelativeBearing) {
    const double x = std::fabs(crossTrackDistance);
    double r = std::fabs(legRelativeBearing);
    if (r > 90.0) r = 180.0 - r;
    double d;
    if (x < kDeadBandNm)
        d = 0.0;
    else if (x < kProportionalLimitNm)
        d = kDegreesPerNm * x;
    else if (x < kMidRangeLimitNm)
        d = kMidRangeCorrection;
    else
        d = r < kFarSmallAngle ? kFarSmallAngleCorrection : r;
    // Right of the leg: turn left.
    return legRelativeBearing > 0.0 ? -d : d;
}

void steerAlongLeg(UnitRecord& unit) {
    unit.crossTrackCorrection = 0.0;
    if (unit.groundSpeed <= kSteeringGroundSpeed) return;
    const double closingAngle = std::fabs(wrap180(unit.desiredTrack - unit.track));
    const double threshold = leadSeconds(closingAngle);
    const double secondsToLeg = minutesToGo(std::fabs(unit.crossTrackDistance), unit.groundSpeed) * 60.0;
    if (secondsToLeg > threshold) {
        // Far from the leg compared with the closing angle: head for it.
        unit.steerCourse = initialBearing(unit.presentPosition, unit.legReferencePoint);
        return;
    }
    unit.steerCourse = unit.bearingToWaypoint;
    unit.crossTrackCorrection = crossTrackCorrectionFor(unit.crossTrackDistance, unit.legRelativeBearing);
    if (unit.legFromIndex == 0 && std::fabs(unit.trackAngleError) <= kReanchorTrackError &&
        unit.directLegReanchored == 0) {
        // A direct leg starts again from where the aircraft now is, once,
        // when the aircraft has turned onto it.
        unit.directLegReanchored = 1;
        setupLeg(unit, kLegRestartHere);
    }
}

int32_t autopilotHeadingCommand(const UnitRecord& unit) {
    int32_t heading = roundToInt(unit.steerCourse + unit.magVarCorrection + unit.windCorrectionAngle +
                                 unit.crossTrackCorrection);
    if (heading < 0)
        heading += 360;
    else if (heading > 360)
        heading -= 360;
    return heading;
}

void commandAutopilotHeading(UnitRecord& unit) {
    const int32_t heading = autopilotHeadingCommand(unit);
    if (heading == unit.apHeadingBug) return;
    // A steering fault's offset goes out as it is, without a second wrap.
    const int32_t commanded = heading + unit.headingOffset;
    if (steeringEnabled(unit.unitNumber) == 1) sendKeyEvent(EVENT_SET_AUTOPILOT_HEADING, commanded);
    publishCommandedHeading(unit.unitNumber, commanded);
    const CodeGroup& steeringGroup = unit.codeStore[kSteeringCodeGroup];
    const bool reported = steeringGroup.count > 0 && steeringGroup.slots[0].code == kSteeringFaultCode &&
                          steeringGroup.slots[0].cls == kCodeActive;
    if (unit.headingOffset != 0 && !reported) storeCode(unit, kCodeActive, kSteeringCodeGroup, kSteeringFaultCode);
}

void refreshLegIfAffected(UnitRecord& unit, int32_t n) {
    if (n == 0 || !validWaypoint(n)) return;
    if (unit.legFromIndex == n || unit.legToIndex == n) setupLeg(unit, kLegNew);
}

}  // namespace ins
