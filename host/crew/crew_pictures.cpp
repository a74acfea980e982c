// The crew's panel pictures, each named by its event and taken when it
// happens (moments.h).
#include "host/aircraft.h"
#include "host/crew/crew.h"

namespace crew {

void Crew::pictureMoment(Moment m) {
    if (!options_.pictures || options_.outputDir.empty()) return;
    if (moments_.happened(m)) picture(momentFile(m), 0);
}

void Crew::watchMoments() {
    if (!options_.pictures || options_.outputDir.empty()) return;
    const auto& st = host_.aircraft().state();
    FlightNow n;
    n.phase = phase_;
    n.onGround = st.onGround;
    n.altitudeFeet = st.altitudeFeet;
    n.destinationElevationFeet = plan_.destination.elevationFeet;
    n.flownNm = progress_.totalNm() - progress_.toGoNm();
    n.dmeUpdated = !log_.dmeUpdates.empty();
    // The latest sample, taken in the air: the mix's conditions hold.
    n.mixing = !log_.samples.empty() && log_.samples.back().mixing();
    for (Moment m : moments_.due(n)) picture(momentFile(m), 0);
}

void Crew::noteMissedMoments() {
    if (!options_.pictures || options_.outputDir.empty()) return;
    for (const std::string& line : moments_.missed(log_.flownToEnd)) note(0, line);
}

}  // namespace crew
