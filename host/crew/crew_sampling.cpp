// What the crew writes down as it flies: the true path and the progress
// along the route every simulated second (and the bound and the stall that
// stop a flight), a sample of the aircraft and the units every
// sampleSeconds, and the progress line on standard error.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "host/crew/crew.h"
#include "host/crew/crew_text.h"

namespace crew {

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

}  // namespace crew
