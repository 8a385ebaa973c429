/*
 * Drives drawPreview over PreviewRig, a set of the main window's pieces with a recording printer
 * and picture box, and checks what the drawing leaves behind. The picture gets one unit per twip,
 * with the sheet grid fitted to the tighter axis, and the sheets are framed and numbered in sheet
 * order. Outline points are corrected along the paper's axes and drawn segment by segment in a
 * fixed order, followed by mark dashes for some pattern types. Further tests cover calibration
 * marks, where the DATA box goes, the busy and caption sequence, refusals, grey redraws over an
 * old picture, and the elbow side view drawn in its own scale before the grid.
 */
#include "output/preview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "model/numbers.h"
#include "output/output_fixtures.h"
#include "support/recording_picture_box.h"
#include "support/recording_printer.h"

namespace durazid {
namespace {

using platform::DrawItem;
using Kind = platform::DrawItem::Kind;

// The picture box is 7035 x 3600 twips. At 20 twips a point that is 351.75 x 180 points, an aspect
// of about 1.954 that the scale checks compare against.
constexpr double kPictureW = 7035 / 20.0, kPictureH = 3600 / 20.0;  // points

// The main window's pieces that a drawing uses. Printable 10100 x 15100 with margins of
// 50 twips: sheets of 10000 x 15000 in portrait, 15000 x 10000 in landscape.
struct PreviewRig {
  PreviewRig() {
    // A comma decimal mark gives captions such as 88,2.
    setDecimalMark(',');
    settings.print.marginLeft = settings.print.marginRight = settings.print.marginTop = 50;
    settings.print.marginBottom = 50;
    // With calibration marks off, the colour-9 lines are the outline's segments plus, for some
    // pattern types, the mark dashes.
    settings.options.calibrationMarks = false;
    layout.pageOrientation = 1;
    // A fresh layout view: drawPreview puts the DATA box at the grid's bottom-left and clears this
    // flag.
    flags.resetLayoutView = 1;
  }

  PreviewContext context() {
    return PreviewContext{outline, layout,   extent,  dataBox, colors,   flags,
                          settings, printer, picture, *form,   refresh, messages, facts};
  }
  // The side view and segment count are copied in here, so a test sets them on the rig before
  // drawing.
  PreviewResult draw() {
    PreviewContext ctx = context();
    ctx.sideView = sideView;
    ctx.elbowSegmentCount = segments;
    return drawPreview(ctx);
  }

  std::vector<DrawItem> lines(int color) const { return test::itemsOf(picture, Kind::Line, color); }
  std::vector<DrawItem> texts() const { return test::itemsOf(picture, Kind::Text); }

  test::EventLog log;
  test::LoggingRefresh refresh{log};
  test::LoggingMessages messages{log};
  // A 5000-twip square fits on one portrait sheet.
  PatternOutline outline = test::rectangleOutline(5000, 5000);
  SheetLayout layout;
  LayoutExtent extent;
  DataBoxPosition dataBox;
  ViewColors colors;
  RefreshFlags flags;
  ProgramSettings settings;
  test::RecordingPrinter printer{10100, 15100};
  platform::PictureBox picture{7035, 3600};
  std::unique_ptr<platform::Form> form = test::makePreviewForm();
  // A branch with no hole mode and no rotation draws no mark dashes, so the plain drawing has 1770
  // pattern lines.
  PreviewFacts facts{PatternType::Branch, false, false, 0};
  const ElbowSideView* sideView = nullptr;
  int segments = 0;
};

struct FitCase {
  const char* name;
  double width, height;  // pattern twips
  int orientation;
  double scaleRight, scaleBottom, titleSize;
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, OneUnitIsOneTwipAndTheGridFitsTheTighterAxis) {
  const FitCase& c = GetParam();
  PreviewRig rig;
  rig.outline = test::rectangleOutline(c.width, c.height);
  rig.layout.pageOrientation = c.orientation;
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  EXPECT_DOUBLE_EQ(rig.picture.scaleLeft(), 0);
  EXPECT_DOUBLE_EQ(rig.picture.scaleTop(), 0);
  EXPECT_NEAR(rig.picture.scaleRight(), c.scaleRight, 1e-6);
  EXPECT_NEAR(rig.picture.scaleBottom(), c.scaleBottom, 1e-6);
  // Same units across and down.
  EXPECT_NEAR(rig.picture.scaleRight() / rig.picture.scaleBottom(), kPictureW / kPictureH, 1e-12);
  // The grid's bottom sits at 99.5 % of the picture's height.
  EXPECT_NEAR(rig.layout.layoutBottomY, 0.995 * c.scaleBottom, 1e-6);
  // The DATA title stands 1250 twips of paper high.
  EXPECT_NEAR(rig.form->spec("Label16").font.size, c.titleSize, 1e-9);
  // Font points times twips per picture point give the title's height on paper. For one portrait
  // sheet that is 15 x 15000 / 180 = 1250.
  EXPECT_NEAR(rig.form->spec("Label16").font.size * rig.picture.scaleBottom() / kPictureH, 1250, 1e-6);
  EXPECT_EQ(rig.form->spec("Label16").font.name, "Arial");
}

// OnePortraitSheet: a 10000 x 15000 grid is narrower than the picture, so scaleBottom is 15000 and
// scaleRight is 15000 x 1.954 = 29312.5. FourInARow: 35000 twips need four 10000-wide columns, and
// 40000 / 15000 is wider than the picture, so scaleRight is 40000. OneLyingSheet: a 15000 x 10000
// sheet is narrower, so scaleBottom is 10000 and the title is 1250 x 180 / 10000 = 22.5 points.
INSTANTIATE_TEST_SUITE_P(
    Grids, FitTable,
    ::testing::Values(
        // One tall sheet: the height is tighter.
        FitCase{"OnePortraitSheet", 5000, 5000, 1, 29312.5, 15000, 15},
        // Four sheets in a row: the width is tighter.
        FitCase{"FourInARow", 35000, 5000, 1, 40000, 40000 * kPictureH / kPictureW,
                1250 * kPictureW / 40000},
        FitCase{"OneLyingSheet", 5000, 5000, 2, kPictureW * 10000 / kPictureH, 10000, 22.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewFrames, NumbersTheSheetsInSheetOrder) {
  struct Expect {
    const char* text;
    double x, heightAbove;  // the frame's top-left corner, above the grid's bottom
  };
  for (int orientation : {1, 2}) {
    PreviewRig rig;
    rig.layout.pageOrientation = orientation;
    // A 2 x 2 grid in either orientation.
    rig.outline = orientation == 1 ? test::rectangleOutline(15000, 20000)
                                   : test::rectangleOutline(20000, 15000);
    ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
    ASSERT_EQ(rig.layout.sheetColumns, 2);
    ASSERT_EQ(rig.layout.sheetRows, 2);
    const double W = rig.layout.sheetWidth, H = rig.layout.sheetHeight, B = rig.layout.layoutBottomY;
    // Portrait numbers down each column from the top row. Landscape numbers along each row from
    // the bottom row. Picture y grows downward, so each position is B minus its height above.
    const std::vector<Expect> portrait = {{" 1", 0, 2 * H}, {" 2", 0, H}, {" 3", W, 2 * H}, {" 4", W, H}};
    const std::vector<Expect> landscape = {{" 1", 0, H}, {" 2", W, H}, {" 3", 0, 2 * H}, {" 4", W, 2 * H}};
    const auto& expected = orientation == 1 ? portrait : landscape;
    // Texts and frames both come in sheet order, so item i of each belongs to sheet i + 1.
    const auto texts = rig.texts();
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      EXPECT_EQ(texts[i].text, expected[i].text);
      EXPECT_DOUBLE_EQ(texts[i].x1, expected[i].x);
      EXPECT_DOUBLE_EQ(texts[i].y1, B - expected[i].heightAbove);
      EXPECT_EQ(texts[i].color, 0);
      EXPECT_DOUBLE_EQ(texts[i].fontSize, 8.25);
    }
    const auto frames = test::itemsOf(rig.picture, Kind::Rectangle);
    ASSERT_EQ(frames.size(), 4u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_EQ(frames[i].color, 7);
      EXPECT_FALSE(frames[i].filled);
      EXPECT_DOUBLE_EQ(std::abs(frames[i].x2 - frames[i].x1), W);
      EXPECT_DOUBLE_EQ(std::abs(frames[i].y2 - frames[i].y1), H);
      // The number stands in its frame's top-left corner.
      EXPECT_DOUBLE_EQ(std::min(frames[i].x1, frames[i].x2), texts[i].x1);
      EXPECT_DOUBLE_EQ(std::min(frames[i].y1, frames[i].y2), texts[i].y1);
    }
  }
}

TEST(PreviewFrames, EveryNumberIsTheSheetNumberOfItsCell) {
  for (int orientation : {1, 2, 0}) {
    PreviewRig rig;
    rig.layout.pageOrientation = orientation;
    // 41000 x 40000 twips needs more than four sheets in every orientation tried, so the numbering
    // runs past one row and one column.
    rig.outline = test::rectangleOutline(41000, 40000);
    ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
    const SheetLayout& l = rig.layout;
    std::set<int> seen;
    for (const DrawItem& t : rig.texts()) {
      // The frame's corner gives the cell. The column is x over the sheet width, counted from 1.
      // The row is the corner's height above the bottom over the sheet height, which already
      // counts from 1 because the corner is the frame's top.
      const int column = static_cast<int>(std::lround(t.x1 / l.sheetWidth)) + 1;
      const int row = static_cast<int>(std::lround((l.layoutBottomY - t.y1) / l.sheetHeight));
      EXPECT_EQ(t.text, " " + std::to_string(sheetNumber(l, row, column)));
      seen.insert(std::stoi(t.text));
    }
    // Every sheet number appears, and none appears twice.
    EXPECT_EQ(static_cast<int>(seen.size()), sheetCount(l));
    EXPECT_GT(sheetCount(l), 4);
  }
}

TEST(PreviewOutline, PointsAreCorrectedAlongThePaperAxes) {
  struct Case {
    int orientation;
    double x, heightAbove;
  };
  // Portrait scales x by 1.02 and y by 0.98, so (1000, 2000) becomes (1020, 1960). Landscape swaps
  // the axes, giving (980, 2040).
  for (const Case& c : {Case{1, 1020, 1960}, Case{2, 980, 2040}}) {
    PreviewRig rig;
    rig.layout.pageOrientation = c.orientation;
    rig.settings.print.printCorrectionX = 1.02;
    rig.settings.print.printCorrectionY = 0.98f;
    rig.outline.lineSeamLeftX[0] = 1000;
    rig.outline.lineSeamLeftY[0] = 2000;
    ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
    // Colour 9 is the pattern colour. The first segment comes from the left seam line, the first
    // polyline drawn.
    const auto lines = rig.lines(9);
    ASSERT_FALSE(lines.empty());
    const double B = rig.layout.layoutBottomY;
    EXPECT_NEAR(lines[0].x1, c.x, 1e-3);
    EXPECT_NEAR(lines[0].y1, B - c.heightAbove, 2e-3);
    // The second point of the seam line: (0, 5000 / 30), corrected the same way.
    const double y1 = 5000.0 / 30 * (c.orientation == 1 ? 0.98f : 1.02);
    EXPECT_NEAR(lines[0].x2, 0, 1e-9);
    EXPECT_NEAR(lines[0].y2, B - y1, 2e-3);
  }
}

// Polyline j of the drawing order holds points (5 k, 100 (j + 1) + k): every segment
// tells which polyline and which point it came from.
PatternOutline numberedOutline() {
  PatternOutline o = test::rectangleOutline(5000, 5000);
  // drawnPolylines hands out the nine polylines in drawing order as pointers to const. The casts
  // write through them to number this local outline.
  const auto drawn = drawnPolylines(o);
  for (int j = 0; j < 9; ++j)
    for (int k = 0; k < drawn[j].count; ++k) {
      const_cast<double*>(drawn[j].x)[k] = 5 * k;
      const_cast<double*>(drawn[j].y)[k] = 100 * (j + 1) + k;
    }
  // The two mark polylines become horizontal lines at y 3000 and 4000, with x stepping by 7, so
  // each dash shows its point index.
  const auto marks = markPolylines(o);
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < marks[j].count; ++k) {
      const_cast<double*>(marks[j].x)[k] = 3000 + 7 * k;
      const_cast<double*>(marks[j].y)[k] = 3000 + 1000 * j;
    }
  return o;
}

TEST(PreviewOutline, DrawsTheNinePolylinesInOrderSegmentBySegment) {
  PreviewRig rig;
  rig.outline = numberedOutline();
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  const auto lines = rig.lines(9);
  ASSERT_EQ(lines.size(), 1770u);  // 4 x 30 + 4 x 400 + 50
  const double B = rig.layout.layoutBottomY;
  // Point counts in drawing order. Each polyline gives its count minus one segments, and no
  // segment joins one polyline to the next.
  const int counts[9] = {31, 401, 31, 401, 51, 31, 401, 31, 401};
  std::size_t i = 0;
  for (int j = 0; j < 9; ++j)
    for (int k = 0; k + 1 < counts[j]; ++k, ++i) {
      const DrawItem& l = lines[i];
      ASSERT_NEAR(l.x1, 5 * k, 1e-3) << "polyline " << j << " segment " << k;
      // y is flipped about the grid's bottom, as in the frame tests.
      ASSERT_NEAR(l.y1, B - (100 * (j + 1) + k), 1e-3) << "polyline " << j << " segment " << k;
      ASSERT_NEAR(l.x2, 5 * (k + 1), 1e-3);
      ASSERT_NEAR(l.y2, B - (100 * (j + 1) + k + 1), 1e-3);
      ASSERT_EQ(l.style, platform::LineStyle::Solid);
    }
}

struct MarkCase {
  const char* name;
  PatternType type;
  bool holeMode;
  double rotation;
  bool shown;
};

class MarkRule : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkRule, DrawsExactlyTheVisibleDashes) {
  const MarkCase& c = GetParam();
  PreviewRig rig;
  rig.outline = numberedOutline();
  rig.facts = {c.type, c.holeMode, false, c.rotation};
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  const auto lines = rig.lines(9);
  // Shown marks add 16 dashes for each of the two mark polylines, after the outline's segments.
  ASSERT_EQ(lines.size(), c.shown ? 1770u + 32u : 1770u);
  if (!c.shown) return;
  const double B = rig.layout.layoutBottomY;
  // Segments 0 and 1 are drawn, then every odd segment up to 29; the even ones from 2 on are the
  // gaps.
  const std::vector<int> visible = {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29};
  for (int j = 0; j < 2; ++j)
    for (std::size_t d = 0; d < visible.size(); ++d) {
      const DrawItem& l = lines[1770 + j * visible.size() + d];
      EXPECT_NEAR(l.x1, 3000 + 7 * visible[d], 1e-3);
      EXPECT_NEAR(l.x2, 3000 + 7 * (visible[d] + 1), 1e-3);
      EXPECT_NEAR(l.y1, B - (3000 + 1000 * j), 1e-3);
      EXPECT_EQ(l.style, platform::LineStyle::Solid);
    }
}

// Marks show on a notched cone always, on a truncated cone only with a turned cut and no hole, on
// an elbow only without hole mode, and on none of the branch and reducer types here.
INSTANTIATE_TEST_SUITE_P(
    Types, MarkRule,
    ::testing::Values(MarkCase{"NotchedConeHole", PatternType::NotchedCone, true, 0, true},
                      MarkCase{"NotchedCone", PatternType::NotchedCone, false, 0, true},
                      MarkCase{"TruncatedConeStraightCut", PatternType::TruncatedCone, false, 0, false},
                      MarkCase{"TruncatedConeTurnedCut", PatternType::TruncatedCone, false, 15, true},
                      MarkCase{"TruncatedConeTurnedHole", PatternType::TruncatedCone, true, 15, false},
                      MarkCase{"Elbow", PatternType::Elbow, false, 0, true},
                      MarkCase{"ElbowHole", PatternType::Elbow, true, 0, false},
                      MarkCase{"Branch", PatternType::Branch, false, 15, false},
                      MarkCase{"Reducer", PatternType::Reducer, false, 15, false},
                      MarkCase{"BranchReducer", PatternType::BranchReducer, false, 15, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewCalibration, MarksStandOnTheGridInThePatternColourWhenEnabled) {
  for (bool on : {false, true}) {
    PreviewRig rig;
    rig.settings.options.calibrationMarks = on;
    rig.settings.print.printCorrectionX = 1.02;
    ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
    const auto lines = rig.lines(9);
    // Four corner marks of two arms each add eight lines, drawn before the outline.
    ASSERT_EQ(lines.size(), on ? 1778u : 1770u);
    if (!on) continue;
    const double B = rig.layout.layoutBottomY;
    // Bottom-left first: from the end of its horizontal arm to the corner 10 mm in.
    EXPECT_DOUBLE_EQ(lines[0].x1, 567 + 283.5 * 1.02);
    EXPECT_DOUBLE_EQ(lines[0].y1, B - 567);
    EXPECT_DOUBLE_EQ(lines[0].x2, 567);
    EXPECT_DOUBLE_EQ(lines[0].y2, B - 567);
    // Then top-left, top-right, bottom-right: the right side 180 mm x 1.02 away.
    EXPECT_DOUBLE_EQ(lines[5].x1, 567 + 10206 * 1.02);
    EXPECT_DOUBLE_EQ(lines[7].x2, 567 + 10206 * 1.02 - 283.5 * 1.02);
    EXPECT_DOUBLE_EQ(lines[7].y2, B - 567);
  }
}

TEST(PreviewDataBox, AFreshViewPutsTheBoxInTheGridsBottomLeftCorner) {
  PreviewRig rig;
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  const double B = rig.layout.layoutBottomY;
  EXPECT_EQ(rig.flags.resetLayoutView, 0);
  EXPECT_DOUBLE_EQ(rig.dataBox.x, 1650);
  // The box is 3300 x 2300 twips, so its centre lies half of each, 1650 and 1150, in from the
  // grid's bottom-left corner.
  EXPECT_DOUBLE_EQ(rig.dataBox.y, B - 1150);
  // Shape1's place is its top-left corner and its size, so its top stands 2300 above the bottom.
  EXPECT_EQ(rig.form->spec("Shape1").place, (platform::Rect{0, static_cast<int>(std::lround(B - 2300)), 3300, 2300}));
  EXPECT_EQ(rig.form->spec("Label16").place.left, 0);
}

TEST(PreviewDataBox, AKeptPlaceIsClampedIntoTheNewGrid) {
  PreviewRig rig;
  rig.flags.resetLayoutView = 0;
  rig.dataBox = {25000, 3000};  // on a third column of an earlier grid
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  // The grid is a single 10000-wide column, so x is pulled in until the box's right edge meets it.
  // y 3000 already lies inside and stays.
  EXPECT_DOUBLE_EQ(rig.dataBox.x, 10000 - 1650);
  EXPECT_DOUBLE_EQ(rig.dataBox.y, 3000);
}

TEST(PreviewBusy, EndBusyComesOnceAndLastAfterTheCaptions) {
  PreviewRig rig;
  test::PictureLogger pictureLog(rig.log);
  test::FormLogger formLog(rig.log);
  rig.picture.addObserver(&pictureLog);
  rig.form->addObserver(&formLog);
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  EXPECT_EQ(rig.log.count("endBusy"), 1);
  // endBusy must be the final event, after every caption and picture change.
  EXPECT_EQ(rig.log.entries.back(), "endBusy");
  EXPECT_EQ(rig.form->text("Label48"), "Velikost očrtane kvorele:");
  // 5000 twips / 56.7 = 88.18 mm, shown with the comma mark.
  EXPECT_EQ(rig.form->text("Label47"), "Š x V = 88,2 x 88,2 mm");
  EXPECT_TRUE(rig.form->visible("pomoc"));
  // A finished drawing clears the stale flag; the refusal tests expect it set.
  EXPECT_EQ(rig.flags.parametersStale, 0);
  EXPECT_TRUE(rig.messages.shown.empty());
  EXPECT_EQ(rig.printer.orientation(), 1);
}

struct RefusalCase {
  const char* name;
  double printableW, printableH;
  double patternW;
  bool message;
};

class PreviewRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(PreviewRefusal, DrawsNothingEndsBusyAndSaysSo) {
  const RefusalCase& c = GetParam();
  PreviewRig rig;
  // setPrintableSize replaces the rig's 10100 x 15100.
  rig.printer.setPrintableSize(c.printableW, c.printableH);
  rig.outline = test::rectangleOutline(c.patternW, 1000);
  test::PictureLogger pictureLog(rig.log);
  rig.picture.addObserver(&pictureLog);
  test::FormLogger formLog(rig.log);
  rig.form->addObserver(&formLog);

  EXPECT_EQ(rig.draw(), PreviewResult::Refused);
  // No picture notification at all: the refusal comes before any drawing.
  EXPECT_EQ(rig.log.count("picture"), 0) << "something was drawn";
  EXPECT_EQ(rig.log.count("endBusy"), 1);
  EXPECT_EQ(rig.flags.parametersStale, 1);
  EXPECT_EQ(rig.form->text("Label48"), "Kvorele ni bilo mogoče izračunati.");
  EXPECT_EQ(rig.form->text("Label47"), "");
  EXPECT_FALSE(rig.form->visible("Shape1"));
  EXPECT_FALSE(rig.form->visible("Label16"));
  EXPECT_TRUE(rig.form->visible("pomoc"));
  // Only a sheet too small for the DATA box, or no printable area, shows the message. Too many
  // sheets is refused without one.
  EXPECT_EQ(rig.messages.shown,
            c.message ? std::vector<std::string>{"Nenatisljivo področje je preveliko za izbrani papir."}
                      : std::vector<std::string>{});
  // After endBusy only the refusal itself: its captions, the hidden box and the message.
  const auto end = std::find(rig.log.entries.begin(), rig.log.entries.end(), "endBusy");
  // rfind at position 0 tests whether the entry starts with the given name.
  for (auto it = end + 1; it != rig.log.entries.end(); ++it)
    EXPECT_TRUE(it->rfind("Label48", 0) == 0 || it->rfind("Label47", 0) == 0 ||
                it->rfind("Shape1", 0) == 0 || it->rfind("Label16", 0) == 0 ||
                it->rfind("message", 0) == 0)
        << *it;
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PreviewRefusal,
    ::testing::Values(RefusalCase{"SheetSmallerThanTheDataBox", 3000, 15100, 1000, true},
                      RefusalCase{"NoPrintableArea", 0, 0, 1000, true},
                      RefusalCase{"OverTenThousandSheets", 10100, 15100, 10000.0 * 10001, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PreviewBusy, AFailureInsideTheDrawingStillEndsBusyAndIsReported) {
  PreviewRig rig;
  // A form without the DATA title: the drawing cannot size it.
  auto form = std::make_unique<platform::Form>("durazid", "Durazid", 9645, 6585);
  // Copies every control except Label16, in the form's own order.
  for (const std::string& name : rig.form->order()) {
    if (name == "Label16") continue;
    form->add(rig.form->spec(name));
  }
  rig.form = std::move(form);
  // The failure to size the title turns into Refused, with busy ended once, the refusal caption
  // shown and the stale flag set.
  EXPECT_EQ(rig.draw(), PreviewResult::Refused);
  EXPECT_EQ(rig.log.count("endBusy"), 1);
  EXPECT_EQ(rig.form->text("Label48"), "Kvorele ni bilo mogoče izračunati.");
  EXPECT_EQ(rig.flags.parametersStale, 1);
}

TEST(PreviewGrey, AGreyDrawingPaintsOverTheOldPicture) {
  PreviewRig rig;
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  const std::size_t before = rig.picture.items().size();
  rig.colors.patternColorIndex = 7;
  rig.colors.sideViewColorIndex = 7;
  // With grey colours and stale parameters, the second drawing adds its items on top of the first
  // instead of clearing the picture.
  rig.flags.parametersStale = 1;
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
  ASSERT_EQ(rig.picture.items().size(), 2 * before) << "the old drawing must stay under the grey one";
  EXPECT_EQ(test::countItems(rig.picture, Kind::Line, 9), 1770);
  EXPECT_EQ(test::countItems(rig.picture, Kind::Line, 7), 1770);
  // Two sheet numbers in colour 0, one from each drawing.
  EXPECT_EQ(test::countItems(rig.picture, Kind::Text, 0), 2);
}

// Records the scale in force when each item arrives.
class ScaleRecorder : public platform::PictureBoxObserver {
 public:
  explicit ScaleRecorder(const platform::PictureBox& p) : p_(p) {}
  // Scale changes also notify, so an entry is added only when the item list has grown. While items
  // arrive one per notification, entry i is the scale in force when item i arrived.
  void pictureChanged() override {
    if (p_.items().size() > scales.size())
      scales.push_back({p_.scaleRight(), p_.scaleBottom()});
  }
  std::vector<std::pair<double, double>> scales;

 private:
  const platform::PictureBox& p_;
};

TEST(PreviewSideView, DrawsClosedQuadrilateralsInTheirOwnScaleUnderTheSheets) {
  ElbowSideView view;
  // Three segments of a view 100 wide and 300 high.
  for (int j = 0; j < 3; ++j) {
    const double y0 = 100.0 * j;
    // Segment j fills slots 4j + 1 to 4j + 4 of the view arrays, going round a 100 x 100 square
    // that stands 100 higher for each segment.
    const double quad[4][2] = {{0, y0}, {0, y0 + 100}, {100, y0 + 100}, {100, y0}};
    for (int p = 0; p < 4; ++p) {
      view.elbowSideViewX[4 * j + 1 + p] = quad[p][0];
      view.elbowSideViewY[4 * j + 1 + p] = quad[p][1];
    }
  }
  // The extent is 100 wide and 300 high.
  view.elbowSideViewMinX = -40;
  view.elbowSideViewMaxX = 60;
  view.elbowSideViewMinY = 10;
  view.elbowSideViewMaxY = 310;

  PreviewRig rig;
  rig.colors.sideViewColorIndex = 1;
  rig.sideView = &view;
  rig.segments = 3;
  ScaleRecorder scales(rig.picture);
  rig.picture.addObserver(&scales);
  ASSERT_EQ(rig.draw(), PreviewResult::Drawn);

  const auto& items = rig.picture.items();
  ASSERT_GT(items.size(), 12u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(items[i].kind, Kind::Line);
    EXPECT_EQ(items[i].color, 1);
    // Each segment's fourth side closes it.
    const DrawItem& next = items[i % 4 == 3 ? i - 3 : i + 1];
    EXPECT_DOUBLE_EQ(items[i].x2, next.x1);
    EXPECT_DOUBLE_EQ(items[i].y2, next.y1);
  }
  EXPECT_EQ(items[12].kind, Kind::Rectangle);  // the sheets come after
  EXPECT_EQ(test::countItems(rig.picture, Kind::Line, 1), 12);
  // Taller than the picture's shape: the height fills it with 0.5 % to spare.
  ASSERT_FALSE(scales.scales.empty());
  // A width of 100 over a height of 300 is narrower than the picture's 1.954, so the height sets
  // the scale: 300 plus 0.5 %.
  EXPECT_NEAR(scales.scales[0].second, 1.005 * 300, 1e-9);
  EXPECT_NEAR(scales.scales[0].first, 1.005 * 300 * kPictureW / kPictureH, 1e-9);
  // The grid's own scale after it.
  EXPECT_DOUBLE_EQ(rig.picture.scaleBottom(), 15000);
}

TEST(PreviewSideView, AViewWithoutExtentOrWithoutTheOptionDrawsNothing) {
  ElbowSideView empty;
  for (const ElbowSideView* view : std::initializer_list<const ElbowSideView*>{nullptr, &empty}) {
    PreviewRig rig;
    rig.sideView = view;
    // Even with 25 segments, a missing view or a default-constructed one draws no line in the
    // side-view colour.
    rig.segments = 25;
    rig.colors.sideViewColorIndex = 1;
    ASSERT_EQ(rig.draw(), PreviewResult::Drawn);
    EXPECT_EQ(test::countItems(rig.picture, Kind::Line, 1), 0);
    // The first item is then a sheet frame.
    EXPECT_EQ(rig.picture.items().front().kind, Kind::Rectangle);
  }
}

}  // namespace
}  // namespace durazid
