#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "cone_test_support.h"
#include "geometry/cone_toolkit.h"
#include "geometry/geometry_routines.h"
#include "tab_test_support.h"

using namespace durazid;
using namespace durazid::conetest;

namespace {

struct Frustum {
  double o1, o2, l;
};

// Both orientations, steep and flat, a cone to a point at either end.
const Frustum kFrustums[] = {
    {100 * kPi, 200 * kPi, 100}, {200 * kPi, 100 * kPi, 100}, {300, 1000, 20},
    {1000, 300, 20},             {0, 600, 400},               {600, 0, 400},
    {50, 51, 2000},              {3141.5, 3141.6, 5000},      {10, 3000, 1}};

}  // namespace

// ---------------------------------------------------------------------------------------
// The sector

TEST(ConeSector, RadiiAndAngleAgainstTheSolidCone) {
  for (const Frustum& f : kFrustums) {
    SCOPED_TRACE(testing::Message() << "o1 " << f.o1 << " o2 " << f.o2 << " l " << f.l);
    const ConeSector c = coneSector(f.o1, f.o2, f.l, kPi);
    const double r1 = f.o1 / 2 / kPi, r2 = f.o2 / 2 / kPi;
    // The mantle between the circles, from the solid: radii differ by |r2 − r1| over l.
    EXPECT_NEAR(c.slant, std::hypot(r2 - r1, f.l), 1e-12 * c.slant);
    // One sign for the angle and both radii: Δ's.
    const double sign = f.o2 > f.o1 ? 1 : -1;
    EXPECT_GT(c.angle * sign, 0);
    EXPECT_GE(c.radius1 * sign, 0);
    EXPECT_GE(c.radius2 * sign, 0);
    EXPECT_EQ(c.radius1 != 0, f.o1 != 0);
    EXPECT_EQ(c.radius2 != 0, f.o2 != 0);
    // The two circles lie s apart on the mantle, the top one farther out (signed).
    EXPECT_NEAR(c.radius2 - c.radius1, c.slant, 1e-9 * std::max(1.0, std::fabs(c.radius2)));
    // Each arc of the sector is as long as its circle.
    EXPECT_NEAR(c.radius1 * c.angle, f.o1, 1e-9 * std::max(1.0, f.o1));
    EXPECT_NEAR(c.radius2 * c.angle, f.o2, 1e-9 * std::max(1.0, f.o2));
    // Apex distances: the generator is the hypotenuse over the axis and the end radius;
    // the two end planes lie l apart on the same side of the apex.
    EXPECT_NEAR(std::hypot(c.height1, r1), std::fabs(c.radius1),
                1e-9 * std::max(1.0, std::fabs(c.radius1)));
    EXPECT_NEAR(std::hypot(c.height2, r2), std::fabs(c.radius2),
                1e-9 * std::max(1.0, std::fabs(c.radius2)));
    EXPECT_NEAR(std::fabs(c.height2 - c.height1), f.l, 1e-9 * std::max(1.0, c.height2));
    EXPECT_EQ(c.height2 > c.height1, f.o2 > f.o1);
  }
}

TEST(ConeSector, KnownReducer) {
  const ConeSector c = coneSector(100 * kPi, 200 * kPi, 100, kPi);
  EXPECT_NEAR(c.slant, std::sqrt(50.0 * 50 + 100 * 100), 1e-12);
  EXPECT_NEAR(c.slant, 111.803, 5e-4);
  EXPECT_NEAR(c.angle, 2.80993, 5e-6);
  EXPECT_NEAR(c.radius1, 111.803, 5e-4);
  EXPECT_NEAR(c.radius2, 223.607, 5e-4);
  EXPECT_NEAR(c.height1, 100, 1e-12);
  EXPECT_NEAR(c.height2, 200, 1e-12);
  const ConeSector t = coneSector(200 * kPi, 100 * kPi, 100, kPi);
  EXPECT_NEAR(t.radius1, -223.607, 5e-4);
  EXPECT_NEAR(t.radius2, -111.803, 5e-4);
  EXPECT_NEAR(t.angle, -2.80993, 5e-6);
}

TEST(ConeSector, StretchRadiusLengthensEveryArcByTheStretch) {
  for (const Frustum& f : kFrustums) {
    for (double st : {-10.0, 0.0, 37.5, 100.0}) {
      const ConeSector c = coneSector(f.o1, f.o2, f.l, kPi);
      const double rs = stretchRadius(st, c);
      EXPECT_NEAR((c.radius1 + rs) * c.angle, f.o1 + st, 1e-9 * std::max(1.0, f.o1));
      EXPECT_NEAR((c.radius2 + rs) * c.angle, f.o2 + st, 1e-9 * std::max(1.0, f.o2));
    }
  }
}

TEST(ConeSector, ApexRules) {
  struct Case {
    double radius, delta, clamped;
  };
  const Case clamp[] = {{-5, 1, 0},  {5, 1, 5},   {0, 1, 0},       {5, -1, 0},
                        {-5, -1, -5}, {-1e-300, 1, 0}, {1e9, -0.01, 0}};
  for (const Case& c : clamp)
    EXPECT_EQ(clampAtApex(c.radius, c.delta), c.clamped) << c.radius << " " << c.delta;

  struct Nudge {
    double radius, offset, nudged;
  };
  const Nudge nudge[] = {{0, 0, 0.001},  {0, 10, 0.001},   {-10, 10, -9.999},
                         {10, -10, 10.001}, {5, 10, 5},      {-5, -10, -5},
                         {-3, 10, -3}};
  for (const Nudge& n : nudge) {
    double r = n.radius;
    nudgeOffApex(r, n.offset);
    EXPECT_DOUBLE_EQ(r, n.nudged) << n.radius << " " << n.offset;
  }

  struct Tab {
    double radius, offset, delta, tab;
  };
  const Tab tab[] = {
      {100, 10, 1, 110},     {100, -10, 1, 90},      {5, -10, 1, 0.001},
      {10, -10, 1, 0.001},   {-100, 10, -1, -90},    {-5, 10, -1, -0.001},
      {-100, -10, -1, -110}, {0.001, 10, -1, -0.001}, {0.001, -5, 1, 0.001}};
  for (const Tab& t : tab)
    EXPECT_DOUBLE_EQ(tabRadius(t.radius, t.offset, t.delta), t.tab)
        << t.radius << " " << t.offset << " " << t.delta;
}

// ---------------------------------------------------------------------------------------
// Arcs

TEST(ConeArcs, ArcIsAsLongAsItsCircleAndOnItsRadius) {
  const TabWidths none;
  for (const Frustum& f : kFrustums) {
    const ConeSector c = coneSector(f.o1, f.o2, f.l, kPi);
    for (double R : {c.radius1, c.radius2}) {
      if (R == 0) continue;
      SCOPED_TRACE(testing::Message() << "o1 " << f.o1 << " o2 " << f.o2 << " R " << R);
      PatternOutline::Edge x{}, y{};
      fillArc(x, y, 0, 400, R, c.angle, none, kPi);
      const double len = polylineLength(x, y, 20, 380);
      EXPECT_NEAR(len, std::fabs(R * c.angle), 1e-4 * std::fabs(R * c.angle));
      for (int i = 0; i <= 400; ++i)
        ASSERT_NEAR(std::hypot(x[i], y[i]), std::fabs(R), 1e-12 * std::fabs(R)) << i;
      // One turn direction, the seam at the left (x runs left to right while the sector
      // is at most a half turn), the middle generator on the y axis, and the arc on the
      // side of the apex that its sign says.
      for (int i = 20; i < 380; ++i) {
        const double a0 = std::atan2(x[i] / R, y[i] / R);
        const double a1 = std::atan2(x[i + 1] / R, y[i + 1] / R);
        ASSERT_NEAR(a1 - a0, c.angle / 360, 1e-9) << i;  // the polar angle φ itself
        if (std::fabs(c.angle) <= kPi) {
          ASSERT_LT(x[i], x[i + 1]) << i;
        }
      }
      EXPECT_NEAR(x[200], 0, 1e-12 * std::fabs(R));
      EXPECT_EQ(y[200] > 0, R > 0);
      EXPECT_NEAR(x[20], -x[380], 1e-9 * std::fabs(R));
      EXPECT_NEAR(y[20], y[380], 1e-9 * std::fabs(R));
      // Without tabs the strips collapse onto the seam points.
      for (int i = 0; i <= 20; ++i) {
        EXPECT_EQ(x[i], x[20]);
        EXPECT_EQ(y[400 - i], y[380]);
      }
    }
  }
}

TEST(ConeArcs, TabStripsEndTheirWidthFromTheSeamLine) {
  struct Case {
    double radius, angle, left, right;
  };
  const Case cases[] = {{223.6, 2.81, 10, 10},  {-111.8, -2.81, 10, 25}, {111.8, 2.81, 0, 7},
                        {5000, 0.05, 12.5, 3},   {-40, -0.7, 30, 39.5},   {1e8, 3e-6, 10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "R " << c.radius << " θ " << c.angle);
    const TabWidths tabs = tabWidths(c.left, c.right, 0, 0);
    PatternOutline::Edge x{}, y{};
    fillArc(x, y, 0, 400, c.radius, c.angle, tabs, kPi);
    const double tol = 1e-5 * std::max(1.0, c.left + c.right) + 1e-12 * std::fabs(c.radius);
    // Seam lines through the apex and the seam points.
    EXPECT_NEAR(distanceFromLine(x[0], y[0], 0, 0, x[20], y[20]), c.left, tol);
    EXPECT_NEAR(distanceFromLine(x[400], y[400], 0, 0, x[380], y[380]), c.right, tol);
    // Outside the sector: beyond the left seam to the left, beyond the right to the right.
    if (c.left > 0) {
      EXPECT_LT(x[0], x[20]);
    }
    if (c.right > 0) {
      EXPECT_GT(x[400], x[380]);
    }
    // 20 equal angle steps on the same radius.
    for (int i = 0; i < 20; ++i) {
      EXPECT_NEAR(std::hypot(x[i], y[i]), std::fabs(c.radius), 1e-12 * std::fabs(c.radius));
      EXPECT_NEAR(std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]),
                  std::hypot(x[1] - x[0], y[1] - y[0]), 1e-9 * std::max(1.0, c.left));
    }
  }
}

TEST(ConeArcs, EachArcUsesItsOwnRadiusSoTabEndsLineUp) {
  // Four arcs of one sector: the ends of all of them lie on one line parallel to the seam.
  const ConeSector c = coneSector(200 * kPi, 100 * kPi, 100, kPi);
  const TabWidths tabs = tabWidths(10, 15, 8, 6);
  const double radii[] = {c.radius2, c.radius2 + 8, c.radius1, c.radius1 - 6};
  for (double R : radii) {
    PatternOutline::Edge x{}, y{};
    fillArc(x, y, 0, 400, R, c.angle, tabs, kPi);
    PatternOutline::Edge sx{}, sy{};
    fillArc(sx, sy, 20, 20, c.radius1, c.angle, tabs, kPi);  // a point of the seam line
    EXPECT_NEAR(distanceFromLine(x[0], y[0], 0, 0, sx[20], sy[20]), 10, 1e-5) << R;
    EXPECT_NEAR(distanceFromLine(x[400], y[400], 0, 0, -sx[20], sy[20]), 15, 1e-5) << R;
  }
}

TEST(ConeArcs, TabWiderThanTheRadiusTurnsAQuarter) {
  for (double R : {3.0, -3.0, 0.001}) {
    const TabWidths tabs = tabWidths(10, 50, 0, 0);
    PatternOutline::Edge x{}, y{};
    fillArc(x, y, 0, 400, R, R > 0 ? 1.0 : -1.0, tabs, kPi);
    const double dot0 = (x[0] * x[20] + y[0] * y[20]) / (R * R);
    const double dot400 = (x[400] * x[380] + y[400] * y[380]) / (R * R);
    EXPECT_NEAR(dot0, 0, 1e-6) << R;  // at right angles to the seam generator
    EXPECT_NEAR(dot400, 0, 1e-6) << R;
    EXPECT_LT(x[0], x[20]);
    EXPECT_GT(x[400], x[380]);
  }
}

TEST(ConeArcs, SeamStripsKeepTheCutCurve) {
  PatternOutline::Edge x{}, y{};
  for (int i = 21; i < 380; ++i) {
    x[i] = 1000 + i;
    y[i] = -7;
  }
  const TabWidths tabs = tabWidths(10, 10, 0, 0);
  fillSeamStrips(x, y, 300, 1.2, tabs, kPi);
  for (int i = 21; i < 380; ++i) {
    EXPECT_EQ(x[i], 1000 + i);
    EXPECT_EQ(y[i], -7);
  }
  EXPECT_NEAR(x[20], 300 * std::sin(-0.6), 1e-12);
  EXPECT_NEAR(y[380], 300 * std::cos(0.6), 1e-12);
  EXPECT_NEAR(distanceFromLine(x[0], y[0], 0, 0, x[20], y[20]), 10, 1e-5);
}

TEST(ConeArcs, OffsetCurveLiesItsDistanceOutsideBothArcs) {
  for (double sign : {1.0, -1.0}) {
    const ConeSector c = coneSector(sign > 0 ? 300 : 700, sign > 0 ? 700 : 300, 150, kPi);
    const TabWidths none;
    PatternOutline::Edge tx{}, ty{}, bx{}, by{}, otx{}, oty{}, obx{}, oby{};
    fillArc(tx, ty, 0, 400, c.radius2, c.angle, none, kPi);
    fillArc(bx, by, 0, 400, c.radius1, c.angle, none, kPi);
    DevelopmentScratch s;
    offsetCurveInterior(s, tx, ty, otx, oty, 0, 12);
    offsetCurveInterior(s, bx, by, obx, oby, 1, 12);
    for (int i = 21; i <= 379; ++i) {
      // The top tab beyond the top edge (away from the bottom one), the bottom tab below.
      // Signed radii: the top tab at R2 + w, the bottom tab at R1 − w, in either turn.
      EXPECT_NEAR(std::hypot(otx[i], oty[i]), std::fabs(c.radius2 + 12), 1e-4) << i;
      EXPECT_NEAR(std::hypot(obx[i], oby[i]), std::fabs(c.radius1 - 12), 1e-4) << i;
      EXPECT_LT(oby[i], by[i] + 1e-9) << i;
      EXPECT_GT(oty[i], ty[i] - 1e-9) << i;
    }
    EXPECT_EQ(otx[20], 0);  // outside 21..379 nothing is written
    EXPECT_EQ(otx[380], 0);
  }
}

// ---------------------------------------------------------------------------------------
// Placing a pattern and its lines

namespace {

// A reducer-like sector with all four arcs, in millimetres.
PatternOutline sectorOutline(double o1, double o2, double l, const TabWidths& tabs) {
  const ConeSector c = coneSector(o1, o2, l, kPi);
  PatternOutline o;
  double r2 = c.radius2, r1 = c.radius1;
  nudgeOffApex(r2, tabs.tabWidthTop);
  nudgeOffApex(r1, -tabs.tabWidthBottom);
  fillArc(o.topEdgeX, o.topEdgeY, 0, 400, r2, c.angle, tabs, kPi);
  fillArc(o.topTabEdgeX, o.topTabEdgeY, 0, 400, r2 + tabs.tabWidthTop, c.angle, tabs, kPi);
  fillArc(o.bottomEdgeX, o.bottomEdgeY, 0, 400, r1, c.angle, tabs, kPi);
  fillArc(o.bottomTabEdgeX, o.bottomTabEdgeY, 0, 400, r1 - tabs.tabWidthBottom, c.angle, tabs,
          kPi);
  return o;
}

}  // namespace

TEST(ConePlacement, TabOutlinesTouchBothAxesAndShapeIsKept) {
  const TabWidths tabSets[] = {TabWidths{}, tabWidths(10, 10, 10, 10), tabWidths(0, 30, 5, 0)};
  for (const Frustum& f : kFrustums) {
    for (const TabWidths& tabs : tabSets) {
      SCOPED_TRACE(testing::Message() << "o1 " << f.o1 << " o2 " << f.o2 << " tabs "
                                      << tabs.tabWidthLeft);
      PatternOutline o = sectorOutline(f.o1, f.o2, f.l, tabs);
      const PatternOutline mm = o;
      const PlacedMinimum m = placePattern(o);
      double minX = std::numeric_limits<double>::infinity(), minY = minX;
      for (int i = 0; i <= 400; ++i) {
        minX = std::min({minX, o.topTabEdgeX[i], o.bottomTabEdgeX[i]});
        minY = std::min({minY, o.topTabEdgeY[i], o.bottomTabEdgeY[i]});
      }
      EXPECT_EQ(minX, 0);
      EXPECT_EQ(minY, 0);
      // A translation and the scale, the same for every polyline; the edges themselves
      // stay inside the box of the tab outlines.
      const double tol = 1e-9 * std::max(1.0, std::fabs(m.y));
      for (int i = 0; i <= 400; i += 7) {
        ASSERT_NEAR(o.topEdgeX[i] / kT + m.x, mm.topEdgeX[i], tol);
        ASSERT_NEAR(o.topEdgeY[i] / kT + m.y, mm.topEdgeY[i], tol);
        ASSERT_NEAR(o.bottomEdgeX[i] / kT + m.x, mm.bottomEdgeX[i], tol);
        ASSERT_NEAR(o.bottomTabEdgeY[i] / kT + m.y, mm.bottomTabEdgeY[i], tol);
        ASSERT_GE(o.topEdgeY[i], -1e-6);
        ASSERT_GE(o.bottomEdgeX[i], -1e-6);
      }
      EXPECT_TRUE(o.allFinite());
    }
  }
}

TEST(ConePlacement, LinesJoinTheTabOutlines) {
  const TabWidths tabs = tabWidths(10, 12, 8, 6);
  PatternOutline o = sectorOutline(200 * kPi, 100 * kPi, 100, tabs);
  placePattern(o);
  fillPatternLines(o);
  struct Line {
    const PatternOutline::Line *x, *y;
    int index;
  };
  const Line lines[] = {{&o.lineTabLeftX, &o.lineTabLeftY, 0},
                        {&o.lineSeamLeftX, &o.lineSeamLeftY, 20},
                        {&o.lineSeamRightX, &o.lineSeamRightY, 380},
                        {&o.lineTabRightX, &o.lineTabRightY, 400}};
  for (const Line& l : lines) {
    SCOPED_TRACE(l.index);
    EXPECT_DOUBLE_EQ((*l.x)[0], o.bottomTabEdgeX[l.index]);
    EXPECT_DOUBLE_EQ((*l.y)[0], o.bottomTabEdgeY[l.index]);
    EXPECT_NEAR((*l.x)[30], o.topTabEdgeX[l.index], 1e-9);
    EXPECT_NEAR((*l.y)[30], o.topTabEdgeY[l.index], 1e-9);
    // Evenly spaced on the straight segment, which passes through both edges' points.
    for (int j = 1; j < 30; ++j)
      EXPECT_NEAR(std::hypot((*l.x)[j] - (*l.x)[j - 1], (*l.y)[j] - (*l.y)[j - 1]),
                  std::hypot((*l.x)[1] - (*l.x)[0], (*l.y)[1] - (*l.y)[0]), 1e-8);
    EXPECT_NEAR(distanceFromLine(o.topEdgeX[l.index], o.topEdgeY[l.index], (*l.x)[0],
                                 (*l.y)[0], (*l.x)[30], (*l.y)[30]),
                0, 1e-3);  // arcSin is single precision
  }
  // The tab-end lines run parallel to the seam lines, the tab width apart.
  EXPECT_NEAR(distanceFromLine(o.lineTabLeftX[0], o.lineTabLeftY[0], o.lineSeamLeftX[0],
                               o.lineSeamLeftY[0], o.lineSeamLeftX[30], o.lineSeamLeftY[30]),
              10 * kT, 1e-3);
  EXPECT_NEAR(distanceFromLine(o.lineTabLeftX[30], o.lineTabLeftY[30], o.lineSeamLeftX[0],
                               o.lineSeamLeftY[0], o.lineSeamLeftX[30], o.lineSeamLeftY[30]),
              10 * kT, 1e-3);
  EXPECT_NEAR(distanceFromLine(o.lineTabRightX[30], o.lineTabRightY[30], o.lineSeamRightX[0],
                               o.lineSeamRightY[0], o.lineSeamRightX[30], o.lineSeamRightY[30]),
              12 * kT, 1e-3);
  // The middle line stands on the 180° generator, from the top tab down to the bottom tab.
  for (int j = 0; j <= 50; ++j) EXPECT_EQ(o.lineMiddleX[j], o.topEdgeX[200]);
  EXPECT_EQ(o.lineMiddleY[0], o.topTabEdgeY[200]);
  EXPECT_NEAR(o.lineMiddleY[50], o.bottomTabEdgeY[200], 1e-9);
  EXPECT_GT(o.lineMiddleY[0], o.lineMiddleY[50]);
}

TEST(ConePlacement, DegenerateSectorsStayFinite) {
  const Frustum cases[] = {{0, 1e-9, 1},      {0, 0.01, 5000},  {3141.59, 3141.6, 5000},
                           {1e-9, 0, 1},      {0, 3141.6, 1e-9}, {5, 5.01, 1}};
  const TabWidths tabSets[] = {TabWidths{}, tabWidths(100, 100, 100, 100)};
  for (const Frustum& f : cases) {
    for (const TabWidths& tabs : tabSets) {
      PatternOutline o = sectorOutline(f.o1, f.o2, f.l, tabs);
      placePattern(o);
      fillPatternLines(o);
      EXPECT_TRUE(o.allFinite()) << f.o1 << " " << f.o2 << " " << f.l;
    }
  }
  // An arc left at the apex itself: no tab divides, a tab gives a quarter turn of nothing.
  for (const TabWidths& tabs : tabSets) {
    PatternOutline::Edge x{}, y{};
    fillArc(x, y, 0, 400, 0, 1.5, tabs, kPi);
    for (int i = 0; i <= 400; ++i) {
      ASSERT_EQ(x[i], 0) << i;
      ASSERT_EQ(y[i], 0) << i;
    }
    for (int i : {0, 20, 200, 380, 400})
      EXPECT_TRUE(std::isfinite(arcAngle(i, 0, 1.5, tabs, kPi))) << i;
  }
}

// ---------------------------------------------------------------------------------------
// Finishing a hole

namespace {

// An ellipse with semi-axes a (x) and b (y) about (cx, cy), clockwise from the top as
// the cone holes run (point 0 at the top, point 90 at the right), in millimetres.
void ellipseHole(PatternOutline& o, double a, double b, double cx, double cy, bool mirrored) {
  for (int i = 0; i <= 360; ++i) {
    const double psi = i * kPi / 180;
    o.topEdgeX[i] = cx + a * std::sin(psi);
    o.topEdgeY[i] = cy + (mirrored ? -1 : 1) * b * std::cos(psi);
  }
}

}  // namespace

TEST(ConeHole, ExtentAndPlacementAtTheShift) {
  struct Case {
    double a, b, cx, cy, shiftX, shiftY;
  };
  const Case cases[] = {{50, 50, 0, 0, 0, 0}, {50.85, 55.03, -3, 10, 10, 20},
                        {120, 20, 1e3, -4e3, 100, 0.5}};
  for (const Case& c : cases) {
    PatternOutline o;
    ellipseHole(o, c.a, c.b, c.cx, c.cy, false);
    const HoleExtent e = holeExtent(o);
    EXPECT_NEAR(e.maxX - e.minX, 2 * c.a, 1e-9 * c.a);
    EXPECT_NEAR(e.maxY - e.minY, 2 * c.b, 1e-9 * c.b);
    EXPECT_NEAR(e.minX, c.cx - c.a, 1e-9);
    HoleFinish f;
    f.originX = e.minX - c.shiftX;
    f.originY = e.minY - c.shiftY;
    DevelopmentScratch s;
    finishHole(o, s, f);
    const HoleExtent placed = holeExtent(o);
    EXPECT_NEAR(placed.minX, c.shiftX * kT, 1e-9);
    EXPECT_NEAR(placed.minY, c.shiftY * kT, 1e-9);
    EXPECT_NEAR(placed.maxX, (c.shiftX + 2 * c.a) * kT, 1e-7);
    for (int i = 361; i <= 400; ++i) {
      EXPECT_EQ(o.topEdgeX[i], o.topEdgeX[360]);
      EXPECT_EQ(o.topEdgeY[i], o.topEdgeY[360]);
    }
    // Without "Zavihki" the inner tab is the outline itself.
    EXPECT_EQ(o.topTabEdgeX, o.topEdgeX);
    EXPECT_EQ(o.topTabEdgeY, o.topEdgeY);
    EXPECT_TRUE(o.allFinite());
  }
}

TEST(ConeHole, AxesAndThePointsThatStandForTheOtherPolylines) {
  PatternOutline o;
  ellipseHole(o, 60, 40, 5, 5, false);
  o.lineMark1X.fill(123);  // not the hole's
  HoleFinish f;
  f.originX = -55 - 10;
  f.originY = -35 - 20;
  DevelopmentScratch s;
  finishHole(o, s, f);
  const double x0 = o.topEdgeX[0], y0 = o.topEdgeY[0];
  for (int i = 0; i <= 400; ++i) {
    ASSERT_EQ(o.bottomEdgeX[i], x0);
    ASSERT_EQ(o.bottomEdgeY[i], y0);
    ASSERT_EQ(o.bottomTabEdgeX[i], x0);
    ASSERT_EQ(o.bottomTabEdgeY[i], y0);
  }
  for (int j = 0; j <= 30; ++j) {
    EXPECT_EQ(o.lineSeamRightX[j], x0);
    EXPECT_EQ(o.lineTabRightY[j], y0);
    EXPECT_EQ(o.lineSeamLeftY[j], o.topEdgeY[90]);  // horizontal through the centre
    EXPECT_EQ(o.lineTabLeftX[j], o.lineSeamLeftX[j]);
    EXPECT_EQ(o.lineTabLeftY[j], o.lineSeamLeftY[j]);
  }
  EXPECT_EQ(o.lineSeamLeftX[0], o.topEdgeX[90]);
  EXPECT_NEAR(o.lineSeamLeftX[30], o.topEdgeX[270], 1e-9);
  EXPECT_NEAR(o.lineSeamLeftY[0], (5 + 35 + 20) * kT, 1e-9);  // the ellipse's centre level
  EXPECT_NEAR(std::fabs(o.lineSeamLeftX[30] - o.lineSeamLeftX[0]), 120 * kT, 1e-7);
  for (int j = 0; j <= 50; ++j) EXPECT_EQ(o.lineMiddleX[j], x0);
  EXPECT_EQ(o.lineMiddleY[0], o.topEdgeY[180]);
  EXPECT_NEAR(o.lineMiddleY[50], y0, 1e-9);
  EXPECT_NEAR(std::fabs(o.lineMiddleY[50] - o.lineMiddleY[0]), 80 * kT, 1e-7);
  EXPECT_EQ(o.lineMark1X[0], 123);
}

TEST(ConeHole, InnerTabLiesInsideTheHoleAtItsWidth) {
  struct Case {
    double a, b;
    bool mirrored;
  };
  const Case cases[] = {{50, 50, false}, {50.85, 55.03, false}, {50.85, 55.03, true},
                        {101.7, 110.1, true}, {80, 40, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " x " << c.b << " mirrored " << c.mirrored);
    PatternOutline o;
    ellipseHole(o, c.a, c.b, 0, 0, c.mirrored);
    HoleFinish f;
    f.originX = -c.a;
    f.originY = -c.b;
    f.innerTab = true;
    f.tabInnerSetting = 5;
    f.reversedNeighbours = c.mirrored;  // the mirrored outline runs the other way round
    DevelopmentScratch s;
    finishHole(o, s, f);
    int atWidth = 0;
    for (int i = 0; i <= 360; ++i) {
      const double u = (o.topTabEdgeX[i] / kT - c.a) / c.a;
      const double v = (o.topTabEdgeY[i] / kT - c.b) / c.b;
      ASSERT_LT(u * u + v * v, 1) << i;  // inside the ellipse
      ASSERT_TRUE(insidePolygon(o.topTabEdgeX[i], o.topTabEdgeY[i], o.topEdgeX, o.topEdgeY, 0,
                                359))
          << i;
      if (std::fabs(std::hypot(o.topTabEdgeX[i] - o.topEdgeX[i],
                               o.topTabEdgeY[i] - o.topEdgeY[i]) -
                    5 * kT) < 1e-6)
        ++atWidth;
    }
    EXPECT_EQ(atWidth, 361);  // a roomy hole keeps every candidate
    EXPECT_EQ(o.topTabEdgeX[360], o.topTabEdgeX[0]);
    for (int i = 361; i <= 400; ++i) EXPECT_EQ(o.topTabEdgeY[i], o.topTabEdgeY[360]);
  }
}

TEST(ConeHole, EitherTurnGivesTheTabAlongTheHole) {
  // The neighbour order lays the offset's candidates inside the hole or outside it. Outside,
  // no candidate is on the hole shrunk by the tab, so the whole tab is that boundary; inside,
  // every candidate already is, and stays 5 mm in from its own outline point.
  for (const bool reversed : {false, true}) {
    SCOPED_TRACE(reversed ? "reversed order" : "plain order");
    PatternOutline o;
    ellipseHole(o, 50, 60, 0, 0, true);
    HoleFinish f;
    f.originX = -50;
    f.originY = -60;
    f.innerTab = true;
    f.tabInnerSetting = 5;
    f.reversedNeighbours = reversed;
    DevelopmentScratch s;
    finishHole(o, s, f);
    for (int i = 0; i <= 360; ++i) {
      const double u = (o.topTabEdgeX[i] / kT - 50) / 50;
      const double v = (o.topTabEdgeY[i] / kT - 60) / 60;
      EXPECT_LT(u * u + v * v, 1) << i;
      const double nearest = tabtest::distanceToPolyline(o.topTabEdgeX[i], o.topTabEdgeY[i], o.topEdgeX,
                                                o.topEdgeY, 0, 360);
      EXPECT_NEAR(nearest / kT, 5, 0.05) << i;
      if (reversed) {
        const double d =
            std::hypot(o.topTabEdgeX[i] - o.topEdgeX[i], o.topTabEdgeY[i] - o.topEdgeY[i]);
        EXPECT_NEAR(d / kT, 5, 1e-9) << i;
      }
    }
    EXPECT_EQ(o.topTabEdgeX[360], o.topTabEdgeX[0]);
    EXPECT_EQ(o.topTabEdgeY[360], o.topTabEdgeY[0]);
  }
}

TEST(ConeHole, AHoleNarrowerThanTwiceTheTabHasNone) {
  // A slot 12 mm wide with a 10 mm tab: nothing of it is 10 mm from its whole outline, so
  // the tab line is the outline itself.
  PatternOutline o;
  ellipseHole(o, 6, 200, 0, 0, false);
  HoleFinish f;
  f.originX = -6;
  f.originY = -200;
  f.innerTab = true;
  f.tabInnerSetting = 10;
  DevelopmentScratch s;
  finishHole(o, s, f);
  EXPECT_TRUE(o.allFinite());
  for (int i = 0; i <= 400; ++i) {
    EXPECT_EQ(o.topTabEdgeX[i], o.topEdgeX[i]) << i;
    EXPECT_EQ(o.topTabEdgeY[i], o.topEdgeY[i]) << i;
  }
}
