#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "geometry/branch.h"
#include "tab_test_support.h"

using namespace durazid;

namespace {

const double kPi = 4 * std::atan(1.0);
constexpr double kT = 56.7;  // twips per mm

BranchInput branchInput(double D, double d, double l, double e, double gammaDeg) {
  BranchInput in;
  in.parameters.branchMainCircumference = kPi * D;
  in.parameters.branchCircumference = kPi * d;
  in.parameters.branchMainDiameter = D;
  in.parameters.branchDiameter = d;
  in.parameters.branchLength = l;
  in.parameters.branchOffset = e;
  in.parameters.branchSlope = gammaDeg;
  return in;
}

TabWidths tabWidths(double left, double right, double top, float bottom) {
  TabWidths t;
  t.tabWidthLeft = left;
  t.tabWidthRight = right;
  t.tabWidthTop = top;
  t.tabWidthBottom = bottom;
  return t;
}

// The slope the development works with: single precision, negated by "zasuk".
double workSlopeRad(const BranchInput& in) {
  float g = static_cast<float>(in.parameters.branchSlope);
  if (in.options.turned) g = -g;
  return g * kPi / 180;
}

// Distance of a point from the line through `base` with unit direction `dir`.
double distanceFromLine(const double p[3], const double base[3], const double dir[3]) {
  const double v[3] = {p[0] - base[0], p[1] - base[1], p[2] - base[2]};
  const double t = v[0] * dir[0] + v[1] * dir[1] + v[2] * dir[2];
  const double w[3] = {v[0] - t * dir[0], v[1] - t * dir[1], v[2] - t * dir[2]};
  return std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
}

double polylineLength(const PatternOutline::Edge& x, const PatternOutline::Edge& y, int from,
                      int to) {
  double len = 0;
  for (int i = from; i < to; ++i) len += std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
  return len;
}

// Length of the 3-D curve where the branch meets the main pipe (mm), finely sampled.
// Main pipe axis = x axis; branch axis through (0, e, 0) along (sin γ, 0, cos γ).
double intersectionLength(double R, double r, double e, double g) {
  const int n = 200000;
  double len = 0, prev[3] = {0, 0, 0};
  for (int i = 0; i <= n; ++i) {
    const double phi = 2 * kPi * i / n;
    const double y = e + r * std::sin(phi);
    const double t = (std::sqrt(R * R - y * y) + r * std::cos(phi) * std::sin(g)) / std::cos(g);
    const double p[3] = {r * std::cos(phi) * std::cos(g) + t * std::sin(g), y,
                         -r * std::cos(phi) * std::sin(g) + t * std::cos(g)};
    if (i > 0) len += std::hypot(p[0] - prev[0], p[1] - prev[1], p[2] - prev[2]);
    std::copy(p, p + 3, prev);
  }
  return len;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The pattern of the branch pipe

TEST(BranchPattern, EveryCutPointLiesOnTheMainPipe) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> u(0, 1);
  for (int run = 0; run < 300; ++run) {
    const double D = 50 + 950 * u(rng);
    const double d = D * 0.9 * u(rng);
    const double R = D / 2, r = d / 2;
    const double eMax = 0.99 * R - r;
    const double e = run % 3 == 0 ? 0 : (2 * u(rng) - 1) * eMax;
    const double gamma = run % 5 == 0 ? 0 : (2 * u(rng) - 1) * 80;
    BranchInput in = branchInput(D, d, 10 + 4990 * u(rng), e, gamma);
    in.options.turned = u(rng) < 0.5;
    in.parameters.branchStretch = -0.5 * std::min(100.0, kPi * d) + 150 * u(rng);
    if (run % 2) in.tabs = tabWidths(40 * u(rng), 40 * u(rng), 40 * u(rng), 40 * u(rng));
    PatternOutline out;
    const BranchResult res = buildBranch(in, out);
    ASSERT_FALSE(res.holePanel);

    const BranchParameters& p = res.parameters;
    const double g = workSlopeRad(in);
    const double width = p.branchCircumference + p.branchStretch;
    const double axis[3] = {std::sin(g), 0, std::cos(g)};
    for (int i = 20; i <= 380; ++i) {
      // Back from the sheet: the angle round the branch from x, the distance from the
      // branch's free end from y.
      const double phi = 2 * kPi * (out.topEdgeX[i] / kT - in.tabs.tabWidthLeft) / width;
      const double h = out.topEdgeY[i] / kT - in.tabs.tabWidthBottom;
      const double t = p.branchLength - h;  // along the axis from the main pipe's axis
      const double P[3] = {r * std::cos(phi) * std::cos(g) + t * axis[0],
                           e + r * std::sin(phi),
                           -r * std::cos(phi) * std::sin(g) + t * axis[2]};
      ASSERT_NEAR(std::hypot(P[1], P[2]), R, 1e-6)
          << "run " << run << " i " << i << " D " << D << " d " << d << " e " << e;
      ASSERT_GT(P[2], 0);
      ASSERT_GE(h, -1e-9);  // never below the free end
    }
  }
}

// Where the branch reaches the side of the main pipe (an equal tee, or an offset that
// brings the branch's rim to the side), the cut near the side is steep; each height is
// compared with the generator's meeting point with the main pipe, found in 3-D by
// bisection.
TEST(BranchPattern, HeightsEqualTheTrueIntersectionUpToTheSideOfTheMainPipe) {
  struct Case {
    double D, d, e, gammaDeg;
  };
  const Case cases[] = {{95.5, 95.5, 0, 0},   {95.5, 95.5, 0, 30},   {95.5, 95.5, 0, -60},
                        {300, 100, 100, 0},   {300, 100, -100, 0},   {300, 100, 100, 25},
                        {1000, 1000, 0, 10},  {300, 299.9, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "D " << c.D << " d " << c.d << " e " << c.e << " slope "
                                    << c.gammaDeg);
    const double l = 2000;
    BranchInput in = branchInput(c.D, c.d, l, c.e, c.gammaDeg);
    in.tabs = tabWidths(5, 5, 5, 7);
    PatternOutline out;
    const BranchResult res = buildBranch(in, out);
    ASSERT_FALSE(res.lengthRaised);
    ASSERT_TRUE(out.allFinite());
    const double R = c.D / 2, r = c.d / 2, g = workSlopeRad(in);
    const double axis[3] = {std::sin(g), 0, std::cos(g)};
    for (int deg = 0; deg <= 360; ++deg) {
      const double phi = deg * kPi / 180;
      // The generator at φ, and the part of it above the main pipe's axis plane.
      const double base[3] = {r * std::cos(phi) * std::cos(g), c.e + r * std::sin(phi),
                              -r * std::cos(phi) * std::sin(g)};
      auto at = [&](double t, double p[3]) {
        for (int k = 0; k < 3; ++k) p[k] = base[k] + t * axis[k];
      };
      auto outside = [&](double t) {  // distance from the main pipe's axis beyond R
        double p[3];
        at(t, p);
        return std::hypot(p[1], p[2]) - R;
      };
      // From where the generator crosses the plane z = 0 (nearest the main pipe's axis)
      // outward to a point surely outside the main pipe.
      double lo = -base[2] / axis[2], hi = lo + 4 * (R + r) / axis[2];
      ASSERT_GT(outside(hi), 0);
      double t = lo;
      if (outside(lo) < 0) {
        for (int it = 0; it < 200; ++it) {
          const double mid = (lo + hi) / 2;
          (outside(mid) < 0 ? lo : hi) = mid;
        }
        t = (lo + hi) / 2;
      }
      double p[3];
      at(t, p);
      ASSERT_NEAR(std::hypot(p[1], p[2]), R, 1e-9);
      const double height = out.topEdgeY[20 + deg] / kT - in.tabs.tabWidthBottom;
      EXPECT_NEAR(height, l - t, 0.01) << "at " << deg << "°";
    }
  }
}

TEST(BranchPattern, DevelopedWidthIsCircumferencePlusStretch) {
  struct Case {
    double d, stretch, tabL, tabR;
  };
  const Case cases[] = {{300 / kPi, -12.5, 0, 0}, {300 / kPi, -12.5, 10, 15},
                        {100, 100, 0, 0},         {100, -100, 5, 5},
                        {0, 0, 10, 10},           {0, 50, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "d " << c.d << " stretch " << c.stretch);
    BranchInput in = branchInput(400, c.d, 300, 0, 10);
    in.parameters.branchStretch = c.stretch;
    in.tabs = tabWidths(c.tabL, c.tabR, 7, 3);
    PatternOutline out;
    buildBranch(in, out);
    const double w = (kPi * c.d + c.stretch) * kT;
    EXPECT_NEAR(out.topEdgeX[380] - out.topEdgeX[20], w, 1e-9 * std::max(1.0, w));
    EXPECT_NEAR(out.topEdgeX[200] - out.topEdgeX[20], w / 2, 1e-9 * std::max(1.0, w));
    EXPECT_EQ(out.topEdgeX[0], 0);
    EXPECT_NEAR(out.topEdgeX[400], (c.tabL + c.tabR) * kT + w, 1e-9 * std::max(1.0, w));
    for (int i = 0; i <= 400; ++i) {
      EXPECT_NEAR(out.bottomEdgeX[i], out.topEdgeX[i], 1e-9) << i;
      EXPECT_EQ(out.bottomTabEdgeX[i], out.bottomEdgeX[i]) << i;
    }
  }
  // The exact unit: 1000 mm of circumference is 56700 twips.
  BranchInput in = branchInput(1000, 1000 / kPi, 300, 0, 0);
  PatternOutline out;
  buildBranch(in, out);
  EXPECT_NEAR(out.topEdgeX[380] - out.topEdgeX[20], 56700, 1e-7);
}

TEST(BranchPattern, HeightsOfKnownCurves) {
  {  // D 200, d 100, no offset, no slope: lowest at 0° and 180°, highest at 90° and 270°.
    BranchInput in = branchInput(200, 100, 300, 0, 0);
    PatternOutline out;
    const BranchResult res = buildBranch(in, out);
    const double low = 300 - 100, high = 300 - std::sqrt(100.0 * 100 - 50 * 50);
    EXPECT_NEAR(out.topEdgeY[20] / kT, low, 1e-9);
    EXPECT_NEAR(out.topEdgeY[200] / kT, low, 1e-9);
    EXPECT_NEAR(out.topEdgeY[110] / kT, high, 1e-9);
    EXPECT_NEAR(out.topEdgeY[290] / kT, high, 1e-9);
    EXPECT_NEAR(res.seamHeight, low, 1e-9);
    EXPECT_NEAR(res.middleHeight, low, 1e-9);
    for (int j = 0; j <= 180; ++j)
      EXPECT_NEAR(out.topEdgeY[200 - j], out.topEdgeY[200 + j], 1e-6) << j;
    EXPECT_FALSE(res.lengthRaised);
  }
  {  // Equal pipes, slope 45°: both radii as they are.
    BranchInput in = branchInput(300 / kPi, 300 / kPi, 150, 0, 45);
    in.tabs = tabWidths(10, 10, 10, 10);  // the heights leave the tabs out
    PatternOutline out;
    const BranchResult res = buildBranch(in, out);
    const double r = 150 / kPi, R = r;
    const double t = std::tan(static_cast<float>(45.0) * kPi / 180);
    const double c = std::cos(static_cast<float>(45.0) * kPi / 180);
    EXPECT_NEAR(res.seamHeight, 150 - r * t - R / c, 1e-9);
    EXPECT_NEAR(res.middleHeight, 150 + r * t - R / c, 1e-9);
    EXPECT_NEAR(res.seamHeight, 34.730, 5e-4);
    EXPECT_NEAR(res.middleHeight, 130.223, 5e-4);
    EXPECT_EQ(res.parameters.branchLength, 150);
    EXPECT_TRUE(res.heightLabels);
  }
}

TEST(BranchPattern, HeightLabelTexts) {
  setDecimalMark(',');
  BranchInput in = branchInput(300 / kPi, 300 / kPi, 150, 0, 45);
  PatternOutline out;
  const BranchResult res = buildBranch(in, out);
  EXPECT_STREQ(kHeightCaption, "Višina kvorele na konceh in na sredini:");
  EXPECT_EQ(branchSeamHeightText(res), "l1= 34,7 mm");
  EXPECT_EQ(branchMiddleHeightText(res), "l2= 130,2 mm");
}

TEST(BranchPattern, ShortBranchIsRaisedToTouchTheFreeEnd) {
  for (bool turned : {false, true}) {
    BranchInput in = branchInput(300 / kPi, 300 / kPi, 50, 0, 45);
    in.options.turned = turned;
    in.tabs = tabWidths(0, 0, 0, 12.3f);
    PatternOutline out;
    const BranchResult res = buildBranch(in, out);
    const double r = 150 / kPi, R = r;
    const double g = static_cast<float>(45.0) * kPi / 180;
    EXPECT_TRUE(res.lengthRaised);
    EXPECT_NEAR(res.parameters.branchLength, r * std::tan(g) + R / std::cos(g), 1e-9);
    EXPECT_NEAR(res.parameters.branchLength, 115.270, 5e-4);
    EXPECT_EQ(res.writeBacks[4].value, 50);  // `l1` first shows the clamped length
    // The lowest point of the cut lies on the bottom edge, no point below it.
    const double lowest = *std::min_element(out.topEdgeY.begin() + 20, out.topEdgeY.begin() + 381);
    EXPECT_NEAR(lowest, out.bottomEdgeY[0], 1e-6);
    EXPECT_NEAR(out.bottomEdgeY[0], 12.3f * kT, 1e-9);
    EXPECT_NEAR(turned ? res.middleHeight : res.seamHeight, 0, 1e-9);
  }
}

TEST(BranchPattern, TabsLieAtTheirWidthFromTheEdges) {
  BranchInput in = branchInput(200, 100, 300, 30, 20);
  in.tabs = tabWidths(10, 12, 8, 6);
  PatternOutline out;
  buildBranch(in, out);
  const double top = 8 * kT;
  for (int i = 21; i < 380; ++i) {
    if (tabtest::onTakenOutLoop(out.topTabEdgeX, out.topTabEdgeY, i)) {
      // The cut rises from the seam steeply enough for its offset to cross the strip's.
      EXPECT_LT(i, 25);
      EXPECT_GT(tabtest::distanceToPolyline(out.topTabEdgeX[i], out.topTabEdgeY[i], out.topEdgeX,
                                            out.topEdgeY, 0, 400),
                top * 0.999);
      continue;
    }
    const double dx = out.topTabEdgeX[i] - out.topEdgeX[i];
    const double dy = out.topTabEdgeY[i] - out.topEdgeY[i];
    EXPECT_NEAR(std::hypot(dx, dy), top, 1e-6) << i;
    const double cx = out.topEdgeX[i + 1] - out.topEdgeX[i - 1];
    const double cy = out.topEdgeY[i + 1] - out.topEdgeY[i - 1];
    EXPECT_NEAR(dx * cx + dy * cy, 0, 1e-6 * top * std::hypot(cx, cy)) << i;
    EXPECT_GT(cx * dy - cy * dx, 0) << i;  // outward, above the cut
  }
  for (int i = 0; i <= 20; ++i) {
    EXPECT_EQ(out.topEdgeY[i], out.topEdgeY[20]);
    EXPECT_EQ(out.topEdgeY[380 + i], out.topEdgeY[20]);
    EXPECT_NEAR(out.topTabEdgeY[i], out.topEdgeY[20] + top, 1e-9);
    EXPECT_NEAR(out.topTabEdgeY[380 + i], out.topEdgeY[20] + top, 1e-9);
  }
  EXPECT_NEAR(out.topEdgeX[20], 10 * kT, 1e-9);
  EXPECT_NEAR(out.topEdgeX[400] - out.topEdgeX[380], 12 * kT, 1e-9);
  for (int i = 0; i <= 400; ++i) {
    EXPECT_NEAR(out.bottomEdgeY[i], 6 * kT, 1e-9);
    EXPECT_EQ(out.bottomTabEdgeY[i], 0);
  }
  // Seam and tab-end lines stand from the bottom tab up to the top tab.
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(out.lineTabLeftX[i], 0);
    EXPECT_NEAR(out.lineSeamLeftX[i], 10 * kT, 1e-9);
    EXPECT_NEAR(out.lineSeamRightX[i], out.topEdgeX[380], 1e-9);
    EXPECT_NEAR(out.lineTabRightX[i], out.topEdgeX[400], 1e-9);
  }
  EXPECT_EQ(out.lineSeamLeftY[0], 0);
  // Where the top tab line, running left to right, first passes over x.
  auto tabLineOver = [&](double x, double& y) {
    for (int i = 0; i < 400; ++i) {
      const double x0 = out.topTabEdgeX[i], x1 = out.topTabEdgeX[i + 1];
      if (x0 <= x && x1 > x) {
        y = out.topTabEdgeY[i] +
            (x - x0) / (x1 - x0) * (out.topTabEdgeY[i + 1] - out.topTabEdgeY[i]);
        return true;
      }
    }
    return false;
  };
  // Up to the tab line where it passes over the seam.
  double seamY = 0;
  ASSERT_TRUE(tabLineOver(10 * kT, seamY))
      << "no segment of the top tab line passes over the seam";
  EXPECT_NEAR(out.lineSeamLeftY[30], seamY, 1e-6);
  EXPECT_NEAR(out.lineSeamRightY[30], out.topTabEdgeY[380], 1e-9);
  EXPECT_NEAR(out.lineTabRightY[30], out.topTabEdgeY[400], 1e-9);
  // The middle line marks the 180° generator, half the circumference from the seam, and
  // reaches the top tab where that passes over it; the tab outline's point 200 lies aside
  // there (offset curve).
  const double generator = (10 + kPi * 100 / 2) * kT;
  EXPECT_GT(std::fabs(out.topTabEdgeX[200] - generator), 1 * kT);
  for (int i = 0; i <= 50; ++i) EXPECT_NEAR(out.lineMiddleX[i], generator, 1e-9);
  EXPECT_EQ(out.lineMiddleY[0], 0);
  double middleY = 0;
  ASSERT_TRUE(tabLineOver(generator, middleY))
      << "no segment of the top tab line passes over the 180° generator";
  EXPECT_NEAR(out.lineMiddleY[50], middleY, 1e-6);
}

TEST(BranchPattern, WithoutTabsTheTabOutlinesCoincide) {
  BranchInput in = branchInput(200, 100, 300, 30, 20);
  PatternOutline out;
  buildBranch(in, out);
  for (int i = 0; i <= 400; ++i) {
    EXPECT_EQ(out.topTabEdgeX[i], out.topEdgeX[i]) << i;
    EXPECT_EQ(out.topTabEdgeY[i], out.topEdgeY[i]) << i;
    EXPECT_EQ(out.bottomTabEdgeY[i], out.bottomEdgeY[i]) << i;
  }
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(out.lineTabLeftX[i], out.lineSeamLeftX[i]);
    EXPECT_EQ(out.lineTabLeftY[i], out.lineSeamLeftY[i]);
  }
}

TEST(BranchPattern, TurnedIsTheOppositeSlope) {
  BranchInput turned = branchInput(250, 120, 400, -25, 33);
  turned.options.turned = true;
  turned.tabs = tabWidths(10, 10, 10, 10);
  BranchInput opposite = turned;
  opposite.options.turned = false;
  opposite.parameters.branchSlope = -33;
  PatternOutline a, b;
  const BranchResult ra = buildBranch(turned, a);
  buildBranch(opposite, b);
  EXPECT_EQ(a.topEdgeY, b.topEdgeY);
  EXPECT_EQ(a.topTabEdgeX, b.topTabEdgeX);
  EXPECT_EQ(a.lineMiddleY, b.lineMiddleY);
  EXPECT_EQ(ra.parameters.branchSlope, 33);  // `gama1` keeps its sign
  EXPECT_EQ(ra.writeBacks[6].value, 33);
  EXPECT_FLOAT_EQ(ra.scratch.workAngle, -33);
}

TEST(BranchPattern, BranchPastTheSideOfTheMainPipeIsFlattened) {
  // |e| + r > R: where the branch would miss the main pipe the cut runs flat, at the
  // height of the main pipe's side (the level of its axis).
  BranchInput in = branchInput(200, 100, 300, 80, 0);
  PatternOutline out;
  buildBranch(in, out);
  ASSERT_TRUE(out.allFinite());
  const double flat = 300 * kT;
  EXPECT_NEAR(out.topEdgeY[20 + 90], flat, 1e-6);  // φ = 90°: e + r = 130 > R
  EXPECT_NEAR(out.topEdgeY[20 + 60], flat, 1e-6);  // e + r sin 60° = 123 > R
  for (int i = 20; i <= 380; ++i) EXPECT_LE(out.topEdgeY[i], flat + 1e-6);
}

// ---------------------------------------------------------------------------------------
// Clamps and write-backs

TEST(BranchBuild, ClampsAndWritesBackInOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  enum Field { MainCirc, Circ, Length, Offset, Slope, Stretch, HoleStretch, ShiftX, ShiftY };
  struct Case {
    Field field;
    double in;
    double expected;
    double mainCirc = 200 * kPi;  // the case's main pipe and branch circumferences
    double circ = 100 * kPi;
  };
  const Case cases[] = {
      {MainCirc, -5, 0.01},
      {MainCirc, 0, 0.01},
      {MainCirc, nan, 0.01},
      {MainCirc, 5000 * kPi, 1000 * kPi},
      {MainCirc, inf, 1000 * kPi},
      {Circ, -1, 0},
      {Circ, 5000 * kPi, 1000 * kPi},
      {Length, 5, 10},
      {Length, 6000, 5000},
      {Length, nan, 10, 20 * kPi, 10 * kPi},
      // The offset limit comes from the clamped circumferences, not from the stored
      // diameters (set to 0 below): (200 + 100) / 2 * 0.99.
      {Offset, 2000, 148.5},
      {Offset, -2000, -148.5},
      {Offset, 150, 148.5},
      {Offset, 149.9, 149.9},
      {Offset, -inf, -148.5},
      {Offset, 30, 1.98, 2 * kPi, 2 * kPi},
      {Slope, 95, 89},
      {Slope, -95, -89},
      {Slope, 89, 89},
      {Stretch, 150, 100},
      {Stretch, -150, -100},
      // No developed width below zero.
      {Stretch, -100, -50, 200 * kPi, 50},
      {Stretch, -100, 0, 200 * kPi, 0},
      {HoleStretch, 150, 100},
      {HoleStretch, -100, -100},
      {HoleStretch, -100, -50, 50, 10},
      {ShiftX, -1, 0},
      {ShiftX, 101, 100},
      {ShiftY, -1, 0},
      {ShiftY, 101, 100},
      {ShiftY, 12.3, 12.3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "field " << c.field << " in " << c.in);
    BranchInput in = branchInput(0, 0, 300, 0, 0);
    BranchParameters& p = in.parameters;
    p.branchMainCircumference = c.mainCirc;
    p.branchCircumference = c.circ;
    double* fields[] = {&p.branchMainCircumference, &p.branchCircumference, &p.branchLength,
                        &p.branchOffset, &p.branchSlope, &p.branchStretch,
                        &p.branchHoleStretch, &p.branchHoleShiftX, &p.branchHoleShiftY};
    *fields[c.field] = c.in;
    PatternOutline out;
    const BranchResult res = buildBranch(in, out);
    const BranchParameters& q = res.parameters;
    const double got[] = {q.branchMainCircumference, q.branchCircumference, q.branchLength,
                          q.branchOffset, q.branchSlope, q.branchStretch,
                          q.branchHoleStretch, q.branchHoleShiftX, q.branchHoleShiftY};
    if (c.field == Length)
      EXPECT_DOUBLE_EQ(res.writeBacks[4].value, c.expected);  // before any raise
    else
      EXPECT_NEAR(got[c.field], c.expected, 1e-9 * std::max(1.0, std::fabs(c.expected)));
    EXPECT_FALSE(std::signbit(q.branchStretch) && q.branchStretch == 0);

    // The boxes, in order, and the refreshed diameters.
    const char* names[] = {"ooo1", "ddd1",     "o1",   "d1",        "l1",
                           "zamik1", "gama1",  "raztegx1", "dx1", "raztegx11",
                           "dx11", "spodnji11", "levi11"};
    const double shown[] = {q.branchMainCircumference,  q.branchMainCircumference / kPi,
                            q.branchCircumference,      q.branchCircumference / kPi,
                            res.writeBacks[4].value,    q.branchOffset,
                            q.branchSlope,              q.branchStretch,
                            q.branchStretch / kPi,      q.branchHoleStretch,
                            q.branchHoleStretch / kPi,  q.branchHoleShiftY,
                            q.branchHoleShiftX};
    for (int i = 0; i < 13; ++i) {
      EXPECT_STREQ(res.writeBacks[i].box, names[i]);
      EXPECT_EQ(res.writeBacks[i].value, shown[i]) << names[i];
    }
    EXPECT_EQ(q.branchMainDiameter, q.branchMainCircumference / kPi);
    EXPECT_EQ(q.branchDiameter, q.branchCircumference / kPi);
    EXPECT_EQ(q.branchStretchDiameter, q.branchStretch / kPi);
    EXPECT_EQ(q.branchHoleStretchDiameter, q.branchHoleStretch / kPi);
    EXPECT_TRUE(out.allFinite());
  }
}

TEST(BranchBuild, KeepsTheScratchFieldsItDoesNotOwn) {
  BranchInput in = branchInput(200, 100, 300, 0, 12);
  in.scratch.elbowDevelopmentHeight = 77.5;
  PatternOutline out;
  const BranchResult res = buildBranch(in, out);
  EXPECT_EQ(res.scratch.elbowDevelopmentHeight, 77.5);
  EXPECT_NEAR(res.scratch.cutRise, 50 * std::tan(static_cast<float>(12.0) * kPi / 180), 1e-9);
  // Hole mode leaves the cut rise as it was.
  in.options.hole = true;
  in.scratch.cutRise = -4.25;
  const BranchResult hole = buildBranch(in, out);
  EXPECT_TRUE(hole.holePanel);
  EXPECT_FALSE(hole.heightLabels);
  EXPECT_FALSE(hole.lengthRaised);
  EXPECT_EQ(hole.scratch.cutRise, -4.25);
}

// ---------------------------------------------------------------------------------------
// The hole in the main pipe

namespace {

BranchInput holeInput(double D, double d, double e, double gammaDeg) {
  BranchInput in = branchInput(D, d, 300, e, gammaDeg);
  in.options.hole = true;
  return in;
}

struct Box {
  double minX, maxX, minY, maxY;
};

Box holeBox(const PatternOutline& o) {
  Box b{o.topEdgeX[0], o.topEdgeX[0], o.topEdgeY[0], o.topEdgeY[0]};
  for (int i = 0; i <= 400; ++i) {
    b.minX = std::min(b.minX, o.topEdgeX[i]);
    b.maxX = std::max(b.maxX, o.topEdgeX[i]);
    b.minY = std::min(b.minY, o.topEdgeY[i]);
    b.maxY = std::max(b.maxY, o.topEdgeY[i]);
  }
  return b;
}

bool insidePolygon(double px, double py, const PatternOutline::Edge& x,
                   const PatternOutline::Edge& y, int from, int to) {
  bool in = false;
  for (int i = from, j = to; i <= to; j = i++) {
    if ((y[i] > py) != (y[j] > py) &&
        px < (x[j] - x[i]) * (py - y[i]) / (y[j] - y[i]) + x[i])
      in = !in;
  }
  return in;
}

}  // namespace

TEST(BranchHole, BoxOfAStraightBranch) {
  struct Case {
    double shx, shy;
  };
  for (const Case c : {Case{0, 0}, Case{12.3, 4.5}}) {
    BranchInput in = holeInput(200, 100, 0, 0);
    in.parameters.branchHoleShiftX = c.shx;
    in.parameters.branchHoleShiftY = c.shy;
    PatternOutline out;
    buildBranch(in, out);
    const Box b = holeBox(out);
    // Arc 2R asin(r/R) round the main pipe, the branch's diameter along it.
    EXPECT_NEAR((b.maxX - b.minX) / kT, 2 * 100 * std::asin(0.5), 1e-6);
    EXPECT_NEAR((b.maxY - b.minY) / kT, 100, 1e-6);
    EXPECT_NEAR(b.minX, c.shx * kT, 1e-6);
    EXPECT_NEAR(b.minY, c.shy * kT, 1e-6);
    // Symmetric about the vertical axis.
    for (int j = 0; j <= 180; ++j)
      EXPECT_NEAR(out.topEdgeX[200 - j] + out.topEdgeX[200 + j], 2 * out.lineMiddleX[0], 1e-6);
    // Without frame the frame polyline and the right lines are one point.
    for (int i = 0; i <= 400; ++i) {
      EXPECT_EQ(out.bottomEdgeX[i], out.topEdgeX[0]);
      EXPECT_EQ(out.bottomEdgeY[i], out.topEdgeY[0]);
      EXPECT_EQ(out.bottomTabEdgeY[i], out.topEdgeY[0]);
    }
    for (int i = 0; i <= 30; ++i) {
      EXPECT_EQ(out.lineSeamRightX[i], out.topEdgeX[0]);
      EXPECT_EQ(out.lineTabRightY[i], out.topEdgeY[0]);
    }
    // The reference line runs across the hole at the level of the main pipe's top line
    // under the branch axis, the middle of the hole here.
    EXPECT_NEAR(out.lineSeamLeftX[0], b.minX, 1e-6);
    EXPECT_NEAR(out.lineSeamLeftX[30], b.maxX, 1e-6);
    EXPECT_NEAR(out.lineSeamLeftY[0], (b.minY + b.maxY) / 2, 1e-6);
    // The axis runs from the point opposite the seam down to the seam point.
    EXPECT_NEAR(out.lineMiddleY[0], b.maxY, 1e-6);
    EXPECT_NEAR(out.lineMiddleY[50], b.minY, 1e-6);
  }
}

TEST(BranchHole, InverseDevelopedPointsLieOnTheBranch) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> u(0, 1);
  for (int run = 0; run < 300; ++run) {
    const double D = 50 + 950 * u(rng);
    const double d = D * 0.95 * u(rng);
    const double R = D / 2, r = d / 2;
    const double e = (2 * u(rng) - 1) * (0.99 * R - r);
    BranchInput in = holeInput(D, d, e, (2 * u(rng) - 1) * 80);
    in.options.turned = u(rng) < 0.5;
    in.options.frame = true;
    in.options.centreInFrame = true;
    in.parameters.branchHoleStretch = -100 + 200 * u(rng);
    in.parameters.branchHoleShiftY = 100 * u(rng);
    PatternOutline out;
    const BranchResult res = buildBranch(in, out);
    const double O = res.parameters.branchMainCircumference;
    const double stretch = (O + res.parameters.branchHoleStretch) / O;
    const double g = workSlopeRad(in);
    const double base[3] = {0, e, 0};
    const double dir[3] = {std::sin(g), 0, std::cos(g)};
    for (int i = 0; i <= 400; ++i) {
      // Round the main pipe from the frame's middle (its top line), along it from the
      // reference line.
      const double theta = kPi - out.topEdgeX[i] / (kT * stretch * R);
      const double X = -(out.topEdgeY[i] - out.lineSeamLeftY[0]) / kT;
      const double P[3] = {X, R * std::sin(theta), R * std::cos(theta)};
      ASSERT_NEAR(distanceFromLine(P, base, dir), r, 1e-6) << "run " << run << " i " << i;
    }
  }
}

TEST(BranchHole, OutlineIsAsLongAsTheCutCurve) {
  struct Case {
    double D, d, e, gamma;
  };
  const Case cases[] = {{300, 120, 20, 30}, {200, 100, 0, 0}, {400, 200, -50, -45},
                        {1000, 900, 40, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.D << " " << c.d << " " << c.e << " " << c.gamma);
    BranchInput in = branchInput(c.D, c.d, 3000, c.e, c.gamma);
    PatternOutline pattern, hole;
    buildBranch(in, pattern);
    in.options.hole = true;
    buildBranch(in, hole);
    const double cut = polylineLength(pattern.topEdgeX, pattern.topEdgeY, 20, 380) / kT;
    const double rim = polylineLength(hole.topEdgeX, hole.topEdgeY, 20, 380) / kT;
    const double truth = intersectionLength(c.D / 2, c.d / 2, c.e, workSlopeRad(in));
    EXPECT_NEAR(cut, truth, 1e-4 * truth);
    EXPECT_NEAR(rim, truth, 1e-4 * truth);
  }
}

TEST(BranchHole, FrameAroundTheMainPipe) {
  struct Case {
    bool centre;
    double e, stretch, shy;
  };
  const Case cases[] = {{true, 0, 0, 0}, {true, 0, 31.4, 5}, {false, 0, 0, 7.5},
                        {false, 30, -40, 0}, {true, 30, 0, 2}};
  const double D = 200;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "centre " << c.centre << " e " << c.e << " stretch "
                                    << c.stretch);
    BranchInput in = holeInput(D, 100, c.e, 15);
    in.options.frame = true;
    in.options.centreInFrame = c.centre;
    in.parameters.branchHoleStretch = c.stretch;
    in.parameters.branchHoleShiftY = c.shy;
    in.parameters.branchHoleShiftX = 40;  // no effect with the frame
    PatternOutline out;
    buildBranch(in, out);
    const Box b = holeBox(out);
    const double W = (kPi * D + c.stretch) * kT;  // the stretched circumference
    // A closed rectangle from (0, shy) round to the same point, hugging the hole's height.
    const double x[] = {0, 0, W, W};
    const double y[] = {c.shy * kT, b.maxY, b.maxY, c.shy * kT};
    const int corner[] = {0, 89, 179, 269};
    for (int k = 0; k < 4; ++k) {
      EXPECT_NEAR(out.bottomEdgeX[corner[k]], x[k], 1e-6) << corner[k];
      EXPECT_NEAR(out.bottomEdgeY[corner[k]], y[k], 1e-6) << corner[k];
    }
    EXPECT_NEAR(out.bottomEdgeX[360], 0, 1e-9);
    EXPECT_NEAR(out.bottomEdgeY[360], out.bottomEdgeY[0], 1e-9);
    EXPECT_EQ(out.bottomEdgeX[400], out.bottomEdgeX[360]);
    EXPECT_EQ(out.bottomTabEdgeX, out.bottomEdgeX);
    EXPECT_EQ(out.bottomTabEdgeY, out.bottomEdgeY);
    for (int i = 0; i <= 400; ++i) {
      EXPECT_GE(out.bottomEdgeX[i], -1e-9);
      EXPECT_LE(out.bottomEdgeX[i], W + 1e-6);
    }
    EXPECT_NEAR(b.minY, c.shy * kT, 1e-6);
    EXPECT_NEAR(out.lineSeamLeftX[30], W, 1e-6);  // the reference line spans the frame
    if (c.centre && c.e == 0) {
      EXPECT_NEAR(out.topEdgeX[0], W / 2, 1e-6);  // the top line in the middle
    }
    if (!c.centre) {
      EXPECT_NEAR(b.minX, 0, 1e-9);  // the hole touches the frame's left side
    }
  }
  // A stretch widens the hole by the same factor and leaves its height.
  BranchInput in = holeInput(D, 100, 0, 0);
  PatternOutline plain, wide;
  buildBranch(in, plain);
  in.parameters.branchHoleStretch = 31.4;
  buildBranch(in, wide);
  const Box p = holeBox(plain), w = holeBox(wide);
  EXPECT_NEAR((w.maxX - w.minX) / (p.maxX - p.minX), (kPi * D + 31.4) / (kPi * D), 1e-9);
  EXPECT_NEAR(w.maxY - w.minY, p.maxY - p.minY, 1e-9);
}

TEST(BranchHole, InnerTabStaysInsideTheHole) {
  for (double gamma : {0.0, 30.0, -50.0}) {
    BranchInput in = holeInput(400, 200, 25, gamma);
    in.options.tabs = true;
    in.tabInnerSetting = 10;
    PatternOutline out;
    buildBranch(in, out);
    int atWidth = 0;
    for (int i = 20; i <= 380; ++i) {
      EXPECT_TRUE(insidePolygon(out.topTabEdgeX[i], out.topTabEdgeY[i], out.topEdgeX,
                                out.topEdgeY, 20, 379))
          << "gamma " << gamma << " i " << i;
      if (std::fabs(std::hypot(out.topTabEdgeX[i] - out.topEdgeX[i],
                               out.topTabEdgeY[i] - out.topEdgeY[i]) -
                    10 * kT) < 1e-6)
        ++atWidth;
    }
    EXPECT_EQ(atWidth, 361) << gamma;  // a roomy hole rejects no point
    for (int i = 0; i <= 20; ++i) {
      EXPECT_EQ(out.topTabEdgeX[i], out.topTabEdgeX[20]);
      EXPECT_EQ(out.topTabEdgeY[380 + i], out.topTabEdgeY[20]);
    }
    in.options.tabs = false;
    buildBranch(in, out);
    EXPECT_EQ(out.topTabEdgeX, out.topEdgeX);
    EXPECT_EQ(out.topTabEdgeY, out.topEdgeY);
  }
}

TEST(BranchHole, BranchPastTheSideRunsAlongTheSideGenerator) {
  BranchInput in = holeInput(200, 100, 80, 0);
  in.options.frame = true;
  in.options.centreInFrame = true;
  PatternOutline out;
  buildBranch(in, out);
  ASSERT_TRUE(out.allFinite());
  const double middle = kPi * 200 * kT / 2;  // the top line
  const double quarter = kPi * 100 / 2 * kT;
  for (int i = 0; i <= 400; ++i) {
    EXPECT_GE(out.topEdgeX[i], middle - quarter - 1e-6);
    EXPECT_LE(out.topEdgeX[i], middle + quarter + 1e-6);
  }
  EXPECT_NEAR(out.topEdgeX[110], middle - quarter, 1e-6);  // φ = 90°: on the side
}

// ---------------------------------------------------------------------------------------
// Whatever the inputs, the build ends with a finite outline.

TEST(BranchBuild, AnyInputGivesAFiniteOutline) {
  std::mt19937 rng(4242);
  std::uniform_real_distribution<double> u(0, 1);
  const double specials[] = {0,
                             -0.0,
                             -1,
                             1e-300,
                             -1e-300,
                             0.01,
                             1e9,
                             -1e9,
                             1e308,
                             -1e308,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  auto value = [&](double scale) {
    const double pick = u(rng);
    if (pick < 0.2) return specials[static_cast<int>(u(rng) * std::size(specials))];
    if (pick < 0.35) return (2 * u(rng) - 1) * 1e6;
    return (2 * u(rng) - 0.4) * scale;
  };
  struct Mode {
    bool hole, frame;
  };
  for (const Mode mode : {Mode{false, false}, Mode{true, false}, Mode{true, true}}) {
    for (int run = 0; run < 10000; ++run) {
      BranchInput in;
      BranchParameters& p = in.parameters;
      p.branchMainCircumference = value(3000);
      p.branchCircumference = value(3000);
      p.branchMainDiameter = value(1000);
      p.branchDiameter = value(1000);
      p.branchLength = value(1000);
      p.branchOffset = value(1000);
      p.branchSlope = value(90);
      p.branchStretch = value(100);
      p.branchHoleStretch = value(100);
      p.branchHoleShiftX = value(100);
      p.branchHoleShiftY = value(100);
      if (run % 7 == 0) p.branchCircumference = p.branchMainCircumference;
      in.options = {u(rng) < 0.5, mode.hole, mode.frame, u(rng) < 0.5, run % 2 == 0};
      if (in.options.tabs)
        in.tabs = tabWidths(100 * u(rng), 100 * u(rng), 100 * u(rng),
                            static_cast<float>(100 * u(rng)));
      in.tabInnerSetting = run % 5 == 0 ? 0 : 100 * u(rng);
      PatternOutline out;
      const BranchResult res = buildBranch(in, out);
      ASSERT_TRUE(out.allFinite())
          << "mode " << mode.hole << mode.frame << " run " << run << " O "
          << p.branchMainCircumference << " o " << p.branchCircumference << " e "
          << p.branchOffset << " slope " << p.branchSlope << " hole stretch "
          << p.branchHoleStretch << " tabs " << in.options.tabs;
      for (const BoxWrite& w : res.writeBacks) ASSERT_TRUE(std::isfinite(w.value)) << w.box;
      ASSERT_TRUE(std::isfinite(res.parameters.branchLength));
      ASSERT_TRUE(std::isfinite(res.parameters.branchMainDiameter));
      ASSERT_TRUE(std::isfinite(res.seamHeight) && std::isfinite(res.middleHeight));
      ASSERT_TRUE(std::isfinite(res.scratch.cutRise) && std::isfinite(res.scratch.workAngle));
      if (!mode.hole) {
        // The pattern lies in the first quadrant, the cut above the bottom edge.
        for (int i = 0; i <= 400; ++i) {
          ASSERT_GE(out.topEdgeX[i], 0) << run;
          ASSERT_GE(out.topEdgeY[i], out.bottomEdgeY[i] - 1e-6) << run;
          ASSERT_GE(out.bottomTabEdgeY[i], 0);
        }
      } else {
        ASSERT_GE(holeBox(out).minX, -1e-6) << run;  // the hole is never mirrored
      }
    }
  }
}
