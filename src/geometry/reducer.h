#pragma once
// The reducer ("Reducirka"): a frustum of a cone between two circumferences, developed as
// an annular sector with tab strips on all four sides. The o2 end is the top edge, the o1
// end the bottom edge, whichever is wider. There is no hole mode: "Luknja" and
// "zasuk 0°/180°" are not read, and lineMark1/lineMark2 are not written.
//
// Pure functions: the caller hands in a snapshot of the inputs and a scratch outline and
// gets back the clamped inputs and what the panel must show. The glue in the main window
// then, in this order:
//   1. writes result.writeBacks into their boxes (format "0.0") and stores
//      result.parameters (circumferences, diameters, length; reducerSlope is untouched);
//   2. copies the scratch outline in when it is all finite (the outline must start as a
//      copy of the shown one: the reducer leaves the two mark lines as they were);
//   3. runs showReducerComment last: it derives o1 and o2 from d1 and d2 again and writes
//      nagib3, komentar, Label74, ll1 and ll2.
// There are no panels to switch and no pending events to let run.

#include <array>
#include <cmath>
#include <string>

#include "geometry/box_write.h"
#include "geometry/cone_toolkit.h"
#include "geometry/pattern_outline.h"
#include "model/parameters.h"

namespace durazid {

struct ReducerInput {
  ReducerParameters parameters;  // as stored by the panel
  std::string stretchText;       // the text of `raztegx3`: the stretch has no variable
  TabWidths tabs;                // in force for this build (all 0 when "Zavihki" is off)
  double pi = 4 * std::atan(1.0);
};

struct ReducerResult {
  // o1, o2 clamped to 0..1000π (an end above gets d = 1000, o = 1000π); below that the
  // diameters are left as they were. l clamped to 1..5000.
  ReducerParameters parameters;
  double stretch = 0;  // mm, in force: −100..100 and no end developed below zero width
  // oo3, dd3, o3, d3, l3, raztegx3, dx3, in this order (dd3 and d3 show o/π).
  std::array<BoxWrite, 7> writeBacks{};
  ConeSector sector;   // of the working circumferences o + stretch (o2' raised 0.01 if equal)
  double radius1 = 0;  // mm, the bottom arc's signed radius as developed (apex rules, nudge)
  double radius2 = 0;  // the top arc's
};

// Clamps the inputs, then develops the sector into `outline` (every polyline but the marks).
ReducerResult buildReducer(const ReducerInput& in, PatternOutline& outline);

// The clamps of buildReducer, in place; `stretch` is the value read from `raztegx3`.
void clampReducerParameters(ReducerParameters& p, double& stretch, double pi);

// The development from the working circumferences o1' (bottom) and o2' (top), which must
// differ, and the length: the sector's arcs in twips, placed on the sheet axes, with their
// seam, tab-end and middle lines. Returns the radii as developed.
void developReducer(double o1, double o2, double l, const TabWidths& tabs, double pi,
                    PatternOutline& outline, double& radius1, double& radius2);

}  // namespace durazid
