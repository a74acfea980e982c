// Aircraft variables: every quantity set in ordinary units comes back out of
// the module-side conversion unchanged, and the quadrant's key events move
// the levers in steps that stop at both ends.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "host/aircraft.h"

namespace {

using host::Aircraft;

// What the modules do with the value they are served.
double asLatitude(double v) { return v * 8.998425275459816e-6; }
// Scales the served value, then folds anything above 180 into the western half: a served value
// that scales to 270 comes back as -90, as the zero-to-360 case below expects. Exactly 180 is not
// above 180, so it stays +180.
double asLongitude(double v) {
    double lon = v * 1.278976924368144e-12;
    return lon > 180.0 ? lon - 360.0 : lon;
}
double asGroundSpeed(double v) { return v * 0.5925311810390022; }
// The served value times 3.2 / 65536 gives Mach; for 0.84 Mach the module must be served 0.84 *
// 65536 / 3.2 = 17203.2.
double asMach(double v) { return v * 3.2 * (1.0 / 65536.0); }
// The module stores the variation negated (true + correction = magnetic);
// the east-positive variation is the correction's negation.
double asMagVarEast(double v) {
    // A served 350 folds to -10, giving a correction of +10 and an east variation of -10; a served
    // 10 is below 180 and comes back as 10.
    double correction = -(v > 180.0 ? v - 360.0 : v);
    return -correction;
}
double asAltitude(double v) { return v * 3.28084; }
double truncated(double v) { return std::trunc(v); }
double asIs(double v) { return v; }
// Only zero against nonzero is compared, so an engine case passes for any nonzero served value.
double running(double v) { return v != 0.0 ? 1.0 : 0.0; }

// One row: a quantity name, its value in ordinary units, the token read back, and the module-side
// function that turns the served value back into ordinary units.
struct Conversion {
    const char* name;
    double ordinary;
    int token;
    double (*back)(double);
};

class TokenConversion : public ::testing::TestWithParam<Conversion> {};

TEST_P(TokenConversion, ModuleGetsTheOrdinaryValueBack) {
    const Conversion& c = GetParam();
    Aircraft a;
    ASSERT_TRUE(a.set(c.name, c.ordinary));
    // The tolerance is relative above magnitude 1 and absolute below it: 35000 ft allows 3.5e-5,
    // and -0.42 allows 1e-9.
    EXPECT_NEAR(c.back(a.tokenValue(c.token, 0.0)), c.ordinary, 1e-9 * std::max(1.0, std::fabs(c.ordinary)));
    // get must return the stored ordinary value exactly, not a value taken there and back through
    // the token.
    EXPECT_EQ(a.get(c.name), c.ordinary);
}

// Names repeat with both signs and both on/off states so that each branch of the back conversions
// is used; 180.0 longitude checks the fold boundary.
INSTANTIATE_TEST_SUITE_P(
    Tokens, TokenConversion,
    ::testing::Values(Conversion{"latitude", 47.4647, 71, asLatitude}, Conversion{"latitude", -33.9461, 71, asLatitude},
                      Conversion{"longitude", 8.5492, 72, asLongitude}, Conversion{"longitude", -122.309, 72, asLongitude},
                      Conversion{"longitude", 180.0, 72, asLongitude}, Conversion{"heading", 271.5, 86, asIs},
                      Conversion{"groundspeed", 480.0, 551, asGroundSpeed}, Conversion{"mach", 0.84, 64, asMach},
                      Conversion{"oat", -56.5, 341, asIs}, Conversion{"windfrom", 270.0, 344, asIs},
                      Conversion{"windspeed", 85.0, 343, asIs}, Conversion{"magvar", 10.0, 82, asMagVarEast},
                      Conversion{"magvar", -10.0, 82, asMagVarEast}, Conversion{"onground", 1.0, 60, truncated},
                      Conversion{"onground", 0.0, 60, truncated}, Conversion{"apheading", 123.0, 107, asIs},
                      Conversion{"dme1", 12.5, 31, asIs}, Conversion{"dme2", -1.0, 35, asIs},
                      Conversion{"altitude", 35000.0, 73, asAltitude}, Conversion{"engines", 4.0, 267, truncated},
                      Conversion{"engine1", 1.0, 566, running}, Conversion{"engine3", 1.0, 586, running},
                      Conversion{"engine4", 0.0, 596, running}, Conversion{"parkingbrake", 32767.0, 323, asIs},
                      Conversion{"throttle1", 16384.0, 128, asIs}, Conversion{"throttle2", 8192.0, 163, asIs},
                      Conversion{"throttle4", 100.0, 233, asIs}, Conversion{"sidescale", -0.42, 783, asIs}));

// A negative variation and a western longitude are both served wrapped into 0..360: -10 comes back
// as 350, and -90 as 270 after scaling.
TEST(Aircraft, ServesLongitudeAndVariationAsZeroTo360) {
    Aircraft a;
    a.set("magvar", 10.0);
    EXPECT_EQ(a.tokenValue(82, 0.0), 10.0);
    a.set("magvar", -10.0);
    EXPECT_EQ(a.tokenValue(82, 0.0), 350.0);
    a.set("longitude", -90.0);
    EXPECT_NEAR(a.tokenValue(72, 0.0) * 1.278976924368144e-12, 270.0, 1e-9);
}

// For token 604 the served value is the time passed as tokenValue's second argument.
TEST(Aircraft, ElapsedTimeIsTheTimeGiven) {
    Aircraft a;
    EXPECT_EQ(a.tokenValue(604, 12.5), 12.5);
}

// An override is served in place of the computed value, also for a token with no named quantity
// (9999). Setting the quantity by name drops the override, and a token with neither reads 0.
TEST(Aircraft, OverridesWinUntilTheQuantityIsSetAgain) {
    Aircraft a;
    a.set("latitude", 10.0);
    a.setToken(71, 5.0);
    a.setToken(9999, 7.0);
    EXPECT_EQ(a.tokenValue(71, 0.0), 5.0);
    EXPECT_EQ(a.tokenValue(9999, 0.0), 7.0);
    a.set("latitude", 20.0);
    EXPECT_NEAR(asLatitude(a.tokenValue(71, 0.0)), 20.0, 1e-9);
    EXPECT_EQ(a.tokenValue(4242, 0.0), 0.0);
}

// A refused set leaves the quantity at its default, so latitude still reads 0 after the NaN is
// turned away; an unknown name gives an empty optional.
TEST(Aircraft, RefusesUnknownNamesAndNonFiniteValues) {
    Aircraft a;
    EXPECT_FALSE(a.set("altitudeft", 1.0));
    EXPECT_FALSE(a.set("latitude", NAN));
    EXPECT_FALSE(a.get("altitudeft").has_value());
    EXPECT_EQ(a.get("latitude"), 0.0);
}

// Four lever positions before the event, the event number, and the four positions expected after
// it; every case sends parameter 0.
struct KeyCase {
    std::array<double, 4> before;
    int event;
    std::array<double, 4> after;
};

class ThrottleKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(ThrottleKeys, StepAndClamp) {
    const KeyCase& c = GetParam();
    Aircraft a;
    // The levers are written straight into the state, without going through set, so each case
    // starts from exact positions.
    a.state().throttle = c.before;
    EXPECT_TRUE(a.keyEvent(c.event, 0));
    EXPECT_EQ(a.state().throttle, c.after);
}

// From the rows: a lever moves by 512 and is clamped to 0..16384, so 16000 + 512 stops at 16384
// and 100 - 512 at 0. Events 65607 and 65615 move all four levers at once, each one clamped
// separately.
INSTANTIATE_TEST_SUITE_P(
    Events, ThrottleKeys,
    ::testing::Values(KeyCase{{0, 0, 0, 0}, 65964, {512, 0, 0, 0}}, KeyCase{{0, 0, 0, 0}, 65969, {0, 512, 0, 0}},
                      KeyCase{{0, 0, 0, 0}, 65974, {0, 0, 512, 0}}, KeyCase{{0, 0, 0, 0}, 65979, {0, 0, 0, 512}},
                      KeyCase{{1000, 1000, 1000, 1000}, 65966, {488, 1000, 1000, 1000}},
                      KeyCase{{1000, 1000, 1000, 1000}, 65981, {1000, 1000, 1000, 488}},
                      KeyCase{{100, 0, 0, 0}, 65966, {0, 0, 0, 0}}, KeyCase{{16000, 0, 0, 0}, 65964, {16384, 0, 0, 0}},
                      KeyCase{{0, 100, 16384, 16200}, 65607, {512, 612, 16384, 16384}},
                      KeyCase{{0, 100, 600, 16384}, 65615, {0, 0, 88, 15872}}));

// A throttle event drops the override on the lever's token: 0 + 512 is served, not the 9000 set
// before.
TEST(Aircraft, ThrottleEventDropsTheLeverOverride) {
    Aircraft a;
    a.setToken(128, 9000.0);
    a.keyEvent(65964, 0);
    EXPECT_EQ(a.tokenValue(128, 0.0), 512.0);
}

// The event's parameter is stored without wrapping, so 370 and -5 are served back as sent.
TEST(Aircraft, AutopilotHeadingIsKeptExactlyAsSent) {
    Aircraft a;
    for (int heading : {370, -5, 90}) {
        EXPECT_TRUE(a.keyEvent(66042, heading));
        EXPECT_EQ(a.tokenValue(107, 0.0), heading);
    }
}

// 65965 lies between two throttle events that are handled, yet it returns false and leaves both
// the levers and the autopilot heading as they were.
TEST(Aircraft, IgnoresEventsItDoesNotKnow) {
    Aircraft a;
    host::AircraftState before = a.state();
    EXPECT_FALSE(a.keyEvent(65965, 1));
    EXPECT_EQ(a.state().throttle, before.throttle);
    EXPECT_EQ(a.state().autopilotHeading, before.autopilotHeading);
}

}  // namespace
