/*
 * Records log events and echoes each one, with its clock time and its unit, to an optional stream.
 */
#include "host/crew/flight_log.h"

#include <cstdio>

namespace crew {

std::string clockText(double seconds) {
    // Rounds to the nearest second, so 3599.6 prints as 1:00:00.
    long s = long(seconds + 0.5);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
    return buf;
}

void FlightLog::event(double time, int unit, const std::string& what, std::ostream* echo) {
    events.push_back({time, unit, what});
    if (echo) {
        *echo << clockText(time) << "  ";
        if (unit > 0) *echo << "unit " << unit << ": ";
        *echo << what << "\n";
    }
}

}  // namespace crew
