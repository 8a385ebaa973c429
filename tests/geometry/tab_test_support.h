#pragma once
// Facts about tab lines for the developments' tests.

#include <algorithm>
#include <cmath>

namespace durazid::tabtest {

// Point k of a tab line stands on the meeting point of a loop taken out: the loop's points
// all share it with a neighbour (a plain offset never repeats a point).
template <class Array>
bool onTakenOutLoop(const Array& x, const Array& y, int k) {
  return (x[k] == x[k - 1] && y[k] == y[k - 1]) || (x[k] == x[k + 1] && y[k] == y[k + 1]);
}

// The least distance from (px, py) to the polyline through points from..to.
template <class Array>
double distanceToPolyline(double px, double py, const Array& x, const Array& y, int from,
                          int to) {
  double best = std::hypot(px - x[from], py - y[from]);
  for (int i = from; i < to; ++i) {
    const double ux = x[i + 1] - x[i], uy = y[i + 1] - y[i];
    const double uu = ux * ux + uy * uy;
    const double t = uu > 0 ? std::clamp(((px - x[i]) * ux + (py - y[i]) * uy) / uu, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(px - x[i] - t * ux, py - y[i] - t * uy));
  }
  return best;
}

}  // namespace durazid::tabtest
