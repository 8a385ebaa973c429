#pragma once
// The notched cone ("Zarezan stožec"): a frustum whose upper end is cut by two planes, a
// and b, meeting on a straight ridge line in the top plane. Developed either as the
// mantle (an annulus sector whose top edge follows the two planes) or, with "Luknja", as
// the true shape of the cut face: the opening at the cone's upper end.
//
// The notch: the axis is vertical, z runs up from the bottom circle (r1 = o1/2π, z = 0)
// to the top circle (r2 = o2/2π, z = l). The generator at angle φ from the seam lies at
// x = −r·cos φ across the notch. The ridge line lies in z = l at x = e; plane a holds
// x ≥ e, plane b x < e, each z = l + (x − e)·tan(its slope). Which plane a generator
// meets is decided by its point on the top circle.
//
// Pure functions: the caller hands in a snapshot of the inputs and a scratch outline and
// gets back the clamped inputs and what the panel must show. The glue in the main window
// then, in this order:
//   1. writes result.writeBacks into their boxes (format "0.0"), stores result.parameters
//      (o2 there may be 0.01 above what `oo6` shows: equal ends are kept apart);
//   2. shows the hole panel or the comment panel and enables or disables the stretch
//      controls (result.holePanel, kNotchedConeStretchControls);
//   3. lets pending events run once (repaint only), as it does for every build;
//   4. pattern mode: sets `Label74`, `ll1`, `ll2` (notchedConeHeightCaption,
//      notchedConeSeamHeightText, notchedConeMiddleHeightText); hole mode: `p61`, `p62`,
//      `p63` (notchedConeHoleVerticalText, ...HorizontalText, ...RidgeText);
//   5. takes result.scratch as the new DevelopmentScratch and the scratch outline as the
//      shown one, only when both are all finite;
//   6. runs showNotchedConeComment last.
// The whole computation runs in buildNotchedCone before step 1.

#include <array>
#include <cmath>
#include <string>

#include "geometry/box_write.h"
#include "geometry/pattern_outline.h"
#include "model/numbers.h"
#include "model/parameters.h"

namespace durazid {

struct NotchedConeOptions {
  bool turned = false;  // "zasuk 0°/180°" (`zasuk`)
  bool hole = false;    // "Luknja" (`Check2`)
  bool tabs = false;    // "Zavihki" (`Check3`): the opening's inner tab
};

struct NotchedConeInput {
  NotchedConeParameters parameters;
  NotchedConeOptions options;
  TabWidths tabs;              // in force for this build (all 0 when "Zavihki" is off)
  double tabInnerSetting = 0;  // mm, the inner tab of the opening
  double pi = 4 * std::atan(1.0);
  DevelopmentScratch scratch;  // current values; only the offset point changes
};

// What the pattern development found (mm and radians, before the move onto the axes).
struct NotchedConePattern {
  double slant = 0;         // s, between the two circles
  double angle = 0;         // θ, signed
  double radius1 = 0;       // R1, the bottom edge's signed radius (stretch included)
  // iL: the sample the search picked for the ridge's end on the seam side; it lies on the
  // exact generator there (the seam and the middle generator keep their whole degree).
  int notchLeft = 20;
  int notchRight = 200;     // iR
  double seamHeight = 0;    // distance from topEdge[20] to bottomEdge[20]
  double middleHeight = 0;  // the same at 200
};

// What the opening's development found (mm).
struct NotchedConeOpening {
  int ridgeIndex = 0;     // i*: the outline point at the ridge's end, 0..180
  double vertical = 0;    // |v(180) − v(0)|
  double horizontal = 0;  // u(270) − u(90), a chord's end where the point lies on it
  double ridge = 0;       // the ridge line inside the opening, 2·r2·sin φ*
};

struct NotchedConeResult {
  NotchedConeParameters parameters;  // clamped, diameters refreshed, slopes limited
  DevelopmentScratch scratch;        // the last offset point set
  // oo6, dd6 (before equal ends are kept apart), o6, d6, l6, zamik6, raztegx6, dx6,
  // gama6a, gama6b, levi66, spodnji66, in this order.
  std::array<BoxWrite, 12> writeBacks{};
  // true: `Frame66` shown, `koment` hidden, kNotchedConeStretchControls disabled;
  // false: the reverse.
  bool holePanel = false;
  NotchedConePattern pattern;  // set in pattern mode
  NotchedConeOpening opening;  // set in hole mode
};

// The controls that hole mode disables and pattern mode enables.
inline constexpr std::array<const char*, 7> kNotchedConeStretchControls = {
    "raztegx6", "dx6", "Label6(0)", "Label6(1)", "Label6(2)", "Label6(3)", "Label6(4)"};

inline std::string notchedConeSeamHeightText(const NotchedConePattern& p) {
  return "l1= " + format1(p.seamHeight) + "  :  " + format1(p.slant) + " mm";
}
inline std::string notchedConeMiddleHeightText(const NotchedConePattern& p) {
  return "l2= " + format1(p.middleHeight) + "  :  " + format1(p.slant) + " mm";
}
inline std::string notchedConeHoleVerticalText(const NotchedConeOpening& o) {
  return "navpični= " + format1(o.vertical) + " mm";
}
inline std::string notchedConeHoleHorizontalText(const NotchedConeOpening& o) {
  return "vodoravni= " + format1(o.horizontal) + " mm";
}
inline std::string notchedConeHoleRidgeText(const NotchedConeOpening& o) {
  return "zarezni= " + format1(o.ridge) + " mm";
}

// Clamps the inputs, limits the slopes, then develops the pattern or the opening.
NotchedConeResult buildNotchedCone(const NotchedConeInput& in, PatternOutline& outline);

// The clamps of buildNotchedCone (everything but the slope limits), in place. Returns
// o2 as the boxes show it (before equal ends are kept apart by 0.01). The stretch is
// kept where neither developed arc gets shorter than zero.
double clampNotchedConeParameters(NotchedConeParameters& p, double pi);

// The two slopes held to ±89.99 and then to the cone: a plane tilting the other way
// than the near generators stays 2° less steep than they are, one tilting towards the
// apex stops where it passes through it. A cone flatter than 2° gets both slopes 0.
void limitNotchedConeSlopes(NotchedConeParameters& p, double pi);

// The mantle's pattern from clamped inputs. `turned` turns the notch a half turn about
// the axis (a' = −b, b' = −a, e' = −e). One generator per whole degree, but iL and iR
// stand on the ridge's ends, so the V's tip and the mark lines are exact, and where a cut
// runs down onto the bottom circle the sample next to that corner stands on it (its
// bottom edge and bottom tab points on the same generator).
NotchedConePattern developNotchedCone(const NotchedConeParameters& p, bool turned,
                                      const TabWidths& tabs, double pi,
                                      DevelopmentScratch& scratch, PatternOutline& outline);

// The opening, one point per degree of φ at 0..360; u along the ridge line, v across it
// within the plane, positive on plane a's side (negated when turned). Where a plane
// leaves the cone through the bottom the outline runs along the straight line in which it
// meets the bottom disc, its points spread evenly from one end of that chord to the other
// (a chord holding only point 0 or 180 takes the points beside it onto its ends).
// Points i* and 360 − i* lie on the ridge's ends (unless i* is 0 or 180); the ridge line
// is drawn between the true ends.
NotchedConeOpening developNotchedConeHole(const NotchedConeParameters& p,
                                          const NotchedConeOptions& options,
                                          double tabInnerSetting, double pi,
                                          DevelopmentScratch& scratch, PatternOutline& outline);

// The cut of generator φ by plane p (radians): its signed axial distance from the apex,
// t = k_p / (1 + c·cos φ·tan p), with k_p = k_bottom + h_p the plane's point on the axis
// and c = Δo / (2π·l) the radius per unit of t. 0 when the plane passes through the apex
// or runs along the generator.
double notchedConeCutFromApex(double kp, double c, double cosPhi, double tanP);

}  // namespace durazid
