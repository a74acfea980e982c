// The flight model inside the host: what the navigation units make of the
// variables the host serves while the model flies (their own conversions and
// wind triangle, written out here from the units' side), the heading event
// reaching the model through the key-event service, and setting quantities
// by name without breaking what the model keeps together.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "host/host.h"

namespace {

using host::Host;
using host::HostError;

constexpr double kPi = 3.14159265358979323846;

// Signed difference a - b brought into -180..180.
double angleDiff(double a, double b) {
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

// What a navigation unit reads, converted as the unit converts it.
struct UnitView {
    double latitude, longitude, heading, groundSpeed, mach, oat, trueAirspeed, windFrom, windSpeed;
    double magVarCorrection, altitude, track, apHeading;
    int onGround;
};

UnitView readAsUnit(Host& h) {
    auto token = [&](int t) {
        VariableRecord v{t, 0, 0.0};
        h.serviceLookupVariable(&v);
        return v.value;
    };
    UnitView u{};
    u.latitude = token(71) * 8.998425275459816e-6;
    u.longitude = token(72) * 1.278976924368144e-12;
    if (u.longitude > 180.0) u.longitude -= 360.0;
    u.heading = token(86);
    u.groundSpeed = token(551) * 0.5925311810390022;
    u.mach = token(64) * 3.2 / 65536.0;
    u.oat = token(341);
    u.trueAirspeed = 38.967854 * u.mach * std::sqrt(u.oat + 273.15);
    u.windFrom = token(344);
    u.windSpeed = token(343);
    double variation = token(82);
    if (variation > 180.0) variation -= 360.0;
    u.magVarCorrection = -variation;
    u.altitude = token(73) * 3.28084;
    u.onGround = static_cast<int>(token(60));
    u.apHeading = token(107);
    // The units' wind triangle: drift from the law of sines above 75 kt.
    const double w = u.windFrom * 0.017453292519943295, hd = u.heading * 0.017453292519943295;
    const double drift = u.groundSpeed > 75.0 ? std::asin(std::sin(hd - w) * u.windSpeed / u.groundSpeed) : 0.0;
    u.track = std::fmod(drift + hd, 2 * kPi) * 57.29577951308232;
    return u;
}

class FlightHost : public ::testing::Test {
protected:
    Host& start() {
        host_ = std::make_unique<Host>(host::HostOptions{});
        return *host_;
    }
    std::unique_ptr<Host> host_;
};

struct Cruise {
    double altitude, tas, isaDeviation, heading, windFrom, windSpeed, variation, latitude, longitude;
};

class TokensInFlight : public FlightHost, public ::testing::WithParamInterface<Cruise> {};

TEST_P(TokensInFlight, TheUnitsReadBackDegreesKnotsAndFeet) {
    const Cruise& c = GetParam();
    Host& h = start();
    h.setQuantity("onground", 0);
    h.setQuantity("latitude", c.latitude);
    h.setQuantity("longitude", c.longitude);
    h.setQuantity("altitude", c.altitude);
    h.setQuantity("heading", c.heading);
    h.setQuantity("tas", c.tas);
    h.flight().setTemperatureDeviation(c.isaDeviation);
    h.setQuantity("windfrom", c.windFrom);
    h.setQuantity("windspeed", c.windSpeed);
    h.setQuantity("magvar", c.variation);
    h.runFor(60.0);

    const host::AircraftState& s = h.aircraft().state();
    const UnitView u = readAsUnit(h);
    EXPECT_EQ(u.onGround, 0);
    EXPECT_NEAR(u.latitude, s.latitude, 1e-9);
    EXPECT_NEAR(u.longitude, s.longitude, 1e-9);
    EXPECT_NEAR(u.altitude, c.altitude, 1e-6);
    EXPECT_NEAR(u.oat, host::isaTemperatureC(c.altitude) + c.isaDeviation, 1e-9);
    EXPECT_NEAR(u.trueAirspeed, c.tas, 1e-6);
    EXPECT_NEAR(u.groundSpeed, s.groundSpeedKnots, 1e-9);
    EXPECT_NEAR(u.heading, s.trueHeading, 1e-9);
    EXPECT_NEAR(angleDiff(u.heading, c.heading), 0.0, 0.2) << "turned only as its great circle does";
    EXPECT_NEAR(u.windSpeed, c.windSpeed, 1e-9);
    EXPECT_NEAR(u.magVarCorrection, -c.variation, 1e-9);
    // The units' drift and the host's ground vector agree on the track.
    EXPECT_NEAR(angleDiff(u.track, s.trackDeg), 0.0, 1e-9);
    EXPECT_NE(angleDiff(u.track, u.heading), 0.0);
    // Where the aircraft went: a minute along that track at that speed (the
    // heading turns along the great circle, and with it the drift and the
    // ground speed in a crosswind, hence the allowances).
    const double moved = host::greatCircleNm({c.latitude, c.longitude}, {s.latitude, s.longitude});
    EXPECT_NEAR(moved, u.groundSpeed / 60.0, 2e-3);
    EXPECT_NEAR(angleDiff(host::initialCourseDeg({c.latitude, c.longitude}, {s.latitude, s.longitude}), u.track), 0.0,
                0.2);
}

INSTANTIATE_TEST_SUITE_P(
    Cruises, TokensInFlight,
    ::testing::Values(Cruise{35000, 480, 0, 60, 270, 100, -13, 51.5, -30},
                      Cruise{10000, 300, 10, 350, 10, 40, 5, -33.9, 151.2},
                      // Above the tropopause, across the date line to the west.
                      Cruise{41000, 470, -5, 181, 90, 150, -20, 10, -179.99},
                      // Heading just right of north, pushed left of it: the
                      // units' track comes out negative, the host's near 360.
                      Cruise{5000, 250, 0, 1, 100, 60, 0, 0, 0}));

TEST_F(FlightHost, OnTheGroundTheUnitsSeeTheGroundSpeedAlongTheHeading) {
    Host& h = start();
    h.setQuantity("heading", 135);
    h.setQuantity("windfrom", 45);
    h.setQuantity("windspeed", 30);
    h.setQuantity("groundspeed", 100);
    h.runFor(36.0);  // one nautical mile
    const UnitView u = readAsUnit(h);
    EXPECT_EQ(u.onGround, 1);
    EXPECT_NEAR(u.groundSpeed, 100.0, 1e-9);
    EXPECT_NEAR(h.aircraft().get("track").value(), 135.0, 1e-9);
    EXPECT_NEAR(host::greatCircleNm({0, 0}, {u.latitude, u.longitude}), 1.0, 1e-6);
    EXPECT_NEAR(host::initialCourseDeg({0, 0}, {u.latitude, u.longitude}), 135.0, 1e-6);
}

// The heading arrives as a module sends it; the units convert the true
// heading back to magnetic with their own correction and find what they sent.
TEST_F(FlightHost, HeadingEventEngagesTheHoldAndIsFlownAsMagnetic) {
    const double variations[] = {-10.0, 0.0, 15.0, 170.0};
    for (double variation : variations) {
        SCOPED_TRACE(variation);
        host_.reset();
        Host& h = start();
        h.setQuantity("onground", 0);
        h.setQuantity("altitude", 30000);
        h.setQuantity("tas", 450);
        h.setQuantity("magvar", variation);
        h.runFor(30.0);
        EXPECT_EQ(h.flight().headingHold(), host::HeadingHold::standby);
        h.serviceSendKeyEvent(host::kSetAutopilotHeadingEvent, 90);
        EXPECT_EQ(h.flight().headingHold(), host::HeadingHold::on);
        h.runFor(300.0);
        const UnitView u = readAsUnit(h);
        EXPECT_EQ(u.apHeading, 90.0);
        EXPECT_NEAR(angleDiff(u.heading + u.magVarCorrection, 90.0), 0.0, 0.5);
    }
}

TEST_F(FlightHost, AltitudeTemperatureAndMachKeepTheModelTogether) {
    Host& h = start();
    // An airspeed given on the ground is still there once in the air.
    h.setQuantity("tas", 400);
    h.setQuantity("onground", 0);
    h.setQuantity("altitude", 35000);
    EXPECT_NEAR(readAsUnit(h).trueAirspeed, 400.0, 1e-9);
    EXPECT_NEAR(readAsUnit(h).oat, host::isaTemperatureC(35000), 1e-9);

    h.setQuantity("oat", -40);
    h.runFor(10.0);
    EXPECT_NEAR(readAsUnit(h).oat, -40.0, 1e-9);
    EXPECT_NEAR(readAsUnit(h).trueAirspeed, 400.0, 1e-9);

    // Mach is taken at the temperature the aircraft is in.
    h.setQuantity("mach", 0.8);
    h.runFor(1.0);
    EXPECT_NEAR(readAsUnit(h).mach, 0.8, 1e-12);
    EXPECT_NEAR(readAsUnit(h).trueAirspeed, 0.8 * host::speedOfSoundKnots(-40.0), 1e-9);

    // A deviation the model does not take changes nothing.
    EXPECT_THROW(h.setQuantity("oat", 40), HostError);
    EXPECT_NEAR(readAsUnit(h).oat, -40.0, 1e-9);
}

// Every set quantity has its range, and at the ends of those ranges the
// model's arithmetic holds: an hour on the throttles leaves nothing NaN or
// infinite.
TEST_F(FlightHost, QuantitiesStayNumbersAtTheEndsOfTheirRanges) {
    const struct {
        const char* name;
        double value;
    } ends[][4] = {
        {{"altitude", 60000}, {"oat", host::isaTemperatureC(60000) - 59.99}, {"windspeed", 400}, {"tas", 1500}},
        {{"altitude", -1500}, {"oat", host::isaTemperatureC(-1500) + 59.99}, {"latitude", 90}, {"mach", 0}},
        {{"altitude", 36089}, {"mach", 2.5}, {"latitude", -90}, {"heading", 360}},
    };
    for (const auto& quantities : ends) {
        SCOPED_TRACE(quantities[0].value);
        host_.reset();
        Host& h = start();
        h.setQuantity("onground", 0);
        h.setQuantity("engines", 2);
        h.setQuantity("engine1", 1);
        h.setQuantity("throttle1", 16384);
        for (const auto& q : quantities) h.setQuantity(q.name, q.value);
        h.flight().useThrottles();
        h.runFor(3600.0);
        for (const std::string& name : host::Aircraft::names()) EXPECT_TRUE(std::isfinite(*h.aircraft().get(name))) << name;
    }
    host_.reset();
    Host& h = start();
    EXPECT_THROW(h.setQuantity("altitude", 1e308), HostError);
    EXPECT_THROW(h.setQuantity("altitude", -2147483649.0), HostError);
}

TEST_F(FlightHost, GroundSpeedSetInTheAirIsFlownThroughTheWind) {
    Host& h = start();
    h.setQuantity("onground", 0);
    h.setQuantity("altitude", 20000);
    h.setQuantity("heading", 30);
    h.setQuantity("windfrom", 300);  // 70 kt straight across from the left
    h.setQuantity("windspeed", 70);
    h.setQuantity("groundspeed", 420);
    h.runFor(5.0);
    // The great circle turns the heading by a few millionths of a degree in
    // these 5 s, the ground speed with it.
    EXPECT_NEAR(readAsUnit(h).groundSpeed, 420.0, 1e-6);

    // Slower than the crosswind, or than a tailwind, cannot be flown.
    const double before = readAsUnit(h).trueAirspeed;
    EXPECT_THROW(h.setQuantity("groundspeed", 50), HostError);
    h.setQuantity("windfrom", 210);
    EXPECT_THROW(h.setQuantity("groundspeed", 50), HostError);
    EXPECT_NEAR(readAsUnit(h).trueAirspeed, before, 1e-9);
}

TEST_F(FlightHost, SetValuesOutlastTheModelAndEndItsTables) {
    Host& h = start();
    h.setQuantity("onground", 0);
    h.setQuantity("altitude", 10000);
    h.flight().setWindProfile({{0, 90, 50}, {20000, 90, 100}});
    h.flight().setVariationTable({{0, 0, 12}});
    h.flight().setNavaids({{"ABC", {0, 0}, 0}});
    h.flight().tuneDme(2, "ABC");
    h.runFor(1.0);
    EXPECT_NEAR(h.aircraft().get("windspeed").value(), 75.0, 1e-9);
    EXPECT_DOUBLE_EQ(h.aircraft().get("magvar").value(), 12.0);

    h.setQuantity("windspeed", 10);
    h.setQuantity("magvar", -3);
    h.setQuantity("dme1", 42.5);
    h.setQuantity("dme2", 7.0);
    h.runFor(10.0);
    const UnitView u = readAsUnit(h);
    EXPECT_EQ(u.windSpeed, 10.0);
    EXPECT_EQ(u.windFrom, 90.0);
    EXPECT_EQ(u.magVarCorrection, 3.0);
    EXPECT_EQ(h.aircraft().get("dme1"), 42.5);
    EXPECT_EQ(h.aircraft().get("dme2"), 7.0);
    h.flight().tuneDme(2, "ABC");
    h.refreshAircraft();
    const double ground = host::greatCircleNm({0, 0}, {u.latitude, u.longitude});
    EXPECT_NEAR(h.aircraft().get("dme2").value(), std::hypot(ground, 10000 / host::kFeetPerNm), 1e-9);
}

TEST_F(FlightHost, SettingByNameDropsATokenOverrideAndRefusesWhatTheModelWorksOut) {
    Host& h = start();
    h.setQuantity("onground", 0);
    h.aircraft().setToken(64, 1234.0);
    h.aircraft().setToken(73, 99.0);
    h.setQuantity("tas", 300);
    h.setQuantity("altitude", 8000);
    EXPECT_NEAR(readAsUnit(h).trueAirspeed, 300.0, 1e-9);
    EXPECT_NEAR(readAsUnit(h).altitude, 8000.0, 1e-6);
    for (const char* name : {"track", "bank", "verticalspeed", "no_such_thing"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(h.setQuantity(name, 1.0), HostError);
    }
    EXPECT_THROW(h.setQuantity("latitude", std::nan("")), HostError);
}

}  // namespace
