/*
 * Tests how a data box, the control Shape1 with its title Label16, is placed on a grid of sheets,
 * and how mouse events on a picture box move it, toggle a help picture and trigger redraws.
 * placeDataBox finds the sheet the pointer lies in, clamps the box centre so the whole 3300 x 2300
 * box stays inside that sheet, and writes both the centre and the control places. DataBoxMouse,
 * once attached to the picture, sends down, move and up events to that placement and to three
 * hooks that the tests count, reading and updating the shared RefreshFlags.
 */
#include "output/data_box.h"

#include <gtest/gtest.h>

#include <random>

#include "output/output_fixtures.h"

namespace durazid {
namespace {

using platform::MouseButton;

// A grid as a drawing leaves it: sheets of w x h, bottom edge at `bottom`.
SheetLayout grid(int columns, int rows, double w = 10000, double h = 15000, double bottom = 14925) {
  SheetLayout l;
  l.sheetWidth = w;
  l.sheetHeight = h;
  l.sheetColumns = columns;
  l.sheetRows = rows;
  // The layout size is the column and row count times the sheet size; the grid's top edge is
  // layoutBottomY minus layoutHeight, so the default one-row grid spans y from -75 to 14925.
  l.layoutWidth = columns * w;
  l.layoutHeight = rows * h;
  l.layoutBottomY = bottom;
  return l;
}

class DataBoxTest : public ::testing::Test {
 protected:
  // Fixes the box at 3300 x 2300, so every expected centre below is a sheet edge plus or minus the
  // half sizes 1650 and 1150.
  void SetUp() override {
    platform::Rect r = form->spec("Shape1").place;
    r.width = 3300;
    r.height = 2300;
    form->setPlace("Shape1", r);
  }
  std::unique_ptr<platform::Form> form = test::makePreviewForm();
  DataBoxPosition box;
};

struct PlaceCase {
  const char* name;
  double x, y;    // pointer
  double cx, cy;  // centre
};

class PlacementTable : public DataBoxTest, public ::testing::WithParamInterface<PlaceCase> {};

// Two columns, one row of 10000 x 15000; grid top at -75.
TEST_P(PlacementTable, KeepsTheBoxInOneSheet) {
  const PlaceCase& c = GetParam();
  placeDataBox(box, grid(2, 1), *form, c.x, c.y);
  EXPECT_DOUBLE_EQ(box.x, c.cx);
  EXPECT_DOUBLE_EQ(box.y, c.cy);
  const platform::Rect shape = form->spec("Shape1").place;
  // The control's left-top corner is the centre less the half size, rounded to whole units.
  EXPECT_EQ(shape.left, std::lround(c.cx - 1650));
  EXPECT_EQ(shape.top, std::lround(c.cy - 1150));
  EXPECT_EQ(shape.width, 3300);
  EXPECT_EQ(shape.height, 2300);
  // The title label moves to the same corner as the shape.
  const platform::Rect title = form->spec("Label16").place;
  EXPECT_EQ(title.left, shape.left);
  EXPECT_EQ(title.top, shape.top);
}

// A pointer at x 10010 lies in the right sheet, whose left edge is 10000, so the centre is pushed
// to 11650; at 9990, or exactly at 10000, the left sheet holds it and its right edge puts the
// centre at 8350. Pointers outside the grid are clamped too: y 20000 gives 14925 - 1150 = 13775,
// and y -1000 gives -75 + 1150 = 1075.
INSTANTIATE_TEST_SUITE_P(
    TwoColumns, PlacementTable,
    ::testing::Values(PlaceCase{"RightOfTheJoint", 10010, 5000, 11650, 5000},
                      PlaceCase{"LeftOfTheJoint", 9990, 5000, 8350, 5000},
                      PlaceCase{"OnTheJointBelongsLeft", 10000, 5000, 8350, 5000},
                      PlaceCase{"BelowLeftOfTheGrid", -500, 20000, 1650, 13775},
                      PlaceCase{"AboveRightOfTheGrid", 30000, -1000, 18350, 1075},
                      PlaceCase{"WellInsideStays", 5000, 7000, 5000, 7000},
                      PlaceCase{"GridCorner", 0, 0, 1650, 1075},
                      PlaceCase{"RightEdgeOfTheGrid", 20000, 14925, 18350, 13775}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataBoxTest, OnAHorizontalJointTheBoxGoesToTheSheetAbove) {
  // The sheets span y from -150 to 14850 and from 14850 to 29850; a pointer on the joint belongs
  // to the upper sheet, and one unit below it belongs to the lower.
  const SheetLayout l = grid(1, 2, 10000, 15000, 29850);  // joint at y = 14850
  placeDataBox(box, l, *form, 5000, 14850);
  EXPECT_DOUBLE_EQ(box.y, 14850 - 1150);
  placeDataBox(box, l, *form, 5000, 14851);
  EXPECT_DOUBLE_EQ(box.y, 14850 + 1150);
}

TEST_F(DataBoxTest, ASheetJustTheBoxsSizeHoldsItExactly) {
  const SheetLayout l = grid(3, 2, 3300, 2300, 4600);
  // The columns run 0-3300, 3300-6600 and 6600-9900; all three pointers fall in the middle one,
  // 6600 being its right joint, and the only centre that fits there is 4950.
  for (double x : {3301.0, 4950.0, 6600.0}) {
    placeDataBox(box, l, *form, x, 1000);
    EXPECT_DOUBLE_EQ(box.x, 4950) << x;
    EXPECT_DOUBLE_EQ(box.y, 1150) << x;
  }
}

TEST_F(DataBoxTest, ASheetNarrowerThanTheBoxKeepsItsRightEdgeOnTheColumn) {
  // Not a grid a drawing accepts; the placement must still give finite, stable places.
  const SheetLayout l = grid(3, 1, 3000, 2000, 2000);
  // Within both edge distances the right edge wins.
  placeDataBox(box, l, *form, 4500, 1000);
  EXPECT_DOUBLE_EQ(box.x, 6000 - 1650);
  // At 3100 the pointer is 100 from the left edge and 2900 from the right, so the box's left edge
  // is set on the column edge at 3000.
  placeDataBox(box, l, *form, 3100, 1000);
  EXPECT_DOUBLE_EQ(box.x, 3000 + 1650);
}

TEST_F(DataBoxTest, AnyPointerPutsTheWholeBoxOnOneSheet) {
  // A fixed seed keeps the 1800 random placements repeatable.
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> px(-20000, 80000), py(-40000, 60000);
  for (int columns : {1, 2, 5}) {
    for (int rows : {1, 3}) {
      // Putting the bottom edge at 0.995 of the layout height places the grid's top slightly above
      // y 0.
      const SheetLayout l = grid(columns, rows, 11000, 16000, 0.995 * rows * 16000);
      for (int i = 0; i < 300; ++i) {
        placeDataBox(box, l, *form, px(rng), py(rng));
        const double left = box.x - 1650, right = box.x + 1650;
        // The column is taken from the box's left edge, with a small epsilon so an edge lying on a
        // joint counts in the sheet it starts; the right edge must then stay within that sheet's
        // right side.
        const int column = static_cast<int>(std::floor(left / l.sheetWidth + 1e-12)) + 1;
        ASSERT_GE(column, 1);
        ASSERT_LE(column, columns);
        EXPECT_LE(right, column * l.sheetWidth + 1e-9);
        // Heights above the grid's bottom edge.
        const double low = l.layoutBottomY - (box.y + 1150), high = l.layoutBottomY - (box.y - 1150);
        // Rows are counted upward from the bottom edge because y grows downward; the box's top
        // must stay within the row its bottom lies in.
        const int row = static_cast<int>(std::floor(low / l.sheetHeight + 1e-12)) + 1;
        ASSERT_GE(row, 1);
        ASSERT_LE(row, rows);
        EXPECT_LE(high, row * l.sheetHeight + 1e-6);
      }
    }
  }
}

TEST_F(DataBoxTest, NonFiniteInputNeverReachesTheControls) {
  placeDataBox(box, grid(1, 1), *form, std::nan(""), std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isfinite(box.x));
  EXPECT_TRUE(std::isfinite(box.y));
  // Even with a NaN x, the centre is 1650, which puts the box's left edge on the grid's left side.
  EXPECT_DOUBLE_EQ(box.x, 1650);
}

// ---- Mouse protocol ----

struct Step {
  enum Kind { Down, Move, Up } kind;
  // For Move the value is a mask, where 3 means both buttons.
  int button;  // Down/Up: 1 or 2; Move: buttons held
  double x, y;
};

struct MouseCase {
  const char* name;
  int helpShown, stale;
  bool holeMode;  // "Luknja" on, for the comment panel's rule
  std::vector<Step> steps;
  // Expected.
  double cx, cy;  // box centre (start at 5000, 7000)
  int toggles, draws, refreshes;
  int helpShownAfter;
  bool pictureRemoved;
  bool komentVisible;  // meaningful only when the help picture was closed
};

class MouseProtocol : public DataBoxTest, public ::testing::WithParamInterface<MouseCase> {};

TEST_P(MouseProtocol, EventSequences) {
  const MouseCase& c = GetParam();
  SheetLayout layout = grid(2, 1);
  RefreshFlags flags;
  flags.helpPictureShown = c.helpShown;
  flags.parametersStale = c.stale;
  form->setChecked("Check2", c.holeMode);
  // Starts the comment panel in the opposite state to the expected one, so a match proves the
  // release changed it.
  form->setVisible("koment", !c.komentVisible);
  platform::PictureBox picture(7035, 3600);
  picture.setPicture("priklj.wmf", std::make_shared<platform::PictureData>());
  box = {5000, 7000};

  int toggles = 0, draws = 0, refreshes = 0;
  DataBoxMouse mouse(box, layout, flags, *form, picture,
                     {[&] { ++toggles; }, [&] { ++draws; }, [&] { ++refreshes; }});
  // attach connects the handler to the picture box's user events, which the steps below fire.
  mouse.attach();
  for (const Step& s : c.steps) {
    switch (s.kind) {
      case Step::Down:
        picture.userMouseDown(static_cast<MouseButton>(s.button), s.x, s.y);
        break;
      case Step::Move:
        picture.userMouseMove(s.button, s.x, s.y);
        break;
      case Step::Up:
        picture.userMouseUp(static_cast<MouseButton>(s.button), s.x, s.y);
        break;
    }
  }
  EXPECT_DOUBLE_EQ(box.x, c.cx);
  EXPECT_DOUBLE_EQ(box.y, c.cy);
  EXPECT_EQ(toggles, c.toggles);
  EXPECT_EQ(draws, c.draws);
  EXPECT_EQ(refreshes, c.refreshes);
  EXPECT_EQ(flags.helpPictureShown, c.helpShownAfter);
  EXPECT_EQ(picture.pictureName().empty(), c.pictureRemoved);
  // Visibility is checked only when a draw happened, which in these cases means the help picture
  // was closed.
  if (c.draws > 0) {
    EXPECT_EQ(form->visible("koment"), c.komentVisible);
  }
}

// A left press or drag moves the box under the pointer unless help is shown. A right press toggles
// help once, and its release does nothing. A left release either closes help, removing the picture
// and drawing and refreshing once, or places the box and refreshes only when parameters are stale.
// A move with the right button alone or with both buttons leaves the box.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MouseProtocol,
    ::testing::Values(
        MouseCase{"LeftDragFollowsSheetBySheet",
                  0, 0, false,
                  {{Step::Down, 1, 3000, 5000}, {Step::Move, 1, 9990, 5000},
                   {Step::Move, 1, 10010, 6000}, {Step::Up, 1, 12000, 6000}},
                  12000, 6000, 0, 0, 0, 0, false, false},
        MouseCase{"DownJumpsUnderThePointer", 0, 0, false, {{Step::Down, 1, 3000, 5000}},
                  3000, 5000, 0, 0, 0, 0, false, false},
        MouseCase{"MoveWithBothButtonsLeavesIt", 0, 0, false,
                  {{Step::Move, 3, 3000, 5000}}, 5000, 7000, 0, 0, 0, 0, false, false},
        MouseCase{"MoveWithTheRightButtonLeavesIt", 0, 0, false,
                  {{Step::Move, 2, 3000, 5000}}, 5000, 7000, 0, 0, 0, 0, false, false},
        MouseCase{"RightPressTogglesTheHelpPicture", 0, 0, false,
                  {{Step::Down, 2, 3000, 5000}, {Step::Up, 2, 3000, 5000}},
                  5000, 7000, 1, 0, 0, 0, false, false},
        MouseCase{"RightPressWhileHelpIsShownTogglesToo", 1, 1, false,
                  {{Step::Down, 2, 3000, 5000}}, 5000, 7000, 1, 0, 0, 1, false, false},
        MouseCase{"LeftPressWhileHelpIsShownLeavesTheBox", 1, 1, false,
                  {{Step::Down, 1, 3000, 5000}, {Step::Move, 1, 4000, 5000}},
                  5000, 7000, 0, 0, 0, 1, false, false},
        MouseCase{"LeftReleaseClosesHelpAndRefreshes", 1, 1, false,
                  {{Step::Down, 1, 3000, 5000}, {Step::Up, 1, 3000, 5000}},
                  5000, 7000, 0, 1, 1, 0, true, true},
        MouseCase{"ClosingHelpInHoleModeHidesTheComment", 1, 1, true,
                  {{Step::Up, 1, 3000, 5000}}, 5000, 7000, 0, 1, 1, 0, true, false},
        MouseCase{"ReleaseOnAStaleDrawingRefreshes", 0, 1, false,
                  {{Step::Up, 1, 3000, 5000}}, 3000, 5000, 0, 0, 1, 0, false, false},
        MouseCase{"ReleaseOnACurrentDrawingOnlyPlaces", 0, 0, false,
                  {{Step::Up, 1, 3000, 5000}}, 3000, 5000, 0, 0, 0, 0, false, false},
        MouseCase{"RightReleaseDoesNothing", 0, 1, false,
                  {{Step::Up, 2, 3000, 5000}}, 5000, 7000, 0, 0, 0, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// With the hooks left empty, mouseUp is called directly without attach; with both Check2 and
// Option2 checked, closing help shows the comment panel instead of hiding it.
TEST_F(DataBoxTest, ClosingHelpInHoleModeShowsTheCommentForTheElbow) {
  SheetLayout layout = grid(1, 1);
  RefreshFlags flags;
  flags.helpPictureShown = 1;
  form->setChecked("Check2", true);
  form->setChecked("Option2", true);
  form->setVisible("koment", false);
  platform::PictureBox picture(7035, 3600);
  DataBoxMouse mouse(box, layout, flags, *form, picture, {});
  mouse.mouseUp(MouseButton::Left, 0, 0);  // hooks left empty: nothing to call
  EXPECT_TRUE(form->visible("koment"));
}

}  // namespace
}  // namespace durazid
