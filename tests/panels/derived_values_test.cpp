// The comments of the branch and the two cones, checked against closed forms.

#include <cmath>

#include "panels/derived_values.h"
#include "panels_fixture.h"

namespace durazid::test {
namespace {

// Checks the branch's offset comment and the cone slope comment against closed forms, first
// through direct calls to branchCommentText and coneSlopeCommentText, then by typing into the
// panels. coneSlopeCommentText takes the diameters and circumferences by reference: it clamps the
// diameters in place and writes π times them into the circumferences. The panel tests show which
// boxes rewrite "komentar", and that a clamp changes the stored variable while the box keeps the
// typed text.
const double kPi = 4 * std::atan(1.0);

std::string coneText(const char* fromHorizontal, const char* fromAxis) {
  return std::string("Nagib stranice stožca = +/- ") + fromHorizontal + "° glede na horiz. oz. +/- " +
         fromAxis + "° glede na os.";
}

TEST(BranchComment, LargestOffsetIsHalfTheDifferenceOfTheDiameters) {
  // The mark is set globally here rather than scoped, so each test sets it before formatting.
  setDecimalMark(',');
  struct Case {
    double mainDiameter, branchDiameter;
    const char* shown;
  } cases[] = {{200, 100, "50,0"}, {150, 150, "0,0"}, {100, 200, "50,0"}, {318.3, 0, "159,2"}};
  for (const Case& c : cases) {
    // The function receives circumferences and π. The offsets are (200 - 100) / 2 = 50, and 318.3
    // / 2 = 159.15, which is shown as 159,2.
    EXPECT_EQ(branchCommentText(c.mainDiameter * kPi, c.branchDiameter * kPi, kPi),
              std::string("Največji možen zamik priklj. proti robu glavne cevi je:  +/- ") + c.shown +
                  " mm");
  }
}

TEST(ConeComment, SlopeOfTheSide) {
  setDecimalMark(',');
  // From the axis the side leans atan(|r1 - r2| / l); a negative length mirrors it.
  struct Case {
    double d1, d2, l;
    const char* fromHorizontal;
    const char* fromAxis;
  } cases[] = {
      {200, 100, 300, "80,5", "9,5"},  {100, 200, 300, "80,5", "9,5"},
      {150, 150, 100, "90,0", "0,0"},  {200, 100, 0, "0,0", "90,0"},
      {200, 100, -300, "99,5", "-9,5"}, {300, 100, 100, "45,0", "45,0"},
      // No length and equal diameters: no slant at all, shown as a cylinder.
      {150, 150, 0, "90,0", "0,0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d1) + " " + std::to_string(c.d2) + " " + std::to_string(c.l));
    // o1 and o2 start at 0, so the checks below prove that the call wrote them.
    double d1 = c.d1, d2 = c.d2, o1 = 0, o2 = 0;
    // For 200 and 100 over 300, atan(50 / 300) ≈ 9.5° from the axis and 80.5 from the horizontal;
    // with l = 0 the side lies flat, at 0 from the horizontal.
    EXPECT_EQ(coneSlopeCommentText(d1, d2, o1, o2, c.l, kPi), coneText(c.fromHorizontal, c.fromAxis));
    EXPECT_DOUBLE_EQ(o1, c.d1 * kPi);
    EXPECT_DOUBLE_EQ(o2, c.d2 * kPi);
  }
  // With a point mark the same cone prints 80.5 and 9.5; the comma is restored for the tests that
  // follow.
  setDecimalMark('.');
  double d1 = 200, d2 = 100, o1 = 0, o2 = 0;
  EXPECT_EQ(coneSlopeCommentText(d1, d2, o1, o2, 300, kPi), coneText("80.5", "9.5"));
  setDecimalMark(',');
}

TEST(ConeComment, ClampsTheDiametersInPlace) {
  // A negative diameter clamps to 0 and a zero one to 0.01, and both circumferences follow.
  double d1 = -5, d2 = 0, o1 = 1, o2 = 1;
  coneSlopeCommentText(d1, d2, o1, o2, 100, kPi);
  EXPECT_EQ(d1, 0);
  EXPECT_EQ(o1, 0);
  EXPECT_EQ(d2, 0.01);
  EXPECT_DOUBLE_EQ(o2, 0.01 * kPi);
  // NaN diameters and a NaN length must still leave every output finite.
  double n1 = NAN, n2 = NAN;
  const std::string text = coneSlopeCommentText(n1, n2, o1, o2, NAN, kPi);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_TRUE(std::isfinite(n1) && std::isfinite(n2) && std::isfinite(o1) && std::isfinite(o2));
}

class CommentsWhileTyping : public PanelsFixture {};

TEST_F(CommentsWhileTyping, ConeBoxesRewriteTheCommentAndClampOnlyTheVariables) {
  form.setChecked("Option4", true);
  type("d4", "200");
  type("dd4", "100");
  type("l4", "300");
  EXPECT_EQ(form.text("komentar"), coneText("80,5", "9,5"));
  type("dd4", "0");
  EXPECT_EQ(form.text("dd4"), "0");  // the box keeps what was typed
  EXPECT_EQ(state.truncatedCone.truncatedConeDiameter2, 0.01);
  EXPECT_DOUBLE_EQ(state.truncatedCone.truncatedConeCircumference2, 0.01 * state.pi);
  // An empty length with equal diameters gives no slant, which shows as the cylinder's 90,0 and
  // 0,0.
  type("l4", "");
  type("dd4", "200");
  EXPECT_EQ(form.text("komentar"), coneText("90,0", "0,0"));
}

TEST_F(CommentsWhileTyping, NotchedConeCommentDependsOnDiametersAndLengthOnly) {
  form.setChecked("Option6", true);
  // 628,3 is about 200π, so with dd6 100 and l6 300 this is the same cone as the first check.
  type("o6", "628,3");
  type("dd6", "100");
  type("l6", "300");
  const std::string comment = form.text("komentar");
  EXPECT_EQ(comment, coneText("80,5", "9,5"));
  // None of these boxes feeds the comment, so the text stays the same after each one.
  for (const char* box : {"gama6a", "gama6b", "zamik6", "raztegx6", "dx6"}) {
    type(box, "35");
    EXPECT_EQ(form.text("komentar"), comment) << box;
  }
}

TEST_F(CommentsWhileTyping, BranchBoxesWithoutACommentLeaveIt) {
  form.setChecked("Option1", true);
  state.flags.parametersStale = 1;
  type("ddd1", "200");
  type("d1", "100");
  // A sentinel text shows whether a box rewrote the comment.
  form.setText("komentar", "kept");
  for (const char* box : {"raztegx1", "dx1", "raztegx11", "dx11", "levi11", "spodnji11"}) {
    type(box, "3");
    EXPECT_EQ(form.text("komentar"), "kept") << box;
  }
  // zamik1 does rewrite it: (200 - 100) / 2 = 50,0.
  type("zamik1", "3");
  EXPECT_EQ(form.text("komentar"),
            "Največji možen zamik priklj. proti robu glavne cevi je:  +/- 50,0 mm");
}

}  // namespace
}  // namespace durazid::test
