#include <cmath>

#include "geometry/elbow.h"

namespace durazid {

ElbowSideView buildElbowSideView(const ElbowParameters& p, double pi,
                                 DevelopmentScratch& scratch) {
  ElbowSideView v;
  auto& x = v.elbowSideViewX;
  auto& y = v.elbowSideViewY;
  const double d = p.elbowDiameter;
  const double l = p.elbowSegmentLength;
  const double g = p.elbowCutAngle;
  // The build keeps n whole in 2..25; a stray value must not index past the arrays.
  int n = static_cast<int>(std::lround(p.elbowSegmentCount));
  if (!(n >= 2)) n = 2;
  if (n > ElbowSideView::kMaxSegments) n = ElbowSideView::kMaxSegments;

  const double c = std::tan(g * pi / 180) * d / 2;
  scratch.cutRise = c;

  // The first edge segment lies along the x axis: lower start, upper start, upper end,
  // lower end.
  x[1] = 0, y[1] = 0;
  x[2] = 0, y[2] = d;
  x[3] = l + c, y[3] = d;
  x[4] = l - c, y[4] = 0;

  scratch.workAngle = static_cast<float>(2 * g);
  // Each following segment starts on the previous one's end edge and runs along the
  // direction turned by 2γ at every joint (clockwise for a positive γ, y upward).
  auto addSegment = [&](int j, double upper, double lower) {
    const double a = scratch.workAngle * pi / 180;
    const double ux = std::cos(a), uy = -std::sin(a);
    x[4 * j + 1] = x[4 * j], y[4 * j + 1] = y[4 * j];
    x[4 * j + 2] = x[4 * j - 1], y[4 * j + 2] = y[4 * j - 1];
    x[4 * j + 3] = x[4 * j + 2] + ux * upper, y[4 * j + 3] = y[4 * j + 2] + uy * upper;
    x[4 * j + 4] = x[4 * j + 1] + ux * lower, y[4 * j + 4] = y[4 * j + 1] + uy * lower;
  };
  for (int j = 1; j <= n - 2; ++j) {
    addSegment(j, l + 2 * c, l - 2 * c);
    scratch.workAngle = static_cast<float>(scratch.workAngle + 2 * g);
  }
  addSegment(n - 1, l + c, l - c);

  double minX = x[1], maxX = x[1], minY = y[1], maxY = y[1];
  for (int i = 1; i <= 4 * n; ++i) {
    if (x[i] < minX) minX = x[i];
    if (x[i] > maxX) maxX = x[i];
    if (y[i] < minY) minY = y[i];
    if (y[i] > maxY) maxY = y[i];
  }
  v.elbowSideViewMinX = minX;
  v.elbowSideViewMaxX = maxX;
  v.elbowSideViewMinY = minY;
  v.elbowSideViewMaxY = maxY;
  for (int i = 1; i <= 4 * n; ++i) {
    x[i] -= minX;
    y[i] -= minY;
  }
  return v;
}

}  // namespace durazid
