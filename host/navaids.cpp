/*
 * Implements the host's spherical navigation math and its navaid list reader. Distances come from
 * the haversine formula, courses from the spherical initial-course formula, and a move along a
 * course from unit vectors on the sphere. crossTrackNm and dmeSlantRangeNm are built on
 * greatCircleNm and initialCourseDeg. parseNavaids splits each line into fields, checks each value
 * against its range, and rejects a repeated identifier by calling findNavaid, which compares in
 * upper case. readNavaids only loads the file's text and passes it on, and every parse error is
 * thrown as a HostError naming the file and line.
 */
#include "host/navaids.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "host/host_error.h"
#include "host/printable.h"

namespace host {

// The haversine formula gives h = sin²(Δφ/2) + cos φa cos φb sin²(Δλ/2), and the distance is
// 2·asin(√h) radians. For example, (0,0) to (0,1) gives h ≈ 7.615e-5, √h ≈ 0.008727, and a
// distance of 0.017453 rad, which is about 60.0 nm.
double greatCircleNm(LatLon a, LatLon b) {
    const double phiA = a.latitude * kDegToRad;
    const double phiB = b.latitude * kDegToRad;
    const double sinDPhi = std::sin((phiA - phiB) / 2);
    const double sinDLambda = std::sin((a.longitude - b.longitude) * kDegToRad / 2);
    const double h = sinDPhi * sinDPhi + std::cos(phiA) * std::cos(phiB) * sinDLambda * sinDLambda;
    // Rounding can push h a hair above 1 for antipodal points; asin would
    // then give NaN.
    return 2 * std::asin(std::sqrt(std::min(h, 1.0))) * kNmPerRadian;
}

// On the unit sphere: the start's position p and the unit vector u along
// the course in its tangent plane (north and east taken from the start's
// longitude, which keeps them defined at a pole); the end is
// p cos(d) + u sin(d), the direction of travel there -p sin(d) + u cos(d).
GreatCircleEnd followGreatCircle(LatLon start, double courseDeg, double distanceNm) {
    using Vec = std::array<double, 3>;
    // delta is the distance expressed as an angle on the unit sphere. For example, 60 nm / 3437.75
    // ≈ 0.01745 rad, which is one degree.
    const double phi = start.latitude * kDegToRad, lambda = start.longitude * kDegToRad;
    const double theta = courseDeg * kDegToRad, delta = distanceNm / kNmPerRadian;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi), sinLambda = std::sin(lambda), cosLambda = std::cos(lambda);
    const Vec p{cosPhi * cosLambda, cosPhi * sinLambda, sinPhi};
    const Vec north{-sinPhi * cosLambda, -sinPhi * sinLambda, cosPhi};
    const Vec east{-sinLambda, cosLambda, 0.0};
    const double sinTheta = std::sin(theta), cosTheta = std::cos(theta), sinDelta = std::sin(delta), cosDelta = std::cos(delta);
    Vec at{}, along{};
    for (int i = 0; i < 3; ++i) {
        const double u = north[i] * cosTheta + east[i] * sinTheta;
        at[i] = p[i] * cosDelta + u * sinDelta;
        along[i] = -p[i] * sinDelta + u * cosDelta;
    }
    // horizontal is the end point's distance from the polar axis. Taking atan2 of z against it
    // keeps the latitude in -90..90 and stays accurate near the poles.
    const double horizontal = std::hypot(at[0], at[1]);
    const double phi2 = std::atan2(at[2], horizontal);
    // Exactly at a pole the end keeps the start's meridian.
    const double lambda2 = horizontal > 0.0 ? std::atan2(at[1], at[0]) : lambda;
    const double sinPhi2 = std::sin(phi2), cosPhi2 = std::cos(phi2);
    const double sinLambda2 = std::sin(lambda2), cosLambda2 = std::cos(lambda2);
    // This projects the direction of travel onto the east and north unit vectors at the end point.
    // atan2 of those two components is the true course there, measured clockwise from north.
    const double towardsEast = -along[0] * sinLambda2 + along[1] * cosLambda2;
    const double towardsNorth = -along[0] * sinPhi2 * cosLambda2 - along[1] * sinPhi2 * sinLambda2 + along[2] * cosPhi2;
    double course = std::atan2(towardsEast, towardsNorth) * kRadToDeg;
    // atan2 yields -180..180. A tiny negative value such as -1e-14 plus 360 rounds to exactly
    // 360.0, which is why the return statement maps 360 back to 0.
    if (course < 0) course += 360.0;
    // When the end lies exactly on a pole, lambda2 is the start's own longitude and may lie
    // outside -180..180. One wrap brings it back, so 190 becomes -170.
    double longitude = lambda2 * kRadToDeg;
    if (longitude > 180.0) longitude -= 360.0;
    if (longitude < -180.0) longitude += 360.0;
    return {{phi2 * kRadToDeg, longitude}, course >= 360.0 ? 0.0 : course};
}

LatLon moveAlongGreatCircle(LatLon start, double courseDeg, double distanceNm) {
    return followGreatCircle(start, courseDeg, distanceNm).position;
}

// The course is atan2(sin Δλ cos φ2, cos φ1 sin φ2 − sin φ1 cos φ2 cos Δλ). For example, (0,0) to
// (0,1) gives atan2(sin 1°, 0) = 90, while (0,0) to (0,-1) gives -90, which is returned as 270.
double initialCourseDeg(LatLon a, LatLon b) {
    const double phi1 = a.latitude * kDegToRad, phi2 = b.latitude * kDegToRad;
    const double dLambda = (b.longitude - a.longitude) * kDegToRad;
    const double theta = std::atan2(std::sin(dLambda) * std::cos(phi2),
                                    std::cos(phi1) * std::sin(phi2) - std::sin(phi1) * std::cos(phi2) * std::cos(dLambda));
    const double deg = theta * kRadToDeg;
    return deg < 0 ? deg + 360.0 : deg;
}

// d is the angular distance from a to p, and t is the angle between the course to p and the course
// to b, so the cross-track angle is asin(sin d · sin t). For example, with a=(0,0), b=(0,1) and
// p=(1,0), t = -90° and d = 1°, giving about -60 nm: p lies left of the eastbound track.
double crossTrackNm(LatLon a, LatLon b, LatLon p) {
    const double d = greatCircleNm(a, p) / kNmPerRadian;
    const double t = (initialCourseDeg(a, p) - initialCourseDeg(a, b)) * kDegToRad;
    // The clamp keeps rounding just past ±1 from turning asin into NaN.
    return std::asin(std::clamp(std::sin(d) * std::sin(t), -1.0, 1.0)) * kNmPerRadian;
}

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

[[noreturn]] void fail(const std::filesystem::path& file, int line, const std::string& what) {
    throw HostError(printable(file.string() + ":" + std::to_string(line) + ": " + what));
}

// Splits a line (comment already removed) at blanks and commas.
std::vector<std::string_view> fields(std::string_view line) {
    // A run of blanks and commas counts as one separator, so "A,,B" yields two fields and no field
    // is ever empty. The views point into line's storage and are only valid while that storage
    // lives.
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (std::isspace(static_cast<unsigned char>(line[i])) || line[i] == ',')) ++i;
        size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != ',') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

double number(std::string_view text, const char* name, double lo, double hi, const std::filesystem::path& file,
              int line) {
    // from_chars must consume the whole text, so a leading '+' or trailing junk is rejected. It
    // can parse "inf" or "nan", which isfinite then refuses, and the range check below is
    // inclusive at both ends.
    double value = 0.0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        fail(file, line, std::string(name) + " '" + std::string(text) + "' is not a number");
    if (value < lo || value > hi) {
        std::ostringstream msg;
        msg << name << " " << text << " is out of range " << lo << ".." << hi;
        fail(file, line, msg.str());
    }
    return value;
}

// An identifier must be 1 to 8 characters, each of which must satisfy isalnum.
bool validIdent(std::string_view s) {
    return !s.empty() && s.size() <= 8 &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::vector<Navaid> parseNavaids(const std::string& text, const std::filesystem::path& nameForErrors) {
    std::vector<Navaid> out;
    std::istringstream in(text);
    std::string raw;
    // Numbering starts at 1 and counts blank and comment lines too, so messages point at the real
    // line.
    int lineNo = 0;
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string_view line(raw);
        // Everything from the first '#' on is dropped. A line that holds only a comment then has
        // no fields and is skipped.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const auto f = fields(line);
        if (f.empty()) continue;
        if (f.size() != 4)
            fail(nameForErrors, lineNo,
                 "expected IDENT LATITUDE LONGITUDE ELEVATION, found " + std::to_string(f.size()) + " fields");
        if (!validIdent(f[0]))
            fail(nameForErrors, lineNo, "identifier '" + std::string(f[0]) + "' is not 1 to 8 letters or digits");
        Navaid n;
        n.ident = std::string(f[0]);
        n.position.latitude = number(f[1], "latitude", -90.0, 90.0, nameForErrors, lineNo);
        n.position.longitude = number(f[2], "longitude", -180.0, 180.0, nameForErrors, lineNo);
        n.elevationFeet = number(f[3], "elevation", -1500.0, 30000.0, nameForErrors, lineNo);
        // Because findNavaid ignores case, "abc" following "ABC" is reported as already listed.
        if (findNavaid(out, n.ident) >= 0)
            fail(nameForErrors, lineNo, "identifier '" + n.ident + "' is already listed");
        out.push_back(std::move(n));
    }
    return out;
}

std::vector<Navaid> readNavaids(const std::filesystem::path& file) {
    // Binary mode keeps a CRLF line's '\r', and fields() treats it as a blank because isspace
    // accepts it.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw HostError(file.string() + ": cannot open the navaid list");
    std::ostringstream text;
    text << in.rdbuf();
    return parseNavaids(text.str(), file);
}

// Both sides are upper-cased before comparing, and the index of the first match is returned.
int findNavaid(const std::vector<Navaid>& navaids, std::string_view ident) {
    const std::string wanted = upper(ident);
    for (size_t i = 0; i < navaids.size(); ++i)
        if (upper(navaids[i].ident) == wanted) return static_cast<int>(i);
    return -1;
}

// The horizon is 1.23·(√hA + √hB) nm. For example, an aircraft at 10000 ft and a station at sea
// level give 1.23·100 = 123 nm.
double radioHorizonNm(double heightAFeet, double heightBFeet) {
    return 1.23 * (std::sqrt(std::max(heightAFeet, 0.0)) + std::sqrt(std::max(heightBFeet, 0.0)));
}

// There are two cut-offs, the radio horizon on ground distance and then rangeLimitNm on slant
// range. For example, a ground distance of 60 nm with the aircraft 36457 ft above the station
// gives a height of 6 nm and a slant range of √3636 ≈ 60.3 nm.
double dmeSlantRangeNm(LatLon aircraft, double altitudeFeet, const Navaid& station, double rangeLimitNm) {
    const double ground = greatCircleNm(aircraft, station.position);
    if (ground > radioHorizonNm(altitudeFeet, station.elevationFeet)) return -1.0;
    const double height = (altitudeFeet - station.elevationFeet) / kFeetPerNm;
    const double slant = std::sqrt(ground * ground + height * height);
    return slant > rangeLimitNm ? -1.0 : slant;
}

}  // namespace host
