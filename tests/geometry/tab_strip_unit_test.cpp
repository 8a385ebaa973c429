// The tab strip's region on small pieces whose union and boundary are known in closed form.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/tab_strip.h"

using namespace durazid;

namespace {

const double kPi = 4 * std::atan(1.0);
const StripResolution kFine{1e-3, 1e-3};  // mm: a micron grid, arcs within a micron

double area(const StripRing& r) {
  double a = 0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) a += r[j].x * r[i].y - r[i].x * r[j].y;
  return a / 2;
}

struct Box {
  double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
};

Box boxOf(const StripRing& r) {
  Box b;
  for (const StripPoint& p : r) {
    b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
    b.minY = std::min(b.minY, p.y), b.maxY = std::max(b.maxY, p.y);
  }
  return b;
}

std::vector<StripRing> outers(const std::vector<StripRing>& rings) {
  std::vector<StripRing> o;
  for (const StripRing& r : rings)
    if (area(r) > 0) o.push_back(r);
  return o;
}

std::vector<StripRing> holes(const std::vector<StripRing>& rings) {
  std::vector<StripRing> h;
  for (const StripRing& r : rings)
    if (area(r) < 0) h.push_back(r);
  return h;
}

StripRing rectangle(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// A frame far round the opening with the opening as a hole in it: the metal round a hole.
std::vector<StripRing> metalRound(StripRing opening) {
  std::reverse(opening.begin(), opening.end());  // clockwise: a hole
  return {rectangle(-1000, -1000, 1000, 1000), opening};
}

}  // namespace

TEST(TabStrip, ASquareWithItsTopEdgeWidenedGrowsByTheWidthWithFlatEnds) {
  // The top side of a 100 mm square widened by 10 mm: flat ends, so the union is the
  // rectangle 100 x 110, its corners sharp.
  const std::vector<StripRing> piece = {rectangle(0, 0, 100, 100)};
  const std::vector<StripPoint> edge = {{0, 100}, {100, 100}};
  const std::vector<StripRing> rings = tabStripBoundary(piece, edge, false, 10, kFine);
  ASSERT_EQ(outers(rings).size(), 1u);
  EXPECT_TRUE(holes(rings).empty());
  const StripRing r = outers(rings)[0];
  EXPECT_NEAR(area(r), 100 * 110, 1e-6);
  const Box b = boxOf(r);
  EXPECT_NEAR(b.minX, 0, 1e-9);
  EXPECT_NEAR(b.maxX, 100, 1e-9);
  EXPECT_NEAR(b.minY, 0, 1e-9);
  EXPECT_NEAR(b.maxY, 110, 1e-9);
}

TEST(TabStrip, AnLWidenedIsTwoBarsAndAQuarterDiscAtTheBend) {
  // (0,0) -> (100,0) -> (100,100), widened by 10, nothing else: the bars [0,100]x[-10,10] and
  // [90,110]x[0,100] overlap in a 10 x 10 square; the round bend adds the quarter disc
  // outside the corner. Every boundary point lies 10 from the L (or on a flat end).
  const std::vector<StripPoint> edge = {{0, 0}, {100, 0}, {100, 100}};
  const std::vector<StripRing> rings = tabStripBoundary({}, edge, false, 10, kFine);
  ASSERT_EQ(outers(rings).size(), 1u);
  EXPECT_TRUE(holes(rings).empty());
  const double want = 2 * 100 * 20 - 10 * 10 + kPi * 10 * 10 / 4;
  const StripRing outline = outers(rings)[0];
  // The arc is drawn by chords within the arc tolerance of it, so a little short of it.
  EXPECT_LE(area(outline), want);
  EXPECT_GT(area(outline), want - kFine.arcTolerance * kPi * 10 / 2);
  int checked = 0;
  for (const StripPoint& p : outline) {
    const bool onEnd = std::fabs(p.x) < 1e-9 || std::fabs(p.y - 100) < 1e-9;
    if (onEnd) continue;
    // The distance to the L, by its two legs.
    const double d1 = std::hypot(p.x - std::clamp(p.x, 0.0, 100.0), p.y);
    const double d2 = std::hypot(p.x - 100, p.y - std::clamp(p.y, 0.0, 100.0));
    EXPECT_NEAR(std::min(d1, d2), 10, 0.002) << p.x << ", " << p.y;
    ++checked;
  }
  EXPECT_GT(checked, 8);
}

TEST(TabStrip, AnOpeningShrinksByTheWidthAndVanishesWhereTooNarrow) {
  // The metal round a 100 x 20 slot, its outline widened by 5: what is left of the slot is
  // the hole 90 x 10 (a rectangle shrinks to a rectangle). A slot 100 x 8, narrower than
  // twice the width, leaves nothing.
  const StripRing slot = rectangle(0, 0, 100, 20);
  std::vector<StripRing> rings = tabStripBoundary(metalRound(slot), slot, true, 5, kFine);
  ASSERT_EQ(holes(rings).size(), 1u);
  const StripRing h = holes(rings)[0];
  EXPECT_NEAR(area(h), -90 * 10, 1e-6);
  const Box b = boxOf(h);
  EXPECT_NEAR(b.minX, 5, 1e-9);
  EXPECT_NEAR(b.maxX, 95, 1e-9);
  EXPECT_NEAR(b.minY, 5, 1e-9);
  EXPECT_NEAR(b.maxY, 15, 1e-9);

  const StripRing thin = rectangle(0, 0, 100, 8);
  rings = tabStripBoundary(metalRound(thin), thin, true, 5, kFine);
  EXPECT_TRUE(holes(rings).empty());
  ASSERT_EQ(outers(rings).size(), 1u);
  EXPECT_NEAR(area(outers(rings)[0]), 2000.0 * 2000.0, 1e-3);
}

TEST(TabStrip, AnOpeningWithANarrowNeckShrinksToTwoParts) {
  // Two 40 x 40 rooms joined by a 20 long, 4 wide neck, shrunk by 5: the neck closes, each
  // room leaves a 30 x 30 square with a small bulge towards the neck, where the points 5
  // from both corners of its mouth reach out to 40 - sqrt(5^2 - 2^2) from the mouth.
  const StripRing opening = {{0, 0},   {40, 0},  {40, 18}, {60, 18}, {60, 0},  {100, 0},
                             {100, 40}, {60, 40}, {60, 22}, {40, 22}, {40, 40}, {0, 40}};
  const std::vector<StripRing> rings = tabStripBoundary(metalRound(opening), opening, true, 5, kFine);
  const std::vector<StripRing> parts = holes(rings);
  ASSERT_EQ(parts.size(), 2u);
  for (const StripRing& p : parts) {
    EXPECT_LT(area(p), -30 * 30);
    EXPECT_GT(area(p), -30 * 30 - 1);
    const Box b = boxOf(p);
    EXPECT_NEAR(b.maxX - b.minX, 30 + 5 - std::sqrt(21.0), 2e-3);
    EXPECT_NEAR(b.minY, 5, 1e-6);
    EXPECT_NEAR(b.maxY, 35, 1e-6);
  }
}

TEST(TabStrip, CoordinatesBeyondTheLibrarysRangeGiveNothing) {
  const std::vector<StripPoint> edge = {{0, 0}, {1e300, 0}};
  EXPECT_TRUE(tabStripBoundary({}, edge, false, 1, kFine).empty());
  const std::vector<StripPoint> nan = {{0, 0}, {NAN, 0}};
  EXPECT_TRUE(tabStripBoundary({}, nan, false, 1, kFine).empty());
}
