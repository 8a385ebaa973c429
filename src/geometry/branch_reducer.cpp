/*
 * Turns the texts of the branch-with-reducer boxes into clamped working values, then unrolls
 * either the reducer's sector or the hole it cuts in the main pipe. buildBranchReducer reads the
 * boxes and clamps them through clampBranchReducerInputs, which limits the slope by
 * largestBranchReducerSlope and by the cone's base angle. branchReducerCone gathers the cone once,
 * and branchReducerMeeting finds where each generator meets the main pipe, for both the pattern
 * and the hole. developBranchReducer fills every edge and tab outline in millimetres before it
 * places the pattern and draws its lines.
 */
#include "geometry/branch_reducer.h"

#include <algorithm>

#include "geometry/geometry_routines.h"
#include "model/numbers.h"

namespace durazid {

namespace {

// Parses a copy, so the caller's box text stays as it was.
double read(const std::string& text) {
  std::string t = text;
  return parseDecimalComma(t);
}

// A limit in single precision that does not round past the double it comes from.
float floatAtMost(double limit) {
  // The cast rounds to the nearest float; if that lands above the limit, it steps one float down
  // so the limit is never exceeded.
  float f = static_cast<float>(limit);
  if (f > limit) f = std::nextafter(f, -INFINITY);
  return f;
}
float floatAtLeast(double limit) {
  float f = static_cast<float>(limit);
  if (f < limit) f = std::nextafter(f, INFINITY);
  return f;
}

}  // namespace

double largestBranchReducerSlope(double O, double o1, double l, double pi) {
  // Example: O = 200π gives R = 100; with o1 = 0 and l = 200, acos(100/200) − 0 = 60°. The min
  // keeps acos inside its domain, and max gives 0 when the rim already reaches the pipe untilted.
  const double R = O / 2 / pi;
  const double r1 = o1 / 2 / pi;
  const double a = std::acos(std::min(1.0, R / std::hypot(l, r1))) - std::atan2(r1, l);
  return std::max(0.0, a) * 180 / pi;
}

BranchReducerSlopeLimits clampBranchReducerInputs(BranchReducerParameters& p,
                                                  double& shownCircumference2, double pi) {
  double& O = p.branchReducerMainCircumference;
  if (O > 1000 * pi) O = 1000 * pi;
  // Written as !(O > 0), so NaN falls to 0.01 as well as zero and negatives.
  if (!(O > 0)) O = 0.01;
  double& o2 = p.branchReducerCircumference2;
  if (o2 > 1000 * pi) o2 = 1000 * pi;
  if (!(o2 > 0)) o2 = 0.01;
  double& o1 = p.branchReducerCircumference1;
  if (o1 > 1000 * pi) o1 = 1000 * pi;
  if (!(o1 >= 0)) o1 = 0;
  // The box keeps o2 as typed, before the 0.01 below parts it from o1.
  shownCircumference2 = o2;
  // Equal ends would make Δ zero, and coneSector divides by Δ.
  if (o2 - o1 == 0) o2 += 0.01;

  const double R = O / 2 / pi;
  double& l = p.branchReducerLength;
  // A length of R would put the free end's middle on the main pipe.
  if (!(l > R)) l = R + 0.01;
  if (l > 5000) l = 5000;

  double slope = p.branchReducerSlope;
  clampTo(slope, -80, 80);
  // The limits below are applied to the float that gets stored, so the stored slope respects them.
  float g = static_cast<float>(slope);

  BranchReducerSlopeLimits limits;
  limits.largestSlope = largestBranchReducerSlope(O, o1, l, pi);
  const double amax = limits.largestSlope;
  // Each limit acts only on its own sign; with amax = 0, any positive slope drops to the largest
  // float not above 0.
  if (g > amax && g > 0) g = floatAtMost(amax);
  if (g < -amax && g < 0) g = floatAtLeast(-amax);

  const ConeSector c = coneSector(o1, o2, l, pi);
  double H2 = c.height2;
  if (H2 == 0) H2 = 0.001;
  const double r2 = o2 / 2 / pi;
  // Example: r2 = H2 gives atan 45°, so β = 45 and the slope is held to ±42.
  const double beta = 90 - std::fabs(std::atan(r2 / H2)) * 180 / pi;
  limits.baseAngle = beta;
  if (g > beta - 3) g = floatAtMost(beta - 3);
  if (g < -beta + 3) g = floatAtLeast(-beta + 3);
  // With β at 3 or less, the two limits above cross, so the slope is set to 0.
  if (std::fabs(beta) <= 3) g = 0;
  p.branchReducerSlope = g;
  return limits;
}

BranchReducerCone branchReducerCone(const BranchReducerParameters& p, double pi) {
  BranchReducerCone c;
  c.sector = coneSector(p.branchReducerCircumference1, p.branchReducerCircumference2,
                        p.branchReducerLength, pi);
  c.R = p.branchReducerMainCircumference / 2 / pi;
  c.r2 = p.branchReducerCircumference2 / 2 / pi;
  // k is the cone's radius per unit of axial distance from the apex.
  c.k = c.r2 / c.sector.height2;
  c.widening = p.branchReducerCircumference2 > p.branchReducerCircumference1;
  return c;
}

double branchReducerMeeting(const BranchReducerCone& c, double g, double phi) {
  const double H2 = c.sector.height2;
  const double cosG = std::cos(g);
  // q and p are the direction components, per unit t, of generator φ across the main pipe's axis;
  // the meeting solves a·t² − b·t + c = 0.
  const double q = 1 + c.k * std::tan(g) * std::cos(phi);
  const double p = c.k * std::sin(phi) / cosG;
  const double a = q * q + p * p;
  const double b = 2 * H2 * q;
  // b² − 4ac written without its two large terms (H2²q² cancels): the meeting stays
  // exact where a generator only grazes the main pipe.
  const double side = c.r2 * std::sin(phi);
  double D = 4 * (a * c.R * c.R - side * side) / (cosG * cosG);
  if (D < 0) D = 0;  // beside the main pipe: the nearest approach
  const double root = std::sqrt(D);
  // The widening cone takes the smaller root, the first meeting from the apex; the narrowing one
  // takes the larger.
  return c.widening ? (b - root) / (2 * a) : (b + root) / (2 * a);
}

BranchReducerResult buildBranchReducer(const BranchReducerInput& in, PatternOutline& outline) {
  BranchReducerResult r;
  r.scratch = in.scratch;
  const double pi = in.pi;
  const BranchReducerBoxes& b = in.boxes;
  BranchReducerParameters& p = r.parameters;

  p.branchReducerMainCircumference = read(b.mainCircumference);
  p.branchReducerCircumference2 = read(b.circumference2);
  p.branchReducerCircumference1 = read(b.circumference1);
  p.branchReducerLength = read(b.length);
  // Held to the slope's range before it goes to single precision.
  double slope = read(b.slope);
  clampTo(slope, -80, 80);
  p.branchReducerSlope = static_cast<float>(slope);
  double shown2 = 0;
  const BranchReducerSlopeLimits limits = clampBranchReducerInputs(p, shown2, pi);
  r.largestSlope = limits.largestSlope;
  r.baseAngle = limits.baseAngle;
  // Taken before the turn, so gama5 shows the slope without the negation.
  const float shownSlope = p.branchReducerSlope;
  if (in.options.turned) p.branchReducerSlope = -p.branchReducerSlope;

  // A stretch shorter than the smaller end would carry that arc through the apex.
  double& st = p.branchReducerStretch;
  st = read(b.stretch);
  clampTo(st, -100, 100);
  const double smaller = std::min(p.branchReducerCircumference1, p.branchReducerCircumference2);
  // Example: ends of 50 and 80 with a stretch of −100 give −50.
  if (st < -smaller) st = -smaller;
  // A hole stretch shorter than the main pipe's circumference would mirror the hole.
  double& sh = p.branchReducerHoleStretch;
  sh = read(b.holeStretch);
  clampTo(sh, -100, 100);
  if (sh < -p.branchReducerMainCircumference) sh = -p.branchReducerMainCircumference;
  double& shy = p.branchReducerHoleShiftY;
  shy = read(b.holeShiftY);
  clampTo(shy, 0, 100);
  // The hole and its reference line both take the shift that `levi55` shows.
  double& shx = p.branchReducerHoleShiftX;
  shx = read(b.holeShiftX);
  clampTo(shx, 0, 100);
  // Rounded to one decimal, as the box shows it.
  shx = roundDecimals(shx, 1);

  const double O = p.branchReducerMainCircumference;
  const double o1 = p.branchReducerCircumference1;
  r.writeBacks = {{{"ooo5", O},
                   {"ddd5", O / pi},
                   {"oo5", shown2},
                   {"dd5", shown2 / pi},
                   {"o5", o1},
                   {"d5", o1 / pi},
                   {"l5", p.branchReducerLength},
                   {"gama5", shownSlope},
                   {"raztegx5", st},
                   {"dx5", st / pi},
                   {"raztegx55", sh},
                   {"dx55", sh / pi},
                   {"spodnji55", shy},
                   {"levi55", shx}}};

  r.holePanel = in.options.hole;
  // The hole mode leaves the tab widths aside and uses the inner-tab setting instead.
  if (in.options.hole)
    developBranchReducerHole(p, in.options, in.tabInnerSetting, pi, r.scratch, outline);
  else
    developBranchReducer(p, in.tabs, pi, r.scratch, outline);
  return r;
}

void developBranchReducer(const BranchReducerParameters& p, const TabWidths& tabs, double pi,
                          DevelopmentScratch& scratch, PatternOutline& out) {
  const BranchReducerCone c = branchReducerCone(p, pi);
  const ConeSector& s = c.sector;
  const double sigma = c.widening ? 1 : -1;
  // The mirrored frame of the narrowing reducer turns the tilt over.
  const double g = sigma * p.branchReducerSlope * pi / 180;
  const double theta = s.angle;
  const double shift = stretchRadius(p.branchReducerStretch, s);
  const double top = tabs.tabWidthTop;
  const double bottom = tabs.tabWidthBottom;

  // The cut edge: each generator from the apex to the main pipe; the half past 180°
  // is the mirror image.
  double seam = 0;
  // Indices 20..200 run φ from 0° to 180°. Index 20 lands at ψ = −θ/2 (the seam) and index 200 at
  // ψ = 0; each point is mirrored to 400 − i.
  for (int i = 20; i <= 200; ++i) {
    const double phi = (i - 20) * pi / 180;
    const double t = branchReducerMeeting(c, g, phi);
    // hypot(t, k·t) is the length along the generator from the apex; sigma gives it Δ's sign, and
    // the stretch shift is added.
    const double rho = sigma * std::hypot(t, c.k * t) + shift;
    if (i == 20) seam = rho;
    const double psi = (i - 200) * theta / 360;
    out.topEdgeX[i] = rho * std::sin(psi);
    out.topEdgeY[i] = rho * std::cos(psi);
    out.topEdgeX[400 - i] = -out.topEdgeX[i];
    out.topEdgeY[400 - i] = out.topEdgeY[i];
  }
  offsetCurveInterior(scratch, out.topEdgeX, out.topEdgeY, out.topTabEdgeX, out.topTabEdgeY, 0,
                      top);
  // Nudged before the seam radius is used as a divisor by arcAngle and as the base of tabRadius.
  nudgeOffApex(seam, top);
  fillSeamStrips(out.topEdgeX, out.topEdgeY, seam, theta, tabs, pi);
  fillSeamStrips(out.topTabEdgeX, out.topTabEdgeY, tabRadius(seam, top, s.delta), theta, tabs,
                 pi);

  // The free end is a plain arc at ρ1, shifted by the same stretch as the cut edge.
  double freeEnd = s.radius1 + shift;
  nudgeOffApex(freeEnd, -bottom);
  fillArc(out.bottomEdgeX, out.bottomEdgeY, 0, 400, freeEnd, theta, tabs, pi);
  fillArc(out.bottomTabEdgeX, out.bottomTabEdgeY, 0, 400, tabRadius(freeEnd, -bottom, s.delta),
          theta, tabs, pi);

  // Loops go before placePattern, because it takes its minima from the tab outlines; the lines
  // need the placed values.
  takeOutPatternTabLoops(out);
  placePattern(out);
  fillPatternLines(out);
}

}  // namespace durazid
