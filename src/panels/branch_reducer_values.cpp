/*
 * Turns the branch reducer boxes into stored circumferences, a cone-side slope comment and two
 * heights, l1 and l2. branchReducerComment first forces the inputs into a usable range and fills a
 * copy of the current parameters. It then computes the texts without touching the form.
 * showBranchReducerComment reads the boxes, calls it, writes the parameters back to the state and
 * sets the four captions.
 */
#include "panels/branch_reducer_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/geometry_routines.h"
#include "geometry/box_write.h"
#include "model/numbers.h"

namespace durazid {

namespace {

double readBox(const platform::Form& form, const char* box) {
  std::string text = form.text(box);
  return parseDecimalComma(text);
}

// The typed slope in single precision; only a number beyond float's range is held.
float singleSlope(double typed) {
  // A NaN slope fails this test and is held at -FLT_MAX.
  if (!(typed >= -FLT_MAX)) return -FLT_MAX;
  if (typed > FLT_MAX) return FLT_MAX;
  return static_cast<float>(typed);
}

}  // namespace

BranchReducerComment branchReducerComment(const BranchReducerParameters& current, double D,
                                          double d2, double d1, double l, double slope,
                                          bool turned, double pi) {
  BranchReducerComment out;
  BranchReducerParameters& p = out.parameters;
  p = current;
  // Non-positive or NaN inputs are replaced: D by 0, d2 by 0.01 and d1 by 0.
  if (!(D > 0)) D = 0;
  if (!(d2 > 0)) d2 = 0.01;
  if (!(d1 >= 0)) d1 = 0;
  // Equal ends would make o2 - o1 zero, and that value divides rho1 and H2 below.
  if (d2 - d1 == 0) d2 += 0.01;
  // A diameter beyond a double's range still gives a finite circumference.
  const double O = withinDoubleRange(pi * D), o2 = withinDoubleRange(pi * d2),
               o1 = withinDoubleRange(pi * d1);
  // The length must exceed the main radius D/2; otherwise it is set just above it, and it is
  // capped at 5000.
  if (!(l > O / (2 * pi))) l = O / (2 * pi) + 0.01;
  if (l > 5000) l = 5000;
  const float gamma = singleSlope(slope);
  p.branchReducerMainCircumference = O;
  p.branchReducerCircumference2 = o2;
  p.branchReducerCircumference1 = o1;
  p.branchReducerLength = l;
  p.branchReducerSlope = gamma;

  // The slant length uses the radius difference (o2 - o1)/2π. For example, l 100 with d2 - d1 =
  // 200 gives s ≈ 141.4 and alpha 45°.
  const double s = std::hypot(l, (o2 - o1) / (2 * pi));
  double cosine = l / s;
  const double alpha = arcCos(cosine, pi) * 180 / pi;
  out.comment = "Nagib stranice stožca = +/- " + format1(90 - alpha) + "° glede na horiz. oz. +/- " +
                format1(alpha) + "° glede na os.";

  const double g = gamma * pi / 180;
  // rho1 is the distance along the mantle from the apex to the circle of circumference o1.
  const double rho1 = s * o1 / (o2 - o1);
  const double r2 = d2 / 2, R = D / 2;
  // √(ρ2² − r2²) without its cancellation: o2·l/|o2 − o1|, never 0.
  const double H2 = o2 * l / std::fabs(o2 - o1);
  const double w = std::sqrt(1 + (H2 / r2) * (H2 / r2));
  const double steep = H2 / r2, tanG = std::tan(g), cosG = std::cos(g);
  double h1, h2;
  // Which end is wider flips the sign of R and swaps the tan(g) terms between h1 and h2.
  if (d2 > d1) {
    h1 = -((R / cosG - H2) / (steep + tanG)) * w - rho1;
    h2 = -((R / cosG - H2) / (steep - tanG)) * w - rho1;
  } else {
    h1 = ((-R) / cosG - H2) / (steep - tanG) * w - rho1;
    h2 = ((-R) / cosG - H2) / (steep + tanG) * w - rho1;
  }
  // A typed slope that lays the mantle flat divides by nothing: no height to show.
  const bool found = std::fabs(steep + tanG) > 1e-12 && std::fabs(steep - tanG) > 1e-12 &&
                     std::isfinite(h1) && std::isfinite(h2) && std::fabs(h2) < FLT_MAX;
  out.heightsFound = found;
  if (found) {
    out.seamHeight = h1;
    out.middleHeight = static_cast<float>(h2);
    // With zasuk checked, the two heights trade captions.
    const double first = turned ? out.middleHeight : out.seamHeight;
    const double second = turned ? out.seamHeight : out.middleHeight;
    out.seamText = "l1= " + format1(first) + " mm";
    out.middleText = "l2= " + format1(second) + " mm";
  } else {
    out.seamText = "l1=";
    out.middleText = "l2=";
  }
  return out;
}

void showBranchReducerComment(platform::Form& durazid, MainState& state) {
  const BranchReducerComment c = branchReducerComment(
      state.branchReducer, readBox(durazid, "ddd5"), readBox(durazid, "dd5"),
      readBox(durazid, "d5"), readBox(durazid, "l5"), readBox(durazid, "gama5"),
      durazid.checked("zasuk"), state.pi);
  // The sanitized parameters are stored even when no heights were found.
  state.branchReducer = c.parameters;
  durazid.setText("komentar", c.comment);
  durazid.setText("Label74", kHeightCaption);
  durazid.setText("ll1", c.seamText);
  durazid.setText("ll2", c.middleText);
}

}  // namespace durazid
