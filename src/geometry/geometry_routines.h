#pragma once
// Guarded inverse trigonometry, the two routines that place one point of a tab outline
// beside a curve, the inner tab of a hole, straight lines and the NaN-safe clamp. Shared
// by every development and by the comment panels.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// Takes the loops out of a tab line, points first..last of (x, y). Where two segments that
// do not follow one another meet, every point between them is put on their meeting point
// (the first one along the earlier segment), so the line runs straight on from the one to
// the other; the outermost loop goes first, so the result never crosses itself. The arrays
// keep their sizes and every index its point; a line without a loop is left untouched.
// An open line that comes back over itself only after more than half its points has no
// loop there (the tab strips at both ends of a nearly flat cone overlap) and is left as it
// is. Segments of zero length are passed over. A closed line (`closed`, point last on point
// first) may loop across its first point: of the two parts that a meeting cuts it into,
// the one turned against the whole line goes (or else the one with fewer points). Returns
// the number of loops taken out. O(n^2) in the number of points.
//
// Given the edge the line is the tab of (edgeX, edgeY, the same indices), only the offset's
// own turn-back is taken out, never the tab of what the edge itself encloses: a closed line
// loses the part turned against its edge, not against itself (the tab round a narrow
// opening is smaller than the turn-back past its tip); an open line whose edge touches
// itself (leaves a point and comes back onto it exactly, as a notch whose cut runs through
// the apex) keeps the tab round the edge's loop, untangled as a closed line turned as that
// loop, and its tab points on the touch point (which have no direction) go where that tab
// closes. An edge without a touch gives what the line alone gives.
int takeOutTabLoops(std::span<double> x, std::span<double> y, int first, int last,
                    bool closed = false, std::span<const double> edgeX = {},
                    std::span<const double> edgeY = {});

// The loops of both tab outlines of a pattern (topTabEdge and bottomTabEdge, 0..400), once
// they are final, judged against their edges. An outline that lies on its edge point for
// point has no tab and is left as it is.
void takeOutPatternTabLoops(PatternOutline& outline);

// Where a line that runs from (ax, ay) through (bx, by) and on ends on a tab line (x, y),
// points 0..400: at the tab line's point `index` when that lies on the line, as the tab
// outline builds it at a seam; otherwise (a loop taken out has moved the point) where the
// line first meets the tab line beyond (bx, by). Used for the seam lines, so that they stay
// on their seam and reach the tab line.
void lineEndOnTabLine(double ax, double ay, double bx, double by, const PatternOutline::Edge& x,
                      const PatternOutline::Edge& y, int index, double& endX, double& endY);

// The inner tab of a hole (topTabEdge points first..last, last on first, in twips, built by
// computeInnerTabPoint) as the boundary of the opening (topEdge, the same points) shrunk by
// `width` twips. Where the offset already is that boundary (its points the width from the
// whole outline within 0.01 mm, inside the opening, crossing nothing) it stays bit for bit;
// the runs of points that are not are replaced by the boundary between the points on either
// side. Where the opening is narrower than twice the width everywhere the tab is the outline
// itself; where it shrinks to several parts, each part is drawn, joined to the next through
// the narrow place between them, where their strips meet.
void settleInnerTab(PatternOutline& outline, int first, int last, double width);

// v held in [lo, hi]; the comparisons are written so that a NaN ends at the lower bound.
inline void clampTo(double& v, double lo, double hi) {
  if (!(v >= lo)) v = lo;
  if (v > hi) v = hi;
}

// The inner tab of a closed hole outline held in topEdge at points first..last, the last
// closing on the first: each point by computeInnerTabPoint with its neighbours (the first
// point's previous one is last - 1), swapped when the outline runs the other way round;
// the closing point copies the first; then settleInnerTab. Without the tab (or with a width
// of 0), topTabEdge copies topEdge there.
void fillInnerTab(PatternOutline& outline, DevelopmentScratch& scratch, int first, int last,
                  double tabInnerSettingMm, bool reversedNeighbours, bool tabOn);

}  // namespace durazid
