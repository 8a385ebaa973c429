#pragma once
// The branch with reducer ("Priklj.& reducirka"): a frustum of a cone set onto a main
// pipe, its axis crossing the main pipe's axis, tilted along it, and its o2 end cut to the
// main pipe's surface. Developed either as the flat sector of the reducer, the cut edge on
// top and the free end (o1) below, or as the hole it needs in the main pipe ("Luknja").
//
// Every build reads all nine boxes afresh (the panel stores nothing for this type), so the
// input is the boxes' texts. Pure functions: the caller hands in the texts, the options
// and a scratch outline and gets back the working values and what the panel must show.
// The glue in the main window then, in this order:
//   1. writes result.writeBacks into their boxes (format "0.0") and stores
//      result.parameters (γ already negated under "zasuk 0°/180°"; `gama5` shows it
//      before the negation);
//   2. shows the hole panel `Frame55` or the comment frame `koment` and enables or
//      disables kBranchReducerStretchControls (result.holePanel);
//   3. lets pending events run once (repaint only);
//   4. takes result.scratch and copies the scratch outline in when it is all finite (the
//      outline must start as a copy of the shown one: lineMark1/lineMark2 stay);
//   5. runs showBranchReducerComment last (the heights, from the boxes just written).
// The whole computation runs in buildBranchReducer before step 1.
//
// The solid, in millimetres. R = O/2π, r2 = o2/2π, r1 = o1/2π. The reducer is taken down
// to the main pipe's axis: its o2 circle lies in the plane through that axis square to the
// reducer's axis, the free end at l along the reducer's axis. Radii along the mantle
// (ρ1, ρ2 and the cut edge's) are signed as in cone_toolkit.h: negative when o2 < o1.
// The meeting of generator φ with the main pipe is worked out in a frame with the main
// pipe's axis along x, the apex at H2·(sin g, 0, cos g) and generator φ leaving the
// reducer's axis along cos φ·(cos g, 0, −sin g) + sin φ·(0, 1, 0); for o2 < o1 the frame
// holds the reducer mirrored in the horizontal plane through the main pipe's axis, the
// development negating g to make up for it. Generator φ = 0 (edge index 20 and 380) is
// the seam, on the side where a positive slope brings the free end nearest the main pipe.

#include <array>
#include <cmath>
#include <string>

#include "geometry/box_write.h"
#include "geometry/cone_toolkit.h"
#include "geometry/pattern_outline.h"
#include "model/parameters.h"

namespace durazid {

struct BranchReducerOptions {
  bool turned = false;         // "zasuk 0°/180°" (`zasuk`): develops the slope −γ
  bool hole = false;           // "Luknja" (`Check2`)
  bool frame = false;          // "Okvir" (`Check51`)
  bool centreInFrame = false;  // `Check52`
  bool tabs = false;           // "Zavihki" (`Check3`): the hole's inner tab
};

// The texts of the boxes, as the user left them.
struct BranchReducerBoxes {
  std::string mainCircumference;  // ooo5
  std::string circumference2;     // oo5
  std::string circumference1;     // o5
  std::string length;             // l5
  std::string slope;              // gama5
  std::string stretch;            // raztegx5
  std::string holeStretch;        // raztegx55
  std::string holeShiftY;         // spodnji55
  std::string holeShiftX;         // levi55
};

struct BranchReducerInput {
  BranchReducerBoxes boxes;
  BranchReducerOptions options;
  TabWidths tabs;              // in force for this build (all 0 when "Zavihki" is off)
  double tabInnerSetting = 0;  // mm, the inner tab of the hole
  double pi = 4 * std::atan(1.0);
  DevelopmentScratch scratch;  // current values; the fields this type does not set stay
};

struct BranchReducerResult {
  // The nine working values: O, o2 (0.01 more when it equals o1), o1, l, γ (limited, then
  // negated under "zasuk"), the stretch, the hole stretch, the shifts (x as `levi55`
  // shows it, to one decimal).
  BranchReducerParameters parameters;
  DevelopmentScratch scratch;  // the last offset point set
  // ooo5, ddd5, oo5, dd5, o5, d5, l5, gama5, raztegx5, dx5, raztegx55, dx55, spodnji55,
  // levi55, in this order; oo5 and dd5 show o2 before it is parted from o1.
  std::array<BoxWrite, 14> writeBacks{};
  // true: `Frame55` shown, `koment` hidden, kBranchReducerStretchControls disabled;
  // false: the reverse.
  bool holePanel = false;
  double largestSlope = 0;  // degrees, the tilt at which the free end reaches the main pipe
  double baseAngle = 0;     // β, degrees: 90 less half the apex angle
};

// The controls that hole mode disables and pattern mode enables.
inline constexpr std::array<const char*, 7> kBranchReducerStretchControls = {
    "raztegx5", "dx5", "Label5(0)", "Label5(1)", "Label5(2)", "Label5(3)", "Label5(4)"};

// Reads the boxes, clamps, limits the slope, then develops the pattern or the hole.
BranchReducerResult buildBranchReducer(const BranchReducerInput& in, PatternOutline& outline);

// The clamps of the dimensions and the slope, in place, on values read from the boxes:
// O and o2 to 0.01..1000π, o1 to 0..1000π, l to R + 0.01..5000 (a length of R or less is
// too short), γ to ±80 and then to the largest slope and β − 3. `shownCircumference2`
// gets o2 as its box shows it, before o2 is parted from o1 by 0.01. Returns what
// limited γ: largestSlope and baseAngle.
struct BranchReducerSlopeLimits {
  double largestSlope = 0;
  double baseAngle = 0;
};
BranchReducerSlopeLimits clampBranchReducerInputs(BranchReducerParameters& p,
                                                  double& shownCircumference2, double pi);

// The largest slope in degrees: the tilt at which the free end's rim on the seam side
// reaches the main pipe, max(0, acos(R / √(l² + r1²)) − atan(r1 / l)), for l > R.
double largestBranchReducerSlope(double mainCircumference, double circumference1,
                                 double length, double pi);

// The cone of the working values, shared by the pattern and the hole.
struct BranchReducerCone {
  ConeSector sector;  // o1, o2 at l: signed ρ1, ρ2, the sector angle θ, H2
  double R = 0;       // main pipe radius
  double r2 = 0;
  double k = 0;       // r2 / H2, the cone's radius per axial length
  bool widening = true;  // o2 > o1: the apex beyond the free end
};
BranchReducerCone branchReducerCone(const BranchReducerParameters& p, double pi);

// t, the axial distance from the apex to the foot of the point where generator φ meets
// the main pipe in the frame above with tilt g (radians): the first meeting seen from the
// apex when widening, the second otherwise; where the generator passes beside the main
// pipe, its nearest approach to the main pipe's axis.
double branchReducerMeeting(const BranchReducerCone& cone, double g, double phi);

// The flat pattern from working values (γ in p.branchReducerSlope, degrees), in twips,
// placed on the sheet axes, with the seam, tab-end and middle lines. The marks stay.
void developBranchReducer(const BranchReducerParameters& p, const TabWidths& tabs, double pi,
                          DevelopmentScratch& scratch, PatternOutline& outline);

// The hole in the main pipe, one point per degree round the reducer at 0..360 (x round
// the main pipe, stretched; y along its axis from the crossing of the axes), with the
// frame of the whole developed circumference or none, the reference line at y = 0 and the
// inner tab. The marks stay.
void developBranchReducerHole(const BranchReducerParameters& p,
                              const BranchReducerOptions& options, double tabInnerSetting,
                              double pi, DevelopmentScratch& scratch, PatternOutline& outline);

}  // namespace durazid
