#pragma once
// The elbow seen from the side: four points per segment, in millimetres, drawn only
// in the preview.

#include <array>

namespace durazid {

struct ElbowSideView {
  static constexpr int kPoints = 101;  // segment j (1..25) at indices 4j-3 .. 4j; index 0 unused
  static constexpr int kMaxSegments = 25;

  std::array<double, kPoints> elbowSideViewX{};
  std::array<double, kPoints> elbowSideViewY{};
  // Bounds of the points before they were shifted to the origin.
  double elbowSideViewMinX = 0;
  double elbowSideViewMaxX = 0;
  double elbowSideViewMinY = 0;
  double elbowSideViewMaxY = 0;
};

}  // namespace durazid
