// The branch with reducer against the solid it comes from: a frustum on a cylinder, its
// axis along (sin γ, 0, cos γ) from the main pipe's axis (the x axis), generator φ
// leaving its axis along cos φ·(cos γ, 0, −sin γ) + sin φ·(0, 1, 0).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <cstdio>
#include <string>
#include <tuple>

#include "cone_test_support.h"
#include "geometry/branch_reducer.h"
#include "model/numbers.h"
#include "tab_test_support.h"

using namespace durazid;
using namespace durazid::conetest;

namespace {

constexpr double kDeg = 180 / 3.14159265358979323846;
// A free end closed to a point is kept 0.001 mm off the apex; at the largest slope the
// seam then ends that far past it.
constexpr double kApexNudge = 0.0011;

double parsed(const char* t) {
  std::string copy = t;
  return parseDecimalComma(copy);
}

double written(const BranchReducerResult& r, const std::string& box) {
  for (const BoxWrite& w : r.writeBacks)
    if (box == w.box) return w.value;
  ADD_FAILURE() << "no write-back of " << box;
  return NAN;
}

// The solid: the cone's radius at axial distance z from the main pipe's axis.
struct Solid {
  double R, r1, r2, l, gamma;  // mm, radians (the slope developed)
  double radiusAt(double z) const { return r2 + (r1 - r2) * z / l; }
  double slant() const { return std::hypot(l, r2 - r1); }
  // The point of generator φ at axial distance z.
  void point(double phi, double z, double P[3]) const {
    const double r = radiusAt(z);
    P[0] = z * std::sin(gamma) + r * std::cos(phi) * std::cos(gamma);
    P[1] = r * std::sin(phi);
    P[2] = z * std::cos(gamma) - r * std::cos(phi) * std::sin(gamma);
  }
  double fromMainAxis(double phi, double z) const {
    double P[3];
    point(phi, z, P);
    return std::hypot(P[1], P[2]);
  }
  // Height of the cut above the free end along generator 0 or 180°, in the plane of the
  // tilt: where the generator crosses the main pipe's top line z = R.
  double planeHeight(bool middle) const {
    const double c = middle ? -1 : 1;
    // z cos γ − c·r(z) sin γ = R, r(z) linear in z.
    const double a = std::cos(gamma) - c * (r1 - r2) / l * std::sin(gamma);
    const double z = (R + c * r2 * std::sin(gamma)) / a;
    return (l - z) * slant() / l;
  }
};

Solid solidOf(const BranchReducerResult& r, double pi = kPi) {
  const BranchReducerParameters& p = r.parameters;
  return {p.branchReducerMainCircumference / 2 / pi, p.branchReducerCircumference1 / 2 / pi,
          p.branchReducerCircumference2 / 2 / pi, p.branchReducerLength,
          p.branchReducerSlope * pi / 180};
}

// The circle through three points (the free end's arc): its centre is the apex.
void circumcentre(double ax, double ay, double bx, double by, double cx, double cy, double& x,
                  double& y) {
  bx -= ax, by -= ay, cx -= ax, cy -= ay;
  const double d = 2 * (bx * cy - by * cx);
  const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
  x = ax + (cy * b2 - by * c2) / d;
  y = ay + (bx * c2 - cx * b2) / d;
}

// Where the lines through bottomEdge[i]–topEdge[i] and bottomEdge[j]–topEdge[j] meet.
void apexOfGenerators(const PatternOutline& o, int i, int j, double& x, double& y) {
  const double ax = o.bottomEdgeX[i], ay = o.bottomEdgeY[i];
  const double dx1 = o.topEdgeX[i] - ax, dy1 = o.topEdgeY[i] - ay;
  const double bx = o.bottomEdgeX[j], by = o.bottomEdgeY[j];
  const double dx2 = o.topEdgeX[j] - bx, dy2 = o.topEdgeY[j] - by;
  const double t = ((bx - ax) * dy2 - (by - ay) * dx2) / (dx1 * dy2 - dy1 * dx2);
  x = ax + t * dx1;
  y = ay + t * dy1;
}

// Height (mm) of the cut edge over the free end along generator i, signed as ρ: the top
// edge's radius less the free end's, measured along the sector's radial line of index i.
double radialHeight(const PatternOutline& o, int i, double theta) {
  const double psi = (i - 200) * theta / 360;
  return ((o.topEdgeX[i] - o.bottomEdgeX[i]) * std::sin(psi) +
          (o.topEdgeY[i] - o.bottomEdgeY[i]) * std::cos(psi)) /
         kT;
}

double sectorAngle(const BranchReducerParameters& p) {
  const double d = p.branchReducerCircumference2 - p.branchReducerCircumference1;
  return d / std::hypot(p.branchReducerLength, d / 2 / kPi);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The pattern

TEST(BranchReducerPattern, AnalyticTable) {
  // O = 1000, o2 = 600, o1 = 300, l = 400; radii in mm along the mantle from the apex.
  struct Case {
    double o2, o1, slope;
    double seamRadius, middleRadius, quarterRadius, freeRadius, seamHeight, middleHeight;
  } cases[] = {
      {600, 300, 0, 645.394, 645.394, 666.535, 402.840, 242.555, 242.555},
      {600, 300, 20, 608.664, 663.954, NAN, 402.840, 205.824, 261.114},
      {300, 600, 20, -599.455, -549.536, NAN, -805.679, 206.224, 256.143},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.o2 << " " << c.o1 << " " << c.slope);
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(reducerOnPipe(1000, c.o2, c.o1, 400, c.slope), out);
    const double theta = sectorAngle(r.parameters);
    EXPECT_NEAR(std::fabs(theta) * kDeg, 42.669, 5e-4);
    EXPECT_EQ(theta > 0, c.o2 > c.o1);
    double ax, ay;
    apexOfGenerators(out, 20, 200, ax, ay);
    const double sign = c.o2 > c.o1 ? 1 : -1;
    auto radius = [&](const PatternOutline::Edge& x, const PatternOutline::Edge& y, int i) {
      return sign * std::hypot(x[i] - ax, y[i] - ay) / kT;
    };
    EXPECT_NEAR(radius(out.topEdgeX, out.topEdgeY, 20), c.seamRadius, 1e-3);
    EXPECT_NEAR(radius(out.topEdgeX, out.topEdgeY, 380), c.seamRadius, 1e-3);
    EXPECT_NEAR(radius(out.topEdgeX, out.topEdgeY, 200), c.middleRadius, 1e-3);
    if (!std::isnan(c.quarterRadius)) {
      EXPECT_NEAR(radius(out.topEdgeX, out.topEdgeY, 110), c.quarterRadius, 1e-3);
    }
    for (int i : {0, 20, 110, 200, 290, 380, 400})
      EXPECT_NEAR(radius(out.bottomEdgeX, out.bottomEdgeY, i), c.freeRadius, 1e-3) << i;
    // Apex below the sector when the o2 end is wider, above it otherwise.
    EXPECT_EQ(ay < out.bottomEdgeY[200], c.o2 > c.o1);
    EXPECT_NEAR(radialHeight(out, 20, theta), c.seamHeight, 1e-3);
    EXPECT_NEAR(radialHeight(out, 200, theta), c.middleHeight, 1e-3);
    // The plane of the tilt on its own, without the quadratic.
    const Solid solid = solidOf(r);
    EXPECT_NEAR(radialHeight(out, 20, theta), solid.planeHeight(false), 1e-9);
    EXPECT_NEAR(radialHeight(out, 200, theta), solid.planeHeight(true), 1e-9);
    // The cut edge is the upper edge, index 20 on the left.
    EXPECT_GT(out.topEdgeY[200], out.bottomEdgeY[200]);
    EXPECT_LT(out.topEdgeX[20], out.topEdgeX[200]);
    EXPECT_LT(out.topEdgeX[200], out.topEdgeX[380]);
  }
  // At slope 0 the cut edge is no circular arc: 90° reaches higher than 0° and 180°.
  PatternOutline out;
  const BranchReducerResult r = buildBranchReducer(reducerOnPipe(1000, 600, 300, 400, 0), out);
  EXPECT_NEAR(radialHeight(out, 110, sectorAngle(r.parameters)), 263.695, 1e-3);
}

TEST(BranchReducerPattern, EveryCutPointLiesOnTheMainPipeAndTheCone) {
  std::mt19937 rng(7031);
  std::uniform_real_distribution<double> u(0, 1);
  int checked = 0;
  for (int run = 0; run < 400; ++run) {
    const bool widening = run % 2 == 0;
    const double O = 100 + 3000 * u(rng);
    // The o2 end inside the main pipe, so that every generator meets it.
    const double o2 = O * (0.05 + 0.9 * u(rng));
    const double o1 = widening ? o2 * (0.05 + 0.9 * u(rng)) : o2 * (1.1 + 4 * u(rng));
    const double R = O / 2 / kPi;
    const double l = R * (1.05 + 6 * u(rng));
    BranchReducerInput in = reducerOnPipe(O, o2, o1, l, (2 * u(rng) - 1) * 80);
    in.options.turned = u(rng) < 0.5;
    in.boxes.stretch = boxText(-0.9 * std::min({o1, o2, 100.0}) + 150 * u(rng));
    if (run % 3 == 0) in.tabs = tabWidths(30 * u(rng), 30 * u(rng), 30 * u(rng), 30 * u(rng));
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    const BranchReducerParameters& p = r.parameters;
    EXPECT_FLOAT_EQ(p.branchReducerSlope,
                    (in.options.turned ? -1 : 1) * written(r, "gama5"));
    const Solid solid = solidOf(r);
    const double d = p.branchReducerCircumference2 - p.branchReducerCircumference1;
    const double s = solid.slant();
    const double theta = d / s;
    const double sigma = d > 0 ? 1 : -1;
    const double shift = p.branchReducerStretch * s / d;
    const double rho1 = s * p.branchReducerCircumference1 / d;
    double ax, ay;
    circumcentre(out.bottomEdgeX[20], out.bottomEdgeY[20], out.bottomEdgeX[200],
                 out.bottomEdgeY[200], out.bottomEdgeX[380], out.bottomEdgeY[380], ax, ay);
    for (int i = 20; i <= 380; ++i) {
      const double dx = (out.topEdgeX[i] - ax) / kT, dy = (out.topEdgeY[i] - ay) / kT;
      const double psi = std::atan2(sigma * dx, sigma * dy);
      const double phi = kPi + psi * 2 * kPi / theta;
      ASSERT_NEAR(phi, (i - 20) * kPi / 180, 1e-9) << i;
      const double alongFromApex = sigma * (sigma * std::hypot(dx, dy) - shift);
      const double fromFreeEnd = sigma * (alongFromApex - std::fabs(rho1));
      const double z = solid.l - fromFreeEnd * solid.l / s;
      ASSERT_NEAR(solid.fromMainAxis(phi, z), solid.R, 1e-6)
          << "run " << run << " i " << i << " O " << O << " o2 " << o2 << " o1 " << o1;
      // Where the generator leaves the main pipe on its way to the free end.
      ASSERT_GT(solid.fromMainAxis(phi, z + 1e-3), solid.R) << i;
      ASSERT_LT(solid.fromMainAxis(phi, z - 1e-3), solid.R) << i;
      ASSERT_GT(z, 0);
      ASSERT_LE(z, solid.l + 1e-9);  // never past the free end
      ++checked;
    }
  }
  EXPECT_EQ(checked, 400 * 361);
}

TEST(BranchReducerPattern, StretchLengthensBothArcsAndKeepsTheGenerators) {
  struct Case {
    double o2, o1, stretch;
  } cases[] = {{600, 300, 10}, {600, 300, -100}, {300, 600, 10}, {300, 600, -50}, {600, 0, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.o2 << " " << c.o1 << " " << c.stretch);
    BranchReducerInput in = reducerOnPipe(1000, c.o2, c.o1, 400, 20);
    PatternOutline plain;
    buildBranchReducer(in, plain);
    in.boxes.stretch = boxText(c.stretch);
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    EXPECT_EQ(r.parameters.branchReducerStretch, c.stretch);
    const double theta = sectorAngle(r.parameters);
    EXPECT_NEAR(polylineLength(out.bottomEdgeX, out.bottomEdgeY, 20, 380) / kT,
                c.o1 + c.stretch, 1e-4 * (c.o1 + c.stretch) + 1e-3);
    for (int i = 20; i <= 380; i += 30)
      EXPECT_NEAR(radialHeight(out, i, theta), radialHeight(plain, i, theta),
                  c.o1 == 0 ? kApexNudge : 1e-9) << i;
  }
}

TEST(BranchReducerPattern, TabsOnEverySide) {
  for (const auto& [o2, o1] : {std::pair{600.0, 300.0}, std::pair{300.0, 600.0}}) {
    SCOPED_TRACE(testing::Message() << o2 << " " << o1);
    BranchReducerInput in = reducerOnPipe(1000, o2, o1, 400, 20);
    in.tabs = tabWidths(10, 10, 10, 10);
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    const double theta = sectorAngle(r.parameters);
    double ax, ay;
    apexOfGenerators(out, 20, 200, ax, ay);
    // Point 0 of each edge lies the tab width from its seam line, through the apex.
    const PatternOutline::Edge* edges[][2] = {{&out.topEdgeX, &out.topEdgeY},
                                              {&out.topTabEdgeX, &out.topTabEdgeY},
                                              {&out.bottomEdgeX, &out.bottomEdgeY},
                                              {&out.bottomTabEdgeX, &out.bottomTabEdgeY}};
    for (auto& e : edges) {
      const auto& x = *e[0];
      const auto& y = *e[1];
      EXPECT_NEAR(distanceFromLine(x[0], y[0], ax, ay, x[20], y[20]) / kT, 10, 1e-6);
      EXPECT_NEAR(distanceFromLine(x[400], y[400], ax, ay, x[380], y[380]) / kT, 10, 1e-6);
    }
    // The top tab 10 mm off the cut edge, outward; the bottom one 10 mm past the free end.
    for (int i = 30; i <= 370; i += 20) {
      EXPECT_NEAR(std::hypot(out.topTabEdgeX[i] - out.topEdgeX[i],
                             out.topTabEdgeY[i] - out.topEdgeY[i]) / kT, 10, 1e-9);
      const double psi = (i - 200) * theta / 360;
      EXPECT_GT(((out.topTabEdgeX[i] - out.topEdgeX[i]) * std::sin(psi) +
                 (out.topTabEdgeY[i] - out.topEdgeY[i]) * std::cos(psi)) / kT, 5) << i;
    }
    for (int i = 20; i <= 380; i += 40) {
      const double psi = (i - 200) * theta / 360;
      const double drop = ((out.bottomEdgeX[i] - out.bottomTabEdgeX[i]) * std::sin(psi) +
                           (out.bottomEdgeY[i] - out.bottomTabEdgeY[i]) * std::cos(psi)) / kT;
      EXPECT_NEAR(drop, 10, 1e-9) << i;
    }
    double minX = 1e300, minY = 1e300;
    for (int i = 0; i <= 400; ++i) {
      minX = std::min({minX, out.topTabEdgeX[i], out.bottomTabEdgeX[i]});
      minY = std::min({minY, out.topTabEdgeY[i], out.bottomTabEdgeY[i]});
    }
    EXPECT_NEAR(minX, 0, 1e-9);
    EXPECT_NEAR(minY, 0, 1e-9);
    // Lines from the bottom tab outline to the top one; the middle on the cut edge.
    EXPECT_DOUBLE_EQ(out.lineTabLeftX[0], out.bottomTabEdgeX[0]);
    EXPECT_DOUBLE_EQ(out.lineTabLeftY[30], out.topTabEdgeY[0]);
    EXPECT_DOUBLE_EQ(out.lineSeamLeftX[30], out.topTabEdgeX[20]);
    EXPECT_DOUBLE_EQ(out.lineSeamRightY[0], out.bottomTabEdgeY[380]);
    EXPECT_DOUBLE_EQ(out.lineTabRightX[30], out.topTabEdgeX[400]);
    // The middle from where its generator meets the top tab outline to where it meets the
    // bottom one.
    EXPECT_DOUBLE_EQ(out.lineMiddleX[25], out.topEdgeX[200]);
    const tabtest::MiddleOnTabLines m = tabtest::middleOnTabLines(out);
    EXPECT_LT(m.topOff, 1e-6);
    EXPECT_LT(m.bottomOff, 1e-6);
    EXPECT_GT(m.topFirst, 1 - 1e-9);  // no meeting short of the end
    EXPECT_GT(m.bottomFirst, 1 - 1e-9);
    // Index 20 and 380 mirror each other about the middle.
    for (const auto& e : edges) {
      EXPECT_NEAR((*e[0])[20] + (*e[0])[380], 2 * out.topEdgeX[200], 1e-7);
      EXPECT_NEAR((*e[1])[20], (*e[1])[380], 1e-7);
    }
  }
}

TEST(BranchReducerPattern, WithoutTabsTheOutlinesCoincide) {
  PatternOutline out;
  buildBranchReducer(reducerOnPipe(1000, 600, 300, 400, 20), out);
  for (int i = 0; i <= 400; ++i) {
    EXPECT_NEAR(out.topTabEdgeX[i], out.topEdgeX[i], 1e-9) << i;
    EXPECT_NEAR(out.topTabEdgeY[i], out.topEdgeY[i], 1e-9) << i;
    EXPECT_EQ(out.bottomTabEdgeX[i], out.bottomEdgeX[i]) << i;
  }
  for (int i = 0; i <= 20; ++i) {
    EXPECT_EQ(out.topEdgeX[i], out.topEdgeX[20]);
    EXPECT_EQ(out.bottomEdgeY[400 - i], out.bottomEdgeY[380]);
  }
}

TEST(BranchReducerPattern, EndWiderThanTheMainPipeTakesTheNearestApproach) {
  struct Case {
    double O, o2, o1, slope;
  } cases[] = {{1000, 1500, 600, 10}, {1000, 1500, 2400, 10}, {600, 3000, 100, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.O << " " << c.o2 << " " << c.o1);
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(reducerOnPipe(c.O, c.o2, c.o1, 400, c.slope), out);
    ASSERT_TRUE(out.allFinite());
    const Solid solid = solidOf(r);
    const BranchReducerParameters& p = r.parameters;
    const double d = p.branchReducerCircumference2 - p.branchReducerCircumference1;
    const double s = solid.slant();
    const double theta = d / s;
    int misses = 0;
    for (int i = 20; i <= 380; ++i) {
      const double phi = (i - 20) * kPi / 180;
      const double h = radialHeight(out, i, theta);
      const double z = solid.l - h * solid.l / s;
      const double dist = solid.fromMainAxis(phi, z);
      if (std::fabs(dist - solid.R) < 1e-6) continue;  // meets the main pipe
      ++misses;
      // Beside the main pipe, at the generator's nearest approach to its axis.
      EXPECT_GT(dist, solid.R) << i;
      EXPECT_LT(dist, solid.fromMainAxis(phi, z + 0.5)) << i;
      EXPECT_LT(dist, solid.fromMainAxis(phi, z - 0.5)) << i;
    }
    EXPECT_GT(misses, 10);
  }
}

// ---------------------------------------------------------------------------------------
// Inputs, clamps and the slope limit

TEST(BranchReducerInputs, LargestSlopeIsWhereTheFreeEndReachesTheMainPipe) {
  struct Case {
    double O, o2, o1, l, typed, largest, final;
  } cases[] = {
      {1000, 600, 300, 400, 80, 59.92, 59.92},
      {1000, 600, 300, 200, 80, 25.86, 25.86},
      {1000, 300, 600, 400, 80, 53.80, 53.80},
      {1000, 600, 0, 400, 80, 66.55, 66.55},
      {1000, 300, 300, 400, 80, 59.92, 59.92},
      {1000, 600, 300, 400, -80, 59.92, -59.92},
      {1000, 600, 300, 400, 30, 59.92, 30},
      // The runaway fixtures: a narrowing reducer whose limit is near 1° and 0.02°.
      {2068.475, 723.83, 3053.979, 337.666, 39, 0.99, 0.99},
      {232, 399.4, 2276.0, 36.99, 39, 0.02, 0.02},
      // β − 3 decides: a wide flat cone, and one whose β is below 3.
      {1000, 3000, 0, 200, 30, NAN, 19.73},
      {100, 3141, 0, 20, 30, NAN, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.O << " " << c.o2 << " " << c.o1 << " " << c.l);
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(reducerOnPipe(c.O, c.o2, c.o1, c.l, c.typed), out);
    // The tilt at which the free end's lowest rim point is at the main pipe's height,
    // found on its own by bisection.
    const double R = c.O / 2 / kPi, r1 = c.o1 / 2 / kPi;
    double lo = 0, hi = kPi / 2;
    for (int i = 0; i < 200; ++i) {
      const double a = (lo + hi) / 2;
      (c.l * std::cos(a) - r1 * std::sin(a) > R ? lo : hi) = a;
    }
    EXPECT_NEAR(r.largestSlope, lo * kDeg, 1e-9);
    if (!std::isnan(c.largest)) {
      EXPECT_NEAR(r.largestSlope, c.largest, 0.01);
    }
    EXPECT_NEAR(written(r, "gama5"), c.final, 0.01);
    EXPECT_NEAR(r.parameters.branchReducerSlope, c.final, 0.01);
    EXPECT_LE(std::fabs(r.parameters.branchReducerSlope), r.largestSlope);
    // At the limit the free end's rim just reaches the main pipe: no crossed edges.
    const double theta = sectorAngle(r.parameters);
    EXPECT_GE(radialHeight(out, 20, theta), -kApexNudge);
    EXPECT_GE(radialHeight(out, 200, theta), -kApexNudge);
  }
  // The base angle of the first and of the wide flat cone.
  PatternOutline out;
  const BranchReducerResult r = buildBranchReducer(reducerOnPipe(1000, 600, 300, 400, 80), out);
  EXPECT_NEAR(r.baseAngle, 83.2, 0.05);
  const BranchReducerResult flat = buildBranchReducer(reducerOnPipe(1000, 3000, 0, 200, 30), out);
  EXPECT_NEAR(flat.baseAngle, 22.73, 0.01);
}

TEST(BranchReducerInputs, ClampsAndWriteBacks) {
  struct Case {
    const char* box;   // the box typed into; the others hold 1000, 600, 300, 400, 20
    const char* typed;
    const char* shown;  // the box that shows the result
    double value;
  };
  const double pi = kPi;
  const Case cases[] = {
      {"ooo5", "5000", "ooo5", 1000 * pi},
      {"ooo5", "5000", "ddd5", 1000},
      {"ooo5", "0", "ooo5", 0.01},
      {"ooo5", "", "ooo5", 0.01},
      {"ooo5", "-7", "ddd5", 0.01 / pi},
      {"oo5", "0", "oo5", 0.01},
      {"oo5", "4000", "dd5", 1000},
      {"o5", "-5", "o5", 0},
      {"o5", "abc", "d5", 0},
      {"o5", "9999", "o5", 1000 * pi},
      {"l5", "10", "l5", 1000 / 2 / pi + 0.01},
      {"l5", "6000", "l5", 5000},
      {"gama5", "-85", "gama5", -59.92},
      {"raztegx5", "150", "raztegx5", 100},
      {"raztegx5", "150", "dx5", 100 / pi},
      {"raztegx5", "-150", "raztegx5", -100},
      {"raztegx55", "150", "raztegx55", 100},
      {"raztegx55", "-150", "dx55", -100 / pi},
      {"spodnji55", "-3", "spodnji55", 0},
      {"spodnji55", "150", "spodnji55", 100},
      {"levi55", "-3", "levi55", 0},
      {"levi55", "150", "levi55", 100},
      {"levi55", "12,34", "levi55", 12.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box << " '" << c.typed << "' " << c.shown);
    BranchReducerInput in = reducerOnPipe(1000, 600, 300, 400, 20);
    BranchReducerBoxes& b = in.boxes;
    std::string* boxes[] = {&b.mainCircumference, &b.circumference2, &b.circumference1,
                            &b.length, &b.slope, &b.stretch, &b.holeStretch, &b.holeShiftY,
                            &b.holeShiftX};
    const char* names[] = {"ooo5", "oo5", "o5", "l5", "gama5", "raztegx5", "raztegx55",
                           "spodnji55", "levi55"};
    for (int i = 0; i < 9; ++i)
      if (std::string(names[i]) == c.box) *boxes[i] = c.typed;
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    EXPECT_NEAR(written(r, c.shown), c.value, std::string(c.box) == "gama5" ? 0.01 : 1e-9);
    EXPECT_TRUE(out.allFinite());
  }
  // The write-backs, in the order the boxes are written.
  PatternOutline out;
  const BranchReducerResult r = buildBranchReducer(reducerOnPipe(1000, 600, 300, 400, 20), out);
  const char* order[] = {"ooo5", "ddd5", "oo5", "dd5", "o5", "d5", "l5",
                         "gama5", "raztegx5", "dx5", "raztegx55", "dx55", "spodnji55", "levi55"};
  for (int i = 0; i < 14; ++i) EXPECT_STREQ(r.writeBacks[i].box, order[i]);
}

TEST(BranchReducerInputs, LengthOfTheMainPipesRadiusIsTooShort) {
  const double pi = kPi;
  for (double O : {1000.0, 300.0, 1000 * pi}) {
    BranchReducerParameters p;
    p.branchReducerMainCircumference = O;
    p.branchReducerCircumference2 = 200;
    p.branchReducerCircumference1 = 100;
    const double R = O / 2 / pi;
    for (double l : {R, R - 1, 0.0}) {
      p.branchReducerLength = l;
      double shown = 0;
      clampBranchReducerInputs(p, shown, pi);
      EXPECT_DOUBLE_EQ(p.branchReducerLength, R + 0.01) << O << " " << l;
      EXPECT_EQ(shown, 200);
    }
    p.branchReducerLength = R + 0.005;
    double shown = 0;
    clampBranchReducerInputs(p, shown, pi);
    EXPECT_EQ(p.branchReducerLength, R + 0.005);
  }
}

TEST(BranchReducerInputs, EqualEndsArePartedWithoutRewritingTheBoxes) {
  PatternOutline out;
  const BranchReducerResult r = buildBranchReducer(reducerOnPipe(1000, 300, 300, 400, 0), out);
  EXPECT_EQ(written(r, "oo5"), 300);
  EXPECT_EQ(written(r, "o5"), 300);
  EXPECT_DOUBLE_EQ(r.parameters.branchReducerCircumference2, 300.01);
  EXPECT_EQ(r.parameters.branchReducerCircumference1, 300);
  EXPECT_TRUE(out.allFinite());
  // Near a cylinder: the heights are those of a tube of radius r2 on the main pipe.
  const double theta = sectorAngle(r.parameters);
  const double R = 1000 / 2 / kPi, r2 = 300 / 2 / kPi;
  EXPECT_NEAR(radialHeight(out, 20, theta), 400 - R, 0.01);
  EXPECT_NEAR(radialHeight(out, 110, theta), 400 - std::sqrt(R * R - r2 * r2), 0.01);
}

TEST(BranchReducerInputs, TurnedSlopeNegatesTheWorkingValueOnly) {
  for (const auto& [o2, o1] : {std::pair{600.0, 300.0}, std::pair{300.0, 600.0}}) {
    BranchReducerInput in = reducerOnPipe(1000, o2, o1, 400, 20);
    PatternOutline plain, turned;
    const BranchReducerResult a = buildBranchReducer(in, plain);
    in.options.turned = true;
    const BranchReducerResult b = buildBranchReducer(in, turned);
    EXPECT_EQ(written(b, "gama5"), 20);
    EXPECT_EQ(b.parameters.branchReducerSlope, -20.0f);
    EXPECT_EQ(a.parameters.branchReducerSlope, 20.0f);
    const double theta = sectorAngle(a.parameters);
    // The seam and the middle trade heights.
    EXPECT_NEAR(radialHeight(turned, 20, theta), radialHeight(plain, 200, theta), 1e-9);
    EXPECT_NEAR(radialHeight(turned, 200, theta), radialHeight(plain, 20, theta), 1e-9);
  }
}

TEST(BranchReducerInputs, StretchNeverCarriesAnArcThroughTheApex) {
  struct Case {
    double o2, o1;
    const char* typed;
    double kept;
  } cases[] = {{600, 0, "-10", 0}, {600, 50, "-80", -50}, {40, 600, "-100", -40},
               {600, 300, "-100", -100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.o2 << " " << c.o1 << " " << c.typed);
    BranchReducerInput in = reducerOnPipe(1000, c.o2, c.o1, 400, 10);
    in.boxes.stretch = c.typed;
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    EXPECT_EQ(r.parameters.branchReducerStretch, c.kept);
    EXPECT_EQ(written(r, "raztegx5"), c.kept);
    const double theta = sectorAngle(r.parameters);
    for (int i = 20; i <= 380; i += 10) EXPECT_GE(radialHeight(out, i, theta), -1e-9) << i;
  }
  BranchReducerInput in = reducerOnPipe(60, 30, 10, 400, 10);
  in.boxes.holeStretch = "-100";
  in.options.hole = true;
  PatternOutline out;
  const BranchReducerResult r = buildBranchReducer(in, out);
  EXPECT_EQ(r.parameters.branchReducerHoleStretch, -60);
  EXPECT_TRUE(out.allFinite());
}

TEST(BranchReducerInputs, HoleSwitchesThePanel) {
  for (bool hole : {false, true}) {
    BranchReducerInput in = reducerOnPipe(1000, 600, 300, 400, 20);
    in.options.hole = hole;
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    EXPECT_EQ(r.holePanel, hole);
    // The hole layout closes on point 0 at 360 and repeats it to 400.
    if (hole) {
      EXPECT_NEAR(out.topEdgeX[360], out.topEdgeX[0], 1e-9);
      EXPECT_EQ(out.topEdgeX[400], out.topEdgeX[360]);
    } else {
      EXPECT_GT(out.topEdgeX[380], out.topEdgeX[20]);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The hole

TEST(BranchReducerHole, PerimeterEqualsTheDevelopedCutEdge) {
  struct Case {
    double o2, o1, slope, length;  // length of the curve in mm, from the solid
  } cases[] = {{600, 300, 0, 497.142}, {600, 300, 20, 505.529}, {300, 600, 20, 440.837}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.o2 << " " << c.o1 << " " << c.slope);
    BranchReducerInput in = reducerOnPipe(1000, c.o2, c.o1, 400, c.slope);
    PatternOutline pattern, hole;
    buildBranchReducer(in, pattern);
    in.options.hole = true;
    buildBranchReducer(in, hole);
    const double cut = polylineLength(pattern.topEdgeX, pattern.topEdgeY, 20, 380) / kT;
    const double around = polylineLength(hole.topEdgeX, hole.topEdgeY, 0, 360) / kT;
    EXPECT_NEAR(around, cut, 1e-4 * cut);
    EXPECT_NEAR(around, c.length, 0.01);
  }
}

TEST(BranchReducerHole, EveryPointLiesOnTheCurveOfTheSolid) {
  // Unrolled back onto the main pipe, each hole point is the meeting of a generator.
  for (const auto& [o2, o1, slope] :
       {std::tuple{600.0, 300.0, 0.0}, std::tuple{600.0, 300.0, 20.0},
        std::tuple{300.0, 600.0, 20.0}, std::tuple{800.0, 100.0, -35.0}}) {
    SCOPED_TRACE(testing::Message() << o2 << " " << o1 << " " << slope);
    BranchReducerInput in = reducerOnPipe(1000, o2, o1, 400, slope);
    in.options.hole = true;
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    const double R = 1000 / 2 / kPi;
    const double x0 = out.topEdgeX[0];
    const double yAxis = out.lineSeamLeftY[0];  // the crossing of the axes
    const Solid solid = solidOf(r);
    for (int i = 0; i <= 360; i += 5) {
      const double around = (out.topEdgeX[i] - x0) / kT / R;
      double along = (out.topEdgeY[i] - yAxis) / kT;
      // The narrowing reducer's hole is the template turned a half turn on the pipe.
      if (o2 < o1) along = -along;
      const double P[3] = {along, R * std::sin(around), R * std::cos(around)};
      // Distance of P from the cone's mantle: radius about the reducer's axis against
      // the cone's radius at P's axial place.
      const double A[3] = {std::sin(solid.gamma), 0, std::cos(solid.gamma)};
      const double z = P[0] * A[0] + P[2] * A[2];
      const double w[3] = {P[0] - z * A[0], P[1], P[2] - z * A[2]};
      const double off = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
      EXPECT_NEAR(off, solid.radiusAt(z), 1e-6) << i;
    }
    // φ = 0 and 180° on the vertical axis, φ = 0 on top.
    EXPECT_NEAR(out.topEdgeX[180], out.topEdgeX[0], 1e-9);
    EXPECT_GT(out.topEdgeY[0], out.topEdgeY[180]);
  }
}

TEST(BranchReducerHole, KnownPointsAtSlopeZero) {
  BranchReducerInput in = reducerOnPipe(1000, 600, 300, 400, 0);
  in.options.hole = true;
  PatternOutline out;
  buildBranchReducer(in, out);
  const double yAxis = out.lineSeamLeftY[0];
  EXPECT_NEAR((out.topEdgeY[0] - yAxis) / kT, 76.495, 1e-3);
  EXPECT_NEAR((out.topEdgeY[180] - yAxis) / kT, -76.495, 1e-3);
  EXPECT_NEAR((out.topEdgeX[90] - out.topEdgeX[0]) / kT, 82.668, 1e-3);
  for (int i = 0; i <= 180; ++i) {
    EXPECT_NEAR(out.topEdgeX[i] + out.topEdgeX[360 - i], 2 * out.topEdgeX[0], 1e-7) << i;
    EXPECT_NEAR(out.topEdgeY[i] - yAxis, yAxis - out.topEdgeY[180 - i], 1e-7) << i;
  }
  in.boxes.slope = "20";
  buildBranchReducer(in, out);
  EXPECT_NEAR((out.topEdgeY[0] - out.lineSeamLeftY[0]) / kT, 134.699, 1e-3);
  EXPECT_NEAR((out.topEdgeY[180] - out.lineSeamLeftY[0]) / kT, -25.818, 1e-3);
}

TEST(BranchReducerHole, Placement) {
  const double R = 1000 / 2 / kPi;
  struct Case {
    bool frame, centre;
    const char* shx;
    const char* shy;
    double stretch;
  } cases[] = {{true, true, "0", "0", 0},     {true, true, "10", "5", 0},
               {true, false, "0", "0", 0},    {true, false, "30", "7", 40},
               {false, false, "10", "5", 0},  {false, true, "12,34", "5", -30},
               {false, false, "0", "0", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame << c.centre << " " << c.shx << " " << c.shy);
    BranchReducerInput in = reducerOnPipe(1000, 600, 300, 400, 20);
    in.options.hole = true;
    in.options.frame = c.frame;
    in.options.centreInFrame = c.centre;
    in.boxes.holeShiftX = c.shx;
    in.boxes.holeShiftY = c.shy;
    in.boxes.holeStretch = boxText(c.stretch);
    PatternOutline out;
    const BranchReducerResult r = buildBranchReducer(in, out);
    const double shx = r.parameters.branchReducerHoleShiftX;
    const double shy = r.parameters.branchReducerHoleShiftY;
    EXPECT_EQ(shx, roundDecimals(parsed(c.shx), 1));
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i <= 400; ++i) {
      minX = std::min(minX, out.topEdgeX[i]);
      maxX = std::max(maxX, out.topEdgeX[i]);
      minY = std::min(minY, out.topEdgeY[i]);
      maxY = std::max(maxY, out.topEdgeY[i]);
    }
    const double f = (2 * kPi * R + c.stretch) / (2 * kPi * R);
    const double W = 2 * kPi * R * f * kT;
    EXPECT_NEAR(minY, shy * kT, 1e-7);
    if (c.frame) {
      if (c.centre) {
        EXPECT_NEAR(out.lineMiddleX[0], W / 2, 1e-7);  // θ = 0 in the middle
      } else {
        EXPECT_NEAR(minX, 0, 1e-7);  // touches the left side
      }
      // The frame: closed, the whole circumference wide, touching the hole's top and bottom.
      EXPECT_DOUBLE_EQ(out.bottomEdgeX[0], out.bottomEdgeX[360]);
      EXPECT_DOUBLE_EQ(out.bottomEdgeY[0], out.bottomEdgeY[360]);
      EXPECT_NEAR(out.bottomEdgeX[200], W, 1e-7);
      EXPECT_NEAR(out.bottomEdgeY[89], maxY, 1e-7);
      EXPECT_NEAR(out.bottomEdgeY[300], minY, 1e-7);
      for (int i = 0; i <= 360; ++i) {
        EXPECT_GE(out.topEdgeX[i], -1e-7);
        EXPECT_LE(out.topEdgeX[i], W + 1e-7);
      }
      EXPECT_NEAR(out.lineSeamLeftX[30], W, 1e-7);
      EXPECT_EQ(out.lineSeamLeftX[0], 0);
    } else {
      EXPECT_NEAR(minX, shx * kT, 1e-7);  // the box starts at the shifts
      for (int i = 0; i <= 400; ++i) {
        EXPECT_EQ(out.bottomEdgeX[i], out.topEdgeX[0]);
        EXPECT_EQ(out.bottomEdgeY[i], out.topEdgeY[0]);
      }
      EXPECT_NEAR(out.lineSeamLeftX[0], minX, 1e-7);  // the same shift as the hole
      EXPECT_NEAR(out.lineSeamLeftX[30], maxX, 1e-7);
    }
    EXPECT_EQ(out.bottomTabEdgeX, out.bottomEdgeX);
    EXPECT_EQ(out.bottomTabEdgeY, out.bottomEdgeY);
    for (int i = 0; i <= 30; ++i) {
      EXPECT_EQ(out.lineSeamRightX[i], out.topEdgeX[0]);
      EXPECT_EQ(out.lineTabRightY[i], out.topEdgeY[0]);
      EXPECT_EQ(out.lineTabLeftX[i], out.lineSeamLeftX[i]);
      EXPECT_EQ(out.lineSeamLeftY[i], out.lineSeamLeftY[0]);
    }
    // The vertical axis from φ = 180° up to the seam point.
    EXPECT_EQ(out.lineMiddleY[0], out.topEdgeY[180]);
    EXPECT_NEAR(out.lineMiddleY[50], out.topEdgeY[0], 1e-7);
    EXPECT_EQ(out.lineMiddleX[50], out.topEdgeX[0]);
  }
}

TEST(BranchReducerHole, InnerTabLiesInsideInBothOrientations) {
  for (const auto& [o2, o1, slope, turned] :
       {std::tuple{600.0, 300.0, 20.0, false}, std::tuple{300.0, 600.0, 20.0, false},
        std::tuple{600.0, 300.0, 20.0, true}, std::tuple{300.0, 600.0, 35.0, true}}) {
    SCOPED_TRACE(testing::Message() << o2 << " " << o1 << " " << turned);
    BranchReducerInput in = reducerOnPipe(1000, o2, o1, 400, slope);
    in.options.hole = true;
    in.options.tabs = true;
    in.options.turned = turned;
    in.tabInnerSetting = 10;
    PatternOutline out;
    buildBranchReducer(in, out);
    for (int i = 0; i <= 360; ++i) {
      ASSERT_TRUE(insidePolygon(out.topTabEdgeX[i], out.topTabEdgeY[i], out.topEdgeX,
                                out.topEdgeY, 0, 359)) << i;
      double nearest = 1e300;
      for (int j = 0; j < 360; ++j)
        nearest = std::min(nearest, std::hypot(out.topTabEdgeX[i] - out.topEdgeX[j],
                                               out.topTabEdgeY[i] - out.topEdgeY[j]));
      EXPECT_GT(nearest / kT, 9.5) << i;
    }
    EXPECT_EQ(out.topTabEdgeX[360], out.topTabEdgeX[0]);
    EXPECT_EQ(out.topTabEdgeY[400], out.topTabEdgeY[360]);
    in.options.tabs = false;
    buildBranchReducer(in, out);
    EXPECT_EQ(out.topTabEdgeX, out.topEdgeX);
    EXPECT_EQ(out.topTabEdgeY, out.topEdgeY);
  }
}

// ---------------------------------------------------------------------------------------
// Any input at all

TEST(BranchReducerProperty, AnyBoxesGiveAFiniteUncrossedOutline) {
  struct Mode {
    bool hole, frame, centre, turned, tabs;
  } modes[] = {{false, false, false, false, false}, {false, false, false, true, false},
               {false, false, false, false, true},  {false, false, false, true, true},
               {true, false, false, false, false},  {true, true, false, false, false},
               {true, true, true, true, false},     {true, false, false, true, true},
               {true, true, true, false, true}};
  std::mt19937 rng(424242);
  std::uniform_real_distribution<double> u(0, 1);
  auto number = [&](double lo, double hi) -> std::string {
    const double pick = u(rng);
    if (pick < 0.02) return "";
    if (pick < 0.03) return "abc";
    if (pick < 0.04) return "99999999999999999999999999999";
    if (pick < 0.05) return "-0";
    std::string t = boxText(lo + (hi - lo) * u(rng));
    for (char& ch : t)
      if (ch == '.') ch = ',';
    return t;
  };
  for (const Mode& m : modes) {
    int crossed = 0, meetingChecked = 0;
    for (int run = 0; run < 10000; ++run) {
      const double O = std::exp(std::log(5.0) + (std::log(4000.0) - std::log(5.0)) * u(rng));
      BranchReducerInput in;
      in.boxes.mainCircumference = number(0, O * 1.5);
      in.boxes.circumference2 = number(-10, O * (run % 2 ? 0.97 : 3));
      in.boxes.circumference1 = number(-10, O * (run % 3 ? 2 : 6));
      in.boxes.length = number(0, O * (u(rng) < 0.5 ? 0.3 : 3));
      in.boxes.slope = number(-95, 95);
      in.boxes.stretch = number(-150, 150);
      in.boxes.holeStretch = number(-150, 150);
      in.boxes.holeShiftY = number(-20, 120);
      in.boxes.holeShiftX = number(-20, 120);
      in.options = {m.turned, m.hole, m.frame, m.centre, m.tabs};
      if (m.tabs) in.tabs = tabWidths(50 * u(rng), 50 * u(rng), 50 * u(rng), 50 * u(rng));
      in.tabInnerSetting = 20 * u(rng);
      PatternOutline out;
      const BranchReducerResult r = buildBranchReducer(in, out);
      ASSERT_TRUE(out.allFinite()) << run;
      for (const BoxWrite& w : r.writeBacks) ASSERT_TRUE(std::isfinite(w.value)) << w.box;
      const BranchReducerParameters& p = r.parameters;
      ASSERT_TRUE(std::isfinite(p.branchReducerSlope));
      ASSERT_LE(std::fabs(p.branchReducerSlope), 80);
      if (m.hole) continue;
      // The generators in the plane of the tilt always meet the main pipe; every one does
      // when the o2 end lies inside it.
      const double theta = sectorAngle(p);
      const bool inside = p.branchReducerCircumference2 < 0.999 * p.branchReducerMainCircumference;
      for (int i = 20; i <= 380; ++i) {
        if (!inside && i != 20 && i != 200) continue;
        ++meetingChecked;
        if (radialHeight(out, i, theta) < -kApexNudge) {
          if (crossed++ == 0)
            ADD_FAILURE() << "crossed at " << i << ": " << radialHeight(out, i, theta) << " O "
                          << p.branchReducerMainCircumference << " o2 "
                          << p.branchReducerCircumference2 << " o1 "
                          << p.branchReducerCircumference1 << " l " << p.branchReducerLength
                          << " g " << p.branchReducerSlope << " st " << p.branchReducerStretch;
        }
      }
    }
    EXPECT_EQ(crossed, 0);
    if (!m.hole) {
      EXPECT_GT(meetingChecked, 20000);
    }
  }
}
