// Tab lines with tabs on, over every type and every inner tab: none loops back over itself,
// none runs over an edge of its own pattern, and where nothing loops nothing has moved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cone_test_support.h"
#include "geometry/branch.h"
#include "geometry/branch_reducer.h"
#include "geometry/elbow.h"
#include "geometry/geometry_routines.h"
#include "geometry/notched_cone.h"
#include "geometry/reducer.h"
#include "geometry/truncated_cone.h"
#include "tab_test_support.h"

using namespace durazid;
using namespace durazid::conetest;

namespace {

struct Pt {
  double x, y;
};
using Path = std::vector<Pt>;

// Points from..to of a polyline, a point equal to the one before it left out.
Path pathOf(const double* x, const double* y, int from, int to) {
  Path p;
  for (int i = from; i <= to; ++i)
    if (p.empty() || p.back().x != x[i] || p.back().y != y[i]) p.push_back({x[i], y[i]});
  return p;
}

template <class Array>
Path pathOf(const Array& x, const Array& y, int from, int to) {
  return pathOf(x.data(), y.data(), from, to);
}

double side(Pt a, Pt b, Pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// Segments a-b and c-d cross: each one's ends lie strictly on both sides of the other.
bool cross(Pt a, Pt b, Pt c, Pt d) {
  const double s1 = side(a, b, c), s2 = side(a, b, d);
  const double s3 = side(c, d, a), s4 = side(c, d, b);
  return ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0));
}

Pt meeting(Pt a, Pt b, Pt c, Pt d) {
  const double t = side(c, d, a) / (side(c, d, a) - side(c, d, b));
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// The loops of a line: each pair of segments that do not follow one another and cross, with
// the area (mm², the line in twips) of the loop between them.
std::vector<std::string> selfCrossings(const Path& p, bool closed) {
  std::vector<std::string> found;
  const int n = static_cast<int>(p.size()) - 1;  // segments
  for (int i = 0; i < n; ++i)
    for (int j = i + 2; j < n; ++j) {
      if (closed && i == 0 && j == n - 1) continue;  // they meet at the closing point
      if (!cross(p[i], p[i + 1], p[j], p[j + 1])) continue;
      const Pt m = meeting(p[i], p[i + 1], p[j], p[j + 1]);
      double area = 0;
      Pt q = m;
      for (int k = i + 1; k <= j; ++k) {
        area += q.x * p[k].y - q.y * p[k].x;
        q = p[k];
      }
      area += q.x * m.y - q.y * m.x;
      std::ostringstream s;
      s << "segments " << i << " and " << j << ", loop " << std::fabs(area) / 2 / kT / kT
        << " mm²";
      found.push_back(s.str());
    }
  return found;
}

// Crossings of two lines; a line that ends on the other (a seam line on a tab line) touches
// it there and does not cross it, whichever side of it rounding puts that end.
int crossings(const Path& a, const Path& b) {
  auto near = [](Pt p, Pt q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-3; };  // twips
  int n = 0;
  for (std::size_t i = 0; i + 1 < a.size(); ++i)
    for (std::size_t j = 0; j + 1 < b.size(); ++j) {
      if (!cross(a[i], a[i + 1], b[j], b[j + 1])) continue;
      const Pt m = meeting(a[i], a[i + 1], b[j], b[j + 1]);
      if (!near(m, a[i]) && !near(m, a[i + 1]) && !near(m, b[j]) && !near(m, b[j + 1])) ++n;
    }
  return n;
}

struct Edge {
  std::string name;
  Path path;
};

struct TabLine {
  std::string name;
  Path path;
  bool closed;
  std::vector<Edge> edges;  // of its own pattern
  const PatternOutline::Edge* edgeX;  // the edge it is the tab of
  const PatternOutline::Edge* edgeY;
};

enum class Mode { Pattern, ElbowPattern, Hole };

// The tab lines of a built outline with the edges each must stay clear of: in a pattern the
// top and bottom tab against the cut edge, the bottom edge and the seam lines; in a hole the
// inner tab (points first..last, closed) against the hole. The elbow's right seam line runs
// over the whole height of the outline by rule, past the tab lines; there the seam itself,
// from edge to edge, is what the tab lines stay clear of.
std::vector<TabLine> tabLines(const PatternOutline& o, Mode mode, int first, int last) {
  if (mode == Mode::Hole)
    return {{"inner tab",
             pathOf(o.topTabEdgeX, o.topTabEdgeY, first, last),
             true,
             {{"hole", pathOf(o.topEdgeX, o.topEdgeY, first, last)}},
             &o.topEdgeX,
             &o.topEdgeY}};
  const Path rightSeam =
      mode == Mode::ElbowPattern
          ? Path{{o.bottomEdgeX[380], o.bottomEdgeY[380]}, {o.topEdgeX[380], o.topEdgeY[380]}}
          : pathOf(o.lineSeamRightX, o.lineSeamRightY, 0, 30);
  const std::vector<Edge> edges = {{"top edge", pathOf(o.topEdgeX, o.topEdgeY, 0, 400)},
                                   {"bottom edge", pathOf(o.bottomEdgeX, o.bottomEdgeY, 0, 400)},
                                   {"left seam", pathOf(o.lineSeamLeftX, o.lineSeamLeftY, 0, 30)},
                                   {"right seam", rightSeam}};
  return {{"top tab", pathOf(o.topTabEdgeX, o.topTabEdgeY, 0, 400), false, edges, &o.topEdgeX,
           &o.topEdgeY},
          {"bottom tab", pathOf(o.bottomTabEdgeX, o.bottomTabEdgeY, 0, 400), false, edges,
           &o.bottomEdgeX, &o.bottomEdgeY}};
}

const TabWidths kTabs10 = tabWidths(10, 10, 10, 10);

BranchInput branch(double O, double o, double l, double e, double slope) {
  BranchInput in;
  BranchParameters& p = in.parameters;
  p.branchMainCircumference = O;
  p.branchCircumference = o;
  p.branchMainDiameter = O / kPi;
  p.branchDiameter = o / kPi;
  p.branchLength = l;
  p.branchOffset = e;
  p.branchSlope = slope;
  in.tabs = kTabs10;
  in.options.tabs = true;
  in.tabInnerSetting = 10;
  return in;
}

ElbowInput elbow(double o, double l, double turn, double n, double tab) {
  ElbowInput in;
  ElbowParameters& p = in.parameters;
  p.elbowCircumference = o;
  p.elbowDiameter = o / kPi;
  p.elbowSegmentLength = l;
  p.elbowTurnAngle = turn;
  p.elbowSegmentCount = n;
  p.elbowEdgeSegment = 1;
  in.options.longLines = false;
  in.tabs = tabWidths(tab, tab, tab, static_cast<float>(tab));
  in.options.tabs = true;
  in.tabInnerSetting = tab;
  return in;
}

TruncatedConeInput truncated(double o1, double o2, double l, double top, double bottom,
                             double rotation) {
  TruncatedConeInput in;
  TruncatedConeParameters& p = in.parameters;
  p.truncatedConeCircumference1 = o1;
  p.truncatedConeCircumference2 = o2;
  p.truncatedConeDiameter1 = o1 / kPi;
  p.truncatedConeDiameter2 = o2 / kPi;
  p.truncatedConeLength = l;
  p.truncatedConeTopSlope = top;
  p.truncatedConeBottomSlope = bottom;
  p.truncatedConeTopCutRotation = rotation;
  p.truncatedConeHoleUsesTopCut = 1;
  in.tabs = kTabs10;
  in.options.tabs = true;
  in.tabInnerSetting = 10;
  return in;
}

NotchedConeInput notched(double o1, double o2, double l, double e, double a, double b) {
  NotchedConeInput in = notchedConeInput(o1, o2, l, e, a, b);
  in.tabs = kTabs10;
  in.options.tabs = true;
  in.tabInnerSetting = 10;
  return in;
}

BranchReducerInput reducerOnPipeWithTabs(double O, double o2, double o1, double l, double slope) {
  BranchReducerInput in = reducerOnPipe(O, o2, o1, l, slope);
  in.tabs = kTabs10;
  in.options.tabs = true;
  in.tabInnerSetting = 10;
  return in;
}

ReducerInput reducer(double o1, double o2, double l) {
  ReducerInput in;
  ReducerParameters& p = in.parameters;
  p.reducerCircumference1 = o1;
  p.reducerCircumference2 = o2;
  p.reducerDiameter1 = o1 / kPi;
  p.reducerDiameter2 = o2 / kPi;
  p.reducerLength = l;
  in.stretchText = "0";
  in.tabs = kTabs10;
  return in;
}

template <class Input>
Input holeOf(Input in) {
  in.options.hole = true;
  return in;
}

struct Case {
  std::string name;
  std::function<void(PatternOutline&)> build;
  Mode mode = Mode::Pattern;
  int first = 0, last = 360;  // of a hole's outline
  double width = 10;          // of every tab, mm
};

std::vector<Case> cases() {
  std::vector<Case> c;
  auto add = [&](std::string name, auto input, bool hole, int first = 0, int last = 360) {
    Mode mode = hole ? Mode::Hole : Mode::Pattern;
    if constexpr (std::is_same_v<decltype(input), ElbowInput>)
      if (!hole) mode = Mode::ElbowPattern;
    const double width = input.tabs.tabWidthTop;
    c.push_back({std::move(name), [input](PatternOutline& o) {
                   if constexpr (std::is_same_v<decltype(input), BranchInput>)
                     buildBranch(input, o);
                   else if constexpr (std::is_same_v<decltype(input), ElbowInput>)
                     buildElbow(input, o);
                   else if constexpr (std::is_same_v<decltype(input), TruncatedConeInput>)
                     buildTruncatedCone(input, o);
                   else if constexpr (std::is_same_v<decltype(input), NotchedConeInput>)
                     buildNotchedCone(input, o);
                   else if constexpr (std::is_same_v<decltype(input), ReducerInput>)
                     buildReducer(input, o);
                   else
                     buildBranchReducer(input, o);
                 },
                 mode, first, last, width});
  };
  // Loops: the notched cone's V, a steep branch and its hole, an elbow with wide tabs, a
  // truncated cone with a turned top cut, the notched opening's inner tab.
  add("notched cone e 8.7, 60/-60", notched(200, 300, 100, 8.7, 60, -60), false);
  add("notched cone e 0, 80/-80", notched(200, 300, 100, 0, 80, -80), false);
  add("notched cone, default", notched(200, 300, 100, 0, 30, -30), false);
  add("branch o 100 on O 1000, slope 70", branch(1000, 100, 600, 100, 70), false);
  add("branch hole o 100 on O 1000, slope 70", holeOf(branch(1000, 100, 600, 100, 70)), true,
      20, 380);
  add("elbow o 150, l 40, 170 degrees, tabs 25", elbow(150, 40, 170, 2, 25), false);
  add("truncated cone 600/300, 55/-50, rotation 90", truncated(600, 300, 150, 55, -50, 90),
      false);
  add("notched opening e -40, -75/-30", holeOf(notched(200, 300, 100, -40, -75, -30)), true);
  // Cuts that run down onto the bottom circle: corners in the cut edge.
  add("notched cone roof e 0, -70/70", notched(300, 400, 100, 0, -70, 70), false);
  add("notched cone e -40, -75/-30", notched(200, 300, 100, -40, -75, -30), false);
  // Without a loop.
  add("branch 300 on 600", branch(600, 300, 300, 0, 10), false);
  add("elbow hole", holeOf(elbow(600, 200, 90, 3, 10)), true);
  add("truncated cone hole", holeOf(truncated(600, 300, 150, 30, -20, 0)), true);
  add("reducer", reducer(300, 600, 200), false);
  add("branch with reducer", reducerOnPipeWithTabs(1000, 600, 300, 400, 20), false);
  add("branch with reducer hole", holeOf(reducerOnPipeWithTabs(1000, 600, 300, 400, 20)), true);
  return c;
}

}  // namespace

TEST(TabLines, NoneCrossesItselfOrAnEdgeOfItsPattern) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    PatternOutline o;
    c.build(o);
    ASSERT_TRUE(o.allFinite());
    for (const TabLine& t : tabLines(o, c.mode, c.first, c.last)) {
      SCOPED_TRACE(t.name);
      for (const std::string& loop : selfCrossings(t.path, t.closed)) ADD_FAILURE() << loop;
      for (const Edge& e : t.edges)
        EXPECT_EQ(crossings(t.path, e.path), 0) << "crossings with the " << e.name;
      // Nowhere nearer its edge than the tab width (a loop's points came nearer).
      const int from = c.mode == Mode::Hole ? c.first : 0;
      const int to = c.mode == Mode::Hole ? c.last : 400;
      double nearest = INFINITY;
      for (const Pt& p : t.path)
        nearest = std::min(nearest,
                           tabtest::distanceToPolyline(p.x, p.y, *t.edgeX, *t.edgeY, from, to));
      EXPECT_GT(nearest / kT, 0.999 * c.width);
    }
  }
}


namespace {

template <class Input>
Input withoutTabs(Input in) {
  in.tabs = TabWidths{};
  if constexpr (!std::is_same_v<Input, ReducerInput>) in.options.tabs = false;
  return in;
}

}  // namespace

TEST(TabLines, WithoutTabsEveryTabLineIsItsEdgeBitForBit) {
  struct Built {
    std::string name;
    std::function<void(PatternOutline&)> build;
  };
  const Built builds[] = {
      {"notched cone", [](PatternOutline& o) {
         buildNotchedCone(withoutTabs(notched(200, 300, 100, 8.7, 60, -60)), o);
       }},
      {"notched opening", [](PatternOutline& o) {
         buildNotchedCone(withoutTabs(holeOf(notched(200, 300, 100, -40, -75, -30))), o);
       }},
      {"branch", [](PatternOutline& o) { buildBranch(withoutTabs(branch(1000, 100, 600, 100, 70)), o); }},
      {"branch hole", [](PatternOutline& o) {
         buildBranch(withoutTabs(holeOf(branch(1000, 100, 600, 100, 70))), o);
       }},
      {"elbow", [](PatternOutline& o) { buildElbow(withoutTabs(elbow(150, 40, 170, 2, 25)), o); }},
      {"truncated cone", [](PatternOutline& o) {
         buildTruncatedCone(withoutTabs(truncated(600, 300, 150, 55, -50, 90)), o);
       }},
      {"reducer", [](PatternOutline& o) { buildReducer(withoutTabs(reducer(300, 600, 200)), o); }},
      {"branch with reducer", [](PatternOutline& o) {
         buildBranchReducer(withoutTabs(reducerOnPipeWithTabs(1000, 600, 300, 400, 20)), o);
       }},
  };
  for (const Built& b : builds) {
    SCOPED_TRACE(b.name);
    PatternOutline o;
    b.build(o);
    EXPECT_EQ(std::memcmp(o.topTabEdgeX.data(), o.topEdgeX.data(), sizeof o.topEdgeX), 0);
    EXPECT_EQ(std::memcmp(o.topTabEdgeY.data(), o.topEdgeY.data(), sizeof o.topEdgeY), 0);
    EXPECT_EQ(std::memcmp(o.bottomTabEdgeX.data(), o.bottomEdgeX.data(), sizeof o.bottomEdgeX), 0);
    EXPECT_EQ(std::memcmp(o.bottomTabEdgeY.data(), o.bottomEdgeY.data(), sizeof o.bottomEdgeY), 0);
  }
}

TEST(TabLines, WithoutALoopEveryTabPointIsThePlainOffset) {
  // Patterns: every point of the cut's tab line the tab width from its own edge point, along
  // the normal of its neighbours' chord. The branch builds in twips, so its offset can be
  // formed again here bit for bit.
  {
    PatternOutline o;
    buildBranch(branch(600, 300, 300, 0, 10), o);
    DevelopmentScratch s;
    for (int i = 21; i <= 379; ++i) {
      computeNormalOffsetPoint(s, 0, o.topEdgeX[i - 1], o.topEdgeX[i], o.topEdgeX[i + 1],
                               o.topEdgeY[i - 1], o.topEdgeY[i], o.topEdgeY[i + 1], 10 * kT);
      ASSERT_EQ(o.topTabEdgeX[i], s.offsetPointX) << i;
      ASSERT_EQ(o.topTabEdgeY[i], s.offsetPointY) << i;
    }
  }
  const std::pair<std::string, std::function<void(PatternOutline&)>> patterns[] = {
      {"elbow", [](PatternOutline& o) { buildElbow(elbow(600, 200, 90, 3, 10), o); }},
      {"truncated cone", [](PatternOutline& o) {
         buildTruncatedCone(truncated(600, 300, 150, 30, -20, 0), o);
       }},
      {"notched cone", [](PatternOutline& o) {
         buildNotchedCone(notched(200, 300, 100, 0, 20, 20), o);  // one plane, no V
       }},
      {"branch with reducer", [](PatternOutline& o) {
         buildBranchReducer(reducerOnPipeWithTabs(1000, 600, 300, 400, 20), o);
       }},
  };
  for (const auto& [name, build] : patterns) {
    SCOPED_TRACE(name);
    PatternOutline o;
    build(o);
    for (int i = 21; i <= 379; ++i) {
      const double dx = o.topTabEdgeX[i] - o.topEdgeX[i], dy = o.topTabEdgeY[i] - o.topEdgeY[i];
      ASSERT_NEAR(std::hypot(dx, dy) / kT, 10, 1e-9) << i;
      const double cx = o.topEdgeX[i + 1] - o.topEdgeX[i - 1];
      const double cy = o.topEdgeY[i + 1] - o.topEdgeY[i - 1];
      ASSERT_NEAR((dx * cx + dy * cy) / std::hypot(dx, dy) / std::hypot(cx, cy), 0, 1e-3) << i;
    }
  }
  // Holes: the inner tab is built in twips after the outline; formed again point by point it
  // is the same bit for bit.
  struct Hole {
    std::string name;
    std::function<void(PatternOutline&)> build;
    int first, last;
    bool reversed;
  };
  const Hole holes[] = {
      {"elbow hole", [](PatternOutline& o) { buildElbow(holeOf(elbow(600, 200, 90, 3, 10)), o); },
       0, 360, true},
      {"truncated cone hole", [](PatternOutline& o) {
         buildTruncatedCone(holeOf(truncated(600, 300, 150, 30, -20, 0)), o);
       },
       0, 360, false},
      {"branch hole", [](PatternOutline& o) { buildBranch(holeOf(branch(600, 300, 300, 0, 10)), o); },
       20, 380, false},
  };
  for (const Hole& h : holes) {
    SCOPED_TRACE(h.name);
    PatternOutline o;
    h.build(o);
    DevelopmentScratch s;
    for (int i = h.first; i < h.last; ++i) {
      int prev = i == h.first ? h.last - 1 : i - 1, next = i + 1;
      if (h.reversed) std::swap(prev, next);
      computeInnerTabPoint(s, o, 10, i == h.first ? 1 : 0, static_cast<std::int16_t>(i),
                           o.topEdgeX[prev], o.topEdgeX[i], o.topEdgeX[next], o.topEdgeY[prev],
                           o.topEdgeY[i], o.topEdgeY[next]);
      ASSERT_EQ(o.topTabEdgeX[i], s.offsetPointX) << i;
      ASSERT_EQ(o.topTabEdgeY[i], s.offsetPointY) << i;
    }
  }
}

namespace {

struct MiddleCase {
  std::string name;
  std::function<void(PatternOutline&, bool tabs)> build;
  bool topFirst;   // the line is drawn from its top end (the cones) or from the bottom
  bool unchanged;  // its tab points at 180° stand on the generator: the ends stay on them
};

// The middle line as it stood on the tab points at 180°, drawn in the line's direction.
void middleOnTabPoints(const PatternOutline& o, bool topFirst, PatternOutline::Middle& xs,
                       PatternOutline::Middle& ys) {
  const double x = o.topEdgeX[200];
  if (topFirst)
    fillLine(xs, ys, x, o.topTabEdgeY[200], x, o.bottomTabEdgeY[200]);
  else
    fillLine(xs, ys, x, o.bottomTabEdgeY[200], x, o.topTabEdgeY[200]);
}

template <class Input>
std::function<void(PatternOutline&, bool)> built(Input in) {
  return [in](PatternOutline& o, bool tabs) {
    const Input given = tabs ? in : withoutTabs(in);
    if constexpr (std::is_same_v<Input, BranchInput>)
      buildBranch(given, o);
    else if constexpr (std::is_same_v<Input, TruncatedConeInput>)
      buildTruncatedCone(given, o);
    else if constexpr (std::is_same_v<Input, NotchedConeInput>)
      buildNotchedCone(given, o);
    else if constexpr (std::is_same_v<Input, ReducerInput>)
      buildReducer(given, o);
    else
      buildBranchReducer(given, o);
  };
}

std::vector<MiddleCase> middleCases() {
  NotchedConeInput wide = notched(598.7, 206.4, 296.5, 22.06, 66.47, -70.46);
  wide.tabs = tabWidths(39.5, 39.5, 39.5, 39.5);
  wide.tabInnerSetting = 39.5;
  return {
      // The top tab line stands aside at 180° and passes the generator 36 mm lower.
      {"notched cone, tabs 39.5", built(wide), true, false},
      // A loop of the top tab line taken out over the middle: its meeting point stands aside.
      {"notched cone 1313.2/188.1, tabs 10",
       built(notched(1313.2, 188.1, 386.6, 26.38, 73.7, -68.98)), true, false},
      // The cut runs onto the bottom circle at 180°: the generator's edge points meet.
      {"notched cone 1400/700, -50/-80, tabs 10", built(notched(1400, 700, 70, 20, -50, -80)),
       true, false},
      {"branch o 100 on O 200, offset 30, slope 20", built(branch(200, 100, 300, 30, 20)), false,
       false},
      // The turned top cut slopes at 180°, the bottom cut does not.
      {"truncated cone 600/300, 55/-50, rotation 90",
       built(truncated(600, 300, 150, 55, -50, 90)), true, false},
      {"branch with reducer", built(reducerOnPipeWithTabs(1000, 600, 300, 400, 20)), true, false},
      {"reducer", built(reducer(300, 600, 200)), true, true},
  };
}

}  // namespace

TEST(TabLines, MiddleLineRunsAlongItsGeneratorFromTabLineToTabLine) {
  const double tolerance = 0.01 * kT;
  for (const MiddleCase& c : middleCases()) {
    SCOPED_TRACE(c.name);
    PatternOutline o;
    c.build(o, true);
    ASSERT_TRUE(o.allFinite());
    const Pt first{o.lineMiddleX[0], o.lineMiddleY[0]};
    const Pt last{o.lineMiddleX[50], o.lineMiddleY[50]};
    const Pt top = c.topFirst ? first : last, bottom = c.topFirst ? last : first;
    // On the 180° generator: the axis the seam's two bottom edge points lie symmetric about
    // (the edge points at 180° may meet), through both of its edge points.
    const Pt topEdge{o.topEdgeX[200], o.topEdgeY[200]};
    const Pt bottomEdge{o.bottomEdgeX[200], o.bottomEdgeY[200]};
    const Pt seamLeft{o.bottomEdgeX[20], o.bottomEdgeY[20]};
    const Pt seamRight{o.bottomEdgeX[380], o.bottomEdgeY[380]};
    auto offAxis = [&](Pt p) {
      const double d2l = std::pow(p.x - seamLeft.x, 2) + std::pow(p.y - seamLeft.y, 2);
      const double d2r = std::pow(p.x - seamRight.x, 2) + std::pow(p.y - seamRight.y, 2);
      return std::fabs(d2l - d2r) / 2 / std::hypot(seamLeft.x - seamRight.x,
                                                   seamLeft.y - seamRight.y);
    };
    ASSERT_LT(offAxis(topEdge), 1e-6);
    ASSERT_LT(offAxis(bottomEdge), 1e-6);
    for (int j = 0; j <= 50; ++j) {
      EXPECT_EQ(o.lineMiddleX[j], o.topEdgeX[200]) << j;
      EXPECT_LT(offAxis({o.lineMiddleX[j], o.lineMiddleY[j]}), 1e-6) << j;
    }
    for (const Pt& e : {topEdge, bottomEdge})
      EXPECT_LE((top.x - e.x) * (bottom.x - e.x) + (top.y - e.y) * (bottom.y - e.y), 0)
          << "the line passes the edge point (" << e.x << ", " << e.y << ")";
    // Its ends on the final tab lines, where it first meets them beyond its edge points.
    const tabtest::MiddleOnTabLines m = tabtest::middleOnTabLines(o);
    EXPECT_LT(m.topOff, tolerance) << "top end " << m.topOff / kT << " mm from the top tab line";
    EXPECT_LT(m.bottomOff, tolerance)
        << "bottom end " << m.bottomOff / kT << " mm from the bottom tab line";
    const double topLength = std::hypot(top.x - topEdge.x, top.y - topEdge.y);
    const double bottomLength = std::hypot(bottom.x - bottomEdge.x, bottom.y - bottomEdge.y);
    EXPECT_GT(m.topFirst * topLength, topLength - tolerance)
        << "the top tab line is met " << (1 - m.topFirst) * topLength / kT
        << " mm short of the top end";
    EXPECT_GT(m.bottomFirst * bottomLength, bottomLength - tolerance)
        << "the bottom tab line is met " << (1 - m.bottomFirst) * bottomLength / kT
        << " mm short of the bottom end";
    if (c.unchanged) {
      PatternOutline::Middle xs, ys;
      middleOnTabPoints(o, c.topFirst, xs, ys);
      EXPECT_EQ(o.lineMiddleX, xs);
      EXPECT_EQ(o.lineMiddleY, ys);
    }
  }
}

TEST(TabLines, WithoutTabsTheMiddleLineStandsOnTheEdgePointsBitForBit) {
  for (const MiddleCase& c : middleCases()) {
    SCOPED_TRACE(c.name);
    PatternOutline o;
    c.build(o, false);
    PatternOutline::Middle xs, ys;
    middleOnTabPoints(o, c.topFirst, xs, ys);
    EXPECT_EQ(o.lineMiddleX, xs);
    EXPECT_EQ(o.lineMiddleY, ys);
  }
}

namespace {

// The metal of a pattern: the top edge from seam to seam and back along the bottom edge.
struct Metal {
  std::vector<double> x, y;
};

Metal metalOf(const PatternOutline& o) {
  Metal m;
  for (int i = 20; i <= 380; ++i) m.x.push_back(o.topEdgeX[i]), m.y.push_back(o.topEdgeY[i]);
  for (int i = 380; i >= 20; --i) m.x.push_back(o.bottomEdgeX[i]), m.y.push_back(o.bottomEdgeY[i]);
  return m;
}

// How far (px, py) lies inside the closed polygon (x, y), mm; 0 outside it.
double depthInside(double px, double py, const std::vector<double>& x, const std::vector<double>& y) {
  const int last = static_cast<int>(x.size()) - 1;
  if (!insidePolygon(px, py, x, y, 0, last)) return 0;
  return std::min(tabtest::distanceToPolyline(px, py, x, y, 0, last),
                  std::hypot(px - x[last], py - y[last])) / kT;
}

// The longest run of equal consecutive points of the top edge between the seams: a cut
// through the apex keeps its generators whole, so its edge stays on the apex there.
int longestRunOnOnePoint(const PatternOutline& o) {
  int best = 0, run = 0;
  for (int i = 21; i <= 380; ++i) {
    run = o.topEdgeX[i] == o.topEdgeX[i - 1] && o.topEdgeY[i] == o.topEdgeY[i - 1] ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

}  // namespace

TEST(TabLines, ANotchThroughTheApexKeepsItsTabLineAndItsMiddleLineOnTheMetal) {
  struct ApexCase {
    const char* name;
    double o1, o2, l, e, a, b;
    bool middleCutAway;  // the notch takes the whole 180° generator
  };
  const ApexCase cases[] = {
      {"1313.2/188.1, slope b at its apex limit", 1313.2, 188.1, 386.6, 26.38, 73.7, -68.98, false},
      {"1885/942.5, the notch under the bottom at 180°", 1885, 942.5, 100, 1, -25, -89.99, true},
  };
  const double tolerance = 0.01;  // mm
  for (const ApexCase& c : cases) {
    for (const double w : {10.0, 0.0}) {
      SCOPED_TRACE(std::string(c.name) + (w > 0 ? ", tabs 10" : ", tabs off"));
      NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
      in.tabs = tabWidths(w, w, w, static_cast<float>(w));
      in.options.tabs = w > 0;
      PatternOutline o;
      buildNotchedCone(in, o);
      ASSERT_TRUE(o.allFinite());
      ASSERT_GE(longestRunOnOnePoint(o), 20) << "the cut does not run through the apex";
      const Pt top200{o.topEdgeX[200], o.topEdgeY[200]};
      const Pt bottom200{o.bottomEdgeX[200], o.bottomEdgeY[200]};
      ASSERT_EQ(c.middleCutAway, std::hypot(top200.x - bottom200.x, top200.y - bottom200.y) < 1e-6);
      const double middleTop = std::max(o.lineMiddleY[0], o.lineMiddleY[50]);
      const double middleBottom = std::min(o.lineMiddleY[0], o.lineMiddleY[50]);
      if (w == 0) {
        // The tab outline is the edge itself; the middle line runs from edge to edge.
        EXPECT_EQ(std::memcmp(o.topTabEdgeX.data(), o.topEdgeX.data(), sizeof o.topEdgeX), 0);
        EXPECT_EQ(std::memcmp(o.topTabEdgeY.data(), o.topEdgeY.data(), sizeof o.topEdgeY), 0);
        EXPECT_NEAR(middleTop / kT, top200.y / kT, 1e-9);
        EXPECT_NEAR(middleBottom / kT, bottom200.y / kT, 1e-9);
        continue;
      }
      // Along the whole notch at the tab width from the edge, nowhere inside the metal.
      const Metal metal = metalOf(o);
      auto onBottom = [&](int i) {
        return o.topEdgeX[i] == o.bottomEdgeX[i] && o.topEdgeY[i] == o.bottomEdgeY[i];
      };
      for (int i = 21; i <= 379; ++i) {
        const double d = tabtest::distanceToPolyline(o.topTabEdgeX[i], o.topTabEdgeY[i], o.topEdgeX,
                                                     o.topEdgeY, 0, 400) / kT;
        // Where the cut turns onto the bottom circle the point-by-point offset of the corner
        // stands nearer, as on every notched cone with such a corner.
        const bool corner = onBottom(i) && !(onBottom(i - 1) && onBottom(i + 1));
        if (corner)
          EXPECT_LE(d, w + tolerance) << i;
        else
          EXPECT_NEAR(d, w, tolerance) << i;
        EXPECT_LE(depthInside(o.topTabEdgeX[i], o.topTabEdgeY[i], metal.x, metal.y), tolerance)
            << i;
      }
      const Path tab = pathOf(o.topTabEdgeX, o.topTabEdgeY, 0, 400);
      EXPECT_GE(tab.size(), 8u) << "the notch has no tab line";
      for (const std::string& loop : selfCrossings(tab, false)) ADD_FAILURE() << loop;
      // The middle line ends where its generator first meets the top tab line: the tab width
      // beyond the cut edge at 180°, or beyond the bottom edge where the notch takes the
      // generator; from there down to the bottom tab line.
      EXPECT_NEAR((middleTop - top200.y) / kT, w, tolerance);
      EXPECT_NEAR((bottom200.y - middleBottom) / kT, w, tolerance);
      const tabtest::MiddleOnTabLines m = tabtest::middleOnTabLines(o);
      EXPECT_LT(m.topOff / kT, tolerance);
      EXPECT_GT(m.topFirst, 1 - 1e-6);
    }
  }
}

TEST(TabLines, TheOpeningOfANotchThroughTheApexKeepsItsInnerTabAlongItAndInsideIt) {
  const double w = 10, tolerance = 0.01;
  PatternOutline o;
  buildNotchedCone(holeOf(notched(1313.2, 188.1, 386.6, 26.38, 73.7, -68.98)), o);
  ASSERT_TRUE(o.allFinite());
  std::vector<double> hx(o.topEdgeX.begin(), o.topEdgeX.begin() + 360);
  std::vector<double> hy(o.topEdgeY.begin(), o.topEdgeY.begin() + 360);
  int atTheWidth = 0;
  for (int i = 0; i <= 360; ++i) {
    const double px = o.topTabEdgeX[i], py = o.topTabEdgeY[i];
    const double d = tabtest::distanceToPolyline(px, py, o.topEdgeX, o.topEdgeY, 0, 360) / kT;
    EXPECT_TRUE(insidePolygon(px, py, hx, hy, 0, 359)) << i << " lies outside the opening";
    EXPECT_LT(d, w + tolerance) << i << " does not run along the opening";
    if (std::fabs(d - w) < tolerance) ++atTheWidth;
  }
  // Along the far cut of the opening, where it is wider than twice the tab.
  EXPECT_GE(atTheWidth, 20);
  for (const std::string& loop : selfCrossings(pathOf(o.topTabEdgeX, o.topTabEdgeY, 0, 360), true))
    ADD_FAILURE() << loop;
}

TEST(TabLines, RandomOpeningsKeepTheirInnerTabInsideWithoutLoops) {
  // Notched cones of every kind (slopes often at their limits, so that cuts run through the
  // apex), and small branch, branch-with-reducer and truncated-cone openings with inner tabs
  // up to wider than the opening.
  std::mt19937 random(26);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
  auto chance = [&](double p) { return uniform(0, 1) < p; };
  int notchedCount = 0, narrow = 0;
  for (int c = 0; c < 2000; ++c) {
    PatternOutline o;
    std::ostringstream name;
    int first = 0, last = 360;
    double w = 0;
    const int kind = c % 4;
    if (kind == 0 || kind == 1) {
      const double o1 = uniform(0, 1500), o2 = uniform(1, 1500);
      const double e = uniform(-1, 1) * o2 / kPi / 2;
      auto slope = [&] { return chance(0.4) ? (chance(0.5) ? 89.99 : -89.99) : uniform(-90, 90); };
      w = uniform(1, 40);
      NotchedConeInput in = holeOf(notched(o1, o2, uniform(1, 600), e, slope(), slope()));
      in.tabInnerSetting = w;
      in.options.turned = chance(0.3);
      name << "notched opening " << o1 << "/" << o2 << " e " << e << " a "
           << in.parameters.notchedConeSlopeA << " b " << in.parameters.notchedConeSlopeB
           << " turned " << in.options.turned << " tab " << w;
      buildNotchedCone(in, o);
      ++notchedCount;
    } else if (kind == 2) {
      const double O = uniform(60, 600), ob = uniform(20, std::min(O, 150.0));
      w = uniform(0.2, 0.6) * ob / kPi;
      BranchInput in = holeOf(branch(O, ob, uniform(50, 400), uniform(-0.5, 0.5) * (O - ob) / kPi,
                                     uniform(-60, 60)));
      in.tabInnerSetting = w;
      name << "branch opening " << O << "/" << ob << " tab " << w;
      buildBranch(in, o);
      first = 20, last = 380;
    } else if (c % 8 == 3) {
      const double ob = uniform(30, 150);
      w = uniform(0.2, 0.6) * ob / kPi;
      BranchReducerInput in = holeOf(reducerOnPipeWithTabs(uniform(300, 1500), ob, uniform(100, 600),
                                                           uniform(300, 600), uniform(-40, 40)));
      in.tabInnerSetting = w;
      name << "branch with reducer opening " << ob << " tab " << w;
      buildBranchReducer(in, o);
    } else {
      const double o2 = uniform(30, 150);
      w = uniform(0.2, 0.6) * o2 / kPi;
      TruncatedConeInput in = holeOf(truncated(uniform(100, 600), o2, uniform(50, 300),
                                               uniform(-50, 50), uniform(-30, 30), uniform(0, 360)));
      in.tabInnerSetting = w;
      name << "truncated cone opening " << o2 << " tab " << w;
      buildTruncatedCone(in, o);
    }
    SCOPED_TRACE(name.str());
    ASSERT_TRUE(o.allFinite());
    std::vector<double> hx(o.topEdgeX.begin() + first, o.topEdgeX.begin() + last);
    std::vector<double> hy(o.topEdgeY.begin() + first, o.topEdgeY.begin() + last);
    double width = INFINITY;  // the opening's least extent across, mm
    {
      const auto [minX, maxX] = std::minmax_element(hx.begin(), hx.end());
      const auto [minY, maxY] = std::minmax_element(hy.begin(), hy.end());
      width = std::min(*maxX - *minX, *maxY - *minY) / kT;
    }
    if (width < 2 * w) ++narrow;
    double worst = 0;
    for (int i = first; i <= last; ++i) {
      const double px = o.topTabEdgeX[i], py = o.topTabEdgeY[i];
      if (insidePolygon(px, py, hx, hy, 0, last - first - 1)) continue;
      worst = std::max(worst, tabtest::distanceToPolyline(px, py, o.topEdgeX, o.topEdgeY, first,
                                                          last) / kT);
    }
    EXPECT_LT(worst, 0.01) << "an inner tab point lies " << worst << " mm outside the opening";
    const std::vector<std::string> loops =
        selfCrossings(pathOf(o.topTabEdgeX, o.topTabEdgeY, first, last), true);
    EXPECT_TRUE(loops.empty()) << loops.size() << " crossings, the first " << loops.front();
    if (HasFailure()) return;
  }
  EXPECT_EQ(notchedCount, 1000);
  EXPECT_GT(narrow, 100) << "few openings narrower than twice their tab";
}

namespace {

// A notched cone with the slope on e's side beyond its limit, so that it is held where its
// plane meets the apex: turned, stretched, either way of cone, tabs off.
NotchedConeInput randomConeThroughTheApex(std::mt19937& random, std::string& name) {
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
  const double o1 = uniform(0, 1500), o2 = uniform(1, 1500);
  const double e = uniform(-1, 1) * o2 / kPi / 2;
  const bool wider = o2 > o1;
  double a = uniform(-90, 90), b = uniform(-90, 90);
  if (e < 0)
    a = wider ? -89.99 : 89.99;
  else
    b = wider ? 89.99 : -89.99;
  NotchedConeInput in = notchedConeInput(o1, o2, uniform(1, 600), e, a, b);
  in.options.turned = uniform(0, 1) < 0.3;
  if (uniform(0, 1) < 0.2) in.parameters.notchedConeStretch = uniform(-100, 100);
  std::ostringstream s;
  s << o1 << "/" << o2 << " l " << in.parameters.notchedConeLength << " e " << e << " a " << a
    << " b " << b << " stretch " << in.parameters.notchedConeStretch << " turned "
    << in.options.turned;
  name = s.str();
  return in;
}

// The runs of three or more top edge points (21..380) on the point of its longest run, the
// apex: two or more where the edge leaves the apex and comes back onto it round a notch.
int runsOnTheApex(const PatternOutline& o) {
  auto same = [&](int i, int j) {
    return std::hypot(o.topEdgeX[i] - o.topEdgeX[j], o.topEdgeY[i] - o.topEdgeY[j]) < 1e-6 * kT;
  };
  int apex = -1, best = 0, run = 0;
  for (int i = 21; i <= 380; ++i) {
    run = same(i, i - 1) ? run + 1 : 0;
    if (run > best) best = run, apex = i;
  }
  if (best < 2) return 0;
  int runs = 0;
  run = 0;
  for (int i = 21; i <= 380; ++i) {
    run = same(i, apex) ? run + 1 : 0;
    if (run == 3) ++runs;
  }
  return runs;
}

}  // namespace

TEST(TabLines, RandomNotchesThroughTheApexWithoutTabsKeepTheEdgeAndTheMiddleLineOnIt) {
  // Without tabs nothing is taken out of the edge, so the middle line runs from edge to edge
  // also where the edge touches itself on the apex.
  std::mt19937 random(2626);
  int touching = 0;
  for (int c = 0; c < 3000; ++c) {
    std::string name;
    const NotchedConeInput in = randomConeThroughTheApex(random, name);
    SCOPED_TRACE(name);
    PatternOutline o;
    buildNotchedCone(in, o);
    ASSERT_TRUE(o.allFinite());
    if (longestRunOnOnePoint(o) >= 2) ++touching;
    ASSERT_EQ(std::memcmp(o.topTabEdgeX.data(), o.topEdgeX.data(), sizeof o.topEdgeX), 0);
    ASSERT_EQ(std::memcmp(o.topTabEdgeY.data(), o.topEdgeY.data(), sizeof o.topEdgeY), 0);
    const int t = o.lineMiddleY[0] > o.lineMiddleY[50] ? 0 : 50;
    const double tolerance = 0.01 * kT;
    ASSERT_NEAR(o.lineMiddleX[t], o.topEdgeX[200], tolerance);
    ASSERT_NEAR(o.lineMiddleY[t], o.topEdgeY[200], tolerance);
    ASSERT_NEAR(o.lineMiddleY[50 - t], o.bottomEdgeY[200], tolerance);
  }
  EXPECT_GT(touching, 1000) << "few cuts touch the apex over a run of generators";
}

TEST(TabLines, RandomNotchesRoundWhichTheEdgeReturnsToTheApexKeepTheirTabLine) {
  // Where the edge leaves the apex and comes back onto it, the notch between keeps its tab:
  // no tab point in the metal, no crossing along the edge, the tab width wherever the offset
  // of an edge point is clear of the whole edge, the middle line on the tab line.
  // Left out: an edge that runs onto the apex once and leaves it on the other side (the cut
  // of a cone narrower at the top through its apex, no notch round which the edge returns).
  // There the tab line is only untangled where it crosses itself, and the offsets of the
  // edge's sides dip under the long straight pieces that join them to the apex, into the
  // metal, and cross there (about one cone in eight of those). The seam strips are left out
  // of the crossings: where the seam lies on the apex they are arcs of 0.001 mm round it.
  std::mt19937 random(2727);
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(random); };
  const double tolerance = 0.01;  // mm
  int returning = 0, clearPoints = 0;
  for (int c = 0; c < 3000; ++c) {
    std::string name;
    NotchedConeInput in = randomConeThroughTheApex(random, name);
    const double w = uniform(0, 1) < 0.5 ? 10 : uniform(0.5, 40);
    in.tabs = tabWidths(uniform(0, 30), uniform(0, 30), w, static_cast<float>(uniform(0, 30)));
    in.options.tabs = true;
    SCOPED_TRACE(name + ", top tab " + std::to_string(w));
    PatternOutline o;
    buildNotchedCone(in, o);
    ASSERT_TRUE(o.allFinite());
    if (runsOnTheApex(o) < 2) continue;
    ++returning;
    const Metal metal = metalOf(o);
    const int last = static_cast<int>(metal.x.size()) - 1;
    for (int i = 21; i <= 379; ++i)
      ASSERT_LE(depthInside(o.topTabEdgeX[i], o.topTabEdgeY[i], metal.x, metal.y), tolerance)
          << "tab point " << i << " lies in the metal";
    const std::vector<std::string> loops =
        selfCrossings(pathOf(o.topTabEdgeX, o.topTabEdgeY, 20, 380), false);
    ASSERT_TRUE(loops.empty()) << loops.size() << " crossings, the first " << loops.front();
    // The offset of an edge point off the apex, away from the metal: where it lies the tab
    // width from the whole edge, the tab line runs through it.
    for (int i = 21; i <= 379; i += 7) {
      const double ex = o.topEdgeX[i], ey = o.topEdgeY[i];
      const double dx = o.topEdgeX[i + 1] - o.topEdgeX[i - 1], dy = o.topEdgeY[i + 1] - o.topEdgeY[i - 1];
      const double len = std::hypot(dx, dy);
      auto onApex = [&](int j) {
        return std::hypot(o.topEdgeX[j] - ex, o.topEdgeY[j] - ey) < 1e-6 * kT;
      };
      if (len < tolerance * kT || onApex(i - 1) || onApex(i + 1)) continue;
      for (const double s : {1.0, -1.0}) {
        const double nx = s * dy / len, ny = -s * dx / len;
        const double step = 1e-3 * kT;
        if (insidePolygon(ex + step * nx, ey + step * ny, metal.x, metal.y, 0, last) ||
            !insidePolygon(ex - step * nx, ey - step * ny, metal.x, metal.y, 0, last))
          continue;
        const double px = ex + w * kT * nx, py = ey + w * kT * ny;
        if (insidePolygon(px, py, metal.x, metal.y, 0, last) ||
            tabtest::distanceToPolyline(px, py, metal.x, metal.y, 0, last) / kT < w * (1 - 1e-9))
          continue;
        ++clearPoints;
        EXPECT_LT(tabtest::distanceToPolyline(px, py, o.topTabEdgeX, o.topTabEdgeY, 20, 380) / kT,
                  tolerance)
            << "no tab line at the tab width off edge point " << i;
      }
    }
    const tabtest::MiddleOnTabLines m = tabtest::middleOnTabLines(o);
    EXPECT_LT(m.topOff / kT, tolerance) << "the middle line ends off the tab line";
    EXPECT_GT(m.topFirst, 1 - 1e-6) << "the middle line runs past the tab line";
    if (HasFailure()) return;
  }
  EXPECT_GT(returning, 500) << "few edges return to the apex";
  EXPECT_GT(clearPoints, 1500) << "few edge points with a clear offset";
}
