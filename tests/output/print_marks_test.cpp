// Sheet corners and edges on each printed sheet, and the calibration marks on the
// first page.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "output/print_fixture.h"

namespace durazid::test {
namespace {

// Sheet size in twips shared by marks() and the landscape-frame test, so expected marks and the
// fixture's layout agree.
constexpr double W = 4000, H = 5000;

// Named marks of a W x H sheet in sheet coordinates: corners TL, BL, TR, BR (two 567
// twip arms along the sheet's edges) and edges L, R, B, T.
std::vector<Line2> marks(const std::string& names) {
  std::vector<Line2> out;
  std::size_t i = 0;
  // Splits names on single spaces: for the last token find returns npos, min clamps end to the
  // size and i jumps past it, ending the loop; an unknown or empty token adds nothing, so ""
  // yields no lines; "TR BR R" gives the two top-right arms, the two bottom-right arms, then the
  // right edge.
  while (i < names.size()) {
    const std::size_t end = std::min(names.find(' ', i), names.size());
    const std::string n = names.substr(i, end - i);
    i = end + 1;
    if (n == "TL") out.insert(out.end(), {{0, 0, 0, 567}, {0, 0, 567, 0}});
    if (n == "BL") out.insert(out.end(), {{0, H, 0, H - 567}, {0, H, 567, H}});
    if (n == "TR") out.insert(out.end(), {{W, 0, W, 567}, {W, 0, W - 567, 0}});
    if (n == "BR") out.insert(out.end(), {{W, H, W, H - 567}, {W, H, W - 567, H}});
    if (n == "L") out.push_back({0, 0, 0, H});
    if (n == "R") out.push_back({W, 0, W, H});
    if (n == "B") out.push_back({0, H, W, H});
    if (n == "T") out.push_back({0, 0, W, 0});
  }
  return out;
}

using KeySet = std::set<std::tuple<long long, long long, long long, long long>>;

// Shifts each expected line by the page offset mx, my so sheet coordinates match what the printer
// recorded; putting the lineKey results in a set makes the comparison ignore order and duplicates.
KeySet keys(const std::vector<Line2>& lines, double mx, double my) {
  KeySet out;
  for (const auto& l : lines) out.insert(lineKey(l.x1 + mx, l.y1 + my, l.x2 + mx, l.y2 + my));
  return out;
}

// Collects every recorded line of the page, so an equal set means the page holds exactly the named
// marks and no other stroke.
KeySet keys(const RecordedPage& page) {
  KeySet out;
  for (const auto& op : page.lines()) out.insert(lineKey(op.x1, op.y1, op.x2, op.y2));
  return out;
}

// One grid to print: its rows, columns and orientation, the corner and edge choices, and the
// expected marks of each printed page.
struct MarksCase {
  const char* name;
  int rows, columns, orientation;
  SheetMarks corners, edges;
  std::vector<std::string> pages;  // the marks of each page, in print order ("" none)
};

class SheetMarksTable : public ::testing::TestWithParam<MarksCase> {};

TEST_P(SheetMarksTable, MarkCornersAndEdgesAsChosen) {
  const MarksCase& c = GetParam();
  PrintFixture f(c.rows, c.columns, c.orientation);
  f.layout.sheetWidth = W;
  f.layout.sheetHeight = H;
  f.layout.layoutCorrectionX = 1.02;  // marks are never corrected
  f.layout.layoutCorrectionY = 0.98;
  f.settings.options.sheetCorners = c.corners;
  f.settings.options.sheetEdges = c.edges;
  f.print();
  // One recorded page per sheet, so the count must match before pages are indexed below.
  ASSERT_EQ(f.printer.pages().size(), c.pages.size());
  for (std::size_t i = 0; i < c.pages.size(); ++i) {
    EXPECT_EQ(keys(f.printer.pages()[i]), keys(marks(c.pages[i]), f.mx(), f.my()))
        << "page " << i + 1 << " should hold " << c.pages[i];
    // No stroke may leave the sheet rectangle at the page offset, which holds only if every corner
    // arm points inward.
    EXPECT_EQ(f.printer.pages()[i].linesOutside(f.mx(), f.my(), f.mx() + W, f.my() + H), 0);
  }
}

// Short aliases that keep the case table below on few lines.
const SheetMarks None = SheetMarks::None, Joints = SheetMarks::AtJoints, All = SheetMarks::All;

// A lone sheet has no joint, so AtJoints draws nothing on it; in a row or column, each sheet gets
// marks only on the sides it shares with a neighbour, e.g. the middle of a 1 x 3 row gets both
// side corners and both side edges.
INSTANTIATE_TEST_SUITE_P(
    Grids, SheetMarksTable,
    ::testing::Values(
        MarksCase{"oneSheetJoints", 1, 1, 1, Joints, Joints, {""}},
        MarksCase{"oneSheetAll", 1, 1, 1, All, All, {"TL BL TR BR L R B T"}},
        MarksCase{"oneRowJoints", 1, 3, 1, Joints, Joints,
                  {"TR BR R", "TL BL TR BR L R", "TL BL L"}},
        // Portrait prints the top row first.
        MarksCase{"oneColumnJoints", 3, 1, 1, Joints, Joints,
                  {"BL BR B", "TL TR BL BR T B", "TL TR T"}},
        MarksCase{"cornersOnlyAtJoints", 1, 2, 1, Joints, None, {"TR BR", "TL BL"}},
        MarksCase{"edgesOnlyAtJoints", 2, 1, 2, None, Joints, {"T", "B"}},
        MarksCase{"edgesAllNoCorners", 2, 2, 1, None, All, {"L R B T", "L R B T", "L R B T", "L R B T"}},
        MarksCase{"landscapeFrame", 1, 1, 2, None, All, {"L R B T"}},
        MarksCase{"noneAtAll", 2, 2, 1, None, None, {"", "", "", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// The table test checks marks only relative to mx and my; this pins two frame edges to absolute
// page positions in landscape.
TEST(SheetMarksTable, LandscapeFrameLiesAtTopAndRightMargins) {
  PrintFixture f(1, 1, 2);
  f.layout.sheetWidth = W;
  f.layout.sheetHeight = H;
  f.settings.options.sheetEdges = SheetMarks::All;
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  // marginTop 200 across, marginRight 300 down.
  EXPECT_TRUE(f.printer.pages()[0].hasLine(200, 300, 200 + W, 300));
  EXPECT_TRUE(f.printer.pages()[0].hasLine(200, 300, 200, 300 + H));
}

struct Stroke {
  double x1, y1, x2, y2;
};

// Keeps the recorded lines in drawing order, which a key set would lose, so the stroke sequence
// can be checked.
std::vector<Stroke> calibrationLines(const RecordedPage& page) {
  std::vector<Stroke> out;
  for (const auto& op : page.lines()) out.push_back({op.x1, op.y1, op.x2, op.y2});
  return out;
}

TEST(CalibrationMarks, StandOnThePrintableAreaInPrintOrder) {
  PrintFixture f(1, 1, 1);
  f.settings.options.calibrationMarks = true;
  // A printable height of 16000 is the base from which every expected y below is measured.
  f.printer.setPrintableSize(12000, 16000);
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  // Corners 10 mm and 190 mm from the left edge, 10 mm and 260 mm above the bottom edge;
  // arms of 5 mm; margins not applied. Order: top-left, top-right, bottom-right, bottom-left.
  const std::vector<Stroke> expected = {
      {567, 1541.5, 567, 1258},        {567, 1258, 850.5, 1258},
      {10489.5, 1258, 10773, 1258},    {10773, 1258, 10773, 1541.5},
      {10773, 15149.5, 10773, 15433},  {10773, 15433, 10489.5, 15433},
      {850.5, 15433, 567, 15433},      {567, 15433, 567, 15149.5}};
  // Worked numbers at 56.7 twips per mm: 10 mm is 567, the corners lie at 567 and 567 + 180*56.7 =
  // 10773 across, at 16000 - 567 = 15433 and 15433 - 250*56.7 = 1258 down, and 5 mm arms of 283.5
  // give 850.5, 10489.5, 1541.5 and 15149.5.
  const auto got = calibrationLines(f.printer.pages()[0]);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x1, expected[i].x1, 1e-9) << i;
    EXPECT_NEAR(got[i].y1, expected[i].y1, 1e-9) << i;
    EXPECT_NEAR(got[i].x2, expected[i].x2, 1e-9) << i;
    EXPECT_NEAR(got[i].y2, expected[i].y2, 1e-9) << i;
  }
  const auto& calls = f.printer.calls();
  // The printable height is read exactly once, so all four corners are based on a single value.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "printableHeight"), 1);
}

// The rectangle's sides and arms carry the correction factors (X along the paper's
// short side), the 10 mm offsets do not.
struct CorrectedCase {
  // 1 is portrait; otherwise the paper lies and X scales the vertical direction.
  int orientation;
  double X, Y;
  double width, height;  // the rectangle on paper, twips
  // Arm lengths in twips across and down the page, after correction.
  double armAcross, armDown;
};

class CalibrationCorrected : public ::testing::TestWithParam<CorrectedCase> {};

TEST_P(CalibrationCorrected, SidesAndArmsScaleOffsetsStay) {
  const CorrectedCase& c = GetParam();
  PrintFixture f(1, 1, c.orientation);
  f.settings.options.calibrationMarks = true;
  f.layout.layoutCorrectionX = c.X;
  f.layout.layoutCorrectionY = c.Y;
  f.printer.setPrintableSize(12000, 17000);
  // The bottom of the figure is the printable height in portrait and the printable width when the
  // paper lies, since the 12000 side then runs down.
  const double bottom = c.orientation == 1 ? 17000 : 12000;
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  const RecordedPage& p = f.printer.pages()[0];
  // The 10 mm offsets stay unscaled; only the rectangle and its arms grow with the factors.
  const double left = 567, low = bottom - 567;
  const double right = left + c.width, high = low - c.height;
  // Four corners with two strokes each and nothing else on the page.
  EXPECT_EQ(p.lines().size(), 8u);
  // Bottom-left and top-right corners, each with both arms.
  EXPECT_TRUE(p.hasLine(left + c.armAcross, low, left, low, 1e-6));
  EXPECT_TRUE(p.hasLine(left, low, left, low - c.armDown, 1e-6));
  EXPECT_TRUE(p.hasLine(right - c.armAcross, high, right, high, 1e-6));
  EXPECT_TRUE(p.hasLine(right, high, right, high + c.armDown, 1e-6));
  EXPECT_TRUE(p.hasLine(right, low - c.armDown, right, low, 1e-6));
  EXPECT_TRUE(p.hasLine(left, high + c.armDown, left, high, 1e-6));
}

// In landscape the paper's short side runs down the page, so factor X scales the height and the
// down arm, while Y scales the width and the across arm.
INSTANTIATE_TEST_SUITE_P(
    Factors, CalibrationCorrected,
    ::testing::Values(CorrectedCase{1, 1.02, 0.98, 180 * 56.7 * 1.02, 250 * 56.7 * 0.98,
                                    5 * 56.7 * 1.02, 5 * 56.7 * 0.98},
                      CorrectedCase{2, 1.02, 1, 250 * 56.7, 180 * 56.7 * 1.02, 5 * 56.7,
                                    5 * 56.7 * 1.02},
                      CorrectedCase{2, 1, 0.97, 250 * 56.7 * 0.97, 180 * 56.7, 5 * 56.7 * 0.97,
                                    5 * 56.7}));

// Only sheets 3 and 4 are selected; the calibration strokes join sheet 3's page, giving 8
// calibration strokes plus its 4 edges, while sheet 4 carries only its edges.
TEST(CalibrationMarks, ShareThePageWithTheFirstSelectedSheet) {
  PrintFixture f(2, 2, 1);
  f.settings.options.calibrationMarks = true;
  f.settings.options.sheetEdges = SheetMarks::All;
  f.printer.setPrintableSize(12000, 16000);
  f.facts.pageList = "3,4";
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 2u);
  EXPECT_EQ(f.printer.pages()[0].lines().size(), 8u + 4u);
  EXPECT_EQ(f.printer.pages()[1].lines().size(), 4u);
}

// Empty sheets still produce pages; the marks take the first one instead of adding a page, and
// every sheet still counts as printed.
TEST(CalibrationMarks, ShareThePageOfAnEmptyFirstSheet) {
  PrintFixture f(2, 2, 1);
  f.settings.options.calibrationMarks = true;
  const PrintResult r = f.print();
  EXPECT_FALSE(r.failed);
  // The marks and sheet 1 on page 1; the other empty sheets each on their own page.
  ASSERT_EQ(f.printer.pages().size(), 4u);
  EXPECT_EQ(f.printer.pages()[0].lines().size(), 8u);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_TRUE(f.printer.pages()[i].lines().empty()) << i;
  EXPECT_EQ(r.sheetsPrinted, 4);

  // A list naming an empty sheet: the marks share its page.
  PrintFixture g(2, 2, 1);
  g.settings.options.calibrationMarks = true;
  g.facts.pageList = "3";
  // With only sheet 3 listed, that single empty sheet is the page the marks share.
  EXPECT_EQ(g.print().sheetsPrinted, 1);
  ASSERT_EQ(g.printer.pages().size(), 1u);
  EXPECT_EQ(g.printer.pages()[0].lines().size(), 8u);
}

}  // namespace
}  // namespace durazid::test
