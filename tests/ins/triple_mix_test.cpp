// The triple mix: the centre of the inscribed circle of the three units'
// positions, the eligibility rules that move units in and out of the mixing
// scenario, and the corrections the mix hands out.
#include "ins/radio/triple_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ins/nav/error_model.h"
#include "ins/nav/geodesy.h"
#include "ins/unit/msu_gauge.h"
#include "unit_fixture.h"

namespace ins {
namespace {

double distance(GeoPoint a, GeoPoint b) { return greatCircleDistance(a, b); }

// Signed distance of p from the great circle through a and b, nm.
double offSide(GeoPoint a, GeoPoint b, GeoPoint p) {
    return crossTrackGeometry(a, initialBearing(a, b), p).crossTrackDistance;
}

// The point is inside the triangle when it lies on the same side of each
// side as the opposite corner, and the circle's centre is as far from each
// side as from the others.
void expectInscribedCentre(GeoPoint p1, GeoPoint p2, GeoPoint p3, GeoPoint m, double tolerance) {
    const double d12 = offSide(p1, p2, m);
    const double d23 = offSide(p2, p3, m);
    const double d31 = offSide(p3, p1, m);
    EXPECT_GT(d12 * offSide(p1, p2, p3), 0.0) << "beyond side 1-2";
    EXPECT_GT(d23 * offSide(p2, p3, p1), 0.0) << "beyond side 2-3";
    EXPECT_GT(d31 * offSide(p3, p1, p2), 0.0) << "beyond side 3-1";
    EXPECT_NEAR(std::fabs(d12), std::fabs(d23), tolerance);
    EXPECT_NEAR(std::fabs(d12), std::fabs(d31), tolerance);
}

TEST(TripleMixPosition, EquilateralTriangleGivesThePointEquallyFarFromTheCorners) {
    // Corners 60 nm from a centre at 120-degree steps; the centre is not fed in.
    struct Case {
        const char* what;
        GeoPoint centre;
        double firstBearing;
    };
    const Case cases[] = {
        {"mid latitudes", {50.0, -30.0}, 10.0},
        {"on the equator, turned", {0.0, 0.0}, 75.0},
        {"southern, astride the date line", {-40.0, 179.9}, 200.0},
    };
    for (const Case& c : cases) {
        const double r = 60.0 / kNmPerRadian;
        GeoPoint p[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = destinationPoint(c.centre, c.firstBearing + 120.0 * i, r);
            wrapLatLon(p[i]);
        }
        const GeoPoint m = tripleMixPosition(p[0], p[1], p[2]);
        EXPECT_NEAR(distance(m, p[0]), distance(m, p[1]), 1e-9) << c.what;
        EXPECT_NEAR(distance(m, p[0]), distance(m, p[2]), 1e-9) << c.what;
        EXPECT_NEAR(distance(m, c.centre), 0.0, 1e-9) << c.what;
    }
}

TEST(TripleMixPosition, RandomTrianglesGiveTheInscribedCentre) {
    std::mt19937 random(20261214);
    std::uniform_real_distribution<double> latitude(-70.0, 70.0);
    std::uniform_real_distribution<double> longitude(-180.0, 180.0);
    std::uniform_real_distribution<double> bearing(0.0, 360.0);
    std::uniform_real_distribution<double> side(1.0, 600.0);
    for (int i = 0; i < 200; ++i) {
        const GeoPoint p1 = {latitude(random), longitude(random)};
        GeoPoint p2 = destinationPoint(p1, bearing(random), side(random) / kNmPerRadian);
        GeoPoint p3 = destinationPoint(p1, bearing(random), side(random) / kNmPerRadian);
        wrapLatLon(p2);
        wrapLatLon(p3);
        // Slivers have an inscribed circle too small to judge.
        const double area = std::fabs(offSide(p1, p2, p3)) * distance(p1, p2);
        if (area < 100.0) continue;
        SCOPED_TRACE(i);
        expectInscribedCentre(p1, p2, p3, tripleMixPosition(p1, p2, p3), 1e-6);
    }
}

// An angle of 140 degrees at p1 between bearings 0 (to p2) and 220 (to p3):
// p3 lies more than 180 degrees clockwise of p2. Halving the clockwise
// sweep from p2 bisects the outside angle.
TEST(TripleMixPosition, ObtuseAngleAtUnitOneInEitherOrientationStaysInside) {
    const GeoPoint p1 = {45.0, 10.0};
    const GeoPoint far2 = destinationPoint(p1, 0.0, 80.0 / kNmPerRadian);
    const GeoPoint far3 = destinationPoint(p1, 220.0, 50.0 / kNmPerRadian);
    struct Case {
        const char* what;
        GeoPoint p2, p3;
    };
    const Case cases[] = {
        {"p3 more than 180 degrees clockwise of p2", far2, far3},
        {"p3 less than 180 degrees clockwise of p2", far3, far2},
    };
    GeoPoint mixes[2];
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].what);
        mixes[i] = tripleMixPosition(p1, cases[i].p2, cases[i].p3);
        expectInscribedCentre(p1, cases[i].p2, cases[i].p3, mixes[i], 1e-6);
        // From p1 the centre lies along the bisector of the inside angle.
        EXPECT_NEAR(initialBearing(p1, mixes[i]), 290.0, 0.5);
    }
    EXPECT_NEAR(distance(mixes[0], mixes[1]), 0.0, 1e-9) << "the corners' order does not move the centre";
}

TEST(TripleMixPosition, CoincidingPositionsGiveUnitOnesPosition) {
    const GeoPoint p1 = {51.0, -1.0};
    const GeoPoint other = {51.5, -0.5};
    const GeoPoint cases[][3] = {{p1, p1, other}, {p1, other, p1}, {p1, other, other}, {p1, p1, p1}};
    for (const auto& c : cases) {
        const GeoPoint m = tripleMixPosition(c[0], c[1], c[2]);
        EXPECT_EQ(m.latitude, p1.latitude);
        EXPECT_EQ(m.longitude, p1.longitude);
    }
}

class TripleMix : public ::testing::Test {
protected:
    void SetUp() override {
        resetModuleState();
        msuGaugeState.msuConnectCount = 3;
        const GeoPoint positions[3] = {{50.0, -30.0}, {50.1, -29.8}, {49.9, -29.9}};
        for (int i = 0; i < 3; ++i) {
            UnitRecord& u = units[i];
            u.powered = 1;
            u.mode = kModeNav;
            u.navQuality = 4;
            u.inertialPosition = positions[i];
            selectScenario(u, kScenarioMayUpdate);
        }
    }
    void TearDown() override { resetModuleState(); }
    static void expectScenarios(int32_t s1, int32_t s2, int32_t s3) {
        EXPECT_EQ(units[0].scenario, s1);
        EXPECT_EQ(units[1].scenario, s2);
        EXPECT_EQ(units[2].scenario, s3);
    }
};

TEST_F(TripleMix, ThreeEligibleUnitsMixAndEachTakesTheCorrectionOntoTheMix) {
    computeTripleMix();
    expectScenarios(kScenarioTripleMix, kScenarioTripleMix, kScenarioTripleMix);
    const GeoPoint m = tripleMixPosition(units[0].inertialPosition, units[1].inertialPosition,
                                         units[2].inertialPosition);
    for (const UnitRecord& u : units) {
        EXPECT_EQ(u.mixedPosition.latitude, m.latitude);
        EXPECT_EQ(u.mixedPosition.longitude, m.longitude);
        EXPECT_DOUBLE_EQ(u.inertialPosition.latitude + u.positionCorrection[0], m.latitude);
        EXPECT_DOUBLE_EQ(u.inertialPosition.longitude + u.positionCorrection[1], m.longitude);
    }
}

TEST_F(TripleMix, OnlyUnitsInScenarioSevenArePromotedAndOnlyMixingUnitsCorrected) {
    selectScenario(units[1], kScenarioSingleDme1);
    computeTripleMix();
    expectScenarios(kScenarioTripleMix, kScenarioSingleDme1, kScenarioTripleMix);
    EXPECT_EQ(units[1].positionCorrection[0], 0.0);
    EXPECT_EQ(units[1].positionCorrection[1], 0.0);
    EXPECT_NE(units[0].positionCorrection[0], 0.0);
}

TEST_F(TripleMix, AnIneligibleUnitStopsTheMixAndTheCorrectionsStay) {
    computeTripleMix();
    const double kept = units[0].positionCorrection[0];
    struct Case {
        const char* what;
        void (*spoil)();
    };
    const Case cases[] = {
        {"unit 2 in ATTITUDE", [] { units[1].mode = kModeAttitude; }},
        {"unit 3 not powered", [] { units[2].powered = 0; }},
        {"a warning on unit 1", [] { units[0].warningLamp = 1; }},
        {"a fourth MSU connection", [] { msuGaugeState.msuConnectCount = 4; }},
    };
    for (const Case& c : cases) {
        SetUp();
        computeTripleMix();
        c.spoil();
        units[0].inertialPosition.latitude += 0.5;
        computeTripleMix();
        EXPECT_EQ(units[0].scenario, kScenarioMayUpdate) << c.what;
        EXPECT_EQ(units[2].scenario, kScenarioMayUpdate) << c.what;
        EXPECT_EQ(units[0].positionCorrection[0], kept) << c.what;
    }
}

TEST_F(TripleMix, TwoInstalledUnitsNeverMix) {
    msuGaugeState.msuConnectCount = 2;
    for (int i = 0; i < 3; ++i) computeTripleMix();
    expectScenarios(kScenarioMayUpdate, kScenarioMayUpdate, kScenarioMayUpdate);
    chooseMixScenario(units[0]);
    EXPECT_EQ(units[0].scenario, kScenarioMayUpdate);
    msuGaugeState.msuConnectCount = 3;
    chooseMixScenario(units[0]);
    EXPECT_EQ(units[0].scenario, kScenarioTripleMix) << "the other units' modes are not looked at";
}

TEST_F(TripleMix, UnitsOneAndTwoAtOnePositionMixOntoUnitOne) {
    units[1].inertialPosition = units[0].inertialPosition;
    computeTripleMix();
    EXPECT_EQ(units[2].mixedPosition.latitude, units[0].inertialPosition.latitude);
    EXPECT_EQ(units[2].mixedPosition.longitude, units[0].inertialPosition.longitude);
    EXPECT_EQ(units[0].positionCorrection[0], 0.0);
}

}  // namespace
}  // namespace ins

namespace ins {
namespace {

// The mix in the unit step: after unit 3's step, unless unit 1 or unit 2
// has a station in use.
class MixInTheUnitStep : public fake::UnitFixture {
protected:
    // Leaves the records as at load for later tests in the same process.
    void TearDown() override {
        UnitFixture::TearDown();
        resetModuleState();
    }
};

TEST_F(MixInTheUnitStep, RunsAfterUnitThreeUnlessUnitOneOrTwoUpdates) {
    for (int32_t n = 1; n <= 3; ++n) alignToNav(unit(n));
    msuGaugeState.msuConnectCount = 3;
    // The alignment ends in NAV (status 0), and each unit takes the mix.
    const auto allMixing = [&] {
        for (int32_t n = 1; n <= 3; ++n)
            if (unit(n).scenario != kScenarioTripleMix) return false;
        return true;
    };
    ASSERT_NE(runUntil(allMixing, 400), -1);
    const GeoPoint mixed =
        tripleMixPosition(unit(1).inertialPosition, unit(2).inertialPosition, unit(3).inertialPosition);
    EXPECT_EQ(unit(2).mixedPosition.latitude, mixed.latitude);
    EXPECT_EQ(unit(2).mixedPosition.longitude, mixed.longitude);

    // Unit 1 updates from a station 30 nm east whose reading agrees.
    UnitRecord& u1 = unit(1);
    u1.dmeStations[2] = {truePosition().latitude, truePosition().longitude + 0.75};
    u1.dmeStationEntered[2] = 1;
    u1.activeStation = 2;
    fake::hostValues[TOKEN_DME1_DISTANCE] = greatCircleDistance(u1.presentPosition, u1.dmeStations[2]);
    const GeoPoint kept = u1.mixedPosition;
    setPosition(48.01, 11.0);
    fake::hostValues[TOKEN_DME1_DISTANCE] = greatCircleDistance(truePosition(), u1.dmeStations[2]);
    runSecond();
    EXPECT_EQ(u1.activeStation, 2);
    EXPECT_EQ(u1.mixedPosition.latitude, kept.latitude) << "no mix while unit 1 updates";
    EXPECT_EQ(unit(3).scenario, kScenarioUnit3DmeWait);

    u1.activeStation = 0;
    u1.dmeStationEntered[2] = 0;
    runSeconds(2);
    EXPECT_NE(u1.mixedPosition.latitude, kept.latitude) << "the mix runs again";
}

}  // namespace
}  // namespace ins
