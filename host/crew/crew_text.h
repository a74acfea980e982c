// What the crew's parts share for reading the displays and writing notes: a
// number to a given count of decimals, and what the FROM-TO display shows.
#pragma once

#include <cstdio>
#include <string>

namespace crew {

inline std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
// FROM-TO showing a leg: two digits.
inline bool isLeg(const std::string& ft) { return ft.size() == 2 && isDigit(ft[0]) && isDigit(ft[1]); }
// FROM-TO in DME mode: a blank and the station in use.
inline bool isStation(const std::string& ft) { return ft.size() == 2 && ft[0] == ' ' && isDigit(ft[1]); }

}  // namespace crew
