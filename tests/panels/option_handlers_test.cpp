// Hole mode, frame, turn and the elbow's and truncated cone's options.

#include "panels_fixture.h"

namespace durazid::test {
namespace {

using platform::Input;

// Checks the panel option handlers against the fixture's recording refresh cycle. Each test
// toggles a control, then checks how often refreshPicture ran, whether state.flags.parametersStale
// was left set or seen set, and which form texts and state fields changed. developed prepares a
// settled starting point before the toggle. The recording refresh clears parametersStale itself,
// so tests that care about the flag read it inside cycle.onRefresh rather than afterwards.
class OptionHandlers : public PanelsFixture {
 protected:
  // Checks the type option first, and only then clears the flags and the recorded calls, so
  // nothing that check triggered is counted; Label48 and Label47 get text last, so a handler that
  // blanks them shows.
  void developed(const char* option) {
    form.setChecked(option, true);
    state.flags.parametersStale = 0;
    state.flags.resetLayoutView = 0;
    cycle.calls.clear();
    form.setText("Label48", "Velikost očrtane kvorele:");
    form.setText("Label47", "Š x V = 1 x 2 mm");
  }
};

// With startupTicks at 3 a pair button must not refresh but must leave parametersStale at 1; at 4,
// the value the fixture sets once start-up is over, it refreshes once. Either way Label48 is
// emptied and the state field follows the button.
TEST_F(OptionHandlers, StartupGateOfTheElbowAndConeOptions) {
  struct Case {
    const char* control;
    const char* option;  // the type whose panel holds it
    int ticks;
    int refreshes;
  } cases[] = {
      {"vmesni2", "Option2", 3, 0},   {"robni2", "Option2", 3, 0},
      {"vmesni2", "Option2", 4, 1},   {"robni2", "Option2", 4, 1},
      {"zgornja44", "Option4", 0, 0}, {"spodnja44", "Option4", 3, 0},
      {"zgornja44", "Option4", 4, 1}, {"spodnja44", "Option4", 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " ticks " + std::to_string(c.ticks));
    developed(c.option);
    // Select the other one of the pair first, so that this one changes.
    const bool elbow = std::string(c.option) == "Option2";
    // The other button of the same pair, e.g. robni2 for vmesni2 and spodnja44 for zgornja44.
    const char* other = elbow ? (std::string(c.control) == "robni2" ? "vmesni2" : "robni2")
                              : (std::string(c.control) == "zgornja44" ? "spodnja44" : "zgornja44");
    // The pre-selection runs with the tick count at 0, and the calls, the stale flag and Label48
    // are reset after it, so the checks below see only the toggle of c.control.
    state.flags.startupTicks = 0;
    form.setChecked(other, true);
    cycle.calls.clear();
    state.flags.parametersStale = 0;
    form.setText("Label48", "x");

    state.flags.startupTicks = c.ticks;
    form.setChecked(c.control, true);

    EXPECT_EQ(cycle.count("refreshPicture"), c.refreshes);
    if (c.refreshes == 0) {
      // Checked only when no refresh ran, because the recording refresh resets the flag to 0.
      EXPECT_EQ(state.flags.parametersStale, 1);
    }
    EXPECT_EQ(form.text("Label48"), "");
    const std::string name = c.control;
    if (elbow) {
      // robni2 sets elbowEdgeSegment to 1 and vmesni2 to 0; zgornja44 sets
      // truncatedConeHoleUsesTopCut to 1 and spodnja44 to 0.
      EXPECT_EQ(state.elbow.elbowEdgeSegment, name == "robni2" ? 1 : 0);
    } else {
      EXPECT_EQ(state.truncatedCone.truncatedConeHoleUsesTopCut, name == "zgornja44" ? 1 : 0);
    }
  }
}

// Diameters 200 and 100 over length 300 give a radius change of 50 in 300, atan(50/300) ≈ 9,46° to
// the axis and 90 − 9,46 ≈ 80,54° to the horizontal, shown with one decimal and the fixture's
// comma.
TEST_F(OptionHandlers, ConeHoleCutRewritesTheConeComment) {
  developed("Option4");
  state.truncatedCone.truncatedConeDiameter1 = 200;
  state.truncatedCone.truncatedConeDiameter2 = 100;
  state.truncatedCone.truncatedConeLength = 300;
  form.setText("komentar", "");
  form.setChecked("zgornja44", true);
  EXPECT_EQ(form.text("komentar"),
            "Nagib stranice stožca = +/- 80,5° glede na horiz. oz. +/- 9,5° glede na os.");
}

TEST_F(OptionHandlers, IzgledRedrawsAfterStartupOnlyAndMarksNothing) {
  developed("Option2");
  state.flags.startupTicks = 3;
  form.setChecked("izgled2", true);
  EXPECT_EQ(cycle.count("refreshPicture"), 0);
  state.flags.startupTicks = 4;
  bool staleAtRefresh = true;
  // izgled2 must refresh without marking the inputs stale, so the flag is read inside the refresh,
  // before the recording cycle clears it.
  cycle.onRefresh = [&] { staleAtRefresh = state.flags.parametersStale != 0; };
  form.userToggle("izgled2", Input::Mouse);
  EXPECT_EQ(cycle.count("refreshPicture"), 1);
  EXPECT_FALSE(staleAtRefresh);
}

TEST_F(OptionHandlers, OkvirRefreshesBeforeItSwapsTheShiftBoxAndThePositionBox) {
  struct Case {
    const char* check;
    const char* position;
    const char* shift;
    const char* panel;
    Input how;
  } cases[] = {
      {"Check11", "Check12", "levi11", "Frame11", Input::Mouse},
      {"Check11", "Check12", "levi11", "Frame11", Input::Keyboard},
      {"Check51", "Check52", "levi55", "Frame55", Input::Mouse},
      {"Check51", "Check52", "levi55", "Frame55", Input::Keyboard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.check) + (c.how == Input::Mouse ? " mouse" : " keyboard"));
    developed("Option1");
    form.setVisible(c.panel, true);
    form.setChecked(c.check, false);
    form.setVisible(c.position, false);
    form.setVisible(c.shift, true);
    // Each refresh must see the boxes as they were before the swap: the shift box still shown when
    // checking, the position box still shown when unchecking.
    std::vector<std::pair<bool, bool>> atRefresh;  // (shift box, position box) visible
    cycle.onRefresh = [&] {
      atRefresh.emplace_back(form.visible(c.shift), form.visible(c.position));
      EXPECT_EQ(state.flags.parametersStale, 1);
      EXPECT_EQ(form.text("Label48"), "");
    };

    form.userToggle(c.check, c.how);  // checked
    EXPECT_FALSE(form.visible(c.shift));
    EXPECT_TRUE(form.visible(c.position));
    form.userToggle(c.check, c.how);  // unchecked
    EXPECT_TRUE(form.visible(c.shift));
    EXPECT_FALSE(form.visible(c.position));

    EXPECT_EQ(atRefresh, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}}));
    // The hook captures this iteration's c and atRefresh, so it is dropped before they go out of
    // scope.
    cycle.onRefresh = nullptr;
  }
}

// The hole check and both position checks, by mouse and by keyboard, must each refresh once with
// the inputs marked stale and blank both picture labels.
TEST_F(OptionHandlers, HoleModeAndPositionBoxesRefreshByMouseAndKeyboard) {
  for (const char* check : {"Check2", "Check12", "Check52"}) {
    for (Input how : {Input::Mouse, Input::Keyboard}) {
      SCOPED_TRACE(check);
      developed("Option1");
      form.setVisible("Frame11", true);
      form.setVisible("Frame55", true);
      form.setVisible(check, true);
      int staleAtRefresh = 0;
      cycle.onRefresh = [&] { staleAtRefresh = state.flags.parametersStale; };
      form.userToggle(check, how);
      EXPECT_EQ(cycle.count("refreshPicture"), 1);
      EXPECT_EQ(staleAtRefresh, 1);
      EXPECT_EQ(form.text("Label48"), "");
      EXPECT_EQ(form.text("Label47"), "");
    }
  }
}

TEST_F(OptionHandlers, ZasukRunsTheTypesCommentThenDevelopsAfresh) {
  developed("Option1");
  // Circumferences 200π and 100π mean diameters 200 and 100; the expected +/- 50,0 mm is half
  // their difference.
  state.branch.branchMainCircumference = 200 * state.pi;
  state.branch.branchCircumference = 100 * state.pi;
  form.setText("komentar", "");
  int staleAtRefresh = 0;
  cycle.onRefresh = [&] { staleAtRefresh = state.flags.parametersStale; };
  form.userToggle("zasuk", Input::Keyboard);
  EXPECT_EQ(form.text("komentar"),
            "Največji možen zamik priklj. proti robu glavne cevi je:  +/- 50,0 mm");
  EXPECT_EQ(cycle.count("refreshPicture"), 1);
  EXPECT_EQ(staleAtRefresh, 1);
  EXPECT_EQ(form.text("Label48"), "");
}

TEST_F(OptionHandlers, PomozneMarksStaleAndRefreshes) {
  developed("Option2");
  int staleAtRefresh = 0;
  cycle.onRefresh = [&] { staleAtRefresh = state.flags.parametersStale; };
  form.userToggle("pomozne2", Input::Mouse);
  EXPECT_EQ(cycle.count("refreshPicture"), 1);
  EXPECT_EQ(staleAtRefresh, 1);
  EXPECT_TRUE(drawnColors.empty());  // no grey copy: the refresh follows at once
}

// Choosing Option2 while Check2 is ticked must untick it before the refresh, hide Frame11, and
// show Frame2, koment and pomozne2.
TEST_F(OptionHandlers, KolenoWhileLuknjaIsCheckedDevelopsThePattern) {
  developed("Option1");
  form.setChecked("Check2", true);
  form.setVisible("Frame11", true);
  form.setVisible("koment", false);
  bool holeAtRefresh = true;
  cycle.onRefresh = [&] { holeAtRefresh = form.checked("Check2"); };
  form.userToggle("Option2", Input::Mouse);
  EXPECT_FALSE(holeAtRefresh);
  EXPECT_TRUE(form.visible("Frame2"));
  EXPECT_TRUE(form.visible("koment"));
  EXPECT_TRUE(form.visible("pomozne2"));
  EXPECT_FALSE(form.visible("Frame11"));
}

}  // namespace
}  // namespace durazid::test
