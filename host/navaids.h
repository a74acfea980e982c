// Radio stations for the host's DME receivers, and the few great-circle
// helpers the host's flight model needs. The earth is the same sphere the
// navigation units use: one minute of arc of a great circle is one nautical
// mile, so a position's answer from the host agrees with the units' own
// geodesy to rounding.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
inline constexpr double kNmPerRadian = 3437.7467707849396;  // 10800 / pi
inline constexpr double kFeetPerNm = 6076.12;

struct LatLon {
    double latitude = 0.0;  // degrees, north positive
    double longitude = 0.0;  // degrees, east positive
};

// Great-circle distance in nautical miles (haversine).
double greatCircleNm(LatLon a, LatLon b);

// Where a move along a great circle ends, and the true course there. The
// course changes as the meridians converge (flying 090 from 60 N the circle
// turns south), and over a pole it flips: 000 up one meridian comes out
// 180 down the other. At a pole itself the course is taken from the
// meridian of the given longitude.
struct GreatCircleEnd {
    LatLon position;  // longitude in -180..180
    double courseDeg = 0.0;  // 0..360
};
GreatCircleEnd followGreatCircle(LatLon start, double courseDeg, double distanceNm);

// The point reached from `start` along a great circle with initial course
// `courseDeg` (true) after `distanceNm`; longitude kept in -180..180.
LatLon moveAlongGreatCircle(LatLon start, double courseDeg, double distanceNm);

// Initial great-circle course from a to b, degrees true in 0..360.
double initialCourseDeg(LatLon a, LatLon b);

// Signed distance in nautical miles of p from the great circle through a
// and b (the course from a to b), right of it positive.
double crossTrackNm(LatLon a, LatLon b, LatLon p);

struct Navaid {
    std::string ident;
    LatLon position;
    double elevationFeet = 0.0;
};

// A navaid list file: one station a line, "IDENT LATITUDE LONGITUDE
// ELEVATION" (decimal degrees, north and east positive; elevation in feet),
// fields separated by blanks or commas; '#' starts a comment. Throws
// HostError "FILE:LINE: what is wrong" for a malformed line, a value out of
// range or an identifier given twice (letter case ignored).
std::vector<Navaid> readNavaids(const std::filesystem::path& file);
std::vector<Navaid> parseNavaids(const std::string& text, const std::filesystem::path& nameForErrors);

// Index of the station with this identifier (letter case ignored), or -1.
int findNavaid(const std::vector<Navaid>& navaids, std::string_view ident);

// Radio horizon in nautical miles between two antennas at these heights
// (feet above sea level; heights below sea level count as zero).
double radioHorizonNm(double heightAFeet, double heightBFeet);

// What a DME receiver shows for a station: the slant range in nautical
// miles from the aircraft at its altitude to the station at its elevation,
// or -1.0 (no reading) when the station is below the radio horizon or its
// slant range is beyond `rangeLimitNm`.
double dmeSlantRangeNm(LatLon aircraft, double altitudeFeet, const Navaid& station, double rangeLimitNm);

}  // namespace host
