// The reducer's slope comment and its slope solver, checked against the cone's own
// geometry: over the length l the radius changes by l * tan(a).

#include <cfloat>
#include <cmath>
#include <random>

#include "panels/reducer_values.h"
#include "panels_fixture.h"
#include "support/decimal_mark.h"

namespace durazid::test {
namespace {

// Checks two pure functions and the panel that drives them: reducerComment, which clamps the two
// end diameters, derives the signed slope, slant and texts from a typed length, and
// solveReducerSlope, which keeps a typed slope and refits one dimension chosen by a
// ReducerSlopeMode. The helpers build cones and expected texts, the ReducerValues fixture holds
// the decimal comma for every test, and ReducerSolver runs the table kSolverCases through the
// solver. The ReducerPanel tests type into the form's boxes and compare what the boxes show with
// the state the panel stores, so each case must start from a freshly entered cone.
const double kPi = 4 * std::atan(1.0);
// Degrees per radian; multiplying radians by it gives degrees and dividing degrees by it gives
// radians.
constexpr double kDeg = 180 / 3.14159265358979323846;

// Expected text of the comment written by reducerComment, with the horizontal angle first and the
// axis angle second.
std::string mantle(const char* fromHorizontal, const char* fromAxis) {
  return std::string("Nagib plašča stožca = ") + fromHorizontal + "° glede na horiz. oz. " +
         fromAxis + "° glede na os.";
}
// Same layout as mantle but with the lead phrase the solver writes, so a test can tell which of
// the two wrote the comment.
std::string side(const char* fromHorizontal, const char* fromAxis) {
  return std::string("Nagib stranice stožca = ") + fromHorizontal + "° glede na horiz. oz. " +
         fromAxis + "° glede na os.";
}

// Builds a cone whose circumferences are derived from kPi, so they agree with the ones the
// functions under test are expected to write back.
ReducerParameters cone(double d1, double d2, double l) {
  ReducerParameters r;
  r.reducerDiameter1 = d1;
  r.reducerDiameter2 = d2;
  r.reducerCircumference1 = kPi * d1;
  r.reducerCircumference2 = kPi * d2;
  r.reducerLength = l;
  return r;
}

// True only if all six stored numbers, the slope included, are finite; used after every hostile
// input.
bool allFinite(const ReducerParameters& r) {
  return std::isfinite(r.reducerDiameter1) && std::isfinite(r.reducerDiameter2) &&
         std::isfinite(r.reducerCircumference1) && std::isfinite(r.reducerCircumference2) &&
         std::isfinite(r.reducerLength) && std::isfinite(r.reducerSlope);
}

// A number as the boxes show it: optional minus, digits, one decimal comma.
bool isShownNumber(const std::string& t) {
  // Accepts "-26,6" and "0,0" but rejects "26", ",5", "-" and "26,60": the first comma must follow
  // at least one digit and be followed by exactly one digit.
  if (t.empty()) return false;
  const std::size_t start = t[0] == '-' ? 1 : 0;
  const std::size_t comma = t.find(',');
  if (comma == std::string::npos || comma == start || comma + 2 != t.size()) return false;
  for (std::size_t i = start; i < t.size(); ++i)
    if (i != comma && (t[i] < '0' || t[i] > '9')) return false;
  return true;
}

class ReducerValues : public ::testing::Test {
 protected:
  // Holds ',' as the decimal mark for each test of this fixture and of the fixtures derived from
  // it.
  durazid::test::ScopedDecimalMark comma_{','};
};

// ---------------------------------------------------------------- the comment

TEST_F(ReducerValues, CommentSlopeAndSlantFollowTheConeOfTheTwoEndsAndTheLength) {
  // The mantle leans atan(|d1 - d2| / 2 / l) from the axis; the slant is the hypotenuse.
  struct Case {
    // Covers narrowing, widening, nearly equal ends, one end of zero and very steep or very flat
    // cones.
    double d1, d2, l;
  } cases[] = {{200, 100, 100}, {100, 200, 100}, {300, 100, 100}, {1000, 0.5, 5000},
               {0.5, 1000, 1},  {150, 150.5, 20}, {10, 0, 3},       {0, 10, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d1) + " " + std::to_string(c.d2) + " " + std::to_string(c.l));
    // The stored length 7 differs from c.l on purpose: the comment must use the length passed in
    // and store it, as checked below.
    const ReducerComment r = reducerComment(cone(c.d1, c.d2, 7), c.l, kPi);
    const double halfDifference = (c.d1 - c.d2) / 2;
    // For 200, 100, 100: halfDifference 50, atan2(50, 100) is 26.565 degrees, shown as "26,6", and
    // the horizontal angle 90 - 26.565 is shown as "63,4".
    const double slope = std::atan2(halfDifference, c.l) * kDeg;  // signed: + narrows to d2
    // Loose tolerance, because the stored slope is single precision.
    EXPECT_NEAR(r.reducer.reducerSlope, slope, 1e-4);
    // The slant is checked relative to its own size, so the tolerance holds for the 5000 mm case
    // as well as for the 3 mm ones.
    EXPECT_NEAR(r.slant, std::hypot(halfDifference, c.l), 1e-12 * std::hypot(halfDifference, c.l));
    EXPECT_EQ(r.reducer.reducerLength, c.l);
    EXPECT_EQ(r.slopeText, format1(slope));
    EXPECT_EQ(r.comment, mantle(format1(90 - slope).c_str(), format1(slope).c_str()));
    EXPECT_EQ(r.heightText, "l1=l2= " + format1(std::hypot(halfDifference, c.l)) + " mm");
    // Circumferences are compared with the stored diameters, not with the inputs, so any clamp of
    // the ends is allowed for.
    EXPECT_DOUBLE_EQ(r.reducer.reducerCircumference1, kPi * r.reducer.reducerDiameter1);
    EXPECT_DOUBLE_EQ(r.reducer.reducerCircumference2, kPi * r.reducer.reducerDiameter2);
  }
}

// Fixed texts, including the edge cases of no length and of a negative length.
TEST_F(ReducerValues, CommentTexts) {
  struct Case {
    double d1, d2, l;
    // Kept empty in each row; the expected comment is built from the two angle columns instead.
    const char* comment;  // the two angles
    const char* horizontal;
    const char* slope;
    const char* height;
  } cases[] = {
      {200, 100, 100, "", "63,4", "26,6", "l1=l2= 111,8 mm"},
      {100, 200, 100, "", "116,6", "-26,6", "l1=l2= 111,8 mm"},
      {150, 150, 100, "", "90,0", "0,0", "l1=l2= 100,0 mm"},
      // No length: the 0.01 mm between equal ends makes the mantle lie flat, widening.
      {150, 150, 0, "", "180,0", "-90,0", "l1=l2= 0,0 mm"},
      {200, 100, 0, "", "0,0", "90,0", "l1=l2= 50,0 mm"},
      // A negative length turns the cosine round: the angle less a half turn.
      {200, 100, -100, "", "116,6", "-26,6", "l1=l2= 111,8 mm"},
      {100, 200, -100, "", "63,4", "26,6", "l1=l2= 111,8 mm"},
  };
  // For 150, 150, 0 the second end becomes 150.01, so halfDifference is -0.005 and l is 0: the
  // slope is -90, the horizontal angle 180 and the slant 0.005, shown as "0,0".
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d1) + " " + std::to_string(c.d2) + " " + std::to_string(c.l));
    // For 200, 100, -100 an atan2 would give 153.4; the expected -26.6 is that angle less 180, and
    // the slant 111.8 is unchanged by the sign.
    const ReducerComment r = reducerComment(cone(c.d1, c.d2, 0), c.l, kPi);
    EXPECT_EQ(r.comment, mantle(c.horizontal, c.slope));
    EXPECT_EQ(r.slopeText, c.slope);
    EXPECT_EQ(r.heightText, c.height);
  }
  // Switching the mark mid-test must change the comment, the slope text and the height text alike.
  setDecimalMark('.');
  const ReducerComment r = reducerComment(cone(200, 100, 0), 100, kPi);
  EXPECT_EQ(r.comment, "Nagib plašča stožca = 63.4° glede na horiz. oz. 26.6° glede na os.");
  EXPECT_EQ(r.slopeText, "26.6");
  EXPECT_EQ(r.heightText, "l1=l2= 111.8 mm");
}

TEST_F(ReducerValues, CommentClampsTheEndsAndPartsEqualOnes) {
  struct Case {
    double d1, d2;
    double clamped1, clamped2;
  } cases[] = {
      {200, -5, 200, 0}, {-3, 100, 0, 100}, {-3, -5, 0, 0.01}, {0, 0, 0, 0.01},
      {80, 80, 80, 80.01}, {0, -0.0, 0, 0.01}, {NAN, NAN, 0, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.d1) + " " + std::to_string(c.d2));
    ReducerParameters in = cone(c.d1, c.d2, 0);
    // Values far from kPi times a diameter; the expected circumferences below show they are
    // ignored and recomputed from the clamped ends.
    in.reducerCircumference1 = 12345;  // stale circumferences are derived again
    in.reducerCircumference2 = -12345;
    const ReducerComment r = reducerComment(in, 100, kPi);
    EXPECT_DOUBLE_EQ(r.reducer.reducerDiameter1, c.clamped1);
    EXPECT_DOUBLE_EQ(r.reducer.reducerDiameter2, c.clamped2);
    EXPECT_DOUBLE_EQ(r.reducer.reducerCircumference1, kPi * c.clamped1);
    EXPECT_DOUBLE_EQ(r.reducer.reducerCircumference2, kPi * c.clamped2);
    // The NaN row must come out finite in every field, not only in the diameters.
    EXPECT_TRUE(allFinite(r.reducer));
  }
}

// 9 ends by 9 ends by 11 lengths, 891 calls, covering zero, subnormal, huge, negative and NaN
// values.
TEST_F(ReducerValues, CommentOfHostileEndsAndLengthsIsFinite) {
  const double ends[] = {0, -1, 1e-300, 0.01, 1000, 1e15, 1e300, DBL_MAX / 4, -DBL_MAX};
  const double lengths[] = {0, -0.0, 1e-320, -5, 1, 5000, 1e20, 1e300, DBL_MAX, -DBL_MAX, NAN};
  for (double d1 : ends)
    for (double d2 : ends)
      for (double l : lengths) {
        SCOPED_TRACE(std::to_string(d1) + " " + std::to_string(d2) + " " + std::to_string(l));
        const ReducerComment r = reducerComment(cone(d1, d2, 0), l, kPi);
        ASSERT_TRUE(allFinite(r.reducer));
        ASSERT_TRUE(std::isfinite(r.slant));
        // A small margin over 90 degrees allows for the single-precision slope.
        EXPECT_LE(std::fabs(r.reducer.reducerSlope), 90.0001);
        EXPECT_TRUE(isShownNumber(r.slopeText)) << r.slopeText;
        // rfind with position 0 only matches at the start, so this checks the prefix.
        EXPECT_EQ(r.heightText.rfind("l1=l2= ", 0), 0u);
        // Drops the 7-character prefix and the 3-character " mm" suffix (7 + 3 = 10) and checks
        // the number left in between.
        EXPECT_TRUE(isShownNumber(r.heightText.substr(7, r.heightText.size() - 10)))
            << r.heightText;
      }
}

// ---------------------------------------------------------------- the solver

struct Write {
  // A box the solver is expected to write and the text format1 must give for the value written
  // there.
  const char* box;
  const char* text;
};

// One solver scenario: the cone before, the mode and the typed slope, then the slope and
// dimensions after, the writes in order and the expected comment.
struct SolverCase {
  const char* name;
  ReducerSlopeMode mode;
  double d1, d2, l;
  double typed;
  // May differ from typed: the solver caps it at 89.99, limits it where an end would close and
  // turns its sign to fit the cone in Length mode.
  double slope;                // the slope kept (degrees)
  double d1After, d2After, lAfter;
  std::vector<Write> writes;   // the boxes written, in order
  const char* comment;         // "" when the comment is left alone
};
// Lets gtest print a failing parameter by its name instead of as raw bytes.
void PrintTo(const SolverCase& c, std::ostream* os) { *os << c.name; }

using M = ReducerSlopeMode;
// Tangents of 30 and 20 degrees for the expected fitted ends and lengths below.
const double kTan30 = std::tan(30 / kDeg);
const double kTan20 = std::tan(20 / kDeg);

// TopNarrows traces as d2 = 200 - 200 tan 30 = 84.53, shown as "84,5", with circumference pi times
// 84.53 = 265.6 in oo3. BottomCloses asks for -30, which would need d1 = 100 - 200 tan 30 < 0, so
// the slope is limited to -atan(50 / 100) = -26.6 and d1 to 0.001, shown as "0,0".
// LengthWideningKept gives l = 50 / tan 30 = 86.6. The steep rows use the float 89.99f, as the
// solver does. A NaN or zero slope gives the length 5000 and no comment, and equal ends with a
// zero slope write nothing at all.
const SolverCase kSolverCases[] = {
    // Top end follows: d2 = d1 - 2 l tan(a).
    {"TopNarrows", M::TopEnd, 200, 100, 100, 30, 30, 200, 200 - 200 * kTan30, 100,
     {{"dd3", "84,5"}, {"oo3", "265,6"}}, "Nagib stranice stožca = 60,0° glede na horiz. oz. 30,0° glede na os."},
    {"TopWidens", M::TopEnd, 200, 100, 100, -20, -20, 200, 200 + 200 * kTan20, 100,
     {{"dd3", "272,8"}, {"oo3", "857,0"}}, "Nagib stranice stožca = 110,0° glede na horiz. oz. -20,0° glede na os."},
    // tan 50 > r1 / l: the top closes at the limit slope atan(r1 / l) = 45.
    {"TopCloses", M::TopEnd, 200, 100, 100, 50, 45, 200, 0.001, 100,
     {{"dd3", "0,0"}, {"oo3", "0,0"}}, "Nagib stranice stožca = 45,0° glede na horiz. oz. 45,0° glede na os."},
    // Bottom end follows: d1 = d2 + 2 l tan(a).
    {"BottomNarrowsLess", M::BottomEnd, 200, 100, 100, -20, -20, 100 - 200 * kTan20, 100, 100,
     {{"d3", "27,2"}, {"o3", "85,5"}}, "Nagib stranice stožca = 110,0° glede na horiz. oz. -20,0° glede na os."},
    {"BottomWidens", M::BottomEnd, 200, 100, 100, 30, 30, 100 + 200 * kTan30, 100, 100,
     {{"d3", "215,5"}, {"o3", "676,9"}}, "Nagib stranice stožca = 60,0° glede na horiz. oz. 30,0° glede na os."},
    {"BottomCloses", M::BottomEnd, 200, 100, 100, -30, -std::atan(0.5) * kDeg, 0.001, 100, 100,
     {{"d3", "0,0"}, {"o3", "0,0"}}, "Nagib stranice stožca = 116,6° glede na horiz. oz. -26,6° glede na os."},
    // Length follows: l = (d1 - d2) / 2 / tan(a), the sign of a made to fit the cone.
    {"LengthNarrowing", M::Length, 200, 100, 7, 45, 45, 200, 100, 50, {{"l3", "50,0"}},
     "Nagib stranice stožca = 45,0° glede na horiz. oz. 45,0° glede na os."},
    {"LengthSignTurned", M::Length, 200, 100, 7, -45, 45, 200, 100, 50, {{"l3", "50,0"}},
     "Nagib stranice stožca = 45,0° glede na horiz. oz. 45,0° glede na os."},
    {"LengthWidening", M::Length, 100, 200, 7, 45, -45, 100, 200, 50, {{"l3", "50,0"}},
     "Nagib stranice stožca = 135,0° glede na horiz. oz. -45,0° glede na os."},
    {"LengthWideningKept", M::Length, 100, 200, 7, -30, -30, 100, 200, 50 / kTan30,
     {{"l3", "86,6"}}, "Nagib stranice stožca = 120,0° glede na horiz. oz. -30,0° glede na os."},
    {"LengthOfACylinder", M::Length, 150, 150, 7, 30, 30, 150, 150, 0, {{"l3", "0,0"}},
     "Nagib stranice stožca = 60,0° glede na horiz. oz. 30,0° glede na os."},
    // Beyond a right angle the slope is held at 89.99.
    {"LengthSteep", M::Length, 200, 100, 7, 95, 89.99, 200, 100, 50 / std::tan(89.99f / kDeg),
     {{"l3", "0,0"}}, "Nagib stranice stožca = 0,0° glede na horiz. oz. 90,0° glede na os."},
    {"LengthSteepDown", M::Length, 100, 200, 7, -120, -89.99, 100, 200, 50 / std::tan(89.99f / kDeg),
     {{"l3", "0,0"}}, "Nagib stranice stožca = 180,0° glede na horiz. oz. -90,0° glede na os."},
    {"LengthBeyondAnyNumber", M::Length, 200, 100, 7, INFINITY, 89.99, 200, 100,
     50 / std::tan(89.99f / kDeg), {{"l3", "0,0"}},
     "Nagib stranice stožca = 0,0° glede na horiz. oz. 90,0° glede na os."},
    {"LengthNoNumber", M::Length, 200, 100, 7, NAN, 0, 200, 100, 5000, {{"l3", "5000,0"}}, ""},
    // A straight mantle between unequal ends: the longest length, shown in l3.
    {"LengthStraightUnequal", M::Length, 200, 100, 7, 0, 0, 200, 100, 5000, {{"l3", "5000,0"}}, ""},
    {"LengthStraightEqual", M::Length, 150, 150, 7, 0, 0, 150, 150, 7, {}, ""},
    {"TopSteep", M::TopEnd, 200, 100, 100, -120, -89.99, 200,
     200 + 200 * std::tan(89.99f / kDeg), 100, {{"dd3", "1145870,8"}, {"oo3", "3599859,4"}},
     "Nagib stranice stožca = 180,0° glede na horiz. oz. -90,0° glede na os."},
};

// Adds the table parameter to the comma fixture, so the expected texts use the decimal comma.
class ReducerSolver : public ReducerValues, public ::testing::WithParamInterface<SolverCase> {};

TEST_P(ReducerSolver, KeepsTheSlopeAndFitsOneDimension) {
  const SolverCase& c = GetParam();
  const ReducerParameters before = cone(c.d1, c.d2, c.l);
  // The solver gets the cone with c.l as its stored length; in the end modes that length is also
  // the one the fit is checked against below.
  const ReducerSlopeSolution s = solveReducerSlope(before, c.mode, c.typed, kPi);
  // Same tolerance as the final geometry check, again allowing for the single-precision slope.
  EXPECT_NEAR(s.reducer.reducerSlope, c.slope, 2e-5);
  // Scales with the size of the ends, so rows such as TopSteep with an end over a million mm keep
  // the same relative accuracy.
  const double tolerance = 1e-6 * std::max(1.0, std::fabs(c.d2After) + std::fabs(c.d1After));
  EXPECT_NEAR(s.reducer.reducerDiameter1, c.d1After, tolerance);
  EXPECT_NEAR(s.reducer.reducerDiameter2, c.d2After, tolerance);
  EXPECT_NEAR(s.reducer.reducerLength, c.lAfter, 1e-5 * std::max(1.0, c.lAfter));
  EXPECT_DOUBLE_EQ(s.reducer.reducerCircumference1, kPi * s.reducer.reducerDiameter1);
  EXPECT_DOUBLE_EQ(s.reducer.reducerCircumference2, kPi * s.reducer.reducerDiameter2);
  // ASSERT, so the loop below never indexes past the writes actually made.
  ASSERT_EQ(s.writes.size(), c.writes.size());
  for (std::size_t i = 0; i < c.writes.size(); ++i) {
    EXPECT_STREQ(s.writes[i].box, c.writes[i].box);
    // Compares the formatted value, so the write only has to agree to the one shown decimal.
    EXPECT_EQ(format1(s.writes[i].value), c.writes[i].text) << c.writes[i].box;
  }
  EXPECT_EQ(s.comment, c.comment);
  // Where the slope was kept, the fitted cone has it.
  if (c.mode != M::Length || s.reducer.reducerLength > 0) {
    const double r1 = s.reducer.reducerDiameter1 / 2, r2 = s.reducer.reducerDiameter2 / 2;
    // In the end modes the length is never changed, so the original c.l is the one the slope must
    // fit.
    const double l = c.mode == M::Length ? s.reducer.reducerLength : c.l;
    // Closed ends (0.001) and straight mantles are skipped because the limited or zero slope need
    // not satisfy atan((r1 - r2) / l).
    if (r1 > 0.001 && r2 > 0.001 && c.slope != 0) {
      EXPECT_NEAR(std::atan((r1 - r2) / l) * kDeg, s.reducer.reducerSlope, 2e-5);
    }
  }
}

// Names each instance after its case, so failures read as, for example,
// Modes/ReducerSolver.TopCloses/0.
INSTANTIATE_TEST_SUITE_P(Modes, ReducerSolver, ::testing::ValuesIn(kSolverCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fit uses the length held to the range 1 to 5000, while the stored length stays as given. For
// TopEnd at l = 6000 and 1.05 degrees, 200 - 12000 tan 1.05 is about -20 and would close, but 200
// - 10000 tan 1.05 is about 16.7 and stays open.
TEST_F(ReducerValues, EndsAreFittedOverTheLengthHeldToTheDevelopmentsRange) {
  // The solver does not store the held length; the build clamps it the same way.
  struct Case {
    ReducerSlopeMode mode;
    double l, typed;
    double heldLength;
  } cases[] = {
      {M::TopEnd, 0, 30, 1},       {M::TopEnd, -100, 30, 1},    {M::TopEnd, 0.5, 30, 1},
      {M::TopEnd, 6000, 1.05, 5000}, {M::TopEnd, 1e300, 0.5, 5000}, {M::TopEnd, 1, 30, 1},
      {M::BottomEnd, 0, -20, 1},   {M::BottomEnd, -100, -20, 1}, {M::BottomEnd, 0.5, 20, 1},
      {M::BottomEnd, 6000, -0.5, 5000}, {M::BottomEnd, 5000, -0.5, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.mode)) + " l " + std::to_string(c.l) +
                 " typed " + std::to_string(c.typed));
    const ReducerSlopeSolution s = solveReducerSlope(cone(200, 100, c.l), c.mode, c.typed, kPi);
    // The tangent of the slope rounded to float, matching the precision in which the solver keeps
    // it.
    const double t = std::tan(static_cast<float>(c.typed) / kDeg);
    if (c.mode == M::TopEnd) {
      // Each of these stays open over the held length (and some would close over l).
      EXPECT_NEAR(s.reducer.reducerDiameter2, 200 - 2 * c.heldLength * t, 1e-9);
    } else {
      EXPECT_NEAR(s.reducer.reducerDiameter1, 100 + 2 * c.heldLength * t, 1e-9);
    }
    EXPECT_FLOAT_EQ(s.reducer.reducerSlope, static_cast<float>(c.typed));
    // Exact equality: the held length must not leak into the stored one.
    EXPECT_EQ(s.reducer.reducerLength, c.l);
    // Each case writes one end and its circumference, so exactly two writes.
    ASSERT_EQ(s.writes.size(), 2u);
  }
}

// A fixed seed keeps the 2000 accepted samples the same on every run.
TEST_F(ReducerValues, SolverRoundTripsTheCommentsSlope) {
  // The slope the comment derives gives back the dimension it came from.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> diameter(1, 1000), length(1, 5000), angle(-80, 80);
  int tried = 0;
  while (tried < 2000) {
    const double d1 = diameter(random), l = length(random), slope = angle(random);
    const double d2 = d1 - 2 * l * std::tan(slope / kDeg);
    // Rejected samples are not counted, so the loop runs until 2000 cones with both ends from 1 to
    // 1000 and a slope of at least 1 degree are found.
    if (d2 < 1 || d2 > 1000 || std::fabs(slope) < 1) continue;
    ++tried;
    SCOPED_TRACE(std::to_string(d1) + " " + std::to_string(d2) + " " + std::to_string(l));
    const ReducerComment c = reducerComment(cone(d1, d2, 0), l, kPi);
    const double a = c.reducer.reducerSlope / kDeg;
    ASSERT_NEAR(a, slope / kDeg, 1e-4);
    // The slope is single precision, in radians and again in degrees.
    const double da = 2.4e-7 * std::fabs(a) + 1e-12;
    // The end error follows from d(2 l tan a)/da = 2 l / cos^2 a, so steep cones get a wider
    // bound.
    const double dd = 2 * l * da / std::pow(std::cos(a), 2) + 1e-9;
    const ReducerSlopeSolution top = solveReducerSlope(c.reducer, M::TopEnd, a * kDeg, kPi);
    EXPECT_NEAR(top.reducer.reducerDiameter2, d2, dd);
    const ReducerSlopeSolution bottom = solveReducerSlope(c.reducer, M::BottomEnd, a * kDeg, kPi);
    EXPECT_NEAR(bottom.reducer.reducerDiameter1, d1, dd);
    // For l = h / tan a the error is dl = h da / sin^2 a = l da / (sin a cos a), the bound used
    // next.
    const ReducerSlopeSolution len = solveReducerSlope(c.reducer, M::Length, a * kDeg, kPi);
    EXPECT_NEAR(len.reducer.reducerLength, l, l * da / std::fabs(std::sin(a) * std::cos(a)));
  }
}

// 3 modes by 14 cones by 19 slopes, including zero, negative zero, right angles and beyond, the
// largest doubles, NaN and infinity.
TEST_F(ReducerValues, HostileSlopesAndConesNeverGiveANonFiniteNumber) {
  const double slopes[] = {0,    -0.0, 1e-30, -1e-30, 1e-5, 30,     -30,    89.99,  89.9999999,
                           90,   -90,  95,    -120,   1e7,  -1e7,   DBL_MAX, -DBL_MAX, NAN,
                           INFINITY};
  const ReducerParameters cones[] = {
      cone(200, 100, 100),  cone(100, 200, 100),     cone(150, 150, 100), cone(0, 0, 0),
      cone(0, 0.01, 0),     cone(200, 100, 0),       cone(200, 100, -50), cone(-5, -3, 10),
      cone(1e300, 1, 1),    cone(1, 1e300, 1e300),   cone(DBL_MAX / 4, 0, 1),
      cone(0, DBL_MAX / 4, 1), cone(200, 100, DBL_MAX), cone(200, 100, -DBL_MAX),
  };
  for (ReducerSlopeMode mode : {M::TopEnd, M::BottomEnd, M::Length})
    for (const ReducerParameters& r : cones)
      for (double typed : slopes) {
        SCOPED_TRACE(std::to_string(static_cast<int>(mode)) + " " +
                     std::to_string(r.reducerDiameter1) + " " + std::to_string(r.reducerDiameter2) +
                     " " + std::to_string(r.reducerLength) + " typed " + std::to_string(typed));
        const ReducerSlopeSolution s = solveReducerSlope(r, mode, typed, kPi);
        ASSERT_TRUE(allFinite(s.reducer));
        // Strictly below 90: every typed slope must be capped short of a right angle or dropped.
        EXPECT_LT(std::fabs(s.reducer.reducerSlope), 90);
        for (const ReducerBoxValue& w : s.writes) {
          EXPECT_TRUE(std::isfinite(w.value)) << w.box;
          EXPECT_TRUE(isShownNumber(format1(w.value))) << w.box;
        }
        // A closed or fitted end is never 0 or less.
        if (mode == M::TopEnd && !s.writes.empty()) {
          EXPECT_GT(s.reducer.reducerDiameter2, 0);
        }
        if (mode == M::BottomEnd && !s.writes.empty()) {
          EXPECT_GT(s.reducer.reducerDiameter1, 0);
        }
        // A fit that overflows changes nothing.
        if (s.writes.empty() && !(mode == M::Length && (typed == 0 || std::isnan(typed)))) {
          EXPECT_EQ(s.reducer.reducerDiameter1, r.reducerDiameter1);
          EXPECT_EQ(s.reducer.reducerLength, r.reducerLength);
        }
      }
}

// Half the difference of the ends, 5e299, over tan of 1e-30 degrees is far beyond the largest
// double, so the solver must give up.
TEST_F(ReducerValues, OverflowingFitChangesNothing) {
  // The length of a nearly straight mantle between ends of 1e300 mm exceeds any double.
  const ReducerParameters r = cone(1e300, 0, 100);
  const ReducerSlopeSolution s = solveReducerSlope(r, M::Length, 1e-30, kPi);
  EXPECT_TRUE(s.writes.empty());
  EXPECT_TRUE(s.comment.empty());
  // The stored length and slope show the input cone was kept as it was.
  EXPECT_EQ(s.reducer.reducerLength, 100);
  EXPECT_EQ(s.reducer.reducerSlope, 0);
}

// ---------------------------------------------------------------- on the panel

class ReducerPanel : public PanelsFixture {
 protected:
  // Option3 selects the reducer on the panel, so each test starts with the reducer's boxes active.
  ReducerPanel() {
    form.setChecked("Option3", true);
    cycle.refreshPicture();  // developed: the next edit starts a stale period
  }
  // d3 holds the first diameter, dd3 the second and l3 the length, as the state checks below pair
  // them.
  void enter(double d1, double d2, const char* l) {
    type("d3", format1(d1));
    type("dd3", format1(d2));
    type("l3", l);
  }
  // Every text of Frame3 and of the comment panel, by name.
  std::map<std::string, std::string> texts() const {
    std::map<std::string, std::string> m;
    for (const char* n : {"oo3", "dd3", "o3", "d3", "l3", "nagib3", "raztegx3", "dx3", "komentar",
                          "Label74", "ll1", "ll2"})
      m[n] = form.text(n);
    return m;
  }
};

// Every box the reducer reads, including those that only feed the development, must rewrite the
// comment texts.
TEST_F(ReducerPanel, EveryReducerBoxRefreshesTheComment) {
  enter(200, 100, "100");
  const std::string comment = mantle("63,4", "26,6");
  for (const char* box : {"oo3", "dd3", "o3", "d3", "l3", "raztegx3", "dx3"}) {
    SCOPED_TRACE(box);
    // Overwritten with "old" so the check below proves each box rewrote them itself.
    for (const char* n : {"komentar", "nagib3", "Label74", "ll1", "ll2"}) form.setText(n, "old");
    std::string text = form.text(box);
    // Appending a digit and then restoring the text makes two real changes, so an edit event fires
    // even though the final text is what it was.
    type(box, text + "0");  // a real edit
    type(box, text);
    EXPECT_EQ(form.text("komentar"), comment);
    EXPECT_EQ(form.text("nagib3"), "26,6");
    EXPECT_EQ(form.text("Label74"), "Višina kvorele na konceh in na sredini:");
    EXPECT_EQ(form.text("ll1"), "l1=l2= 111,8 mm");
    EXPECT_EQ(form.text("ll2"), "");
  }
  // The cone is left as entered, so the stored slope is atan(50 / 100).
  EXPECT_NEAR(state.reducer.reducerSlope, std::atan(0.5) * kDeg, 1e-5);
  EXPECT_EQ(state.reducer.reducerLength, 100);
}

// A typed negative end stays in its box but is stored clamped, and the length box is read without
// a clamp.
TEST_F(ReducerPanel, CommentReadsTheLengthBoxAndLeavesTheBoxesAsTyped) {
  type("d3", "100");
  type("dd3", "-20");
  type("l3", "100");
  EXPECT_EQ(form.text("dd3"), "-20");
  // The circumference box is rewritten from the typed value, pi times -20, while the stored
  // circumference comes from the clamped 0.
  EXPECT_EQ(form.text("oo3"), "-62,8");
  EXPECT_EQ(state.reducer.reducerDiameter2, 0);
  EXPECT_EQ(state.reducer.reducerCircumference2, 0);
  // With d2 stored as 0 the half difference is (100 - 0) / 2 = 50 over the length 100.
  EXPECT_EQ(form.text("nagib3"), "26,6");  // atan(50 / 100)
  // The length is read as typed, without a clamp.
  type("l3", "-100");
  EXPECT_EQ(state.reducer.reducerLength, -100);
  EXPECT_EQ(form.text("komentar"), mantle("116,6", "-26,6"));
  // An empty length reads as 0, giving a slope of 90 and a slant of half the difference, 50.
  type("l3", "");
  EXPECT_EQ(form.text("komentar"), mantle("0,0", "90,0"));
  EXPECT_EQ(form.text("ll1"), "l1=l2= 50,0 mm");
}

// Selecting another option and then the reducer again must rewrite the comment and the slope box.
TEST_F(ReducerPanel, SelectingTheReducerAndTheBuildsLastStepWriteTheComment) {
  enter(100, 200, "100");
  form.setChecked("Option1", true);
  form.setText("komentar", "");
  form.setText("nagib3", "");
  form.setChecked("Option3", true);
  EXPECT_EQ(form.text("komentar"), mantle("116,6", "-26,6"));
  EXPECT_EQ(form.text("nagib3"), "-26,6");
  // What the build calls after writing back its clamped length.
  form.setText("l3", "5000,0");
  panels->showReducerComment();
  EXPECT_EQ(state.reducer.reducerLength, 5000);
  // The slant is 5000.24999, the height of the developed pattern at its seams.
  EXPECT_EQ(form.text("ll1"), "l1=l2= 5000,2 mm");
  // atan(-50 / 5000) is -0.573 degrees, shown rounded as "-0,6".
  EXPECT_EQ(form.text("nagib3"), "-0,6");
}

// One panel case: the option to check, the slope text to type, and the only texts that may change.
struct PanelSolverCase {
  const char* option;
  const char* typed;
  std::map<std::string, std::string> changed;  // the texts that change, and to what
};

// Option31 fits dd3 and oo3, Option32 fits d3 and o3 and Option33 fits l3. For "26,565" with
// Option31 only dd3 changes, because the fitted end 200 - 200 tan 26.565 = 100 leaves oo3 at the
// text it already showed.
TEST_F(ReducerPanel, TypedSlopeWritesOnlyTheBoxesOfItsOption) {
  const PanelSolverCase cases[] = {
      {"Option31", "30",
       {{"dd3", "84,5"}, {"oo3", "265,6"}, {"komentar", side("60,0", "30,0")}}},
      {"Option31", "50", {{"dd3", "0,0"}, {"oo3", "0,0"}, {"komentar", side("45,0", "45,0")}}},
      {"Option32", "-20",
       {{"d3", "27,2"}, {"o3", "85,5"}, {"komentar", side("110,0", "-20,0")}}},
      {"Option32", "-30", {{"d3", "0,0"}, {"o3", "0,0"}, {"komentar", side("116,6", "-26,6")}}},
      {"Option33", "45", {{"l3", "50,0"}, {"komentar", side("45,0", "45,0")}}},
      {"Option33", "-45", {{"l3", "50,0"}, {"komentar", side("45,0", "45,0")}}},
      {"Option33", "26,565", {{"l3", "100,0"}, {"komentar", side("63,4", "26,6")}}},
      {"Option31", "26,565", {{"dd3", "100,0"}, {"komentar", side("63,4", "26,6")}}},
      {"Option33", "95", {{"l3", "0,0"}, {"komentar", side("0,0", "90,0")}}},
      // A zero slope (also half-typed) asks for the longest length and shows it.
      {"Option33", "0", {{"l3", "5000,0"}}},
      {"Option33", "", {{"l3", "5000,0"}}},
      {"Option33", "-", {{"l3", "5000,0"}}},
  };
  for (const PanelSolverCase& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " <- '" + c.typed + "'");
    // Re-entering the cone at the start of each case undoes the boxes the previous case wrote.
    enter(200, 100, "100");
    form.setChecked(c.option, true);
    // A marker text, so the typed slope is a real change even when it is empty.
    form.setText("nagib3", "x");
    auto expected = texts();
    expected["nagib3"] = c.typed;  // never rewritten by its own solver
    for (const auto& [box, text] : c.changed) expected[box] = text;
    const ReducerParameters before = state.reducer;
    type("nagib3", c.typed);
    EXPECT_EQ(texts(), expected);
    // What the boxes show is what is stored.
    for (const auto& [box, value] :
         {std::pair{"d3", state.reducer.reducerDiameter1}, {"dd3", state.reducer.reducerDiameter2},
          {"l3", state.reducer.reducerLength}}) {
      std::string shown = form.text(box);
      // Compared after rounding, because the boxes show one decimal while the stored values keep
      // full precision.
      EXPECT_EQ(format1(value), format1(parseDecimalComma(shown))) << box;
    }
    EXPECT_DOUBLE_EQ(state.reducer.reducerCircumference1, state.pi * state.reducer.reducerDiameter1);
    EXPECT_DOUBLE_EQ(state.reducer.reducerCircumference2, state.pi * state.reducer.reducerDiameter2);
    // The end options must leave the stored length as it was.
    if (std::string(c.option) != "Option33") {
      EXPECT_EQ(state.reducer.reducerLength, before.reducerLength);
    }
    // A solved slope changes the cone, so the parameters are marked stale; refreshing clears that
    // before the next case.
    EXPECT_EQ(state.flags.parametersStale, 1);
    cycle.refreshPicture();
  }
}

// 3 options by 6 pairs of ends by 4 length texts by 10 slope texts, 720 cases, each of which must
// leave every box and the state free of non-finite numbers.
TEST_F(ReducerPanel, SolverOnADegenerateConeStaysFinite) {
  // Length 0 in l3, equal and zero ends; every option and a hostile text each.
  const char* typed[] = {"30", "-30", "0", "", "-", "abc", "9999999", "-9999999", ",0000001", "90"};
  const char* lengths[] = {"0", "-5", "", "9999999"};
  const double ends[][2] = {{200, 100}, {150, 150}, {0, 0}, {0, 100}, {100, 0}, {9999999, 0}};
  for (const char* option : {"Option31", "Option32", "Option33"})
    for (const auto& e : ends)
      for (const char* l : lengths)
        for (const char* t : typed) {
          SCOPED_TRACE(std::string(option) + " " + std::to_string(e[0]) + " " +
                       std::to_string(e[1]) + " l3 '" + l + "' <- '" + t + "'");
          enter(e[0], e[1], l);
          form.setChecked(option, true);
          form.setText("nagib3", "x");
          const auto before = texts();
          type("nagib3", t);
          ASSERT_TRUE(allFinite(state.reducer));
          // A box is left as typed or shows a number the solver wrote.
          for (const char* box : {"oo3", "dd3", "o3", "d3", "l3"}) {
            // Only boxes the solver changed are checked; boxes it left alone may still hold the
            // typed text, such as an empty or negative length.
            if (form.text(box) != before.at(box)) {
              EXPECT_TRUE(isShownNumber(form.text(box))) << box << " " << form.text(box);
            }
          }
          // Searches every text on the form, so a non-finite value formatted anywhere is caught.
          const std::string shown = allTexts();
          EXPECT_EQ(shown.find("nan"), std::string::npos);
          EXPECT_EQ(shown.find("inf"), std::string::npos);
        }
}

// With none of the three options checked the mode falls back to Length, and checking Option32 and
// then Option31 selects BottomEnd and then TopEnd.
TEST_F(ReducerPanel, NoOptionSelectedFitsTheLengthAsTheSettingsFileWouldChooseIt) {
  enter(200, 100, "100");
  form.setChecked("Option33", false);
  ASSERT_FALSE(form.checked("Option31") || form.checked("Option32") || form.checked("Option33"));
  EXPECT_EQ(reducerSlopeModeOf(form), ReducerSlopeMode::Length);
  type("nagib3", "45");
  // 45 degrees over the half difference 50 gives the length 50 / tan 45 = 50.
  EXPECT_EQ(form.text("l3"), "50,0");
  form.setChecked("Option32", true);
  EXPECT_EQ(reducerSlopeModeOf(form), ReducerSlopeMode::BottomEnd);
  form.setChecked("Option31", true);
  EXPECT_EQ(reducerSlopeModeOf(form), ReducerSlopeMode::TopEnd);
}

}  // namespace
}  // namespace durazid::test
