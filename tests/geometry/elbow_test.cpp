/*
 * Google Test suite for buildElbow, which takes an ElbowInput (pipe-elbow parameters, options, tab
 * widths and an optional grid-height callback), fills a PatternOutline through a reference and
 * returns an ElbowResult. The helpers in the anonymous namespaces build inputs, run buildElbow
 * into a fresh outline and measure what comes out: wrapAndFit rolls a developed edge back onto the
 * pipe and fits a plane to get the cut's tilt, and unshifted returns a side-view point to its
 * frame before the shift. The tests cover the developed edge and middle segments, the clamping and
 * write-back of inputs, the ellipse drawn in hole mode, and the side view of the assembled elbow.
 * A randomised sweep in every mode then requires all outputs to stay finite. Outline coordinates
 * are in twips, turned into millimetres with kT.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "geometry/elbow.h"

using namespace durazid;

namespace {

// π to double precision, from atan(1) = π/4.
const double kPi = 4 * std::atan(1.0);
constexpr double kT = 56.7;  // twips per mm
// Fed in as a missing parameter, and returned by grid callbacks to mean there is no grid height.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The elbow as the user types it: circumference, segment length, total turn, segments.
ElbowInput elbowInput(double o, double l, double turn, double n, bool edge = true) {
  ElbowInput in;
  in.parameters.elbowCircumference = o;
  // The diameter is kept equal to o/π so the two inputs agree; the "d from o" clamp case shows
  // that buildElbow recomputes d from o in any case.
  in.parameters.elbowDiameter = o / kPi;
  in.parameters.elbowSegmentLength = l;
  in.parameters.elbowTurnAngle = turn;
  in.parameters.elbowSegmentCount = n;
  in.parameters.elbowEdgeSegment = edge ? 1 : 0;
  // Short lines are the default here; only the tests that want long lines turn this on.
  in.options.longLines = false;
  return in;
}

// Widths are in millimetres; the bottom width is passed as float and the others as double.
TabWidths tabWidths(double left, double right, double top, float bottom) {
  TabWidths t;
  t.tabWidthLeft = left;
  t.tabWidthRight = right;
  t.tabWidthTop = top;
  t.tabWidthBottom = bottom;
  return t;
}

// buildElbow returns the result and writes the outline through its second argument, so the two are
// kept together.
struct Built {
  ElbowResult result;
  PatternOutline outline;
};

// Each call starts from a default-constructed outline. MarksKeepThePreviousValues calls buildElbow
// directly instead, to see which arrays survive from before the call.
Built build(const ElbowInput& in) {
  Built b;
  b.result = buildElbow(in, b.outline);
  return b;
}

// Radius from circumference, e.g. o = 500 gives 79.577 mm.
double radiusOf(double o) { return o / 2 / kPi; }
double rad(double deg) { return deg * kPi / 180; }

// Sums the straight chords between consecutive points from index from up to index to, so to must
// be at most N - 1. Points 20..380 of an edge give 360 chords.
template <std::size_t N>
double polylineLength(const std::array<double, N>& x, const std::array<double, N>& y, int from,
                      int to) {
  double len = 0;
  for (int i = from; i < to; ++i) len += std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
  return len;
}

// Linear scan over the write-backs that returns the first entry whose box name matches by content
// (box is a C string), or nullptr if no entry matches.
const BoxWrite* findWrite(const ElbowResult& r, const std::string& box) {
  for (const BoxWrite& w : r.writeBacks)
    if (box == w.box) return &w;
  return nullptr;
}

// Least-squares fit of z = a + p cos θ + q sin θ (a plane through a cylinder of radius
// R, in cylinder coordinates); returns the largest residual and the plane's tilt from the
// cross-section.
struct PlaneFit {
  // In the units of z, millimetres in this file.
  double maxResidual = 0;
  double tilt = 0;  // radians
};
// theta and z must have the same length, with at least three distinct angles; otherwise the normal
// matrix is singular and D below is zero.
PlaneFit fitPlaneOnCylinder(const std::vector<double>& theta, const std::vector<double>& z,
                            double R) {
  // Normal equations of the three unknowns, solved by Cramer's rule.
  double m[3][3] = {}, v[3] = {};
  // Accumulates FᵀF and Fᵀz over all samples, with the basis f = (1, cos θ, sin θ).
  for (std::size_t i = 0; i < theta.size(); ++i) {
    const double f[3] = {1, std::cos(theta[i]), std::sin(theta[i])};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) m[r][c] += f[r] * f[c];
      v[r] += f[r] * z[i];
    }
  }
  // 3×3 determinant by cofactor expansion along the first row.
  auto det = [](double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
           a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  };
  const double D = det(m);
  double sol[3];
  // Cramer's rule: column c of m is replaced by v, and its determinant over D gives unknown c, so
  // sol holds (a, p, q).
  for (int c = 0; c < 3; ++c) {
    double t[3][3];
    for (int r = 0; r < 3; ++r)
      for (int cc = 0; cc < 3; ++cc) t[r][cc] = cc == c ? v[r] : m[r][cc];
    sol[c] = det(t) / D;
  }
  // For the default elbow the cut is z = H - c cos θ, so p = -c and q = 0, and the tilt is atan(c
  // / R) = atan(32.962 / 79.577) = 22.5°.
  PlaneFit fit;
  // A true plane section leaves only rounding in these residuals; the callers demand less than
  // 1e-6 mm.
  for (std::size_t i = 0; i < theta.size(); ++i) {
    const double zz = sol[0] + sol[1] * std::cos(theta[i]) + sol[2] * std::sin(theta[i]);
    fit.maxResidual = std::max(fit.maxResidual, std::fabs(zz - z[i]));
  }
  // Plane z = a + (p/R) X + (q/R) Y: its normal leans from the axis by atan(|(p, q)| / R).
  fit.tilt = std::atan(std::hypot(sol[1], sol[2]) / R);
  // The tilt comes back in radians and is never negative, so callers compare it with |γ|.
  return fit;
}

// Wraps one developed edge (indices 20..380) back onto the pipe: the developed width
// o + stretch is one full turn.
PlaneFit wrapAndFit(const PatternOutline::Edge& x, const PatternOutline::Edge& y, double o,
                    double stretch) {
  // 361 samples, one per degree from the seam point 20 to the closing point 380.
  std::vector<double> th, z;
  for (int i = 20; i <= 380; ++i) {
    // The x offset from the seam, divided by the developed width o + stretch, maps point 380 to
    // 2π. The radius stays o / 2π, so a stretched pattern still wraps exactly once.
    th.push_back(2 * kPi * (x[i] - x[20]) / kT / (o + stretch));
    z.push_back(y[i] / kT);
  }
  return fitPlaneOnCylinder(th, z, radiusOf(o));
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The developed segment

TEST(ElbowSegment, DefaultElbowHeightsAtTheSeamAndInTheMiddle) {
  // o = 500, l = 100, turn 90 in 3 segments: γ = 22.5°, c = R tan γ = 32.962 mm.
  struct Case {
    bool edge;
    bool tabs;
    double seam, middle;  // mm
  };
  // With R = 79.577 and c = 32.962, an edge segment measures 100 - c = 67.038 at the seam and 100
  // + c = 132.962 half way. A middle segment has H = 50 on each side, so it measures 2(50 - c) =
  // 34.076 and 2(50 + c) = 165.924. Tabs must leave every height unchanged.
  const Case cases[] = {{true, false, 67.038, 132.962},
                        {true, true, 67.038, 132.962},
                        {false, false, 34.076, 165.924},
                        {false, true, 34.076, 165.924}};
  for (const Case& c : cases) {
    // Names the failing row, e.g. "middle tabs".
    SCOPED_TRACE(std::string(c.edge ? "edge" : "middle") + (c.tabs ? " tabs" : ""));
    ElbowInput in = elbowInput(500, 100, 90, 3, c.edge);
    if (c.tabs) in.tabs = tabWidths(10, 10, 10, 10);
    const Built b = build(in);
    const PatternOutline& o = b.outline;
    // Index 20 is the seam (0°) and index 200 is 180°; dividing the twip difference by kT gives
    // millimetres.
    EXPECT_NEAR((o.topEdgeY[20] - o.bottomEdgeY[20]) / kT, c.seam, 1e-3);
    EXPECT_NEAR((o.topEdgeY[200] - o.bottomEdgeY[200]) / kT, c.middle, 1e-3);
    EXPECT_NEAR(b.result.seamHeight, c.seam, 1e-3);
    EXPECT_NEAR(b.result.middleHeight, c.middle, 1e-3);

    // Every point of the cut lies at H - c cos θ above the mid-plane of the segment
    // (the bottom edge for an edge segment, half-way for a middle one).
    const double cut = radiusOf(500) * std::tan(rad(22.5));
    const double H = c.edge ? 100 : 50;
    // Point i stands at i - 20 degrees round the pipe.
    for (int i = 20; i <= 380; ++i) {
      const double theta = rad(i - 20);
      // The reference line is the flat bottom for an edge segment, and half way between the two
      // cuts for a middle one, whose cuts are mirror images.
      const double mid = c.edge ? o.bottomEdgeY[i]
                                : (o.topEdgeY[i] + o.bottomEdgeY[i]) / 2;
      ASSERT_NEAR((o.topEdgeY[i] - mid) / kT, H - cut * std::cos(theta), 1e-9) << i;
    }
  }
}

TEST(ElbowSegment, DevelopedCutIsAPlaneSectionOfTheCutAngle) {
  struct Case {
    const char* name;
    double o, l, turn, n;
    bool edge, quarterTurn, turned;
    double stretch;
    double tabs;
  };
  // Each row pairs a segment kind with a different mix of Zasuk 90, zasuk, stretch and tabs.
  const Case cases[] = {
      {"default edge", 500, 100, 90, 3, true, false, false, 0, 0},
      {"middle, Zasuk 90", 500, 100, 90, 3, false, true, false, 0, 10},
      {"negative turn, stretch", 300, 200, -120, 4, false, false, false, 12, 0},
      {"zasuk, shrink, tabs", 800, 300, 150, 5, true, true, true, -40, 10},
      {"steep two segments", 200, 400, 150, 2, true, false, false, 100, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElbowInput in = elbowInput(c.o, c.l, c.turn, c.n, c.edge);
    in.options.quarterTurn = c.quarterTurn;
    in.options.turned = c.turned;
    in.parameters.elbowStretch = c.stretch;
    in.tabs = tabWidths(c.tabs, c.tabs, c.tabs, static_cast<float>(c.tabs));
    const Built b = build(in);
    const PatternOutline& o = b.outline;
    // The expected tilt is |turn / (2n - 2)|, e.g. -120/6 gives 20°, 150/8 gives 18.75° and 150/2
    // gives 75°.
    const double gamma = std::fabs(rad(c.turn / (2 * c.n - 2)));

    // The developed width from the seam to its closing point is o + stretch, e.g. 300 + 12 = 312
    // mm or 800 - 40 = 760 mm.
    EXPECT_NEAR(o.topEdgeX[380] - o.topEdgeX[20], (c.o + c.stretch) * kT, 1e-6);
    // The seam starts after the left tab, at x = 0 when the tabs are 0.
    EXPECT_NEAR(o.topEdgeX[20], c.tabs * kT, 1e-9);

    const PlaneFit top = wrapAndFit(o.topEdgeX, o.topEdgeY, c.o, c.stretch);
    EXPECT_LT(top.maxResidual, 1e-6);
    EXPECT_NEAR(top.tilt, gamma, 1e-6);
    // Only a middle segment has a cut on its bottom edge too. The bottom of an edge segment must
    // be exactly flat over all 401 points, the tab strips included.
    if (!c.edge) {
      const PlaneFit bottom = wrapAndFit(o.bottomEdgeX, o.bottomEdgeY, c.o, c.stretch);
      EXPECT_LT(bottom.maxResidual, 1e-6);
      EXPECT_NEAR(bottom.tilt, gamma, 1e-6);
    } else {
      for (int i = 0; i <= 400; ++i) ASSERT_EQ(o.bottomEdgeY[i], o.bottomEdgeY[20]);
    }
  }
}

TEST(ElbowSegment, SeamPositionFollowsZasuk90AndZasuk) {
  // Without "Zasuk 90°" the seam lies at the cut's low point (c > 0), with it at the mean
  // height; "zasuk 0°/180°" swaps the high and low points.
  const double R = radiusOf(500), c = R * std::tan(rad(22.5));
  struct Case {
    bool quarterTurn, turned;
    double seam, at90, at180;  // heights above the bottom edge, mm
  };
  // Heights at the seam (0°), at 90° and at 180°. In the first row the seam is at the low point
  // 67.038, at 90° the height is 100, and at 180° it reaches the crest 132.962.
  const Case cases[] = {{false, false, 100 - c, 100, 100 + c},
                        {true, false, 100, 100 - c, 100},
                        {false, true, 100 + c, 100, 100 - c},
                        {true, true, 100, 100 + c, 100}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.quarterTurn) + std::to_string(k.turned));
    ElbowInput in = elbowInput(500, 100, 90, 3);
    in.options.quarterTurn = k.quarterTurn;
    in.options.turned = k.turned;
    const Built b = build(in);
    const PatternOutline& o = b.outline;
    // Index 110 is 90° and index 200 is 180°.
    EXPECT_NEAR((o.topEdgeY[20] - o.bottomEdgeY[20]) / kT, k.seam, 1e-9);
    EXPECT_NEAR((o.topEdgeY[110] - o.bottomEdgeY[110]) / kT, k.at90, 1e-9);
    EXPECT_NEAR((o.topEdgeY[200] - o.bottomEdgeY[200]) / kT, k.at180, 1e-9);
  }
}

TEST(ElbowSegment, ZeroTurnGivesRectangles) {
  for (bool edge : {true, false}) {
    SCOPED_TRACE(edge ? "edge" : "middle");
    ElbowInput in = elbowInput(400, 120, 0, 4, edge);
    const Built b = build(in);
    const PatternOutline& o = b.outline;
    // With no turn, cutRise must be exactly zero rather than merely small.
    EXPECT_EQ(b.result.scratch.cutRise, 0);
    for (int i = 0; i <= 400; ++i) {
      // Every column is exactly the segment length, 120 mm, and the bottom sits at y = 0 for both
      // segment kinds.
      ASSERT_NEAR(o.topEdgeY[i] - o.bottomEdgeY[i], 120 * kT, 1e-9);
      ASSERT_NEAR(o.bottomEdgeY[i], 0, 1e-9);
    }
  }
}

TEST(ElbowSegment, TabsSurroundThePatternAtTheirWidths) {
  for (bool edge : {true, false}) {
    SCOPED_TRACE(edge ? "edge" : "middle");
    ElbowInput in = elbowInput(500, 100, 90, 3, edge);
    // Every width is different (left 8, right 12, top 10, bottom 6 mm), so a swapped width shows
    // up.
    in.tabs = tabWidths(8, 12, 10, 6);
    const Built b = build(in);
    const PatternOutline& o = b.outline;
    // The strips: from x = 0 to the seam and on by the right width, at the seam's height.
    EXPECT_EQ(o.topEdgeX[0], 0);
    EXPECT_NEAR(o.topEdgeX[20], 8 * kT, 1e-9);
    EXPECT_NEAR(o.topEdgeX[400] - o.topEdgeX[380], 12 * kT, 1e-9);
    // Points 0..20 and 380..400 are the straight strips before and after the seam. Their edges
    // stay at the seam height, and the tabs run 10 mm above and 6 mm below it.
    for (int i = 0; i <= 20; ++i) {
      ASSERT_EQ(o.topEdgeY[i], o.topEdgeY[20]);
      ASSERT_EQ(o.topEdgeY[380 + i], o.topEdgeY[20]);
      ASSERT_NEAR(o.topTabEdgeY[i] - o.topEdgeY[20], 10 * kT, 1e-9);
      ASSERT_NEAR(o.bottomEdgeY[20] - o.bottomTabEdgeY[i], 6 * kT, 1e-6);
    }
    // Inside, each tab point lies its width from its edge point, on the outer side.
    for (int i = 21; i < 380; ++i) {
      ASSERT_NEAR(std::hypot(o.topTabEdgeX[i] - o.topEdgeX[i], o.topTabEdgeY[i] - o.topEdgeY[i]),
                  10 * kT, 1e-6);
      ASSERT_GT(o.topTabEdgeY[i], o.topEdgeY[i]);
      ASSERT_NEAR(std::hypot(o.bottomTabEdgeX[i] - o.bottomEdgeX[i],
                             o.bottomTabEdgeY[i] - o.bottomEdgeY[i]),
                  6 * kT, 1e-6);
      ASSERT_LT(o.bottomTabEdgeY[i], o.bottomEdgeY[i]);
    }
  }
}

// Runs 2·2·2·3 = 24 combinations, including a negative cut.
TEST(ElbowSegment, ShiftPutsTheTabOutlinesOnTheAxes) {
  // Every combination of segment kind, "Zasuk 90°", tabs and the sign of the cut.
  for (bool edge : {true, false})
    for (bool quarter : {false, true})
      for (double tab : {0.0, 10.0})
        for (double turn : {90.0, -90.0, 130.0}) {
          SCOPED_TRACE(std::to_string(edge) + " " + std::to_string(quarter) + " " +
                       std::to_string(tab) + " " + std::to_string(turn));
          ElbowInput in = elbowInput(500, 100, turn, 3, edge);
          in.options.quarterTurn = quarter;
          in.tabs = tabWidths(tab, tab, tab, static_cast<float>(tab));
          const Built b = build(in);
          const PatternOutline& o = b.outline;
          ASSERT_TRUE(o.allFinite());
          double minX = 1e300, minY = 1e300;
          // Collects the minimum x and y over the first count points of one outline.
          auto take = [&](const double* xs, const double* ys, int count) {
            for (int i = 0; i < count; ++i) {
              minX = std::min(minX, xs[i]);
              minY = std::min(minY, ys[i]);
            }
          };
          // The four outer outlines (left tab end, top tab, right tab end, bottom tab) together
          // bound the whole pattern.
          take(o.lineTabLeftX.data(), o.lineTabLeftY.data(), PatternOutline::kLinePoints);
          take(o.topTabEdgeX.data(), o.topTabEdgeY.data(), PatternOutline::kEdgePoints);
          take(o.lineTabRightX.data(), o.lineTabRightY.data(), PatternOutline::kLinePoints);
          take(o.bottomTabEdgeX.data(), o.bottomTabEdgeY.data(), PatternOutline::kEdgePoints);
          // After the shift, the pattern's bounding box touches both axes.
          EXPECT_NEAR(minX, 0, 1e-6);
          EXPECT_NEAR(minY, 0, 1e-6);
        }
}

TEST(ElbowSegment, LongLinesSpanTheGridMeasuredOverTheFinishedOutline) {
  for (bool edge : {true, false}) {
    SCOPED_TRACE(edge ? "edge" : "middle");
    ElbowInput in = elbowInput(500, 100, 90, 3, edge);
    in.tabs = tabWidths(10, 10, 10, 10);
    in.options.longLines = true;
    in.options.quarterTurn = true;
    PatternOutline seen;
    int calls = 0;
    // Counts the calls, keeps a copy of the outline it was handed, and answers with a grid height
    // of 45000 twips.
    in.gridHeight = [&](const PatternOutline& o) {
      ++calls;
      seen = o;
      return 45000.0;
    };
    const Built b = build(in);
    const PatternOutline& o = b.outline;
    // The grid height is asked for exactly once per build.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(b.result.longLinesDrawn);
    // What the grid was measured over is what the extent measures of the final outline.
    EXPECT_EQ(seen.topTabEdgeX, o.topTabEdgeX);
    EXPECT_EQ(seen.topTabEdgeY, o.topTabEdgeY);
    EXPECT_EQ(seen.bottomTabEdgeY, o.bottomTabEdgeY);
    EXPECT_EQ(seen.lineTabLeftY, o.lineTabLeftY);
    EXPECT_EQ(seen.lineTabRightY, o.lineTabRightY);

    struct Line {
      const char* name;
      const double* x;
      const double* y;
      int count;
      double atX;
    };
    // Each line's point count and the x at which it must stand upright; the right seam line stands
    // at the bottom tab's x at point 380.
    const Line lines[] = {
        {"seam", o.lineSeamLeftX.data(), o.lineSeamLeftY.data(), 31, o.topEdgeX[20]},
        {"right seam", o.lineSeamRightX.data(), o.lineSeamRightY.data(), 31,
         o.bottomTabEdgeX[380]},
        {"middle", o.lineMiddleX.data(), o.lineMiddleY.data(), 51, o.topEdgeX[200]},
        {"90", o.lineMark1X.data(), o.lineMark1Y.data(), 31, o.topEdgeX[110]},
        {"270", o.lineMark2X.data(), o.lineMark2Y.data(), 31, o.topEdgeX[290]},
    };
    for (const Line& l : lines) {
      SCOPED_TRACE(l.name);
      for (int i = 0; i < l.count; ++i) {
        ASSERT_EQ(l.x[i], l.atX);
        // Points are spaced evenly from 0 to the grid height: 1500 twips apart for 31 points and
        // 900 for 51.
        ASSERT_NEAR(l.y[i], i * 45000.0 / (l.count - 1), 1e-9);
      }
    }
    // The 90 and 270 degree marks stand a quarter and three quarters along the pattern.
    EXPECT_NEAR(o.topEdgeX[110] - o.topEdgeX[20], 125 * kT, 1e-9);
    EXPECT_NEAR(o.topEdgeX[290] - o.topEdgeX[20], 375 * kT, 1e-9);
    // The tab-end lines stay between the tab outlines.
    for (int i = 0; i <= 30; ++i) {
      ASSERT_EQ(o.lineTabLeftX[i], 0);
      ASSERT_NEAR(o.lineTabLeftY[i],
                  o.bottomTabEdgeY[0] + i * (o.topTabEdgeY[0] - o.bottomTabEdgeY[0]) / 30, 1e-9);
      ASSERT_EQ(o.lineTabRightX[i], o.bottomTabEdgeX[400]);
      ASSERT_NEAR(o.lineTabRightY[i],
                  o.bottomTabEdgeY[400] + i * (o.topTabEdgeY[400] - o.bottomTabEdgeY[400]) / 30,
                  1e-9);
    }
  }
}

TEST(ElbowSegment, ShortLinesWithoutLongLinesOrWithoutAGridHeight) {
  // pomozne2 off, a grid function without an answer, or none at all: the short lines.
  struct Case {
    const char* name;
    bool longLines;
    // An empty GridHeightFunction stands for having no callback at all.
    GridHeightFunction grid;
  };
  const Case cases[] = {
      {"pomozne2 off", false, [](const PatternOutline&) { return 45000.0; }},
      {"no grid height", true, [](const PatternOutline&) { return kNaN; }},
      {"no function", true, GridHeightFunction{}},
  };
  for (const Case& c : cases)
    for (bool edge : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (edge ? " edge" : " middle"));
      ElbowInput in = elbowInput(500, 100, 90, 3, edge);
      in.tabs = tabWidths(10, 10, 10, 10);
      in.options.longLines = c.longLines;
      in.gridHeight = c.grid;
      const Built b = build(in);
      const PatternOutline& o = b.outline;
      EXPECT_FALSE(b.result.longLinesDrawn);
      ASSERT_TRUE(o.allFinite());
      // The shift: 0 for an edge segment; for a middle one the bottom tab's low point
      // before the shift, -(H + c) mm, as the lines' low end.
      const double c0 = radiusOf(500) * std::tan(rad(22.5));
      // y0 is the expected low end of the short lines, and y1 below becomes the highest point of
      // the top tab outline.
      const double y0 = edge ? 0 : -(50 + c0) * kT;
      double y1 = y0;
      for (double y : o.topTabEdgeY) y1 = std::max(y1, y);
      // (The offset routine's 0.001 mm nudge of a level chord moves the crest and the
      // trough by well under 1e-4 twips each.)
      EXPECT_NEAR(y1, (edge ? 100 + c0 + 20 : 100 + 2 * c0 + 20) * kT, 2e-4);

      // The seam line runs from the bottom tab to the top tab at the seam, and its middle point,
      // 15, stands at the seam's x.
      EXPECT_NEAR(o.lineSeamLeftY[0], o.bottomTabEdgeY[20], 1e-9);
      EXPECT_NEAR(o.lineSeamLeftY[30], o.topTabEdgeY[20], 1e-9);
      EXPECT_EQ(o.lineSeamLeftX[15], o.topEdgeX[20]);
      for (auto line : {std::pair{&o.lineSeamRightX, &o.lineSeamRightY},
                        std::pair{&o.lineMark1X, &o.lineMark1Y},
                        std::pair{&o.lineMark2X, &o.lineMark2Y}}) {
        // The looser 1e-4 at the low end matches the offset nudge described above.
        EXPECT_NEAR((*line.second)[0], y0, 1e-4);
        EXPECT_NEAR((*line.second)[30], y1, 1e-9);
      }
      EXPECT_NEAR(o.lineMiddleY[0], y0, 1e-4);
      EXPECT_NEAR(o.lineMiddleY[50], y1, 1e-9);
      // Point 25 is the middle of the 51-point middle line.
      EXPECT_EQ(o.lineMiddleX[25], o.topEdgeX[200]);
      EXPECT_EQ(o.lineMark1X[0], o.topEdgeX[110]);
      EXPECT_EQ(o.lineMark2X[0], o.topEdgeX[290]);
      EXPECT_EQ(o.lineSeamRightX[0], o.bottomTabEdgeX[380]);
    }
}

// ---------------------------------------------------------------------------------------
// Clamps and derived values

TEST(ElbowBuild, ClampAndDeriveTable) {
  struct Case {
    const char* name;
    double turn, n;
    bool edge, turned;
    double wantN, wantGamma, wantTurn, wantShownGamma, wantL;
    bool wantEdge, wantRadiusRows, wantRaised;
  };
  // R = 79.577 mm.
  const double R = radiusOf(500);
  // γ = turn / (2n - 2) after n is rounded and held to 2..25. "turn 180, n 2": γ = 90 is held to
  // 80, and the turn becomes 80·2 = 160. "n 1, middle asked": n is raised to 2 and the segment
  // becomes an edge one. "n 30": n is held to 25, so γ = 90/48. "n 2.6" and "n 2.4" round to 3 and
  // 2.
  const Case cases[] = {
      {"turn 180, n 2", 180, 2, true, false, 2, 80, 160, 80, R * std::tan(rad(80)), true, false,
       true},
      {"n 1, middle asked", 90, 1, false, false, 2, 45, 90, 45, 100, true, false, false},
      {"n 30", 90, 30, true, false, 25, 90.0 / 48, 90, 90.0 / 48, 100, true, true, false},
      {"n 2.6", 90, 2.6, false, false, 3, 22.5, 90, 22.5, 100, false, true, false},
      {"n 2.4", 90, 2.4, true, false, 2, 45, 90, 45, 100, true, false, false},
      {"zasuk", 90, 3, true, true, 3, -22.5, 90, 22.5, 100, true, true, false},
      {"turn -500", -500, 3, true, false, 3, -45, -180, -45, 100, true, true, false},
      {"n NaN", 90, kNaN, true, false, 2, 45, 90, 45, 100, true, false, false},
      {"middle needs 2c", 180, 3, false, false, 3, 45, 180, 45, 2 * R, false, true, true},
  };
  // In the remaining rows, zasuk stores γ negated but shows +22.5. A turn of -500 is held to -180,
  // so γ = -45. "middle needs 2c": γ = 45 gives c = R, so the middle segment's length is raised to
  // 2R = 159.155 mm. Likewise the 80° edge row is raised to R tan 80° ≈ 451.3 mm.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElbowInput in = elbowInput(500, 100, c.turn, c.n, c.edge);
    in.options.turned = c.turned;
    const Built b = build(in);
    const ElbowResult& r = b.result;
    const ElbowParameters& p = r.parameters;
    EXPECT_EQ(p.elbowSegmentCount, c.wantN);
    EXPECT_NEAR(p.elbowCutAngle, c.wantGamma, 1e-12);
    EXPECT_NEAR(p.elbowTurnAngle, c.wantTurn, 1e-12);
    EXPECT_NEAR(p.elbowSegmentLength, c.wantL, 1e-9);
    EXPECT_EQ(p.elbowEdgeSegment == 1, c.wantEdge);
    // In this table radiusRows is expected exactly in the rows that end with three or more
    // segments, and lengthRaised only in the two rows whose length grows.
    EXPECT_EQ(r.radiusRows, c.wantRadiusRows);
    EXPECT_EQ(r.lengthRaised, c.wantRaised);

    // The segment count is written back whole, with 0 decimals.
    const BoxWrite* seg = findWrite(r, "segmenti2");
    ASSERT_NE(seg, nullptr);
    EXPECT_EQ(seg->value, c.wantN);
    EXPECT_EQ(seg->decimals, 0);
    EXPECT_NEAR(findWrite(r, "gama2")->value, c.wantShownGamma, 1e-12);
    EXPECT_NEAR(findWrite(r, "zasukKolena2")->value, c.wantTurn, 1e-12);
    // cutRise and the development height follow the stored (possibly negated) γ.
    EXPECT_NEAR(r.scratch.cutRise, R * std::tan(rad(c.wantGamma)), 1e-9);
    // The development height is the whole length for an edge segment and half of it for a middle
    // one, e.g. 100 or 50 mm.
    EXPECT_NEAR(r.scratch.elbowDevelopmentHeight, c.wantEdge ? c.wantL : c.wantL / 2, 1e-9);
    // The cut never reaches below the bottom edge of an edge segment, nor past the
    // middle of a middle one.
    double lowest = 1e300;
    // Measured over the cut only, points 20..380, on the raised lengths as well.
    for (int i = 20; i <= 380; ++i)
      lowest = std::min(lowest, b.outline.topEdgeY[i] - b.outline.bottomEdgeY[i]);
    EXPECT_GT(lowest, -1e-6);
  }
}

TEST(ElbowBuild, ZasukShowsTheTurnedSeamHeight) {
  ElbowInput in = elbowInput(500, 100, 90, 3);
  in.options.turned = true;
  const Built b = build(in);
  // Zasuk swaps the two heights of the default elbow: the seam gets 132.962 and the middle 67.038.
  EXPECT_NEAR(b.result.seamHeight, 132.962, 1e-3);
  EXPECT_NEAR(b.result.middleHeight, 67.038, 1e-3);
  // Built twice from the same stored turn, the negation does not accumulate.
  ElbowInput again = in;
  // The stored parameters, including elbowCutAngle = -22.5, are fed back in; the result must still
  // be -22.5 and not flip back to +22.5.
  again.parameters = b.result.parameters;
  EXPECT_NEAR(build(again).result.parameters.elbowCutAngle, -22.5, 1e-12);
}

TEST(ElbowBuild, InputClampsInOrder) {
  struct Case {
    const char* name;
    // Captureless lambdas convert to these plain function pointers, so each case carries its own
    // setter and getter.
    void (*set)(ElbowParameters&);
    double (*get)(const ElbowParameters&);
    double want;
  };
  // Rows of note: "o huge" is held to 1000π, which is a 1000 mm diameter. "l zero" sets the turn
  // to 0 so that no cut raises the length, and the clamp alone gives 1. In "stretch below -o", -90
  // lies inside ±100 but is then held to -o = -40.
  const Case cases[] = {
      {"o negative", [](ElbowParameters& p) { p.elbowCircumference = -5; },
       [](const ElbowParameters& p) { return p.elbowCircumference; }, 0.01},
      {"o zero", [](ElbowParameters& p) { p.elbowCircumference = 0; },
       [](const ElbowParameters& p) { return p.elbowCircumference; }, 0.01},
      {"o NaN", [](ElbowParameters& p) { p.elbowCircumference = kNaN; },
       [](const ElbowParameters& p) { return p.elbowCircumference; }, 0.01},
      {"o huge", [](ElbowParameters& p) { p.elbowCircumference = 1e9; },
       [](const ElbowParameters& p) { return p.elbowCircumference; }, 1000 * kPi},
      {"d from o", [](ElbowParameters& p) { p.elbowCircumference = 314; p.elbowDiameter = 7; },
       [](const ElbowParameters& p) { return p.elbowDiameter; }, 314 / kPi},
      {"l zero", [](ElbowParameters& p) { p.elbowSegmentLength = 0; p.elbowTurnAngle = 0; },
       [](const ElbowParameters& p) { return p.elbowSegmentLength; }, 1},
      {"l huge", [](ElbowParameters& p) { p.elbowSegmentLength = 1e12; },
       [](const ElbowParameters& p) { return p.elbowSegmentLength; }, 5000},
      {"turn +inf", [](ElbowParameters& p) { p.elbowTurnAngle = HUGE_VAL; },
       [](const ElbowParameters& p) { return p.elbowTurnAngle; }, 180},
      {"stretch low", [](ElbowParameters& p) { p.elbowStretch = -1000; },
       [](const ElbowParameters& p) { return p.elbowStretch; }, -100},
      {"stretch high", [](ElbowParameters& p) { p.elbowStretch = 1000; },
       [](const ElbowParameters& p) { return p.elbowStretch; }, 100},
      {"stretch below -o",
       [](ElbowParameters& p) { p.elbowCircumference = 40; p.elbowStretch = -90; },
       [](const ElbowParameters& p) { return p.elbowStretch; }, -40},
      {"shift x low", [](ElbowParameters& p) { p.elbowHoleShiftX = -3; },
       [](const ElbowParameters& p) { return p.elbowHoleShiftX; }, 0},
      {"shift x high", [](ElbowParameters& p) { p.elbowHoleShiftX = 300; },
       [](const ElbowParameters& p) { return p.elbowHoleShiftX; }, 100},
      {"shift y low", [](ElbowParameters& p) { p.elbowHoleShiftY = -3; },
       [](const ElbowParameters& p) { return static_cast<double>(p.elbowHoleShiftY); }, 0},
      {"shift y high", [](ElbowParameters& p) { p.elbowHoleShiftY = 300; },
       [](const ElbowParameters& p) { return static_cast<double>(p.elbowHoleShiftY); }, 100},
      {"shift y NaN", [](ElbowParameters& p) { p.elbowHoleShiftY = NAN; },
       [](const ElbowParameters& p) { return static_cast<double>(p.elbowHoleShiftY); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElbowInput in = elbowInput(500, 100, 90, 3);
    // Each case changes one or two fields of the default elbow, so any other clamp stays out of
    // the way.
    c.set(in.parameters);
    const Built b = build(in);
    EXPECT_NEAR(c.get(b.result.parameters), c.want, 1e-12);
    EXPECT_TRUE(b.outline.allFinite());
  }
}

TEST(ElbowBuild, WriteBacksInOrderAndPanels) {
  ElbowInput in = elbowInput(500, 100, 90, 3);
  in.parameters.elbowStretch = 31.4;
  in.parameters.elbowHoleShiftX = 4;
  in.parameters.elbowHoleShiftY = 6;
  in.options.turned = true;
  const ElbowResult r = build(in).result;
  // Expected names in write-back order; the order itself is part of the check.
  const char* names[] = {"o2",          "d2",       "l2",  "segmenti2", "gama2",
                         "zasukKolena2", "raztegx2", "dx2", "levi22",    "spodnji22"};
  // The eighth value is the stretch divided by π, about 9.995. gama2 shows +22.5 even though zasuk
  // is on.
  const double values[] = {500, 500 / kPi, 100, 3, 22.5, 90, 31.4, 31.4 / kPi, 4, 6};
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_STREQ(r.writeBacks[i].box, names[i]);
    EXPECT_NEAR(r.writeBacks[i].value, values[i], 1e-6);
    // Every box gets one decimal except the segment count, which gets 0.
    EXPECT_EQ(r.writeBacks[i].decimals, i == 3 ? 0 : 1);
  }
  // holePanel follows options.hole alone.
  EXPECT_FALSE(r.holePanel);
  in.options.hole = true;
  EXPECT_TRUE(build(in).result.holePanel);
}

// ---------------------------------------------------------------------------------------
// The ellipse

TEST(ElbowHole, EllipseBoxAreaAndPerimeter) {
  struct Case {
    double o, turn, n;
    double shx;
    float shy;
    bool turned;
  };
  const Case cases[] = {{500, 90, 3, 0, 0, false},
                        {500, 90, 3, 7, 3.5f, false},
                        {500, 90, 3, 7, 3.5f, true},
                        {300, -120, 4, 100, 100, false},
                        {1000, 160, 2, 20, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.o) + " " + std::to_string(c.turn));
    ElbowInput in = elbowInput(c.o, 100, c.turn, c.n);
    in.options.hole = true;
    in.options.turned = c.turned;
    in.parameters.elbowHoleShiftX = c.shx;
    in.parameters.elbowHoleShiftY = c.shy;
    const Built b = build(in);
    const PatternOutline& o = b.outline;
    ASSERT_TRUE(o.allFinite());
    const double R = radiusOf(c.o);
    // The sign of g does not matter here, because only cos g is used.
    const double g = rad(c.turn / (2 * c.n - 2));
    // For the default elbow a = 79.577 and bb = 86.134 mm, with the long axis running along y.
    const double a = R, bb = R / std::cos(g);  // semi-axes across and along

    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (int i = 0; i <= 400; ++i) {
      minX = std::min(minX, o.topEdgeX[i]);
      maxX = std::max(maxX, o.topEdgeX[i]);
      minY = std::min(minY, o.topEdgeY[i]);
      maxY = std::max(maxY, o.topEdgeY[i]);
    }
    // The ellipse's bounding box starts at the hole shift (shx, shy) in millimetres.
    EXPECT_NEAR(minX, c.shx * kT, 1e-6);
    EXPECT_NEAR(minY, static_cast<double>(c.shy) * kT, 1e-6);
    EXPECT_NEAR(maxX - minX, 2 * a * kT, 1e-6);
    EXPECT_NEAR(maxY - minY, 2 * bb * kT, 1e-6);
    // Every point on the ellipse about the box's centre.
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    for (int i = 0; i <= 360; ++i) {
      // The point is normalised by the semi-axes, so a point on the ellipse gives u² + v² = 1.
      const double u = (o.topEdgeX[i] - cx) / (a * kT), v = (o.topEdgeY[i] - cy) / (bb * kT);
      ASSERT_NEAR(u * u + v * v, 1, 1e-9) << i;
    }
    // Point 0 is the lowest; 360..400 repeat it.
    EXPECT_NEAR(o.topEdgeY[0], minY, 1e-9);
    for (int i = 360; i <= 400; ++i) {
      ASSERT_NEAR(o.topEdgeX[i], o.topEdgeX[0], 1e-6);
      ASSERT_NEAR(o.topEdgeY[i], o.topEdgeY[0], 1e-6);
    }
    // Counter-clockwise: a positive shoelace area of πab.
    double area = 0;
    // Shoelace sum over the 360 chords; a positive sum means the points run counter-clockwise. The
    // inscribed polygon falls slightly short of πab, hence the 1e-4 tolerance.
    for (int i = 0; i < 360; ++i)
      area += o.topEdgeX[i] * o.topEdgeY[i + 1] - o.topEdgeX[i + 1] * o.topEdgeY[i];
    area /= 2 * kT * kT;
    EXPECT_GT(area, 0);
    EXPECT_NEAR(area / (kPi * a * bb), 1, 1e-4);
    // Ramanujan's perimeter.
    const double h = (bb - a) * (bb - a) / ((bb + a) * (bb + a));
    const double perimeter = kPi * (a + bb) * (1 + 3 * h / (10 + std::sqrt(4 - 3 * h)));
    EXPECT_NEAR(polylineLength(o.topEdgeX, o.topEdgeY, 0, 360) / kT / perimeter, 1, 1e-4);
  }
}

TEST(ElbowHole, DefaultEllipseNumbers) {
  ElbowInput in = elbowInput(500, 100, 90, 3);
  in.options.hole = true;
  const PatternOutline o = build(in).outline;
  double maxX = 0, maxY = 0;
  for (int i = 0; i <= 360; ++i) {
    maxX = std::max(maxX, o.topEdgeX[i]);
    maxY = std::max(maxY, o.topEdgeY[i]);
  }
  // 2R = 159.155 and 2R / cos 22.5° = 172.268 mm.
  EXPECT_NEAR(maxX / kT, 159.155, 1e-3);
  EXPECT_NEAR(maxY / kT, 172.268, 1e-3);
}

TEST(ElbowHole, ZasukLeavesTheEllipseAndZeroTurnGivesACircle) {
  ElbowInput in = elbowInput(500, 100, 90, 3);
  in.options.hole = true;
  const PatternOutline plain = build(in).outline;
  in.options.turned = true;
  const PatternOutline turned = build(in).outline;
  // The ellipse depends only on |γ|, so zasuk must give identical arrays.
  EXPECT_EQ(plain.topEdgeX, turned.topEdgeX);
  EXPECT_EQ(plain.topEdgeY, turned.topEdgeY);

  ElbowInput flat = elbowInput(500, 100, 0, 3);
  flat.options.hole = true;
  const PatternOutline o = build(flat).outline;
  const double R = radiusOf(500);
  // With turn 0 the ellipse is a circle of radius R centred at (R, R), since the shift is 0.
  for (int i = 0; i <= 360; ++i)
    ASSERT_NEAR(std::hypot(o.topEdgeX[i] - R * kT, o.topEdgeY[i] - R * kT), R * kT, 1e-9);
}

TEST(ElbowHole, InnerTabLiesInsideAtItsWidth) {
  // R = 100 mm, γ = 22.5°, inner tab 10 mm: the ellipse is nowhere narrow, so every point
  // keeps its candidate.
  ElbowInput in = elbowInput(200 * kPi, 100, 90, 3);
  in.options.hole = true;
  in.options.tabs = true;
  // 10 mm is 567 twips.
  in.tabInnerSetting = 10;
  const Built b = build(in);
  const PatternOutline& o = b.outline;
  const double a = 100, bb = 100 / std::cos(rad(22.5));
  const double cx = a * kT, cy = bb * kT;
  for (int i = 0; i <= 400; ++i) {
    // Tab points past 360 are compared with point 360, which closes the ellipse.
    const int j = std::min(i, 360);
    ASSERT_NEAR(std::hypot(o.topTabEdgeX[i] - o.topEdgeX[j], o.topTabEdgeY[i] - o.topEdgeY[j]),
                567, 1e-6)
        << i;
    const double u = (o.topTabEdgeX[i] - cx) / (a * kT), v = (o.topTabEdgeY[i] - cy) / (bb * kT);
    // The inner tab lies strictly inside the ellipse.
    ASSERT_LT(u * u + v * v, 1) << i;
  }
  // Tabs off: the tab outline is the ellipse.
  in.options.tabs = false;
  const PatternOutline off = build(in).outline;
  // With tabs off, the tab outline is the ellipse itself, exactly.
  EXPECT_EQ(off.topTabEdgeX, off.topEdgeX);
  EXPECT_EQ(off.topTabEdgeY, off.topEdgeY);
}

TEST(ElbowHole, PointsAndAxes) {
  ElbowInput in = elbowInput(500, 100, 90, 3);
  in.options.hole = true;
  in.parameters.elbowHoleShiftX = 5;
  const PatternOutline o = build(in).outline;
  for (int i = 0; i <= 400; ++i) {
    // In hole mode the bottom edge and bottom tab arrays collapse onto point 0 of the ellipse.
    ASSERT_EQ(o.bottomEdgeX[i], o.topEdgeX[0]);
    ASSERT_EQ(o.bottomEdgeY[i], o.topEdgeY[0]);
    ASSERT_EQ(o.bottomTabEdgeX[i], o.topEdgeX[0]);
    ASSERT_EQ(o.bottomTabEdgeY[i], o.topEdgeY[0]);
  }
  const double R = radiusOf(500), bb = R / std::cos(rad(22.5));
  for (int i = 0; i <= 30; ++i) {
    // Across the widest part, at the centre's height.
    ASSERT_NEAR(o.lineSeamLeftX[i], (5 + 2 * R - i * 2 * R / 30) * kT, 1e-6);
    ASSERT_NEAR(o.lineSeamLeftY[i], bb * kT, 1e-6);
    ASSERT_EQ(o.lineTabLeftX[i], o.lineSeamLeftX[i]);
    ASSERT_EQ(o.lineTabLeftY[i], o.lineSeamLeftY[i]);
    // The right seam's x and the right tab's y are set to point 0.
    ASSERT_EQ(o.lineSeamRightX[i], o.topEdgeX[0]);
    ASSERT_EQ(o.lineTabRightY[i], o.topEdgeY[0]);
  }
  // Along, from the top down to the bottom point.
  for (int i = 0; i <= 50; ++i) {
    // The long axis stands at x = 5 + R and runs from 2bb down to 0 in 50 steps.
    ASSERT_NEAR(o.lineMiddleX[i], (5 + R) * kT, 1e-6);
    ASSERT_NEAR(o.lineMiddleY[i], (2 * bb - i * 2 * bb / 50) * kT, 1e-6);
  }
}

TEST(ElbowHole, MarksKeepThePreviousValues) {
  ElbowInput in = elbowInput(500, 100, 90, 3);
  in.options.hole = true;
  PatternOutline o;
  // Distinctive values are filled in first, and the outline is not fresh, so any write by
  // buildElbow to these arrays would show.
  o.lineMark1X.fill(123);
  o.lineMark2Y.fill(-7);
  buildElbow(in, o);
  for (int i = 0; i <= 30; ++i) {
    ASSERT_EQ(o.lineMark1X[i], 123);
    ASSERT_EQ(o.lineMark2Y[i], -7);
  }
}

TEST(ElbowHole, CutCurveLengthEqualsTheEllipsePerimeter) {
  // Unrolling preserves length: the developed cut (stretch 0) and the true shape of the
  // cut have the same perimeter.
  struct Case {
    double o, l, turn, n;
    bool edge, quarter;
  };
  const Case cases[] = {{500, 100, 90, 3, true, false},
                        {500, 100, 90, 3, false, true},
                        {300, 200, -120, 4, true, false},
                        {1000, 800, 160, 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.o) + " " + std::to_string(c.turn));
    ElbowInput in = elbowInput(c.o, c.l, c.turn, c.n, c.edge);
    in.options.quarterTurn = c.quarter;
    const PatternOutline seg = build(in).outline;
    in.options.hole = true;
    const PatternOutline hole = build(in).outline;
    // Both sums run over 360 chords: points 20..380 of the cut and 0..360 of the ellipse.
    const double cut = polylineLength(seg.topEdgeX, seg.topEdgeY, 20, 380);
    const double ellipse = polylineLength(hole.topEdgeX, hole.topEdgeY, 0, 360);
    EXPECT_NEAR(cut / ellipse, 1, 1e-4);
  }
}

// ---------------------------------------------------------------------------------------
// The side view

namespace {

// A side-view point in millimetres.
struct Pt {
  double x, y;
};
// Point i of the side view before the shift.
Pt unshifted(const ElbowSideView& v, int i) {
  // Adds back the stored minima, giving the frame in which the first segment starts at the origin.
  return {v.elbowSideViewX[i] + v.elbowSideViewMinX, v.elbowSideViewY[i] + v.elbowSideViewMinY};
}

}  // namespace

TEST(ElbowSideView, EndPointJointsAndEndEdge) {
  struct Case {
    double o, l, turn, n;
    bool turned;
  };
  const Case cases[] = {{500, 100, 90, 3, false},  {500, 100, 90, 3, true},
                        {300, 200, -120, 4, false}, {400, 300, 160, 2, false},
                        {200, 150, -150, 25, false}, {800, 900, 37, 7, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.turn) + " n " + std::to_string(c.n));
    ElbowInput in = elbowInput(c.o, c.l, c.turn, c.n);
    in.options.turned = c.turned;
    const Built b = build(in);
    // Points are numbered 1..4n, four per segment: lower start, upper start, upper end, lower end.
    const ElbowSideView& v = b.result.sideView;
    const int n = static_cast<int>(c.n);
    const double d = c.o / kPi;
    // Signed half-angle, negated under zasuk. The cases include -150/48 = -3.125°, 160/2 = 80° and
    // 37/12 ≈ 3.083°.
    const double g = (c.turned ? -1 : 1) * rad(c.turn / (2 * c.n - 2));
    const double l = b.result.parameters.elbowSegmentLength;
    // The running direction is kept in single precision: exact for the γ of 22.5, -20,
    // 80 and -3.125, within about 1e-5 mm over these lengths for 37/12.
    const double tol = 1e-4;

    // The axis runs from the middle of the first end edge, l along each direction 2γk.
    double ex = 0, ey = d / 2;
    for (int k = 0; k < n; ++k) {
      ex += l * std::cos(2 * g * k);
      ey -= l * std::sin(2 * g * k);
    }
    // Points 4n - 1 and 4n close the last segment, and their midpoint is the axis end.
    const Pt a = unshifted(v, 4 * n - 1), z = unshifted(v, 4 * n);
    EXPECT_NEAR((a.x + z.x) / 2, ex, tol);
    EXPECT_NEAR((a.y + z.y) / 2, ey, tol);
    // The end edge: as long as the pipe is wide, across the final direction (the turn).
    const double ux = std::cos(2 * g * (n - 1)), uy = -std::sin(2 * g * (n - 1));
    EXPECT_NEAR(std::hypot(a.x - z.x, a.y - z.y), d, tol);
    EXPECT_NEAR((a.x - z.x) * ux + (a.y - z.y) * uy, 0, tol);
    // Every joint edge is the oblique cut, d / cos γ long.
    for (int j = 1; j < n; ++j) {
      // Points 4j - 1 and 4j close segment j; for γ = 22.5 they are d / cos γ = 172.268 mm apart.
      const Pt p = unshifted(v, 4 * j), q = unshifted(v, 4 * j - 1);
      ASSERT_NEAR(std::hypot(p.x - q.x, p.y - q.y), d / std::cos(g), tol) << j;
      // The next segment starts on it.
      ASSERT_EQ(v.elbowSideViewX[4 * j + 1], v.elbowSideViewX[4 * j]);
      ASSERT_EQ(v.elbowSideViewY[4 * j + 2], v.elbowSideViewY[4 * j - 1]);
    }
    // The first segment lies along x, from (0, 0) to (0, d) before the shift.
    EXPECT_NEAR(unshifted(v, 1).x, 0, 1e-9);
    EXPECT_NEAR(unshifted(v, 1).y, 0, 1e-9);
    EXPECT_NEAR(unshifted(v, 2).y, d, 1e-9);

    // Bounds: the shifted points start at 0 and span the stored bounds.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    // Bounds over points 1..4n only.
    for (int i = 1; i <= 4 * n; ++i) {
      minX = std::min(minX, v.elbowSideViewX[i]);
      minY = std::min(minY, v.elbowSideViewY[i]);
      maxX = std::max(maxX, v.elbowSideViewX[i]);
      maxY = std::max(maxY, v.elbowSideViewY[i]);
    }
    EXPECT_EQ(minX, 0);
    EXPECT_EQ(minY, 0);
    EXPECT_NEAR(maxX, v.elbowSideViewMaxX - v.elbowSideViewMinX, 1e-9);
    EXPECT_NEAR(maxY, v.elbowSideViewMaxY - v.elbowSideViewMinY, 1e-9);
    EXPECT_LE(v.elbowSideViewMinY, 0);
    EXPECT_LE(v.elbowSideViewMinX, 0);
    // The side view leaves the last direction in workAngle and the cut rise of d.
    EXPECT_NEAR(b.result.scratch.workAngle, 2 * (c.turned ? -1 : 1) * c.turn / (2 * c.n - 2) * (n - 1),
                1e-3);
    // cutRise here is tan γ · d / 2, i.e. it uses the diameter and carries the sign of γ.
    EXPECT_NEAR(b.result.scratch.cutRise, std::tan(g) * d / 2, 1e-9);
  }
}

TEST(ElbowSideView, DefaultElbowEndAndSpan) {
  const ElbowSideView v = build(elbowInput(500, 100, 90, 3)).result.sideView;
  const Pt a = unshifted(v, 11), z = unshifted(v, 12);
  // Tracing the axis with directions 0°, 45° and 90°: x = 100 + 70.711 + 0 = 170.711, and y =
  // 79.577 - 0 - 70.711 - 100 = -91.133.
  EXPECT_NEAR((a.x + z.x) / 2, 170.711, 1e-3);
  EXPECT_NEAR((a.y + z.y) / 2, -91.133, 1e-3);
  EXPECT_NEAR(v.elbowSideViewMaxX - v.elbowSideViewMinX, 250.288, 1e-3);
  EXPECT_NEAR(v.elbowSideViewMaxY - v.elbowSideViewMinY, 250.288, 1e-3);
}

TEST(ElbowSideView, ZeroTurnIsAStraightPipeOfRectangles) {
  for (double n : {2.0, 5.0, 25.0}) {
    SCOPED_TRACE(n);
    const ElbowSideView v = build(elbowInput(400, 70, 0, n)).result.sideView;
    const double d = 400 / kPi;
    for (int j = 1; j <= static_cast<int>(n); ++j) {
      const double x0 = 70 * (j - 1), x1 = 70 * j;
      // Segment j is a 70 mm by d rectangle: lower start, upper start, upper end, lower end.
      const double want[4][2] = {{x0, 0}, {x0, d}, {x1, d}, {x1, 0}};
      for (int p = 0; p < 4; ++p) {
        ASSERT_NEAR(v.elbowSideViewX[4 * j - 3 + p], want[p][0], 1e-9) << j << " " << p;
        ASSERT_NEAR(v.elbowSideViewY[4 * j - 3 + p], want[p][1], 1e-9) << j << " " << p;
      }
    }
    // The segments add up to n·70 mm along x.
    EXPECT_NEAR(v.elbowSideViewMaxX, 70 * n, 1e-9);
  }
}

TEST(ElbowSideView, ZasukMirrorsAboutTheFirstSegmentsAxis) {
  ElbowInput in = elbowInput(300, 200, -120, 4);
  const ElbowSideView plain = build(in).result.sideView;
  in.options.turned = true;
  const ElbowSideView turned = build(in).result.sideView;
  const double d = 300 / kPi;
  // Mirroring swaps the lower and upper sides: 1 <-> 2 and 3 <-> 4 of each segment.
  const int partner[4] = {1, 0, 3, 2};
  for (int j = 0; j < 4; ++j)
    for (int p = 0; p < 4; ++p) {
      const Pt t = unshifted(turned, 4 * j + 1 + p);
      const Pt m = unshifted(plain, 4 * j + 1 + partner[p]);
      ASSERT_NEAR(t.x, m.x, 1e-9);
      // Reflection about the first segment's axis at y = d/2 turns y into d - y.
      ASSERT_NEAR(t.y, d - m.y, 1e-9);
    }
}

// ---------------------------------------------------------------------------------------
// Random inputs

TEST(ElbowBuild, RandomInputsGiveFiniteOutlinesInEveryMode) {
  // A fixed seed, so any failing run repeats.
  std::mt19937_64 rng(20240610);
  std::uniform_real_distribution<double> unit(0, 1);
  // About 3% NaN, 2% ±infinity, 5% magnitudes up to 1e20 of either sign, 5% zero, and the rest
  // uniform in [lo, hi).
  auto wild = [&](double lo, double hi) {
    const double u = unit(rng);
    if (u < 0.03) return kNaN;
    if (u < 0.05) return (u < 0.04 ? -1 : 1) * HUGE_VAL;
    if (u < 0.10) return (u < 0.075 ? -1 : 1) * std::pow(10.0, 20 * unit(rng));
    if (u < 0.15) return 0.0;
    return lo + (hi - lo) * unit(rng);
  };
  // Each mode forces one option, and some modes also turn the hole off. Everything else stays
  // random.
  enum Mode { Edge, Middle, Hole, Zasuk, Zasuk90, Tabs, LongLines, kModes };
  for (int mode = 0; mode < kModes; ++mode) {
    SCOPED_TRACE(mode);
    for (int run = 0; run < 10000; ++run) {
      ElbowInput in;
      ElbowParameters& p = in.parameters;
      p.elbowCircumference = wild(-100, 3500);
      p.elbowDiameter = wild(-100, 1000);
      p.elbowSegmentLength = wild(-10, 6000);
      p.elbowTurnAngle = wild(-250, 250);
      p.elbowSegmentCount = wild(-3, 30);
      p.elbowCutAngle = wild(-100, 100);
      p.elbowStretch = wild(-150, 150);
      p.elbowHoleShiftX = wild(-10, 120);
      p.elbowHoleShiftY = static_cast<float>(wild(-10, 120));
      // The edge flag takes 0, 1 or 2, so a value other than 0 and 1 is exercised too.
      p.elbowEdgeSegment = static_cast<std::int16_t>(rng() % 3);
      in.options.hole = rng() % 2;
      in.options.turned = rng() % 2;
      in.options.quarterTurn = rng() % 2;
      in.options.tabs = rng() % 2;
      in.options.longLines = rng() % 2;
      switch (mode) {
        case Edge: p.elbowEdgeSegment = 1; in.options.hole = false; break;
        case Middle: p.elbowEdgeSegment = 0; in.options.hole = false; break;
        case Hole: in.options.hole = true; break;
        case Zasuk: in.options.turned = true; break;
        case Zasuk90: in.options.quarterTurn = true; in.options.hole = false; break;
        case Tabs: in.options.tabs = true; break;
        case LongLines: in.options.longLines = true; in.options.hole = false; break;
      }
      // The bool factor makes every tab width zero when tabs are off.
      const double t = in.options.tabs ? 100 * unit(rng) : 0;
      in.tabs = tabWidths(t, 100 * unit(rng) * in.options.tabs,
                          100 * unit(rng) * in.options.tabs, static_cast<float>(t));
      in.tabInnerSetting = 100 * unit(rng);
      // Mode 0 answers with no grid height, mode 1 with the next multiple of 15000 above the top
      // tab, and mode 2 with a fixed 15000 that may lie below the outline.
      const int gridMode = static_cast<int>(rng() % 3);
      in.gridHeight = [gridMode](const PatternOutline& o) {
        if (gridMode == 0) return kNaN;
        double top = 0;
        for (double y : o.topTabEdgeY) top = std::max(top, y);
        return gridMode == 1 ? std::ceil(top / 15000 + 1e-9) * 15000 : 15000.0;
      };
      PatternOutline out;
      const ElbowResult r = buildElbow(in, out);
      ASSERT_TRUE(out.allFinite()) << run;
      const ElbowParameters& q = r.parameters;
      // However wild the input, the count ends up a whole number in 2..25.
      ASSERT_GE(q.elbowSegmentCount, 2);
      ASSERT_LE(q.elbowSegmentCount, 25);
      ASSERT_EQ(q.elbowSegmentCount, std::round(q.elbowSegmentCount));
      ASSERT_GE(q.elbowCircumference, 0.01);
      ASSERT_TRUE(std::isfinite(q.elbowSegmentLength) && std::isfinite(q.elbowCutAngle) &&
                  std::isfinite(q.elbowTurnAngle) && std::isfinite(q.elbowStretch) &&
                  std::isfinite(q.elbowHoleShiftX) && std::isfinite(q.elbowHoleShiftY) &&
                  std::isfinite(q.elbowDiameter));
      // Every write-back value must be finite, because the boxes would show it.
      for (const BoxWrite& w : r.writeBacks) ASSERT_TRUE(std::isfinite(w.value)) << w.box;
      ASSERT_TRUE(std::isfinite(r.scratch.cutRise) &&
                  std::isfinite(r.scratch.elbowDevelopmentHeight) &&
                  std::isfinite(r.scratch.workAngle) && std::isfinite(r.scratch.offsetPointX) &&
                  std::isfinite(r.scratch.offsetPointY));
      for (int i = 0; i < ElbowSideView::kPoints; ++i)
        ASSERT_TRUE(std::isfinite(r.sideView.elbowSideViewX[i]) &&
                    std::isfinite(r.sideView.elbowSideViewY[i]));
      ASSERT_TRUE(std::isfinite(r.seamHeight) && std::isfinite(r.middleHeight));
    }
  }
}
