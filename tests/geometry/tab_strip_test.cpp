// Tab lines under the brute-force checks of tab_strip_checks.h: first that each check sees
// the fault it is for on hand-made lines, then the developments' own tab lines, named cases
// and a seeded sweep of every type and its hole.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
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
#include "geometry/notched_cone.h"
#include "geometry/reducer.h"
#include "geometry/truncated_cone.h"
#include "tab_strip_checks.h"

using namespace durazid;
using durazid::tabcheck::Path;
using durazid::tabcheck::Pt;
using durazid::tabcheck::TabLine;
using durazid::tabcheck::Verdict;

namespace {

constexpr double kT = tabcheck::kTwips;
const double kPi = conetest::kPi;

Pt twips(double x, double y) { return {x * kT, y * kT}; }

// Points from a to b (mm), about one a millimetre, without b.
void straight(Path& p, Pt a, Pt b) {
  const int n = std::max(1, static_cast<int>(std::hypot(b.x - a.x, b.y - a.y)));
  for (int i = 0; i < n; ++i) p.push_back(twips(a.x + i * (b.x - a.x) / n, a.y + i * (b.y - a.y) / n));
}

// Points on the circle about c (mm) from angle a to b (degrees), one a degree, without b.
void arc(Path& p, Pt c, double r, double a, double b) {
  const int n = std::max(1, static_cast<int>(std::fabs(b - a)));
  for (int i = 0; i < n; ++i) {
    const double t = (a + i * (b - a) / n) * kPi / 180;
    p.push_back(twips(c.x + r * std::cos(t), c.y + r * std::sin(t)));
  }
}

// A block of metal 100 wide whose top edge has a V notch 20 wide and 30 deep, with its tab
// line 5 mm above: along the top, round the notch's two corners, down each side to where the
// two sides' strips meet on the notch's middle.
TabLine notchedBlock() {
  const double w = 5;
  TabLine t;
  t.name = "top tab";
  t.width = w;
  straight(t.edge, {0, 100}, {40, 100});
  straight(t.edge, {40, 100}, {50, 70});
  straight(t.edge, {50, 70}, {60, 100});
  straight(t.edge, {60, 100}, {100, 100});
  t.edge.push_back(twips(100, 100));
  t.region = t.edge;
  t.region.push_back(twips(100, 0));
  t.region.push_back(twips(0, 0));
  const double side = std::atan2(10, 30) * 180 / kPi;  // the left side's normal, from x
  const double nx = std::cos(side * kPi / 180), ny = std::sin(side * kPi / 180);
  const Pt from{40 + w * nx, 100 + w * ny};
  const double down = (50 - from.x) / 10 * std::hypot(10, 30);  // along the side to the middle
  const Pt middle{50, from.y - down * 30 / std::hypot(10, 30)};
  straight(t.line, {0, 105}, {40, 105});
  arc(t.line, {40, 100}, w, 90, side);
  straight(t.line, from, middle);
  straight(t.line, middle, {100 - from.x, from.y});
  arc(t.line, {60, 100}, w, 180 - side, 90);
  straight(t.line, {60, 105}, {100, 105});
  t.line.push_back(twips(100, 105));
  t.checkTo = t.crossTo = static_cast<int>(t.line.size()) - 1;
  t.keepClear = {{"edge", t.edge}};
  return t;
}

// A round opening of radius 30 with its inner tab 5 mm inside it.
TabLine roundOpening() {
  TabLine t;
  t.name = "inner tab";
  t.width = 5;
  t.closed = t.inner = true;
  arc(t.edge, {0, 0}, 30, 0, 360);
  t.region = t.edge;
  t.edge.push_back(t.edge.front());
  arc(t.line, {0, 0}, 25, 0, 360);
  t.line.push_back(t.line.front());
  t.checkTo = t.crossTo = static_cast<int>(t.line.size()) - 1;
  t.keepClear = {{"opening", t.edge}};
  return t;
}

// Two round lobes of radius 20 joined by a neck 6 mm wide; with a tab of 5 only the lobes take
// it, and the line joins the two along the neck's middle, where their strips meet.
TabLine twoLobes() {
  TabLine t;
  t.name = "inner tab";
  t.width = 5;
  t.closed = t.inner = true;
  const double a = std::asin(3.0 / 20) * 180 / kPi, x = 40 - 20 * std::cos(a * kPi / 180);
  straight(t.edge, {-x, -3}, {x, -3});
  arc(t.edge, {40, 0}, 20, -180 + a, 180 - a);
  straight(t.edge, {x, 3}, {-x, 3});
  arc(t.edge, {-40, 0}, 20, a, 360 - a);
  t.region = t.edge;
  t.edge.push_back(t.edge.front());
  // Each lobe's inset: its circle of 15, and at the neck the arcs of 5 round the neck's
  // corners (tangent to that circle), which meet on the neck's middle.
  const double k = std::atan2(3, 40 - x) * 180 / kPi;      // the corner seen from the centre
  const double tip = x + 4, down = std::atan2(-3, 4) * 180 / kPi;  // where the arcs meet
  for (const double m : {1.0, -1.0}) {  // the right lobe, then the left one mirrored
    Path lobe;
    arc(lobe, {x, 3}, 5, down, -k);
    arc(lobe, {40, 0}, 15, 180 - k, -180 + k);
    arc(lobe, {x, -3}, 5, k, -down);
    for (const Pt& q : lobe) t.line.push_back({m * q.x, q.y});
    straight(t.line, {m * tip, 0}, {-m * tip, 0});
  }
  t.line.push_back(t.line.front());
  t.checkTo = t.crossTo = static_cast<int>(t.line.size()) - 1;
  t.keepClear = {{"opening", t.edge}};
  return t;
}

// A slot 8 mm wide and 60 long: a tab of 5 fits nowhere.
TabLine slot() {
  TabLine t;
  t.name = "inner tab";
  t.width = 5;
  t.closed = t.inner = true;
  straight(t.edge, {0, -4}, {60, -4});
  arc(t.edge, {60, 0}, 4, -90, 90);
  straight(t.edge, {60, 4}, {0, 4});
  arc(t.edge, {0, 0}, 4, 90, 270);
  t.region = t.edge;
  t.edge.push_back(t.edge.front());
  t.line = t.edge;
  t.checkTo = t.crossTo = static_cast<int>(t.line.size()) - 1;
  t.keepClear = {{"opening", t.edge}};
  return t;
}

enum Check { None, Width, Side, Crossing, Coverage };

bool fails(const Verdict& v, Check c) {
  switch (c) {
    case Width: return !v.width.empty();
    case Side: return !v.side.empty();
    case Crossing: return !v.crossing.empty();
    case Coverage: return !v.coverage.empty();
    case None: return !v.clean();
  }
  return false;
}

// The index of the line's point nearest (x, y) mm.
int nearest(const TabLine& t, double x, double y) {
  int best = 0;
  for (std::size_t i = 0; i < t.line.size(); ++i)
    if (std::hypot(t.line[i].x - x * kT, t.line[i].y - y * kT) <
        std::hypot(t.line[best].x - x * kT, t.line[best].y - y * kT))
      best = static_cast<int>(i);
  return best;
}

}  // namespace

TEST(TabStripChecks, EachSeesItsFaultOnAHandMadeLineAndTheSoundLinesPass) {
  struct Fixture {
    std::string name;
    std::function<TabLine()> make;
    Check caught;      // None: the line is sound and passes every check
    bool fits = true;  // a tab fits somewhere along the edge: coverage has points to check
  };
  const std::vector<Fixture> fixtures = {
      {"the notched block", notchedBlock, None},
      {"the round opening", roundOpening, None},
      {"the two lobes joined along the neck", twoLobes, None},
      {"the slot, its outline for tab", slot, None, false},
      {"a spike of 20 mm", [] {
         TabLine t = notchedBlock();
         t.line[static_cast<std::size_t>(nearest(t, 20, 105))].y += 20 * kT;
         return t;
       }, Width},
      {"a tab point in the metal", [] {
         TabLine t = notchedBlock();
         t.line[static_cast<std::size_t>(nearest(t, 80, 105))].y = 95 * kT;
         return t;
       }, Side},
      {"the right half of the tab gone onto the notch's middle", [] {
         TabLine t = notchedBlock();
         const std::size_t m = static_cast<std::size_t>(nearest(t, 50, 0));
         for (std::size_t i = m; i < t.line.size(); ++i) t.line[i] = t.line[m];
         return t;
       }, Coverage},
      {"a line across the notch's mouth", [] {
         TabLine t = notchedBlock();
         const int a = nearest(t, 40, 105), b = nearest(t, 60, 105);
         for (int i = a; i <= b; ++i)
           t.line[static_cast<std::size_t>(i)] = twips(40 + 20.0 * (i - a) / (b - a), 105);
         return t;
       }, Width},
      {"a line across the opening", [] {
         TabLine t = roundOpening();
         const Pt a = t.line[100], b = t.line[160];
         for (int i = 100; i <= 160; ++i)
           t.line[static_cast<std::size_t>(i)] = {a.x + (b.x - a.x) * (i - 100) / 60,
                                                  a.y + (b.y - a.y) * (i - 100) / 60};
         return t;
       }, Width},
      {"the same line across, seen as tab lost", [] {
         TabLine t = roundOpening();
         const Pt a = t.line[100], b = t.line[160];
         for (int i = 100; i <= 160; ++i)
           t.line[static_cast<std::size_t>(i)] = {a.x + (b.x - a.x) * (i - 100) / 60,
                                                  a.y + (b.y - a.y) * (i - 100) / 60};
         return t;
       }, Coverage},
      {"an inner tab point outside the opening", [] {
         TabLine t = roundOpening();
         t.line[40] = {t.line[40].x * 1.3, t.line[40].y * 1.3};
         return t;
       }, Side},
      {"an inner tab point far inside", [] {
         TabLine t = roundOpening();
         t.line[200] = {t.line[200].x * 0.5, t.line[200].y * 0.5};
         return t;
       }, Side},
      {"a turn-back through three points of the tab", [] {
         TabLine t = roundOpening();
         std::swap(t.line[51], t.line[53]);
         return t;
       }, Crossing},
      {"a tab line across the edge", [] {
         TabLine t = notchedBlock();
         t.line[static_cast<std::size_t>(nearest(t, 30, 105))].y = 99 * kT;
         return t;
       }, Crossing},
      {"a lobe's tab lost", [] {
         TabLine t = twoLobes();
         const std::size_t m = static_cast<std::size_t>(nearest(t, -24.226, 0));
         for (std::size_t i = m + 1; i < t.line.size() && t.line[i].x < -24.2 * kT; ++i) t.line[i] = t.line[m];
         return t;
       }, Coverage},
      {"no tab in the lobes", [] {
         TabLine t = twoLobes();
         t.line = t.edge;
         return t;
       }, Coverage},
      {"a line along the slot's middle, where no tab fits", [] {
         TabLine t = slot();
         t.line.clear();
         straight(t.line, {0, 0}, {60, 0});
         straight(t.line, {60, 0}, {0, 0});
         t.line.push_back(t.line.front());
         t.checkTo = t.crossTo = static_cast<int>(t.line.size()) - 1;
         return t;
       }, Width, false},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.name);
    const TabLine t = f.make();
    const Verdict v = tabcheck::check(t);
    if (f.caught == None) {
      EXPECT_TRUE(v.clean()) << v.text();
    } else {
      EXPECT_TRUE(fails(v, f.caught)) << v.text();
    }
    if (f.fits) {
      EXPECT_GT(v.sampled, 0) << "the coverage check met no point to check";
    } else {
      EXPECT_EQ(v.sampled, 0) << "a tab fits along the slot";
    }
  }
}

namespace {

// ---- The developments, with tabs on.

TabWidths tabs(double w) { return conetest::tabWidths(w, w, w, static_cast<float>(w)); }

NotchedConeInput notched(double o1, double o2, double l, double e, double a, double b, double w,
                         double stretch = 0, bool turned = false) {
  NotchedConeInput in = conetest::notchedConeInput(o1, o2, l, e, a, b);
  in.parameters.notchedConeStretch = stretch;
  in.options.turned = turned;
  in.tabs = tabs(w);
  in.options.tabs = true;
  in.tabInnerSetting = w;
  return in;
}

BranchInput branch(double O, double o, double l, double e, double slope, double w,
                   double stretch = 0) {
  BranchInput in;
  BranchParameters& p = in.parameters;
  p.branchMainCircumference = O;
  p.branchCircumference = o;
  p.branchMainDiameter = O / kPi;
  p.branchDiameter = o / kPi;
  p.branchLength = l;
  p.branchOffset = e;
  p.branchSlope = slope;
  p.branchStretch = stretch;
  in.tabs = tabs(w);
  in.options.tabs = true;
  in.tabInnerSetting = w;
  return in;
}

ElbowInput elbow(double o, double l, double turn, double n, bool edge, double w,
                 bool quarter = false, double stretch = 0) {
  ElbowInput in;
  ElbowParameters& p = in.parameters;
  p.elbowCircumference = o;
  p.elbowDiameter = o / kPi;
  p.elbowSegmentLength = l;
  p.elbowTurnAngle = turn;
  p.elbowSegmentCount = n;
  p.elbowEdgeSegment = edge ? 1 : 0;
  p.elbowStretch = stretch;
  in.options.longLines = false;
  in.options.quarterTurn = quarter;
  in.tabs = tabs(w);
  in.options.tabs = true;
  in.tabInnerSetting = w;
  return in;
}

TruncatedConeInput truncated(double o1, double o2, double l, double top, double bottom,
                             double rotation, double w, double stretch = 0, bool topCut = true) {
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
  p.truncatedConeStretch = stretch;
  p.truncatedConeHoleUsesTopCut = topCut ? 1 : 0;
  in.tabs = tabs(w);
  in.options.tabs = true;
  in.tabInnerSetting = w;
  return in;
}

BranchReducerInput branchReducer(double O, double o2, double o1, double l, double slope, double w,
                                 double stretch = 0) {
  BranchReducerInput in = conetest::reducerOnPipe(O, o2, o1, l, slope);
  in.boxes.stretch = conetest::boxText(stretch);
  in.tabs = tabs(w);
  in.options.tabs = true;
  in.tabInnerSetting = w;
  return in;
}

template <class Input>
Input holeOf(Input in) {
  in.options.hole = true;
  return in;
}

// A development to check: how to build it and which tab lines it has.
struct Built {
  PatternOutline outline;
  std::vector<TabLine> lines;
  bool built = true;  // false: the inputs are refused (two cuts that cross)
};

template <class Input>
Built build(const Input& in) {
  Built b;
  PatternOutline& o = b.outline;
  bool hole = false;
  int first = 0, last = 360;
  bool elbowSeams = false;
  if constexpr (std::is_same_v<Input, BranchInput>) {
    buildBranch(in, o);
    hole = in.options.hole;
    first = 20, last = 380;
  } else if constexpr (std::is_same_v<Input, ElbowInput>) {
    buildElbow(in, o);
    hole = in.options.hole;
    elbowSeams = true;
  } else if constexpr (std::is_same_v<Input, TruncatedConeInput>) {
    b.built = !buildTruncatedCone(in, o).cutsCross;
    hole = in.options.hole;
  } else if constexpr (std::is_same_v<Input, NotchedConeInput>) {
    buildNotchedCone(in, o);
    hole = in.options.hole;
  } else if constexpr (std::is_same_v<Input, ReducerInput>) {
    buildReducer(in, o);
  } else {
    buildBranchReducer(in, o);
    hole = in.options.hole;
  }
  if (!b.built) return b;
  if constexpr (!std::is_same_v<Input, ReducerInput>) {
    if (hole) {
      b.lines = {tabcheck::innerTab(o, first, last, in.tabInnerSetting)};
      return b;
    }
  }
  b.lines = tabcheck::patternTabLines(o, in.tabs.tabWidthTop, in.tabs.tabWidthBottom, elbowSeams);
  return b;
}

// Every check on every tab line of a built development: what failed, empty when clean.
std::string faultsOf(const Built& b, int* sampled = nullptr) {
  if (!b.outline.allFinite()) return "the outline is not finite\n";
  std::string s;
  for (const TabLine& t : b.lines) {
    const Verdict v = tabcheck::check(t);
    if (sampled) *sampled += v.sampled;
    s += v.text();
  }
  return s;
}

struct Named {
  std::string name;
  std::function<Built()> make;
  bool fits = true;  // a tab fits somewhere along some edge: coverage has points to check
};

template <class Input>
Input withTabs(Input in, double left, double right, double top, double bottom) {
  in.tabs = conetest::tabWidths(left, right, top, static_cast<float>(bottom));
  return in;
}

template <class Input>
Named named(std::string name, Input in, bool fits = true) {
  return {std::move(name), [in] { return build(in); }, fits};
}

}  // namespace

TEST(TabStripChecks, TheNamedOpeningsKeepTheirInnerTabAtTheWidthInsideAndWhole) {
  const std::vector<Named> cases = {
      // Notched-cone openings: a spike of 83 mm and the upper left tab gone; a line straight
      // across; an inner tab that vanished although an inset of 622 mm fits.
      named("notched opening 1225.6/2306.1, inner tab 13.8",
            holeOf(notched(1225.6, 2306.1, 76.6, -126.58, -71.64, 46.36, 13.8))),
      named("notched opening 2055.5/1201.3, inner tab 7.9",
            holeOf(notched(2055.5, 1201.3, 36.1, -69.57, 56.27, -56.83, 7.9))),
      named("notched opening 1761.9/1158.8, inner tab 7.8",
            holeOf(notched(1761.9, 1158.8, 20.2, 116.42, 4.73, -55.92, 7.8))),
      // A branch opening whose point 377 lies a hair outside and was thrown 15 mm in. It is
      // 63.4 mm across at its widest, against twice the tab of 62.05: at most a sliver of
      // tab fits there, so no edge point's offset is clear of the other side.
      // Where an offset that piles its points on a corner of the inset meets the runs laid
      // in, a 4 mm chord missed the strip's edge by 0.06 mm.
      named("branch opening O 620.64, o 526.83, inner tab 25.43",
            holeOf(branch(620.63637713548701, 526.83409752903788, 361.02220631738646,
                          13.729686694454415, -71.047609921799562, 25.431808412756411))),
      named("branch opening O 950.44, o 178.56, inner tab 31.02",
            holeOf(branch(950.44027413094523, 178.55779107088139, 460.7939133355527,
                          63.574579738817661, 73.603849084612222, 31.022772563556117)),
            false),
  };
  for (const Named& c : cases) {
    SCOPED_TRACE(c.name);
    int sampled = 0;
    const Built b = c.make();
    ASSERT_TRUE(b.built);
    EXPECT_EQ(faultsOf(b, &sampled), "");
    if (c.fits) {
      EXPECT_GT(sampled, 0) << "no edge point to check the coverage at";
    }
  }
}

namespace {

// ---- The sweep: random cases of every type and its hole, drawn from one fixed seed.

class Draw {
 public:
  explicit Draw(unsigned seed) : random_(seed) {}
  double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(random_); }
  bool chance(double p) { return uniform(0, 1) < p; }
  // A tab width: often 10, often wide, up to the 100 mm a tab may have.
  double tab() { return chance(0.3) ? 10 : chance(0.5) ? uniform(0.5, 40) : uniform(40, 100); }
  TabWidths tabs() {
    return conetest::tabWidths(uniform(0, 30), uniform(0, 30), tab(), static_cast<float>(tab()));
  }

 private:
  std::mt19937 random_;
};

std::string describe(const TabWidths& t) {
  std::ostringstream s;
  s.precision(17);
  s << " tabs " << t.tabWidthLeft << "/" << t.tabWidthRight << "/" << t.tabWidthTop << "/"
    << t.tabWidthBottom;
  return s.str();
}

// A notched cone as its slopes come: at their limits (±89.99 is held there), through the
// apex (the slope on the ridge's side past its limit), short, stretched, turned.
enum class NotchedKind { Limits, ThroughTheApex, Short, Stretched };

NotchedConeInput randomNotched(Draw& d, NotchedKind kind, std::string& name) {
  const double o1 = d.uniform(0, 1500), o2 = d.uniform(1, 1500);
  const double e = d.uniform(-1, 1) * o2 / kPi / 2;
  auto slope = [&] { return d.chance(0.4) ? (d.chance(0.5) ? 89.99 : -89.99) : d.uniform(-90, 90); };
  double a = slope(), b = slope();
  if (kind == NotchedKind::ThroughTheApex) {
    const bool wider = o2 > o1;
    if (e < 0)
      a = wider ? -89.99 : 89.99;
    else
      b = wider ? 89.99 : -89.99;
  }
  const double l = kind == NotchedKind::Short ? d.uniform(1, 20) : d.uniform(1, 600);
  const double stretch = kind == NotchedKind::Stretched ? d.uniform(-100, 100) : 0;
  NotchedConeInput in = notched(o1, o2, l, e, a, b, 0, stretch, d.chance(0.3));
  in.tabs = d.tabs();
  std::ostringstream s;
  s.precision(17);
  s << "notched cone " << o1 << "/" << o2 << " l " << l << " e " << e << " a " << a << " b " << b
    << " stretch " << stretch << " turned " << in.options.turned << describe(in.tabs);
  name = s.str();
  return in;
}

NotchedConeInput randomNotchedOpening(Draw& d, std::string& name) {
  NotchedConeInput in = randomNotched(d, d.chance(0.5) ? NotchedKind::Limits : NotchedKind::ThroughTheApex, name);
  in = holeOf(in);
  in.tabInnerSetting = d.uniform(0.5, 40);
  name = "opening of the " + name + ", inner tab " + std::to_string(in.tabInnerSetting);
  return in;
}

TruncatedConeInput randomTruncated(Draw& d, bool hole, std::string& name) {
  const double o1 = d.uniform(30, 1500), o2 = d.uniform(30, 1500);
  const double l = d.chance(0.3) ? d.uniform(5, 40) : d.uniform(10, 600);
  const double top = d.uniform(-80, 80), bottom = d.uniform(-80, 80), rotation = d.uniform(0, 360);
  const double stretch = d.chance(0.3) ? d.uniform(-100, 100) : 0;
  TruncatedConeInput in = truncated(o1, o2, l, top, bottom, rotation, 0, stretch, d.chance(0.5));
  in.options.turned = d.chance(0.3);
  in.tabs = d.tabs();
  in.options.hole = hole;
  in.tabInnerSetting = d.uniform(0.02, 0.6) * std::min(o1, o2) / kPi;
  std::ostringstream s;
  s.precision(17);
  s << (hole ? "truncated cone hole " : "truncated cone ") << o1 << "/" << o2 << " l " << l
    << " slopes " << top << "/" << bottom << " rotation " << rotation << " stretch " << stretch
    << " turned " << in.options.turned << " top cut " << in.parameters.truncatedConeHoleUsesTopCut
    << describe(in.tabs) << " inner tab " << in.tabInnerSetting;
  name = s.str();
  return in;
}

BranchInput randomBranch(Draw& d, bool hole, std::string& name) {
  const double O = d.uniform(60, 3000), o = d.uniform(20, O);
  const double e = d.uniform(-0.5, 0.5) * (O - o) / kPi;
  const double slope = d.chance(0.3) ? (d.chance(0.5) ? 89 : -89) : d.uniform(-80, 80);
  const double stretch = d.chance(0.2) ? d.uniform(-100, 100) : 0;
  BranchInput in = branch(O, o, d.uniform(10, 600), e, slope, 0, stretch);
  in.options.turned = d.chance(0.3);
  in.tabs = d.tabs();
  in.options.hole = hole;
  in.tabInnerSetting = d.chance(0.5) ? d.uniform(0.02, 0.6) * o / kPi : d.uniform(0.5, 40);
  std::ostringstream s;
  s.precision(17);
  s << (hole ? "branch opening O " : "branch O ") << O << " o " << o << " l "
    << in.parameters.branchLength << " e " << e << " slope " << slope << " stretch " << stretch
    << " turned " << in.options.turned << describe(in.tabs) << " inner tab " << in.tabInnerSetting;
  name = s.str();
  return in;
}

ElbowInput randomElbow(Draw& d, bool hole, std::string& name) {
  const double o = d.uniform(50, 2000), l = d.uniform(1, 400), turn = d.uniform(-180, 180);
  const double n = std::floor(d.uniform(2, 26));
  const double stretch = d.chance(0.2) ? d.uniform(-100, 100) : 0;
  ElbowInput in = elbow(o, l, turn, n, d.chance(0.5), 0, d.chance(0.5), stretch);
  in.options.turned = d.chance(0.3);
  in.tabs = d.tabs();
  in.options.hole = hole;
  in.tabInnerSetting = d.uniform(0.02, 0.6) * o / kPi;
  std::ostringstream s;
  s.precision(17);
  s << (hole ? "elbow hole o " : "elbow o ") << o << " l " << l << " turn " << turn << " n " << n
    << " edge " << in.parameters.elbowEdgeSegment << " quarter " << in.options.quarterTurn
    << " stretch " << stretch << " turned " << in.options.turned << describe(in.tabs)
    << " inner tab " << in.tabInnerSetting;
  name = s.str();
  return in;
}

BranchReducerInput randomBranchReducer(Draw& d, bool hole, std::string& name) {
  const double O = d.uniform(100, 3000), o2 = d.uniform(1, 1500), o1 = d.uniform(0, 1500);
  const double l = O / 2 / kPi + d.uniform(1, 600), slope = d.uniform(-80, 80);
  const double stretch = d.chance(0.2) ? d.uniform(-100, 100) : 0;
  BranchReducerInput in = branchReducer(O, o2, o1, l, slope, 0, stretch);
  in.options.turned = d.chance(0.3);
  in.tabs = d.tabs();
  in.options.hole = hole;
  in.tabInnerSetting = d.uniform(0.02, 0.6) * std::min(o1 + 1, o2) / kPi;
  std::ostringstream s;
  s.precision(17);
  s << (hole ? "branch with reducer hole O " : "branch with reducer O ") << O << " o2 " << o2
    << " o1 " << o1 << " l " << l << " slope " << slope << " stretch " << stretch << " turned "
    << in.options.turned << describe(in.tabs) << " inner tab " << in.tabInnerSetting;
  name = s.str();
  return in;
}

struct SweepClass {
  std::string name;
  int count;
  std::function<Named(Draw&)> draw;
};

template <class Make>
SweepClass sweepClass(std::string name, int count, Make make) {
  return {std::move(name), count, [make](Draw& d) {
            std::string n;
            auto in = make(d, n);
            return Named{n, [in] { return build(in); }};
          }};
}

std::vector<SweepClass> sweepClasses() {
  return {
      sweepClass("notched openings", 250, randomNotchedOpening),
      sweepClass("truncated cone holes", 150,
                 [](Draw& d, std::string& n) { return randomTruncated(d, true, n); }),
      sweepClass("branch openings", 150,
                 [](Draw& d, std::string& n) { return randomBranch(d, true, n); }),
      sweepClass("elbow holes", 100, [](Draw& d, std::string& n) { return randomElbow(d, true, n); }),
      sweepClass("branch with reducer holes", 150,
                 [](Draw& d, std::string& n) { return randomBranchReducer(d, true, n); }),
  };
}

}  // namespace

// One test per class, each from its own seed, so that they run side by side.
class TabStripSweep : public testing::TestWithParam<int> {};

TEST_P(TabStripSweep, RandomCasesKeepTheirTabAtTheWidthOffTheMetalAndWhole) {
  const SweepClass c = sweepClasses()[static_cast<std::size_t>(GetParam())];
  Draw d(2900 + static_cast<unsigned>(GetParam()));
  const auto start = std::chrono::steady_clock::now();
  int failing = 0, refused = 0, sampled = 0;
  std::map<std::string, int> byCheck;
  std::string first;
  for (int i = 0; i < c.count; ++i) {
    const Named n = c.draw(d);
    const Built b = n.make();
    if (!b.built) {
      ++refused;
      continue;
    }
    const std::string f = faultsOf(b, &sampled);
    if (f.empty()) continue;
    ++failing;
    for (const char* check : {"width", "side", "crossing", "coverage"})
      if (f.find(std::string(check) + ":") != std::string::npos ||
          (std::string(check) == "width" && f.find("not finite") != std::string::npos))
        ++byCheck[check];
    if (failing <= 3) first += n.name + "\n" + f;
  }
  std::string counts;
  for (const auto& [check, k] : byCheck) counts += " " + check + " " + std::to_string(k);
  std::printf("%s: %d of %d fail (%d refused);%s (%.1f s)\n", c.name.c_str(), failing, c.count,
              refused, counts.c_str(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  EXPECT_EQ(failing, 0) << c.name << ":" << counts << "\n" << first;
  EXPECT_LT(refused, c.count / 2) << c.name << ": most cases refused";
  EXPECT_GT(sampled, c.count) << c.name << ": few edge points to check the coverage at";
}

INSTANTIATE_TEST_SUITE_P(EveryType, TabStripSweep,
                         testing::Range(0, static_cast<int>(sweepClasses().size())),
                         [](const testing::TestParamInfo<int>& info) {
                           const std::string whole =
                               sweepClasses()[static_cast<std::size_t>(info.param)].name;
                           std::string name;
                           for (const char ch : whole)
                             if (std::isalnum(static_cast<unsigned char>(ch)))
                               name += ch;
                             else if (ch == ' ' && !name.empty() && name.back() != '_')
                               name += '_';
                           return name.substr(0, name.find("_near"));
                         });
