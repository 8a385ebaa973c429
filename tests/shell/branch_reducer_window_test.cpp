// The branch with reducer as the user meets it in the main window: hostile typing, what a
// print takes after typing without Enter, type and mode switches, and a restart.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/branch_reducer.h"
#include "model/numbers.h"
#include "shell/main_window.h"
#include "shell/main_window_fixture.h"

namespace durazid {
namespace {

using namespace durazid::test;
using platform::Input;

// Each test starts from a developed window on the branch with reducer and sets its boxes and hole
// switches through user actions only.
class BranchReducerWindow : public MainWindowTest {
 protected:
  // This also asserts that the first build succeeded, so a stale flag met later comes from the
  // test's own steps.
  void selectAndDevelop() {
    startAndDevelop();
    form().userToggle("Option5", Input::Mouse);
    ASSERT_EQ(window->patternTypeKey(), "prikljucekReducirka");
    ASSERT_EQ(st().flags.parametersStale, 0);
  }
  // All edits go in before one press of osvezi develops them together. The assertion stops the
  // test at a failed build instead of letting it show up later as wrong texts.
  void setBoxes(std::initializer_list<std::pair<const char*, const char*>> boxes) {
    for (const auto& [box, text] : boxes) form().userEdit(box, text);
    form().userPress("osvezi");
    ASSERT_EQ(st().flags.parametersStale, 0);
  }
  // Each toggle flips a box, so only what differs from the wanted state is toggled. Outside hole
  // mode, frame and centring are left as they are, and centring is only touched when framed, the
  // only state in which Check52 is shown.
  void setHole(bool hole, bool frame, bool centred) {
    if (form().checked("Check2") != hole) form().userToggle("Check2", Input::Mouse);
    if (!hole) return;
    if (form().checked("Check51") != frame) form().userToggle("Check51", Input::Mouse);
    if (frame && form().checked("Check52") != centred) form().userToggle("Check52", Input::Mouse);
  }
  std::string text(const char* box) { return form().text(box); }
};


// Any box text holding nan or inf fails, with the box name and its text in the message, including
// the comment and the two height captions.
void expectNumberTexts(platform::Form& f) {
  for (const char* box : {"ooo5", "ddd5", "oo5", "dd5", "o5", "d5", "l5", "gama5", "raztegx5",
                          "dx5", "raztegx55", "dx55", "levi55", "spodnji55", "komentar", "ll1",
                          "ll2"}) {
    const std::string& t = f.text(box);
    EXPECT_EQ(t.find("nan"), std::string::npos) << box << " " << t;
    EXPECT_EQ(t.find("inf"), std::string::npos) << box << " " << t;
  }
}

struct HostileCase {
  const char* box;
  std::string typed;
  std::vector<std::pair<const char*, const char*>> shown;  // box texts after the refresh
};

// 10^400 − 1 exceeds the largest double, about 1.8e308, so a plain conversion would give infinity;
// these cases expect the upper limit instead, or the lower one with a minus.
const std::string kDigits400 = std::string(400, '9');

// Each case types into one box, starting from the sizes set just before it. shown pins only the
// boxes that matter. For example, an empty l5 becomes R + 0.01 with R = 1000 / 2π = 159.15, shown
// as 159,2, and oo5 3000 keeps its text while dd5 shows 3000 / π = 954,9.
const std::vector<HostileCase> kHostile = {
    {"ooo5", "", {{"ooo5", "0,0"}, {"ddd5", "0,0"}}},
    {"ooo5", "-", {{"ooo5", "0,0"}, {"ddd5", "0,0"}}},
    {"ooo5", "0", {{"ooo5", "0,0"}, {"ddd5", "0,0"}}},
    {"ooo5", kDigits400, {{"ooo5", "3141,6"}, {"ddd5", "1000,0"}, {"l5", "500,0"}, {"gama5", "0,0"}}},
    {"ooo5", "-" + kDigits400, {{"ooo5", "0,0"}, {"ddd5", "0,0"}}},
    {"oo5", "", {{"oo5", "0,0"}, {"dd5", "0,0"}}},
    {"oo5", kDigits400, {{"oo5", "3141,6"}, {"dd5", "1000,0"}}},
    {"oo5", "3000", {{"oo5", "3000,0"}, {"dd5", "954,9"}}},  // wider than the main pipe
    {"oo5", "300", {{"oo5", "300,0"}, {"o5", "300,0"}}},     // equal ends keep their texts
    {"o5", "-5", {{"o5", "0,0"}, {"d5", "0,0"}}},
    {"o5", "-", {{"o5", "0,0"}, {"d5", "0,0"}}},
    {"o5", kDigits400, {{"o5", "3141,6"}, {"d5", "1000,0"}}},
    {"o5", "3000", {{"o5", "3000,0"}}},  // the free end wider than the main pipe
    {"l5", "", {{"l5", "159,2"}}},       // R + 0.01
    {"l5", "159,15", {{"l5", "159,2"}}},
    {"l5", "-20", {{"l5", "159,2"}}},
    {"l5", kDigits400, {{"l5", "5000,0"}}},
    {"gama5", kDigits400, {{"gama5", "59,9"}}},
    {"gama5", "-" + kDigits400, {{"gama5", "-59,9"}}},
    {"gama5", "-", {{"gama5", "0,0"}}},
    {"gama5", "", {{"gama5", "0,0"}}},
    {"raztegx5", kDigits400, {{"raztegx5", "100,0"}, {"dx5", "31,8"}}},
    {"raztegx5", "-150", {{"raztegx5", "-100,0"}, {"dx5", "-31,8"}}},
    {"raztegx5", "-", {{"raztegx5", "0,0"}, {"dx5", "0,0"}}},
    {"raztegx55", "-" + kDigits400, {{"raztegx55", "-100,0"}, {"dx55", "-31,8"}}},
    {"raztegx55", "", {{"raztegx55", "0,0"}, {"dx55", "0,0"}}},
    {"levi55", "150", {{"levi55", "100,0"}}},
    {"levi55", "-5", {{"levi55", "0,0"}}},
    {"levi55", "12,34", {{"levi55", "12,3"}}},
    {"spodnji55", kDigits400, {{"spodnji55", "100,0"}}},
    {"spodnji55", "-", {{"spodnji55", "0,0"}}},
};

TEST_F(BranchReducerWindow, HostileTypingShowsTheClampAndDevelopsFinitely) {
  selectAndDevelop();
  struct Mode {
    bool hole, frame, centred, turned;
  };
  // Each of the 5 modes runs the 31 cases. Skipped are the 7 hole-box cases in the 2 pattern
  // modes, the 3 raztegx5 cases in the 3 hole modes, and the 3 levi55 cases in the 2 framed modes:
  // 155 − 14 − 9 − 6 = 126.
  int tried = 0;
  for (const Mode m : {Mode{false, false, false, false}, Mode{false, false, false, true},
                       Mode{true, false, false, false}, Mode{true, true, true, true},
                       Mode{true, true, false, false}}) {
    // zasuk is set once per mode; setHole below never changes it.
    if (form().checked("zasuk") != m.turned) form().userToggle("zasuk", Input::Mouse);
    for (const HostileCase& c : kHostile) {
      SCOPED_TRACE(std::string(c.box) + " <" + c.typed.substr(0, 12) + "> hole " +
                   std::to_string(m.hole) + " frame " + std::to_string(m.frame));
      // Every case starts from the same state. The pattern sizes are set first, then the hole
      // boxes are zeroed in hole mode, where they can be reached, and only then is the mode under
      // test chosen.
      setHole(false, false, false);
      setBoxes({{"ooo5", "1000"}, {"oo5", "600"}, {"o5", "300"}, {"l5", "400"}, {"gama5", "20"},
                {"raztegx5", "0"}});
      setHole(true, false, false);
      setBoxes({{"raztegx55", "0"}, {"levi55", "0"}, {"spodnji55", "0"}});
      setHole(m.hole, m.frame, m.centred);
      // Boxes the user cannot reach in this mode.
      if (!form().usable(c.box)) continue;
      ++tried;
      form().userEdit(c.box, c.typed);
      form().userPress("osvezi");
      ASSERT_EQ(st().flags.parametersStale, 0);
      EXPECT_TRUE(st().outline.allFinite());
      for (const auto& [box, text] : c.shown) EXPECT_EQ(form().text(box), text) << box;
      expectNumberTexts(form());
      // Shown values develop as they are: a second refresh changes no box.
      std::vector<std::string> before;
      for (const auto& [box, text] : c.shown) before.push_back(form().text(box));
      // Appending a space edits l5 without changing its number, so the second osvezi develops
      // again from the shown texts. If any shown box moved, the clamped values would not be a
      // fixed point of the build.
      form().userEdit("l5", form().text("l5") + " ");
      form().userPress("osvezi");
      std::size_t k = 0;
      for (const auto& [box, text] : c.shown) EXPECT_EQ(form().text(box), before[k++]) << box;
    }
  }
  // Hidden: the 7 hole cases in pattern mode, the 3 stretch cases in hole mode, levi55 framed.
  EXPECT_EQ(tried, 5 * 31 - 2 * 7 - 3 * 3 - 2 * 3);
}

// Keeps only the page's text operations, in order, so a whole job compares as one list of lines.
std::vector<std::string> pageTexts(const RecordedPage& page) {
  std::vector<std::string> out;
  for (const PrintOp& t : page.texts()) out.push_back(t.text);
  return out;
}

TEST_F(BranchReducerWindow, PrintAfterTypingWithoutEnterDevelopsAndPrintsTheClampedBoxes) {
  selectAndDevelop();
  setBoxes({{"ooo5", "1000"}, {"oo5", "600"}, {"o5", "300"}, {"l5", "400"}, {"gama5", "0"},
            {"raztegx5", "0"}});
  struct Case {
    bool hole;
    std::vector<std::pair<const char*, std::string>> typed;
    std::vector<std::string> lines;
  };
  // Each case types without pressing osvezi, so Natisni must develop first and print the clamped
  // values. D= 318,3 mm is 1000 / π, Nagib= 59,9° is gama5's clamp, and Razteg d= 31,8 mm is
  // raztegx5 clamped to 100 and divided by π. In the second case, −3,14159 / π gives −1,0, and l5
  // 10 clamps to R + 0.01 = 500,0.
  const std::vector<Case> cases = {
      {false,
       {{"gama5", "80"}, {"raztegx5", "150"}},
       {"PRIKLJUČEK & REDUCIRKA", "D= 318,3 mm", "d2= 191,0 mm", "d1= 95,5 mm", "l= 400,0 mm",
        "Nagib= 59,9°", "", "Razteg d= 31,8 mm"}},
      {false,
       {{"ooo5", "5000"}, {"l5", "10"}, {"gama5", "-85"}, {"raztegx5", "-3,14159"}},
       {"PRIKLJUČEK & REDUCIRKA", "D= 1000,0 mm", "d2= 191,0 mm", "d1= 95,5 mm", "l= 500,0 mm",
        "Nagib= 0,0°", "", "Razteg d= -1,0 mm"}},
      {true,
       {{"ooo5", "1000"}, {"o5", "600"}, {"oo5", "300"}, {"l5", "400"}, {"gama5", "70"},
        {"raztegx55", "-500"}, {"levi55", "12,34"}},
       {"PRIKLJUČEK & REDUCIRKA", "D= 318,3 mm", "d2= 95,5 mm", "d1= 191,0 mm", "l= 400,0 mm",
        "Nagib= 53,8°", "", "Razteg D= -31,8 mm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[7]);
    setHole(c.hole, false, false);
    for (const auto& [box, text] : c.typed) form().userEdit(box, text);
    // The edits alone must leave the parameters stale; otherwise the print would not be the step
    // that develops them.
    ASSERT_EQ(st().flags.parametersStale, 1);
    form().userPress("Natisni");
    EXPECT_EQ(st().flags.parametersStale, 0);
    ASSERT_FALSE(printer.pages().empty());  // one job's pages
    std::vector<std::string> printed;
    for (const RecordedPage& page : printer.pages())
      for (const std::string& t : pageTexts(page)) printed.push_back(t);
    EXPECT_EQ(printed, c.lines);
    if (c.hole) {
      // The hole starts where levi55 says, in millimetres from the left.
      double left = st().outline.topEdgeX[0];
      for (int i = 0; i <= 360; ++i) left = std::min(left, st().outline.topEdgeX[i]);
      EXPECT_NEAR(left, 12.3 * 56.7, 1e-6);
      EXPECT_EQ(form().text("levi55"), "12,3");
    }
  }
}

TEST_F(BranchReducerWindow, DerivedValuesFollowTheTypingAndTheBuildClampsAfterwards) {
  selectAndDevelop();
  setBoxes({{"ooo5", "1000"}, {"oo5", "600"}, {"o5", "300"}, {"l5", "400"}, {"gama5", "0"}});
  struct Step {
    const char* box;
    const char* typed;
    const char* ll1;
    const char* ll2;
  };
  // The heights of the plane section for the slope as typed, not yet limited.
  for (const Step& s : {Step{"gama5", "20", "l1= 205,8 mm", "l2= 261,1 mm"},
                        Step{"gama5", "0", "l1= 242,6 mm", "l2= 242,6 mm"},
                        Step{"dd5", "95,5", nullptr, nullptr},
                        Step{"d5", "191", nullptr, nullptr},
                        Step{"gama5", "20", "l1= 206,2 mm", "l2= 256,2 mm"}}) {
    // l1 and l2 follow each typed slope at once, before any osvezi. Typing dd5 95,5 and d5 191
    // swaps the ends, and the circumferences follow: 95.5π ≈ 300,0 and 191π ≈ 600,0.
    form().userEdit(s.box, s.typed);
    EXPECT_EQ(form().text(s.box), s.typed);  // nothing rewritten while typing
    if (s.ll1) {
      EXPECT_EQ(form().text("ll1"), s.ll1) << s.box << " " << s.typed;
      EXPECT_EQ(form().text("ll2"), s.ll2) << s.box << " " << s.typed;
    }
  }
  EXPECT_EQ(form().text("oo5"), "300,0");  // the partners followed
  EXPECT_EQ(form().text("o5"), "600,0");
  form().userEdit("gama5", "85");
  EXPECT_EQ(form().text("gama5"), "85");
  // This is l1 for the unlimited 85. After osvezi, gama5 clamps to 53,8 and l1 must move with it.
  const std::string typedSeam = form().text("ll1");
  form().userPress("osvezi");
  EXPECT_EQ(form().text("gama5"), "53,8");
  EXPECT_NE(form().text("ll1"), typedSeam);
  // After the build the heights are those of the limited slope as the box shows it.
  form().userEdit("gama5", "53,8");
  const std::string seam = form().text("ll1"), middle = form().text("ll2");
  form().userPress("osvezi");
  EXPECT_EQ(form().text("ll1"), seam);
  EXPECT_EQ(form().text("ll2"), middle);
}

TEST_F(BranchReducerWindow, ARestartShowsEveryValueAsTheDevelopmentLeftIt) {
  selectAndDevelop();
  // Each value clamps: ooo5 5000 to 3141,6, l5 10 to 500,0, gama5 −85 to 0,0, and raztegx5
  // −3,14159 to −3,1 with dx5 −1,0. oo5 and o5 700 give 700 / π = 222,8.
  setBoxes({{"ooo5", "5000"}, {"oo5", "700"}, {"o5", "700"}, {"l5", "10"}, {"gama5", "-85"},
            {"raztegx5", "-3,14159"}});
  setHole(true, true, false);
  // Each hole box is typed in a mode where it can be reached: raztegx55 and spodnji55 framed,
  // levi55 unframed, where 150 clamps to 100,0. The window ends framed and centred.
  setBoxes({{"raztegx55", "-500"}, {"spodnji55", "12,34"}});
  setHole(true, false, false);
  setBoxes({{"levi55", "150"}});
  setHole(true, true, true);
  form().userToggle("zasuk", Input::Mouse);
  ASSERT_EQ(st().flags.parametersStale, 0);
  const char* const boxes[] = {"ooo5", "ddd5", "oo5", "dd5", "o5", "d5", "l5", "gama5",
                               "raztegx5", "dx5", "raztegx55", "dx55", "levi55", "spodnji55"};
  std::vector<std::string> shown;
  for (const char* box : boxes) shown.push_back(form().text(box));
  EXPECT_EQ(shown, (std::vector<std::string>{"3141,6", "1000,0", "700,0", "222,8", "700,0", "222,8",
                                             "500,0", "0,0", "-3,1", "-1,0", "-100,0", "-31,8",
                                             "100,0", "12,3"}));
  // After Izhod, start() runs the window again. Every box text and switch must come back exactly
  // as shown before.
  form().userPress("Izhod");

  start();
  std::size_t k = 0;
  for (const char* box : boxes) EXPECT_EQ(form().text(box), shown[k++]) << box;
  EXPECT_TRUE(form().checked("Option5"));
  EXPECT_TRUE(form().checked("zasuk"));
  EXPECT_TRUE(form().checked("Check51"));
  EXPECT_TRUE(form().checked("Check52"));
  EXPECT_TRUE(form().visible("Check52"));
  EXPECT_FALSE(form().visible("levi55"));
}

TEST_F(BranchReducerWindow, SwitchingTypesAndHoleModeLeavesNoOtherCaptions) {
  selectAndDevelop();
  setBoxes({{"ooo5", "1000"}, {"oo5", "600"}, {"o5", "300"}, {"l5", "400"}, {"gama5", "20"}});
  const std::string comment = form().text("komentar");
  ASSERT_EQ(comment,
            "Nagib stranice stožca = +/- 83,2° glede na horiz. oz. +/- 6,8° glede na os.");
  struct Other {
    const char* option;
    bool hole;
    Input how;
  };
  // Each other type is visited by mouse or keyboard, some with their own hole mode turned on. On
  // return to Option5, none of that type's panels or captions may remain.
  for (const Other o : {Other{"Option1", true, Input::Mouse}, Other{"Option1", false, Input::Keyboard},
                        Other{"Option2", false, Input::Mouse}, Other{"Option3", false, Input::Mouse},
                        Other{"Option4", true, Input::Mouse}, Other{"Option6", true, Input::Keyboard},
                        Other{"Option2", true, Input::Keyboard}}) {
    SCOPED_TRACE(std::string(o.option) + (o.hole ? " hole" : ""));
    // Hole, frame and not centred are set while still on Option5, so its hole panel is left behind
    // when switching away.
    setHole(true, true, false);  // this type's hole panel first
    form().userToggle(o.option, Input::Mouse);
    // Check2 is only toggled where it is enabled for that type, as a user could.
    if (o.hole && form().enabled("Check2")) form().userToggle("Check2", Input::Mouse);
    for (const Input how : {Input::Mouse, Input::Keyboard}) {
      form().userToggle("Option5", how);
      // After a keyboard switch the test presses osvezi before checking; the mouse switch is
      // expected to develop on its own.
      if (how == Input::Keyboard) form().userPress("osvezi");
      EXPECT_TRUE(form().visible("Frame5"));
      EXPECT_TRUE(form().visible("koment"));
      // Check2 was on when leaving, yet must be off on return: the hole mode does not survive a
      // type switch.
      EXPECT_FALSE(form().checked("Check2"));
      for (const char* panel : {"Frame11", "Frame22", "Frame44", "Frame55", "Frame66"})
        EXPECT_FALSE(form().visible(panel)) << panel;
      EXPECT_FALSE(form().visible("pomozne2"));
      EXPECT_TRUE(form().enabled("zasuk"));
      for (const char* name : kBranchReducerStretchControls) EXPECT_TRUE(form().enabled(name)) << name;
      EXPECT_EQ(form().text("komentar"), comment);
      EXPECT_EQ(form().text("Label74"), "Višina kvorele na konceh in na sredini:");
      // These are the heights for gama5 20 from setBoxes, so the captions were rebuilt from
      // Option5's own values.
      EXPECT_EQ(form().text("ll1"), "l1= 205,8 mm");
      EXPECT_EQ(form().text("ll2"), "l2= 261,1 mm");
      EXPECT_NE(form().text("Label48"), "");
      // Switching back to the other type sets up the keyboard round of the inner loop.
      form().userToggle(o.option, Input::Mouse);
    }
  }
}

}  // namespace
}  // namespace durazid
