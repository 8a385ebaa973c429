/*
 * Tests that the settings glue carries one stored settings record between the settings text, the
 * program's variables and settings, and the window's controls, in both directions. The fixture
 * builds a bare form with only the text boxes, check boxes and option buttons the glue touches,
 * counts each box's change handler and each check box's click handler, and holds the decimal mark
 * at a comma for its lifetime. Most tests decode a line (the default, or the default with items
 * replaced by `defaultWith`) and apply it. They then check shown texts, derived diameters and cut
 * angles and handler counts, or collect and encode the record again to compare round trips. The
 * last test checks that the real main window has every one of these controls, of the same kinds.
 */
#include "shell/settings_glue.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/numbers.h"
#include "model/settings_file.h"
#include "panels/panel_controls.h"
#include "shell/main_window_form.h"

namespace durazid {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::Form;

// Text boxes the glue fills and reads. Each gets a change counter in the fixture, and the last
// test requires each to be a TextBox on the real main window.
const std::vector<std::string> kBoxes = {
    "ooo1", "ddd1", "o1", "d1", "l1", "zamik1", "gama1", "raztegx1", "dx1", "raztegx11", "dx11",
    "levi11", "spodnji11", "o2", "d2", "zasukKolena2", "segmenti2", "gama2", "l2", "raztegx2", "dx2",
    "levi22", "spodnji22", "oo3", "dd3", "o3", "d3", "l3", "raztegx3", "dx3", "oo4", "dd4", "o4", "d4",
    "l4", "gama4a", "gama4b", "zasuk4", "raztegx4", "dx4", "levi44", "spodnji44", "ooo5", "ddd5", "oo5",
    "dd5", "o5", "d5", "l5", "gama5", "raztegx5", "dx5", "raztegx55", "dx55", "levi55", "spodnji55",
    "oo6", "dd6", "o6", "d6", "l6", "gama6a", "gama6b", "zamik6", "raztegx6", "dx6", "levi66",
    "spodnji66"};

// Check boxes the glue sets. Each gets a click counter, so the tests can tell whether setting one
// ran its handler.
const std::vector<std::string> kCheckBoxes = {"Check2", "Check3", "zasuk", "Check11", "Check12",
                                              "Check51", "Check52", "izgled2"};

// Just the controls that the settings touch, of the kinds the panels give them.
class SettingsGlue : public ::testing::Test {
 protected:
  SettingsGlue() : form("durazid", "Durazid - CAD", 9645, 6585) {
    for (const auto& name : kBoxes) add(name, ControlKind::TextBox, "");
    for (const auto& name : kCheckBoxes) {
      add(name, ControlKind::CheckBox, "");
      form.onClick(name, [this, name] { ++clicks[name]; });
    }
    // Option31 to Option33 form one group inside Frame3. Option33 starts checked, and the tests
    // read reducerSlopeOption as 1, 2 or 3 when the first, second or third is checked.
    add("Frame3", ControlKind::Frame, "");
    add("Option31", ControlKind::OptionButton, "Frame3");
    add("Option32", ControlKind::OptionButton, "Frame3");
    add("Option33", ControlKind::OptionButton, "Frame3", true);
    for (const auto& name : kBoxes) form.onChange(name, [this, name] { ++changes[name]; });
    // With a comma mark, values show as "300,0". The destructor puts the point back so later tests
    // start from it.
    setDecimalMark(',');
  }
  ~SettingsGlue() override { setDecimalMark('.'); }

  void add(const std::string& name, ControlKind kind, const std::string& container, bool checked = false) {
    ControlSpec c;
    c.name = name;
    c.kind = kind;
    c.container = container;
    c.checked = checked;
    form.add(c);
  }

  // The ASSERT_TRUE returns only from this helper, so a line that fails to decode also skips the
  // apply.
  void applyLine(std::string_view line) {
    auto s = decodeSettings(line);
    ASSERT_TRUE(s);
    applyStoredSettings(*s, state, settings, form);
  }

  Form form;
  MainState state;
  ProgramSettings settings;
  std::map<std::string, int> clicks;
  std::map<std::string, int> changes;
};

// Splits on every comma and keeps any spaces in the items. An empty line gives one empty item, and
// "a,,b" gives three items.
std::vector<std::string> items(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Replaces items by zero-based index in the default line and joins them with bare commas. For
// example, {{38, "2.6"}} changes only the segment count item.
std::string defaultWith(std::initializer_list<std::pair<int, std::string>> changes) {
  auto it = items(std::string(kDefaultSettingsLine));
  for (auto& [i, t] : changes) it[static_cast<std::size_t>(i)] = t;
  std::string line;
  for (std::size_t i = 0; i < it.size(); ++i) line += (i ? "," : "") + it[i];
  return line;
}

TEST_F(SettingsGlue, DefaultsFillVariablesBoxesAndSettings) {
  applyLine(kDefaultSettingsLine);
  const double pi = state.pi;

  EXPECT_EQ(settings.patternTypeKey, "prikljucek");
  EXPECT_EQ(state.layout.pageOrientation, 0);
  EXPECT_EQ(settings.options.sheetCorners, SheetMarks::All);
  EXPECT_EQ(settings.options.sheetEdges, SheetMarks::AtJoints);
  EXPECT_TRUE(settings.options.calibrationMarks);
  EXPECT_FALSE(settings.options.dataAsCircumferences);
  EXPECT_DOUBLE_EQ(settings.print.marginLeft, 28.35);
  EXPECT_FLOAT_EQ(settings.print.marginBottom, 28.35f);
  EXPECT_DOUBLE_EQ(settings.tabs.tabInnerSetting, 10);

  // A circumference and its diameter differ by pi, in the variables and the boxes.
  EXPECT_DOUBLE_EQ(state.branch.branchCircumference, 300);
  // The diameter is derived from the circumference: 300 / pi = 95.49, so the box shows "95,5".
  EXPECT_DOUBLE_EQ(state.branch.branchDiameter * pi, 300);
  EXPECT_EQ(form.text("o1"), "300,0");
  EXPECT_EQ(form.text("d1"), "95,5");
  EXPECT_EQ(form.text("ddd1"), "95,5");
  EXPECT_EQ(form.text("d2"), "159,2");
  EXPECT_DOUBLE_EQ(state.elbow.elbowDiameter * pi, 500);
  EXPECT_DOUBLE_EQ(state.reducer.reducerDiameter2 * pi, 500);
  EXPECT_EQ(form.text("dd3"), "159,2");
  EXPECT_EQ(form.text("d5"), "63,7");
  EXPECT_EQ(form.text("dd5"), "79,6");
  EXPECT_EQ(form.text("gama6b"), "-30,0");
  EXPECT_EQ(form.text("dx1"), "0,0");

  // The elbow's cut angle comes from the turn and the count: 90 / (2*3 - 2).
  EXPECT_EQ(form.text("segmenti2"), "3");
  // With the default 90 turn and a count of 3: 90 / (2*3 - 2) = 90 / 4 = 22.5.
  EXPECT_DOUBLE_EQ(state.elbow.elbowCutAngle, 22.5);
  EXPECT_EQ(form.text("gama2"), "22,5");
  EXPECT_EQ(state.elbow.elbowEdgeSegment, 1);
  EXPECT_EQ(state.truncatedCone.truncatedConeHoleUsesTopCut, 0);
  EXPECT_EQ(state.reducerSlopeOption, 3);

  // Every box got its text from code: its change handler ran.
  for (const auto& name : kBoxes) EXPECT_EQ(changes[name], 1) << name;
  EXPECT_TRUE(form.checked("Check11"));
  EXPECT_TRUE(form.checked("izgled2"));
  EXPECT_FALSE(form.checked("Check3"));
}

// A check box is clicked only when the record changes its state, so applying the same line twice
// clicks nothing the second time.
TEST_F(SettingsGlue, CheckBoxHandlersRunOnlyOnChange) {
  applyLine(kDefaultSettingsLine);
  // Unchecked at design, 1 in the record: one click each; 0 in the record: none.
  for (const char* on : {"Check11", "Check12", "Check51", "Check52", "izgled2"}) EXPECT_EQ(clicks[on], 1) << on;
  for (const char* off : {"Check3", "zasuk", "Check2"}) EXPECT_EQ(clicks[off], 0) << off;

  clicks.clear();
  applyLine(kDefaultSettingsLine);
  for (const auto& name : kCheckBoxes) EXPECT_EQ(clicks[name], 0) << name;

  // Items 6 and 7 set to 1 and item 40 set to 0 change three boxes, each clicked once. Item 5 is
  // set to 1 as well, yet Check2 does not move.
  applyLine(defaultWith({{6, "1"}, {7, "1"}, {40, "0"}, {5, "1"}}));
  EXPECT_EQ(clicks["Check3"], 1);
  EXPECT_EQ(clicks["zasuk"], 1);
  EXPECT_EQ(clicks["izgled2"], 1);
  EXPECT_FALSE(form.checked("izgled2"));
  // Hole mode is never taken from the file.
  EXPECT_FALSE(form.checked("Check2"));
  EXPECT_EQ(clicks["Check2"], 0);
}

TEST_F(SettingsGlue, StartupThenExitWritesWhatTheBoxesShow) {
  applyLine(kDefaultSettingsLine);
  state.layout.pageOrientation = 2;  // as start-up's option handler leaves it
  std::string written = encodeSettings(collectStoredSettings(state, settings, form));

  // The default line in the writer's form; only item 4 (landscape) and item 8 differ.
  auto expected = items(std::string(kDefaultSettingsLine));
  expected[4] = "2";
  expected[8] = "0";
  std::string line = expected[0];
  for (std::size_t i = 1; i < expected.size(); ++i)
    line += "," + std::string(expected[i][0] == '-' ? "" : " ") + expected[i];
  EXPECT_EQ(written, line + "\r\n");
}

// Orientation 1 is written as 1, and any other value (0, 2, 7) is written as 2.
TEST_F(SettingsGlue, OrientationOtherThanPortraitIsWrittenAsLandscape) {
  for (auto [value, written] : std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {0, 2}, {7, 2}}) {
    state.layout.pageOrientation = value;
    EXPECT_EQ(collectStoredSettings(state, settings, form).pageOrientation, written) << value;
  }
}

TEST_F(SettingsGlue, BoxTextsRoundTripThroughTheFile) {
  applyLine(kDefaultSettingsLine);
  struct Case {
    const char* box;
    std::string typed;
    std::string shownAfterRestart;
  };
  const std::vector<Case> cases = {
      {"o2", "12,5", "12,5"},           // decimal comma
      {"zamik1", "12.5", "12,5"},       // decimal point typed
      {"o1", "1570,8", "1570,8"},       // no group separator on the way back
      {"l1", "150,25", "150,3"},        // the file stores what the box holds
      {"gama6b", "-30", "-30,0"},       // negative values
      {"levi22", "", "0,0"},            // no number
      {"spodnji22", "-", "0,0"},        // a lone minus
      {"raztegx4", "7mm", "7,0"},       // a unit after the number
      {"spodnji66", "-3,46", "-3,5"},   // rounded to one decimal on reading
      {"levi55", "-0,04", "0,0"},       // never "-0,0"
  };
  // Texts go in without a change through the glue, so the collected record is read straight from
  // what each box holds.
  for (const Case& c : cases) form.setText(c.box, c.typed);
  form.setChecked("Option32", true);
  form.setChecked("Check2", true);

  // The record keeps 150.25 as typed. It only shows as "150,3" after the restart, because reading
  // rounds to one decimal.
  StoredSettings collected = collectStoredSettings(state, settings, form);
  EXPECT_DOUBLE_EQ(collected.elbowCircumference, 12.5);
  EXPECT_DOUBLE_EQ(collected.branchLength, 150.25);
  EXPECT_DOUBLE_EQ(collected.notchedConeSlopeB, -30);
  EXPECT_EQ(collected.elbowHoleShiftX, 0);
  EXPECT_EQ(collected.reducerSlopeOption, 2);
  EXPECT_TRUE(collected.holeMode);

  // The file always uses a decimal point and no group separator. Positive values carry a leading
  // space and negative ones follow the comma directly.
  const std::string file = encodeSettings(collected);
  EXPECT_NE(file.find(" 12.5,"), std::string::npos);
  EXPECT_NE(file.find(" 1570.8,"), std::string::npos);
  EXPECT_NE(file.find(",-30,"), std::string::npos);

  // The next run.
  for (const Case& c : cases) form.setText(c.box, "x");
  applyLine(file);
  for (const Case& c : cases) EXPECT_EQ(form.text(c.box), c.shownAfterRestart) << c.box;
  EXPECT_DOUBLE_EQ(state.elbow.elbowCircumference, 12.5);
  EXPECT_DOUBLE_EQ(state.elbow.elbowDiameter * state.pi, 12.5);
  EXPECT_EQ(state.reducerSlopeOption, 2);
  EXPECT_FLOAT_EQ(state.notchedCone.notchedConeHoleShiftY, -3.5f);
}

// 90 / (2*2.6 - 2) = 90 / 3.2 = 28.125, shown as "28,1". A count of 2 gives 90 / 2 = 45.
TEST_F(SettingsGlue, SegmentCount) {
  // 2.6 shows as 3, the variable keeps 2.6 and the cut angle uses it: 90 / 3.2.
  applyLine(defaultWith({{38, "2.6"}}));
  EXPECT_EQ(form.text("segmenti2"), "3");
  EXPECT_DOUBLE_EQ(state.elbow.elbowSegmentCount, 2.6);
  EXPECT_EQ(form.text("gama2"), "28,1");

  // A typed 1 is saved as typed and read back as 2.
  form.setText("segmenti2", "1");
  auto back = decodeSettings(encodeSettings(collectStoredSettings(state, settings, form)));
  ASSERT_TRUE(back);
  applyStoredSettings(*back, state, settings, form);
  EXPECT_EQ(form.text("segmenti2"), "2");
  EXPECT_DOUBLE_EQ(state.elbow.elbowSegmentCount, 2);
  EXPECT_DOUBLE_EQ(state.elbow.elbowCutAngle, 45);
  EXPECT_EQ(form.text("gama2"), "45,0");
}

// Items 10 and 12 get the first flag of a case, and items 11 and 13 the second, so corners and
// edges share each case. When both flags are set, All wins. Collecting writes at most one flag
// back, so "1,1" returns as "0,1".
TEST_F(SettingsGlue, PrintOptionsBothWays) {
  struct Case {
    const char* c10;
    const char* c11;
    SheetMarks marks;
  };
  for (const Case& c : {Case{"0", "0", SheetMarks::None}, Case{"1", "0", SheetMarks::AtJoints},
                        Case{"0", "1", SheetMarks::All}, Case{"1", "1", SheetMarks::All}}) {
    applyLine(defaultWith({{10, c.c10}, {11, c.c11}, {12, c.c10}, {13, c.c11}}));
    EXPECT_EQ(settings.options.sheetCorners, c.marks) << c.c10 << c.c11;
    EXPECT_EQ(settings.options.sheetEdges, c.marks) << c.c10 << c.c11;
    StoredSettings s = collectStoredSettings(state, settings, form);
    EXPECT_EQ(s.sheetCornersAtJoints, c.marks == SheetMarks::AtJoints);
    EXPECT_EQ(s.sheetCornersAll, c.marks == SheetMarks::All);
    EXPECT_EQ(s.sheetEdgesAtJoints, c.marks == SheetMarks::AtJoints);
    EXPECT_EQ(s.sheetEdgesAll, c.marks == SheetMarks::All);
  }
  // Item 9 turns calibration marks off and item 14 turns data as circumferences on. Items 1 to 3
  // set the print corrections and the line width multiple; the Y correction is compared as a
  // float.
  applyLine(defaultWith({{9, "0"}, {14, "1"}, {1, "1.0123"}, {2, "0.9876"}, {3, "4"}}));
  EXPECT_FALSE(settings.options.calibrationMarks);
  EXPECT_TRUE(settings.options.dataAsCircumferences);
  EXPECT_DOUBLE_EQ(settings.print.printCorrectionX, 1.0123);
  EXPECT_FLOAT_EQ(settings.print.printCorrectionY, 0.9876f);
  EXPECT_EQ(settings.print.lineWidthMultiple, 4);
  StoredSettings s = collectStoredSettings(state, settings, form);
  EXPECT_FALSE(s.calibrationMarks);
  EXPECT_TRUE(s.dataAsCircumferences);
  EXPECT_EQ(s.lineWidthMultiple, 4);
}

TEST_F(SettingsGlue, WholeStateSurvivesARestart) {
  applyLine(defaultWith({{0, "koleno"}, {6, "1"}, {15, "7.3"}, {22, "0"}, {39, "0"}, {56, "1"},
                         {47, "1"}, {74, "0"}, {25, "1000"}, {63, "12.5"}}));
  // Orientation is set as start-up would leave it, so the collected record matches what a real
  // exit writes.
  state.layout.pageOrientation = 2;
  form.setChecked("Option31", true);
  const StoredSettings first = collectStoredSettings(state, settings, form);
  // Encoding and decoding lose nothing for these values: the decoded record equals the collected
  // one field by field.
  auto decoded = decodeSettings(encodeSettings(first));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, first);

  // A fresh state and settings over the same form, so the variables below can only come from the
  // decoded record.
  MainState state2;
  ProgramSettings settings2;
  applyStoredSettings(*decoded, state2, settings2, form);
  state2.layout.pageOrientation = 2;
  EXPECT_EQ(collectStoredSettings(state2, settings2, form), first);
  EXPECT_EQ(settings2.patternTypeKey, "koleno");
  EXPECT_EQ(state2.elbow.elbowEdgeSegment, 0);
  EXPECT_EQ(state2.truncatedCone.truncatedConeHoleUsesTopCut, 1);
  EXPECT_EQ(state2.reducerSlopeOption, 1);
  EXPECT_DOUBLE_EQ(settings2.tabs.tabLeftSetting, 7.3);
  EXPECT_DOUBLE_EQ(settings2.print.marginTop, 0);
  EXPECT_DOUBLE_EQ(state2.branch.branchMainCircumference, 1000);
  EXPECT_DOUBLE_EQ(state2.notchedCone.notchedConeSlopeA, 12.5);
}

// The main window's own table: every control the settings touch is there, of the
// kind the fixture above assumes, and a whole start-up and exit runs over it.
TEST(SettingsGlueOnMainWindow, UsesTheRealControls) {
  Form form("durazid", "Durazid - CAD", kMainWindowWidth, kMainWindowHeight);
  addShellControls(form);
  addPanelControls(form);
  for (const auto& name : kBoxes) {
    ASSERT_TRUE(form.has(name)) << name;
    EXPECT_EQ(form.spec(name).kind, ControlKind::TextBox) << name;
  }
  for (const auto& name : kCheckBoxes) {
    ASSERT_TRUE(form.has(name)) << name;
    EXPECT_EQ(form.spec(name).kind, ControlKind::CheckBox) << name;
  }
  for (const char* name : {"Option31", "Option32", "Option33"}) {
    ASSERT_TRUE(form.has(name)) << name;
    EXPECT_EQ(form.spec(name).kind, ControlKind::OptionButton) << name;
  }

  // There is no fixture here, so the comma mark is set and restored by hand.
  setDecimalMark(',');
  MainState state;
  ProgramSettings settings;
  auto s = decodeSettings(kDefaultSettingsLine);
  ASSERT_TRUE(s);
  applyStoredSettings(*s, state, settings, form);
  EXPECT_EQ(form.text("o2"), "500,0");
  StoredSettings collected = collectStoredSettings(state, settings, form);
  // Apply does not set the state's orientation, so it is copied from the record and the comparison
  // covers every other item.
  collected.pageOrientation = s->pageOrientation;
  EXPECT_EQ(collected, *s);
  setDecimalMark('.');
}

}  // namespace
}  // namespace durazid
