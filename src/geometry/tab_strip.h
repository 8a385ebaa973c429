#pragma once
// The region of a tab strip: a piece united with one of its edges widened by the tab width,
// and the boundary of that region. The only place that knows the polygon library.

#include <span>
#include <vector>

namespace durazid {

struct StripPoint {
  double x = 0;
  double y = 0;
};
using StripRing = std::vector<StripPoint>;

struct StripResolution {
  double step = 1;          // the grid the library works on, in the caller's unit
  double arcTolerance = 1;  // how far a round end or bend may stand off its true arc
};

// The boundary of `piece` (closed rings, nonzero winding, either way round) united with the
// polyline `edge` widened by `width` to both sides: round at its bends, flat at the two ends
// of an open edge, and all round a closed one. Each ring is closed without repeating its
// first point; outer boundaries run counter-clockwise (positive area, y up), the boundaries
// of holes clockwise. Coordinates are those of the caller. Empty when the library refuses
// the input (coordinates beyond its range).
std::vector<StripRing> tabStripBoundary(std::span<const StripRing> piece,
                                        std::span<const StripPoint> edge, bool closedEdge,
                                        double width, const StripResolution& resolution);

}  // namespace durazid
