/*
 * Rounds the caller's points onto an integer grid of `resolution.step` and widens the edge
 * polyline with Clipper's offset. It then unites that strip with the piece rings and scales the
 * result back to caller units. Any refusal or exception yields an empty result.
 */
#include "geometry/tab_strip.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace durazid {

namespace {

using ClipperLib::cInt;

// The library's own range check is an exception; a value past it (or not finite) is ours.
constexpr double kLargest = 4.0e18;

// Each coordinate is divided by `step` and rounded: step 0.5 turns x 1.3 into 2.6, then 3.
// Consecutive points that land on the same grid point are kept once. The negated test also rejects
// NaN.
bool toPath(std::span<const StripPoint> points, double step, ClipperLib::Path& path) {
  path.clear();
  path.reserve(points.size());
  for (const StripPoint& p : points) {
    const double x = std::round(p.x / step), y = std::round(p.y / step);
    if (!(std::fabs(x) < kLargest && std::fabs(y) < kLargest)) return false;
    const ClipperLib::IntPoint q(static_cast<cInt>(x), static_cast<cInt>(y));
    if (path.empty() || !(path.back() == q)) path.push_back(q);
  }
  return true;
}

}  // namespace

std::vector<StripRing> tabStripBoundary(std::span<const StripRing> piece,
                                        std::span<const StripPoint> edge, bool closedEdge,
                                        double width, const StripResolution& resolution) {
  const double step = resolution.step;
  std::vector<StripRing> rings;
  // The negated comparisons also reject a NaN step or width.
  if (!(step > 0) || !(width >= 0)) return rings;
  try {
    ClipperLib::Path path;
    ClipperLib::Paths pieces;
    for (const StripRing& ring : piece) {
      if (!toPath(ring, step, path)) return rings;
      // A ring with fewer than three distinct grid points encloses no area, so it is dropped.
      if (path.size() >= 3) pieces.push_back(path);
    }
    if (!toPath(edge, step, path)) return rings;
    ClipperLib::Paths strip;
    if (!path.empty()) {
      ClipperLib::ClipperOffset offset;
      // The tolerance is converted to grid units and never falls below a quarter of a step.
      offset.ArcTolerance = std::max(resolution.arcTolerance / step, 0.25);
      offset.AddPath(path, ClipperLib::jtRound,
                     closedEdge ? ClipperLib::etClosedLine : ClipperLib::etOpenButt);
      // The width is in grid units: width 2 at step 0.5 offsets by 4.
      offset.Execute(strip, width / step);
    }
    ClipperLib::Clipper clipper;
    clipper.AddPaths(pieces, ClipperLib::ptSubject, true);
    clipper.AddPaths(strip, ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    // Nonzero filling on both sides lets rings count whichever way they run.
    clipper.Execute(ClipperLib::ctUnion, solution, ClipperLib::pftNonZero,
                    ClipperLib::pftNonZero);
    for (const ClipperLib::Path& p : solution) {
      StripRing ring;
      ring.reserve(p.size());
      for (const ClipperLib::IntPoint& q : p)
        ring.push_back({static_cast<double>(q.X) * step, static_cast<double>(q.Y) * step});
      rings.push_back(std::move(ring));
    }
  } catch (const std::exception&) {
    // Partial output is discarded, so a thrown error looks the same as refused input.
    rings.clear();
  }
  return rings;
}

}  // namespace durazid
