/*
 * Tests the sheet layout: computeSheetLayout subtracts the margins from the printable area
 * according to the orientation, copies the correction factors, and picks the smallest grid of
 * whole sheets that covers the corrected pattern extent, refusing too-small sheets or too many
 * sheets while keeping the previous layout. addPointToExtent grows an existing grid point by point
 * and records the true extent that the captions are built from. sheetNumber, sheetCell and
 * forEachSheetInOrder map grid cells to print numbers, which run along columns in portrait and
 * along rows otherwise. calibrationFigure builds the four calibration corners from the layout and
 * the printable height.
 */
#include "output/sheet_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "model/numbers.h"
#include "output/output_fixtures.h"
#include "support/recording_printer.h"

namespace durazid {
namespace {

using test::RecordingPrinter;
using test::fiftyTwipMargins;
using test::rectangleOutline;

// Each test starts with a decimal comma because the captions are formatted with the current mark;
// with fifty-twip margins the 10100 x 15100 printable area gives the 10000 x 15000 sheets the grid
// numbers below rely on.
class SheetLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override { setDecimalMark(','); }
  RecordingPrinter printer{10100, 15100};
  SheetLayout layout;
  LayoutExtent extent;
};

TEST_F(SheetLayoutTest, MarginsComeOffCrosswiseInLandscape) {
  PrintSettings p;
  p.marginLeft = 100;
  p.marginRight = 200;
  p.marginTop = 300;
  p.marginBottom = 400;
  printer.setPrintableSize(11000, 16000);
  const PatternOutline outline;

  layout.pageOrientation = 1;
  ASSERT_TRUE(computeSheetLayout(layout, extent, outline, p, printer, {}).ok());
  EXPECT_DOUBLE_EQ(layout.sheetWidth, 11000 - 300);   // left + right
  EXPECT_DOUBLE_EQ(layout.sheetHeight, 16000 - 700);  // top + bottom

  layout.pageOrientation = 2;
  ASSERT_TRUE(computeSheetLayout(layout, extent, outline, p, printer, {}).ok());
  EXPECT_DOUBLE_EQ(layout.sheetWidth, 16000 - 700);   // top + bottom across a lying sheet
  EXPECT_DOUBLE_EQ(layout.sheetHeight, 11000 - 300);  // left + right along it

  // Any orientation other than 1 is landscape, and the printer is told before it is asked.
  layout.pageOrientation = 0;
  ASSERT_TRUE(computeSheetLayout(layout, extent, outline, p, printer, {}).ok());
  EXPECT_DOUBLE_EQ(layout.sheetWidth, 16000 - 700);
  const auto& calls = printer.calls();
  // Searches from the back so only the latest computeSheetLayout's calls count; a greater distance
  // from rbegin means an earlier call, so the orientation must be set before the width is read.
  const auto set = std::find(calls.rbegin(), calls.rend(), "setOrientation 2");
  const auto read = std::find(calls.rbegin(), calls.rend(), "printableWidth");
  ASSERT_NE(set, calls.rend());
  ASSERT_NE(read, calls.rend());
  EXPECT_GT(set - calls.rbegin(), read - calls.rbegin()) << "orientation set after the size was read";
}

TEST_F(SheetLayoutTest, CopiesCorrectionFactorsAndSizesTheGrid) {
  layout.pageOrientation = 1;
  const auto r = computeSheetLayout(layout, extent, rectangleOutline(25000, 31000),
                                    fiftyTwipMargins(1.02, 0.98f), printer, {});
  ASSERT_TRUE(r.ok());
  EXPECT_DOUBLE_EQ(layout.layoutCorrectionX, 1.02);
  // The Y factor arrives as a float, so it is compared with the widened float and not with 0.98.
  EXPECT_DOUBLE_EQ(layout.layoutCorrectionY, static_cast<double>(0.98f));
  // Worked: 25000 * 1.02 = 25500 over 10000-wide sheets needs 3 columns, and 31000 * 0.98 = 30380
  // over 15000-high sheets needs 3 rows.
  EXPECT_EQ(layout.sheetColumns, 3);
  EXPECT_EQ(layout.sheetRows, 3);
  EXPECT_DOUBLE_EQ(layout.layoutWidth, 3 * layout.sheetWidth);
  EXPECT_DOUBLE_EQ(layout.layoutHeight, 3 * layout.sheetHeight);
}

struct GridCase {
  const char* name;
  double width, height;  // pattern twips
  double cx;
  // Float, matching the Y factor fiftyTwipMargins takes.
  float cy;
  int orientation;
  int columns, rows;
};

class GridTable : public SheetLayoutTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTable, CoversThePatternStrictlyAtWholeSheets) {
  const GridCase& c = GetParam();
  layout.pageOrientation = c.orientation;
  ASSERT_TRUE(computeSheetLayout(layout, extent, rectangleOutline(c.width, c.height),
                                 fiftyTwipMargins(c.cx, c.cy), printer, {})
                  .ok());
  EXPECT_EQ(layout.sheetColumns, c.columns);
  EXPECT_EQ(layout.sheetRows, c.rows);
}

// Worked: 100000 * 1.01 = 101000 over 10000 needs 11 columns; in landscape 150000 * 1.01 = 151500
// over 15000 needs 11; a width of exactly 20000 stays at 2, while 20000.5 needs 3; an empty
// outline still gets one sheet.
INSTANTIATE_TEST_SUITE_P(
    Grids, GridTable,
    ::testing::Values(
        GridCase{"PartSheets", 25000, 31000, 1, 1, 1, 3, 3},
        GridCase{"ExactMultiplesAddNothing", 20000, 30000, 1, 1, 1, 2, 2},
        GridCase{"JustPastAMultiple", 20000.5, 30000.5, 1, 1, 1, 3, 3},
        GridCase{"EmptyOutlineIsOneSheet", 0, 0, 1, 1, 1, 1, 1},
        // 10 sheets wide uncorrected; 1 % more needs an eleventh.
        GridCase{"PortraitXCorrectsWidth", 100000, 1000, 1.01, 1, 1, 11, 1},
        GridCase{"PortraitYLeavesWidth", 100000, 1000, 1, 1.01f, 1, 10, 1},
        GridCase{"PortraitYCorrectsHeight", 1000, 150000, 1, 1.01f, 1, 1, 11},
        // Landscape: sheets 15000 wide; x is corrected by Y and y by X.
        GridCase{"LandscapeXLeavesWidth", 150000, 1000, 1.01, 1, 2, 10, 1},
        GridCase{"LandscapeYCorrectsWidth", 150000, 1000, 1, 1.01f, 2, 11, 1},
        GridCase{"LandscapeXCorrectsHeight", 1000, 100000, 1.01, 1, 2, 1, 11}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetLayoutTest, OneFarPointGrowsTheGridUntilItIsCovered) {
  layout.pageOrientation = 1;
  layout.sheetWidth = 10000;
  layout.sheetHeight = 15000;
  // Starts from a one-sheet grid of known size, without calling computeSheetLayout.
  layout.sheetColumns = layout.sheetRows = 1;

  // 35000 over 10000-wide sheets is 3.5, so the grid grows to 4 columns.
  addPointToExtent(layout, extent, 35000, 0);
  EXPECT_EQ(layout.sheetColumns, 4);

  addPointToExtent(layout, extent, 25000, 0);  // already covered
  EXPECT_EQ(layout.sheetColumns, 4);

  // 40000 and 45000 are exactly 4 sheet widths and 3 sheet heights, so the grid grows to 3 rows
  // but no fifth column.
  addPointToExtent(layout, extent, 40000, 45000);  // exactly on the grid's corner
  EXPECT_EQ(layout.sheetColumns, 4);
  EXPECT_EQ(layout.sheetRows, 3);

  addPointToExtent(layout, extent, -50000, -50000);  // negative points never grow it
  EXPECT_EQ(layout.sheetColumns, 4);
  EXPECT_EQ(layout.sheetRows, 3);
  // The extent keeps the true minimum and maximum even when the grid does not change.
  EXPECT_EQ(extent.extentMinX, -50000);
  EXPECT_EQ(extent.extentMaxX, 40000);
  EXPECT_EQ(extent.extentMaxY, 45000);
}

TEST_F(SheetLayoutTest, AFarPointOnAWholeSheetEdgeAddsNoSheetForAnySheetSize) {
  // The point k sheets out lies exactly on the edge of a k-sheet grid, so k sheets cover
  // it; rounding in the quotient must not add an empty one beyond.
  layout.pageOrientation = 1;
  for (int s = 0; s < 400; ++s) {
    // Sizes spread irregularly across the range, so that many different quotients of size * k by
    // size are tried.
    const double size = 3300 + s * 41.37 + s * s * 0.013;
    for (int k = 2; k <= 20; ++k) {
      layout.sheetWidth = size;
      layout.sheetHeight = size;
      // The grid is reset to one sheet before each point, so every k is checked from the same
      // start.
      layout.sheetColumns = layout.sheetRows = 1;
      addPointToExtent(layout, extent, size * k, size * k);
      ASSERT_EQ(layout.sheetColumns, k) << "sheet " << size << ", point at " << k << " sheets";
      ASSERT_EQ(layout.sheetRows, k) << "sheet " << size << ", point at " << k << " sheets";
    }
  }
}

TEST_F(SheetLayoutTest, EveryCorrectedPointLiesInsideTheSmallestCoveringGrid) {
  // A fixed seed keeps the random trials reproducible.
  std::mt19937 rng(20240601);
  std::uniform_real_distribution<double> coord(-5000, 120000), factor(0.5, 2);
  std::uniform_int_distribution<int> jump(0, 20);
  for (int trial = 0; trial < 200; ++trial) {
    PatternOutline o = rectangleOutline(0, 0);
    // Sparse, far-jumping points: consecutive points often lie sheets apart.
    for (int i = 0; i < PatternOutline::kEdgePoints; ++i) {
      // About one point in 21 lands roughly five times farther out, so consecutive points are
      // often several sheets apart.
      o.topTabEdgeX[i] = jump(rng) == 0 ? coord(rng) * 5 : coord(rng);
      o.topTabEdgeY[i] = coord(rng);
      o.bottomTabEdgeX[i] = coord(rng);
      o.bottomTabEdgeY[i] = jump(rng) == 0 ? coord(rng) * 5 : coord(rng) / 10;
    }
    // Alternates the orientation, so the swapped factor and sheet axes of landscape are covered
    // too.
    layout.pageOrientation = trial % 2 ? 1 : 2;
    const PrintSettings p = fiftyTwipMargins(factor(rng), static_cast<float>(factor(rng)));
    ASSERT_TRUE(computeSheetLayout(layout, extent, o, p, printer, {}).ok());

    // The maxima start at 0, so points at negative coordinates never make the grid look needed.
    double maxX = 0, maxY = 0;
    auto check = [&](double x, double y) {
      const LayoutPoint c = correctedPoint(layout, x, y);
      maxX = std::max(maxX, c.x);
      maxY = std::max(maxY, c.y);
      EXPECT_LE(c.x, layout.layoutWidth);
      EXPECT_LE(c.y, layout.layoutHeight);
    };
    for (int i = 0; i < PatternOutline::kEdgePoints; ++i) {
      check(o.topTabEdgeX[i], o.topTabEdgeY[i]);
      check(o.bottomTabEdgeX[i], o.bottomTabEdgeY[i]);
    }
    // No sheet more than needed.
    if (layout.sheetColumns > 1) {
      EXPECT_GT(maxX, (layout.sheetColumns - 1) * layout.sheetWidth);
    }
    if (layout.sheetRows > 1) {
      EXPECT_GT(maxY, (layout.sheetRows - 1) * layout.sheetHeight);
    }
  }
}

// A point 2 sheets to the right placed in one polyline: only measured ones grow the grid.
struct FarPointCase {
  const char* name;
  bool tabsOn, holeMode;
  int polyline;  // index in drawnPolylines order, 9 and 10 the mark lines
  bool grows;
};

class MeasuredPolylines : public SheetLayoutTest,
                          public ::testing::WithParamInterface<FarPointCase> {};

TEST_P(MeasuredPolylines, OnlyTheTabOutlinesAreMeasured) {
  const FarPointCase& c = GetParam();
  PatternOutline o = rectangleOutline(5000, 5000);
  const auto drawn = drawnPolylines(o);
  const auto marks = markPolylines(o);
  // Indices below 9 select from drawnPolylines, 9 and 10 from markPolylines.
  const PolylineRef ref = c.polyline < 9 ? drawn[c.polyline] : marks[c.polyline - 9];
  // Writes through the reference into the outline's own arrays, putting the far point in the
  // middle of the polyline; 25000, 40000 over 10000 x 15000 sheets needs 3 columns and 3 rows.
  const_cast<double*>(ref.x)[ref.count / 2] = 25000;
  const_cast<double*>(ref.y)[ref.count / 2] = 40000;
  layout.pageOrientation = 1;
  ASSERT_TRUE(computeSheetLayout(layout, extent, o, fiftyTwipMargins(), printer,
                                 {c.tabsOn, c.holeMode})
                  .ok());
  EXPECT_EQ(layout.sheetColumns, c.grows ? 3 : 1);
  EXPECT_EQ(layout.sheetRows, c.grows ? 3 : 1);
  EXPECT_EQ(extent.extentMaxX, c.grows ? 25000 : 5000);
}

// Order of drawnPolylines: seamLeft, topEdge, seamRight, bottomEdge, middle, tabLeft,
// topTabEdge, tabRight, bottomTabEdge.
INSTANTIATE_TEST_SUITE_P(
    FarPoints, MeasuredPolylines,
    ::testing::Values(FarPointCase{"SeamLeft", false, false, 0, false},
                      FarPointCase{"TopEdgePattern", true, false, 1, false},
                      FarPointCase{"TopEdgeHoleNoTabs", false, true, 1, false},
                      FarPointCase{"TopEdgeHoleWithTabs", true, true, 1, true},
                      FarPointCase{"SeamRight", false, false, 2, false},
                      FarPointCase{"BottomEdge", false, false, 3, false},
                      FarPointCase{"Middle", false, false, 4, false},
                      FarPointCase{"TabLeft", false, false, 5, true},
                      FarPointCase{"TopTabEdge", true, false, 6, true},
                      FarPointCase{"TopTabEdgeHoleNoTabs", false, true, 6, true},
                      FarPointCase{"InnerTabInsideHole", true, true, 6, false},
                      FarPointCase{"TabRight", false, false, 7, true},
                      FarPointCase{"BottomTabEdge", false, false, 8, true},
                      FarPointCase{"Mark1", false, false, 9, false},
                      FarPointCase{"Mark2", false, false, 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetLayoutTest, CaptionsShowTheUncorrectedSizeInMillimetres) {
  layout.pageOrientation = 1;
  auto r = computeSheetLayout(layout, extent, PatternOutline{}, fiftyTwipMargins(), printer, {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.captions.title, "Velikost očrtane kvorele:");
  // An empty outline gives a zero size, printed with the decimal comma set in SetUp.
  EXPECT_EQ(r.captions.size, "Š x V = 0,0 x 0,0 mm");
  EXPECT_EQ(layout.sheetColumns, 1);
  EXPECT_EQ(layout.sheetRows, 1);

  // 1763.7 mm wide, 250 mm high; the correction changes the grid, not the caption.
  r = computeSheetLayout(layout, extent, rectangleOutline(100000, 14175),
                         fiftyTwipMargins(1.01, 1.02f), printer, {});
  ASSERT_TRUE(r.ok());
  // Worked: 100000 / 56.7 is about 1763.67, shown as 1763,7, and 14175 / 56.7 = 250; the 1.01
  // factor makes 101000, which needs an eleventh column.
  EXPECT_EQ(r.captions.size, "Š x V = 1763,7 x 250,0 mm");
  EXPECT_EQ(layout.sheetColumns, 11);

  setDecimalMark('.');
  // sizeCaption formats from the stored extent with the mark set at that moment, so it now uses a
  // point.
  EXPECT_EQ(sizeCaption(extent), "Š x V = 1763.7 x 250.0 mm");
}

TEST_F(SheetLayoutTest, HeightIsComparedInSinglePrecision) {
  layout.pageOrientation = 1;
  layout.sheetWidth = 10000;
  layout.sheetHeight = 15000;
  addPointToExtent(layout, extent, 0, 1000.1);
  // A y that only differs below float resolution does not replace the maximum.
  addPointToExtent(layout, extent, 0, std::nextafter(1000.1, 2000.0));
  // The maximum y is kept at float precision, so the first value rounded to float stays.
  EXPECT_EQ(extent.extentMaxY, static_cast<float>(1000.1));
  EXPECT_EQ(extent.extentMinY, 1000.1);  // the minimum keeps the full value
}

struct OrderCase {
  int orientation;
  int row, column, number;
};

TEST(SheetOrder, NumbersFollowColumnsInPortraitAndRowsInLandscape) {
  // 2 columns x 3 rows.
  const OrderCase cases[] = {
      {1, 3, 1, 1}, {1, 2, 1, 2}, {1, 1, 1, 3}, {1, 3, 2, 4}, {1, 2, 2, 5}, {1, 1, 2, 6},
      {2, 1, 1, 1}, {2, 1, 2, 2}, {2, 2, 1, 3}, {2, 2, 2, 4}, {2, 3, 1, 5}, {2, 3, 2, 6},
      {0, 1, 2, 2}, {3, 3, 1, 5},  // any other value than 1 is landscape
  };
  for (const auto& c : cases) {
    SheetLayout l;
    l.pageOrientation = c.orientation;
    l.sheetColumns = 2;
    l.sheetRows = 3;
    EXPECT_EQ(sheetNumber(l, c.row, c.column), c.number)
        << "orientation " << c.orientation << " row " << c.row << " column " << c.column;
    EXPECT_EQ(sheetCell(l, c.number), (SheetCell{c.row, c.column}));
  }
}

TEST(SheetOrder, IterationVisitsEveryCellOnceInNumberOrder) {
  for (int orientation : {1, 2}) {
    SheetLayout l;
    l.pageOrientation = orientation;
    l.sheetColumns = 4;
    l.sheetRows = 3;
    std::set<std::pair<int, int>> seen;
    int expected = 1;
    // The numbers must arrive as 1, 2, 3 in turn and each cell must map back to its own number, so
    // the walk agrees with sheetNumber.
    forEachSheetInOrder(l, [&](int number, SheetCell cell) {
      EXPECT_EQ(number, expected++);
      EXPECT_EQ(sheetNumber(l, cell.row, cell.column), number);
      seen.insert({cell.row, cell.column});
    });
    EXPECT_EQ(expected - 1, 12);
    // Twelve distinct cells for twelve numbers: no cell is visited twice.
    EXPECT_EQ(seen.size(), 12u);
    // Outside the grid there is no sheet.
    EXPECT_EQ(sheetNumber(l, 0, 1), 0);
    EXPECT_EQ(sheetNumber(l, 1, 5), 0);
    EXPECT_EQ(sheetCell(l, 13), SheetCell{});
    EXPECT_EQ(sheetCell(l, 0), SheetCell{});
  }
}

struct RefusalCase {
  const char* name;
  double printableW, printableH;  // portrait
  int orientation;
  LayoutStatus status;
};

class SheetSizeRefusal : public SheetLayoutTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SheetSizeRefusal, ASheetSmallerThanTheDataBoxIsRefusedAndKeepsTheLastLayout) {
  const RefusalCase& c = GetParam();
  layout.pageOrientation = c.orientation;
  // A first good layout, so a refused second call can be shown to leave it untouched.
  ASSERT_TRUE(computeSheetLayout(layout, extent, rectangleOutline(25000, 31000),
                                 fiftyTwipMargins(), printer, {})
                  .ok());
  const SheetLayout before = layout;
  const LayoutExtent extentBefore = extent;

  // With 100-twip margins the box is 3300 x 2300: a printable 3400 x 2400 fits exactly, one twip
  // less on either side is refused, and in landscape the two sides swap.
  printer.setPrintableSize(c.printableW, c.printableH);
  const auto r = computeSheetLayout(layout, extent, rectangleOutline(1000, 1000),
                                    fiftyTwipMargins(), printer, {});
  EXPECT_EQ(r.status, c.status);
  // An accepted layout may replace the old one; only refusals are checked for the kept values.
  if (r.ok()) return;
  EXPECT_EQ(layout.sheetColumns, before.sheetColumns);
  EXPECT_EQ(layout.sheetWidth, before.sheetWidth);
  EXPECT_EQ(layout.layoutHeight, before.layoutHeight);
  EXPECT_EQ(extent.extentMaxX, extentBefore.extentMaxX);
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SheetSizeRefusal,
    ::testing::Values(
        // Margins of 100 twips across, 100 along.
        RefusalCase{"ExactlyTheBox", 3400, 2400, 1, LayoutStatus::Ok},
        RefusalCase{"NarrowerThanTheBox", 3399, 5000, 1, LayoutStatus::SheetTooSmall},
        RefusalCase{"LowerThanTheBox", 5000, 2399, 1, LayoutStatus::SheetTooSmall},
        // Lying, the portrait width becomes the height.
        RefusalCase{"LandscapeTooLow", 2399, 5000, 2, LayoutStatus::SheetTooSmall},
        RefusalCase{"LandscapeFits", 2400, 3400, 2, LayoutStatus::Ok},
        RefusalCase{"NothingPrintable", 0, 0, 1, LayoutStatus::SheetTooSmall},
        RefusalCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 16000, 1,
                    LayoutStatus::SheetTooSmall},
        RefusalCase{"Infinite", std::numeric_limits<double>::infinity(), 16000, 1,
                    LayoutStatus::SheetTooSmall}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SheetLayoutTest, MoreThanTenThousandSheetsIsRefused) {
  layout.pageOrientation = 1;
  // 10000 x 1 sheets: the most that is accepted.
  auto r = computeSheetLayout(layout, extent, rectangleOutline(10000.0 * 10000, 100),
                              fiftyTwipMargins(), printer, {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(layout.sheetColumns, 10000);

  r = computeSheetLayout(layout, extent, rectangleOutline(10000.0 * 10000 + 1, 100),
                         fiftyTwipMargins(), printer, {});
  EXPECT_EQ(r.status, LayoutStatus::TooManySheets);
  EXPECT_EQ(layout.sheetColumns, 10000);  // the last good grid stays

  r = computeSheetLayout(layout, extent, rectangleOutline(2000000, 2000000), fiftyTwipMargins(),
                         printer, {});
  EXPECT_EQ(r.status, LayoutStatus::TooManySheets);  // 201 x 134 sheets

  PatternOutline o = rectangleOutline(1000, 1000);
  // An infinite or huge coordinate is refused as too many sheets, not turned into a sheet count.
  o.bottomTabEdgeX[7] = std::numeric_limits<double>::infinity();
  r = computeSheetLayout(layout, extent, o, fiftyTwipMargins(), printer, {});
  EXPECT_EQ(r.status, LayoutStatus::TooManySheets);
  o.bottomTabEdgeX[7] = 1e300;
  r = computeSheetLayout(layout, extent, o, fiftyTwipMargins(), printer, {});
  EXPECT_EQ(r.status, LayoutStatus::TooManySheets);
}

TEST(CalibrationFigure, SidesAndArmsFollowThePaperAxes) {
  struct Case {
    int orientation;
    double cx, cy;
    double width, height, armAcross, armUp;  // twips
  };
  // 10206 is 180 mm and 14175 is 250 mm at 56.7 twips per mm, 283.5 is 5 mm; in landscape the 250
  // mm side runs across and X scales the vertical side.
  const Case cases[] = {
      {1, 1, 1, 10206, 14175, 283.5, 283.5},
      {1, 1.02, 0.98, 10206 * 1.02, 14175 * 0.98, 283.5 * 1.02, 283.5 * 0.98},
      {2, 1.02, 1, 14175, 10206 * 1.02, 283.5, 283.5 * 1.02},
      {2, 1, 0.98, 14175 * 0.98, 10206, 283.5 * 0.98, 283.5},
  };
  // The printable height handed to calibrationFigure, from which the bottom corners are measured
  // up.
  const double L = 16000;
  for (const Case& c : cases) {
    SheetLayout l;
    l.pageOrientation = c.orientation;
    l.layoutCorrectionX = c.cx;
    l.layoutCorrectionY = c.cy;
    const CalibrationFigure f = calibrationFigure(l, L);
    // Corners: the offsets of 10 mm are never scaled.
    EXPECT_DOUBLE_EQ(f.bottomLeft.toCorner.x2, 567);
    EXPECT_DOUBLE_EQ(f.bottomLeft.toCorner.y2, L - 567);
    EXPECT_DOUBLE_EQ(f.topRight.toCorner.x2 - f.topLeft.toCorner.x2, c.width);
    EXPECT_DOUBLE_EQ(f.bottomLeft.toCorner.y2 - f.topLeft.toCorner.y2, c.height);
    EXPECT_DOUBLE_EQ(f.bottomRight.toCorner.x2, 567 + c.width);
    EXPECT_DOUBLE_EQ(f.bottomRight.toCorner.y2, L - 567);
    // Every corner: the second stroke starts where the first ends, both arms point
    // inward and have their lengths.
    for (const CalibrationCorner* k : {&f.bottomLeft, &f.topLeft, &f.topRight, &f.bottomRight}) {
      EXPECT_DOUBLE_EQ(k->fromCorner.x1, k->toCorner.x2);
      EXPECT_DOUBLE_EQ(k->fromCorner.y1, k->toCorner.y2);
      const double cornerX = k->toCorner.x2, cornerY = k->toCorner.y2;
      const double midX = 567 + c.width / 2, midY = L - 567 - c.height / 2;
      for (const Stroke* s : {&k->toCorner, &k->fromCorner}) {
        // The free end of toCorner is its start, that of fromCorner its end.
        const double ex = s == &k->toCorner ? s->x1 : s->x2;
        const double ey = s == &k->toCorner ? s->y1 : s->y2;
        if (ex != cornerX) {
          EXPECT_NEAR(std::abs(ex - cornerX), c.armAcross, 1e-9);
          EXPECT_LT(std::abs(ex - midX), std::abs(cornerX - midX));
        } else {
          EXPECT_NEAR(std::abs(ey - cornerY), c.armUp, 1e-9);
          EXPECT_LT(std::abs(ey - midY), std::abs(cornerY - midY));
        }
      }
    }
  }
}

}  // namespace
}  // namespace durazid
