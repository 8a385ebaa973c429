#pragma once
// The truncated cone ("Prirezan stožec"): a frustum whose ends are cut by slanted planes
// through their centres, developed either as the flat pattern of its mantle or, in hole
// mode ("Luknja"), as the true shape of one of its cuts (an ellipse).
//
// The top cut (o2 end) has the slope gT and is turned about the axis by the rotation;
// the bottom cut (o1 end) has the slope gB. With positive slopes and "zasuk" off the top
// cut comes nearest to the bottom end on the generator of edge index 20 + rotation, and
// the bottom cut lies farthest from the top end on the seam generator (index 20), for
// either size relation of the ends.
//
// Pure functions: the caller hands in a snapshot of the inputs and a scratch outline and
// gets back the clamped inputs and what the panel must show. The glue in the main window
// then, in this order:
//   0. when result.cutsCross, fails the build with its reason and does none of the rest;
//   1. writes result.writeBacks into their boxes (format "0.0") and result.rotationWrite
//      into `zasuk4` (format "0"), stores result.parameters;
//   2. shows `Frame44` or `koment` and disables or enables the stretch controls
//      (result.holePanel, kTruncatedConeStretchControls);
//   3. lets pending events run once (repaint only);
//   4. pattern mode: sets `Label74`, `ll1`, `ll2` (truncatedConeHeightCaption,
//      truncatedConeEndHeightsText, truncatedConeMiddleHeightsText); hole mode: `p41`,
//      `p42` (truncatedConeHoleAcrossText, truncatedConeHoleAlongText);
//   5. takes result.scratch as the new DevelopmentScratch and copies the scratch outline
//      in when it is all finite (the outline must start as a copy of the shown one: the
//      hole does not write lineMark1 and lineMark2);
//   6. runs showTruncatedConeComment last.
// The whole computation runs in buildTruncatedCone before step 1.

#include <array>
#include <cmath>
#include <string>

#include "geometry/box_write.h"
#include "geometry/pattern_outline.h"
#include "model/numbers.h"
#include "model/parameters.h"

namespace durazid {

struct TruncatedConeOptions {
  bool hole = false;    // "Luknja" (`Check2`)
  bool turned = false;  // "zasuk 0°/180°" (`zasuk`): both cuts turned a half turn
  bool tabs = false;    // "Zavihki" (`Check3`): the inner tab of the hole
};

struct TruncatedConeInput {
  TruncatedConeParameters parameters;  // the hole's cut: truncatedConeHoleUsesTopCut
  TruncatedConeOptions options;
  TabWidths tabs;              // in force for this build (all 0 when "Zavihki" is off)
  double tabInnerSetting = 0;  // mm, the inner tab of the hole
  double pi = 4 * std::atan(1.0);
  DevelopmentScratch scratch;  // current values; the fields the cone does not set stay
};

// Pattern mode: the distances between the two cut edges (mm, before the tabs), on the
// seam generator and on the generator of index 20 + rotation (`ll1`), on the opposite
// generator (index 200) and on index 200 + rotation (`ll2`).
struct TruncatedConeHeights {
  double seam = 0, turnedSeam = 0;
  double middle = 0, turnedMiddle = 0;
};

// Hole mode: the width (`p41`) and the height (`p42`) of the ellipse, mm.
struct TruncatedConeHoleAxes {
  double across = 0, along = 0;
};

struct TruncatedConeResult {
  TruncatedConeParameters parameters;  // clamped, the slopes limited, rotation whole
  DevelopmentScratch scratch;          // the last offset point set
  // oo4, dd4, o4, d4, l4, gama4a, gama4b, raztegx4, dx4, levi44, spodnji44, in this
  // order; each box shows the value it had at its step (the circumference boxes keep
  // what the end clamps gave, before the separation of equal ends).
  std::array<BoxWrite, 11> writeBacks{};
  BoxWrite rotationWrite{"zasuk4", 0};  // format "0"
  // true: `Frame44` shown, `koment` hidden, kTruncatedConeStretchControls disabled;
  // false: the reverse.
  bool holePanel = false;
  TruncatedConeHeights heights;  // pattern mode
  TruncatedConeHoleAxes axes;    // hole mode
  // The shortest generator between the two cuts (shortestGeneratorBetweenCuts). Below 0
  // (beyond rounding) the cuts meet inside the mantle: nothing could be rolled from the
  // pattern, so neither development runs, the outline is left as it was and cutsCross
  // is set. The touch of a cut held at its own apex limit is no meeting: it develops.
  double shortestGenerator = 0;
  bool cutsCross = false;
};

// The controls that hole mode disables and pattern mode enables.
inline constexpr std::array<const char*, 7> kTruncatedConeStretchControls = {
    "raztegx4", "dx4", "Label4(0)", "Label4(1)", "Label4(2)", "Label4(3)", "Label4(4)"};

inline std::string truncatedConeEndHeightsText(const TruncatedConeHeights& h) {
  return "l1= " + format1(h.seam) + "  :  " + format1(h.turnedSeam) + " mm";
}
inline std::string truncatedConeMiddleHeightsText(const TruncatedConeHeights& h) {
  return "l2= " + format1(h.middle) + "  :  " + format1(h.turnedMiddle) + " mm";
}
inline std::string truncatedConeHoleAcrossText(const TruncatedConeHoleAxes& a) {
  return "p1= " + format1(a.across) + " mm";
}
inline std::string truncatedConeHoleAlongText(const TruncatedConeHoleAxes& a) {
  return "p2= " + format1(a.along) + " mm";
}

// Clamps the inputs, limits the slopes, then develops the pattern or the hole into
// `outline`, unless the two cuts meet (result.cutsCross).
TruncatedConeResult buildTruncatedCone(const TruncatedConeInput& in, PatternOutline& outline);

// The slope limits in degrees: a cut may not reach past the rim of the other end
// (topApex = atn(l/r1); bottomApex = min(atn(l/r1), atn(l/r2)), the rim the bottom cut
// meets first) nor come within 3° of lying along a generator (base − 3, base being the
// angle between a generator and an end plane; base ≤ 3 allows no slope).
struct TruncatedConeSlopeLimits {
  double topApex = 90, bottomApex = 90, base = 90;
};

// Separates the ends (d2 at least 0.01, d1 at least 0, d2 ≠ d1, the circumferences
// refreshed from the diameters), clamps l to 0.01..5000 and limits both slopes in place.
TruncatedConeSlopeLimits limitTruncatedConeSlopes(TruncatedConeParameters& p, double pi);

// The shortest length, mm, of any generator between the two cuts of clamped and limited
// inputs, signed along the generator from the bottom cut towards the top cut, taken over
// the whole turn (not only the whole degrees the pattern samples). "zasuk" turns both
// cuts together, which does not change it; nor does the stretch.
double shortestGeneratorBetweenCuts(const TruncatedConeParameters& p, double pi);

// A whole number of degrees: halves to the even neighbour; −360 or less, 360 or more and
// a non-finite value give 0.
double roundTopCutRotation(double rotation);

// The mantle between the two cuts, from clamped and limited inputs.
TruncatedConeHeights developTruncatedCone(const TruncatedConeParameters& p, bool turned,
                                          const TabWidths& tabs, double pi,
                                          DevelopmentScratch& scratch, PatternOutline& outline);

// The true shape of the top cut (truncatedConeHoleUsesTopCut == 1) or the bottom cut,
// its box's lower left corner at the hole shifts.
TruncatedConeHoleAxes developTruncatedConeHole(const TruncatedConeParameters& p,
                                               const TruncatedConeOptions& options,
                                               double tabInnerSetting, double pi,
                                               DevelopmentScratch& scratch,
                                               PatternOutline& outline);

}  // namespace durazid
