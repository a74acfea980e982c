// The moments the crew takes a picture of the panel at, each picture named
// by its event and taken when the event happens: the alignment, NAV,
// takeoff, the first DME update, the start of the triple mix, halfway
// along the ocean leg, top of descent and before landing. A flight without
// an event gets no picture for it, and the log says so.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host/crew/flight_plan.h"
#include "host/navaids.h"

namespace crew {

enum class Moment { align, nav, takeoff, firstDmeUpdate, mixStart, midOcean, topOfDescent, beforeLanding };
inline constexpr int kMoments = 8;

// The picture's file name without ".png" ("3-takeoff") and the event in
// words ("takeoff").
std::string momentFile(Moment m);
std::string momentWords(Moment m);

// How far a DME station reaches for the crew's updating.
inline constexpr double kDmeReachNm = 180.0;

// The ocean leg: the longest stretch of the route (departure to
// destination along the legs) beyond the reach of every station on the
// navaid list; the whole route when there is no list. Distances along the
// route from the departure; nothing when every part of the route is within
// a station's reach.
struct OceanLeg {
    double startNm = 0.0, endNm = 0.0;
    double middleNm() const { return (startNm + endNm) / 2.0; }
};
std::optional<OceanLeg> oceanLeg(const FlightPlan& plan, const std::vector<host::Navaid>& navaids);

// What the flight shows at a moment, as far as the pictures care.
struct FlightNow {
    std::string phase;  // the crew's phase
    bool onGround = true;
    double altitudeFeet = 0.0;
    double destinationElevationFeet = 0.0;
    double flownNm = 0.0;  // along the route
    bool dmeUpdated = false;  // a DME update has begun
    bool mixing = false;  // the latest sample: the mix's conditions hold in the air
};

class MomentWatch {
public:
    MomentWatch(const FlightPlan& plan, const std::vector<host::Navaid>& navaids);

    // The events that happen now and have no picture yet, each returned
    // once. NAV and takeoff are told by the crew (`happened`).
    std::vector<Moment> due(const FlightNow& now);
    // A moment the crew takes itself; false when it has its picture already.
    bool happened(Moment m);

    // Lines for the log about the events the flight never had.
    std::vector<std::string> missed(bool flownToEnd) const;

private:
    std::optional<OceanLeg> ocean_;
    std::array<bool, kMoments> taken_{};
};

}  // namespace crew
