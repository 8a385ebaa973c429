// The branch with reducer in the main window: what its build writes back, switches and
// shows, and that a failed build leaves everything as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "geometry/branch_reducer.h"
#include "model/numbers.h"
#include "shell/main_window.h"
#include "shell/main_window_fixture.h"

namespace durazid {
namespace {

using namespace durazid::test;
using platform::Input;

// Each test first selects the branch with reducer on a freshly developed main window, then drives
// the form through user edits, toggles and presses.
class BranchReducerGlue : public MainWindowTest {
 protected:
  // The type key check stops the test at once if Option5 landed on another pattern type, since
  // every later expectation reads this type's boxes and outline.
  void selectAndDevelop() {
    startAndDevelop();
    form().userToggle("Option5", Input::Mouse);  // switches and refreshes
    ASSERT_EQ(window->patternTypeKey(), "prikljucekReducirka");
  }
  // An edit alone does not develop the pattern. Pressing osvezi builds it and writes the clamped
  // values back into the boxes, so each step here is one developed state.
  void typeAndRefresh(const char* box, const char* text) {
    form().userEdit(box, text);
    form().userPress("osvezi");
  }
};

TEST_F(BranchReducerGlue, DevelopsWritesBackAndComments) {
  selectAndDevelop();
  // Zero means the outline was built from the boxes exactly as they stand.
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_FALSE(allZero(st().outline));
  EXPECT_TRUE(st().outline.allFinite());
  // The pattern layout: seams at 20 and 380, the cut edge over the free end.
  EXPECT_GT(st().outline.topEdgeX[380], st().outline.topEdgeX[20]);
  EXPECT_GT(st().outline.topEdgeY[200], st().outline.bottomEdgeY[200]);
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_FALSE(form().visible("Frame55"));
  EXPECT_EQ(form().text("Label74"), "Višina kvorele na konceh in na sredini:");
  EXPECT_EQ(form().text("komentar").rfind("Nagib stranice stožca = +/- ", 0), 0u);
  EXPECT_EQ(form().text("ll1").rfind("l1= ", 0), 0u);

  // 5000 is past the upper limit. ooo5 is written back as 1000 × π = 3141,6, and ddd5 shows the
  // diameter 1000,0.
  typeAndRefresh("ooo5", "5000");
  EXPECT_EQ(form().text("ooo5"), "3141,6");
  EXPECT_EQ(form().text("ddd5"), "1000,0");
  EXPECT_EQ(form().text("l5"), "500,0");  // R + 0.01, shown with one decimal
  EXPECT_EQ(form().text("gama5"), "0,0");  // the free end just clears the main pipe
  EXPECT_EQ(st().flags.parametersStale, 0);

  typeAndRefresh("ooo5", "1000");
  typeAndRefresh("oo5", "600");
  typeAndRefresh("o5", "300");
  typeAndRefresh("l5", "400");
  typeAndRefresh("gama5", "80");
  // 80 exceeds what ooo5 1000, oo5 600, o5 300 and l5 400 allow, so the build writes back the
  // clamped 59,9.
  EXPECT_EQ(form().text("gama5"), "59,9");
  typeAndRefresh("gama5", "20");
  // 150 clamps to 100,0, and dx5 shows 100 / π = 31,8.
  typeAndRefresh("raztegx5", "150");
  EXPECT_EQ(form().text("raztegx5"), "100,0");
  EXPECT_EQ(form().text("dx5"), "31,8");
  typeAndRefresh("raztegx5", "0");
  EXPECT_EQ(form().text("ll1"), "l1= 205,8 mm");
  EXPECT_EQ(form().text("ll2"), "l2= 261,1 mm");
  EXPECT_EQ(form().text("komentar"),
            "Nagib stranice stožca = +/- 83,2° glede na horiz. oz. +/- 6,8° glede na os.");

  // "zasuk 0°/180°": the developments take −γ, the box keeps 20, the heights swap.
  const PatternOutline plain = st().outline;
  form().userToggle("zasuk", Input::Mouse);
  EXPECT_EQ(form().text("gama5"), "20,0");
  const PatternOutline& turned = st().outline;
  // theta is o5's 300 over the slant hypot(400, 300 / 2π = 47.75) = 402.8, about 0.745. psi gives
  // each point its share of that angle about the middle point 200; for example, i = 20 gives −180
  // × 0.745 / 360 ≈ −0.372. The edge-to-edge distance is read in that tilted direction and divided
  // by the 56.7 outline units per millimetre.
  const double theta = 300 / std::hypot(400, 300 / 2 / st().pi);
  auto height = [&](const PatternOutline& o, int i) {
    const double psi = (i - 200) * theta / 360;
    return ((o.topEdgeX[i] - o.bottomEdgeX[i]) * std::sin(psi) +
            (o.topEdgeY[i] - o.bottomEdgeY[i]) * std::cos(psi)) / 56.7;
  };
  // 205.824 is the seam height shown as l1= 205,8 mm. After the turn, the seam and middle heights
  // trade places to 1e-9.
  EXPECT_NEAR(height(plain, 20), 205.824, 1e-3);
  EXPECT_NEAR(height(turned, 20), height(plain, 200), 1e-9);
  EXPECT_NEAR(height(turned, 200), height(plain, 20), 1e-9);
  EXPECT_EQ(form().text("ll1"), "l1= 261,1 mm");
  EXPECT_EQ(form().text("ll2"), "l2= 205,8 mm");
}

TEST_F(BranchReducerGlue, HoleModeSwitchesThePanelsAndTheLayout) {
  selectAndDevelop();
  form().userToggle("Check2", Input::Mouse);
  ASSERT_TRUE(form().checked("Check2"));
  EXPECT_TRUE(form().visible("Frame55"));
  EXPECT_FALSE(form().visible("koment"));
  for (const char* name : kBranchReducerStretchControls) EXPECT_FALSE(form().enabled(name)) << name;
  const PatternOutline& o = st().outline;
  // The hole's outline ends where it began: point 360 returns to point 0, and points past 360 add
  // nothing, with 400 equal to 360.
  EXPECT_NEAR(o.topEdgeX[360], o.topEdgeX[0], 1e-7);
  EXPECT_EQ(o.topEdgeX[400], o.topEdgeX[360]);

  // "Okvir" on: the frame round the whole circumference of the main pipe.
  const bool framed = form().checked("Check51");
  // A toggle flips the box, so it is only pressed when the frame is off, and the assertion then
  // holds either way.
  if (!framed) form().userToggle("Check51", Input::Mouse);
  ASSERT_TRUE(form().checked("Check51"));
  std::string circumference = form().text("ooo5");
  // ooo5 shows the main pipe's circumference in millimetres with a decimal comma. Times 56.7, it
  // is the frame's full width, which the bottom edge reaches at its middle point 200.
  const double W = parseDecimalComma(circumference) * 56.7;
  EXPECT_NEAR(o.bottomEdgeX[200], W, 1e-6);
  EXPECT_TRUE(form().visible("Check52"));
  EXPECT_FALSE(form().visible("levi55"));
  form().userToggle("Check51", Input::Mouse);
  ASSERT_FALSE(form().checked("Check51"));
  // o is a reference into the state, so it already reads the outline rebuilt by the toggle, as it
  // does again after Check2 below.
  EXPECT_EQ(o.bottomEdgeX[200], o.topEdgeX[0]);

  form().userToggle("Check2", Input::Mouse);
  EXPECT_FALSE(form().visible("Frame55"));
  EXPECT_TRUE(form().visible("koment"));
  for (const char* name : kBranchReducerStretchControls) EXPECT_TRUE(form().enabled(name)) << name;
  EXPECT_GT(o.topEdgeX[380], o.topEdgeX[20]);
}

TEST_F(BranchReducerGlue, FailedBuildChangesNothing) {
  selectAndDevelop();
  form().userEdit("ooo5", "5000");
  const PatternOutline before = st().outline;
  const BranchReducerParameters stored = st().branchReducer;
  // A NaN π makes the build fail, so everything the last good build wrote must stay the same byte
  // for byte.
  st().pi = std::nan("");
  form().userPress("osvezi");
  EXPECT_EQ(std::memcmp(&st().outline, &before, sizeof before), 0);
  EXPECT_EQ(form().text("ooo5"), "5000");  // not written back
  EXPECT_EQ(std::memcmp(&st().branchReducer, &stored, sizeof stored), 0);
  // The flag stays set because the ooo5 edit was never developed.
  EXPECT_EQ(st().flags.parametersStale, 1);
  EXPECT_EQ(form().text("Label48"), "Kvorele ni bilo mogoče izračunati.");
  EXPECT_FALSE(window->busy());
}

}  // namespace
}  // namespace durazid
