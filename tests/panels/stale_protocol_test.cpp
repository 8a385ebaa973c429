// The first edit after a development marks the inputs stale and greys the drawing once.

#include "panels_fixture.h"

namespace durazid::test {
namespace {

// The helpers put the form in the state right after a finished development, so each test sees only
// what its own edits cause.
class StaleProtocol : public PanelsFixture {
 protected:
  // The type selected as start-up does it, followed by a finished development.
  void selectAndDevelop(const char* option) {
    form.setChecked(option, true);
    // Cleared here because selecting a type leaves parametersStale at 1, as
    // TextsSetFromCodeWhileStaleChangeNothing checks; without this the first edit would find the
    // inputs already stale.
    state.flags.parametersStale = 0;
    state.flags.resetLayoutView = 0;
    // Emptied so that the expected call sequences start at the edit under test.
    cycle.calls.clear();
  }
  // Fills every result box and both size labels with text, so a test can tell whether an edit
  // reset them to their bare prefixes.
  void fillResults() {
    for (const char* n : {"ll1", "ll2", "p41", "p42", "p61", "p62", "p63", "komentar"})
      form.setText(n, "result");
    form.setText("Label48", "Velikost očrtane kvorele:");
    form.setText("Label47", "Š x V = 100 x 200 mm");
    form.setVisible("Label48", true);
    form.setVisible("Label47", true);
  }
};

TEST_F(StaleProtocol, FirstEditGreysOnceAndResetsTheResultLabels) {
  selectAndDevelop("Option1");
  fillResults();
  // The pump hook logs when pending events are processed, so the expected sequence shows that they
  // run between beginBusy and endBusy.
  pump.hook = [this] { cycle.calls.push_back("pending"); };

  // This is the first user edit after the development, so it starts the stale period.
  type("raztegx1", "5");

  EXPECT_EQ(state.flags.parametersStale, 1);
  EXPECT_EQ(form.text("Label48"), "");
  EXPECT_EQ(form.text("Label47"), "");
  EXPECT_FALSE(form.visible("Label48"));
  EXPECT_FALSE(form.visible("Label47"));
  // Each result box falls back to its prefix alone, and komentar is emptied.
  const std::pair<const char*, const char*> bare[] = {
      {"ll1", "l1="},       {"ll2", "l2="},           {"p41", "p1="},      {"p42", "p2="},
      {"p61", "navpični="}, {"p62", "vodoravni="}, {"p63", "zarezni="}, {"komentar", ""}};
  for (const auto& [name, text] : bare) EXPECT_EQ(form.text(name), text) << name;
  // Both colour indexes turn to 7, and exactly one drawing is made.
  EXPECT_EQ(state.colors.patternColorIndex, 7);
  EXPECT_EQ(state.colors.sideViewColorIndex, 7);
  EXPECT_EQ(drawnColors, std::vector<int>{77});
  // Busy, pending events, the grey drawing (which ends the busy state).
  EXPECT_EQ(cycle.calls, (std::vector<std::string>{"beginBusy", "pending", "endBusy"}));

  // Later edits of the same stale period do nothing more.
  fillResults();
  // The second and third edits fall in the same stale period: there is no redraw, no reset of the
  // refilled results and no second busy state.
  type("raztegx1", "6");
  type("d1", "100");
  EXPECT_EQ(drawnColors.size(), 1u);
  EXPECT_EQ(form.text("ll1"), "result");
  EXPECT_EQ(cycle.count("beginBusy"), 1);
  EXPECT_EQ(state.branch.branchStretch, 6);  // the edit itself is still stored

  // A refresh brings the normal colours back; the next edit greys again.
  cycle.refreshPicture();
  // After refreshPicture the pattern index is 9 again, so the next edit draws a second grey
  // picture.
  EXPECT_EQ(state.colors.patternColorIndex, 9);
  type("raztegx1", "7");
  EXPECT_EQ(drawnColors, (std::vector<int>{77, 77}));
}

// Only the cone types, Option4 and Option6, reset the result labels on the first edit, but every
// type sets the flag and greys the pattern.
TEST_F(StaleProtocol, ConesResetTheLabelsTooTheOtherTypesKeepThem) {
  struct Case {
    const char* option;
    const char* box;
    bool reset;
  } cases[] = {{"Option4", "gama4a", true}, {"Option6", "gama6a", true},
               {"Option2", "levi22", false}, {"Option3", "nagib3", false},
               {"Option5", "levi55", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    selectAndDevelop(c.option);
    // Restores the normal colours between cases, because the previous case left them grey and a
    // grey drawing is made only from the normal colour, as the next test shows.
    state.colors = {9, 1};
    fillResults();
    type(c.box, "1");
    EXPECT_EQ(state.flags.parametersStale, 1);
    EXPECT_EQ(form.text("ll1"), c.reset ? "l1=" : "result");
    EXPECT_EQ(form.text("p63"), c.reset ? "zarezni=" : "result");
    EXPECT_EQ(state.colors.patternColorIndex, 7);
  }
  // There is one grey drawing per case, five in all, because each selectAndDevelop clears the flag
  // again.
  EXPECT_EQ(drawnColors.size(), 5u);
}

// With both indexes already at 7, the edit still marks the inputs stale, but it draws nothing and
// never enters the busy state.
TEST_F(StaleProtocol, NoGreyRedrawWhileTheDrawingIsNotInItsNormalColour) {
  selectAndDevelop("Option1");
  state.colors = {7, 7};
  type("zamik1", "3");
  EXPECT_EQ(state.flags.parametersStale, 1);
  EXPECT_TRUE(drawnColors.empty());
  EXPECT_EQ(cycle.count("beginBusy"), 0);
}

TEST_F(StaleProtocol, TextsSetFromCodeWhileStaleChangeNothing) {
  // Start-up and the developments fill boxes while the flag is 1.
  form.setChecked("Option1", true);
  // The flag is already 1 here, so the setText calls that follow, one of them into the input box
  // o1, find the inputs stale and neither reset results nor draw.
  ASSERT_EQ(state.flags.parametersStale, 1);
  fillResults();
  form.setText("o1", "300");
  EXPECT_EQ(form.text("ll1"), "result");
  EXPECT_TRUE(drawnColors.empty());
}

TEST_F(StaleProtocol, EditingTheBranchLengthOrSlopeKeepsTheBranchComment) {
  selectAndDevelop("Option1");
  // These circumferences correspond to diameters of 200 and 100. The test expects the offset
  // comment to be written, not cleared, after an edit of l1 and again after an edit of gama1.
  state.branch.branchMainCircumference = 200 * state.pi;
  state.branch.branchCircumference = 100 * state.pi;
  const std::string comment = "Največji možen zamik priklj. proti robu glavne cevi je:  +/- 50,0 mm";
  type("l1", "5");
  EXPECT_EQ(form.text("komentar"), comment);
  cycle.refreshPicture();
  // Cleared by hand after the refresh, so the second check proves that the gama1 edit writes the
  // comment again.
  form.setText("komentar", "");
  type("gama1", "30");
  EXPECT_EQ(form.text("komentar"), comment);
  EXPECT_EQ(state.branch.branchSlope, 30);
}

// Checking zasuk2 on the elbow makes one grey drawing followed by exactly one refresh, which is
// the last call logged.
TEST_F(StaleProtocol, ZasukDevetdesetGreysThenRefreshes) {
  selectAndDevelop("Option2");
  form.setChecked("zasuk2", true);
  EXPECT_EQ(drawnColors, std::vector<int>{77});
  EXPECT_EQ(cycle.calls.back(), "refreshPicture");
  EXPECT_EQ(cycle.count("refreshPicture"), 1);
}

}  // namespace
}  // namespace durazid::test
