#pragma once
// Independent measures for the cone developments' tests: lengths, distances, insideness.

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/branch_reducer.h"
#include "geometry/notched_cone.h"
#include "geometry/pattern_outline.h"

namespace durazid::conetest {

inline const double kPi = 4 * std::atan(1.0);
inline constexpr double kT = 56.7;  // twips per mm

// Length of the polyline through points from..to.
template <class Array>
double polylineLength(const Array& x, const Array& y, int from, int to) {
  double len = 0;
  for (int i = from; i < to; ++i) len += std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
  return len;
}

// Distance of (px, py) from the infinite line through (ax, ay) and (bx, by).
inline double distanceFromLine(double px, double py, double ax, double ay, double bx,
                               double by) {
  const double dx = bx - ax, dy = by - ay;
  return std::fabs((px - ax) * dy - (py - ay) * dx) / std::hypot(dx, dy);
}

// Even-odd test against the closed polygon of points from..to.
template <class Array>
bool insidePolygon(double px, double py, const Array& x, const Array& y, int from, int to) {
  bool in = false;
  for (int i = from, j = to; i <= to; j = i++) {
    if ((y[i] > py) != (y[j] > py) && px < (x[j] - x[i]) * (py - y[i]) / (y[j] - y[i]) + x[i])
      in = !in;
  }
  return in;
}

inline TabWidths tabWidths(double left, double right, double top, float bottom) {
  TabWidths t;
  t.tabWidthLeft = left;
  t.tabWidthRight = right;
  t.tabWidthTop = top;
  t.tabWidthBottom = bottom;
  return t;
}

// A notched cone's inputs with its diameters to match, tabs off.
inline NotchedConeInput notchedConeInput(double o1, double o2, double l, double e, double a,
                                         double b) {
  NotchedConeInput in;
  NotchedConeParameters& p = in.parameters;
  p.notchedConeCircumference1 = o1;
  p.notchedConeCircumference2 = o2;
  p.notchedConeDiameter1 = o1 / kPi;
  p.notchedConeDiameter2 = o2 / kPi;
  p.notchedConeLength = l;
  p.notchedConeRidgeOffset = e;
  p.notchedConeSlopeA = a;
  p.notchedConeSlopeB = b;
  return in;
}

// A box text of v as the user could type it.
inline std::string boxText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6f", v);
  return buf;
}

// A branch with reducer on its main pipe as typed into the boxes, no stretch or shift,
// tabs off.
inline BranchReducerInput reducerOnPipe(double O, double o2, double o1, double l, double slope) {
  BranchReducerInput in;
  in.boxes.mainCircumference = boxText(O);
  in.boxes.circumference2 = boxText(o2);
  in.boxes.circumference1 = boxText(o1);
  in.boxes.length = boxText(l);
  in.boxes.slope = boxText(slope);
  in.boxes.stretch = in.boxes.holeStretch = in.boxes.holeShiftY = in.boxes.holeShiftX = "0";
  return in;
}

}  // namespace durazid::conetest
