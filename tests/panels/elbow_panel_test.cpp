// The elbow's comment and its six solver boxes, driven through the panels.

#include <cmath>
#include <map>

#include "panels_fixture.h"

namespace durazid::test {
namespace {

// Drives the elbow panel through its boxes and toggles, and checks what showElbowComment writes:
// the heights l1 and l2, p1 and p2, the three radii with their tolerances, and the cut rise kept
// in state.scratch. The fixture starts from a circumference of 500, length 100, a 90° turn over
// three segments and a 22.5° cut, so each test begins from known texts. Further tests follow the
// solvers among turn, segment count and cut angle, and from a typed radius back to the length, and
// hold every stored value and text finite under hostile input.
class ElbowPanel : public PanelsFixture {
 protected:
  // The stored values and the box texts are set to agree, and parametersStale is cleared, before
  // any test types.
  ElbowPanel() {
    form.setChecked("Option2", true);
    // The elbow of the built-in settings, as start-up leaves it: o 500, l 100, a turn
    // of 90 over three segments.
    ElbowParameters& e = state.elbow;
    e.elbowCircumference = 500;
    e.elbowDiameter = 500 / state.pi;
    e.elbowSegmentLength = 100;
    e.elbowTurnAngle = 90;
    e.elbowSegmentCount = 3;
    e.elbowCutAngle = 22.5;
    e.elbowEdgeSegment = 1;
    const std::map<std::string, std::string> texts = {
        {"o2", "500,0"}, {"d2", "159,2"},        {"l2", "100,0"},
        {"zasukKolena2", "90,0"}, {"segmenti2", "3"}, {"gama2", "22,5"}};
    for (const auto& [box, text] : texts) form.setText(box, text);
    state.flags.parametersStale = 0;
    reach("r_n2");
  }

  // The texts the comment writes, each set to a mark first.
  static constexpr const char* kCommentLabels[] = {"komentar", "ll1", "ll2", "p21", "p22",
                                                   "r_n2", "r_s2", "r_z2", "dr_n2", "dr_s2", "dr_z2"};
  // Marks every label the comment writes, so a later check can tell which ones a step rewrote.
  void markCommentLabels() {
    for (const char* name : kCommentLabels) form.setText(name, "mark");
  }

  // ASSERT stops at the first non-finite value; the loops that call this return on
  // HasFatalFailure.
  void expectFinite() {
    const ElbowParameters& e = state.elbow;
    for (double v : {e.elbowCircumference, e.elbowDiameter, e.elbowSegmentLength, e.elbowTurnAngle,
                     e.elbowSegmentCount, e.elbowCutAngle, e.elbowInnerRadius, e.elbowMiddleRadius,
                     e.elbowOuterRadius, state.scratch.cutRise})
      ASSERT_TRUE(std::isfinite(v));
    const std::string all = allTexts();
    EXPECT_EQ(all.find("nan"), std::string::npos);
    EXPECT_EQ(all.find("inf"), std::string::npos);
  }
};

TEST_F(ElbowPanel, CommentOfTheDefaultElbow) {
  struct Case {
    std::int16_t edge;
    const char* low;
    const char* high;
  } cases[] = {{1, "l1= 67,0 mm", "l2= 133,0 mm"}, {0, "l1= 34,1 mm", "l2= 165,9 mm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    markCommentLabels();
    form.setText("Label74", "");
    // With edge 1, r tan γ = (250 / π) tan 22.5° ≈ 32.96, so l1 = 100 - 33.0 = 67.0 and l2 =
    // 133.0. Edge 0 doubles the rise, giving 100 - 65.9 = 34.1 and 165.9.
    state.elbow.elbowEdgeSegment = c.edge;
    panels->showElbowComment();
    // p1 is the diameter 500 / π ≈ 159.2, and p2 is that over cos 22.5°, 172.3. r_s2 is the mean
    // of 50 / tan 22.5° ≈ 120.7 and 50 / sin 22.5° ≈ 130.7, which is 125.7, with half their
    // spread, about 5.0, as its tolerance.
    const std::map<std::string, std::string> shown = {
        {"komentar", ""},
        {"Label74", "Višina kvorele na konceh in na sredini:"},
        {"ll1", c.low},
        {"ll2", c.high},
        {"p21", "p1= 159,2 mm"},
        {"p22", "p2= 172,3 mm"},
        {"r_n2", "42,8"},
        {"dr_n2", "+/- 1,7"},
        {"r_s2", "125,7"},
        {"dr_s2", "+/- 5,0"},
        {"r_z2", "208,5"},
        {"dr_z2", "+/- 8,3"},
    };
    for (const auto& [name, text] : shown) EXPECT_EQ(form.text(name), text) << name;
    // The cut rise for the development, r tan(gamma), and the radii at full precision.
    EXPECT_NEAR(state.scratch.cutRise, 250 / state.pi * std::tan(state.pi / 8), 1e-12);
    EXPECT_NEAR(state.elbow.elbowMiddleRadius, 125.7, 0.05);
    EXPECT_NEAR(state.elbow.elbowMiddleRadius - state.elbow.elbowInnerRadius,
                state.elbow.elbowOuterRadius - state.elbow.elbowMiddleRadius, 1e-9);
  }
}

TEST_F(ElbowPanel, NegativeCutAngleSwapsTheHeightsAndKeepsTheRadii) {
  panels->showElbowComment();
  // The radii and tolerances are captured at +22.5° so they can be compared after the sign flips.
  const std::string radii = form.text("r_n2") + form.text("r_s2") + form.text("r_z2") +
                            form.text("dr_n2") + form.text("dr_s2") + form.text("dr_z2");
  state.elbow.elbowCutAngle = -22.5;
  panels->showElbowComment();
  // A negative cut angle makes the rise negative, which swaps 67.0 and 133.0.
  EXPECT_EQ(form.text("ll1"), "l1= 133,0 mm");
  EXPECT_EQ(form.text("ll2"), "l2= 67,0 mm");
  EXPECT_EQ(form.text("r_n2") + form.text("r_s2") + form.text("r_z2") + form.text("dr_n2") +
                form.text("dr_s2") + form.text("dr_z2"),
            radii);
  EXPECT_LT(state.scratch.cutRise, 0);
}

TEST_F(ElbowPanel, StraightElbow) {
  state.elbow.elbowCutAngle = 0;
  panels->showElbowComment();
  // With no cut, both heights equal the length and p2 equals the diameter; r_s2 shows 50000,0 and
  // every tolerance is 0.
  EXPECT_EQ(form.text("ll1"), "l1= 100,0 mm");
  EXPECT_EQ(form.text("ll2"), "l2= 100,0 mm");
  EXPECT_EQ(form.text("p22"), "p2= 159,2 mm");
  EXPECT_EQ(form.text("r_s2"), "50000,0");
  for (const char* t : {"dr_n2", "dr_s2", "dr_z2"}) EXPECT_EQ(form.text(t), "+/- 0,0") << t;
  EXPECT_EQ(state.scratch.cutRise, 0);
}

TEST_F(ElbowPanel, WhereTheCommentRuns) {
  using platform::Input;
  struct Case {
    const char* what;
    std::function<void()> act;
    bool runs;
  } cases[] = {
      {"o2", [this] { type("o2", "500"); }, true},
      {"d2", [this] { type("d2", "159,15"); }, true},
      {"l2", [this] { type("l2", "100"); }, true},
      {"gama2", [this] { type("gama2", "23"); }, true},
      {"zasukKolena2", [this] { type("zasukKolena2", "90"); }, true},
      {"segmenti2", [this] { type("segmenti2", "4"); }, true},
      {"vmesni2", [this] { form.userToggle("vmesni2", Input::Mouse); }, true},
      {"zasuk", [this] { form.userToggle("zasuk", Input::Mouse); }, true},
      {"raztegx2", [this] { type("raztegx2", "5"); }, false},
      {"dx2", [this] { type("dx2", "5"); }, false},
      {"levi22", [this] { type("levi22", "5"); }, false},
      {"spodnji22", [this] { type("spodnji22", "5"); }, false},
      {"Option2", [this] {
         // Option1 is selected first, so the user toggle really reselects Option2.
         form.setChecked("Option1", true);
         form.userToggle("Option2", Input::Mouse);
       }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    markCommentLabels();
    c.act();
    // Only the rows marked true may replace the marks; the stretch and shift boxes and the
    // reselection of Option2 leave them.
    EXPECT_EQ(form.text("ll1") != "mark", c.runs);
    EXPECT_EQ(form.text("p22") != "mark", c.runs);
    EXPECT_EQ(form.text("dr_s2") != "mark", c.runs);
  }
}

TEST_F(ElbowPanel, SegmentKindShowsItsHeightsBeforeTheRefresh) {
  std::string atRefresh;
  // The hook reads ll1 at the moment of the refresh, which proves the comment ran before it.
  cycle.onRefresh = [&] { atRefresh = form.text("ll1"); };
  form.userToggle("vmesni2", platform::Input::Mouse);
  // vmesni2 sets the edge segment to 0, whose l1 is 34,1; robni2 brings back 67,0.
  EXPECT_EQ(state.elbow.elbowEdgeSegment, 0);
  EXPECT_EQ(atRefresh, "l1= 34,1 mm");
  form.userToggle("robni2", platform::Input::Mouse);
  EXPECT_EQ(atRefresh, "l1= 67,0 mm");
}

TEST_F(ElbowPanel, TurnAndSelectedTypeCommentsTogether) {
  // "zasuk 0°/180°" runs the elbow's comment before it refreshes.
  std::string atRefresh;
  cycle.onRefresh = [&] { atRefresh = form.text("ll2"); };
  form.setText("ll2", "");
  form.userToggle("zasuk", platform::Input::Mouse);
  EXPECT_EQ(atRefresh, "l2= 133,0 mm");
  // Only one refresh happens, with the elbow's heights already written.
  EXPECT_EQ(cycle.count("refreshPicture"), 1);
}

TEST_F(ElbowPanel, TurnSolvers) {
  struct Case {
    double turn, count, cutAngle;  // stored before
    const char* box;
    const char* typed;
    std::map<std::string, std::string> boxes;  // texts after
    double turnAfter, countAfter, cutAngleAfter;
  } cases[] = {
      {90, 3, 22.5, "segmenti2", "4", {{"gama2", "15,0"}, {"zasukKolena2", "90,0"}}, 90, 4, 15},
      {90, 3, 22.5, "segmenti2", "25", {{"gama2", "1,9"}, {"zasukKolena2", "90,0"}}, 90, 25, 1.875},
      {90, 3, 22.5, "segmenti2", "2", {{"gama2", "45,0"}, {"zasukKolena2", "90,0"}}, 90, 2, 45},
      // Below 2 the cut angle stays; only the turn is written again.
      {90, 3, 22.5, "segmenti2", "1", {{"gama2", "keep"}, {"zasukKolena2", "90,0"}}, 90, 1, 22.5},
      {90, 3, 22.5, "segmenti2", "", {{"gama2", "keep"}, {"zasukKolena2", "90,0"}}, 90, 0, 22.5},
      {90, 3, 22.5, "segmenti2", "-9", {{"gama2", "keep"}, {"zasukKolena2", "90,0"}}, 90, -9, 22.5},
      {90, 1, 22.5, "gama2", "30", {{"segmenti2", "2"}, {"zasukKolena2", "60,0"}}, 60, 2, 30},
      {90, 3, 22.5, "gama2", "30", {{"segmenti2", "keep"}, {"zasukKolena2", "120,0"}}, 120, 3, 30},
      {90, 3, 22.5, "gama2", "-11", {{"segmenti2", "keep"}, {"zasukKolena2", "-44,0"}}, -44, 3, -11},
      {90, 3, 22.5, "gama2", "", {{"segmenti2", "keep"}, {"zasukKolena2", "0,0"}}, 0, 3, 0},
      {90, 3, 22.5, "zasukKolena2", "120", {{"segmenti2", "keep"}, {"gama2", "30,0"}}, 120, 3, 30},
      {90, 0, 22.5, "zasukKolena2", "90", {{"segmenti2", "2"}, {"gama2", "45,0"}}, 90, 2, 45},
      {90, 5, 11.25, "zasukKolena2", "-180", {{"segmenti2", "keep"}, {"gama2", "-22,5"}}, -180, 5,
       -22.5},
  };
  // The cut angle is turn / (2 (n - 1)): with 4 segments 90 / 6 = 15, and with 25 segments 90 / 48
  // = 1.875. Typing the cut angle gives turn = 2 (n - 1) γ, so 30 × 4 = 120, with n raised to 2
  // when it was below 2. Typing the turn solves γ the same way; a typed count below 2 leaves γ.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " <- \"" + c.typed + "\"");
    state.elbow.elbowTurnAngle = c.turn;
    state.elbow.elbowSegmentCount = c.count;
    state.elbow.elbowCutAngle = c.cutAngle;
    // Boxes that should be rewritten start as "keep", so a row that expects "keep" proves the box
    // was left alone.
    for (const auto& [box, text] : c.boxes) form.setText(box, "keep");
    // The box is set to "x" first, so the typed text is always an edit.
    form.setText(c.box, "x");
    form.setText("ll1", "mark");
    type(c.box, c.typed);
    for (const auto& [box, text] : c.boxes) EXPECT_EQ(form.text(box), text) << box;
    EXPECT_EQ(form.text(c.box), c.typed);  // the typed box keeps its text
    EXPECT_NEAR(state.elbow.elbowTurnAngle, c.turnAfter, 1e-9);
    EXPECT_EQ(state.elbow.elbowSegmentCount, c.countAfter);
    EXPECT_NEAR(state.elbow.elbowCutAngle, c.cutAngleAfter, 1e-9);
    EXPECT_NE(form.text("ll1"), "mark");  // the comment followed
    // Heights from the new cut angle: l -/+ r tan(gamma).
    EXPECT_EQ(form.text("ll1"),
              "l1= " + format1(100 - 250 / state.pi * std::tan(c.cutAngleAfter * state.pi / 180)) +
                  " mm");
  }
}

TEST_F(ElbowPanel, RadiusBoxGivesTheLengthAndTheOtherTwo) {
  struct Case {
    double o;  // the pipe; its diameter box shows o / pi
    const char* box;
    const char* typed;
    std::map<std::string, std::string> boxes;
    double length;  // exact for a clamp, else within 0.05
  } cases[] = {
      {500, "r_s2", "125,7", {{"l2", "100,0"}, {"r_n2", "42,8"}, {"r_z2", "208,6"}}, 100},
      {500, "r_n2", "42,8", {{"l2", "100,0"}, {"r_s2", "125,7"}, {"r_z2", "208,5"}}, 100},
      {500, "r_z2", "208,5", {{"l2", "100,0"}, {"r_n2", "42,8"}, {"r_s2", "125,6"}}, 100},
      {500, "r_s2", "251,4", {{"l2", "200,0"}, {"r_n2", "168,5"}, {"r_z2", "334,3"}}, 200},
      // Lower clamp: a small outside radius of a thick pipe needs l = -123.9.
      {1000, "r_z2", "10", {{"l2", "1,0"}, {"r_n2", "-164,5"}, {"r_s2", "1,3"}}, 1},
      {500, "r_s2", "0", {{"l2", "1,0"}}, 1},
      {500, "r_n2", "-100", {{"l2", "1,0"}}, 1},
      {500, "r_s2", "99999999", {{"l2", "5000,0"}, {"r_n2", "6201,3"}}, 5000},
  };
  // A typed radius fixes the length: the axis radius is the mean of l / 2 tan γ and l / 2 sin γ,
  // so r_s2 125,7 gives l 100 and 251,4 gives 200. The length is clamped to the range 1 to 5000.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " <- " + c.typed);
    state.elbow.elbowCircumference = c.o;
    state.elbow.elbowDiameter = c.o / state.pi;
    // d2 shows o / π, so the box agrees with the stored diameter.
    form.setText("d2", format1(c.o / state.pi));
    state.elbow.elbowCutAngle = 22.5;
    form.setText("ll1", "mark");
    form.setText(c.box, "x");
    type(c.box, c.typed);
    for (const auto& [box, text] : c.boxes) EXPECT_EQ(form.text(box), text) << box;
    EXPECT_EQ(form.text(c.box), c.typed);
    EXPECT_NEAR(state.elbow.elbowSegmentLength, c.length, 0.05);
    std::string typed = c.typed;
    // The typed text, read with the comma mark, must be stored exactly as that radius.
    const double radius = parseDecimalComma(typed);
    const ElbowParameters& e = state.elbow;
    const std::string name = c.box;
    EXPECT_EQ(name == "r_n2" ? e.elbowInnerRadius
              : name == "r_s2" ? e.elbowMiddleRadius
                               : e.elbowOuterRadius,
              radius);
    // The diameter stays as stored, in step with the circumference.
    EXPECT_EQ(e.elbowDiameter, c.o / state.pi);
    // Rows clamped to 1 or 5000 are left out of the offset check.
    if (c.length > 1 && c.length < 5000) {
      // Inside and outside lie the same distance (c + 1) d / 4c from the axis radius.
      const double cg = std::cos(state.pi / 8);
      EXPECT_NEAR(e.elbowMiddleRadius - e.elbowInnerRadius, (cg + 1) * e.elbowDiameter / 4 / cg, 1e-9);
      EXPECT_NEAR(e.elbowOuterRadius - e.elbowMiddleRadius, (cg + 1) * e.elbowDiameter / 4 / cg, 1e-9);
    }
    // The tolerances follow the new length: the axis radius spans l / 2 tan g .. l / 2 sin g.
    const double l = e.elbowSegmentLength;
    // With l = 100 this gives (130.66 - 120.71) / 2 ≈ 4.97, shown as 5,0; above 99.9 the text
    // drops its decimal.
    const double t = (l / 2 / std::sin(state.pi / 8) - l / 2 / std::tan(state.pi / 8)) / 2;
    EXPECT_EQ(form.text("dr_s2"), "+/- " + (t > 99.9 ? format0(t) : format1(t)));
    // The radius solvers leave the heights to the next comment.
    EXPECT_EQ(form.text("ll1"), "mark");
  }
}

TEST_F(ElbowPanel, RadiusSolversUseTheStoredCutAngle) {
  // 90 over 25 segments is 1.875 degrees; gama2 shows "1,9".
  type("segmenti2", "25");
  ASSERT_EQ(form.text("gama2"), "1,9");
  ASSERT_EQ(state.elbow.elbowCutAngle, 1.875);
  for (const char* box : {"r_n2", "r_s2", "r_z2"}) {
    SCOPED_TRACE(box);
    type(box, "1000");
    // The comment computes the radius back from the stored length.
    panels->showElbowComment();
    EXPECT_EQ(form.text(box), "1000,0");
    type(box, "1");  // so that the next one is a change
  }
}

TEST_F(ElbowPanel, RadiusAt180DegreesLeavesEverything) {
  // At a 180° cut the radius solvers must change neither the length nor l2, whatever text is
  // typed.
  type("gama2", "180");
  const std::string l2 = form.text("l2");
  const double length = state.elbow.elbowSegmentLength;
  for (const char* box : {"r_n2", "r_s2", "r_z2"})
    for (const char* text : {"0", "", "5", "-5", "99999999999"}) {
      SCOPED_TRACE(std::string(box) + " <- " + text);
      form.setText(box, "x");
      type(box, text);
      EXPECT_EQ(form.text("l2"), l2);
      EXPECT_EQ(state.elbow.elbowSegmentLength, length);
      expectFinite();
    }
  // -180 and 540 are the same cut.
  for (const char* angle : {"-180", "540"}) {
    type("gama2", angle);
    type("r_s2", "77");
    EXPECT_EQ(state.elbow.elbowSegmentLength, length) << angle;
  }
}

TEST_F(ElbowPanel, HostileTextsKeepEveryValueFinite) {
  const char* boxes[] = {"o2", "d2", "l2", "gama2", "zasukKolena2", "segmenti2", "r_n2", "r_s2",
                         "r_z2"};
  const char* texts[] = {"0",      "-",        "-5",   "",     "abc",  ",",     "99999999999999",
                         "-9999999999999999", "180", "-180", "90",  "-90",   "540",
                         "1",      "2",        "0,0001", "1e308", "99999999999999999999999999999"};
  // Two rounds are run, so in the second round each box also meets the texts the first round left
  // in the other boxes.
  for (int round = 0; round < 2; ++round)
    for (const char* text : texts)
      for (const char* box : boxes) {
        SCOPED_TRACE(std::string(box) + " <- \"" + text + "\"");
        // The box is set to "x" first, so every typed text, even one already shown, is an edit.
        form.setText(box, "x");
        type(box, text);
        expectFinite();
        if (::testing::Test::HasFatalFailure()) return;
      }
  // A box that the program filled with a long number can be edited at that length:
  // values beyond the range of a double read as the largest one.
  const std::string nines(400, '9');
  // Both texts keep the box's length of 400 characters and differ from the 400 nines in their last
  // digit, the second also by a leading sign.
  for (const std::string& text : {nines.substr(1) + "8", "-" + nines.substr(2) + "8"})
    for (int round = 0; round < 2; ++round)
      for (const char* box : boxes) {
        SCOPED_TRACE(std::string(box) + " <- " + text.substr(0, 3) + "...");
        form.setText(box, nines);
        type(box, text);
        // The box keeps the long text exactly as typed.
        ASSERT_EQ(form.text(box), text);
        expectFinite();
        if (::testing::Test::HasFatalFailure()) return;
      }
}

TEST_F(ElbowPanel, AbsurdStoredValuesGiveAFiniteComment) {
  const double huge[] = {1e308, -1e308, 1e-308, 0, -0.0};
  // Extreme values are stored directly, bypassing the boxes: huge, tiny and both zeros, with the
  // length set to their negative.
  for (double o : huge)
    for (double g : {90.0, 1e308, -1e308, 180.0, 0.0}) {
      SCOPED_TRACE(std::to_string(o) + " " + std::to_string(g));
      state.elbow.elbowCircumference = o;
      state.elbow.elbowDiameter = o;
      state.elbow.elbowSegmentLength = -o;
      state.elbow.elbowCutAngle = g;
      state.elbow.elbowEdgeSegment = 0;
      panels->showElbowComment();
      expectFinite();
    }
}

}  // namespace
}  // namespace durazid::test
