/*
 * Tests the reducer (frustum) sheet development that buildReducer writes into a PatternOutline,
 * and the parameters and box write-backs it returns. Each test builds a ReducerInput with
 * reducerInput, runs buildReducer, and measures the outline in millimetres by dividing by kT. On
 * the outline, indices 20 and 380 are the seam ends of each arc, 200 is the middle, and 0 and 400
 * are the tab ends. The first group checks geometry: arc lengths, slant, the apex and tab offsets.
 * Later groups check input clamping, the write-back order and texts, and finiteness over random
 * and degenerate inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "cone_test_support.h"
#include "geometry/reducer.h"
#include "model/numbers.h"
#include "support/decimal_mark.h"

using namespace durazid;
using namespace durazid::conetest;

namespace {

// Diameters are set to o/π so they agree with the circumferences. The stretch defaults to the text
// "0", which parses to no stretch.
ReducerInput reducerInput(double o1, double o2, double l, const std::string& stretch = "0") {
  ReducerInput in;
  in.parameters.reducerCircumference1 = o1;
  in.parameters.reducerCircumference2 = o2;
  in.parameters.reducerDiameter1 = o1 / kPi;
  in.parameters.reducerDiameter2 = o2 / kPi;
  in.parameters.reducerLength = l;
  in.stretchText = stretch;
  return in;
}

// Point i of an edge in millimetres (placement only moves the sector, so differences hold).
double dist(const PatternOutline::Edge& ax, const PatternOutline::Edge& ay, int i,
            const PatternOutline::Edge& bx, const PatternOutline::Edge& by, int j) {
  // Only differences of coordinates are used, so the sector's placement on the sheet cancels out.
  return std::hypot(ax[i] - bx[j], ay[i] - by[j]) / kT;
}

// Worked example: o1 = 100π, o2 = 200π and l = 100 give Δr = 50 and slant √(50² + 100²) ≈ 111.803.
double slantOf(double o1, double o2, double l) {
  return std::hypot((o2 - o1) / (2 * kPi), l);  // from the solid: Δr over l
}

// Where the lines through topEdge[i] and bottomEdge[i] (generators) meet: the apex.
void apexOf(const PatternOutline& o, int i, int j, double& x, double& y) {
  // The two generators run from bottom point to top point at indices i and j. Their intersection
  // is found by Cramer's rule, so the generators must not be parallel; with equal ends den is 0.
  const double ax = o.bottomEdgeX[i], ay = o.bottomEdgeY[i];
  const double dx1 = o.topEdgeX[i] - ax, dy1 = o.topEdgeY[i] - ay;
  const double bx = o.bottomEdgeX[j], by = o.bottomEdgeY[j];
  const double dx2 = o.topEdgeX[j] - bx, dy2 = o.topEdgeY[j] - by;
  const double den = dx1 * dy2 - dy1 * dx2;
  // t is the parameter along the first generator, measured from its bottom point, at which it
  // meets the second.
  const double t = ((bx - ax) * dy2 - (by - ay) * dx2) / den;
  x = ax + t * dx1;
  y = ay + t * dy1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The development

TEST(ReducerPattern, KnownReducer) {
  PatternOutline out;
  // End radii are 50 and 100, so the slant is 111.803. The top is twice the bottom, so the apex
  // lies one slant below the bottom arc: radius1 = s, radius2 = 2s, and angle = 100π / s ≈ 2.810
  // rad.
  const ReducerResult r = buildReducer(reducerInput(100 * kPi, 200 * kPi, 100), out);
  EXPECT_NEAR(r.sector.slant, 111.803, 5e-4);
  EXPECT_NEAR(r.sector.slant, std::sqrt(50.0 * 50 + 100 * 100), 1e-12);
  EXPECT_NEAR(r.sector.angle, 100 * kPi / std::sqrt(12500.0), 1e-12);
  EXPECT_NEAR(r.sector.angle, 2.810, 5e-4);
  EXPECT_NEAR(r.radius1, 111.803, 5e-4);
  EXPECT_NEAR(r.radius2, 223.607, 5e-4);
  // Opens upwards: the middle of the top arc lies s above the middle of the bottom arc.
  EXPECT_NEAR(out.topEdgeX[200], out.bottomEdgeX[200], 1e-9);
  EXPECT_NEAR(out.topEdgeY[200] - out.bottomEdgeY[200], r.sector.slant * kT, 1e-8);
  EXPECT_NEAR(out.topEdgeY[200] - out.bottomEdgeY[200], 6339.25, 0.01);
  // The apex below both arcs, at the bottom radius from the bottom arc.
  double ax, ay;
  // The seam generator at index 20 and the middle one at 200 are far enough apart to give a
  // well-conditioned intersection.
  apexOf(out, 20, 200, ax, ay);
  EXPECT_LT(ay, out.bottomEdgeY[200]);
  // An off-axis bottom point, index 110, checks that the apex is the arc's centre and not just a
  // point on the middle generator.
  EXPECT_NEAR(std::hypot(out.bottomEdgeX[110] - ax, out.bottomEdgeY[110] - ay) / kT,
              111.803, 5e-4);
}

TEST(ReducerPattern, ArcLengthsAndSlantInBothOrientations) {
  struct Case {
    double o1, o2;
    const char* stretch;
    double l;
  };
  // The cases cover widening and narrowing cones, positive and negative stretch, a comma decimal
  // text, ends of zero circumference, and a nearly cylindrical long cone. They also include an
  // extreme 3000-to-10 cone only 1 mm long.
  const Case cases[] = {
      {100 * kPi, 200 * kPi, "0", 100},   {100 * kPi, 200 * kPi, "10", 100},
      {200 * kPi, 100 * kPi, "10", 100},  {200 * kPi, 100 * kPi, "-10", 100},
      {300, 1000, "-37,5", 20},           {1000, 300, "100", 20},
      {0, 600, "0", 400},                 {600, 0, "0", 400},
      {50, 51, "-20", 2000},              {3000, 10, "-10", 1},
  };
  // The tab sets are no tabs (default TabWidths), equal tabs of 10 mm, and mixed widths including
  // a zero.
  const TabWidths tabSets[] = {TabWidths{}, tabWidths(10, 10, 10, 10), tabWidths(3, 40, 0, 25)};
  for (const Case& c : cases) {
    for (const TabWidths& tabs : tabSets) {
      SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " st "
                                      << c.stretch << " tabs " << tabs.tabWidthTop);
      ReducerInput in = reducerInput(c.o1, c.o2, c.l, c.stretch);
      in.tabs = tabs;
      PatternOutline out;
      const ReducerResult r = buildReducer(in, out);
      std::string text = c.stretch;
      // The expected stretch comes from the same parser, applied to a copy of the case's text, so
      // decimal-comma handling is checked through the equality.
      const double st = parseDecimalComma(text);
      ASSERT_EQ(r.stretch, st);  // every row keeps its stretch
      // The arc length is taken from seam to seam, indices 20 to 380, so the tab extensions beyond
      // the seams are excluded.
      const double top = polylineLength(out.topEdgeX, out.topEdgeY, 20, 380) / kT;
      const double bottom = polylineLength(out.bottomEdgeX, out.bottomEdgeY, 20, 380) / kT;
      // The stretch is added to both circumferences. For example, o1 = 100π with stretch 10 gives
      // a bottom arc 100π + 10 mm long.
      const double top0 = c.o2 + st, bottom0 = c.o1 + st;
      // An end at the apex is a point 0.001 mm off it: its arc is 0.001·θ long.
      EXPECT_NEAR(top, top0, top0 > 0 ? 1e-4 * top0 : 0.0065);
      EXPECT_NEAR(bottom, bottom0, bottom0 > 0 ? 1e-4 * bottom0 : 0.0065);
      // The seam generator is the frustum's slant (the stretch moves both arcs alike).
      const double s = slantOf(c.o1, c.o2, c.l);
      // The extra 0.0011 mm allows for an end held 0.001 mm off the apex.
      EXPECT_NEAR(dist(out.topEdgeX, out.topEdgeY, 20, out.bottomEdgeX, out.bottomEdgeY, 20),
                  s, 1e-4 * s + 0.0011);
      EXPECT_NEAR(dist(out.topEdgeX, out.topEdgeY, 380, out.bottomEdgeX, out.bottomEdgeY, 380),
                  s, 1e-4 * s + 0.0011);
      // Top above bottom in the middle; the o2 end is the top edge whichever is wider.
      EXPECT_GT(out.topEdgeY[200], out.bottomEdgeY[200]);
      EXPECT_TRUE(out.allFinite());
    }
  }
}

// Radii are compared through fabs because distances to the apex are non-negative, whatever the
// sign of the returned radius.
TEST(ReducerPattern, GeneratorsMeetInTheApex) {
  // Every generator (top point i to bottom point i) runs through one point, which lies
  // below the arcs for a widening cone and above them for a narrowing one.
  struct Case {
    double o1, o2, l;
  };
  const Case cases[] = {{100 * kPi, 200 * kPi, 100}, {200 * kPi, 100 * kPi, 100},
                        {700, 300, 35}, {300, 700, 35}};
  for (const Case& c : cases) {
    PatternOutline out;
    const ReducerResult r = buildReducer(reducerInput(c.o1, c.o2, c.l), out);
    double ax, ay;
    apexOf(out, 20, 200, ax, ay);
    for (int i : {20, 60, 110, 200, 290, 333, 380}) {
      EXPECT_NEAR(std::hypot(out.topEdgeX[i] - ax, out.topEdgeY[i] - ay) / kT,
                  std::fabs(r.radius2), 1e-7)
          << i;
      EXPECT_NEAR(std::hypot(out.bottomEdgeX[i] - ax, out.bottomEdgeY[i] - ay) / kT,
                  std::fabs(r.radius1), 1e-7)
          << i;
    }
    // A widening cone (o2 > o1) has its apex below the bottom arc; a narrowing one has it above
    // the top arc.
    if (c.o2 > c.o1) {
      EXPECT_LT(ay, out.bottomEdgeY[200]);
    } else {
      EXPECT_GT(ay, out.topEdgeY[200]);
    }
  }
}

TEST(ReducerPattern, TabsLieTheirWidthFromTheSeamLinesAndEdges) {
  struct Case {
    double o1, o2;
  };
  // The 300/310 case is nearly a cylinder, with a very distant apex, which stresses the tab-offset
  // directions.
  for (const Case& c : {Case{200 * kPi, 100 * kPi}, Case{100 * kPi, 200 * kPi},
                        Case{300, 310}}) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2);
    ReducerInput in = reducerInput(c.o1, c.o2, 100);
    in.tabs = tabWidths(10, 10, 10, 10);
    PatternOutline out;
    buildReducer(in, out);
    // The four outlines (edges and tab outlines) are grouped as x/y pointer pairs so one loop
    // checks all of their ends.
    const PatternOutline::Edge* edges[4][2] = {{&out.topEdgeX, &out.topEdgeY},
                                               {&out.topTabEdgeX, &out.topTabEdgeY},
                                               {&out.bottomEdgeX, &out.bottomEdgeY},
                                               {&out.bottomTabEdgeX, &out.bottomTabEdgeY}};
    for (auto& e : edges) {
      const auto& x = *e[0];
      const auto& y = *e[1];
      // Every outline's first and last points lie the tab width (10 mm) beyond the seam generators
      // through indices 20 and 380, on the outer side of each seam.
      EXPECT_NEAR(distanceFromLine(x[0], y[0], out.topEdgeX[20], out.topEdgeY[20],
                                   out.bottomEdgeX[20], out.bottomEdgeY[20]) / kT,
                  10, 1e-4);
      EXPECT_NEAR(distanceFromLine(x[400], y[400], out.topEdgeX[380], out.topEdgeY[380],
                                   out.bottomEdgeX[380], out.bottomEdgeY[380]) / kT,
                  10, 1e-4);
      EXPECT_LT(x[0], x[20]);
      EXPECT_GT(x[400], x[380]);
    }
    // The top tab outline 10 mm beyond the top edge, the bottom one 10 mm below the bottom.
    for (int i = 20; i <= 380; i += 9) {
      EXPECT_NEAR(dist(out.topTabEdgeX, out.topTabEdgeY, i, out.topEdgeX, out.topEdgeY, i), 10,
                  1e-6);
      EXPECT_NEAR(
          dist(out.bottomTabEdgeX, out.bottomTabEdgeY, i, out.bottomEdgeX, out.bottomEdgeY, i),
          10, 1e-6);
      EXPECT_GT(out.topTabEdgeY[i], out.topEdgeY[i]);
      EXPECT_LT(out.bottomTabEdgeY[i], out.bottomEdgeY[i]);
    }
    // The tab-end lines parallel to the seam lines, 10 mm out.
    for (int j : {0, 30}) {
      EXPECT_NEAR(distanceFromLine(out.lineTabLeftX[j], out.lineTabLeftY[j],
                                   out.lineSeamLeftX[0], out.lineSeamLeftY[0],
                                   out.lineSeamLeftX[30], out.lineSeamLeftY[30]) / kT,
                  10, 1e-4);
      EXPECT_NEAR(distanceFromLine(out.lineTabRightX[j], out.lineTabRightY[j],
                                   out.lineSeamRightX[0], out.lineSeamRightY[0],
                                   out.lineSeamRightX[30], out.lineSeamRightY[30]) / kT,
                  10, 1e-4);
    }
    // On the sheet axes: the lowest and leftmost tab outline points at 0.
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    for (int i = 0; i <= 400; ++i) {
      minX = std::min({minX, out.topTabEdgeX[i], out.bottomTabEdgeX[i]});
      minY = std::min({minY, out.topTabEdgeY[i], out.bottomTabEdgeY[i]});
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
  }
}

TEST(ReducerPattern, LinesRunFromTabOutlineToTabOutline) {
  for (bool tabs : {false, true}) {
    ReducerInput in = reducerInput(200 * kPi, 100 * kPi, 100);
    // Distinct tab widths catch any mix-up between top, bottom, left and right.
    if (tabs) in.tabs = tabWidths(10, 12, 8, 6);
    PatternOutline out;
    buildReducer(in, out);
    // Each line is paired with the outline index it stands on: 0 and 400 for the tab ends, 20 and
    // 380 for the seams.
    const struct {
      const PatternOutline::Line *x, *y;
      int i;
    } lines[] = {{&out.lineTabLeftX, &out.lineTabLeftY, 0},
                 {&out.lineSeamLeftX, &out.lineSeamLeftY, 20},
                 {&out.lineSeamRightX, &out.lineSeamRightY, 380},
                 {&out.lineTabRightX, &out.lineTabRightY, 400}};
    for (const auto& l : lines) {
      // Lines are drawn from the bottom tab outline, where the start is exact, up to the top tab
      // outline, where it is only near. The midpoint, index 15, checks that the line is straight.
      EXPECT_DOUBLE_EQ((*l.x)[0], out.bottomTabEdgeX[l.i]);
      EXPECT_DOUBLE_EQ((*l.y)[0], out.bottomTabEdgeY[l.i]);
      EXPECT_NEAR((*l.x)[30], out.topTabEdgeX[l.i], 1e-9);
      EXPECT_NEAR((*l.y)[30], out.topTabEdgeY[l.i], 1e-9);
      EXPECT_NEAR((*l.x)[15], (out.bottomTabEdgeX[l.i] + out.topTabEdgeX[l.i]) / 2, 1e-9);
    }
    if (!tabs) {  // tabs off: the tab outlines are the edges
      EXPECT_EQ(out.topTabEdgeX, out.topEdgeX);
      EXPECT_EQ(out.topTabEdgeY, out.topEdgeY);
      EXPECT_EQ(out.bottomTabEdgeX, out.bottomEdgeX);
      EXPECT_EQ(out.bottomTabEdgeY, out.bottomEdgeY);
    }
    // The middle line has 51 points and stands vertically at the x of the middle top point, from
    // the top tab outline down to the bottom one.
    for (int j = 0; j <= 50; ++j) EXPECT_EQ(out.lineMiddleX[j], out.topEdgeX[200]);
    EXPECT_EQ(out.lineMiddleY[0], out.topTabEdgeY[200]);
    EXPECT_NEAR(out.lineMiddleY[50], out.bottomTabEdgeY[200], 1e-9);
  }
}

TEST(ReducerPattern, EqualEndsDevelopARectangle) {
  struct Case {
    double o, l;
  };
  for (const Case& c : {Case{300, 200}, Case{1000 * kPi, 5000}, Case{0.5, 1}}) {
    SCOPED_TRACE(testing::Message() << "o " << c.o << " l " << c.l);
    ReducerInput in = reducerInput(c.o, c.o, c.l);
    PatternOutline out;
    const ReducerResult r = buildReducer(in, out);
    // With equal ends the development works with o2 raised by delta, so that the sector stays
    // finite. The returned parameter keeps the given o, which is why the top width may exceed o by
    // up to 0.011.
    EXPECT_NEAR(r.sector.delta, 0.01, 1e-12);  // the working o2 only
    EXPECT_EQ(r.parameters.reducerCircumference2, c.o);
    // Seam to seam o wide (o + 0.01 on top), l high everywhere, the seams upright.
    EXPECT_NEAR((out.bottomEdgeX[380] - out.bottomEdgeX[20]) / kT, c.o, 0.01);
    EXPECT_NEAR((out.topEdgeX[380] - out.topEdgeX[20]) / kT, c.o, 0.011);
    for (int i = 20; i <= 380; i += 10) {
      EXPECT_NEAR((out.topEdgeY[i] - out.bottomEdgeY[i]) / kT, c.l, 0.01) << i;
      // Every top point is level with the middle one, so the top edge is straight and the
      // development is a rectangle.
      EXPECT_NEAR((out.topEdgeY[i] - out.topEdgeY[200]) / kT, 0, 0.01) << i;
    }
    EXPECT_NEAR((out.topEdgeX[20] - out.bottomEdgeX[20]) / kT, 0, 0.01);
    EXPECT_NEAR((out.topEdgeX[380] - out.bottomEdgeX[380]) / kT, 0, 0.01);
    EXPECT_TRUE(out.allFinite());
  }
}

// Each of these inputs collapses an end, the length or the input itself. The only requirement is
// finite output, with any clamping reflected in the returned parameters.
TEST(ReducerPattern, DegenerateEndsStayFinite) {
  struct Case {
    double o1, o2, l;
    const char* stretch;
    double tab;
    double radius1, radius2;  // as developed; NAN: not checked
  };
  // NaN in a radius field means that radius is not checked; a point end must come out as exactly
  // 0.001.
  const double kNo = std::numeric_limits<double>::quiet_NaN();
  // The cases include an unparseable stretch "abc", negative lengths and circumferences, an empty
  // text with NaN inputs, and radii near 10^9 mm from nearly equal large ends.
  const Case cases[] = {
      {100 * kPi, 0, 100, "0", 0, kNo, 0.001},   // a cone to a point on top
      {0, 100 * kPi, 100, "0", 0, 0.001, kNo},   // and at the bottom
      {100 * kPi, 0, 100, "0", 10, kNo, 0.001},  // with tabs wider than that radius
      {0, 100 * kPi, 100, "0", 10, 0.001, kNo},
      {0, 0, 100, "0", 0, 0.001, kNo},           // nothing at all
      {0, 0, 1, "0", 25, 0.001, kNo},
      {100, 0, 50, "-10", 0, kNo, 0.001},        // the stretch cannot carry o2 below 0
      {0, 50, 50, "-100", 5, 0.001, kNo},
      {10, 10, 1, "-100", 5, kNo, kNo},
      {1000 * kPi, 1000 * kPi, 5000, "100", 100, kNo, kNo},  // radii of 10^9 mm
      {3141.5, 3141.5 + 1e-6, 5000, "0", 10, kNo, kNo},      // nearly equal, not equal
      {-5, -7, -3, "abc", 0, 0.001, kNo},
      {std::nan(""), 300, std::nan(""), "", 0, 0.001, kNo},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " l " << c.l
                                    << " st " << c.stretch << " tab " << c.tab);
    ReducerInput in = reducerInput(c.o1, c.o2, c.l, c.stretch);
    in.tabs = tabWidths(c.tab, c.tab, c.tab, static_cast<float>(c.tab));
    PatternOutline out;
    const ReducerResult r = buildReducer(in, out);
    EXPECT_TRUE(out.allFinite());
    // The stretch is clamped so that neither end's circumference plus stretch falls below zero.
    EXPECT_GE(r.parameters.reducerCircumference1 + r.stretch, 0);
    EXPECT_GE(r.parameters.reducerCircumference2 + r.stretch, 0);
    if (!std::isnan(c.radius1)) {
      EXPECT_DOUBLE_EQ(r.radius1, c.radius1);
    }
    if (!std::isnan(c.radius2)) {
      EXPECT_DOUBLE_EQ(r.radius2, c.radius2);
    }
    for (const BoxWrite& w : r.writeBacks) EXPECT_TRUE(std::isfinite(w.value)) << w.box;
    // The >= allows a top and bottom middle point that coincide when both ends collapse.
    EXPECT_GE(out.topEdgeY[200], out.bottomEdgeY[200]);
  }
}

// ---------------------------------------------------------------------------------------
// Clamps and write-backs

TEST(ReducerBuild, ClampsAndWritesBackInOrder) {
  // Clamping keeps circumferences in [0, 1000π] and the length in [1, 5000]. The stretch stays in
  // [-100, 100] and is not lower than minus the smaller circumference. For example, o2 = 50 with
  // "-70,25" gives -50. Text parsing skips a leading space and trailing " mm", and reads "" or
  // "-0" as 0.
  struct Case {
    double o1, o2, l;
    const char* stretch;
    double wantO1, wantO2, wantL, wantSt;
  };
  const double big = 1000 * kPi;
  const Case cases[] = {
      {5000, 300, 100, "0", big, 300, 100, 0},
      {300, 5000, 100, "0", 300, big, 100, 0},
      {-4, 300, 0.5, "150", 0, 300, 1, 100},
      {-4, 300, 0.5, "-150", 0, 300, 1, 0},  // o1 = 0 holds the stretch at 0
      {300, 200, 6000, "150", 300, 200, 5000, 100},
      {300, 200, 1, "-150", 300, 200, 1, -100},
      {300, 50, 1.05, "-70,25", 300, 50, 1.05, -50},
      {300, 200, 123.4, " 12,5 mm", 300, 200, 123.4, 12.5},
      {big, big, 5000, "", big, big, 5000, 0},
      {big + 1e-9, 0, 5000.0001, "-0", big, 0, 5000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " l " << c.l
                                    << " st '" << c.stretch << "'");
    ReducerInput in = reducerInput(c.o1, c.o2, c.l, c.stretch);
    // The slope plays no part in a reducer but must pass through unchanged.
    in.parameters.reducerSlope = 12.5f;
    PatternOutline out;
    const ReducerResult r = buildReducer(in, out);
    const ReducerParameters& p = r.parameters;
    EXPECT_DOUBLE_EQ(p.reducerCircumference1, c.wantO1);
    EXPECT_DOUBLE_EQ(p.reducerCircumference2, c.wantO2);
    EXPECT_DOUBLE_EQ(p.reducerLength, c.wantL);
    EXPECT_DOUBLE_EQ(r.stretch, c.wantSt);
    EXPECT_EQ(p.reducerSlope, 12.5f);
    // The write-back boxes are expected in exactly this order, each with its value: o2, o2/π, o1,
    // o1/π, length, stretch, stretch/π.
    const char* names[] = {"oo3", "dd3", "o3", "d3", "l3", "raztegx3", "dx3"};
    const double values[] = {c.wantO2, c.wantO2 / kPi, c.wantO1, c.wantO1 / kPi,
                             c.wantL,  c.wantSt,       c.wantSt / kPi};
    for (int i = 0; i < 7; ++i) {
      EXPECT_STREQ(r.writeBacks[i].box, names[i]);
      EXPECT_DOUBLE_EQ(r.writeBacks[i].value, values[i]) << names[i];
    }
  }
}

// A diameter is recomputed only when its circumference is clamped down to 1000π (giving d = 1000).
// Clamping a negative o2 up to 0 leaves the stale d2 of 9 in place.
TEST(ReducerBuild, DiametersChangeOnlyAboveTheLargestEnd) {
  ReducerInput in = reducerInput(300, 200, 100);
  in.parameters.reducerDiameter1 = 7;  // stale: showReducerComment derives o from d later
  in.parameters.reducerDiameter2 = 9;
  PatternOutline out;
  ReducerResult r = buildReducer(in, out);
  EXPECT_EQ(r.parameters.reducerDiameter1, 7);
  EXPECT_EQ(r.parameters.reducerDiameter2, 9);
  // The fourth write-back, "d3", is always o1/π, whatever the stored diameter holds.
  EXPECT_DOUBLE_EQ(r.writeBacks[3].value, 300 / kPi);  // d3 shows o1/π all the same

  in.parameters.reducerCircumference1 = 5000;
  in.parameters.reducerCircumference2 = -3;
  r = buildReducer(in, out);
  EXPECT_EQ(r.parameters.reducerDiameter1, 1000);
  EXPECT_EQ(r.parameters.reducerDiameter2, 9);
  EXPECT_EQ(r.parameters.reducerCircumference2, 0);
}

TEST(ReducerBuild, ShownTexts) {
  // The comma decimal mark is set for this scope, so format1 writes one decimal with a comma.
  const durazid::test::ScopedDecimalMark comma(',');
  // 5000 clamps to 1000π, giving "3141,6" and d "1000,0". The length 6000 becomes "5000,0", and
  // the stretch 150 becomes 100, whose /π is 31.83, shown as "31,8".
  ReducerInput in = reducerInput(5000, 5000, 6000, "150");
  PatternOutline out;
  const ReducerResult r = buildReducer(in, out);
  const std::string want[] = {"3141,6", "1000,0", "3141,6", "1000,0", "5000,0", "100,0", "31,8"};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(format1(r.writeBacks[i].value), want[i]) << i;
}

TEST(ReducerBuild, OnlyTheStretchComesFromItsText) {
  // The same inputs with the stretch typed differently develop the same sector.
  PatternOutline a, b;
  buildReducer(reducerInput(300, 500, 80, "12,5"), a);
  buildReducer(reducerInput(300, 500, 80, "12.5"), b);
  // Bit-for-bit equality shows that "12,5" and "12.5" yield the same stretch value.
  EXPECT_EQ(a.topEdgeX, b.topEdgeX);
  EXPECT_EQ(a.bottomTabEdgeY, b.bottomTabEdgeY);
  ReducerInput in = reducerInput(300, 500, 80, "12,5");
  const std::string before = in.stretchText;
  buildReducer(in, a);
  EXPECT_EQ(in.stretchText, before);  // the input is not changed
}

TEST(ReducerBuild, LeavesTheMarkLinesAlone) {
  PatternOutline out;
  // Sentinel values on the mark lines reveal any write by buildReducer, which must not touch them.
  out.lineMark1X.fill(11);
  out.lineMark2Y.fill(-22);
  buildReducer(reducerInput(300, 500, 80), out);
  for (int j = 0; j <= 30; ++j) {
    EXPECT_EQ(out.lineMark1X[j], 11);
    EXPECT_EQ(out.lineMark2Y[j], -22);
  }
}

// ---------------------------------------------------------------------------------------
// Any input

TEST(ReducerBuild, RandomInputsGiveFiniteOutlines) {
  // A fixed seed makes the 12000 runs repeatable. run % 8 picks one of five special shapes, or
  // leaves both ends random.
  std::mt19937 rng(711);
  std::uniform_real_distribution<double> u(0, 1);
  for (int run = 0; run < 12000; ++run) {
    // The ranges reach below 0 and above the clamps (o to 3250, l to 6000) to exercise clamping.
    double o1 = -50 + 3300 * u(rng), o2 = -50 + 3300 * u(rng);
    double l = -10 + 6010 * u(rng);
    switch (run % 8) {
      case 0: o2 = o1; break;                                   // equal ends
      case 1: o2 = o1 + (u(rng) - 0.5) * 1e-6; break;           // nearly equal
      case 2: (u(rng) < 0.5 ? o1 : o2) = 0; break;              // a cone to a point
      // Ends just under the 1000π maximum and equal up to 1e-3 put the apex very far away.
      case 3: o1 = o2 = 1000 * kPi - u(rng) * 1e-3; l = 5000; break;  // 10^8 mm and more
      case 4: o1 = u(rng) * 5; o2 = u(rng) * 5; l = u(rng) * 2; break;  // tiny
      default: break;
    }
    // The stretch range [-150, 150] exceeds the ±100 clamp on both sides.
    const double st = -150 + 300 * u(rng);
    std::string text = std::to_string(st);
    // Every third run writes the stretch with a decimal comma instead of a point.
    if (run % 3 == 0) std::replace(text.begin(), text.end(), '.', ',');
    ReducerInput in = reducerInput(o1, o2, l, text);
    if (run % 2) {
      // Odd runs get tabs: up to 100 mm wide when run % 4 == 1, otherwise up to 15 mm, with each
      // side drawn separately.
      const double w = run % 4 == 1 ? 100 * u(rng) : 15 * u(rng);
      in.tabs = tabWidths(w * u(rng), w * u(rng), w * u(rng), static_cast<float>(w * u(rng)));
    }
    PatternOutline out;
    const ReducerResult r = buildReducer(in, out);
    ASSERT_TRUE(out.allFinite()) << "run " << run << " o1 " << o1 << " o2 " << o2 << " l "
                                 << l << " st " << text;
    for (const BoxWrite& w : r.writeBacks) ASSERT_TRUE(std::isfinite(w.value)) << w.box;
    const ReducerParameters& p = r.parameters;
    ASSERT_GE(p.reducerCircumference1 + r.stretch, 0) << run;
    ASSERT_GE(p.reducerCircumference2 + r.stretch, 0) << run;
    ASSERT_GE(p.reducerLength, 1);
    ASSERT_LE(p.reducerLength, 5000);
    double minX = std::numeric_limits<double>::infinity(), minY = minX;
    for (int i = 0; i <= 400; ++i) {
      minX = std::min({minX, out.topTabEdgeX[i], out.bottomTabEdgeX[i]});
      minY = std::min({minY, out.topTabEdgeY[i], out.bottomTabEdgeY[i]});
    }
    // After placement the minimum tab-outline coordinates must be exactly zero for any input.
    ASSERT_EQ(minX, 0) << run;
    ASSERT_EQ(minY, 0) << run;
    ASSERT_GE(out.topEdgeY[200], out.bottomEdgeY[200]) << run;
  }
}
