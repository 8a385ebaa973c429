#pragma once
// Guarded inverse trigonometry, the two routines that place one point of a tab outline
// beside a curve, the inner tab of a hole, straight lines and the NaN-safe clamp. Shared
// by every development and by the comment panels.

#include <array>
#include <cstddef>
#include <cstdint>

#include "geometry/pattern_outline.h"

namespace durazid {

// Inverse sine in radians, single precision. Clamps the caller's variable to [-1, 1]
// in place; -1 and 1 give -pi/2 and pi/2 without dividing by zero.
float arcSin(double& x, double pi);

// Angle whose tangent is sqrt(1 - x^2) / x, single precision; clamps x to [-1, 1] in
// place and gives pi/2 for 0. For 0 < x <= 1 this is the inverse cosine; for a negative
// x it is the inverse cosine less pi (-0.5 gives -pi/3, -1 gives 0). The comment panels
// show exactly this value, so it is not std::acos.
float arcCos(double& x, double pi);

// Places (offsetPointX, offsetPointY) at `distance` from (x, y), perpendicular to the
// chord from (xPrev, yPrev) to (xNext, yNext): side 1 on the right of that direction,
// any other side on the left. A zero chord component counts as 0.001 (so coinciding
// neighbours give a 45 degree offset). Works in the caller's unit.
void computeNormalOffsetPoint(DevelopmentScratch& scratch, std::int16_t side, double xPrev,
                              double x, double xNext, double yPrev, double y, double yNext,
                              double distance);

// One point of the inner tab inside a hole, in twips, after the hole outline (topEdge of
// `outline`) has been scaled. The candidate lies tabInnerSettingMm * 56.7 to the right of
// the chord from the previous to the next point. If it comes closer than that width to an
// outline point in the window index-30..index+30 (limited to 40..320; empty for an index
// below 10 or above 350), it is replaced by the previous result held in scratch. The
// candidate's own outline point is not tested: it lies exactly at the width and rounding
// would reject it at random. With first == 1 the candidate becomes the previous point
// before the test, so the first point of a run is always kept.
void computeInnerTabPoint(DevelopmentScratch& scratch, const PatternOutline& outline,
                          double tabInnerSettingMm, double first, std::int16_t index,
                          double xPrev, double x, double xNext, double yPrev, double y,
                          double yNext);

// Point j of an n-point line is P + j·(Q − P)/(n − 1).
template <std::size_t N>
void fillLine(std::array<double, N>& xs, std::array<double, N>& ys, double px, double py,
              double qx, double qy) {
  for (std::size_t j = 0; j < N; ++j) {
    xs[j] = px + j * (qx - px) / (N - 1);
    ys[j] = py + j * (qy - py) / (N - 1);
  }
}

// v held in [lo, hi]; the comparisons are written so that a NaN ends at the lower bound.
inline void clampTo(double& v, double lo, double hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
}

// The inner tab of a closed hole outline held in topEdge at points first..last, the last
// closing on the first: each point by computeInnerTabPoint with its neighbours (the first
// point's previous one is last - 1), swapped when the outline runs the other way round;
// the closing point copies the first. Without the tab, topTabEdge copies topEdge there.
void fillInnerTab(PatternOutline& outline, DevelopmentScratch& scratch, int first, int last,
                  double tabInnerSettingMm, bool reversedNeighbours, bool tabOn);

}  // namespace durazid
