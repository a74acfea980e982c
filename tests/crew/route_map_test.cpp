// The route map drawn with GMT from a flight laid along a plan of the atlas:
// the map and the departure and arrival maps are written, the track fed to
// GMT never jumps across the 180th meridian, and the coastlines are there.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/crew/chart_style.h"
#include "host/crew/gmt.h"
#include "host/crew/route_map.h"
#include "host/navaids.h"

namespace {

namespace fs = std::filesystem;

const fs::path kAtlas = fs::path(EXAMPLES_DIR) / "atlas";

// A flight along the plan's legs at 480 kt: the true track every 20 s, a
// sample a minute with the three units a mile or more off in their own
// directions, DME updating for the first and last half hour and the mix
// between.
crew::FlightLog flightAlong(const crew::FlightPlan& plan) {
    crew::FlightLog log;
    std::vector<host::LatLon> path;
    host::LatLon at = plan.departure.position;
    for (const crew::PlanPoint& p : plan.route()) {
        const double d = host::greatCircleNm(at, p.position), c = host::initialCourseDeg(at, p.position);
        const int steps = std::max(1, int(d / (480.0 / 180.0)));  // 20 s apart
        for (int k = 0; k < steps; ++k) path.push_back(host::moveAlongGreatCircle(at, c, d * k / steps));
        at = p.position;
    }
    path.push_back(at);
    for (std::size_t i = 0; i < path.size(); ++i) log.track.push_back({20.0 * double(i), path[i]});
    const std::size_t samples = path.size() / 3;
    for (std::size_t k = 0; k < samples; ++k) {
        crew::Sample s;
        s.time = 60.0 * double(k);
        s.truth = path[3 * k];
        s.phase = "cruise";
        const bool nearEnd = k < 30 || k + 30 >= samples;
        s.dmeUpdating = {nearEnd, nearEnd};
        s.mixConditions = !nearEnd;
        for (int u = 0; u < crew::kUnits; ++u) {
            s.mode[u] = "NAV";
            s.unit[u] = host::moveAlongGreatCircle(s.truth, 120.0 * u + double(k), 1.0 + u + 0.01 * double(k));
            s.errorNm[u] = 1.0 + u + 0.01 * double(k);
        }
        log.samples.push_back(s);
    }
    return log;
}

std::vector<host::LatLon> readTrack(const fs::path& file) {
    std::vector<host::LatLon> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '>') continue;
        std::istringstream w(line);
        host::LatLon p;
        w >> p.longitude >> p.latitude;
        out.push_back(p);
    }
    return out;
}

// Pixels of the PNG in exactly this colour.
long pixelsOf(const fs::path& png, const char* hex) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return -1;
    }
    const uint32_t want = uint32_t(std::stoul(std::string(hex + 1), nullptr, 16));
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    long n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xffffff) == want) ++n;
    cairo_surface_destroy(s);
    return n;
}

long pixelCount(const fs::path& png) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    const long n = long(cairo_image_surface_get_width(s)) * cairo_image_surface_get_height(s);
    cairo_surface_destroy(s);
    return n;
}

struct MapCase {
    const char* plan;
    crew::MapProjection::Kind projection;
    bool crosses180;
};

TEST(RouteMap, PolarAndAntimeridianRoutesDrawnWholeOnCoastlines) {
    if (auto why = crew::gmtMissing()) GTEST_SKIP() << *why;
    const MapCase cases[] = {
        {"ENSB-PANC", crew::MapProjection::Kind::polarStereographic, false},
        {"PANC-RJAA", crew::MapProjection::Kind::azimuthalEquidistant, true},
        {"RJAA-PHNL", crew::MapProjection::Kind::azimuthalEquidistant, true},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.plan);
        const crew::FlightPlan plan = crew::readFlightPlan(kAtlas / (std::string(c.plan) + ".pln"));
        const crew::FlightLog log = flightAlong(plan);
        EXPECT_EQ(crew::projectionForRoute(plan, log).kind, c.projection);
        const fs::path dir = fs::temp_directory_path() / ("crew-map-" + std::string(c.plan) + "-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        crew::drawRouteMaps(plan, {{"ANC", {61.2, -149.9}, 100.0}}, log, dir);
        for (const char* png : {"map.png", "map-departure.png", "map-arrival.png"}) EXPECT_TRUE(fs::exists(dir / png)) << png;

        // The track GMT drew: every step short, none the long way round.
        const std::vector<host::LatLon> track = readTrack(dir / crew::kMapDataFolder / "map-track.txt");
        ASSERT_GT(track.size(), 100u);
        double west = track[0].longitude, east = west;
        for (std::size_t i = 1; i < track.size(); ++i) {
            const double step = track[i].longitude - track[i - 1].longitude;
            EXPECT_LT(std::fabs(step), 20.0) << "at point " << i << ": " << track[i - 1].longitude << " to " << track[i].longitude;
            west = std::min(west, track[i].longitude);
            east = std::max(east, track[i].longitude);
        }
        // With every step short, a track whose longitudes reach past 180
        // (or -180) crossed the meridian without a jump.
        const bool crossed = (west < 180.0 && east > 180.0) || (west < -180.0 && east > -180.0);
        EXPECT_EQ(crossed, c.crosses180) << "from " << track.front().longitude << " to " << track.back().longitude;

        // Land and sea in their colours, each a good share of the picture.
        const long all = pixelCount(dir / "map.png");
        EXPECT_GT(pixelsOf(dir / "map.png", crew::style::kLand), all / 400);
        EXPECT_GT(pixelsOf(dir / "map.png", crew::style::kSea), all / 5);
        fs::remove_all(dir);
    }
}

TEST(RouteMap, LongitudesMadeContinuous) {
    const struct {
        std::vector<double> in, out;
        double near;
    } cases[] = {
        {{179.5, 179.9, -179.9, -179.5}, {179.5, 179.9, 180.1, 180.5}, 170.0},
        {{-179.5, 179.5, 170.0}, {-179.5, -180.5, -190.0}, -170.0},
        {{10.0, 20.0, -170.0}, {10.0, 20.0, 190.0}, 0.0},
        {{-170.0, 10.0}, {190.0, 10.0}, 120.0},
    };
    for (const auto& c : cases) {
        std::vector<host::LatLon> path;
        for (double lon : c.in) path.push_back({50.0, lon});
        const auto got = crew::continuousLongitudes(path, c.near);
        ASSERT_EQ(got.size(), c.out.size());
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i].longitude, c.out[i], 1e-9) << i;
    }
}

TEST(RouteMap, CoordinatesWithTheDegreeSign) {
    EXPECT_EQ(crew::coordinateText(53.08166667, true), "N53\u00b0 04.90'");
    EXPECT_EQ(crew::coordinateText(-8.92466667, false), "W8\u00b0 55.48'");
    EXPECT_EQ(crew::coordinateText(-33.5, true), "S33\u00b0 30.00'");
}

}  // namespace
