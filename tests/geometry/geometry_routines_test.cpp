#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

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

// ---- Taking the loops out of a tab line

namespace {

struct Line {
  std::vector<double> x, y;
  int last() const { return static_cast<int>(x.size()) - 1; }
};

Line lineOf(std::initializer_list<std::pair<double, double>> points) {
  Line l;
  for (const auto& [x, y] : points) l.x.push_back(x), l.y.push_back(y);
  return l;
}

// The line with kPad points more before it, on the way to its first point, and kPad after
// its last, on the way on: a loop is a short stretch of a longer tab line.
constexpr int kPad = 6;
Line padded(const Line& l) {
  Line p;
  const int n = l.last();
  for (int k = kPad; k >= 1; --k) {
    p.x.push_back(l.x[0] - k * (l.x[1] - l.x[0]));
    p.y.push_back(l.y[0] - k * (l.y[1] - l.y[0]));
  }
  p.x.insert(p.x.end(), l.x.begin(), l.x.end());
  p.y.insert(p.y.end(), l.y.begin(), l.y.end());
  for (int k = 1; k <= kPad; ++k) {
    p.x.push_back(l.x[n] + k * (l.x[n] - l.x[n - 1]));
    p.y.push_back(l.y[n] + k * (l.y[n] - l.y[n - 1]));
  }
  return p;
}

// Whether two segments that do not follow one another (after repeated points) cross.
bool crossesItself(const Line& l, bool closed = false) {
  std::vector<std::pair<double, double>> p;
  for (std::size_t i = 0; i < l.x.size(); ++i)
    if (p.empty() || p.back() != std::pair{l.x[i], l.y[i]}) p.push_back({l.x[i], l.y[i]});
  auto side = [](auto a, auto b, auto c) {
    return (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
  };
  const int n = static_cast<int>(p.size()) - 1;
  for (int i = 0; i < n; ++i)
    for (int j = i + 2; j < n; ++j) {
      if (closed && i == 0 && j == n - 1) continue;
      const double s1 = side(p[i], p[i + 1], p[j]), s2 = side(p[i], p[i + 1], p[j + 1]);
      const double s3 = side(p[j], p[j + 1], p[i]), s4 = side(p[j], p[j + 1], p[i + 1]);
      if (s1 * s2 < 0 && s3 * s4 < 0) return true;
    }
  return false;
}

}  // namespace

TEST(TabLoops, TheLoopsPointsGoOntoTheCrossingPoint) {
  // Right, up, back left and down through the first segment at (5, 0), then on to the right.
  Line l = padded(lineOf({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, -5}, {15, -5}}));
  EXPECT_EQ(takeOutTabLoops(l.x, l.y, 0, l.last()), 1);
  Line want = padded(lineOf({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, -5}, {15, -5}}));
  for (int i = kPad + 1; i <= kPad + 3; ++i) want.x[i] = 5, want.y[i] = 0;
  EXPECT_EQ(l.x, want.x);
  EXPECT_EQ(l.y, want.y);
  // A line that comes back over itself only across more than half its points is no loop:
  // the tab strips at both ends of a nearly flat cone overlap.
  Line ends = lineOf({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, -5}, {15, -5}});
  const Line before = ends;
  EXPECT_EQ(takeOutTabLoops(ends.x, ends.y, 0, ends.last()), 0);
  EXPECT_EQ(ends.x, before.x);
  EXPECT_EQ(ends.y, before.y);
}

TEST(TabLoops, OffsetOfAVeeLosesItsSwallowtail) {
  // The edge: two arms of 45 degrees meeting at the origin, 1 mm steps; its offset by w to
  // the upper side, the tip's point along the bisector. The arms' offsets meet on the axis
  // at w·√2; every point between the crossing segments goes there, the rest stay.
  const double w = 3;
  Line edge, tab;
  for (int i = -10; i <= 10; ++i) {
    edge.x.push_back(i);
    edge.y.push_back(std::fabs(i));
    const double nx = i < 0 ? std::sqrt(0.5) : i > 0 ? -std::sqrt(0.5) : 0;
    const double ny = i == 0 ? 1 : std::sqrt(0.5);
    tab.x.push_back(i + w * nx);
    tab.y.push_back(std::fabs(i) + w * ny);
  }
  const Line raw = tab;
  ASSERT_TRUE(crossesItself(raw));
  EXPECT_EQ(takeOutTabLoops(tab.x, tab.y, 0, tab.last()), 1);
  EXPECT_FALSE(crossesItself(tab));
  int moved = 0;
  for (int i = 0; i <= tab.last(); ++i) {
    if (tab.x[i] == raw.x[i] && tab.y[i] == raw.y[i]) continue;
    ++moved;
    EXPECT_NEAR(tab.x[i], 0, 1e-12) << i;
    EXPECT_NEAR(tab.y[i], w * std::sqrt(2.0), 1e-12) << i;
  }
  // Each arm's offset runs w/√2 past the axis in x: over the first two steps of the other arm,
  // plus the tip.
  EXPECT_EQ(moved, 5);
}

TEST(TabLoops, ALineWithoutALoopStaysBitForBit) {
  Line l;
  for (int i = 0; i <= 400; ++i) {
    l.x.push_back(i * 0.7);
    l.y.push_back(20 * std::sin(i * 0.05) + 1e-3 * i);
  }
  const Line before = l;
  EXPECT_EQ(takeOutTabLoops(l.x, l.y, 0, l.last()), 0);
  EXPECT_EQ(std::memcmp(l.x.data(), before.x.data(), l.x.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(l.y.data(), before.y.data(), l.y.size() * sizeof(double)), 0);
  // A closed circle neither.
  Line c;
  for (int i = 0; i <= 360; ++i) {
    c.x.push_back(std::cos(i * kPi / 180));
    c.y.push_back(std::sin(i * kPi / 180));
  }
  c.x[360] = c.x[0], c.y[360] = c.y[0];
  const Line circle = c;
  EXPECT_EQ(takeOutTabLoops(c.x, c.y, 0, 360, true), 0);
  EXPECT_EQ(c.x, circle.x);
  EXPECT_EQ(c.y, circle.y);
}

TEST(TabLoops, OnlyTheRangeGivenIsTouched) {
  // The loop of the first test with a loop outside first..last on either side.
  const Line l = padded(lineOf({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, -5}, {15, -5}}));
  const Line outside = lineOf({{0, 0}, {4, 0}, {4, 1}, {2, 1}, {2, -1}});
  Line all;
  for (const Line* p : {&outside, &l, &outside})
    for (std::size_t i = 0; i < p->x.size(); ++i) {
      all.x.push_back(p->x[i]);
      all.y.push_back(p->y[i] + (p == &l ? 100 : 0));
    }
  const int first = 5, last = first + l.last();
  const Line before = all;
  EXPECT_EQ(takeOutTabLoops(all.x, all.y, first, last), 1);
  for (int i = 0; i <= all.last(); ++i) {
    const int k = i - first - kPad;  // index in the unpadded line
    if (k >= 1 && k <= 3) {
      EXPECT_EQ(all.x[i], 5) << i;
      EXPECT_EQ(all.y[i], 100) << i;
    } else {
      EXPECT_TRUE(all.x[i] == before.x[i] && all.y[i] == before.y[i]) << i;
    }
  }
}

TEST(TabLoops, LoopsInsideALoopGoWithIt) {
  // A big loop back over the first segment, with a small curl inside it.
  Line l = padded(lineOf({{0, 0}, {20, 0}, {20, 10}, {14, 10}, {14, 4}, {16, 4}, {16, 8},
                          {10, 8}, {10, -5}, {30, -5}}));
  EXPECT_EQ(takeOutTabLoops(l.x, l.y, 0, l.last()), 1);
  for (int i = kPad + 1; i <= kPad + 7; ++i) {
    EXPECT_EQ(l.x[i], 10) << i;
    EXPECT_EQ(l.y[i], 0) << i;
  }
  EXPECT_FALSE(crossesItself(l));
}

TEST(TabLoops, DegenerateLines) {
  // Repeated points, a point visited twice, a segment run back along itself, near-parallel
  // segments: each ends without a crossing, finite, with every other point in place.
  struct Case {
    const char* name;
    Line line;
    int loops;
  };
  const double tiny = 1e-12;
  Case cases[] = {
      {"all points equal", lineOf({{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}), 0},
      {"repeated points without a loop",
       lineOf({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 1}, {2, 1}, {3, 1}}), 0},
      {"back to a point met before", lineOf({{0, 0}, {2, 0}, {2, 2}, {1, 1}, {2, 0}, {3, 0}, {4, 0}}),
       1},
      {"back along a segment", lineOf({{0, 0}, {10, 0}, {10, 1}, {2, 1}, {2, 0}, {6, 0}, {6, -3}}),
       1},
      {"on through repeated points into a loop",
       lineOf({{0, 0}, {10, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 5}, {5, -5}, {15, -5}}), 1},
      {"near-parallel crossing", lineOf({{0, 0}, {100, tiny}, {100, 1}, {50, 1}, {0, 2 * tiny},
                                         {100, -tiny}, {200, -1}}),
       1},
      {"zigzag along one line", lineOf({{0, 0}, {4, 0}, {1, 0}, {3, 0}, {2, 0}, {5, 0}}), 1},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.line.last() >= 1) c.line = padded(c.line);
    EXPECT_EQ(takeOutTabLoops(c.line.x, c.line.y, 0, c.line.last()), c.loops);
    EXPECT_FALSE(crossesItself(c.line));
    for (int i = 0; i <= c.line.last(); ++i) {
      EXPECT_TRUE(std::isfinite(c.line.x[i]) && std::isfinite(c.line.y[i]));
    }
  }
  // "back along a segment": the line leaves the first segment for good at (6, 0), and the
  // stretch run back along it goes with the loop.
  for (int i = kPad + 1; i <= kPad + 5; ++i) {
    EXPECT_EQ(cases[3].line.x[i], 6) << i;
    EXPECT_EQ(cases[3].line.y[i], 0) << i;
  }
  // Ranges too short or out of the arrays change nothing.
  Line l = lineOf({{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, -5}, {15, -5}});
  const Line before = l;
  EXPECT_EQ(takeOutTabLoops(l.x, l.y, 0, 2), 0);
  EXPECT_EQ(takeOutTabLoops(l.x, l.y, 3, 1), 0);
  EXPECT_EQ(takeOutTabLoops(l.x, l.y, -1, 5), 0);
  EXPECT_EQ(takeOutTabLoops(l.x, l.y, 0, 6), 0);
  EXPECT_EQ(l.x, before.x);
  EXPECT_EQ(l.y, before.y);
}

TEST(TabLoops, AClosedLineLosesTheLoopAcrossItsFirstPoint) {
  // A counter-clockwise circle of radius 10 whose first and last few points form a small
  // clockwise curl below it: the curl goes, not the circle.
  Line c;
  const int n = 72;
  for (int i = 0; i <= n; ++i) {
    const double a = (i % n) * 2 * kPi / n - kPi / 2;
    c.x.push_back(10 * std::cos(a));
    c.y.push_back(10 * std::sin(a));
  }
  // The curl: points n - 1, 0 (= n) and 1 overshoot below, from the right round to the left,
  // so that the segments from n - 2 and into 2 cross.
  c.x[n - 1] = 1.5, c.y[n - 1] = -11;
  c.x[0] = c.x[n] = 0, c.y[0] = c.y[n] = -12.5;
  c.x[1] = -1.5, c.y[1] = -11;
  ASSERT_TRUE(crossesItself(c, true));
  const Line before = c;
  EXPECT_GE(takeOutTabLoops(c.x, c.y, 0, n, true), 1);
  EXPECT_FALSE(crossesItself(c, true));
  EXPECT_EQ(c.x[0], c.x[n]);
  EXPECT_EQ(c.y[0], c.y[n]);
  // The circle's points stay where they were; the curl's are on the crossing, on the axis.
  for (int i = 2; i <= n - 2; ++i) EXPECT_TRUE(c.x[i] == before.x[i] && c.y[i] == before.y[i]) << i;
  for (int i : {n - 1, n, 0, 1}) {
    EXPECT_NEAR(c.x[i], 0, 1e-12) << i;
    EXPECT_GT(c.y[i], -11) << i;
    EXPECT_LT(c.y[i], -10) << i;
  }
}

TEST(TabLoops, ManyCrossingsEndInTime) {
  // A zigzag of 401 points that crosses itself everywhere: the search ends, once, and leaves
  // a line that does not cross itself.
  Line l;
  unsigned s = 12345;
  for (int i = 0; i <= 400; ++i) {
    s = s * 1103515245 + 12345;
    l.x.push_back(i * 0.5 + (s >> 16) % 100 * 0.3);
    l.y.push_back(((s >> 8) % 1000) * 0.01);
  }
  EXPECT_GE(takeOutTabLoops(l.x, l.y, 0, 400), 1);
  EXPECT_FALSE(crossesItself(l));
}
