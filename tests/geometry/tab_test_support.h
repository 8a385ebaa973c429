#pragma once
// Facts about tab lines for the developments' tests.

#include <algorithm>
#include <cmath>

#include "geometry/pattern_outline.h"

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

// How far along the segment from (ax, ay) to (bx, by), as a fraction of it, the segment
// first meets the polyline through points from..to; 1 when it meets it nowhere short of b.
template <class Array>
double firstMeeting(double ax, double ay, double bx, double by, const Array& x, const Array& y,
                    int from, int to) {
  auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
  };
  double first = 1;
  for (int i = from; i < to; ++i) {
    const double s1 = side(ax, ay, bx, by, x[i], y[i]);
    const double s2 = side(ax, ay, bx, by, x[i + 1], y[i + 1]);
    const double s3 = side(x[i], y[i], x[i + 1], y[i + 1], ax, ay);
    const double s4 = side(x[i], y[i], x[i + 1], y[i + 1], bx, by);
    if ((s1 > 0 && s2 > 0) || (s1 < 0 && s2 < 0) || (s3 > 0 && s4 > 0) || (s3 < 0 && s4 < 0) ||
        s3 == s4)
      continue;
    first = std::min(first, s3 / (s3 - s4));
  }
  return first;
}

// How the middle line stands on the tab lines: the distance of its top end (the higher one;
// every pattern has its top edge above its bottom edge) from the top tab line and of its
// other end from the bottom one, and how far along from the edge point 200 to that end, as a
// fraction, each is first met.
struct MiddleOnTabLines {
  double topOff, bottomOff, topFirst, bottomFirst;
};

inline MiddleOnTabLines middleOnTabLines(const PatternOutline& o) {
  const int t = o.lineMiddleY[0] > o.lineMiddleY[50] ? 0 : 50, b = 50 - t;
  const double tx = o.lineMiddleX[t], ty = o.lineMiddleY[t];
  const double bx = o.lineMiddleX[b], by = o.lineMiddleY[b];
  return {distanceToPolyline(tx, ty, o.topTabEdgeX, o.topTabEdgeY, 0, 400),
          distanceToPolyline(bx, by, o.bottomTabEdgeX, o.bottomTabEdgeY, 0, 400),
          firstMeeting(o.topEdgeX[200], o.topEdgeY[200], tx, ty, o.topTabEdgeX, o.topTabEdgeY, 0,
                       400),
          firstMeeting(o.bottomEdgeX[200], o.bottomEdgeY[200], bx, by, o.bottomTabEdgeX,
                       o.bottomTabEdgeY, 0, 400)};
}

}  // namespace durazid::tabtest
