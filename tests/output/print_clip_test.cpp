// Tiling and clipping of the outline onto the printed sheets, seen on the paper.

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "output/print_fixture.h"

namespace durazid::test {
namespace {

// Checks how one pattern segment laid over a grid of sheets reaches the pages: each sheet's page
// gets only the part inside that sheet, shifted by the margins and with y turned downward. Each
// ClipCase gives a segment in pattern twips, the row and column of the one sheet printed, and the
// expected piece or nothing; orientation, corrections and sheet width can also vary. The table
// test prints that single sheet through the page list. The grid test sums the pieces over every
// sheet of a 3 x 3 grid against the corrected length, and the last test checks that printing
// leaves the outline as it was.
struct ClipCase {
  const char* name;
  Line2 pattern;  // pattern twips, y upward
  int row, column;
  // Worked from "inside": pattern (1000, 1000) becomes x 1000 + 100 = 1100 and y 200 + 15000 -
  // 1000 = 14200; row 1 holds pattern y 0 to 15000, row 2 the next 15000.
  std::optional<Line2> printed;  // on paper, margins included; nullopt: nothing
  int orientation = 1;
  // In portrait (1) correctionX scales x; in landscape correctionY scales x and correctionX is
  // ignored, as correctedLandscape (10000 * 1.01 + 200 = 10300) and landscapeIgnoresX (10000 + 200
  // = 10200) show.
  double correctionX = 1, correctionY = 1;
  // The corrected cases widen the sheet to 11000 so the stretched end at 10100 stays on sheet 1
  // and is not cut at 10000.
  double sheetWidth = 10000;
};

// Sheets of 10000 x 15000 twips in a 2 x 2 grid; margins L 100, T 200, R 300.
const ClipCase kClipCases[] = {
    {"inside", {1000, 1000, 2000, 3000}, 1, 1, Line2{1100, 14200, 2100, 12200}},
    {"acrossRightEdgeLeftPart", {9000, 5000, 11000, 5000}, 1, 1, Line2{9100, 10200, 10100, 10200}},
    {"acrossRightEdgeRightPart", {9000, 5000, 11000, 5000}, 1, 2, Line2{100, 10200, 1100, 10200}},
    {"onJointLeftSheet", {10000, 1000, 10000, 5000}, 1, 1, Line2{10100, 14200, 10100, 10200}},
    {"onJointRightSheet", {10000, 1000, 10000, 5000}, 1, 2, Line2{100, 14200, 100, 10200}},
    {"touchesBorderFromOutside", {11000, 5000, 10000, 5000}, 1, 1, std::nullopt},
    {"touchingSegmentOnItsOwnSheet", {11000, 5000, 10000, 5000}, 1, 2, Line2{1100, 10200, 100, 10200}},
    {"nearCornerOwnSheet", {9000, 14000, 11000, 15500}, 1, 1, Line2{9100, 1200, 10100, 450}},
    {"nearCornerRightNeighbour", {9000, 14000, 11000, 15500}, 1, 2, Line2{100, 450, 433.333, 200}},
    {"nearCornerDiagonalNeighbour", {9000, 14000, 11000, 15500}, 2, 2, Line2{433.333, 15200, 1100, 14700}},
    {"nearCornerPassesOutside", {9000, 14000, 11000, 15500}, 2, 1, std::nullopt},
    {"throughCornerOwnSheet", {9000, 14000, 11000, 16000}, 1, 1, Line2{9100, 1200, 10100, 200}},
    {"throughCornerDiagonal", {9000, 14000, 11000, 16000}, 2, 2, Line2{100, 15200, 1100, 14200}},
    {"throughCornerOnlyTouches", {9000, 14000, 11000, 16000}, 1, 2, std::nullopt},
    {"throughCornerOnlyTouchesOther", {9000, 14000, 11000, 16000}, 2, 1, std::nullopt},
    {"whollyOnAnotherSheet", {12000, 1000, 13000, 2000}, 1, 1, std::nullopt},
    {"correctedPortrait", {0, 0, 10000, 0}, 1, 1, Line2{100, 15200, 10200, 15200}, 1, 1.01, 1, 11000},
    {"correctedLandscape", {0, 0, 10000, 0}, 1, 1, Line2{200, 15300, 10300, 15300}, 2, 1, 1.01, 11000},
    {"landscapeIgnoresX", {0, 0, 10000, 0}, 1, 1, Line2{200, 15300, 10200, 15300}, 2, 1.01, 1, 11000},
};

class ClipTable : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipTable, OnlyTheSheetsOwnPieceReachesThePaper) {
  const ClipCase& c = GetParam();
  PrintFixture f(2, 2, c.orientation);
  f.layout.layoutCorrectionX = c.correctionX;
  f.layout.layoutCorrectionY = c.correctionY;
  f.layout.sheetWidth = c.sheetWidth;
  f.singleSegment(c.pattern.x1, c.pattern.y1, c.pattern.x2, c.pattern.y2);
  // sheetNumber turns the case's row and column into the number the page list selects, so only
  // that one sheet is printed.
  f.facts.pageList = std::to_string(sheetNumber(f.layout, c.row, c.column));

  const PrintResult r = f.print();
  EXPECT_FALSE(r.failed) << r.message;
  ASSERT_EQ(f.printer.pages().size(), 1u) << "the selected sheet gets its page";
  // A case with no expected piece still needs its page, left empty: the segment only touches the
  // sheet's border from outside, passes by a corner, or lies elsewhere.
  if (!c.printed) {
    EXPECT_TRUE(f.printer.pages()[0].lines().empty());
    return;
  }
  const auto lines = f.printer.pages()[0].lines();
  ASSERT_EQ(lines.size(), 1u);
  const Line2& e = *c.printed;
  // The 0.01 tolerance covers values like 433.333 in nearCornerRightNeighbour: slope 1500 / 2000
  // gives y 14750 at x 10000 (paper y 450), and x 10333.333 at y 15000, which is 333.333 + 100 on
  // sheet 2.
  EXPECT_TRUE(f.printer.pages()[0].hasLine(e.x1, e.y1, e.x2, e.y2, 0.01))
      << lines[0].x1 << "," << lines[0].y1 << " - " << lines[0].x2 << "," << lines[0].y2;
}

INSTANTIATE_TEST_SUITE_P(Segments, ClipTable, ::testing::ValuesIn(kClipCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Over all sheets of a grid, the printed pieces of a segment add up to the corrected
// segment: no gap and no overlap at the joints, whatever the corrections.
TEST(ClipPieces, AddUpToTheWholeSegmentOverTheGrid) {
  // A fixed seed makes the 150 random segments the same on every run.
  std::mt19937 rng(20240611);
  for (int orientation : {1, 2}) {
    PrintFixture f(3, 3, orientation);
    f.layout.layoutCorrectionX = 1.013;
    f.layout.layoutCorrectionY = 0.987;
    // These are the per-axis factors the job applies; in landscape the two corrections swap axes,
    // matching correctedLandscape above.
    const double fx = orientation == 1 ? 1.013 : 0.987, fy = orientation == 1 ? 0.987 : 1.013;
    // Pattern points whose corrected image stays inside the 3 x 3 grid.
    std::uniform_real_distribution<double> ux(0, 3 * 10000 / 1.02), uy(0, 3 * 15000 / 1.02);
    // The 1.02 divisor is larger than the biggest factor, 1.013, so no corrected point leaves the
    // grid and no piece is lost off its outer edge.
    for (int i = 0; i < 150; ++i) {
      const double ax = ux(rng), ay = uy(rng), bx = ux(rng), by = uy(rng);
      f.singleSegment(ax, ay, bx, by);
      ASSERT_FALSE(f.print().failed);
      double printed = 0;
      for (const auto& page : f.printer.pages()) {
        // Every piece must lie in its page's sheet rectangle, offset by this orientation's margin
        // shift.
        EXPECT_EQ(page.linesOutside(f.mx(), f.my(), f.mx() + 10000, f.my() + 15000), 0);
        for (const auto& l : page.lines()) printed += std::hypot(l.x2 - l.x1, l.y2 - l.y1);
      }
      // The pieces of one straight segment are collinear, so their lengths add to the corrected
      // length; a gap or an overlap at a joint would miss by far more than the 0.05 allowed.
      const double expected = std::hypot((bx - ax) * fx, (by - ay) * fy);
      EXPECT_NEAR(printed, expected, 0.05) << "segment " << i << " orientation " << orientation;
    }
  }
}

TEST(ClipPieces, PrintingLeavesTheOutlineAsItWas) {
  PrintFixture f(2, 2);
  f.singleSegment(9000, 14000, 11000, 15500);
  // Copied before printing so the arrays can be compared afterwards; this is the near-corner
  // segment, which is cut across three sheets.
  const PatternOutline before = f.outline;
  f.print();
  EXPECT_EQ(before.lineSeamLeftX, f.outline.lineSeamLeftX);
  EXPECT_EQ(before.lineSeamLeftY, f.outline.lineSeamLeftY);
}

}  // namespace
}  // namespace durazid::test
