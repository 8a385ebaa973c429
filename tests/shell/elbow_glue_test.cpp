// The elbow reaches the window through its glue: the developed segment, the clamped
// boxes, the radius rows, the hole panel, the comment and the side view.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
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


// The default elbow (o = 500, l = 100, turn 90, n = 3), typed in and developed.
void defaultElbow(platform::Form& f) {
  f.userToggle("Option2", Input::Mouse);
  f.userEdit("o2", "500");
  f.userEdit("l2", "100");
  f.userEdit("zasukKolena2", "90");
  f.userEdit("segmenti2", "3");
  f.userEnter();
}

double mm(double twips) { return twips / 56.7; }

bool showsNonFinite(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

// Each elbow option, toggled by the user, is redeveloped at once and reaches the build:
// the outline shows its effect (R = 79.577, c = 32.962, the default elbow).
TEST_F(MainWindowTest, ElbowOptionsReachTheBuildWhenToggled) {
  struct Case {
    const char* option;
    std::function<void(const MainState&, const platform::Form&)> check;
  };
  const Case cases[] = {
      {"zasuk2",  // the seam at the cut curve's mean height
       [](const MainState& st, const platform::Form&) { EXPECT_NEAR(mm(st.outline.topEdgeY[20]), 100, 1e-6); }},
      {"zasuk",  // the cut turned over: the seam at the high side
       [](const MainState& st, const platform::Form&) { EXPECT_NEAR(mm(st.outline.topEdgeY[20]), 132.962, 1e-3); }},
      {"vmesni2",  // both ends cut
       [](const MainState& st, const platform::Form&) {
         const PatternOutline& o = st.outline;
         EXPECT_NEAR(mm(o.topEdgeY[20] - o.bottomEdgeY[20]), 34.076, 1e-3);
         EXPECT_NEAR(mm(o.topEdgeY[200] - o.bottomEdgeY[200]), 165.924, 1e-3);
       }},
      {"pomozne2",  // off: the lines end at the top of the tab outline, not the grid
       [](const MainState& st, const platform::Form&) {
         const PatternOutline& o = st.outline;
         EXPECT_NEAR(mm(o.lineMiddleY[50]), 132.962, 1e-3);
         EXPECT_NEAR(mm(o.lineMark1Y[30]), 132.962, 1e-3);
       }},
      {"Check2",  // the ellipse of the cut: 2R across, 2R / cos γ along
       [](const MainState& st, const platform::Form& f) {
         const PatternOutline& o = st.outline;
         const auto [x0, x1] = std::minmax_element(o.topEdgeX.begin(), o.topEdgeX.begin() + 361);
         const auto [y0, y1] = std::minmax_element(o.topEdgeY.begin(), o.topEdgeY.begin() + 361);
         EXPECT_NEAR(mm(*x1 - *x0), 159.155, 1e-3);
         EXPECT_NEAR(mm(*y1 - *y0), 172.268, 1e-3);
         EXPECT_TRUE(f.visible("Frame22"));
       }},
      {"Check3",  // the tabs of the settings (10 mm each by default) around the pattern
       [](const MainState& st, const platform::Form&) {
         const PatternOutline& o = st.outline;
         EXPECT_NEAR(mm(o.bottomEdgeY[200]), 10, 1e-6);
         EXPECT_NEAR(mm(o.topEdgeX[20]), 10, 1e-6);
         EXPECT_NEAR(mm(o.topEdgeY[200] - o.bottomEdgeY[200]), 132.962, 1e-3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    startAndDevelop();
    window->panels().tabsDialog().form().setModalRunner([](platform::Form& f) { f.userEscape(); });
    defaultElbow(form());
    ASSERT_EQ(st().flags.parametersStale, 0);
    // Before: the plain edge segment with its long lines up to the grid's top.
    ASSERT_NEAR(mm(st().outline.topEdgeY[20]), 67.038, 1e-3);
    ASSERT_NEAR(st().outline.lineMiddleY[50], st().layout.sheetRows * st().layout.sheetHeight, 1e-6);
    const int recomputesBefore = pump.repaints;
    form().userToggle(c.option, Input::Mouse);
    EXPECT_EQ(st().flags.parametersStale, 0) << "not redeveloped";
    EXPECT_GT(pump.repaints, recomputesBefore) << "no recompute followed";
    c.check(st(), form());
  }
}

// Whatever is typed, the elbow develops to a finite outline and no box shows a
// non-finite number; the build never fails on typing.
TEST_F(MainWindowTest, ElbowHostileTypingKeepsEverythingFinite) {
  struct Mode {
    const char* name;
    const char* toggle;  // nullptr: the plain edge segment
  };
  const Mode modes[] = {{"edge", nullptr}, {"middle", "vmesni2"}, {"hole", "Check2"}};
  // The radius boxes first: a count of 2 hides them.
  const char* const boxes[] = {"r_n2", "r_s2", "r_z2", "o2", "d2", "l2", "zasukKolena2",
                               "gama2", "raztegx2", "dx2", "levi22", "spodnji22", "segmenti2"};
  const std::string huge(400, '9');
  for (const Mode& m : modes) {
    startAndDevelop();
    window->panels().tabsDialog().form().setModalRunner([](platform::Form& f) { f.userEscape(); });
    defaultElbow(form());
    form().userToggle("Check3", Input::Mouse);
    if (m.toggle) form().userToggle(m.toggle, Input::Mouse);
    int typed = 0;
    for (const char* box : boxes)
      for (const std::string& text : {std::string(""), std::string("-"), std::string("0"),
                                     std::string(","), std::string("-0"), huge, "-" + huge}) {
        SCOPED_TRACE(std::string(m.name) + " " + box + " '" + text.substr(0, 12) + "'");
        if (!form().usable(box)) continue;
        ++typed;
        form().userEdit(box, text);
        form().userEnter();
        ASSERT_EQ(st().flags.parametersStale, 0) << "the build failed";
        ASSERT_TRUE(st().outline.allFinite());
        const ElbowParameters& e = st().elbow;
        for (double v : {e.elbowCircumference, e.elbowDiameter, e.elbowSegmentLength,
                         e.elbowTurnAngle, e.elbowSegmentCount, e.elbowCutAngle, e.elbowStretch,
                         e.elbowInnerRadius, e.elbowMiddleRadius, e.elbowOuterRadius,
                         e.elbowHoleShiftX, double(e.elbowHoleShiftY), st().scratch.cutRise})
          ASSERT_TRUE(std::isfinite(v));
        for (const std::string& name : form().order())
          ASSERT_FALSE(showsNonFinite(form().text(name))) << name << ": " << form().text(name);
        const ElbowSideView& v = st().sideView;
        for (int i = 1; i <= 4 * static_cast<int>(e.elbowSegmentCount); ++i)
          ASSERT_TRUE(std::isfinite(v.elbowSideViewX[i]) && std::isfinite(v.elbowSideViewY[i]));
      }
    // The hole disables the two stretch boxes.
    EXPECT_GE(typed, 7 * 11) << m.name;
  }
}

// A half turn over two segments: the cut angle stops at 80 degrees, the turn is written
// back as 160, the length raised to R tan 80 = 451.306, and a chosen middle segment gives
// way to the edge segment, its option selected again.
TEST_F(MainWindowTest, ElbowHalfTurnOverTwoSegments) {
  startAndDevelop();
  defaultElbow(form());
  form().userToggle("vmesni2", Input::Mouse);
  ASSERT_EQ(st().elbow.elbowEdgeSegment, 0);
  form().userEdit("zasukKolena2", "180");
  form().userEdit("segmenti2", "2");
  form().userEnter();
  ASSERT_EQ(st().flags.parametersStale, 0);
  EXPECT_EQ(form().text("gama2"), "80,0");
  EXPECT_EQ(form().text("zasukKolena2"), "160,0");
  EXPECT_EQ(form().text("l2"), "451,3");
  EXPECT_EQ(st().elbow.elbowEdgeSegment, 1);
  EXPECT_TRUE(form().checked("robni2"));
  EXPECT_FALSE(form().enabled("vmesni2"));
  EXPECT_FALSE(form().visible("r_s2"));
  // The edge segment: the low side of the cut touches the bottom edge.
  EXPECT_NEAR(mm(st().outline.topEdgeY[20]), 0, 1e-6);
  const double pi = 4 * std::atan(1.0);
  EXPECT_NEAR(mm(st().outline.topEdgeY[200]), 2 * 500 / (2 * pi) * std::tan(80 * pi / 180), 1e-6);
}

}  // namespace
}  // namespace durazid::test
