#include "host/crew/route_map.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <sstream>

#include "host/crew/chart_style.h"
#include "host/crew/gmt.h"
#include "host/module.h"

namespace crew {

namespace fs = std::filesystem;

namespace {

constexpr double kMapWidthCm = 17.0;
constexpr int kMapDpi = 130;
// The legend's size as GMT sets it, near enough to keep it off the track:
// its width (the subtitle's), the height of a line and of its margins, and
// its offset from the frame.
constexpr double kLegendWidthCm = 6.0;
constexpr double kLegendLineCm = 0.3;
constexpr double kLegendMarginCm = 0.3;
constexpr double kLegendOffsetCm = 0.25;
constexpr double kNearAirportNm = 300.0;  // what the departure and arrival maps show

std::string num(double v, int decimals = 5) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

double wrap180(double lon) {
    while (lon > 180.0) lon -= 360.0;
    while (lon < -180.0) lon += 360.0;
    return lon;
}

// Text GMT draws as it is: '@' starts one of GMT's escapes, so it is
// doubled; the degree sign is GMT's own escape; any other byte outside
// printable ASCII (GMT's fonts are Latin-1, a plan's text may be anything)
// becomes '?'.
std::string gmtText(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == 0xc2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xb0) {
            out += "@.";
            ++i;
        } else if (c == '@') {
            out += "@@";
        } else if (c < 0x20 || c >= 0x7f) {
            if (c < 0x80 || c >= 0xc0) out += '?';  // a UTF-8 sequence's later bytes add nothing
        } else {
            out += char(c);
        }
    }
    return out;
}

}  // namespace

MapProjection::Point MapProjection::forward(host::LatLon p) const {
    if (kind == Kind::polarStereographic) {
        const bool north = centre.latitude > 0;
        const double colat = (north ? 90.0 - p.latitude : 90.0 + p.latitude) * host::kDegToRad;
        const double r = 2.0 * std::tan(colat / 2.0);
        const double dlon = (p.longitude - centre.longitude) * host::kDegToRad;
        return north ? Point{r * std::sin(dlon), -r * std::cos(dlon)} : Point{r * std::sin(dlon), r * std::cos(dlon)};
    }
    const double d = host::greatCircleNm(centre, p) / host::kNmPerRadian;
    const double c = host::initialCourseDeg(centre, p) * host::kDegToRad;
    return {d * std::sin(c), d * std::cos(c)};
}

host::LatLon MapProjection::inverse(Point q) const {
    if (kind == Kind::polarStereographic) {
        const bool north = centre.latitude > 0;
        const double colat = 2.0 * std::atan(std::hypot(q.x, q.y) / 2.0) * host::kRadToDeg;
        const double dlon = std::atan2(q.x, north ? -q.y : q.y) * host::kRadToDeg;
        return {north ? 90.0 - colat : colat - 90.0, wrap180(centre.longitude + dlon)};
    }
    const double d = std::hypot(q.x, q.y);
    if (d < 1e-12) return centre;
    return host::moveAlongGreatCircle(centre, std::atan2(q.x, q.y) * host::kRadToDeg, d * host::kNmPerRadian);
}

std::string MapProjection::gmtOption(double widthCm) const {
    const std::string lon = num(wrap180(centre.longitude), 4);
    if (kind == Kind::polarStereographic) return "-JS" + lon + "/" + (centre.latitude > 0 ? "90" : "-90") + "/" + num(widthCm, 2) + "c";
    return "-JE" + lon + "/" + num(centre.latitude, 4) + "/" + num(widthCm, 2) + "c";
}

std::string coordinateText(double degrees, bool latitude) {
    return formatPlanCoordinate(degrees, latitude, CoordinateStyle::shown);
}

std::string MapProjection::describe() const {
    if (kind == Kind::polarStereographic)
        return std::string("polar stereographic about the ") + (centre.latitude > 0 ? "North" : "South") + " Pole";
    return "azimuthal equidistant about " + coordinateText(centre.latitude, true) + " " +
           coordinateText(wrap180(centre.longitude), false);
}

MapProjection projectionForRoute(const FlightPlan& plan, const FlightLog& log) {
    double highest = 0.0;  // the latitude farthest from the equator, signed
    auto look = [&](host::LatLon p) {
        if (std::fabs(p.latitude) > std::fabs(highest)) highest = p.latitude;
    };
    // The legs walked along their great circles: a leg between two points
    // below 70 degrees may still pass over the pole's cap.
    plan.walk(20.0, [&](host::LatLon p, double) { look(p); });
    for (const TrackPoint& t : log.track) look(t.position);
    // The route's middle: halfway along its legs.
    const host::LatLon a = plan.departure.position;
    double length = 0.0;
    std::vector<host::LatLon> points{a};
    for (const PlanPoint& p : plan.route()) {
        length += host::greatCircleNm(points.back(), p.position);
        points.push_back(p.position);
    }
    host::LatLon middle = a;
    double along = 0.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double leg = host::greatCircleNm(points[i - 1], points[i]);
        if (along + leg >= length / 2.0 && leg > 0.0) {
            middle = host::moveAlongGreatCircle(points[i - 1], host::initialCourseDeg(points[i - 1], points[i]), length / 2.0 - along);
            break;
        }
        along += leg;
    }
    MapProjection p;
    if (std::fabs(highest) >= kPolarMapLatitude) {
        p.kind = MapProjection::Kind::polarStereographic;
        // The central meridian through the route's middle, unless that is the
        // pole itself: then the departure's.
        const double meridian = std::fabs(middle.latitude) > 89.5 ? a.longitude : middle.longitude;
        p.centre = {highest > 0 ? 90.0 : -90.0, meridian};
    } else {
        p.centre = middle;
    }
    return p;
}

std::vector<host::LatLon> continuousLongitudes(const std::vector<host::LatLon>& path, double nearLongitude) {
    std::vector<host::LatLon> out;
    out.reserve(path.size());
    double previous = nearLongitude;
    for (const host::LatLon& p : path) {
        double lon = p.longitude;
        while (lon - previous > 180.0) lon -= 360.0;
        while (lon - previous < -180.0) lon += 360.0;
        out.push_back({p.latitude, lon});
        previous = lon;
    }
    return out;
}

namespace {

// A map's frame: the projection and the rectangle it shows, on the unit
// sphere.
struct MapFrame {
    MapProjection projection;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;

    // GMT's -R as the rectangle's lower left and upper right corners.
    // (GMT's own form in projected kilometres fails on a polar rectangle
    // that holds the pole.)
    std::string region() const {
        const host::LatLon ll = projection.inverse({xmin, ymin});
        host::LatLon ur = projection.inverse({xmax, ymax});
        while (ur.longitude <= ll.longitude) ur.longitude += 360.0;
        return "-R" + num(ll.longitude) + "/" + num(ll.latitude) + "/" + num(ur.longitude) + "/" + num(ur.latitude) + "+r";
    }
    bool holds(MapProjection::Point p) const { return p.x >= xmin && p.x <= xmax && p.y >= ymin && p.y <= ymax; }
    double spanRadians() const { return std::max(xmax - xmin, ymax - ymin); }
};

// The rectangle around `points` with a margin, at least `minHalfNm` each
// way from its middle, its sides between 0.55 and 1.25 of each other so the
// map fills a picture that reads well.
MapFrame frameAround(const MapProjection& proj, const std::vector<host::LatLon>& points, double minHalfNm) {
    MapFrame f{proj, 1e9, -1e9, 1e9, -1e9};
    for (const host::LatLon& p : points) {
        const auto q = proj.forward(p);
        f.xmin = std::min(f.xmin, q.x), f.xmax = std::max(f.xmax, q.x);
        f.ymin = std::min(f.ymin, q.y), f.ymax = std::max(f.ymax, q.y);
    }
    if (points.empty()) f.xmin = f.xmax = f.ymin = f.ymax = 0.0;
    const double minHalf = minHalfNm / host::kNmPerRadian;
    double cx = (f.xmin + f.xmax) / 2, cy = (f.ymin + f.ymax) / 2;
    double hx = std::max(minHalf, (f.xmax - f.xmin) / 2 * 1.12 + 20.0 / host::kNmPerRadian);
    double hy = std::max(minHalf, (f.ymax - f.ymin) / 2 * 1.12 + 20.0 / host::kNmPerRadian);
    hy = std::max(hy, hx * 0.55);
    hx = std::max(hx, hy / 1.25);
    f.xmin = cx - hx, f.xmax = cx + hx, f.ymin = cy - hy, f.ymax = cy + hy;
    return f;
}

// Graticule steps, in degrees, for a map spanning `spanDeg`.
double gridStep(double spanDeg) {
    for (double s : {0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0})
        if (spanDeg / s <= 8.0) return s;
    return 30.0;
}

// Lines: each stretch a segment whose header carries the pen it is drawn
// with, so one GMT call draws every layer in the order given.
bool writeSegments(const fs::path& file, const std::vector<std::vector<host::LatLon>>& segments, double nearLon,
                   const std::string& pen) {
    std::ofstream f(file);
    bool any = false;
    for (const auto& seg : segments) {
        if (seg.empty()) continue;
        f << "> -W" << pen << "\n";
        for (const host::LatLon& p : continuousLongitudes(seg, nearLon)) f << num(p.longitude) << " " << num(p.latitude) << "\n";
        any = true;
    }
    if (!f) throw host::HostError(file.string() + ": cannot be written");
    return any;
}

// Symbols: "longitude latitude size code" under a header with their fill
// and outline.
void writeSymbols(std::ostream& f, const std::vector<host::LatLon>& at, const std::string& look, const char* size, char code) {
    if (at.empty()) return;
    f << "> " << look << "\n";
    for (const host::LatLon& p : at) f << num(p.longitude) << " " << num(p.latitude) << " " << size << " " << code << "\n";
}

// Names: "longitude latitude font justification text".
struct Label {
    host::LatLon at;
    std::string text;
};
void writeLabels(std::ostream& f, const std::vector<Label>& labels, const std::string& font, const char* justify) {
    for (const Label& l : labels)
        f << num(l.at.longitude) << " " << num(l.at.latitude) << " " << font << " " << justify << " " << gmtText(l.text) << "\n";
}

// Stretches of samples where `holds` is true, each with the sample after it
// so a stretch of one sample still draws.
template <typename Pred>
std::vector<std::vector<host::LatLon>> stretches(const std::vector<Sample>& ss, Pred holds) {
    std::vector<std::vector<host::LatLon>> out;
    bool open = false;
    for (std::size_t i = 0; i < ss.size(); ++i) {
        if (holds(ss[i])) {
            if (!open) out.emplace_back();
            out.back().push_back(ss[i].truth);
            open = true;
        } else if (open) {
            out.back().push_back(ss[i].truth);
            open = false;
        }
    }
    return out;
}

bool airborne(const Sample& s) { return s.phase == "climb" || s.phase == "cruise" || s.phase == "descent"; }

// Everything one map draws, in files of `prefix`.
struct MapContent {
    std::string prefix;  // "map", "map-departure", ...
    std::string title, subtitle;
    MapFrame frame;
    bool labelEveryWaypoint = true;
};

// The data of the flight, written once per map (each map's longitudes
// about its own centre).
struct FlightData {
    std::vector<host::LatLon> route, track;
    std::array<std::vector<std::vector<host::LatLon>>, kUnits> units;
    std::vector<std::vector<host::LatLon>> dme, mix;
    std::vector<Label> waypoints, stations;
};

FlightData flightData(const FlightPlan& plan, const std::vector<host::Navaid>& navaids, const FlightLog& log) {
    FlightData d;
    for (const PlanPoint& p : plan.waypoints) d.route.push_back(p.position);
    double last = -1e9;
    for (const TrackPoint& t : log.track)
        if (t.time - last >= 20.0 || &t == &log.track.back()) {
            d.track.push_back(t.position);
            last = t.time;
        }
    if (d.track.empty())
        for (const Sample& s : log.samples) d.track.push_back(s.truth);
    for (int u = 0; u < kUnits; ++u) {
        bool open = false;
        for (const Sample& s : log.samples) {
            if (s.unit[u] && s.mode[u] == "NAV") {
                if (!open) d.units[u].emplace_back();
                d.units[u].back().push_back(*s.unit[u]);
                open = true;
            } else {
                open = false;
            }
        }
    }
    d.dme = stretches(log.samples, [](const Sample& s) { return airborne(s) && s.updatingDme(); });
    d.mix = stretches(log.samples, [](const Sample& s) { return s.mixing(); });
    for (const PlanPoint& p : plan.waypoints) d.waypoints.push_back({p.position, p.ident});
    for (const host::Navaid& n : navaids) d.stations.push_back({n.position, n.ident});
    return d;
}

// Where the legend goes: inside the frame, in the corner farthest from what
// is drawn whose legend-sized rectangle holds none of the track or the
// route; below the map when every corner's would cover some of it.
std::string legendPlace(const MapFrame& f, const FlightData& d, int legendLines) {
    const double perCm = (f.xmax - f.xmin) / kMapWidthCm;
    const double width = (kLegendWidthCm + kLegendOffsetCm) * perCm;
    const double height = (kLegendMarginCm + kLegendLineCm * legendLines + kLegendOffsetCm) * perCm;
    struct Corner {
        const char* name;
        MapProjection::Point at;
        double dx, dy;  // towards the inside of the frame
    };
    const std::array<Corner, 4> corners = {{{"TL", {f.xmin, f.ymax}, 1, -1},
                                            {"TR", {f.xmax, f.ymax}, -1, -1},
                                            {"BL", {f.xmin, f.ymin}, 1, 1},
                                            {"BR", {f.xmax, f.ymin}, -1, 1}}};
    std::string best;
    double bestClear = -1.0;
    for (const Corner& c : corners) {
        double clear = 1e9;
        bool covers = false;
        for (const auto* path : {&d.track, &d.route})
            for (const host::LatLon& p : *path) {
                const auto q = f.projection.forward(p);
                if (!f.holds(q)) continue;
                clear = std::min(clear, std::hypot(q.x - c.at.x, q.y - c.at.y));
                covers = covers || ((q.x - c.at.x) * c.dx <= width && (q.y - c.at.y) * c.dy <= height);
            }
        if (!covers && clear > bestClear) bestClear = clear, best = c.name;
    }
    if (best.empty()) return "-DJBC+jTC+o0/1.0c";  // below the frame and its labels
    return "-Dj" + best + "+o" + num(kLegendOffsetCm, 2) + "c";
}

void drawMap(const MapContent& m, const FlightData& d, const fs::path& dir, bool detail) {
    const MapFrame& f = m.frame;
    const double nearLon = f.projection.centre.longitude;
    // The data beside the pictures, in a folder of its own; GMT runs in
    // `dir` and reads it by its relative name.
    fs::create_directories(dir / kMapDataFolder);
    auto name = [&](const std::string& what) { return std::string(kMapDataFolder) + "/" + m.prefix + "-" + what + ".txt"; };
    auto file = [&](const std::string& what) { return dir / name(what); };
    // The legend, headed by the map's title, goes where it covers none of
    // the track (legendPlace).
    std::ostringstream legend;
    legend << "H 10p,Helvetica-Bold " << gmtText(m.title) << "\nH 7p,Helvetica " << gmtText(m.subtitle) << "\nG 0.1c\n";
    auto legendLine = [&](const std::string& pen, const std::string& text) {
        legend << "S 0.35c - 0.6c - " << pen << " 0.8c " << text << "\n";
    };

    // The lines, bottom to top: DME updating and the mix as wide pale bands
    // under the track (they mark its stretches without hiding it), the
    // planned route, the true track, the units.
    const std::string band = detail ? "9p" : "6p";
    const std::string dmePen = band + "," + style::kDme + "@55", mixPen = band + "," + style::kMix + "@60";
    const std::string routePen = std::string("0.9p,") + style::kRoute + ",6_3:0";
    const std::string truthPen = std::string(detail ? "1.6p," : "1.1p,") + style::kTruth;
    std::vector<std::string> lineFiles;
    auto lines = [&](const std::string& what, const std::vector<std::vector<host::LatLon>>& segs, const std::string& pen,
                     const std::string& legendText) {
        if (!writeSegments(file(what), segs, nearLon, pen)) return;
        lineFiles.push_back(name(what));
        legendLine(pen, legendText);
    };
    lines("dme", d.dme, dmePen, "DME updating");
    lines("mix", d.mix, mixPen, "triple mix");
    lines("route", {d.route}, routePen, "planned route");
    lines("track", {d.track}, truthPen, "true track");
    for (int u = 0; u < kUnits; ++u)
        lines("unit" + std::to_string(u + 1), d.units[u],
              std::string(detail ? "1.2p," : "0.8p,") + style::kUnit[u] + style::kUnitGmtDash[u], "unit " + std::to_string(u + 1));

    // Symbols and names: the waypoints (every one on a short route, on a
    // long one the airports and every fifth named, so the names stay
    // legible), the DME stations, the pole when it is on the map, and on a
    // polar map the parallels named along the central meridian (its frame
    // crosses few of them).
    std::vector<host::LatLon> waypointsShown, stationsShown, poles;
    std::vector<Label> waypointNames, stationNames, poleNames, parallels;
    for (std::size_t i = 0; i < d.waypoints.size(); ++i) {
        if (!f.holds(f.projection.forward(d.waypoints[i].at))) continue;
        waypointsShown.push_back(d.waypoints[i].at);
        if (m.labelEveryWaypoint || d.waypoints.size() <= 24 || i % 5 == 0 || i + 1 == d.waypoints.size())
            waypointNames.push_back(d.waypoints[i]);
    }
    for (const Label& s : d.stations)
        if (f.holds(f.projection.forward(s.at))) stationsShown.push_back(s.at), stationNames.push_back(s);
    for (const double poleLat : {90.0, -90.0})
        if (f.holds(f.projection.forward({poleLat, 0.0}))) {
            poles.push_back({poleLat, 0.0});
            poleNames.push_back({{poleLat, 0.0}, poleLat > 0 ? "North Pole" : "South Pole"});
        }
    const double spanDeg = f.spanRadians() * host::kRadToDeg;
    const double latStep = gridStep(spanDeg);
    double lonStep = latStep;
    if (f.projection.kind == MapProjection::Kind::polarStereographic) {
        lonStep = spanDeg > 25.0 ? 30.0 : 15.0;
        const double sign = f.projection.centre.latitude > 0 ? 1.0 : -1.0;
        for (double lat = 90.0 - latStep; lat > 0.0; lat -= latStep) {
            const host::LatLon at{sign * lat, f.projection.centre.longitude};
            if (f.holds(f.projection.forward(at)))
                parallels.push_back({at, std::to_string(int(lat)) + "\u00b0" + (sign > 0 ? "N" : "S")});
        }
    } else {
        lonStep = gridStep(spanDeg / std::max(0.2, std::cos(f.projection.centre.latitude * host::kDegToRad)));
    }
    const std::string waypointLook = "-Gwhite -W0.7p,black", stationLook = std::string("-G") + style::kStation + " -W0.4p,white",
                      poleLook = "-Gwhite -W0.8p,black";
    {
        std::ofstream sym(file("symbols"));
        writeSymbols(sym, waypointsShown, waypointLook, "0.14c", 'c');
        writeSymbols(sym, stationsShown, stationLook, "0.26c", 't');
        writeSymbols(sym, poles, poleLook, "0.38c", 'a');
        std::ofstream lab(file("names"));
        writeLabels(lab, parallels, "7p,Helvetica,90/90/90", "BL");
        writeLabels(lab, waypointNames, "7p,Helvetica,black", "BL");
        writeLabels(lab, stationNames, std::string("7p,Helvetica-Bold,") + style::kStation, "TL");
        writeLabels(lab, poleNames, "8p,Helvetica-Bold,black", "TL");
        if (!sym || !lab) throw host::HostError(file("symbols").string() + ": cannot be written");
    }
    if (!waypointsShown.empty()) legend << "S 0.35c c 0.14c white 0.7p,black 0.8c waypoints\n";
    if (!stationsShown.empty()) legend << "S 0.35c t 0.26c " << style::kStation << " 0.4p,white 0.8c DME stations\n";
    if (!poles.empty()) legend << "S 0.35c a 0.38c white 0.8p,black 0.8c pole\n";
    std::ofstream(file("legend")) << legend.str();

    GmtFigure fig(dir, m.prefix, kMapDpi);
    fig.run("coast", {f.projection.gmtOption(kMapWidthCm), f.region(), "-Dl", detail ? "-A50" : "-A300",
                      std::string("-G") + style::kLand, std::string("-S") + style::kSea, "-W0.3p,90/90/90", "-N1/0.25p,150/150/150",
                      "-Bxa" + num(lonStep, 1) + "g" + num(lonStep, 1), "-Bya" + num(latStep, 1) + "g" + num(latStep, 1), "-BWSEN",
                      std::string("--FORMAT_GEO_MAP=") + (latStep < 1.0 ? "ddd:mmF" : "dddF")});
    if (!lineFiles.empty()) fig.run("plot", lineFiles);
    if (!waypointsShown.empty() || !stationsShown.empty() || !poles.empty()) fig.run("plot", {name("symbols"), "-S"});
    if (!(parallels.empty() && waypointNames.empty() && stationNames.empty() && poleNames.empty()))
        fig.run("text", {name("names"), "-F+f+j", "-D0.15c/0c", "-Gwhite@30", "-C0.03c/0.03c"});
    const std::string legendText = legend.str();
    const int legendLines = static_cast<int>(std::count(legendText.begin(), legendText.end(), '\n'));
    fig.run("legend", {name("legend"), legendPlace(f, d, legendLines), "-F+p0.4p,black+gwhite@10"});
    fig.finish();
}

// The points near an airport the departure and arrival maps frame.
std::vector<host::LatLon> near(const FlightData& d, host::LatLon airport) {
    std::vector<host::LatLon> out{airport};
    for (const host::LatLon& p : d.track)
        if (host::greatCircleNm(p, airport) <= kNearAirportNm) out.push_back(p);
    for (const auto& s : d.stations)
        if (host::greatCircleNm(s.at, airport) <= kNearAirportNm) out.push_back(s.at);
    return out;
}

}  // namespace

void drawRouteMaps(const FlightPlan& plan, const std::vector<host::Navaid>& navaids, const FlightLog& log, const fs::path& dir) {
    const FlightData d = flightData(plan, navaids, log);
    const std::string route = plan.departure.ident + " to " + plan.destination.ident;

    MapContent whole;
    whole.prefix = "map";
    whole.frame = frameAround(projectionForRoute(plan, log), [&] {
        std::vector<host::LatLon> pts = d.track;
        // The planned legs along their great circles, and the stations near them.
        for (std::size_t i = 1; i < d.route.size(); ++i) {
            const double len = host::greatCircleNm(d.route[i - 1], d.route[i]), c = host::initialCourseDeg(d.route[i - 1], d.route[i]);
            for (int k = 0; k <= 20; ++k) pts.push_back(host::moveAlongGreatCircle(d.route[i - 1], c, len * k / 20));
        }
        for (const auto& s : d.stations) {
            double nearest = 1e9;
            for (const host::LatLon& p : d.route) nearest = std::min(nearest, host::greatCircleNm(p, s.at));
            if (nearest < 400.0) pts.push_back(s.at);
        }
        return pts;
    }(), 150.0);
    whole.title = "Route " + route;
    whole.subtitle = whole.frame.projection.describe();
    whole.labelEveryWaypoint = false;
    std::vector<std::pair<MapContent, bool>> maps{{whole, false}};

    const struct {
        const char* prefix;
        const char* what;
        const PlanPoint& airport;
    } ends[] = {{"map-departure", "Departure from ", plan.departure}, {"map-arrival", "Arrival at ", plan.destination}};
    for (const auto& e : ends) {
        MapContent m;
        m.prefix = e.prefix;
        MapProjection p;
        p.centre = e.airport.position;
        m.frame = frameAround(p, near(d, e.airport.position), 120.0);
        m.title = e.what + e.airport.ident;
        m.subtitle = "the units' tracks where DME updating acts";
        maps.push_back({m, true});
    }
    // The maps are drawn side by side: most of a map's time is GMT's
    // programs starting and Ghostscript writing the picture. Each waits for
    // the others before a failure is passed on.
    fs::create_directories(dir / kMapDataFolder);
    std::vector<std::future<void>> drawing;
    for (const auto& [m, detail] : maps)
        drawing.push_back(std::async(std::launch::async, [&, detail = detail] { drawMap(m, d, dir, detail); }));
    std::exception_ptr failed;
    for (auto& f : drawing) {
        try {
            f.get();
        } catch (...) {
            if (!failed) failed = std::current_exception();
        }
    }
    if (failed) std::rethrow_exception(failed);
}

}  // namespace crew
