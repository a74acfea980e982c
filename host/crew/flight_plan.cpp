// The .pln reader: the INI layer is inih's, read line by line through our
// own reader so that every key keeps the line it came from; the fields of
// the simulator's coordinate notation are ours.
#include "host/crew/flight_plan.h"

#include <ini.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "host/printable.h"

namespace crew {

namespace {

// A key's value and the line it came from, so that every error can name that line.
struct Entry {
    std::string value;
    int line = 0;
};

// What inih hands over, with the line of each key.
struct IniInput {
    // The whole plan text, read from pos onwards; line counts the lines handed to inih so far, so
    // when keep() runs it holds the line of the key being kept.
    const std::string* text = nullptr;
    std::size_t pos = 0;
    int line = 0;
    std::string fault;  // a line our reader refuses, with its number in faultLine
    int faultLine = 0;
    std::string section;  // the section of the last key
    // Set by the first key under a section named flightplan in any case; a section with no keys
    // leaves it false.
    bool sawFlightPlan = false;
    std::map<std::string, Entry> keys;  // [flightplan] keys, lower case
    // Only the first repeated key and its line are kept for the message; later repeats are
    // ignored.
    std::string duplicate;
    int duplicateLine = 0;
};

// fgets over the text, counting lines. A line that does not fit inih's
// buffer, or that holds a NUL byte, stops the parse with a message instead
// of being cut in two.
char* readLine(char* out, int size, void* stream) {
    auto* in = static_cast<IniInput*>(stream);
    const std::string& t = *in->text;
    // Once a fault is set this reports end of input, so inih stops; parseFlightPlan reports the
    // fault ahead of inih's own result.
    if (in->pos >= t.size() || !in->fault.empty()) return nullptr;
    std::size_t end = t.find('\n', in->pos);
    // A line includes its newline, and the last line may have none.
    std::size_t stop = end == std::string::npos ? t.size() : end + 1;
    ++in->line;
    // size-1 leaves room for the closing NUL; the message gives size-2, the characters other than
    // the newline, so with a size of 200 a line of up to 198 characters plus its newline fits.
    if (stop - in->pos > std::size_t(size - 1)) {
        in->fault = "line longer than " + std::to_string(size - 2) + " characters";
        in->faultLine = in->line;
        return nullptr;
    }
    // A NUL inside the line would end the C string early and hand inih a cut line.
    if (std::find(t.begin() + long(in->pos), t.begin() + long(stop), '\0') != t.begin() + long(stop)) {
        in->fault = "a NUL byte in the line";
        in->faultLine = in->line;
        return nullptr;
    }
    std::copy(t.begin() + long(in->pos), t.begin() + long(stop), out);
    out[stop - in->pos] = '\0';
    in->pos = stop;
    return out;
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Returning 1 tells inih to go on; keys outside the flightplan section are skipped, and section
// and key names are compared in lower case.
int keep(void* user, const char* section, const char* name, const char* value) {
    auto* in = static_cast<IniInput*>(user);
    if (lower(section) != "flightplan") return 1;
    in->sawFlightPlan = true;
    std::string key = lower(name);
    if (in->keys.count(key)) {
        if (in->duplicate.empty()) {
            in->duplicate = key;
            in->duplicateLine = in->line;
        }
        return 1;
    }
    // Only the first value of each key is stored, with its line.
    in->keys[key] = Entry{value, in->line};
    return 1;
}

// Every parse error becomes a PlanError of the form 'file:line: message', passed through
// host::printable.
[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
    throw PlanError(host::printable(file + ":" + std::to_string(line) + ": " + what));
}

std::string formatDistance(double nm) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", nm);
    return buf;
}

// Strips blanks, tabs and carriage returns from both ends; text holding only those gives an empty
// string.
std::string trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> splitFields(const std::string& value) {
    std::vector<std::string> fields;
    std::stringstream ss(value);
    std::string f;
    while (std::getline(ss, f, ',')) fields.push_back(trim(f));
    // getline yields nothing after a final comma, so an empty field is added; the loop below drops
    // it with any other empty fields at the end, while empty fields in the middle stay, as in
    // 'A,,B'.
    if (!value.empty() && value.back() == ',') fields.push_back("");
    // The simulator ends waypoint lines with a comma: drop empty fields at the end.
    while (!fields.empty() && fields.back().empty()) fields.pop_back();
    return fields;
}

// A decimal number filling the whole text.
std::optional<double> number(const std::string& text) {
    // An empty text, or one over 32 characters, is not a number.
    if (text.empty() || text.size() > 32) return std::nullopt;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // strtod must consume the whole text, so '12ft' fails.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    // strtod takes hexadecimal, "inf" and "nan"; a plan writes plain decimals.
    for (char c : text)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-')) return std::nullopt;
    return v;
}

bool validIdent(const std::string& s) {
    if (s.empty() || s.size() > 10) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Accepts -2000 to 60000 feet, both ends included.
std::optional<double> altitude(const std::string& text) {
    auto v = number(text);
    if (!v || *v < -2000.0 || *v > 60000.0) return std::nullopt;
    return v;
}

// "IDENT, LAT, LON, ALT" of departure_id and destination_id.
PlanPoint airport(const Entry& e, const std::string& key, const std::string& file) {
    // Needs at least three fields; a fourth must be a valid elevation, and any further fields are
    // ignored; without a fourth, elevationFeet keeps the value PlanPoint starts with.
    auto f = splitFields(e.value);
    if (f.size() < 3) fail(file, e.line, key + " needs 'IDENT, LATITUDE, LONGITUDE[, ALTITUDE]'");
    PlanPoint p;
    p.line = e.line;
    p.ident = f[0];
    if (!validIdent(p.ident)) fail(file, e.line, key + ": '" + f[0] + "' is not an identifier (1 to 10 letters or digits)");
    if (!parsePlanCoordinate(f[1], true, p.position.latitude))
        fail(file, e.line, key + ": '" + f[1] + "' is not a latitude such as N51* 28.65'");
    if (!parsePlanCoordinate(f[2], false, p.position.longitude))
        fail(file, e.line, key + ": '" + f[2] + "' is not a longitude such as W0* 27.68'");
    if (f.size() > 3) {
        auto alt = altitude(f[3]);
        if (!alt) fail(file, e.line, key + ": '" + f[3] + "' is not an elevation in feet (-2000..60000)");
        p.elevationFeet = *alt;
    }
    return p;
}

// "[REGION,] IDENT, [..., ]TYPE, LAT, LON[, ALT]": the identifier is the
// last named field before the type letter, whichever of the simulator's
// layouts wrote it.
PlanPoint waypoint(const Entry& e, const std::string& key, const std::string& file) {
    auto f = splitFields(e.value);
    std::size_t lat = 0;
    double unused = 0.0;
    while (lat < f.size() && !parsePlanCoordinate(f[lat], true, unused)) ++lat;
    if (lat == f.size()) fail(file, e.line, key + ": no latitude such as N51* 28.65' in the line");
    if (lat + 1 >= f.size()) fail(file, e.line, key + ": no longitude after the latitude");
    PlanPoint p;
    p.line = e.line;
    // This field is already known to parse; the call only stores its value.
    parsePlanCoordinate(f[lat], true, p.position.latitude);
    if (!parsePlanCoordinate(f[lat + 1], false, p.position.longitude))
        fail(file, e.line, key + ": '" + f[lat + 1] + "' is not a longitude such as W0* 27.68'");
    // An empty field after the longitude is accepted and leaves the elevation as it was.
    if (lat + 2 < f.size() && !f[lat + 2].empty()) {
        auto alt = altitude(f[lat + 2]);
        if (!alt) fail(file, e.line, key + ": '" + f[lat + 2] + "' is not an altitude in feet (-2000..60000)");
        p.elevationFeet = *alt;
    }
    std::size_t last = lat >= 2 ? lat - 1 : lat;  // the type letter is not a name
    // The last non-empty field before the type letter wins: in 'EG, LON, V, N51* 28.65', W0*
    // 27.68'' lat is 3, fields 0 and 1 are scanned, and LON becomes the identifier; with lat at 0
    // or 1 every earlier field counts as a name.
    for (std::size_t i = 0; i < last; ++i)
        if (!f[i].empty()) p.ident = f[i];
    if (!validIdent(p.ident)) fail(file, e.line, key + ": no identifier (1 to 10 letters or digits) before the position");
    return p;
}

}  // namespace

// The waypoints after the first, which is the departure; empty when fewer than two are given.
std::vector<PlanPoint> FlightPlan::route() const {
    if (waypoints.size() < 2) return {};
    return std::vector<PlanPoint>(waypoints.begin() + 1, waypoints.end());
}

void FlightPlan::walk(double stepNm, const std::function<void(host::LatLon, double)>& at) const {
    host::LatLon from = departure.position;
    double along = 0.0;
    at(from, along);
    for (const PlanPoint& p : route()) {
        const double leg = host::greatCircleNm(from, p.position), course = host::initialCourseDeg(from, p.position);
        // Each leg is cut into a whole number of equal steps, each at least stepNm long, with a
        // single step for a leg shorter than that: a 25 nm leg at stepNm 10 gives two steps of
        // 12.5 nm.
        const int steps = std::max(1, int(leg / stepNm));
        // k starts at 1 and ends at steps, so each point comes once: the leg's start was reported
        // by the leg before, and the last step lands at the leg's full length, with along as the
        // distance from the departure.
        for (int k = 1; k <= steps; ++k) at(host::moveAlongGreatCircle(from, course, leg * k / steps), along + leg * k / steps);
        along += leg;
        from = p.position;
    }
}

// Reads a hemisphere letter, one to three degree digits closed by '*', minutes with one or two
// whole digits and optional decimals closed by an apostrophe, and optional seconds closed by a
// double quote at the very end; N51* 28.65' gives 51 + 28.65/60 = 51.4775.
bool parsePlanCoordinate(const std::string& text, bool latitude, double& degrees) {
    const std::string t = trim(text);
    if (t.size() < 4 || t.size() > 24) return false;
    const char h = char(std::toupper(static_cast<unsigned char>(t[0])));
    const char pos = latitude ? 'N' : 'E', neg = latitude ? 'S' : 'W';
    if (h != pos && h != neg) return false;
    std::size_t i = 1;
    // Reads from i one to maxDigits whole digits and, when decimals is set, a point with one to
    // eight digits after it; on success i points past the number.
    auto digits = [&](int maxDigits, bool decimals, double& v) {
        std::size_t b = i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
        if (i == b || int(i - b) > maxDigits) return false;
        if (decimals && i < t.size() && t[i] == '.') {
            ++i;
            std::size_t d = i;
            while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) ++i;
            if (i == d || i - d > 8) return false;
        }
        v = std::strtod(t.substr(b, i - b).c_str(), nullptr);
        return true;
    };
    auto blanks = [&] {
        while (i < t.size() && t[i] == ' ') ++i;
    };
    double d = 0.0, m = 0.0, s = 0.0;
    if (!digits(3, false, d) || i >= t.size() || t[i] != '*') return false;
    ++i;
    blanks();
    if (!digits(2, true, m) || i >= t.size() || t[i] != '\'') return false;
    ++i;
    blanks();
    // Seconds are optional, but when present their closing double quote must be the last
    // character.
    if (i < t.size()) {
        if (!digits(2, true, s) || i + 1 != t.size() || t[i] != '"') return false;
        ++i;
    }
    const double limit = latitude ? 90.0 : 180.0;
    // Minutes and seconds must stay below 60, and the total must not pass 90 for a latitude or 180
    // for a longitude, so N90* 00' passes and N90* 01' fails.
    if (m >= 60.0 || s >= 60.0) return false;
    const double v = d + m / 60.0 + s / 3600.0;
    if (v > limit) return false;
    // The sign comes only from the letter; S and W give negative degrees.
    degrees = h == neg ? -v : v;
    return true;
}

std::string formatPlanCoordinate(double degrees, bool latitude, CoordinateStyle style) {
    const char h = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    // Rounding to hundredths of a minute before splitting carries into the degrees: 51.99999 gives
    // 311999.94, rounded to 312000, which prints as 52 degrees 00.00' rather than 51 degrees
    // 60.00'.
    const long hundredths = std::lround(std::fabs(degrees) * 6000.0);  // minutes x 100
    // The plan style writes '*' and unpadded minutes, a form parsePlanCoordinate reads back; the
    // other style writes a degree sign and two-digit minutes.
    const char* format = style == CoordinateStyle::plan ? "%c%ld* %ld.%02ld'" : "%c%ld\u00b0 %02ld.%02ld'";
    char buf[48];
    std::snprintf(buf, sizeof buf, format, h, hundredths / 6000, (hundredths % 6000) / 100, hundredths % 100);
    return buf;
}

FlightPlan parseFlightPlan(const std::string& text, const std::string& file) {
    IniInput in;
    in.text = &text;
    // inih pulls each line through readLine and hands every key to keep, both working on the same
    // IniInput.
    int iniError = ini_parse_stream(readLine, &in, keep, &in);
    // A fault from readLine comes first because it cuts the input short; a positive inih result is
    // the line of the first bad line; a negative one names no line.
    if (!in.fault.empty()) fail(file, in.faultLine, in.fault);
    if (iniError > 0) fail(file, iniError, "not a [section] header, a 'key=value' line or a comment");
    if (iniError < 0) throw PlanError(host::printable(file + ": cannot be read"));
    if (!in.duplicate.empty()) fail(file, in.duplicateLine, "'" + in.duplicate + "' given twice");
    // std::max keeps the reported line at 1 or more when the text is empty.
    if (!in.sawFlightPlan) fail(file, std::max(in.line, 1), "no [flightplan] section with keys");

    FlightPlan plan;
    auto required = [&](const std::string& key) -> const Entry& {
        auto it = in.keys.find(key);
        if (it == in.keys.end()) fail(file, std::max(in.line, 1), "[flightplan] has no " + key);
        return it->second;
    };
    plan.departure = airport(required("departure_id"), "departure_id", file);
    plan.destination = airport(required("destination_id"), "destination_id", file);
    if (auto it = in.keys.find("title"); it != in.keys.end()) plan.title = it->second.value;
    // The cruising altitude is optional, but when it is given it must be 1000 to 45000 feet.
    if (auto it = in.keys.find("cruising_altitude"); it != in.keys.end()) {
        auto alt = number(it->second.value);
        if (!alt || *alt < 1000.0 || *alt > 45000.0)
            fail(file, it->second.line, "cruising_altitude must be feet 1000..45000, got '" + it->second.value + "'");
        plan.cruiseAltitudeFeet = *alt;
    }

    // waypoint.N: numbered from 0 without a gap.
    std::map<int, const Entry*> numbered;
    // The map orders waypoints by number whatever their order in the text, so waypoint.10 comes
    // after waypoint.9.
    for (const auto& [key, entry] : in.keys) {
        if (key.rfind("waypoint.", 0) != 0) continue;
        std::string n = key.substr(9);
        // The number is one to four decimal digits.
        if (n.empty() || n.size() > 4 || !std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; }))
            fail(file, entry.line, "'" + key + "': a waypoint number must be a whole number");
        // waypoint.7 and waypoint.007 are different keys but the same number, so the second one
        // fails here.
        if (!numbered.emplace(std::stoi(n), &entry).second)
            fail(file, entry.line, "'" + key + "' numbers a waypoint given before");
    }
    if (numbered.empty()) fail(file, std::max(in.line, 1), "the plan has no waypoint.N lines: nothing to fly");
    if (int(numbered.size()) > kMaxRoutePoints + 1)
        fail(file, numbered.rbegin()->second->line,
             "the plan has " + std::to_string(numbered.size()) + " waypoints; the crew flies at most " +
                 std::to_string(kMaxRoutePoints + 1) + " (departure included)");
    // The numbers must run 0, 1, 2 and so on: with 0, 1 and 3, waypoint.3 fails, reporting that it
    // follows no waypoint.2.
    int expected = 0;
    for (const auto& [n, entry] : numbered) {
        if (n != expected) fail(file, entry->line, "waypoint." + std::to_string(n) + " follows no waypoint." + std::to_string(expected));
        plan.waypoints.push_back(waypoint(*entry, "waypoint." + std::to_string(n), file));
        ++expected;
    }
    // front() is safe here because an empty map has already failed; a single waypoint is only the
    // departure.
    if (plan.waypoints.size() < 2)
        fail(file, plan.waypoints.front().line, "the plan has only its departure: no waypoint to fly to");
    // The crew starts at the departure and is judged at the destination: the
    // first and the last waypoint must be those airports.
    auto agree = [&](const PlanPoint& airport, const PlanPoint& wp, const char* key, const char* which) {
        // The airport and its waypoint may lie at most kAirportAgreementNm apart.
        const double apart = host::greatCircleNm(airport.position, wp.position);
        if (apart > kAirportAgreementNm)
            fail(file, airport.line,
                 std::string(key) + " " + airport.ident + " is " + formatDistance(apart) + " nm from the " + which + " waypoint " +
                     wp.ident + " (line " + std::to_string(wp.line) + "): the " + which + " waypoint must be the " +
                     (std::string(key) == "departure_id" ? "departure" : "destination"));
    };
    agree(plan.departure, plan.waypoints.front(), "departure_id", "first");
    agree(plan.destination, plan.waypoints.back(), "destination_id", "last");
    return plan;
}

FlightPlan readFlightPlan(const std::filesystem::path& file) {
    // Binary mode hands the bytes over unchanged; carriage returns are removed later by trim.
    std::ifstream f(file, std::ios::binary);
    if (!f) throw PlanError(host::printable(file.string() + ": cannot be opened"));
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    // A file over 1 MiB is refused before it is read; when its size cannot be found it is read
    // anyway.
    if (!ec && size > (1u << 20)) throw PlanError(host::printable(file.string() + ":1: larger than 1 MiB: not a flight plan"));
    std::stringstream ss;
    ss << f.rdbuf();
    // bad() catches a read that failed partway through.
    if (f.bad()) throw PlanError(host::printable(file.string() + ": cannot be read"));
    return parseFlightPlan(ss.str(), file.string());
}

}  // namespace crew
