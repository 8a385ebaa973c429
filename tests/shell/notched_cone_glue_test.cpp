// The notched cone through the main window: what its build shows and keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "shell/main_window_fixture.h"

namespace durazid {
namespace {

using namespace durazid::test;
using platform::Input;

TEST_F(MainWindowTest, NotchedConeDevelopsItsPatternAndItsOpening) {
  startAndDevelop();
  form().userToggle("Option6", Input::Mouse);
  EXPECT_EQ(window->patternTypeKey(), "zarezanStozec");
  EXPECT_EQ(st().flags.parametersStale, 0);
  ASSERT_FALSE(allZero(st().outline));
  EXPECT_TRUE(st().outline.allFinite());
  EXPECT_EQ(form().text("Label74"), "Višina kvorele na konceh in na sredini:");
  EXPECT_EQ(form().text("ll1"), "l1= 132,0  :  101,3 mm");
  EXPECT_EQ(form().text("ll2"), "l2= 132,0  :  101,3 mm");
  EXPECT_EQ(form().text("gama6a"), "30,0");
  EXPECT_EQ(form().text("gama6b"), "-30,0");
  EXPECT_EQ(form().text("komentar").rfind("Nagib stranice stožca = +/- ", 0), 0u);
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_FALSE(form().visible("Frame66"));
  EXPECT_TRUE(form().enabled("raztegx6"));
  // The pattern's height at the seam, in the outline: 132.0 mm along the generator.
  const PatternOutline& o = st().outline;
  EXPECT_NEAR(std::hypot(o.topEdgeX[20] - o.bottomEdgeX[20], o.topEdgeY[20] - o.bottomEdgeY[20]) /
                  kTwipsPerMm, 132.0, 0.05);

  // A slope beyond the base angle is limited and shown as it is in force.
  form().userEdit("gama6a", "85");
  form().userPress("osvezi");
  EXPECT_EQ(form().text("gama6a"), "79,0");
  EXPECT_NEAR(st().notchedCone.notchedConeSlopeA, std::atan(2 * st().pi) * 180 / st().pi - 2, 1e-9);
  form().userEdit("gama6a", "30");

  // "Luknja": the opening, its sizes and its panel.
  form().userToggle("Check2", Input::Mouse);
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_TRUE(st().outline.allFinite());
  EXPECT_EQ(form().text("p61"), "navpični= 121,4 mm");
  EXPECT_EQ(form().text("p62"), "vodoravni= 95,5 mm");
  EXPECT_EQ(form().text("p63"), "zarezni= 95,5 mm");
  EXPECT_TRUE(form().visible("Frame66"));
  EXPECT_FALSE(form().visible("koment"));
  for (const char* name : {"raztegx6", "dx6", "Label6(0)", "Label6(4)"})
    EXPECT_FALSE(form().enabled(name)) << name;
  EXPECT_NEAR(st().outline.lineMark1X[30] - st().outline.lineMark1X[0], 300 / st().pi * kTwipsPerMm,
              0.01 * kTwipsPerMm);
}

}  // namespace
}  // namespace durazid
