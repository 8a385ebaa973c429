// The branch with reducer's comment: the mantle's inclination from the cone's two ends
// and its length, and the heights at the seam and in the middle, which must be those of
// the developed pattern.

#include <cmath>
#include <string>

#include "geometry/branch_reducer.h"
#include "panels/branch_reducer_values.h"
#include "panels_fixture.h"
#include "support/decimal_mark.h"

namespace durazid::test {
namespace {

// Checks the branch reducer's comment in two ways: against a table of boxes and the texts they
// must show, and across a sweep of shapes against heights measured on the developed pattern that
// buildBranchReducer builds. Further tests hold that clamping changes only the returned parameters
// and that extreme slopes never print a non-number. Through the panel fixture, they also hold that
// every dimension box, the type selection and the turn rewrite the comment from the diameter
// boxes. The value tests run under a comma decimal mark, so expected numbers read like "83,2".
const double kPi = 4 * std::atan(1.0);
constexpr double kT = 56.7;

// Builds the full comment line expected for two angles that are already formatted with the comma
// mark.
std::string inclination(const char* fromHorizontal, const char* fromAxis) {
  return std::string("Nagib stranice stožca = +/- ") + fromHorizontal +
         "° glede na horiz. oz. +/- " + fromAxis + "° glede na os.";
}

// Nine decimals carry a circumference into a box with an error far below the 1e-4 tolerance the
// heights are checked against.
std::string text(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9f", v);
  return buf;
}

// The pattern's heights over its free end at edge index 20 and 200, along the sector's
// radial lines, from the development itself.
void developedHeights(double O, double o2, double o1, double l, double slope, bool turned,
                      double& seam, double& middle) {
  BranchReducerInput in;
  // The build takes circumferences, not diameters, followed by four zeros for its remaining boxes.
  in.boxes = {text(O), text(o2), text(o1), text(l), text(slope), "0", "0", "0", "0"};
  in.options.turned = turned;
  PatternOutline out;
  const BranchReducerResult r = buildBranchReducer(in, out);
  const BranchReducerParameters& p = r.parameters;
  // d is the difference of the two end circumferences; together with the length it fixes the
  // sector of the development.
  const double d = p.branchReducerCircumference2 - p.branchReducerCircumference1;
  // The hypot of the length and the radius difference d / 2π is the mantle's slant length, so
  // theta is the arc difference over the slant: the sector's angle in radians.
  const double theta = d / std::hypot(p.branchReducerLength, d / 2 / kPi);
  auto height = [&](int i) {
    // Index 200 gives psi 0. Index 20 gives (20 - 200) θ / 360 = -θ/2, the radial line half the
    // sector away from the middle.
    const double psi = (i - 200) * theta / 360;
    // The top-minus-bottom vector is projected onto that radial direction and divided by kT, so at
    // psi 0 only the y difference counts.
    return ((out.topEdgeX[i] - out.bottomEdgeX[i]) * std::sin(psi) +
            (out.topEdgeY[i] - out.bottomEdgeY[i]) * std::cos(psi)) / kT;
  };
  seam = height(20);
  middle = height(200);
}

class BranchReducerValues : public ::testing::Test {
 protected:
  // Held for the fixture's lifetime, so every number formatted in these tests uses a comma.
  durazid::test::ScopedDecimalMark comma_{','};
};

TEST_F(BranchReducerValues, TableOfTheBoxesAsShown) {
  struct Case {
    double D, d2, d1, l, slope;
    bool turned;
    const char *fromHorizontal, *fromAxis, *ll1, *ll2;
  } cases[] = {
      {318.3, 191.0, 95.5, 400, 20, false, "83,2", "6,8", "l1= 205,8 mm", "l2= 261,1 mm"},
      {318.3, 191.0, 95.5, 400, 20, true, "83,2", "6,8", "l1= 261,1 mm", "l2= 205,8 mm"},
      {318.3, 191.0, 95.5, 400, 0, false, "83,2", "6,8", "l1= 242,6 mm", "l2= 242,6 mm"},
      {318.3, 95.5, 191.0, 400, 20, false, "83,2", "6,8", "l1= 206,2 mm", "l2= 256,2 mm"},
      {318.3, 95.5, 191.0, 400, 20, true, "83,2", "6,8", "l1= 256,2 mm", "l2= 206,2 mm"},
      {300, 200, 200, 400, 0, false, "90,0", "0,0", "l1= 250,0 mm", "l2= 250,0 mm"},
  };
  // Turning swaps l1 and l2, and slope 0 gives equal heights. The inclination is the same for
  // either order of the ends: atan((191 - 95.5) / 2 / 400) ≈ 6.8° from the axis, and 90 - 6.8 =
  // 83.2 from the horizontal.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.d2 << " " << c.d1 << " " << c.slope << " " << c.turned);
    const BranchReducerComment r =
        branchReducerComment({}, c.D, c.d2, c.d1, c.l, c.slope, c.turned, kPi);
    EXPECT_EQ(r.comment, inclination(c.fromHorizontal, c.fromAxis));
    EXPECT_EQ(r.seamText, c.ll1);
    EXPECT_EQ(r.middleText, c.ll2);
    EXPECT_TRUE(r.heightsFound);
    // The stored values are circumferences, π times the diameters, while the slope is kept as a
    // float.
    EXPECT_DOUBLE_EQ(r.parameters.branchReducerMainCircumference, kPi * c.D);
    EXPECT_DOUBLE_EQ(r.parameters.branchReducerCircumference1, kPi * c.d1);
    EXPECT_EQ(r.parameters.branchReducerLength, c.l);
    EXPECT_EQ(r.parameters.branchReducerSlope, static_cast<float>(c.slope));
  }
}

TEST_F(BranchReducerValues, HeightsAreThoseOfTheDevelopedPattern) {
  struct Case {
    double O, o2, o1, l, slope;
  } cases[] = {{1000, 600, 300, 400, 0},   {1000, 600, 300, 400, 20},  {1000, 300, 600, 400, 20},
               {1000, 600, 300, 400, -35}, {1000, 300, 600, 400, -40}, {2500, 900, 100, 1700, 55},
               {400, 380, 1200, 300, 12},  {1000, 600, 0, 400, 30},    {1000, 300, 300, 400, 10}};
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.o2 << " " << c.o1 << " " << c.slope << " " << turned);
      double seam, middle;
      developedHeights(c.O, c.o2, c.o1, c.l, c.slope, turned, seam, middle);
      // The development receives the circumferences O, o2, o1, and the comment receives the
      // diameters O / π.
      const BranchReducerComment r = branchReducerComment(
          {}, c.O / kPi, c.o2 / kPi, c.o1 / kPi, c.l, c.slope, turned, kPi);
      // The equal ends are parted in the circumference by the build, in the diameter here.
      const double tolerance = c.o1 == c.o2 ? 0.01 : c.o1 == 0 ? 0.0011 : 1e-4;
      // When turned, the comment's height fields are swapped against the development's seam and
      // middle, while its texts below keep the development's order.
      EXPECT_NEAR(turned ? r.middleHeight : r.seamHeight, seam, tolerance);
      EXPECT_NEAR(turned ? r.seamHeight : r.middleHeight, middle, tolerance);
      EXPECT_EQ(r.seamText, "l1= " + format1(seam) + " mm");
      EXPECT_EQ(r.middleText, "l2= " + format1(middle) + " mm");
      // From the one-decimal diameters the boxes show, within a twentieth of a millimetre.
      const BranchReducerComment shown = branchReducerComment(
          {}, roundDecimals(c.O / kPi, 1), roundDecimals(c.o2 / kPi, 1),
          roundDecimals(c.o1 / kPi, 1), c.l, c.slope, turned, kPi);
      EXPECT_NEAR(turned ? shown.middleHeight : shown.seamHeight, seam, 0.05);
      EXPECT_NEAR(turned ? shown.seamHeight : shown.middleHeight, middle, 0.05);
    }
  }
}

TEST_F(BranchReducerValues, ClampsStayLocal) {
  struct Case {
    double D, d2, d1, l;
    double O, o2, o1, length;
  } cases[] = {
      {-5, 100, 50, 400, 0, 100 * kPi, 50 * kPi, 400},
      {300, 0, 50, 400, 300 * kPi, 0.01 * kPi, 50 * kPi, 400},
      {300, 100, -3, 400, 300 * kPi, 100 * kPi, 0, 400},
      {300, 100, 100, 400, 300 * kPi, 100.01 * kPi, 100 * kPi, 400},
      {300, 100, 50, 150, 300 * kPi, 100 * kPi, 50 * kPi, 150.01},   // l = R: too short
      {300, 100, 50, 100, 300 * kPi, 100 * kPi, 50 * kPi, 150.01},
      {300, 100, 50, 6000, 300 * kPi, 100 * kPi, 50 * kPi, 5000},
      {0, 100, 50, 0, 0, 100 * kPi, 50 * kPi, 0.01},
  };
  // Each row pairs raw inputs with the stored values they clamp to. A negative main diameter gives
  // 0, a zero second diameter gives 0.01, equal ends 100 become 100.01 and 100, and a negative
  // first diameter gives 0. The length is held between the main radius plus 0.01 and 5000: D 300
  // gives 150.01, and D 0 gives 0.01.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.D << " " << c.d2 << " " << c.d1 << " " << c.l);
    // Stretch and hole shift do not enter the comment and must come back exactly as they were
    // passed in.
    BranchReducerParameters before;
    before.branchReducerStretch = 7;
    before.branchReducerHoleShiftX = 8;
    const BranchReducerComment r = branchReducerComment(before, c.D, c.d2, c.d1, c.l, 10, false, kPi);
    EXPECT_NEAR(r.parameters.branchReducerMainCircumference, c.O, 1e-9);
    EXPECT_NEAR(r.parameters.branchReducerCircumference2, c.o2, 1e-9);
    EXPECT_NEAR(r.parameters.branchReducerCircumference1, c.o1, 1e-9);
    EXPECT_NEAR(r.parameters.branchReducerLength, c.length, 1e-9);
    EXPECT_EQ(r.parameters.branchReducerStretch, 7);
    EXPECT_EQ(r.parameters.branchReducerHoleShiftX, 8);
  }
}

TEST_F(BranchReducerValues, SlopesBeyondTheLimitsGiveFiniteTextsOnly) {
  // Slopes at and past a right angle, and values near the limits of a double, must still give a
  // finite stored slope and texts free of inf and nan.
  for (double slope : {80.0, 83.2, 89.99, 90.0, -90.0, 180.0, 270.0, 1e20, -1e300, 1e300}) {
    SCOPED_TRACE(slope);
    for (bool inverted : {false, true}) {
      const BranchReducerComment r = branchReducerComment(
          {}, 318.3, inverted ? 95.5 : 191.0, inverted ? 191.0 : 95.5, 400, slope, false, kPi);
      EXPECT_TRUE(std::isfinite(r.parameters.branchReducerSlope));
      for (const std::string& t : {r.seamText, r.middleText, r.comment}) {
        EXPECT_EQ(t.find("inf"), std::string::npos) << t;
        EXPECT_EQ(t.find("nan"), std::string::npos) << t;
      }
      if (r.heightsFound) {
        EXPECT_TRUE(std::isfinite(r.seamHeight));
        EXPECT_TRUE(std::isfinite(r.middleHeight));
      } else {
        // When no heights are found, the texts carry only their labels.
        EXPECT_EQ(r.seamText, "l1=");
        EXPECT_EQ(r.middleText, "l2=");
      }
    }
  }
  // The slope is not clamped while typing: past the free end the heights turn negative.
  const BranchReducerComment r = branchReducerComment({}, 318.3, 191.0, 95.5, 400, 75, false, kPi);
  EXPECT_LT(r.seamHeight, 0);
}

class BranchReducerPanel : public PanelsFixture {
 protected:
  // Selects the reducer and fills each circumference box with its diameter partner: 1000 / π ≈
  // 318,3, 600 / π ≈ 191,0 and 300 / π ≈ 95,5, plus length 400 and slope 20.
  void enter() {
    form.setChecked("Option5", true);
    for (const auto& [box, value] :
         {std::pair{"ooo5", "1000"}, {"ddd5", "318,3"}, {"oo5", "600"}, {"dd5", "191,0"},
          {"o5", "300"}, {"d5", "95,5"}, {"l5", "400"}, {"gama5", "20"}})
      form.setText(box, value);
  }
};

TEST_F(BranchReducerPanel, EveryDimensionBoxRefreshesTheComment) {
  enter();
  for (const char* box : {"ooo5", "ddd5", "oo5", "dd5", "o5", "d5", "l5", "gama5"}) {
    SCOPED_TRACE(box);
    // Each label is set to "old" first, so a stale text cannot pass as a refreshed one.
    for (const char* n : {"komentar", "Label74", "ll1", "ll2"}) form.setText(n, "old");
    const std::string typed = form.text(box);
    // Typing the unchanged text alone would not be an edit, so a different text goes first and the
    // original second, which leaves the comment for the original values.
    type(box, typed + "0");  // a real edit
    type(box, typed);
    EXPECT_EQ(form.text(box), typed);
    EXPECT_EQ(form.text("komentar"), inclination("83,2", "6,8"));
    EXPECT_EQ(form.text("Label74"), "Višina kvorele na konceh in na sredini:");
    EXPECT_EQ(form.text("ll1"), "l1= 205,8 mm");
    EXPECT_EQ(form.text("ll2"), "l2= 261,1 mm");
  }
  // The five working values, from the diameter boxes; nothing else is stored.
  EXPECT_DOUBLE_EQ(state.branchReducer.branchReducerMainCircumference, kPi * 318.3);
  EXPECT_DOUBLE_EQ(state.branchReducer.branchReducerCircumference2, kPi * 191.0);
  EXPECT_DOUBLE_EQ(state.branchReducer.branchReducerCircumference1, kPi * 95.5);
  EXPECT_EQ(state.branchReducer.branchReducerLength, 400);
  EXPECT_EQ(state.branchReducer.branchReducerSlope, 20.0f);
  // The stretch was never entered and stays 0.
  EXPECT_EQ(state.branchReducer.branchReducerStretch, 0);
}

TEST_F(BranchReducerPanel, ReadsTheDiameterBoxesNotTheCircumferences) {
  enter();
  form.setText("ooo5", "5000");  // set from code: no key release, ddd5 stays
  type("l5", "401");
  // The comment read ddd5, which still holds 318,3, rather than the 5000 in ooo5.
  EXPECT_DOUBLE_EQ(state.branchReducer.branchReducerMainCircumference, kPi * 318.3);
  type("ooo5", "2000");  // the key release shows the partner, which the comment reads
  // 2000 / π ≈ 636,62 is shown with one decimal, and that rounded 636,6 is what gets stored, times
  // π.
  EXPECT_EQ(form.text("ddd5"), "636,6");
  EXPECT_DOUBLE_EQ(state.branchReducer.branchReducerMainCircumference, kPi * 636.6);
}

TEST_F(BranchReducerPanel, SelectionAndTheTurnRunTheComment) {
  enter();
  // Switching away first and blanking the texts makes the reselection of Option5 the only step
  // that can rewrite them.
  form.setChecked("Option1", true);
  for (const char* n : {"komentar", "ll1", "ll2"}) form.setText(n, "");
  form.setChecked("Option5", true);
  EXPECT_EQ(form.text("komentar"), inclination("83,2", "6,8"));
  EXPECT_EQ(form.text("ll1"), "l1= 205,8 mm");
  form.userToggle("zasuk", platform::Input::Mouse);
  ASSERT_TRUE(form.checked("zasuk"));
  // The turn swaps the two heights of the table's first row.
  EXPECT_EQ(form.text("ll1"), "l1= 261,1 mm");
  EXPECT_EQ(form.text("ll2"), "l2= 205,8 mm");
  EXPECT_GE(cycle.count("refreshPicture"), 1);
}

TEST_F(BranchReducerPanel, HostileTextsNeverShowANonNumber) {
  enter();
  for (const char* t : {"", "abc", "-", "90", "-90", "1e41", "999999999999999999999999999999999999999999999",
                        "89,99", "0,00000000001"}) {
    for (const char* box : {"ddd5", "dd5", "d5", "l5", "gama5"}) {
      SCOPED_TRACE(testing::Message() << box << " '" << t << "'");
      // The boxes are entered again for each pair, so each hostile text meets otherwise sound
      // boxes.
      enter();
      type(box, t);
      const std::string all = allTexts();
      EXPECT_EQ(all.find("inf"), std::string::npos);
      EXPECT_EQ(all.find("nan"), std::string::npos);
      EXPECT_TRUE(std::isfinite(state.branchReducer.branchReducerSlope));
      EXPECT_TRUE(std::isfinite(state.branchReducer.branchReducerLength));
    }
  }
}

}  // namespace
}  // namespace durazid::test
