#include "host/window/status.h"

#include <cmath>
#include <cstdio>

namespace host::window {
namespace {

// Degrees and minutes to a tenth, as the units show a position: N47°36.5'.
void formatCoordinate(char* out, std::size_t size, double degrees, char positive, char negative) {
    const char hemisphere = degrees < 0 ? negative : positive;
    // The value is rounded to tenths of a minute before it is split, so a carry reaches the
    // degrees. For 47.6083: 28565 tenths gives 47 whole degrees and (28565 − 28200) / 10 = 36.5
    // minutes. For 47.99995, 28800 tenths gives 48°00.0' rather than 47°60.0'.
    const double tenths = std::round(std::fabs(degrees) * 600.0);
    const long whole = static_cast<long>(tenths / 600.0);
    const double minutes = (tenths - whole * 600.0) / 10.0;
    // %04.1f pads the minutes to two digits, as in 05.2.
    std::snprintf(out, size, "%c%ld\u00B0%04.1f'", hemisphere, whole, minutes);
}

double compass(double degrees) {
    // Rounded before wrapping, so 359.6 shows as 000 and −10 as 350.
    const double d = std::fmod(std::round(degrees), 360.0);
    return d < 0 ? d + 360.0 : d;
}

const char* holdText(HeadingHold hold) {
    switch (hold) {
        case HeadingHold::on: return "on";
        case HeadingHold::off: return "off";
        case HeadingHold::standby: break;
    }
    // Standby, and any value outside the three cases, reads "standby".
    return "standby";
}

}  // namespace

void formatStatus(const StatusFacts& f, StatusText& text) {
    const AircraftState& a = f.aircraft;
    char latitude[24], longitude[24];
    formatCoordinate(latitude, sizeof latitude, a.latitude, 'N', 'S');
    formatCoordinate(longitude, sizeof longitude, a.longitude, 'E', 'W');
    // A negative sim time shows as 00:00:00. 3725 s shows as 01:02:05.
    const long seconds = static_cast<long>(std::floor(std::max(f.simSeconds, 0.0)));
    // snprintf cuts each line at kStatusLineChars − 1 bytes and always ends it with a NUL.
    std::snprintf(text.lines[0], kStatusLineChars,
                  "Time %02ld:%02ld:%02ld   %s %s   Altitude %.0f ft   Heading %03.0f   Track %03.0f%s",
                  seconds / 3600, seconds / 60 % 60, seconds % 60, latitude, longitude, a.altitudeFeet,
                  compass(a.trueHeading), compass(a.trackDeg), a.onGround ? "   on the ground" : "");
    std::snprintf(text.lines[1], kStatusLineChars,
                  "TAS %.0f kt   GS %.0f kt   Mach %.2f   Wind %03.0f/%.0f kt   Heading hold %s   Time x%g%s",
                  f.trueAirspeed, a.groundSpeedKnots, a.mach, compass(a.windFromDegrees), a.windSpeedKnots,
                  holdText(f.headingHold), f.acceleration, f.paused ? " (paused)" : "");
    if (f.pointerGauge.empty())
        std::snprintf(text.lines[2], kStatusLineChars, "%s", f.note.c_str());
    else
        std::snprintf(text.lines[2], kStatusLineChars, "%s: %s", f.pointerGauge.c_str(),
                      f.tooltip.empty() ? "-" : f.tooltip.c_str());
    std::snprintf(text.lines[3], kStatusLineChars,
                  "F1 1x  F2 4x  F3 16x  F4 64x  F5 pause  F6 heading hold  F7 take off and climb  "
                  "F12 pictures  close: quit");
}

}  // namespace host::window
