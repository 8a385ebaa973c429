// "Prirezan stožec" in the main window: what its build writes to the panels and the
// outline, in pattern and in hole mode.

#include <cstring>
#include <tuple>

#include "main_window_fixture.h"

namespace durazid::test {
using platform::Input;

namespace {

// Fixture steps for the truncated cone. `selectCone` develops the default pattern and then
// switches to this one, and `refresh` presses the refresh button and requires the window not to be
// left busy. The ASSERTs inside them return only from the helper, not from the test.
class TruncatedConeWindow : public MainWindowTest {
 protected:
  void selectCone() {
    startAndDevelop();
    form().userToggle("Option4", Input::Mouse);  // switches and develops
    ASSERT_EQ(window->patternTypeKey(), "prirezanStozec");
    ASSERT_EQ(st().flags.parametersStale, 0);
  }
  void refresh() {
    form().userPress("osvezi");
    ASSERT_FALSE(window->busy());
  }
};

// Values shown after the build are the ones in force. "2,5" becomes rotation 2 and a stretch of
// 150 shows as "100,0". dx4 is the stretch over pi: 100 / 3.14159 = 31.8, and oo4 is 100 * pi =
// 314.2.
TEST_F(TruncatedConeWindow, PatternModeWritesBoxesHeightsAndOutline) {
  selectCone();
  form().userEdit("dd4", "100");
  form().userEdit("d4", "200");
  form().userEdit("l4", "100");
  form().userEdit("gama4a", "20");
  form().userEdit("gama4b", "0");
  form().userEdit("zasuk4", "2,5");
  form().userEdit("raztegx4", "150");
  refresh();
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_EQ(form().text("oo4"), "314,2");
  EXPECT_EQ(form().text("dd4"), "100,0");
  EXPECT_EQ(form().text("zasuk4"), "2");
  EXPECT_EQ(form().text("raztegx4"), "100,0");
  EXPECT_EQ(form().text("dx4"), "31,8");
  EXPECT_EQ(st().truncatedCone.truncatedConeTopCutRotation, 2);
  EXPECT_EQ(form().text("Label74"), "Višina kvorele na konceh in na sredini:");
  EXPECT_EQ(form().text("ll1").rfind("l1= 86,9  :  ", 0), 0u) << form().text("ll1");
  EXPECT_EQ(form().text("ll2").rfind("l2= 129,0  :  ", 0), 0u) << form().text("ll2");
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_FALSE(form().visible("Frame44"));
  for (const char* name : {"raztegx4", "dx4", "Label4(0)", "Label4(4)"})
    EXPECT_TRUE(form().enabled(name)) << name;
  EXPECT_EQ(form().text("komentar").rfind("Nagib stranice stožca = +/- ", 0), 0u);
  const PatternOutline& o = st().outline;
  EXPECT_TRUE(o.allFinite());
  // The developed top edge is as long as the top circle and the stretch (the cut only
  // slopes it): a sloped cut is longer.
  double top = 0;
  // 360 steps across the edge, in twips and divided by 56.7 to get mm. The bound is pi*100 + 100 =
  // 414.2 mm, and the sloped cut must exceed it.
  for (int i = 20; i < 380; ++i)
    top += std::hypot(o.topEdgeX[i + 1] - o.topEdgeX[i], o.topEdgeY[i + 1] - o.topEdgeY[i]);
  EXPECT_GT(top / 56.7, 100 * 4 * std::atan(1.0) + 100);
  // The mark lines stand on index 202 and 22 (rotation 2).
  EXPECT_DOUBLE_EQ(o.lineMark2X[0], o.bottomTabEdgeX[22]);
  EXPECT_DOUBLE_EQ(o.lineMark1X[30], o.topTabEdgeX[202]);
}

// Hole mode shows Frame44, hides the comment and disables the stretch controls. The chosen cut
// sets the ellipse sizes: the bottom cut, on the 200 mm diameter, gives about twice the top cut's
// values (203,4 against 101,7).
TEST_F(TruncatedConeWindow, HoleModeShowsTheChosenCutsEllipse) {
  selectCone();
  form().userEdit("dd4", "100");
  form().userEdit("d4", "200");
  form().userEdit("l4", "100");
  form().userEdit("gama4a", "20");
  form().userEdit("gama4b", "20");
  form().userToggle("Check2", Input::Mouse);
  refresh();
  EXPECT_TRUE(form().visible("Frame44"));
  EXPECT_FALSE(form().visible("koment"));
  for (const char* name : {"raztegx4", "dx4", "Label4(0)", "Label4(1)", "Label4(2)", "Label4(3)",
                           "Label4(4)"})
    EXPECT_FALSE(form().enabled(name)) << name;
  form().userToggle("zgornja44", Input::Mouse);
  refresh();
  EXPECT_EQ(st().truncatedCone.truncatedConeHoleUsesTopCut, 1);
  EXPECT_EQ(form().text("p41"), "p1= 101,7 mm");
  EXPECT_EQ(form().text("p42"), "p2= 110,1 mm");
  form().userToggle("spodnja44", Input::Mouse);
  refresh();
  EXPECT_EQ(st().truncatedCone.truncatedConeHoleUsesTopCut, 0);
  EXPECT_EQ(form().text("p41"), "p1= 203,4 mm");
  EXPECT_EQ(form().text("p42"), "p2= 220,1 mm");
  EXPECT_TRUE(st().outline.allFinite());
  // Back to the pattern: the panels switch back.
  form().userToggle("Check2", Input::Mouse);
  refresh();
  EXPECT_FALSE(form().visible("Frame44"));
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_TRUE(form().enabled("raztegx4"));
}

// Setting pi to NaN makes the build fail. The stale flag set beforehand stays 1, the outline is
// byte-for-byte the same, and the boxes keep their texts.
TEST_F(TruncatedConeWindow, FailedBuildKeepsTheOutlineAndTheBoxes) {
  selectCone();
  const PatternOutline before = st().outline;
  const std::string o4 = form().text("o4");
  st().pi = std::numeric_limits<double>::quiet_NaN();
  st().flags.parametersStale = 1;
  form().userPress("osvezi");
  EXPECT_FALSE(window->busy());
  EXPECT_EQ(st().flags.parametersStale, 1);
  EXPECT_EQ(std::memcmp(&st().outline, &before, sizeof before), 0);
  EXPECT_EQ(form().text("o4"), o4);
  EXPECT_EQ(form().text("Label48"), "Kvorele ni bilo mogoče izračunati.");
}

// Every input the truncated cone keeps.
auto fields(const TruncatedConeParameters& p) {
  return std::make_tuple(p.truncatedConeCircumference1, p.truncatedConeCircumference2,
                         p.truncatedConeDiameter1, p.truncatedConeDiameter2, p.truncatedConeLength,
                         p.truncatedConeTopSlope, p.truncatedConeBottomSlope,
                         p.truncatedConeTopCutRotation, p.truncatedConeStretch,
                         p.truncatedConeStretchDiameter, p.truncatedConeHoleUsesTopCut,
                         p.truncatedConeHoleShiftX, p.truncatedConeHoleShiftY);
}

// The shape is first brought to a valid build. The loop then makes the cuts cross in pattern mode
// and in hole mode, checks the refusal and its cause, and recovers with a smaller slope.
TEST_F(TruncatedConeWindow, CutsThatCrossAreRefusedWithTheirCause) {
  const std::string generic = "Kvorele ni bilo mogoče izračunati.";
  const std::string cause = "Reza prirezanega stožca se sekata; zmanjšaj nagib ali podaljšaj stožec.";
  selectCone();
  form().userEdit("o4", "200");
  form().userEdit("oo4", "300");
  form().userEdit("l4", "40");
  form().userEdit("gama4a", "45");
  form().userEdit("gama4b", "0");
  form().userEdit("zasuk4", "0");
  refresh();
  ASSERT_EQ(st().flags.parametersStale, 0);

  for (bool hole : {false, true}) {
    SCOPED_TRACE(hole ? "hole" : "pattern");
    const PatternOutline before = st().outline;
    // The bottom cut would be held at −40.0 by its limit, and still meets the top cut.
    form().userEdit("gama4b", "-45");
    // Check2 is toggled only when its state differs from the wanted mode, because each toggle
    // flips it.
    if (form().checked("Check2") != hole) form().userToggle("Check2", Input::Mouse);
    // The snapshot is taken after the edit and before the refresh. The refused build must leave
    // the inputs exactly as typed, with no limit applied, and gama4b still shows "-45".
    const auto typed = fields(st().truncatedCone);
    refresh();
    EXPECT_EQ(st().flags.parametersStale, 1);
    // The controls stay enabled after a failed build, so the user can correct the input and try
    // again.
    for (const char* name : {"osvezi", "Natisni", "nastavitve", "Check2", "Check3", "zasuk"})
      EXPECT_TRUE(form().enabled(name)) << name;
    EXPECT_FALSE(form().visible("Label53"));
    EXPECT_EQ(form().text("Label48"), generic);
    EXPECT_EQ(form().text("Label47"), cause);
    EXPECT_TRUE(form().visible("Label47"));
    EXPECT_EQ(std::memcmp(&st().outline, &before, sizeof before), 0);
    EXPECT_TRUE(fields(st().truncatedCone) == typed) << "the inputs stay as typed";
    EXPECT_EQ(form().text("gama4b"), "-45");

    // "Tiskaj" refreshes, prints nothing and names the cause.
    messages.messages.clear();
    form().userPress("Natisni");
    EXPECT_TRUE(printer.pages().empty());
    EXPECT_FALSE(window->busy());
    EXPECT_TRUE(form().enabled("Natisni"));
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages.back().caption, "Durazid");
    EXPECT_EQ(messages.messages.back().text, generic + "\n" + cause);

    // A smaller bottom slope develops again, and the size is shown.
    form().userEdit("gama4b", "-5");
    refresh();
    EXPECT_EQ(st().flags.parametersStale, 0);
    EXPECT_EQ(form().text("Label48"), "Velikost očrtane kvorele:");
    EXPECT_EQ(form().text("Label47").rfind("Š x V = ", 0), 0u) << form().text("Label47");
    EXPECT_EQ(form().visible("Frame44"), hole);
  }
}

// A failure the build cannot name leaves the size line empty, and "Tiskaj" says only that.
TEST_F(TruncatedConeWindow, AFailureWithoutACauseShowsNone) {
  // The first failure leaves a cause in Label47. The NaN failure that follows must clear it rather
  // than keep the old cause, and printing then reports only the generic line.
  selectCone();
  form().userEdit("gama4a", "45");
  form().userEdit("gama4b", "-45");
  form().userEdit("l4", "10");
  refresh();
  ASSERT_EQ(form().text("Label47").substr(0, 4), "Reza");
  st().pi = std::numeric_limits<double>::quiet_NaN();
  form().userEdit("gama4b", "0");
  refresh();
  EXPECT_EQ(form().text("Label48"), "Kvorele ni bilo mogoče izračunati.");
  EXPECT_EQ(form().text("Label47"), "");
  messages.messages.clear();
  form().userPress("Natisni");
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages.back().text, "Kvorele ni bilo mogoče izračunati.");
}

}  // namespace
}  // namespace durazid::test
