#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/geometry_routines.h"

using namespace durazid;

namespace {

const double kPi = 4 * std::atan(1.0);

enum class Fn { Sin, Cos };

struct ArcCase {
  Fn fn;
  double in;
  double expected;  // closed form, radians
  double after;     // the caller's variable after the call
};

}  // namespace

TEST(ArcSinCos, TableWithClampedArgument) {
  const ArcCase cases[] = {
      {Fn::Cos, 1.5, 0, 1},
      {Fn::Cos, 1, 0, 1},
      {Fn::Cos, 0.5, kPi / 3, 0.5},
      {Fn::Cos, 0, kPi / 2, 0},
      {Fn::Cos, -0.5, -kPi / 3, -0.5},  // inverse cosine less pi
      {Fn::Cos, -1, 0, -1},
      {Fn::Cos, -7, 0, -1},
      {Fn::Sin, -2, -kPi / 2, -1},
      {Fn::Sin, -1, -kPi / 2, -1},
      {Fn::Sin, 0, 0, 0},
      {Fn::Sin, 0.5, kPi / 6, 0.5},
      {Fn::Sin, 1, kPi / 2, 1},
      {Fn::Sin, 3, kPi / 2, 1},
  };
  for (const auto& c : cases) {
    double x = c.in;
    const float got = c.fn == Fn::Sin ? arcSin(x, kPi) : arcCos(x, kPi);
    SCOPED_TRACE(testing::Message() << (c.fn == Fn::Sin ? "arcSin(" : "arcCos(") << c.in << ")");
    EXPECT_FLOAT_EQ(got, static_cast<float>(c.expected));
    EXPECT_EQ(x, c.after);
  }
}

TEST(ArcSinCos, AgreeWithLibraryInverseOverTheRange) {
  for (int k = -999; k <= 999; ++k) {
    if (k == 0) continue;
    const double v = k / 1000.0;
    double a = v, b = v;
    EXPECT_NEAR(arcSin(a, kPi), std::asin(v), 1e-6) << v;
    const double acosExpected = v > 0 ? std::acos(v) : std::acos(v) - kPi;
    EXPECT_NEAR(arcCos(b, kPi), acosExpected, 1e-6) << v;
    EXPECT_EQ(a, v);  // inside the range the argument is left alone
    EXPECT_EQ(b, v);
  }
}

namespace {

struct Offset {
  double dx, dy;
};

Offset offsetOf(std::int16_t side, double xp, double x, double xn, double yp, double y, double yn,
                double d) {
  DevelopmentScratch s;
  computeNormalOffsetPoint(s, side, xp, x, xn, yp, y, yn, d);
  return {s.offsetPointX - x, s.offsetPointY - y};
}

}  // namespace

TEST(NormalOffset, PerpendicularAtDistanceOnTheRequestedSide) {
  // Chord directions away from the axes (an exact zero component is nudged by 0.001).
  const double anglesDeg[] = {17, 30, 60, 135, 170, 200, 250, 300, 345};
  const double distances[] = {0.5, 10, 567, 5670};
  for (double a : anglesDeg) {
    for (double d : distances) {
      const double ux = std::cos(a * kPi / 180), uy = std::sin(a * kPi / 180);
      const double xp = 1000 - 40 * ux, yp = -300 - 40 * uy;
      const double xn = 1000 + 60 * ux, yn = -300 + 60 * uy;
      for (std::int16_t side : {std::int16_t{1}, std::int16_t{0}, std::int16_t{-3}}) {
        SCOPED_TRACE(testing::Message() << "angle " << a << " d " << d << " side " << side);
        const Offset o = offsetOf(side, xp, 1000, xn, yp, -300, yn, d);
        EXPECT_NEAR(std::hypot(o.dx, o.dy), d, 1e-9 * d);
        EXPECT_NEAR(o.dx * ux + o.dy * uy, 0, 1e-9 * d);  // perpendicular to the chord
        const double cross = ux * o.dy - uy * o.dx;      // > 0: left of the direction
        if (side == 1)
          EXPECT_LT(cross, 0);
        else
          EXPECT_GT(cross, 0);
      }
    }
  }
}

TEST(NormalOffset, HorizontalChordAndCoincidentNeighbours) {
  const double d = 567;
  // dy = 0 becomes 0.001: almost straight up, pulled back by d * 0.001 / dx.
  const Offset up = offsetOf(0, 0, 50, 100, 20, 20, 20, d);
  EXPECT_NEAR(up.dy, d, 1e-6);
  EXPECT_NEAR(up.dx, -d * 0.001 / 100, 1e-9);
  const Offset down = offsetOf(1, 0, 50, 100, 20, 20, 20, d);
  EXPECT_NEAR(down.dy, -d, 1e-6);

  // Both neighbours on one point: both differences become 0.001, 45 degrees.
  const double h = d / std::sqrt(2.0);
  const Offset right = offsetOf(1, 7, 3, 7, 9, 4, 9, d);
  EXPECT_NEAR(right.dx, h, 1e-9);
  EXPECT_NEAR(right.dy, -h, 1e-9);
  const Offset left = offsetOf(0, 7, 3, 7, 9, 4, 9, d);
  EXPECT_NEAR(left.dx, -h, 1e-9);
  EXPECT_NEAR(left.dy, h, 1e-9);
}

TEST(NormalOffset, TinyChordStaysFinite) {
  // Squaring components of 1e-301 underflows; the offset must still have its length.
  for (std::int16_t side : {std::int16_t{0}, std::int16_t{1}}) {
    const Offset o = offsetOf(side, 0, 1e-301, 3e-301, 0, 0.5e-301, 1e-301, 567);
    ASSERT_TRUE(std::isfinite(o.dx) && std::isfinite(o.dy));
    EXPECT_NEAR(std::hypot(o.dx, o.dy), 567, 1e-9);
  }
  DevelopmentScratch s;
  PatternOutline far;
  far.topEdgeX.fill(1e6);
  computeInnerTabPoint(s, far, 1, 0, 200, 0, 1e-301, 3e-301, 0, 0.5e-301, 1e-301);
  EXPECT_NEAR(std::hypot(s.offsetPointX, s.offsetPointY), 56.7, 1e-9);
}

namespace {

// Chord (0,0) -> (30,40) around (15,20); its right-hand unit normal is (4,-3)/5.
constexpr double kTabMm = 1;
constexpr double kW = kTabMm * 56.7;
constexpr double kCandX = 15 + kW * 0.8;
constexpr double kCandY = 20 - kW * 0.6;
constexpr double kPrevX = 123.25;
constexpr double kPrevY = -77.5;

PatternOutline farOutline() {
  PatternOutline o;
  o.topEdgeX.fill(1e6);
  o.topEdgeY.fill(1e6);
  return o;
}

// Runs one inner-tab call with (kPrevX, kPrevY) as the previous result.
DevelopmentScratch innerTab(const PatternOutline& o, double first, std::int16_t index) {
  DevelopmentScratch s;
  s.offsetPointX = kPrevX;
  s.offsetPointY = kPrevY;
  computeInnerTabPoint(s, o, kTabMm, first, index, 0, 15, 30, 0, 20, 40);
  return s;
}

}  // namespace

TEST(InnerTab, CandidateOnTheRightAtTheTabWidth) {
  const DevelopmentScratch s = innerTab(farOutline(), 0, 200);
  EXPECT_NEAR(s.offsetPointX, kCandX, 1e-9);
  EXPECT_NEAR(s.offsetPointY, kCandY, 1e-9);
}

TEST(InnerTab, WindowRules) {
  struct Case {
    int index;
    int closeIndex;  // the one outline point that lies on the candidate
    bool rejected;
  };
  const Case cases[] = {
      {200, 170, true},  {200, 230, true},  {200, 169, false}, {200, 231, false},
      {50, 40, true},    {50, 39, false},   {300, 320, true},  {300, 321, false},
      {10, 40, true},    {9, 39, false},    {350, 320, true},  {351, 321, false},
      {200, 200, false},  // the candidate's own point is never tested
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " close point " << c.closeIndex);
    PatternOutline o = farOutline();
    o.topEdgeX[c.closeIndex] = kCandX;
    o.topEdgeY[c.closeIndex] = kCandY + 1;
    const DevelopmentScratch s = innerTab(o, 0, static_cast<std::int16_t>(c.index));
    if (c.rejected) {
      // A rejection keeps the previous point exactly.
      EXPECT_EQ(s.offsetPointX, kPrevX);
      EXPECT_EQ(s.offsetPointY, kPrevY);
    } else {
      EXPECT_NEAR(s.offsetPointX, kCandX, 1e-9);
      EXPECT_NEAR(s.offsetPointY, kCandY, 1e-9);
    }
  }
}

TEST(InnerTab, EmptyWindowAndFirstPointAreNeverRejected) {
  PatternOutline crowded;  // every outline point sits on the candidate
  crowded.topEdgeX.fill(kCandX);
  crowded.topEdgeY.fill(kCandY);
  for (int index : {0, 5, 9, 351, 355, 400}) {
    const DevelopmentScratch s = innerTab(crowded, 0, static_cast<std::int16_t>(index));
    EXPECT_NEAR(s.offsetPointX, kCandX, 1e-9) << index;
  }
  const DevelopmentScratch first = innerTab(crowded, 1, 200);
  EXPECT_NEAR(first.offsetPointX, kCandX, 1e-9);
  EXPECT_NEAR(first.offsetPointY, kCandY, 1e-9);
  const DevelopmentScratch later = innerTab(crowded, 0, 200);
  EXPECT_EQ(later.offsetPointX, kPrevX);
  EXPECT_EQ(later.offsetPointY, kPrevY);
}

TEST(InnerTab, RoomyCircleKeepsEveryPointOnTheInnerParallel) {
  // A circle traversed clockwise, one point per degree: its inside is on the right. Turned
  // by half a degree so that no chord is parallel to an axis (that would be nudged).
  const double cx = 20000, cy = 15000, rho = 5000;
  PatternOutline o;
  for (int i = 0; i <= 400; ++i) {
    const double t = -((i % 360) + 0.5) * kPi / 180;
    o.topEdgeX[i] = cx + rho * std::cos(t);
    o.topEdgeY[i] = cy + rho * std::sin(t);
  }
  const double tabMm = 10;
  const double w = tabMm * 56.7;
  DevelopmentScratch s;
  for (int i = 1; i < 360; ++i) {
    s.offsetPointX = -1e9;  // a rejection would show as this point
    s.offsetPointY = -1e9;
    computeInnerTabPoint(s, o, tabMm, 0, static_cast<std::int16_t>(i), o.topEdgeX[i - 1],
                         o.topEdgeX[i], o.topEdgeX[i + 1], o.topEdgeY[i - 1], o.topEdgeY[i],
                         o.topEdgeY[i + 1]);
    // The chord of the neighbours is perpendicular to the radius: the tab point lies on
    // the concentric circle of radius rho - w, on the point's own ray.
    const double t = -(i + 0.5) * kPi / 180;
    EXPECT_NEAR(s.offsetPointX, cx + (rho - w) * std::cos(t), 1e-6) << i;
    EXPECT_NEAR(s.offsetPointY, cy + (rho - w) * std::sin(t), 1e-6) << i;
  }
}
