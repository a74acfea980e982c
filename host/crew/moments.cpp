/*
 * Names each moment through a table indexed by the enum, finds the ocean leg by walking the plan,
 * and tracks which pictures are taken. MomentWatch::due checks each moment's condition against one
 * sample and marks it through happened, so a moment is returned at most once per flight. missed
 * later reports every untaken moment with a reason.
 */
#include "host/crew/moments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace crew {

namespace {

struct MomentName {
    const char* file;
    const char* words;
};

// Indexed by int(Moment), so the entries must stay in the enum's order and number kMoments.
constexpr MomentName kNames[kMoments] = {
    {"1-align", "the alignment"},
    {"2-nav", "NAV"},
    {"3-takeoff", "takeoff"},
    {"4-first-dme-update", "the first DME update"},
    {"5-mix-start", "the start of the triple mix"},
    {"6-mid-ocean", "halfway along the ocean leg"},
    {"7-top-of-descent", "top of descent"},
    {"8-before-landing", "the approach before landing"},
};

// Feet above the destination below which the picture before landing is taken.
constexpr double kBeforeLandingFeet = 3000.0;

}  // namespace

std::string momentFile(Moment m) { return kNames[int(m)].file; }
std::string momentWords(Moment m) { return kNames[int(m)].words; }

std::optional<OceanLeg> oceanLeg(const FlightPlan& plan, const std::vector<host::Navaid>& navaids) {
    // The route walked in steps of about 10 nm; each step beyond every
    // station's reach or not.
    std::optional<OceanLeg> best, current;
    auto look = [&](host::LatLon p, double at) {
        bool reached = false;
        // With an empty navaid list no step is ever reached, so the whole route becomes one
        // stretch.
        for (const host::Navaid& n : navaids) reached = reached || host::greatCircleNm(p, n.position) <= kDmeReachNm;
        if (reached) {
            // A step within reach ends the current stretch; the next unreached step starts a new
            // one.
            current.reset();
            return;
        }
        if (!current) current = OceanLeg{at, at};
        current->endNm = at;
        // Steps at 100 to 300 nm beyond reach give a stretch of 200 nm whose middle is 200 nm; a
        // longer later stretch replaces it, an equal one does not.
        if (!best || current->endNm - current->startNm > best->endNm - best->startNm) best = current;
    };
    plan.walk(10.0, look);
    // A lone unreached step has length 0 and yields no ocean leg.
    if (best && best->endNm - best->startNm < 1.0) return std::nullopt;
    return best;
}

MomentWatch::MomentWatch(const FlightPlan& plan, const std::vector<host::Navaid>& navaids) : ocean_(oceanLeg(plan, navaids)) {}

bool MomentWatch::happened(Moment m) {
    // The first call marks the moment, so later calls, including those from due, return false.
    if (taken_[int(m)]) return false;
    taken_[int(m)] = true;
    return true;
}

std::vector<Moment> MomentWatch::due(const FlightNow& now) {
    const bool inAir = !now.onGround && (now.phase == "climb" || now.phase == "cruise" || now.phase == "descent");
    std::vector<Moment> out;
    auto check = [&](Moment m, bool holds) {
        if (holds && happened(m)) out.push_back(m);
    };
    check(Moment::firstDmeUpdate, inAir && now.dmeUpdated);
    check(Moment::mixStart, inAir && now.mixing);
    check(Moment::midOcean, inAir && ocean_ && now.flownNm >= ocean_->middleNm());
    // Unlike the others this needs no inAir check: the first descent sample is enough.
    check(Moment::topOfDescent, now.phase == "descent");
    check(Moment::beforeLanding,
          now.phase == "descent" && !now.onGround && now.altitudeFeet < now.destinationElevationFeet + kBeforeLandingFeet);
    return out;
}

std::vector<std::string> MomentWatch::missed(bool flownToEnd) const {
    std::vector<std::string> lines;
    for (int i = 0; i < kMoments; ++i) {
        if (taken_[i]) continue;
        const Moment m = Moment(i);
        std::string why;
        // Checked first, so a route without an ocean leg gets this reason even when the flight
        // stopped early.
        if (m == Moment::midOcean && !ocean_)
            why = "every part of the route is within " + std::to_string(int(kDmeReachNm)) + " nm of a DME station: no ocean leg";
        else if (!flownToEnd)
            why = "the flight stopped before it";
        else if (m == Moment::firstDmeUpdate)
            why = "no DME update in this flight";
        else if (m == Moment::mixStart)
            why = "the triple mix never began in this flight";
        else
            why = "the flight had no such moment";
        lines.push_back("no picture " + momentFile(m) + ".png of " + momentWords(m) + ": " + why);
    }
    return lines;
}

}  // namespace crew
