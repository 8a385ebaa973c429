// The elbow reaches the window through its glue: the developed segment, the clamped
// boxes, the radius rows, the hole panel, the comment and the side view.

#include <cmath>
#include <string>
#include <vector>

#include "shell/main_window_fixture.h"

namespace durazid::test {
namespace {

using platform::Input;

int itemsOfColor(const platform::PictureBox& p, int color) {
  int n = 0;
  for (const auto& item : p.items())
    if (item.kind == platform::DrawItem::Kind::Line && item.color == color) ++n;
  return n;
}

TEST_F(MainWindowTest, ElbowDevelopsItsSegmentAndShowsItsComment) {
  startAndDevelop();
  form().userToggle("Option2", Input::Mouse);
  ASSERT_EQ(window->patternTypeKey(), "koleno");
  form().userEdit("o2", "500");
  form().userEdit("l2", "100");
  form().userEdit("zasukKolena2", "90");
  form().userEdit("segmenti2", "3");
  form().userEnter();
  ASSERT_EQ(st().flags.parametersStale, 0);
  ASSERT_FALSE(allZero(st().outline));
  EXPECT_EQ(form().text("gama2"), "22,5");
  // The edge segment of the default elbow: its lowest cut point 67.038 mm up, its
  // highest 132.962 mm (twips, 56.7 per mm, the bottom edge at 0 without tabs).
  double lo = INFINITY, hi = -INFINITY;
  for (int i = 20; i <= 380; ++i) {
    lo = std::min(lo, st().outline.topEdgeY[i]);
    hi = std::max(hi, st().outline.topEdgeY[i]);
  }
  EXPECT_NEAR(lo / 56.7, 67.038, 0.01);
  EXPECT_NEAR(hi / 56.7, 132.962, 0.01);
  EXPECT_EQ(form().text("ll1"), "l1= 67,0 mm");
  EXPECT_EQ(form().text("ll2"), "l2= 133,0 mm");
  EXPECT_TRUE(form().visible("r_n2"));
  EXPECT_TRUE(form().enabled("vmesni2"));
}

TEST_F(MainWindowTest, TwoSegmentElbowHidesTheRadiiAndDevelopsTheEdgeSegment) {
  startAndDevelop();
  form().userToggle("Option2", Input::Mouse);
  form().userEdit("segmenti2", "1");
  form().userEnter();
  EXPECT_EQ(form().text("segmenti2"), "2");
  EXPECT_EQ(st().elbow.elbowEdgeSegment, 1);
  EXPECT_TRUE(form().checked("robni2"));
  EXPECT_FALSE(form().enabled("vmesni2"));
  EXPECT_FALSE(form().visible("r_n2"));
  EXPECT_TRUE(st().outline.allFinite());
}

TEST_F(MainWindowTest, ElbowSideViewIsDrawnUnderTheSheetsOnlyWithIzgled) {
  startAndDevelop();
  form().userToggle("Option2", Input::Mouse);
  form().setChecked("izgled2", true);
  form().userEnter();
  ASSERT_EQ(st().flags.parametersStale, 0);
  const int n = static_cast<int>(st().elbow.elbowSegmentCount);
  ASSERT_GE(n, 2);
  // Four lines a segment in the side view's colour.
  EXPECT_EQ(itemsOfColor(window->preview(), st().colors.sideViewColorIndex), 4 * n);
  form().setChecked("izgled2", false);
  form().userEnter();
  EXPECT_EQ(itemsOfColor(window->preview(), st().colors.sideViewColorIndex), 0);
}

// A cut that needs a longer segment: the raised length is in `l2` before the window is
// let repaint, as it is shown right after the raise, ahead of the panel switch.
TEST_F(MainWindowTest, ElbowRaisedLengthIsShownBeforePendingEventsRun) {
  struct Case {
    const char* turn;
    const char* count;
    const char* length;
    bool hole;
    const char* raised;  // |c| = R tan γ for an edge segment
  };
  // R = 500 / 2π = 79.577; turn 180 with 2 segments: γ 80, c = 451.31.
  // turn 90 with 2 segments: γ 45, c = 79.58.
  const Case cases[] = {{"180", "2", "100", false, "451,3"},
                        {"90", "2", "10", false, "79,6"},
                        {"90", "2", "10", true, "79,6"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.turn) + " / " + c.count + " / " + c.length);
    startAndDevelop();
    form().userToggle("Option2", Input::Mouse);
    form().userEnter();
    if (c.hole != form().checked("Check2")) form().userToggle("Check2", Input::Mouse);
    form().userEdit("o2", "500");
    form().userEdit("zasukKolena2", c.turn);
    form().userEdit("segmenti2", c.count);
    form().userEdit("l2", c.length);
    // Typed "500" is written back as "500,0" by the build: from then on the boxes are
    // the build's.
    std::vector<std::string> seen;
    pump.hook = [&] {
      if (form().text("o2") == "500,0") seen.push_back(form().text("l2"));
    };
    form().userEnter();
    pump.hook = nullptr;
    ASSERT_EQ(st().flags.parametersStale, 0);
    EXPECT_EQ(form().text("l2"), c.raised);
    ASSERT_FALSE(seen.empty()) << "no pending events after the write-backs";
    for (const std::string& text : seen) EXPECT_EQ(text, c.raised);
  }
}

TEST_F(MainWindowTest, ElbowHoleShowsItsPanelAndDisablesTheStretch) {
  startAndDevelop();
  form().userToggle("Option2", Input::Mouse);
  form().userToggle("Check2", Input::Mouse);
  if (st().flags.parametersStale == 1) form().userEnter();
  ASSERT_TRUE(form().checked("Check2"));
  EXPECT_TRUE(form().visible("Frame22"));
  EXPECT_FALSE(form().visible("koment"));
  EXPECT_FALSE(form().enabled("raztegx2"));
  EXPECT_FALSE(allZero(st().outline));
  EXPECT_TRUE(st().outline.allFinite());
}

}  // namespace
}  // namespace durazid::test
