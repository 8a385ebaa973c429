// The elbow's derived values and solver arithmetic, against the geometry of a cut pipe
// and of the bent axis.

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cmath>
#include <random>
#include <string>

#include "model/numbers.h"
#include "panels/elbow_values.h"
#include "support/decimal_mark.h"

namespace durazid::test {
namespace {

const double kPi = 4 * std::atan(1.0);
double rad(double degrees) { return degrees * kPi / 180; }

struct P3 {
  double x, y, z;
};
double dist(P3 a, P3 b) { return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z)); }

// The end of a segment of axis length l cut by the plane through its axis point that
// is tilted by gamma about the y axis: the point of the cut on the generator at theta.
P3 cutPoint(double r, double l, double gammaDeg, double theta) {
  // Plane: sin(g) x + cos(g) (z - l) = 0.
  const double x = r * std::cos(theta), y = r * std::sin(theta);
  return {x, y, l - std::tan(rad(gammaDeg)) * x};
}

TEST(ElbowDerived, DefaultElbowEdgeAndMiddleHeights) {
  // o = 500, l = 100, turn 90 over n = 3 segments: gamma = 90 / 4.
  struct Case {
    bool edge;
    double low, high;
  } cases[] = {{true, 67.038, 132.962}, {false, 34.076, 165.924}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge ? "edge" : "middle");
    const ElbowDerived v = elbowDerived(500, 500 / kPi, 100, 22.5, c.edge, kPi);
    EXPECT_NEAR(v.lowHeight, c.low, 5e-4);
    EXPECT_NEAR(v.highHeight, c.high, 5e-4);
  }
}

TEST(ElbowDerived, HeightsAndAxesAreThoseOfThePlaneSection) {
  struct Case {
    double o, l, gamma;
  } cases[] = {{500, 100, 22.5}, {500, 100, -22.5}, {1000, 400, 45},  {300, 50, 5},
               {2000, 900, 80},  {500, 100, 0},     {700, 10, -60},   {120, 2, 89}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.o) + " " + std::to_string(c.l) + " " + std::to_string(c.gamma));
    const double r = c.o / 2 / kPi;
    // Sample the cut on the cylinder: its lowest and highest point, its longest and
    // shortest chord through the axis.
    double low = 1e300, high = -1e300, longest = 0, shortest = 1e300;
    const int steps = 3600;
    for (int i = 0; i < steps; ++i) {
      const double th = 2 * kPi * i / steps;
      const P3 p = cutPoint(r, c.l, c.gamma, th), q = cutPoint(r, c.l, c.gamma, th + kPi);
      low = std::min(low, p.z);
      high = std::max(high, p.z);
      longest = std::max(longest, dist(p, q));
      shortest = std::min(shortest, dist(p, q));
    }
    const ElbowDerived edge = elbowDerived(c.o, 2 * r, c.l, c.gamma, true, kPi);
    const double tol = 1e-9 * std::max(1.0, high);
    // The developed edge segment runs from the straight end (z = 0) to the cut.
    EXPECT_NEAR(std::min(edge.lowHeight, edge.highHeight), low, tol);
    EXPECT_NEAR(std::max(edge.lowHeight, edge.highHeight), high, tol);
    // The cut rise is signed: a negative angle swaps the two heights.
    EXPECT_EQ(edge.lowHeight <= edge.highHeight, c.gamma >= 0);
    EXPECT_NEAR(edge.highHeight - edge.lowHeight, 2 * edge.cutRise, tol);
    // A middle segment has a cut at both ends, mirrored about its middle.
    const ElbowDerived middle = elbowDerived(c.o, 2 * r, c.l, c.gamma, false, kPi);
    EXPECT_NEAR(std::min(middle.lowHeight, middle.highHeight), c.l - 2 * (c.l - low), tol);
    EXPECT_NEAR(std::max(middle.lowHeight, middle.highHeight), c.l + 2 * (high - c.l), tol);
    EXPECT_DOUBLE_EQ(middle.cutRise, edge.cutRise);
    EXPECT_NEAR(edge.axisMinor, shortest, 1e-9 * shortest);
    EXPECT_NEAR(edge.axisMajor, longest, 1e-6 * longest);
    EXPECT_EQ(middle.axisMajor, edge.axisMajor);
  }
}

TEST(ElbowDerived, StraightPipe) {
  const ElbowDerived v = elbowDerived(500, 500 / kPi, 100, 0, true, kPi);
  EXPECT_EQ(v.cutRise, 0);
  EXPECT_EQ(v.lowHeight, 100);
  EXPECT_EQ(v.highHeight, 100);
  EXPECT_DOUBLE_EQ(v.axisMajor, v.axisMinor);
  // sin and tan count as 0.001: the axis radius is l / 4 / 0.001 x 2.
  EXPECT_DOUBLE_EQ(v.radii.middle.radius, 500 * 100);
  EXPECT_EQ(v.radii.inner.tolerance, 0);
  EXPECT_EQ(v.radii.middle.tolerance, 0);
  EXPECT_EQ(v.radii.outer.tolerance, 0);
}

// The bent axis of a segmented elbow: joints on a circle about the bend centre, each
// joint turning the axis by 2 gamma, the cut through a joint along the radius. The
// inside and outside edges of a segment run d/2 beside its axis.
struct BentAxis {
  double innerEdgeMid, innerCorner, axisMid, axisJoint, outerEdgeMid, outerCorner;
};

// Intersection of the line through a with direction u and the line through the origin
// with direction v.
P3 meet(P3 a, P3 u, P3 v) {
  // a + s u = t v  ->  solve the 2x2 system in x, y.
  const double det = u.x * (-v.y) - u.y * (-v.x);
  const double s = ((-a.x) * (-v.y) - (-a.y) * (-v.x)) / det;
  return {a.x + s * u.x, a.y + s * u.y, 0};
}

BentAxis bentAxis(double l, double d, double gammaDeg) {
  const double g = rad(gammaDeg);
  // Two consecutive joints of a middle segment of axis length l, the centre at the origin.
  const double rho = l / 2 / std::sin(g);
  const P3 j0{rho * std::cos(-g), rho * std::sin(-g), 0}, j1{rho * std::cos(g), rho * std::sin(g), 0};
  const P3 u{(j1.x - j0.x) / l, (j1.y - j0.y) / l, 0};
  const P3 inward{-u.y, u.x, 0};  // towards the centre
  const P3 mid{(j0.x + j1.x) / 2, (j0.y + j1.y) / 2, 0};
  const P3 origin{0, 0, 0};
  const P3 cut{j1.x / rho, j1.y / rho, 0};  // the cut through j1, seen in the bend's plane
  // Signed distances from the centre: along the radius through the segment's middle
  // (the x axis) and along the cut. A thick pipe's inside edge may pass the centre.
  auto along = [](P3 p, P3 dir) { return p.x * dir.x + p.y * dir.y; };
  const P3 xAxis{1, 0, 0};
  auto edge = [&](double side) {
    const P3 a{j0.x - side * inward.x * d / 2, j0.y - side * inward.y * d / 2, 0};
    const P3 m{mid.x - side * inward.x * d / 2, mid.y - side * inward.y * d / 2, 0};
    return std::pair{along(m, xAxis), along(meet(a, u, cut), cut)};
  };
  const auto [innerMid, innerCorner] = edge(-1);
  const auto [outerMid, outerCorner] = edge(1);
  EXPECT_NEAR(dist(j1, origin), rho, 1e-9 * rho);
  return {innerMid, innerCorner, along(mid, xAxis), along(j1, cut), outerMid, outerCorner};
}

TEST(BendRadii, EachSpansTheEdgeMiddleAndTheCorner) {
  struct Case {
    double l, d, gamma;
  } cases[] = {{100, 500 / 3.14159265358979, 22.5}, {100, 159.15, 15}, {400, 300, 30},
               {66.3, 100, 1.875},                  {5000, 10, 45},    {150, 40, 80},
               {1, 318.3, 22.5},                    {250, 80, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.l) + " " + std::to_string(c.d) + " " + std::to_string(c.gamma));
    const BentAxis b = bentAxis(c.l, c.d, c.gamma);
    for (double sign : {1.0, -1.0}) {
      const BendRadii r = elbowBendRadii(c.l, c.d, sign * c.gamma, kPi);
      auto near = [](double got, double want) { EXPECT_NEAR(got, want, 1e-9 * std::max(1.0, std::fabs(want))); };
      near(r.middle.radius - r.middle.tolerance, b.axisMid);
      near(r.middle.radius + r.middle.tolerance, b.axisJoint);
      near(r.inner.radius - r.inner.tolerance, std::min(b.innerEdgeMid, b.innerCorner));
      near(r.inner.radius + r.inner.tolerance, std::max(b.innerEdgeMid, b.innerCorner));
      near(r.outer.radius - r.outer.tolerance, b.outerEdgeMid);
      near(r.outer.radius + r.outer.tolerance, b.outerCorner);
    }
  }
}

TEST(BendRadii, DefaultElbowAsTheCommentShowsIt) {
  const durazid::test::ScopedDecimalMark comma(',');
  const BendRadii r = elbowBendRadii(100, 500 / kPi, 22.5, kPi);
  EXPECT_EQ(format1(r.inner.radius), "42,8");
  EXPECT_EQ(format1(r.inner.tolerance), "1,7");
  EXPECT_EQ(format1(r.middle.radius), "125,7");
  EXPECT_EQ(format1(r.middle.tolerance), "5,0");
  EXPECT_EQ(format1(r.outer.radius), "208,5");
  EXPECT_EQ(format1(r.outer.tolerance), "8,3");
}

const BendRadiusKind kKinds[] = {BendRadiusKind::Inner, BendRadiusKind::Middle, BendRadiusKind::Outer};

double radiusOf(const BendRadii& r, BendRadiusKind kind) {
  switch (kind) {
    case BendRadiusKind::Inner: return r.inner.radius;
    case BendRadiusKind::Middle: return r.middle.radius;
    case BendRadiusKind::Outer: return r.outer.radius;
  }
  return 0;
}

TEST(LengthFromRadius, GivesBackTheLengthOfEachRadius) {
  struct Case {
    double l, d, gamma;
  } cases[] = {{100, 159.15, 22.5}, {100, 159.15, -22.5}, {400, 300, 30}, {66.3, 100, 1.875},
               {4999, 10, 45},      {150, 40, 80},        {3, 1, 0},      {250, 80, -45}};
  for (const Case& c : cases) {
    for (BendRadiusKind kind : kKinds) {
      SCOPED_TRACE(std::to_string(c.l) + " " + std::to_string(c.gamma) + " kind " +
                   std::to_string(static_cast<int>(kind)));
      const double radius = radiusOf(elbowBendRadii(c.l, c.d, c.gamma, kPi), kind);
      const auto l = elbowLengthFromRadius(kind, radius, c.d, c.gamma, kPi);
      ASSERT_TRUE(l.has_value());
      EXPECT_NEAR(*l, c.l, 1e-9 * c.l);
    }
  }
}

TEST(LengthFromRadius, KeptWithinOneTo5000AndNoneAt180) {
  struct Case {
    BendRadiusKind kind;
    double radius, d, gamma;
    double length;  // < 0: none
  } cases[] = {
      {BendRadiusKind::Outer, 10, 1000 / kPi, 22.5, 1},  // needs -123.9
      {BendRadiusKind::Middle, 0, 100, 22.5, 1},
      {BendRadiusKind::Inner, -500, 100, 22.5, 1},
      {BendRadiusKind::Middle, 1e7, 100, 22.5, 5000},
      {BendRadiusKind::Inner, DBL_MAX, 100, 22.5, 5000},
      {BendRadiusKind::Outer, DBL_MAX, 100, 45, 5000},
      {BendRadiusKind::Middle, -DBL_MAX, 100, 10, 1},
      {BendRadiusKind::Middle, 125.7, 100, 180, -1},
      {BendRadiusKind::Inner, 0, 100, 180, -1},
      {BendRadiusKind::Outer, 50, 100, -180, -1},
      {BendRadiusKind::Middle, 50, 100, 540, -1},
      {BendRadiusKind::Middle, 50, 100, 9999, 1},  // 9999 = 27 x 360 + 279: a real angle
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.radius) + " at " + std::to_string(c.gamma));
    const auto l = elbowLengthFromRadius(c.kind, c.radius, c.d, c.gamma, kPi);
    if (c.length < 0) {
      EXPECT_FALSE(l.has_value());
    } else {
      ASSERT_TRUE(l.has_value());
      EXPECT_EQ(*l, c.length);
    }
  }
}

TEST(BendTolerance, NoDecimalsAbove99point9) {
  const durazid::test::ScopedDecimalMark comma(',');
  struct Case {
    double t;
    const char* shown;
  } cases[] = {{123.4, "+/- 123"}, {99.5, "+/- 99,5"}, {99.9, "+/- 99,9"}, {99.95, "+/- 100"},
               {99.94, "+/- 100"}, {99.89, "+/- 99,9"}, {100.5, "+/- 101"}, {0, "+/- 0,0"},  {1.65, "+/- 1,7"},
               {1e6, "+/- 1000000"}};
  for (const Case& c : cases) EXPECT_EQ(bendToleranceText(c.t), c.shown) << c.t;
  setDecimalMark('.');
  EXPECT_EQ(bendToleranceText(5.04), "+/- 5.0");
}

TEST(TurnSolvers, KeepTurnEqualToCutAngleTimesTwoNMinusTwo) {
  enum Box { CutAngle, Turn, Count };
  struct Case {
    Box box;
    ElbowTurn before;
    double typed;
    ElbowTurn after;
    bool raised, derived;
  } cases[] = {
      {Count, {90, 3, 22.5}, 4, {90, 4, 15}, false, true},
      {Count, {90, 3, 22.5}, 25, {90, 25, 1.875}, false, true},
      {Count, {90, 3, 22.5}, 2, {90, 2, 45}, false, true},
      {Count, {90, 3, 22.5}, 1, {90, 1, 22.5}, false, false},   // gamma stays
      {Count, {90, 3, 22.5}, 0, {90, 0, 22.5}, false, false},
      {Count, {90, 3, 22.5}, -9, {90, -9, 22.5}, false, false},
      {CutAngle, {90, 1, 22.5}, 30, {60, 2, 30}, true, false},
      {CutAngle, {90, 3, 22.5}, 30, {120, 3, 30}, false, false},
      {CutAngle, {90, 3, 22.5}, -22.5, {-90, 3, -22.5}, false, false},
      {CutAngle, {90, -4, 22.5}, 0, {0, 2, 0}, true, false},
      {Turn, {90, 3, 22.5}, 120, {120, 3, 30}, false, true},
      {Turn, {90, 0, 22.5}, 90, {90, 2, 45}, true, true},
      {Turn, {90, 5, 11.25}, -180, {-180, 5, -22.5}, false, true},
      {Turn, {90, 3, 22.5}, 0, {0, 3, 0}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box) + " typed " + std::to_string(c.typed));
    const ElbowTurnSolved s = c.box == CutAngle ? solveFromCutAngle(c.before, c.typed)
                              : c.box == Turn   ? solveFromTurn(c.before, c.typed)
                                                : solveFromSegmentCount(c.before, c.typed);
    EXPECT_DOUBLE_EQ(s.turn.turnAngle, c.after.turnAngle);
    EXPECT_DOUBLE_EQ(s.turn.segmentCount, c.after.segmentCount);
    EXPECT_DOUBLE_EQ(s.turn.cutAngle, c.after.cutAngle);
    EXPECT_EQ(s.segmentCountRaised, c.raised);
    EXPECT_EQ(s.cutAngleDerived, c.derived);
    if (s.turn.segmentCount >= 2) {
      EXPECT_NEAR(s.turn.turnAngle, s.turn.cutAngle * (2 * s.turn.segmentCount - 2), 1e-12);
    }
  }
}

// Log-uniform magnitudes from 1e-300 to 1e308 with either sign, plus the values at
// which the formulas turn: 0, 90, 180.
double hostile(std::mt19937_64& rng) {
  std::uniform_int_distribution<int> pick(0, 9);
  std::uniform_real_distribution<double> exponent(-300, 308), unit(0, 1);
  const double special[] = {0, 90, -90, 180, -180, 540, 1, 2, DBL_MAX, -DBL_MAX};
  const int k = pick(rng);
  if (k < 3) return special[std::uniform_int_distribution<int>(0, 9)(rng)];
  if (k < 6) return (unit(rng) - 0.5) * 2000;
  const double m = std::pow(10.0, exponent(rng));
  return unit(rng) < 0.5 ? -m : m;
}

TEST(ElbowValues, EveryResultIsFiniteForAnyFiniteInput) {
  std::mt19937_64 rng(104);
  for (int i = 0; i < 20000; ++i) {
    const double o = hostile(rng), d = hostile(rng), l = hostile(rng), g = hostile(rng);
    const double radius = hostile(rng), n = hostile(rng), turn = hostile(rng);
    SCOPED_TRACE(std::to_string(o) + " " + std::to_string(d) + " " + std::to_string(l) + " " +
                 std::to_string(g) + " " + std::to_string(radius) + " " + std::to_string(n));
    for (bool edge : {true, false}) {
      const ElbowDerived v = elbowDerived(o, d, l, g, edge, kPi);
      for (double x : {v.cutRise, v.lowHeight, v.highHeight, v.axisMinor, v.axisMajor,
                       v.radii.inner.radius, v.radii.inner.tolerance, v.radii.middle.radius,
                       v.radii.middle.tolerance, v.radii.outer.radius, v.radii.outer.tolerance})
        ASSERT_TRUE(std::isfinite(x));
    }
    for (BendRadiusKind kind : kKinds) {
      const auto length = elbowLengthFromRadius(kind, radius, d, g, kPi);
      if (length) {
        ASSERT_GE(*length, 1);
        ASSERT_LE(*length, 5000);
      }
    }
    const ElbowTurn t{turn, n, g};
    for (const ElbowTurnSolved& s : {solveFromCutAngle(t, g), solveFromTurn(t, turn),
                                     solveFromSegmentCount(t, n)}) {
      ASSERT_TRUE(std::isfinite(s.turn.turnAngle));
      ASSERT_TRUE(std::isfinite(s.turn.cutAngle));
      ASSERT_TRUE(std::isfinite(s.turn.segmentCount));
    }
  }
}

}  // namespace
}  // namespace durazid::test
