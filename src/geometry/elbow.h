#pragma once
// The segmented elbow ("Koleno"): n straight pipe segments with oblique cuts, developed
// either as the flat pattern of one edge or middle segment or as the ellipse of a cut
// ("Luknja"), and seen from the side.
//
// Pure functions: the caller hands in a snapshot of the inputs and a scratch outline and
// gets back the clamped inputs, what the panels must show and the side view. The glue
// in the main window then, in this order:
//   1. writes result.writeBacks into their boxes (formatNumber(value, decimals), with
//      their change signals blocked), stores result.parameters;
//   2. when result.radiusRows, enables `vmesni2` and shows kElbowRadiusControls; else
//      disables `vmesni2` and hides them;
//   3. when result.lengthRaised, writes parameters.elbowSegmentLength into `l2` once more
//      (format "0.0"), before anything may repaint;
//   4. shows the hole panel `Frame22` and hides `koment` and disables
//      kElbowStretchControls when result.holePanel; the reverse otherwise;
//   5. lets pending events run once (repaint only), as it does for every build;
//   6. takes result.scratch as the new DevelopmentScratch and result.sideView as the new
//      ElbowSideView, and copies the scratch outline in when it is all finite (the
//      outline must start as a copy of the shown one: the hole does not write lineMark1
//      and lineMark2);
//   7. runs showElbowComment;
//   8. (the dispatcher's step) selects `robni2` when parameters.elbowEdgeSegment is 1 and
//      it is not selected yet.
// The whole computation runs in buildElbow before step 1; later steps cannot change it.
// Before building, the glue sets input.gridHeight to a function of the outline built so
// far, e.g. sheetGridHeight(outline, state.layout, settings.print, printer,
// {tabsOn, false}) of output/sheet_layout.h; with "daljše pomožne črte" the development
// runs it once, after the tab outlines and tab-end lines are final. A function that is
// empty or gives no finite height (a refused layout) leaves the short lines instead.

#include <array>
#include <cmath>
#include <functional>

#include "geometry/box_write.h"
#include "geometry/elbow_side_view.h"
#include "geometry/pattern_outline.h"
#include "model/parameters.h"

namespace durazid {

struct ElbowOptions {
  bool turned = false;      // "zasuk 0°/180°" (`zasuk`): the stored cut angle is negated
  bool hole = false;        // "Luknja" (`Check2`): the ellipse of the cut
  bool quarterTurn = false; // "Zasuk 90°" (`zasuk2`): the seam a quarter turn from the cut's extremes
  bool longLines = true;    // "daljše pomožne črte" (`pomozne2`): lines over the sheet grid
  bool tabs = false;        // "Zavihki" (`Check3`): the ellipse's inner tab
};

// Height of the sheet grid (sheetRows × sheetHeight, twips) over an outline.
using GridHeightFunction = std::function<double(const PatternOutline&)>;

struct ElbowInput {
  // The edge segment (elbowEdgeSegment 1, `robni2`) or a middle one (anything else,
  // `vmesni2`) is taken from parameters.elbowEdgeSegment, as the option handlers keep it.
  ElbowParameters parameters;
  ElbowOptions options;
  TabWidths tabs;              // in force for this build (all 0 when "Zavihki" is off)
  double tabInnerSetting = 0;  // mm, the ellipse's inner tab
  double pi = 4 * std::atan(1.0);
  DevelopmentScratch scratch;  // current values; the fields the elbow does not set stay
  GridHeightFunction gridHeight;
};

struct ElbowResult {
  // Clamped; the segment count whole; d = o/π; the cut angle derived from the turn (and
  // negated under "zasuk 0°/180°"); the turn from the clamped cut angle; the length
  // raised to what the cut needs; elbowEdgeSegment 1 for a two-segment elbow.
  ElbowParameters parameters;
  // cutRise, elbowDevelopmentHeight, workAngle (the side view's last direction) and the
  // last offset point set.
  DevelopmentScratch scratch;
  ElbowSideView sideView;
  // o2, d2, l2, segmenti2 (no decimals), gama2 (not negated), zasukKolena2, raztegx2,
  // dx2, levi22, spodnji22, in this order.
  std::array<BoxWrite, 10> writeBacks{};
  bool radiusRows = false;   // n > 2: `vmesni2` enabled, kElbowRadiusControls shown
  // true: `Frame22` shown, `koment` hidden, kElbowStretchControls disabled;
  // false: the reverse.
  bool holePanel = false;
  bool lengthRaised = false;  // the cut needed a longer segment: `l2` shows it again
  // Pattern mode: the developed segment's height at the seam (index 20) and at 180
  // degrees of the circumference (index 200), mm, without tabs.
  double seamHeight = 0;
  double middleHeight = 0;
  // Pattern mode with "daljše pomožne črte": false when the grid height was not known
  // and the short lines were drawn instead.
  bool longLinesDrawn = false;
};

// The controls that n = 2 hides (n > 2 shows them).
inline constexpr std::array<const char*, 13> kElbowRadiusControls = {
    "Label23", "Label30", "Label32", "Label39",   "r_n2",      "r_s2",     "r_z2",
    "dr_n2",   "dr_s2",   "dr_z2",   "Label51(41)", "Label51(42)", "Label51(43)"};

// The controls that hole mode disables and pattern mode enables.
inline constexpr std::array<const char*, 7> kElbowStretchControls = {
    "raztegx2", "dx2", "Label2(0)", "Label2(1)", "Label2(2)", "Label2(3)", "Label2(4)"};

// Clamps the inputs and develops the segment or the ellipse into `outline`, then builds
// the side view.
ElbowResult buildElbow(const ElbowInput& in, PatternOutline& outline);

// The clamps of buildElbow up to the cut angle, in place and in order: o (then d), l,
// the turn, n (rounded to a whole number), γ from the turn, the turn from γ, the
// stretch (never below -o), the ellipse shifts. γ is not negated here.
void clampElbowParameters(ElbowParameters& p, double pi);

// One segment from clamped inputs: cutRise c and elbowDevelopmentHeight H of `scratch`,
// the mean height of the cut curve. `edge` picks the edge segment (one straight end).
// Heights go to seamHeight/middleHeight. Returns true when the long lines were drawn
// (longLines on and gridHeight gave a finite height).
bool developElbowSegment(const ElbowParameters& p, bool edge, const ElbowOptions& options,
                         const TabWidths& tabs, double pi, DevelopmentScratch& scratch,
                         const GridHeightFunction& gridHeight, PatternOutline& outline,
                         double& seamHeight, double& middleHeight);

// The ellipse of one cut, its box starting at the ellipse shifts, with the inner tab
// when options.tabs is on.
void developElbowHole(const ElbowParameters& p, const ElbowOptions& options,
                      double tabInnerSetting, double pi, DevelopmentScratch& scratch,
                      PatternOutline& outline);

// The side view of the whole elbow from clamped inputs (d, l, n, γ); sets cutRise and
// workAngle of `scratch` on the way.
ElbowSideView buildElbowSideView(const ElbowParameters& p, double pi,
                                 DevelopmentScratch& scratch);

}  // namespace durazid
