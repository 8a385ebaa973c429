/*
 * Checks the outline's coordinates for non-finite values and hands its arrays out as
 * pointer-and-count polylines for drawing. allFinite scans all twenty-two arrays through one
 * template helper. drawnPolylines and markPolylines only take pointers into the given outline, so
 * their results are valid only while that outline lives, and they see whatever a later development
 * writes into it.
 */
#include "geometry/pattern_outline.h"

#include <cmath>

namespace durazid {

namespace {
// N lets the one helper take Edge, Line and Middle arrays alike; the first NaN or infinity ends
// the scan with false.
template <std::size_t N>
bool finite(const std::array<double, N>& a) {
  for (double v : a)
    if (!std::isfinite(v)) return false;
  return true;
}
}  // namespace

bool PatternOutline::allFinite() const {
  return finite(lineSeamLeftX) && finite(lineTabLeftX) && finite(lineSeamLeftY) &&
         finite(lineTabLeftY) && finite(topEdgeX) && finite(topTabEdgeX) && finite(topEdgeY) &&
         finite(topTabEdgeY) && finite(lineSeamRightX) && finite(lineTabRightX) &&
         finite(lineSeamRightY) && finite(lineTabRightY) && finite(bottomEdgeX) &&
         finite(bottomTabEdgeX) && finite(bottomEdgeY) && finite(bottomTabEdgeY) &&
         finite(lineMiddleX) && finite(lineMiddleY) && finite(lineMark1X) && finite(lineMark1Y) &&
         finite(lineMark2X) && finite(lineMark2Y);
}

// Each entry's count is the size constant of its own arrays, so a reader walks exactly the points
// each array holds.
std::array<PolylineRef, 9> drawnPolylines(const PatternOutline& o) {
  return {{{o.lineSeamLeftX.data(), o.lineSeamLeftY.data(), PatternOutline::kLinePoints},
           {o.topEdgeX.data(), o.topEdgeY.data(), PatternOutline::kEdgePoints},
           {o.lineSeamRightX.data(), o.lineSeamRightY.data(), PatternOutline::kLinePoints},
           {o.bottomEdgeX.data(), o.bottomEdgeY.data(), PatternOutline::kEdgePoints},
           {o.lineMiddleX.data(), o.lineMiddleY.data(), PatternOutline::kMiddlePoints},
           {o.lineTabLeftX.data(), o.lineTabLeftY.data(), PatternOutline::kLinePoints},
           {o.topTabEdgeX.data(), o.topTabEdgeY.data(), PatternOutline::kEdgePoints},
           {o.lineTabRightX.data(), o.lineTabRightY.data(), PatternOutline::kLinePoints},
           {o.bottomTabEdgeX.data(), o.bottomTabEdgeY.data(), PatternOutline::kEdgePoints}}};
}

std::array<PolylineRef, 2> markPolylines(const PatternOutline& o) {
  return {{{o.lineMark1X.data(), o.lineMark1Y.data(), PatternOutline::kLinePoints},
           {o.lineMark2X.data(), o.lineMark2Y.data(), PatternOutline::kLinePoints}}};
}

}  // namespace durazid
