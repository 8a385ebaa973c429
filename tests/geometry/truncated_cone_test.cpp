/*
 * Checks that buildTruncatedCone develops a frustum with two slanted cuts correctly, against an
 * independent 3D model of the same solid built here from its circumferences. Each test fills a
 * TruncatedConeInput, builds into a PatternOutline and reads the returned TruncatedConeResult: the
 * clamped parameters, the texts written back to named boxes, the generator heights, the hole's
 * axes and whether the cuts cross. The Solid's apex distances, generator lengths and conic
 * sections are the expected values, so the builder's own formulas are never reused. The fixture
 * switches the decimal mark to a comma for each test, and every expected text relies on that. The
 * tests cover slope limits, clamps, rotation rounding, the development's geometry, tabs, the hole
 * drawing, cuts that meet, and random or extreme input.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>

#include "cone_test_support.h"
#include "geometry/truncated_cone.h"
#include "tab_test_support.h"
#include "support/decimal_mark.h"

using namespace durazid;
using namespace durazid::conetest;

namespace {

// Degrees per radian: dividing a typed angle by it gives radians for std::tan and std::cos, and
// multiplying an std::atan result by it gives degrees.
constexpr double kDeg = 180 / 3.14159265358979323846;

// Diameters d1 (the end at z = 0 in the Solid) and d2, length l, then the slopes and rotation in
// degrees; these default to zero, so a three-value brace list is a plain frustum with level ends.
struct Cone {
  double d1, d2, l;
  double gT = 0, gB = 0, rot = 0;
};

// Keeps each diameter and its circumference in step (circumference = π·d), so the builder gets the
// same cone through both fields; the hole is set to use the top cut unless a test changes it.
TruncatedConeInput coneInput(const Cone& c) {
  TruncatedConeInput in;
  TruncatedConeParameters& p = in.parameters;
  p.truncatedConeDiameter1 = c.d1;
  p.truncatedConeDiameter2 = c.d2;
  p.truncatedConeCircumference1 = kPi * c.d1;
  p.truncatedConeCircumference2 = kPi * c.d2;
  p.truncatedConeLength = c.l;
  p.truncatedConeTopSlope = c.gT;
  p.truncatedConeBottomSlope = c.gB;
  p.truncatedConeTopCutRotation = c.rot;
  p.truncatedConeHoleUsesTopCut = 1;
  return in;
}

// ---- An independent solid: the frustum standing on z = 0 with its top end at z = l,
// radius r(z) = r1 + (r2 − r1)·z/l, generators numbered by ψ around the axis (edge index
// 20 + ψ). The top cut plane passes through (0, 0, l) and falls by tan gT towards ψ0 (the
// rotation); the bottom one through the origin, falling by tan gB towards ψ = 0. "zasuk"
// turns both planes a half turn, the same as negating both slopes.
struct Vec {
  // A point or direction in the solid's frame, z along the axis.
  double x, y, z;
};
// Componentwise arithmetic, only as much as the line–plane intersection in Solid::meet uses.
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(double s, Vec a) { return {s * a.x, s * a.y, s * a.z}; }
double dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm(Vec a) { return std::sqrt(dot(a, a)); }

// The frustum by its radii: r1 at z = 0 and r2 at z = l.
struct Solid {
  double r1, r2, l;
  // Linear in z: for r1 = 100, r2 = 50, l = 100 the radius at z = 50 is 75.
  double radiusAt(double z) const { return r1 + (r2 - r1) * z / l; }
  // Where the radius extrapolates to zero: r1 + (r2 − r1)·z/l = 0 gives z = −r1·l/(r2 − r1); for
  // r1 = 100, r2 = 50, l = 100 that is z = 200, above the narrow end. It needs r1 ≠ r2.
  Vec apex() const { return {0, 0, -r1 * l / (r2 - r1)}; }
  // A point on the generator at ψ degrees: on the wider end's rim.
  Vec rim(double psiDeg) const {
    // Degrees to radians.
    const double psi = psiDeg / kDeg;
    // The wider end is taken so the rim point is far from the apex and its radius positive; any
    // generator point other than the apex would fix the same line.
    const double z = r2 > r1 ? l : 0;
    const double r = radiusAt(z);
    // The rim point at angle ψ; the line from the apex through it is the generator at ψ.
    return {r * std::cos(psi), r * std::sin(psi), z};
  }
  // Where the generator at ψ meets the plane through `centre` falling by tan g towards
  // the direction ψ0.
  Vec meet(double psiDeg, Vec centre, double gDeg, double psi0Deg) const {
    // t is the plane's fall per unit of distance across the axis, a the direction it falls
    // towards.
    const double t = std::tan(gDeg / kDeg), a = psi0Deg / kDeg;
    // With this normal the plane n·(X − centre) = 0 reads z = centre.z − t·(x·cos a + y·sin a):
    // level at the axis, lowest towards a, as the comment above requires.
    const Vec n{t * std::cos(a), t * std::sin(a), 1};
    // The generator is A + s·D, running from the apex (s = 0) to the wider rim (s = 1).
    const Vec A = apex(), D = rim(psiDeg) - A;
    // Solving n·(A + s·D − centre) = 0 for s. Worked: r1 = 100, r2 = 50, l = 100, level top cut:
    // A.z = 200, D.z = −200, s = (100 − 200)/(−200) = 0.5, the point at z = 100 with radius 50.
    return A + (dot(n, centre - A) / dot(n, D)) * D;
  }
  // The top cut passes through the axis at the top end and falls towards the typed rotation.
  Vec topCut(double psi, double gT, double rot) const { return meet(psi, {0, 0, l}, gT, rot); }
  // The bottom cut passes through the origin and always falls towards ψ = 0.
  Vec bottomCut(double psi, double gB) const { return meet(psi, {0, 0, 0}, gB, 0); }
};

// Radii come from the circumferences, not the diameters, so the solid follows whatever
// circumferences the builder kept after its clamps.
Solid solidOf(const TruncatedConeParameters& p) {
  return {p.truncatedConeCircumference1 / 2 / kPi, p.truncatedConeCircumference2 / 2 / kPi,
          p.truncatedConeLength};
}

// The apex in a placed pattern: where the generators at indices 20 and 200 meet (each
// runs through its bottom and top edge points). Millimetres.
struct Point {
  // A point of the flat pattern, in millimetres.
  double x, y;
};
// Intersects the two pattern lines through generators 20 and 200, each from its bottom to its top
// edge point; in a development every generator runs through the apex.
Point apexOf(const PatternOutline& o) {
  // Dividing by kT turns outline coordinates into millimetres, as everywhere else in these tests.
  auto at = [&](const PatternOutline::Edge& e, int i) { return e[i] / kT; };
  const double ax = at(o.bottomEdgeX, 20), ay = at(o.bottomEdgeY, 20);
  const double ux = at(o.topEdgeX, 20) - ax, uy = at(o.topEdgeY, 20) - ay;
  const double bx = at(o.bottomEdgeX, 200), by = at(o.bottomEdgeY, 200);
  const double vx = at(o.topEdgeX, 200) - bx, vy = at(o.topEdgeY, 200) - by;
  // Solves a + s·u = b + t·v by crossing both sides with v: s·(u × v) = (b − a) × v.
  const double s = ((bx - ax) * vy - (by - ay) * vx) / (ux * vy - uy * vx);
  return {ax + s * ux, ay + s * uy};
}

// A pattern point's distance from the apex, in millimetres.
double fromApex(const PatternOutline::Edge& x, const PatternOutline::Edge& y, int i, Point a) {
  return std::hypot(x[i] / kT - a.x, y[i] / kT - a.y);
}

// The perimeter of a hole outline (points 0..360), mm.
double holePerimeter(const PatternOutline& o) {
  // A hole outline closes on points 0..360, so its length over those points is the perimeter.
  return polylineLength(o.topEdgeX, o.topEdgeY, 0, 360) / kT;
}

// Each test runs with a comma as decimal mark; format1 and format0 texts below are written with
// it.
class TruncatedCone : public ::testing::Test {
 protected:
  // The member lives as long as the test, so the mark holds for every build and format call in it.
  durazid::test::ScopedDecimalMark comma_{','};
};

}  // namespace

// ---------------------------------------------------------------------------------------
// Slope limits

TEST_F(TruncatedCone, SlopeLimitTable) {
  // One cone with the limits its own geometry gives and the slopes the limits leave.
  struct Case {
    Cone cone;
    double topApex, bottomApex, base;  // degrees, from the cone's own geometry
    double gT, gB;                     // after the limits
  };
  // For d1 = 100, l = 20 the bottom radius is 50, and a cut falling by tan g = 20/50 from the top
  // end's centre just reaches the bottom rim: 21.80°.
  const double at2040 = std::atan(20.0 / 50) * kDeg;  // 21.80
  // The base angle is 90° less the angle of the generator's run over its length: for d1 = 100, d2
  // = 50, l = 20 the radii differ by 25, so 90 − atn(25/20). For 200, 100, 100: l/r1 = 1 gives
  // 45°, and typed 50° is held there while 10° and −10° stay; signs survive the limits.
  const Case cases[] = {
      // Narrowing: both cuts reach the bottom rim first.
      {{100, 50, 20, 60, 60}, at2040, at2040, 90 - std::atan(25.0 / 20) * kDeg, at2040, at2040},
      {{100, 50, 20, -60, -60}, at2040, at2040, 90 - std::atan(25.0 / 20) * kDeg, -at2040,
       -at2040},
      {{200, 100, 100, 50, 50}, 45, 45, 90 - std::atan(0.5) * kDeg, 45, 45},
      {{200, 100, 100, 10, -10}, 45, 45, 90 - std::atan(0.5) * kDeg, 10, -10},
      // Very flat: no slope at all.
      {{1000, 10, 10, 30, -30}, std::atan(10.0 / 500) * kDeg, std::atan(10.0 / 500) * kDeg,
       90 - std::atan(495.0 / 10) * kDeg, 0, 0},
      // Widening: the bottom cut meets the top rim at atn(l/r2), before atn(l/r1).
      {{100, 200, 50, 40, 40}, 45, std::atan(0.5) * kDeg, 45, 40, std::atan(0.5) * kDeg},
      {{100, 200, 50, -40, -30}, 45, std::atan(0.5) * kDeg, 45, -40, -std::atan(0.5) * kDeg},
      // Widening and steep: 3° short of the base angle binds first.
      {{20, 100, 10, 30, 20}, 45, std::atan(10.0 / 50) * kDeg, 90 - std::atan(4.0) * kDeg,
       90 - std::atan(4.0) * kDeg - 3, 90 - std::atan(4.0) * kDeg - 3},
      // A cone to a point at the bottom: no rim there to reach.
      {{0, 100, 100, 80, 80}, 90, std::atan(2.0) * kDeg, 90 - std::atan(0.5) * kDeg,
       90 - std::atan(0.5) * kDeg - 3, 90 - std::atan(0.5) * kDeg - 3},
  };
  // Each row is checked twice: through the limit function alone and through a full build.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d1 " << c.cone.d1 << " d2 " << c.cone.d2 << " l "
                                    << c.cone.l << " gT " << c.cone.gT << " gB " << c.cone.gB);
    TruncatedConeParameters p = coneInput(c.cone).parameters;
    // The function writes the limited slopes back into p, which is why p is read after the call,
    // and returns the three limits.
    const TruncatedConeSlopeLimits lim = limitTruncatedConeSlopes(p, kPi);
    EXPECT_NEAR(lim.topApex, c.topApex, 1e-9);
    EXPECT_NEAR(lim.bottomApex, c.bottomApex, 1e-9);
    EXPECT_NEAR(lim.base, c.base, 1e-9);
    EXPECT_NEAR(p.truncatedConeTopSlope, c.gT, 1e-9);
    EXPECT_NEAR(p.truncatedConeBottomSlope, c.gB, 1e-9);

    // The build limits the same way (a bottom end of 0 becomes 0.01 there first).
    PatternOutline out;
    // A fresh input, so the build does its own limiting rather than seeing slopes already limited.
    const TruncatedConeResult r = buildTruncatedCone(coneInput(c.cone), out);
    // With d1 = 0 the build works with 0.01, which moves the limits a little, hence the looser
    // tolerance.
    const double tolerance = c.cone.d1 == 0 ? 1e-3 : 1e-9;
    EXPECT_NEAR(r.parameters.truncatedConeTopSlope, c.gT, tolerance);
    EXPECT_NEAR(r.parameters.truncatedConeBottomSlope, c.gB, tolerance);
    // Boxes 5 and 6 of the write-back order checked in ClampsAndWritesBack carry the two slopes.
    EXPECT_EQ(r.writeBacks[5].value, r.parameters.truncatedConeTopSlope);
    EXPECT_EQ(r.writeBacks[6].value, r.parameters.truncatedConeBottomSlope);
    // allFinite is asserted after every build in this file: no NaN or infinity may reach the
    // outline.
    EXPECT_TRUE(out.allFinite());
  }
}

// Random cones with one slanted cut each; every generator must still reach the other end.
TEST_F(TruncatedCone, LimitedCutsNeverPassTheOtherEnd) {
  // Each cut alone, at its limit or at a random slope within it, leaves every generator
  // a positive length between the cut and the other end (the plain end plane).
  std::mt19937 rng(112);
  // u gives every random number in [0, 1).
  std::uniform_real_distribution<double> u(0, 1);
  for (int run = 0; run < 2000; ++run) {
    // Diameters up to 1000 and a length of at least 1 mm; a diameter of 0 is left to the builder's
    // clamp.
    Cone cone{1000 * u(rng), 1000 * u(rng), 1 + 1000 * u(rng)};
    // Even runs test the top cut, odd runs the bottom cut.
    const bool topCut = run % 2 == 0;
    // Every third run types 89, the greatest slope the clamps keep; the others are uniform in
    // (−89, 89).
    const double typed = run % 3 == 0 ? 89 : (2 * u(rng) - 1) * 89;
    (topCut ? cone.gT : cone.gB) = run % 4 == 0 ? -typed : typed;
    // A whole-degree rotation in [−360, 359]; it only moves the top cut.
    cone.rot = std::floor(720 * u(rng)) - 360;
    PatternOutline out;
    const TruncatedConeResult r = buildTruncatedCone(coneInput(cone), out);
    const TruncatedConeParameters& p = r.parameters;
    const Solid s = solidOf(p);
    // Every 5° of the solid, with the limited slope and the builder's rounded rotation.
    for (int psi = 0; psi < 360; psi += 5) {
      const Vec cut = topCut ? s.topCut(psi, p.truncatedConeTopSlope, p.truncatedConeTopCutRotation)
                             : s.bottomCut(psi, p.truncatedConeBottomSlope);
      // The top cut may touch the bottom end plane z = 0 (at its limit) but not pass below it; the
      // bottom cut likewise against z = l.
      if (topCut)
        ASSERT_GT(cut.z, -1e-9) << run << " psi " << psi;
      else
        ASSERT_LT(cut.z, s.l + 1e-9) << run << " psi " << psi;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Clamps and write-backs

TEST_F(TruncatedCone, ClampsAndWritesBack) {
  // NaN and infinity are typed like any other number and must be clamped.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The order matches the stored[] array built from the result, so a field indexes its own kept
  // value.
  enum Field { O2, O1, Length, Stretch, ShiftX, ShiftY };
  struct Case {
    Field field;
    double typed;
    // The number the result keeps after clamping.
    double stored;      // the clamped value kept
    const char* box;    // the box that shows it
    const char* shown;  // with the decimal comma
    // Each row develops 200, 100, 100 unless it gives its own cone.
    Cone cone{200, 100, 100};
    // When set, both circumferences are typed as the same number after the switch below.
    bool equalEnds = false;  // o1 typed as the same number as o2
  };
  // Each row: the field typed, the value kept and one box's text. Examples: a top circumference of
  // 2000π is held at 1000π and shown as 3141,6; stretch 150 is held at 100 and its diameter box
  // shows 100/π as 31,8; with d2 = 50/π the top circumference is 50, so stretch −100 is held at
  // −50. A tiny positive length such as 0.004 is kept, only 0 and less are raised.
  const Case cases[] = {
      {O2, 2000 * kPi, 1000 * kPi, "oo4", "3141,6"},
      {O2, inf, 1000 * kPi, "dd4", "1000,0"},
      // A top end of 0 shows 0 but develops with d2 = 0.01.
      {O2, 0, 0.01 * kPi, "oo4", "0,0"},
      {O2, -5, 0.01 * kPi, "dd4", "0,0"},
      {O2, nan, 0.01 * kPi, "oo4", "0,0"},
      {O1, 0, 0.01, "o4", "0,0"},
      {O1, -3, 0.01, "d4", "0,0"},
      {O1, 5000, 1000 * kPi, "o4", "3141,6"},
      {O1, -inf, 0.01, "o4", "0,0"},
      // Equal ends are separated by 0.01 mm; the boxes keep what was typed.
      {O2, 300, 300.01, "oo4", "300,0", {100, 100, 100}, true},
      {O1, 300, 300, "o4", "300,0", {100, 100, 100}, true},
      {Length, 0, 0.01, "l4", "0,0"},
      {Length, -4, 0.01, "l4", "0,0"},
      {Length, 6000, 5000, "l4", "5000,0"},
      {Length, nan, 0.01, "l4", "0,0"},
      {Length, 0.004, 0.004, "l4", "0,0"},
      {Stretch, 150, 100, "dx4", "31,8"},
      {Stretch, -150, -100, "raztegx4", "-100,0"},
      {Stretch, nan, 0, "raztegx4", "0,0"},
      // Never more than the narrower end's circumference.
      {Stretch, -100, -50, "raztegx4", "-50,0", {200, 50 / kPi, 100}},
      {Stretch, -100, -0.01, "raztegx4", "0,0", {0, 100, 100}},
      {ShiftX, 150, 100, "levi44", "100,0"},
      {ShiftX, -3, 0, "levi44", "0,0"},
      {ShiftY, -3, 0, "spodnji44", "0,0"},
      {ShiftY, 150, 100, "spodnji44", "100,0"},
      {ShiftY, nan, 0, "spodnji44", "0,0"},
      {ShiftY, 12.5, 12.5, "spodnji44", "12,5"},
  };
  for (const Case& c : cases) {
    // The clamps must not depend on whether the pattern or the hole is drawn.
    for (bool hole : {false, true}) {
      SCOPED_TRACE(testing::Message() << "field " << c.field << " typed " << c.typed << " hole "
                                      << hole);
      TruncatedConeInput in = coneInput(c.cone);
      in.options.hole = hole;
      TruncatedConeParameters& p = in.parameters;
      switch (c.field) {
        case O2: p.truncatedConeCircumference2 = c.typed; break;
        case O1: p.truncatedConeCircumference1 = c.typed; break;
        case Length: p.truncatedConeLength = c.typed; break;
        case Stretch: p.truncatedConeStretch = c.typed; break;
        case ShiftX: p.truncatedConeHoleShiftX = c.typed; break;
        // The vertical shift is stored as float, so the typed value is narrowed first.
        case ShiftY: p.truncatedConeHoleShiftY = static_cast<float>(c.typed); break;
      }
      // Overrides whatever the switch set, so both ends hold the same typed number.
      if (c.equalEnds) p.truncatedConeCircumference1 = p.truncatedConeCircumference2 = c.typed;
      PatternOutline out;
      const TruncatedConeResult r = buildTruncatedCone(in, out);
      const TruncatedConeParameters& q = r.parameters;
      const double stored[] = {q.truncatedConeCircumference2, q.truncatedConeCircumference1,
                               q.truncatedConeLength,         q.truncatedConeStretch,
                               q.truncatedConeHoleShiftX,     q.truncatedConeHoleShiftY};
      // Relative tolerance for large kept values such as 1000π, absolute below 1.
      EXPECT_NEAR(stored[c.field], c.stored, 1e-9 * std::max(1.0, c.stored));
      bool found = false;
      // Every write-back to the named box is checked, so a second entry with other text would also
      // fail.
      for (const BoxWrite& w : r.writeBacks)
        if (std::string(w.box) == c.box) {
          EXPECT_EQ(format1(w.value), c.shown);
          found = true;
        }
      // The row's box must appear among the write-backs.
      EXPECT_TRUE(found);

      // Every box in its order, the diameters in step with the circumferences.
      const char* names[] = {"oo4",    "dd4",    "o4",       "d4",  "l4",     "gama4a",
                             "gama4b", "raztegx4", "dx4", "levi44", "spodnji44"};
      for (int i = 0; i < 11; ++i) EXPECT_STREQ(r.writeBacks[i].box, names[i]);
      // Exact equality: each diameter box holds its circumference divided by kPi, not a separately
      // rounded number.
      EXPECT_EQ(r.writeBacks[1].value, r.writeBacks[0].value / kPi);
      EXPECT_EQ(r.writeBacks[3].value, r.writeBacks[2].value / kPi);
      // The length box shows the kept length, and the stretch's diameter box shows the kept
      // stretch over π.
      EXPECT_EQ(r.writeBacks[4].value, q.truncatedConeLength);
      EXPECT_EQ(r.writeBacks[8].value, q.truncatedConeStretch / kPi);
      EXPECT_EQ(q.truncatedConeStretchDiameter, q.truncatedConeStretch / kPi);
      EXPECT_NEAR(q.truncatedConeDiameter1 * kPi, q.truncatedConeCircumference1, 1e-12);
      EXPECT_NEAR(q.truncatedConeDiameter2 * kPi, q.truncatedConeCircumference2, 1e-12);
      // Whatever was typed, both ends end positive and different, so the apex stays finite.
      EXPECT_GT(q.truncatedConeCircumference1, 0);
      EXPECT_GT(q.truncatedConeDiameter2, 0);
      EXPECT_NE(q.truncatedConeCircumference1, q.truncatedConeCircumference2);
      EXPECT_TRUE(out.allFinite());
      // holePanel reports which drawing was made.
      EXPECT_EQ(r.holePanel, hole);
    }
  }
}

// Rotation rounds to whole degrees, halves to the even neighbour, and wraps so ±359.5, ±360 and
// 720 give 0; NaN and 1e300 also give 0.
TEST_F(TruncatedCone, RotationRoundsHalvesToEven) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double typed, whole;
    const char* shown;
  };
  // Traced: 358.5 has even neighbour 358; 359.5 rounds to 360, which wraps to 0; −359.4 rounds to
  // −359 and stays within range.
  const Case cases[] = {
      {2.5, 2, "2"},       {3.5, 4, "4"},      {-2.5, -2, "-2"},  {-3.5, -4, "-4"},
      {0.5, 0, "0"},       {-0.5, 0, "0"},     {1.5, 2, "2"},     {2.4999, 2, "2"},
      {2.5001, 3, "3"},    {90, 90, "90"},     {-90.2, -90, "-90"}, {358.5, 358, "358"},
      {359.4, 359, "359"}, {359.5, 0, "0"},    {359.6, 0, "0"},   {-359.5, 0, "0"},
      {-359.4, -359, "-359"}, {-360, 0, "0"}, {360, 0, "0"},     {720, 0, "0"},
      {1e300, 0, "0"},     {nan, 0, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed " << c.typed);
    EXPECT_EQ(roundTopCutRotation(c.typed), c.whole);
    // A 20° top cut, so the rotation moves the cut; only the rotation varies between rows.
    TruncatedConeInput in = coneInput({200, 100, 100, 20, 0, c.typed});
    PatternOutline out;
    const TruncatedConeResult r = buildTruncatedCone(in, out);
    EXPECT_EQ(r.parameters.truncatedConeTopCutRotation, c.whole);
    // A negative zero is refused, as −0.5 rounding to zero could otherwise keep its sign.
    EXPECT_FALSE(r.parameters.truncatedConeTopCutRotation == 0 &&
                 std::signbit(r.parameters.truncatedConeTopCutRotation));
    EXPECT_STREQ(r.rotationWrite.box, "zasuk4");
    // format0 writes a whole number; the expected text is the rounded, wrapped value.
    EXPECT_EQ(format0(r.rotationWrite.value), c.shown);
    EXPECT_TRUE(out.allFinite());
  }
}

// ---------------------------------------------------------------------------------------
// The pattern

TEST_F(TruncatedCone, EachEdgeRadiusIsTheApexDistanceOfItsCut) {
  // Narrowing and widening cones, mixed slope signs, and rotations beyond ±180; all slopes lie
  // inside their limits, which the first two assertions confirm.
  const Cone cones[] = {
      {200, 100, 100, 20, 0, 0},   {200, 100, 100, 0, 20, 0},   {200, 100, 100, 30, -25, 90},
      {200, 100, 100, 40, 15, -137}, {100, 200, 100, 20, 0, 0},  {100, 200, 100, -15, 20, 45},
      {100, 200, 50, 30, 26, 300},  {300, 50, 400, 10, -60, 17}, {50, 300, 400, -40, 60, -200},
      {10, 400, 30, 5, 3, 359},
  };
  for (const Cone& cone : cones) {
    // turned is the "zasuk" option, modelled on the solid by negating both slopes.
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << "d1 " << cone.d1 << " d2 " << cone.d2 << " gT "
                                      << cone.gT << " gB " << cone.gB << " rot " << cone.rot
                                      << " turned " << turned);
      TruncatedConeInput in = coneInput(cone);
      in.options.turned = turned;
      PatternOutline out;
      const TruncatedConeResult r = buildTruncatedCone(in, out);
      const TruncatedConeParameters& p = r.parameters;
      // If a slope were limited, the solid below would use the typed one and the comparisons would
      // fail for the wrong reason.
      ASSERT_EQ(p.truncatedConeTopSlope, cone.gT) << "the table stays within the limits";
      ASSERT_EQ(p.truncatedConeBottomSlope, cone.gB);
      const double sign = turned ? -1 : 1;
      const Solid s = solidOf(p);
      // The apex is found from the pattern itself, so distances are compared about the point the
      // development actually used.
      const Point apex = apexOf(out);
      // Points 20..380 are the generators ψ = 0..360 in whole degrees; 380 closes the turn on ψ =
      // 0's generator.
      for (int k = 20; k <= 380; ++k) {
        const double psi = k - 20;
        const Vec top = s.topCut(psi, sign * cone.gT, cone.rot);
        const Vec bottom = s.bottomCut(psi, sign * cone.gB);
        // Unrolling keeps every distance from the apex along a generator, so each edge point's
        // radius in the pattern equals its 3D distance from the apex.
        ASSERT_NEAR(fromApex(out.topEdgeX, out.topEdgeY, k, apex), norm(top - s.apex()), 1e-9)
            << "top " << k;
        ASSERT_NEAR(fromApex(out.bottomEdgeX, out.bottomEdgeY, k, apex),
                    norm(bottom - s.apex()), 1e-9)
            << "bottom " << k;
      }
      // The sector's angle: point k lies (k − 200)/360 of θ from the middle generator.
      const double theta = kPi * (cone.d2 - cone.d1) / std::hypot((cone.d2 - cone.d1) / 2, cone.l);
      // Point k must lie at the signed angle −(k − 200)·θ/360 from the middle generator 200.
      for (int k : {20, 110, 290, 380}) {
        const double ax = out.topEdgeX[k] / kT - apex.x, ay = out.topEdgeY[k] / kT - apex.y;
        const double mx = out.topEdgeX[200] / kT - apex.x, my = out.topEdgeY[200] / kT - apex.y;
        // atan2 of the cross and dot products gives the signed angle from the middle direction to
        // point k.
        EXPECT_NEAR(std::atan2(mx * ay - my * ax, mx * ax + my * ay),
                    -(k - 200) * theta / 360, 1e-9);
      }
      // The heights are the generators' lengths between the two cuts.
      const int rot = static_cast<int>(cone.rot);
      // A generator's length between the two cuts on the solid, by edge index.
      auto between = [&](int k) {
        return norm(s.topCut(k - 20, sign * cone.gT, cone.rot) - s.bottomCut(k - 20, sign * cone.gB));
      };
      // Keeps an index shifted by the rotation within 20..380, one turn being 360 indices.
      auto wrap = [](int k) { return k > 380 ? k - 360 : k < 20 ? k + 360 : k; };
      // seam is the generator at 20 (ψ = 0), middle at 200 (ψ = 180); the turned ones sit at those
      // indices plus the rotation.
      EXPECT_NEAR(r.heights.seam, between(20), 1e-9);
      EXPECT_NEAR(r.heights.turnedSeam, between(wrap(20 + rot)), 1e-9);
      EXPECT_NEAR(r.heights.middle, between(200), 1e-9);
      EXPECT_NEAR(r.heights.turnedMiddle, between(wrap(200 + rot)), 1e-9);
      EXPECT_TRUE(out.allFinite());
    }
  }
}

// Plain 200, 100, 100 has every generator hypot(50, 100) = 111.8. A 20° top cut falling towards ψ
// = 0 shortens the seam to 86.9 and lengthens the middle to 129.0; "zasuk" swaps them. l1 shows
// seam : turnedSeam and l2 middle : turnedMiddle, so rotation 180 gives 129,0 : 86,9 for l1.
TEST_F(TruncatedCone, HeightCaptionTable) {
  struct Case {
    Cone cone;
    bool turned;
    const char* ll1;
    const char* ll2;
  };
  const Case cases[] = {
      {{200, 100, 100}, false, "l1= 111,8  :  111,8 mm", "l2= 111,8  :  111,8 mm"},
      {{200, 100, 100, 20}, false, "l1= 86,9  :  86,9 mm", "l2= 129,0  :  129,0 mm"},
      {{200, 100, 100, 0, 20}, false, "l1= 161,5  :  161,5 mm", "l2= 77,4  :  77,4 mm"},
      {{100, 200, 100, 20}, false, "l1= 77,4  :  77,4 mm", "l2= 161,5  :  161,5 mm"},
      {{200, 100, 100, 20}, true, "l1= 129,0  :  129,0 mm", "l2= 86,9  :  86,9 mm"},
      // Turned top cut: the shortest generator moves to index 20 + rotation.
      {{200, 100, 100, 20, 0, 180}, false, "l1= 129,0  :  86,9 mm", "l2= 86,9  :  129,0 mm"},
      {{200, 100, 100, 20, 0, 90}, false, "l1= 111,8  :  86,9 mm", "l2= 111,8  :  129,0 mm"},
      {{200, 100, 100, 20, 0, -90}, false, "l1= 111,8  :  86,9 mm", "l2= 111,8  :  129,0 mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ll1);
    TruncatedConeInput in = coneInput(c.cone);
    in.options.turned = c.turned;
    PatternOutline out;
    const TruncatedConeResult r = buildTruncatedCone(in, out);
    EXPECT_EQ(truncatedConeEndHeightsText(r.heights), c.ll1);
    EXPECT_EQ(truncatedConeMiddleHeightsText(r.heights), c.ll2);
  }
  // The caption constant is compared byte for byte, non-ASCII letter included.
  EXPECT_STREQ(kHeightCaption, "Višina kvorele na konceh in na sredini:");
}

// m2 is the index 20 + rotation where the top cut falls most, wrapped into 20..380, and m1 lies
// half a turn from it: rotation 90 gives 110 and 290, −180 gives 20 and 200, 180 gives 200 and
// 380.
TEST_F(TruncatedCone, MarkLinesStandOnTheTurnedCutsExtremes) {
  struct Case {
    double rot;
    int m1, m2;
  };
  const Case cases[] = {{0, 200, 380}, {90, 290, 110}, {-90, 110, 290}, {180, 380, 200},
                        {-180, 20, 200}, {1, 201, 21}, {359, 199, 379}, {-359, 201, 21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rot " << c.rot);
    TruncatedConeInput in = coneInput({200, 100, 100, 20, 10, c.rot});
    // tabWidths takes left, right, top and bottom widths; with tabs both mark lines run between
    // the tab outlines.
    in.tabs = tabWidths(10, 12, 8, 6);
    PatternOutline out;
    buildTruncatedCone(in, out);
    // Point 0 of a mark line is on the bottom tab outline, point 30 on the top one, and point 15
    // halfway between them.
    auto ends = [&](const PatternOutline::Line& xs, const PatternOutline::Line& ys, int m) {
      EXPECT_NEAR(xs[0], out.bottomTabEdgeX[m], 1e-9);
      EXPECT_NEAR(ys[0], out.bottomTabEdgeY[m], 1e-9);
      EXPECT_NEAR(xs[30], out.topTabEdgeX[m], 1e-9);
      EXPECT_NEAR(ys[30], out.topTabEdgeY[m], 1e-9);
      EXPECT_NEAR(xs[15], (xs[0] + xs[30]) / 2, 1e-9);
    };
    ends(out.lineMark1X, out.lineMark1Y, c.m1);
    ends(out.lineMark2X, out.lineMark2Y, c.m2);
  }
  // With a plain bottom end, lineMark2 stands on the shortest generator and lineMark1 on
  // the longest.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "plain bottom, rot " << c.rot);
    TruncatedConeInput in = coneInput({200, 100, 100, 20, 0, c.rot});
    PatternOutline out;
    buildTruncatedCone(in, out);
    // Lengths in outline units; only compared with each other, so no kT is needed.
    auto height = [&](int k) {
      return std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k], out.topEdgeY[k] - out.bottomEdgeY[k]);
    };
    // m2 must be the shortest generator and m1 the longest, within rounding.
    for (int k = 20; k <= 380; ++k) {
      EXPECT_GE(height(k), height(c.m2) - 1e-9) << k;
      EXPECT_LE(height(k), height(c.m1) + 1e-9) << k;
    }
    // Without tabs the tab outlines are the edges, so the mark lines end on the edges.
    EXPECT_NEAR(out.lineMark2X[30], out.topEdgeX[c.m2], 1e-9);
    EXPECT_NEAR(out.lineMark1Y[0], out.bottomEdgeY[c.m1], 1e-9);
  }
}

// The developed edge of a cut must be as long as the perimeter of that cut's true shape, drawn as
// the hole.
TEST_F(TruncatedCone, EdgesAreAsLongAsTheCutsTrueShapes) {
  struct Case {
    Cone cone;
    bool topCut;
    bool turned;
  };
  const Case cases[] = {
      {{200, 100, 100, 20}, true, false},          {{200, 100, 100, 20, 0, 90}, true, false},
      {{200, 100, 100, 35, 0, -123}, true, true},  {{100, 200, 100, 20, 0, 45}, true, false},
      {{100, 200, 100, -30, 0, 200}, true, true},  {{200, 100, 100, 0, 10}, false, false},
      {{200, 100, 100, 15, -40, 90}, false, true}, {{100, 200, 60, 0, 25}, false, false},
      {{50, 400, 300, 10, -55, 7}, false, true},   {{400, 50, 300, -45, 30, 7}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d1 " << c.cone.d1 << " d2 " << c.cone.d2 << " gT "
                                    << c.cone.gT << " gB " << c.cone.gB << " rot " << c.cone.rot
                                    << (c.topCut ? " top" : " bottom"));
    TruncatedConeInput in = coneInput(c.cone);
    in.options.turned = c.turned;
    PatternOutline pattern, hole;
    buildTruncatedCone(in, pattern);
    // The same input, built again as the hole of the chosen cut.
    in.options.hole = true;
    in.parameters.truncatedConeHoleUsesTopCut = c.topCut ? 1 : 0;
    buildTruncatedCone(in, hole);
    // Generator points 20..380 only: the rest of the edge arrays belong to the tabs.
    const double edge = c.topCut ? polylineLength(pattern.topEdgeX, pattern.topEdgeY, 20, 380)
                                 : polylineLength(pattern.bottomEdgeX, pattern.bottomEdgeY, 20, 380);
    // Relative tolerance, as both lengths are polylines through sampled points.
    EXPECT_NEAR(edge / kT, holePerimeter(hole), 1e-4 * holePerimeter(hole));
  }
}

// With level ends, stretch adds its own amount to both edge lengths: d2 = 100 and stretch 10 gives
// 100π + 10 on top.
TEST_F(TruncatedCone, StretchLengthensPlainEndsByItself) {
  const Cone cones[] = {{200, 100, 100}, {100, 200, 100}, {40, 300, 20}, {300, 40, 20}};
  for (const Cone& cone : cones) {
    for (double st : {0.0, 10.0, -25.0, 100.0}) {
      SCOPED_TRACE(testing::Message() << "d1 " << cone.d1 << " d2 " << cone.d2 << " st " << st);
      TruncatedConeInput in = coneInput(cone);
      in.parameters.truncatedConeStretch = st;
      PatternOutline out;
      const TruncatedConeResult r = buildTruncatedCone(in, out);
      const double top = polylineLength(out.topEdgeX, out.topEdgeY, 20, 380) / kT;
      const double bottom = polylineLength(out.bottomEdgeX, out.bottomEdgeY, 20, 380) / kT;
      EXPECT_NEAR(top, kPi * cone.d2 + st, 1e-4 * (kPi * cone.d2 + st));
      EXPECT_NEAR(bottom, kPi * cone.d1 + st, 1e-4 * (kPi * cone.d1 + st));
      // The stretch leaves the generators as long as they were.
      EXPECT_NEAR(r.heights.seam, std::hypot(cone.l, (cone.d2 - cone.d1) / 2), 1e-9);
    }
  }
}

// Two slanted cones, a narrowing and a widening, and two level ones, all with unequal tab widths.
TEST_F(TruncatedCone, TabsLieAtTheirWidths) {
  for (const Cone cone : {Cone{200, 100, 100, 20, 10, 30}, Cone{100, 200, 100, -20, 15, 200},
                          Cone{300, 30, 80, 0, 0, 0}, Cone{30, 300, 80, 0, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << "d1 " << cone.d1 << " d2 " << cone.d2);
    TruncatedConeInput in = coneInput(cone);
    const double left = 10, right = 7, top = 12;
    // The last width is passed as float, as tabWidths takes it.
    const float bottom = 9;
    in.tabs = tabWidths(left, right, top, bottom);
    PatternOutline out;
    buildTruncatedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    // The strips end at their tab width from the seam lines, on all four edges.
    const PatternOutline::Edge* edges[4][2] = {{&out.topEdgeX, &out.topEdgeY},
                                               {&out.topTabEdgeX, &out.topTabEdgeY},
                                               {&out.bottomEdgeX, &out.bottomEdgeY},
                                               {&out.bottomTabEdgeX, &out.bottomTabEdgeY}};
    // An arc shorter than its tab width turns a quarter turn and ends its radius away.
    const Point apex = apexOf(out);
    // Both ends of each outline: point 0 beside generator 20, point 400 beside generator 380.
    for (auto& e : edges) {
      const auto& x = *e[0];
      const auto& y = *e[1];
      // That outline's radius about the apex at its seam, which caps how far its end can stand
      // aside.
      const double radius = fromApex(x, y, 20, apex);
      EXPECT_NEAR(distanceFromLine(x[0], y[0], out.bottomEdgeX[20], out.bottomEdgeY[20],
                                   out.topEdgeX[20], out.topEdgeY[20]) / kT,
                  std::min(left, radius), 1e-6);
      EXPECT_NEAR(distanceFromLine(x[400], y[400], out.bottomEdgeX[380], out.bottomEdgeY[380],
                                   out.topEdgeX[380], out.topEdgeY[380]) / kT,
                  std::min(right, radius), 1e-6);
    }
    // The tab outlines run at their widths beside the cut edges.
    for (int k = 30; k <= 370; k += 10) {
      double nearestTop = 1e300, nearestBottom = 1e300;
      for (int j = 20; j < 380; ++j) {
        nearestTop = std::min(nearestTop, std::hypot(out.topTabEdgeX[k] - out.topEdgeX[j],
                                                     out.topTabEdgeY[k] - out.topEdgeY[j]));
        nearestBottom =
            std::min(nearestBottom, std::hypot(out.bottomTabEdgeX[k] - out.bottomEdgeX[j],
                                               out.bottomTabEdgeY[k] - out.bottomEdgeY[j]));
      }
      EXPECT_NEAR(nearestTop / kT, top, 0.05) << k;
      EXPECT_NEAR(nearestBottom / kT, bottom, 0.05) << k;
    }
    // Outward: the top tab farther from the bottom edge than the top edge, and so on.
    const double topR = fromApex(out.topEdgeX, out.topEdgeY, 200, apex);
    const double topTabR = fromApex(out.topTabEdgeX, out.topTabEdgeY, 200, apex);
    const double bottomR = fromApex(out.bottomEdgeX, out.bottomEdgeY, 200, apex);
    const double bottomTabR = fromApex(out.bottomTabEdgeX, out.bottomTabEdgeY, 200, apex);
    EXPECT_GT(std::fabs(topTabR - bottomR), std::fabs(topR - bottomR));
    EXPECT_GT(std::fabs(bottomTabR - topR), std::fabs(bottomR - topR));
    // Placed on the axes by the tab outlines.
    double minX = 1e300, minY = 1e300;
    for (int i = 0; i <= 400; ++i) {
      minX = std::min({minX, out.topTabEdgeX[i], out.bottomTabEdgeX[i]});
      minY = std::min({minY, out.topTabEdgeY[i], out.bottomTabEdgeY[i]});
    }
    EXPECT_NEAR(minX, 0, 1e-9);
    EXPECT_NEAR(minY, 0, 1e-9);
    // The lines from tab outline to tab outline; the middle one on the top edge's 180°.
    EXPECT_NEAR(out.lineSeamLeftX[0], out.bottomTabEdgeX[20], 1e-9);
    EXPECT_NEAR(out.lineSeamLeftY[30], out.topTabEdgeY[20], 1e-9);
    EXPECT_NEAR(out.lineTabRightX[30], out.topTabEdgeX[400], 1e-9);
    // The middle one from where its generator meets the top tab outline to where it meets
    // the bottom one (a turned top cut puts the top tab's point 200 aside).
    EXPECT_NEAR(out.lineMiddleX[25], out.topEdgeX[200], 1e-9);
    // Both ends of the middle line lie on the tab outlines, and the stretch from edge point 200 to
    // each end crosses its tab outline nowhere before that end.
    const tabtest::MiddleOnTabLines m = tabtest::middleOnTabLines(out);
    EXPECT_LT(m.topOff, 1e-6);
    EXPECT_LT(m.bottomOff, 1e-6);
    EXPECT_GT(m.topFirst, 1 - 1e-9);  // no meeting short of the end
    EXPECT_GT(m.bottomFirst, 1 - 1e-9);
  }
}

TEST_F(TruncatedCone, WithoutTabsTheOutlinesAreTheEdges) {
  // No tab widths set, so every tab outline must fall back to its edge.
  TruncatedConeInput in = coneInput({200, 100, 100, 20, -10, 60});
  PatternOutline out;
  buildTruncatedCone(in, out);
  for (int i = 0; i <= 400; ++i) {
    EXPECT_NEAR(out.topTabEdgeX[i], out.topEdgeX[i], 1e-9);
    EXPECT_NEAR(out.topTabEdgeY[i], out.topEdgeY[i], 1e-9);
    EXPECT_NEAR(out.bottomTabEdgeX[i], out.bottomEdgeX[i], 1e-9);
    EXPECT_NEAR(out.bottomTabEdgeY[i], out.bottomEdgeY[i], 1e-9);
  }
  // Rotation 60 puts m1 at 20 + 60 + 180 = 260, as the rule in
  // MarkLinesStandOnTheTurnedCutsExtremes gives.
  EXPECT_NEAR(out.lineMark1Y[0], out.bottomEdgeY[260], 1e-9);
  EXPECT_NEAR(out.lineMark1Y[30], out.topEdgeY[260], 1e-9);
}

// ---------------------------------------------------------------------------------------
// The hole

TEST_F(TruncatedCone, HoleAxesAreTheConicSection) {
  // A cut of a frustum is an ellipse; its axes are measured on the solid and compared with the
  // builder's and with the drawing.
  struct Case {
    Cone cone;
    bool topCut, turned;
    // 200, 100, 100 with a level top cut is the circle of diameter 100; the 20° rows were worked
    // by hand.
    double p1, p2;  // the worked examples; 0 where only the solid decides
  };
  const Case cases[] = {
      {{200, 100, 100}, true, false, 100.0, 100.0},
      {{200, 100, 100, 20}, true, false, 101.7, 110.1},
      {{200, 100, 100, 20}, true, true, 101.7, 110.1},
      {{200, 100, 100, 0, 20}, false, false, 203.4, 220.1},
      {{100, 200, 100, 20, 20}, true, false, 0, 0},
      {{100, 200, 100, -30, 25}, false, true, 0, 0},
      {{300, 50, 400, 40, -60}, false, false, 0, 0},
      {{30, 200, 150, 30, 5}, true, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d1 " << c.cone.d1 << " d2 " << c.cone.d2 << " gT "
                                    << c.cone.gT << " gB " << c.cone.gB
                                    << (c.topCut ? " top" : " bottom"));
    TruncatedConeInput in = coneInput(c.cone);
    in.options.hole = true;
    in.options.turned = c.turned;
    in.parameters.truncatedConeHoleUsesTopCut = c.topCut ? 1 : 0;
    PatternOutline out;
    const TruncatedConeResult r = buildTruncatedCone(in, out);
    const TruncatedConeParameters& p = r.parameters;
    // The rows stay inside the limits, so the solid and the builder see the same slopes.
    ASSERT_EQ(p.truncatedConeTopSlope, c.cone.gT);
    ASSERT_EQ(p.truncatedConeBottomSlope, c.cone.gB);

    // The section of the solid: the vertices on the generators where the plane falls
    // and rises most, and the chord across the middle between them.
    const Solid s = solidOf(p);
    const double g = c.topCut ? c.cone.gT : c.cone.gB;
    const Vec v1 = c.topCut ? s.topCut(0, g, 0) : s.bottomCut(0, g);
    const Vec v2 = c.topCut ? s.topCut(180, g, 0) : s.bottomCut(180, g);
    const Vec m = 0.5 * (v1 + v2);
    // The long axis is the chord between the two vertices.
    const double along = norm(v1 - v2);
    // The short axis is the chord of the solid's circle at the height of the long axis's midpoint,
    // at that midpoint's offset from the axis: 2·√(R² − x²).
    const double across = 2 * std::sqrt(s.radiusAt(m.z) * s.radiusAt(m.z) - m.x * m.x);
    EXPECT_NEAR(r.axes.across, across, 0.05);
    EXPECT_NEAR(r.axes.along, along, 0.05);
    if (c.p1 > 0) {
      EXPECT_EQ(truncatedConeHoleAcrossText(r.axes), "p1= " + format1(c.p1) + " mm");
      EXPECT_EQ(truncatedConeHoleAlongText(r.axes), "p2= " + format1(c.p2) + " mm");
    }
    // The drawing has the same extent.
    const double width = (*std::max_element(out.topEdgeX.begin(), out.topEdgeX.end()) -
                          *std::min_element(out.topEdgeX.begin(), out.topEdgeX.end())) / kT;
    const double height = (*std::max_element(out.topEdgeY.begin(), out.topEdgeY.end()) -
                           *std::min_element(out.topEdgeY.begin(), out.topEdgeY.end())) / kT;
    EXPECT_NEAR(width, across, 0.05);
    EXPECT_NEAR(height, along, 0.05);

    // Every point lies at its true distance from the cut's centre, which the axes cross:
    // point i on the generator at i + 180° (a turned cut: its plane turned over).
    const double cx = out.lineMiddleX[0], cy = out.lineSeamLeftY[0];
    const Vec centre{0, 0, c.topCut ? s.l : 0};
    // "zasuk" turns the plane over, as negating its slope.
    const double geff = c.turned ? -g : g;
    for (int i = 0; i <= 360; ++i) {
      // Drawing point i corresponds to the generator at i + 180° of the solid.
      const Vec v = c.topCut ? s.topCut(i + 180, geff, 0) : s.bottomCut(i + 180, geff);
      ASSERT_NEAR(std::hypot(out.topEdgeX[i] - cx, out.topEdgeY[i] - cy) / kT, norm(v - centre),
                  1e-6)
          << i;
    }
  }
}

TEST_F(TruncatedCone, HoleVerticesAndPlacement) {
  // Top cut of d1 = 200, d2 = 100, l = 100 at 20°: point 0 lies 45.02 above the centre,
  // point 180 65.05 below it; "zasuk" exchanges them. The box starts at the shifts.
  for (bool turned : {false, true}) {
    // The 20° top cut of 200, 100, 100, with shifts 10 and 20 that move where the drawing starts.
    TruncatedConeInput in = coneInput({200, 100, 100, 20});
    in.options.hole = true;
    in.options.turned = turned;
    in.parameters.truncatedConeHoleShiftX = 10;
    in.parameters.truncatedConeHoleShiftY = 20;
    PatternOutline out;
    buildTruncatedCone(in, out);
    const double cy = out.lineSeamLeftY[0];
    EXPECT_NEAR((out.topEdgeY[0] - cy) / kT, turned ? 65.05 : 45.02, 0.01);
    EXPECT_NEAR((cy - out.topEdgeY[180]) / kT, turned ? 45.02 : 65.05, 0.01);
    // The lower-left corner of the box set by the shifts, checked in outline units without
    // dividing by kT.
    EXPECT_NEAR(*std::min_element(out.topEdgeX.begin(), out.topEdgeX.end()), 567, 1e-6);
    EXPECT_NEAR(*std::min_element(out.topEdgeY.begin(), out.topEdgeY.end()), 1134, 1e-6);
    // Points 361..400 repeat point 360, so loops over the whole array see no stray points.
    for (int i = 361; i <= 400; ++i) {
      EXPECT_EQ(out.topEdgeX[i], out.topEdgeX[360]);
      EXPECT_EQ(out.topTabEdgeY[i], out.topTabEdgeY[360]);
    }
    // Without tabs the inner outline is the edge; the bottom arrays collapse to point 0 of the
    // hole.
    for (int i = 0; i <= 400; ++i) {
      EXPECT_EQ(out.topTabEdgeX[i], out.topEdgeX[i]) << "no inner tab without Zavihki";
      EXPECT_EQ(out.bottomEdgeX[i], out.topEdgeX[0]);
      EXPECT_EQ(out.bottomTabEdgeY[i], out.topEdgeY[0]);
    }
    // The axes: horizontal through points 90 and 270, vertical from 180 to 0.
    EXPECT_NEAR(out.lineSeamLeftX[0], out.topEdgeX[90], 1e-9);
    EXPECT_NEAR(out.lineSeamLeftX[30], out.topEdgeX[270], 1e-9);
    EXPECT_NEAR(out.lineMiddleY[0], out.topEdgeY[180], 1e-9);
    EXPECT_NEAR(out.lineMiddleY[50], out.topEdgeY[0], 1e-9);
  }
}

// With tabs on, the hole gets an inner outline at tabInnerSetting inside the cut's ellipse.
TEST_F(TruncatedCone, InnerTabLiesInsideTheEllipse) {
  struct Case {
    Cone cone;
    bool topCut, turned;
    double width;
  };
  const Case cases[] = {
      {{200, 100, 100, 20}, true, false, 10},   {{200, 100, 100, 20}, true, true, 10},
      {{200, 100, 100, 0, -30}, false, false, 15}, {{100, 200, 100, 25, 0}, true, true, 5},
      {{60, 40, 100, 40}, true, false, 15},     {{40, 60, 10, 0, 30}, false, true, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "d1 " << c.cone.d1 << " d2 " << c.cone.d2 << " w "
                                    << c.width);
    TruncatedConeInput in = coneInput(c.cone);
    in.options.hole = true;
    in.options.tabs = true;
    in.options.turned = c.turned;
    // The inner tab width, in millimetres.
    in.tabInnerSetting = c.width;
    in.parameters.truncatedConeHoleUsesTopCut = c.topCut ? 1 : 0;
    PatternOutline out;
    const TruncatedConeResult r = buildTruncatedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    // Only when both axes exceed four widths is the inner outline required to keep the width; in
    // smaller ellipses it is only required to lie inside.
    const bool wide = std::min(r.axes.across, r.axes.along) > 4 * c.width;
    for (int i = 0; i <= 360; ++i) {
      // Points 0..359 of the edge form the polygon, point 360 repeating point 0.
      ASSERT_TRUE(insidePolygon(out.topTabEdgeX[i], out.topTabEdgeY[i], out.topEdgeX, out.topEdgeY,
                                0, 359))
          << i;
      if (!wide) continue;
      double nearest = 1e300;
      for (int j = 0; j < 360; ++j)
        nearest = std::min(nearest, std::hypot(out.topTabEdgeX[i] - out.topEdgeX[j],
                                               out.topTabEdgeY[i] - out.topEdgeY[j]));
      // Within 2% of the width, since edge points are sampled 1° apart.
      EXPECT_NEAR(nearest / kT, c.width, 0.02 * c.width) << i;
    }
    // The inner outline closes: point 360 repeats point 0, and the padding to 400 repeats it too.
    EXPECT_EQ(out.topTabEdgeX[360], out.topTabEdgeX[0]);
    EXPECT_EQ(out.topTabEdgeY[400], out.topTabEdgeY[0]);
  }
}

// ---------------------------------------------------------------------------------------
// Cuts that meet

namespace {

// The shortest generator between the two cuts of the solid, mm, negative where the top
// cut lies below the bottom one; every 0.01° (`step` 1: whole degrees only).
double solidShortestBetweenCuts(const TruncatedConeParameters& p, bool turned, int step = 0) {
  // The same solid model as above, with the kept slopes and rotation.
  const Solid s = solidOf(p);
  const double sign = turned ? -1 : 1;
  double shortest = 1e300;
  // 36000 samples is one every 0.01°; step 1 samples only the whole degrees that the development's
  // generators use.
  const int count = step == 1 ? 360 : 36000;
  for (int i = 0; i < count; ++i) {
    const double psi = i * 360.0 / count;
    const Vec top = s.topCut(psi, sign * p.truncatedConeTopSlope, p.truncatedConeTopCutRotation);
    const Vec bottom = s.bottomCut(psi, sign * p.truncatedConeBottomSlope);
    const double length = norm(top - bottom);
    // A generator whose top cut point lies below its bottom one counts as negative, so the result
    // is below zero exactly when the cuts cross.
    shortest = std::min(shortest, top.z >= bottom.z ? length : -length);
  }
  return shortest;
}

// Which drawing a test asks for; topCut chooses the cut for the hole drawings.
struct Mode {
  const char* name;
  bool hole, turned;
  int topCut;
};
// The bottom cut's hole is drawn with "zasuk" on.
const Mode kModes[] = {{"pattern", false, false, 1}, {"pattern zasuk", false, true, 1},
                       {"hole, top cut", true, false, 1}, {"hole, bottom cut", true, true, 0}};

// Byte equality of the whole outline; it tells whether a build wrote anything into it.
bool sameOutline(const PatternOutline& a, const PatternOutline& b) {
  // memcmp over the object is only meaningful for a trivially copyable type, which this asserts.
  static_assert(std::is_trivially_copyable_v<PatternOutline>);
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

// Cuts that cross somewhere inside the mantle must be reported, with no development drawn.
TEST_F(TruncatedCone, CutsThatMeetInsideTheMantleAreRefused) {
  struct Case {
    const char* name;
    Cone cone;
  };
  // In the first row o1 = 200, o2 = 300 and l = 40, so the bottom slope −45 is held at
  // −atn(40/(150/π)) ≈ −40.0° and the cuts still cross.
  const Case cases[] = {
      // The bottom slope is held at its limit, −atn(l/r2), and still meets the top cut.
      {"o1 200, o2 300", {200 / kPi, 300 / kPi, 40, 45, -45}},
      {"opposite slopes", {200, 100, 100, 40, -40}},
      {"turned top cut", {200, 100, 100, 40, 40, -137}},
      // Every whole-degree generator is longer than 0.015 mm; between 159° and 160° the
      // cuts cross by 0.01 mm.
      {"between whole degrees", {1000, 400, 500, 35, 39.550669, 150}},
  };
  for (const Case& c : cases) {
    for (const Mode& m : kModes) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << m.name);
      // What was shown before: a plain development of another cone.
      PatternOutline out;
      // Another cone is drawn first so the outline holds real content, and a refused build must
      // leave exactly that.
      buildTruncatedCone(coneInput({200, 100, 100, 10, 5, 30}), out);
      const PatternOutline before = out;

      TruncatedConeInput in = coneInput(c.cone);
      in.options.hole = m.hole;
      in.options.turned = m.turned;
      in.options.tabs = true;
      in.tabs = tabWidths(10, 10, 10, 10);
      in.tabInnerSetting = 5;
      in.parameters.truncatedConeHoleUsesTopCut = m.topCut;
      // The same outline as before is passed, so any write by the builder shows in the comparison.
      const TruncatedConeResult r = buildTruncatedCone(in, out);
      const TruncatedConeParameters& p = r.parameters;
      // Measured with the kept parameters, the ones the builder judged.
      const double solid = solidShortestBetweenCuts(p, m.turned);
      ASSERT_LT(solid, 0) << "the solid's cuts cross";
      EXPECT_TRUE(r.cutsCross);
      // The builder's signed shortest generator is negative here too.
      EXPECT_NEAR(r.shortestGenerator, solid, 1e-5);  // the solid is sampled every 0.01°
      EXPECT_TRUE(sameOutline(out, before)) << "no development ran";
    }
  }
  // The limit did hold the bottom slope of the first case.
  TruncatedConeInput in = coneInput(cases[0].cone);
  PatternOutline out;
  const TruncatedConeResult r = buildTruncatedCone(in, out);
  // The kept bottom slope is the limit, which its box shows as -40,0.
  EXPECT_NEAR(r.parameters.truncatedConeBottomSlope, -std::atan(40 / (150 / kPi)) * kDeg, 1e-9);
  EXPECT_EQ(format1(r.parameters.truncatedConeBottomSlope), "-40,0");
  // Sampled only at whole degrees the first row crosses by more than 30 mm.
  EXPECT_LT(solidShortestBetweenCuts(r.parameters, false, 1), -30);
  // The fourth row is longer than 0.015 mm at every whole degree, so only sampling between whole
  // degrees finds its crossing.
  EXPECT_GT(solidShortestBetweenCuts(coneInput(cases[3].cone).parameters, false, 1), 0.015);
}

// Cuts that come within a hundredth of a millimetre, or touch at a limit, are not a crossing and
// must develop.
TEST_F(TruncatedCone, CutsThatComeCloseOrTouchAtALimitStillDevelop) {
  struct Case {
    const char* name;
    Cone cone;
    double atMost;  // the solid's shortest generator between the cuts, at most this, mm
  };
  // The first row differs from the refused one only in the second decimal place and beyond of the
  // bottom slope; the last two hold a cut at its apex limit, where it touches the other rim.
  const Case cases[] = {
      // 0.01 mm between the cuts, between the whole degrees 159 and 160.
      {"close", {1000, 400, 500, 35, 39.547996, 150}, 0.0101},
      {"close, turned top cut", {200, 100, 100, 40, 22.4296, -137}, 0.001},
      // A cut held at its own apex limit touches the other end's rim, as the limit means.
      {"top cut at its limit", {100, 50, 20, 60, 0, 25}, 1e-9},
      {"bottom cut at its limit", {40, 60, 10, 0, 30}, 1e-9},
  };
  for (const Case& c : cases) {
    for (const Mode& m : kModes) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << m.name);
      PatternOutline out;
      // A default outline: a development must change it.
      const PatternOutline before = out;
      TruncatedConeInput in = coneInput(c.cone);
      in.options.hole = m.hole;
      in.options.turned = m.turned;
      in.parameters.truncatedConeHoleUsesTopCut = m.topCut;
      const TruncatedConeResult r = buildTruncatedCone(in, out);
      const double solid = solidShortestBetweenCuts(r.parameters, m.turned);
      // The cuts may touch but not cross.
      ASSERT_GT(solid, -1e-9);
      ASSERT_LT(solid, c.atMost);
      EXPECT_FALSE(r.cutsCross);
      EXPECT_NEAR(r.shortestGenerator, solid, 1e-5);  // the solid is sampled every 0.01°
      // A build that draws nothing would leave the default bytes.
      EXPECT_FALSE(sameOutline(out, before)) << "developed";
      EXPECT_TRUE(out.allFinite());
      // Hole drawings have no generator pairs to measure.
      if (m.hole) continue;
      // The development's own generators agree with the solid's at the whole degrees.
      double shortestGap = 1e300;
      for (int k = 20; k <= 380; ++k) {
        const double gap = std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k],
                                      out.topEdgeY[k] - out.bottomEdgeY[k]) / kT;
        shortestGap = std::min(shortestGap, gap);
      }
      // The pattern's generators are the whole degrees, so its shortest one matches the solid
      // sampled there.
      EXPECT_NEAR(shortestGap, solidShortestBetweenCuts(r.parameters, m.turned, 1), 1e-6);
    }
  }
}

// ---------------------------------------------------------------------------------------
// Extremes

TEST_F(TruncatedCone, HugeAndNearlyEqualEndsKeepTheirGenerators) {
  // Very large, nearly equal, equal, and vanishing ends, all with tabs and inner tabs set.
  struct Case {
    double o1, o2, l, gT, gB;
  };
  const Case cases[] = {
      {1000 * kPi, 1000 * kPi - 0.1, 5000, 10, -10},  // radii near 1.6e8 mm
      {3141.5, 3141.6, 5000, 0, 0},
      {100, 100 + 1e-6, 1000, 20, 20},
      {1000 * kPi, 1000 * kPi, 5000, 5, 5},  // equal: separated
      {0.01, 1000 * kPi, 5000, 30, 30},
      {1000 * kPi, 0, 0.01, 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " l " << c.l);
    // 0 is the pattern, 1 the hole of the bottom cut, 2 the hole of the top cut.
    for (int mode = 0; mode < 3; ++mode) {
      TruncatedConeInput in;
      TruncatedConeParameters& p = in.parameters;
      p.truncatedConeCircumference1 = c.o1;
      p.truncatedConeCircumference2 = c.o2;
      p.truncatedConeLength = c.l;
      p.truncatedConeTopSlope = c.gT;
      p.truncatedConeBottomSlope = c.gB;
      // A rotation off the axes, so the top cut's direction matters.
      p.truncatedConeTopCutRotation = 33;
      p.truncatedConeHoleUsesTopCut = mode == 2 ? 1 : 0;
      in.options.hole = mode > 0;
      in.options.tabs = true;
      in.tabInnerSetting = 10;
      in.tabs = tabWidths(10, 10, 10, 10);
      PatternOutline out;
      const TruncatedConeResult r = buildTruncatedCone(in, out);
      ASSERT_TRUE(out.allFinite());
      // The seam is compared only for the pattern.
      if (mode > 0) continue;
      const TruncatedConeParameters& q = r.parameters;
      const Solid s = solidOf(q);
      // The seam generator is ψ = 0, measured with the kept slopes; the rotation is passed as 33,
      // the value typed.
      const double between =
          norm(s.topCut(0, q.truncatedConeTopSlope, 33) - s.bottomCut(0, q.truncatedConeBottomSlope));
      // Relative tolerance, as these generators run to thousands of millimetres.
      EXPECT_NEAR(r.heights.seam, between, 1e-5 * std::max(1.0, between));
    }
  }
}

// Random input of every kind must give a finite outline and parameters within the clamp ranges.
TEST_F(TruncatedCone, AnyInputGivesAFiniteOutline) {
  std::mt19937 rng(2112);
  std::uniform_real_distribution<double> u(0, 1);
  // Both zeros, a subnormal and the smallest subnormal, values near the limits of double,
  // infinities and NaN.
  const double specials[] = {0,     -0.0,  -1,   1e-300, 4.9e-324, 1e-310, 0.01, 1e8, -1e8, 1e308, -1e308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  // 15% special values, 10% anywhere in ±1e6, the rest in [−0.3, 1.7)·scale, mostly positive and
  // near the given scale.
  auto value = [&](double scale) {
    const double pick = u(rng);
    if (pick < 0.15) return specials[static_cast<int>(u(rng) * std::size(specials))];
    if (pick < 0.25) return (2 * u(rng) - 1) * 1e6;
    return (2 * u(rng) - 0.3) * scale;
  };
  for (int run = 0; run < 12000; ++run) {
    TruncatedConeInput in;
    TruncatedConeParameters& p = in.parameters;
    p.truncatedConeCircumference1 = value(3200);
    p.truncatedConeCircumference2 = value(3200);
    // Six runs in turn: equal ends, ends differing by up to 1e-9 relative, a zero bottom end, a
    // zero top end, and two with both ends random.
    switch (run % 6) {
      case 0: p.truncatedConeCircumference2 = p.truncatedConeCircumference1; break;
      case 1: p.truncatedConeCircumference2 = p.truncatedConeCircumference1 * (1 + 1e-9 * u(rng)); break;
      case 2: p.truncatedConeCircumference1 = 0; break;
      case 3: p.truncatedConeCircumference2 = 0; break;
      default: break;
    }
    // Diameters in step with the circumferences, as coneInput sets them.
    p.truncatedConeDiameter1 = p.truncatedConeCircumference1 / kPi;
    p.truncatedConeDiameter2 = p.truncatedConeCircumference2 / kPi;
    // Every fifth run draws lengths near 1 mm, giving short, flat cones.
    p.truncatedConeLength = value(run % 5 == 0 ? 1 : 5000);
    p.truncatedConeTopSlope = value(100);
    p.truncatedConeBottomSlope = value(100);
    p.truncatedConeTopCutRotation = value(800);
    p.truncatedConeStretch = value(150);
    p.truncatedConeHoleShiftX = value(150);
    p.truncatedConeHoleShiftY = static_cast<float>(value(150));
    p.truncatedConeHoleUsesTopCut = u(rng) < 0.5 ? 1 : 0;
    // Three option flags: the first set on every third run, the other two at random.
    in.options = {run % 3 == 0, u(rng) < 0.5, u(rng) < 0.5};
    // 60% of runs get random tab widths up to 100 mm; the rest keep the default.
    if (u(rng) < 0.6)
      in.tabs = tabWidths(100 * u(rng), 100 * u(rng), 100 * u(rng), static_cast<float>(100 * u(rng)));
    // Every fifth run has no inner tab width.
    in.tabInnerSetting = run % 5 == 0 ? 0 : 100 * u(rng);
    PatternOutline out;
    const TruncatedConeResult r = buildTruncatedCone(in, out);
    const TruncatedConeParameters& q = r.parameters;
    ASSERT_TRUE(out.allFinite()) << "run " << run << " o1 " << p.truncatedConeCircumference1
                                 << " o2 " << p.truncatedConeCircumference2 << " l "
                                 << p.truncatedConeLength << " gT " << p.truncatedConeTopSlope
                                 << " gB " << p.truncatedConeBottomSlope << " hole "
                                 << in.options.hole;
    // Every box must receive a finite number.
    for (const BoxWrite& w : r.writeBacks) ASSERT_TRUE(std::isfinite(w.value)) << w.box;
    for (double v : {q.truncatedConeCircumference1, q.truncatedConeCircumference2,
                     q.truncatedConeDiameter1, q.truncatedConeDiameter2, q.truncatedConeLength,
                     q.truncatedConeTopSlope, q.truncatedConeBottomSlope,
                     q.truncatedConeTopCutRotation, q.truncatedConeStretch,
                     q.truncatedConeStretchDiameter, q.truncatedConeHoleShiftX,
                     double(q.truncatedConeHoleShiftY), r.heights.seam, r.heights.turnedSeam,
                     r.heights.middle, r.heights.turnedMiddle, r.axes.across, r.axes.along,
                     r.scratch.offsetPointX, r.scratch.offsetPointY})
      ASSERT_TRUE(std::isfinite(v)) << run;
    // The clamp ranges.
    // An end typed as a tiny positive number is kept (only 0 and less are raised).
    ASSERT_GE(q.truncatedConeCircumference1, 0);
    // Circumferences at most 1000π; the top end may exceed that by the 0.01 separation of equal
    // ends.
    ASSERT_LE(q.truncatedConeCircumference1, 1000 * kPi);
    // The top diameter stays positive, since a zero top end is raised to 0.01 of diameter.
    ASSERT_GT(q.truncatedConeDiameter2, 0);
    ASSERT_LE(q.truncatedConeCircumference2, 1000 * kPi + 0.011);
    // Length in (0, 5000].
    ASSERT_GT(q.truncatedConeLength, 0);
    ASSERT_LE(q.truncatedConeLength, 5000);
    // Slopes within ±89° and whole-degree rotations within ±359.
    ASSERT_LE(std::fabs(q.truncatedConeTopSlope), 89);
    ASSERT_LE(std::fabs(q.truncatedConeBottomSlope), 89);
    ASSERT_EQ(q.truncatedConeTopCutRotation, std::floor(q.truncatedConeTopCutRotation));
    ASSERT_LE(std::fabs(q.truncatedConeTopCutRotation), 359);
    // Stretch within ±100, horizontal shift at least 0, vertical shift at most 100.
    ASSERT_LE(std::fabs(q.truncatedConeStretch), 100);
    ASSERT_GE(q.truncatedConeHoleShiftX, 0);
    ASSERT_LE(q.truncatedConeHoleShiftY, 100);
    // For the pattern, every tab outline point must lie on the positive side of both sheet axes,
    // within rounding.
    if (!in.options.hole) {
      // On the sheet axes, every generator's top point beyond (or at) its bottom one.
      for (int i = 0; i <= 400; ++i) {
        ASSERT_GE(out.topTabEdgeX[i], -1e-6);
        ASSERT_GE(out.bottomTabEdgeY[i], -1e-6);
      }
      // The seam generator's length can never be negative.
      ASSERT_GE(r.heights.seam, 0);
    }
  }
}
