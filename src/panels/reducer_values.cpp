/*
 * Computes the reducer's derived values from ReducerParameters and exchanges them with the main
 * window's boxes. reducerComment turns two diameters and a length into circumferences, the signed
 * mantle slope and the slant length. solveReducerSlope works the other way: it keeps a typed slope
 * and refits one end or the length, as the option buttons choose. Both work on a copy of the
 * parameters; showReducerComment and solveReducerSlopeFromBox read the boxes, store the returned
 * parameters in MainState and write the results back.
 */
#include "panels/reducer_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/geometry_routines.h"
#include "geometry/box_write.h"
#include "model/numbers.h"

namespace durazid {

namespace {

// The development's own range of lengths.
constexpr double kShortestLength = 1;
constexpr double kLongestLength = 5000;
constexpr float kSteepestSlope = 89.99f;
// A closed end still needs a radius to develop.
constexpr double kClosedEnd = 0.001;

std::string slopeText(const char* what, double slope) {
  return std::string("Nagib ") + what + " stožca = " + format1(90 - slope) +
         "° glede na horiz. oz. " + format1(slope) + "° glede na os.";
}

// The typed slope in single precision, short of a right angle either way.
float heldSlope(double typed) {
  // NaN becomes 0, and ±90 or beyond becomes ±89.99 so that the tangent stays finite. Example: 95
  // becomes 90 and then 89.99f; -120 becomes -89.99f.
  if (std::isnan(typed)) typed = 0;
  // Clamped before the conversion too, so that no double beyond float's range reaches it.
  if (typed >= 90) typed = 90;
  if (typed <= -90) typed = -90;
  float a = static_cast<float>(typed);
  if (a >= 90) a = kSteepestSlope;
  if (a <= -90) a = -kSteepestSlope;
  return a;
}

double tanDegrees(double a, double pi) { return std::tan(a * pi / 180); }

float degrees(double radians, double pi) { return static_cast<float>(radians * 180 / pi); }

// NaN falls to 1 because it fails the first test.
double fittedLength(double length) {
  if (!(length >= kShortestLength)) return kShortestLength;
  if (length > kLongestLength) return kLongestLength;
  return length;
}

}  // namespace

ReducerSlopeMode reducerSlopeModeOf(const platform::Form& durazid) {
  if (durazid.checked("Option31")) return ReducerSlopeMode::TopEnd;
  if (durazid.checked("Option32")) return ReducerSlopeMode::BottomEnd;
  return ReducerSlopeMode::Length;
}

std::string reducerMantleSlopeText(double slope) { return slopeText("plašča", slope); }
std::string reducerSideSlopeText(double slope) { return slopeText("stranice", slope); }

ReducerComment reducerComment(const ReducerParameters& reducer, double length, double pi) {
  ReducerComment out;
  ReducerParameters& r = out.reducer;
  r = reducer;
  double& d1 = r.reducerDiameter1;
  double& d2 = r.reducerDiameter2;
  // Negative or NaN diameters become 0; the 0.01 mm parting keeps the two ends different.
  if (!(d2 > 0)) d2 = 0;
  if (!(d1 >= 0)) d1 = 0;
  if (d2 - d1 == 0) d2 += 0.01;
  // A diameter near the largest double has no circumference in range; it stops there.
  r.reducerCircumference1 = withinDoubleRange(pi * d1);
  r.reducerCircumference2 = withinDoubleRange(pi * d2);
  const double o1 = r.reducerCircumference1;
  const double o2 = r.reducerCircumference2;

  // A non-finite length reads as 0; the length is not clamped here.
  r.reducerLength = std::isfinite(length) ? length : 0;
  const double l = r.reducerLength;
  // Radius difference from the circumferences. With d1 = 100, d2 = 60 and l = 200: o1 ≈ 314.16, o2
  // ≈ 188.50, halfDifference = -20, and slant = hypot(200, 20) ≈ 201.0. This gives an angle of
  // about 5.7°, kept positive because o2 < o1.
  const double halfDifference = (o2 - o1) / 2 / pi;
  double slant = std::hypot(l, halfDifference);
  double cosine = 1;  // no slant at all (ends too large to part): a cylinder
  if (std::isfinite(slant) && slant > 0) {
    cosine = l / slant;
  } else if (!std::isfinite(slant)) {
    // When hypot overflows, halving both legs keeps their ratio and so the cosine; the slant is
    // then reported as DBL_MAX.
    cosine = (l / 2) / std::hypot(l / 2, halfDifference / 2);
    slant = DBL_MAX;
  }
  float a = degrees(arcCos(cosine, pi), pi);
  // The slope is negative when the second end is the larger one.
  if (o2 > o1) a = -a;
  r.reducerSlope = a;

  out.slant = slant;
  out.comment = reducerMantleSlopeText(a);
  out.slopeText = format1(a);
  out.heightText = "l1=l2= " + format1(slant) + " mm";
  return out;
}

ReducerSlopeSolution solveReducerSlope(const ReducerParameters& reducer, ReducerSlopeMode mode,
                                       double typedSlope, double pi) {
  ReducerSlopeSolution out{reducer, {}, {}};
  ReducerParameters& r = out.reducer;
  float a = heldSlope(typedSlope);
  const double t = tanDegrees(a, pi);
  const double d1 = reducer.reducerDiameter1;
  const double d2 = reducer.reducerDiameter2;
  // A length below 1 would divide by zero or turn the closing tests round.
  const double l = fittedLength(reducer.reducerLength);

  switch (mode) {
    case ReducerSlopeMode::TopEnd: {
      // closing is the tangent at which the top diameter reaches 0. With d1 = 100 and l = 200,
      // closing is 0.25, about 14.04°. A typed 10° gives top = 100 - 400 × 0.1763 ≈ 29.5. A typed
      // 20° exceeds the limit, so the slope becomes 14.04° and the top becomes 0.001.
      const double closing = (d1 / 2) / l;
      double top;
      if (t > closing) {
        a = degrees(std::atan(closing), pi);
        top = 0;
      } else {
        top = d1 - 2 * l * t;
      }
      if (top <= 0) top = kClosedEnd;
      const double o2 = pi * top;
      // A failed fit returns the untouched input with no writes and an empty comment, so the boxes
      // and komentar stay as they are.
      if (!std::isfinite(top) || !std::isfinite(o2)) return {reducer, {}, {}};
      r.reducerDiameter2 = top;
      r.reducerCircumference2 = o2;
      out.writes = {{"dd3", top}, {"oo3", o2}};
      break;
    }
    case ReducerSlopeMode::BottomEnd: {
      // Mirror of the top case for negative slopes. With d2 = 60 and l = 200 the limit is about
      // -8.53°; a steeper negative slope is replaced by it and the bottom is set to 0.001.
      const double closing = -(d2 / 2) / l;
      double bottom;
      if (t < closing) {
        a = -degrees(std::atan((d2 / 2) / l), pi);
        bottom = 0;
      } else {
        bottom = d2 + 2 * l * t;
      }
      if (bottom <= 0) bottom = kClosedEnd;
      const double o1 = pi * bottom;
      if (!std::isfinite(bottom) || !std::isfinite(o1)) return {reducer, {}, {}};
      r.reducerDiameter1 = bottom;
      r.reducerCircumference1 = o1;
      out.writes = {{"d3", bottom}, {"o3", o1}};
      break;
    }
    case ReducerSlopeMode::Length: {
      // No comment is returned on this path, so komentar keeps its text.
      if (a == 0) {
        r.reducerSlope = 0;
        // A straight mantle between unequal ends asks for the longest length; the box
        // shows it, so that what is shown is what develops.
        if (d1 != d2) {
          r.reducerLength = kLongestLength;
          out.writes = {{"l3", kLongestLength}};
        }
        return out;
      }
      // The slope's sign follows the direction of the cone.
      if ((a > 0 && d1 < d2) || (a < 0 && d1 > d2)) a = -a;
      // Example: d1 = 100, d2 = 60 and a = 5.71° (tan 0.1) give a length of 200. With a = -5.71°
      // the sign is flipped first, so the length comes out positive.
      const double length = ((d1 - d2) / 2) / tanDegrees(a, pi);
      if (!std::isfinite(length)) return {reducer, {}, {}};
      r.reducerLength = length;
      out.writes = {{"l3", length}};
      break;
    }
  }
  r.reducerSlope = a;
  out.comment = reducerSideSlopeText(a);
  return out;
}

void showReducerComment(platform::Form& durazid, MainState& state) {
  std::string lengthText = durazid.text("l3");
  const ReducerComment c = reducerComment(state.reducer, parseDecimalComma(lengthText), state.pi);
  // The clamped diameters, the computed circumferences and the slope replace the stored
  // parameters, not only the display.
  state.reducer = c.reducer;
  durazid.setText("komentar", c.comment);
  durazid.setText("nagib3", c.slopeText);
  durazid.setText("Label74", kHeightCaption);
  durazid.setText("ll1", c.heightText);
  durazid.setText("ll2", "");
}

void solveReducerSlopeFromBox(platform::Form& durazid, MainState& state) {
  std::string typed = durazid.text("nagib3");
  const ReducerSlopeSolution s =
      solveReducerSlope(state.reducer, reducerSlopeModeOf(durazid), parseDecimalComma(typed),
                        state.pi);
  state.reducer = s.reducer;
  // Each written value is shown with one decimal, while the stored parameters keep full precision.
  for (const ReducerBoxValue& w : s.writes) durazid.setText(w.box, format1(w.value));
  if (!s.comment.empty()) durazid.setText("komentar", s.comment);
}

}  // namespace durazid
