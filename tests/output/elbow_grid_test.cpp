/*
 * Checks sheetGridHeight, which gives the height in twips of the whole rows of sheets that cover
 * an outline, and its use as the elbow builder's gridHeight callback. The height cases trace print
 * corrections along the paper's axes, and a refused layout gives NaN. The long-line cases check
 * that buildElbow ends its long lines at the top of the grid that computeSheetLayout later draws
 * over the finished outline, and that it keeps short lines when the sheet is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "geometry/elbow.h"
#include "output/output_fixtures.h"
#include "output/sheet_layout.h"
#include "support/recording_printer.h"

namespace durazid {
namespace {

using test::fiftyTwipMargins;
using test::RecordingPrinter;

// An edge segment of the default elbow with 10 mm tabs and a chosen segment length.
ElbowInput tallElbow(double l) {
  ElbowInput in;
  in.parameters.elbowCircumference = 500;
  in.parameters.elbowSegmentLength = l;
  in.parameters.elbowTurnAngle = 90;
  in.parameters.elbowSegmentCount = 3;
  in.parameters.elbowEdgeSegment = 1;
  // Tabs of 10 mm at top and bottom add the 20 mm in the height formula below.
  in.tabs.tabWidthLeft = in.tabs.tabWidthRight = in.tabs.tabWidthTop = 10;
  in.tabs.tabWidthBottom = 10;
  in.options.longLines = true;
  return in;
}

double topOf(const PatternOutline& o) {
  return *std::max_element(o.topTabEdgeY.begin(), o.topTabEdgeY.end());
}

TEST(SheetGridHeight, RowsOfTheSheetHeightThatCoverTheOutline) {
  // Radius 500 / (2 pi) mm times tan 22.5 degrees, that is 79.58 x 0.4142, about 32.96 mm.
  const double c = 500 / (2 * 4 * std::atan(1.0)) * std::tan(22.5 * std::atan(1.0) / 45);
  struct Case {
    const char* name;
    double l;
    int orientation;
    double cx;
    float cy;
    double want;  // twips
  };
  // Height of the tab outline: (l + c + 20) mm.
  const Case cases[] = {
      {"one sheet", 100, 1, 1, 1, 15000},
      {"three rows", 600, 1, 1, 1, 45000},           // 37026 twips
      {"corrected to four rows", 600, 1, 1, 1.25f, 60000},  // 46283 after correction
      {"landscape", 600, 2, 1, 1, 40000},            // rows of 10000
      {"landscape corrected by x", 600, 2, 1.1, 1, 50000},  // 40729 after correction
  };
  // For l = 600 the outline is 652.96 x 56.7, about 37023 twips, which needs three portrait rows
  // of 15000. Times 1.25 it is about 46279, which needs four. In landscape rows of 10000 it needs
  // four. Times the X correction of 1.1 it needs five.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    PatternOutline outline;
    ElbowInput in = tallElbow(k.l);
    // With long lines off, the top tab edge is the top of the outline and the formula holds.
    in.options.longLines = false;
    buildElbow(in, outline);
    // 56.7 twips per millimetre.
    ASSERT_NEAR(topOf(outline), (k.l + c + 20) * 56.7, 1e-3);

    RecordingPrinter printer{10100, 15100};
    SheetLayout current;
    current.pageOrientation = k.orientation;
    // Seven rows is a marker: sheetGridHeight must leave the caller's rows and sheet height as
    // they were.
    current.sheetRows = 7;
    const SheetLayout before = current;
    const double h = sheetGridHeight(outline, current, fiftyTwipMargins(k.cx, k.cy), printer,
                                     {});
    EXPECT_DOUBLE_EQ(h, k.want);
    // The caller's layout is left alone; the printer was told the orientation.
    EXPECT_EQ(current.sheetRows, before.sheetRows);
    EXPECT_EQ(current.sheetHeight, before.sheetHeight);
    ASSERT_FALSE(printer.calls().empty());
    EXPECT_EQ(printer.calls().front(), "setOrientation " + std::to_string(k.orientation));
  }
}

TEST(SheetGridHeight, RefusedLayoutGivesNoHeight) {
  PatternOutline outline;
  buildElbow(tallElbow(100), outline);
  RecordingPrinter tiny{3000, 3000};  // smaller than the DATA box
  // isnan is needed because NaN compares unequal to every value, itself included.
  EXPECT_TRUE(std::isnan(sheetGridHeight(outline, {}, fiftyTwipMargins(), tiny, {})));
}

TEST(SheetGridHeight, ElbowLongLinesEndAtTheTopOfTheGridTheLayoutDraws) {
  // Lengths of one, three and many rows, for an edge segment and a middle segment.
  for (double l : {100.0, 600.0, 2000.0})
    for (bool edge : {true, false}) {
      SCOPED_TRACE(std::to_string(l) + (edge ? " edge" : " middle"));
      RecordingPrinter printer{10100, 15100};
      const PrintSettings print = fiftyTwipMargins();
      SheetLayout layout;
      ElbowInput in = tallElbow(l);
      in.parameters.elbowEdgeSegment = edge ? 1 : 0;
      // buildElbow is handed this callback and calls it with the outline it passes in. The long
      // lines are expected to end at the height it returns.
      in.gridHeight = [&](const PatternOutline& o) {
        return sheetGridHeight(o, layout, print, printer, {});
      };
      PatternOutline outline;
      const ElbowResult r = buildElbow(in, outline);
      ASSERT_TRUE(r.longLinesDrawn);

      // The layout the preview computes over the finished outline has the same grid: the
      // long lines are not measured.
      LayoutExtent extent;
      ASSERT_TRUE(computeSheetLayout(layout, extent, outline, print, printer, {}).ok());
      // Top of the grid is rows times sheet height. The two checks below keep it at or above the
      // outline's top and less than one row over it.
      const double top = layout.sheetRows * layout.sheetHeight;
      EXPECT_GE(top, topOf(outline));
      EXPECT_LT(top - layout.sheetHeight, topOf(outline));
      for (const auto* ys : {&outline.lineSeamLeftY, &outline.lineSeamRightY,
                             &outline.lineMark1Y, &outline.lineMark2Y}) {
        // Index 30 is the last of the 31 points of these lines, and 50 is the last of the middle
        // line's 51.
        EXPECT_EQ((*ys)[0], 0);
        EXPECT_DOUBLE_EQ((*ys)[30], top);
      }
      EXPECT_EQ(outline.lineMiddleY[0], 0);
      EXPECT_DOUBLE_EQ(outline.lineMiddleY[50], top);
    }
}

TEST(SheetGridHeight, ElbowOnARefusedSheetKeepsTheShortLines) {
  RecordingPrinter tiny{3000, 3000};
  ElbowInput in = tallElbow(100);
  in.gridHeight = [&](const PatternOutline& o) {
    return sheetGridHeight(o, {}, fiftyTwipMargins(), tiny, {});
  };
  PatternOutline outline;
  const ElbowResult r = buildElbow(in, outline);
  // With the layout refused the long lines are not drawn, no NaN reaches the outline, and the
  // middle line stops at the outline's own top.
  EXPECT_FALSE(r.longLinesDrawn);
  EXPECT_TRUE(outline.allFinite());
  EXPECT_DOUBLE_EQ(outline.lineMiddleY[50], topOf(outline));
}

}  // namespace
}  // namespace durazid
