#pragma once
// The branch ("Priključek"): a branch pipe on a main pipe, developed either as the flat
// pattern of the branch pipe or as the hole it needs in the main pipe ("Luknja").
//
// Pure functions: the caller hands in a snapshot of the inputs and a scratch outline and
// gets back the clamped inputs and what the panel must show. The glue in the main window
// then, in this order:
//   1. writes result.writeBacks into their boxes (format "0.0"), stores result.parameters;
//   2. shows the hole panel or the comment panel and enables or disables the stretch
//      controls (result.holePanel, kBranchStretchControls);
//   3. lets pending events run once (repaint only), as it does for every build;
//   4. when result.lengthRaised, writes parameters.branchLength into `l1` once more;
//      when result.heightLabels, sets `Label74`, `ll1`, `ll2` (branchHeightCaption,
//      branchSeamHeightText, branchMiddleHeightText);
//   5. takes result.scratch as the new DevelopmentScratch, copies the scratch outline in
//      when it is all finite (the outline must start as a copy of the shown one: the
//      branch does not write lineMark1 and lineMark2);
//   6. runs showBranchComment last, so that it sees the raised length.
// The whole computation runs in buildBranch before step 1; steps 3 and later cannot
// change it.

#include <array>
#include <cmath>
#include <string>

#include "geometry/box_write.h"
#include "geometry/pattern_outline.h"
#include "model/numbers.h"
#include "model/parameters.h"

namespace durazid {

struct BranchOptions {
  bool turned = false;         // "zasuk 0°/180°" (`zasuk`): develops the slope -γ
  bool hole = false;           // "Luknja" (`Check2`)
  bool frame = false;          // "Okvir" (`Check11`)
  bool centreInFrame = false;  // `Check12`
  bool tabs = false;           // "Zavihki" (`Check3`): the hole's inner tab
};

struct BranchInput {
  BranchParameters parameters;
  BranchOptions options;
  TabWidths tabs;              // in force for this build (all 0 when "Zavihki" is off)
  double tabInnerSetting = 0;  // mm, the inner tab of the hole
  double pi = 4 * std::atan(1.0);
  DevelopmentScratch scratch;  // current values; the fields the branch does not set stay
};

struct BranchResult {
  BranchParameters parameters;  // clamped, the diameters refreshed, the length raised
  DevelopmentScratch scratch;   // workAngle, cutRise and the last offset point set
  // ooo1, ddd1, o1, d1, l1, zamik1, gama1, raztegx1, dx1, raztegx11, dx11, spodnji11,
  // levi11, in this order.
  std::array<BoxWrite, 13> writeBacks{};
  // true: `Frame11` shown, `koment` hidden, kBranchStretchControls disabled;
  // false: the reverse.
  bool holePanel = false;
  bool lengthRaised = false;  // the pattern needed a longer branch: `l1` shows it again
  bool heightLabels = false;  // pattern mode: `Label74`, `ll1`, `ll2` are set
  double seamHeight = 0;      // mm, height of the pattern at the seam (0°), without tabs
  double middleHeight = 0;    // mm, the same at 180°
};

// The controls that hole mode disables and pattern mode enables.
inline constexpr std::array<const char*, 7> kBranchStretchControls = {
    "raztegx1", "dx1", "Label1(0)", "Label1(1)", "Label1(2)", "Label1(3)", "Label1(4)"};

inline std::string branchSeamHeightText(const BranchResult& r) {
  return "l1= " + format1(r.seamHeight) + " mm";
}
inline std::string branchMiddleHeightText(const BranchResult& r) {
  return "l2= " + format1(r.middleHeight) + " mm";
}

// Clamps the inputs, then develops the pattern or the hole into `outline`.
BranchResult buildBranch(const BranchInput& in, PatternOutline& outline);

// The clamps of buildBranch, in place. The diameters and stretch diameters are refreshed
// from the clamped circumferences and stretches; the offset is clamped with them. Each
// stretch is kept where its developed width stays at or above zero.
void clampBranchParameters(BranchParameters& p, double pi);

// The pattern of the branch pipe, from clamped inputs and scratch.workAngle (degrees).
// Raises p.branchLength to the least length that keeps the cut above the bottom edge and
// returns true when it did; sets scratch.cutRise. Heights go to seamHeight/middleHeight.
bool developBranch(BranchParameters& p, const TabWidths& tabs, double pi,
                   DevelopmentScratch& scratch, PatternOutline& outline, double& seamHeight,
                   double& middleHeight);

// The hole in the main pipe, from clamped inputs and scratch.workAngle (degrees).
void developBranchHole(const BranchParameters& p, const BranchOptions& options,
                       double tabInnerSetting, double pi, DevelopmentScratch& scratch,
                       PatternOutline& outline);

}  // namespace durazid
