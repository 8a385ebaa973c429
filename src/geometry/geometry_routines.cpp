#include "geometry/geometry_routines.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace durazid {

namespace {

void clampUnit(double& x) {
  if (x > 1) x = 1;
  if (x < -1) x = -1;
}

double nonZero(double d) { return d == 0 ? 0.001 : d; }

// Twice the signed area of the triangle a, b, c: positive when c lies left of a -> b.
double orient(double ax, double ay, double bx, double by, double cx, double cy) {
  return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

bool opposite(double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }
bool sameSide(double u, double v) { return (u > 0 && v > 0) || (u < 0 && v < 0); }

// Whether the closed segments A-B (not of zero length) and C-D share a point; t is then
// the parameter along A-B (0 at A, 1 at B) of the shared point nearest A.
bool segmentsMeet(double ax, double ay, double bx, double by, double cx, double cy, double dx,
                  double dy, double& t) {
  if (std::max(ax, bx) < std::min(cx, dx) || std::max(cx, dx) < std::min(ax, bx) ||
      std::max(ay, by) < std::min(cy, dy) || std::max(cy, dy) < std::min(ay, by))
    return false;
  const double o1 = orient(ax, ay, bx, by, cx, cy);
  const double o2 = orient(ax, ay, bx, by, dx, dy);
  if (sameSide(o1, o2)) return false;
  const double o3 = orient(cx, cy, dx, dy, ax, ay);
  const double o4 = orient(cx, cy, dx, dy, bx, by);
  if (sameSide(o3, o4)) return false;
  const double ux = bx - ax, uy = by - ay;
  const double denominator = ux * (dy - cy) - uy * (dx - cx);
  if ((o1 == 0 && o2 == 0) || (o3 == 0 && o4 == 0) || denominator == 0) {
    // On one line (or too nearly parallel to tell): the overlap of the two along A-B.
    const double uu = ux * ux + uy * uy;
    const double tc = ((cx - ax) * ux + (cy - ay) * uy) / uu;
    const double td = ((dx - ax) * ux + (dy - ay) * uy) / uu;
    const double lo = std::max(0.0, std::min(tc, td));
    const double hi = std::min(1.0, std::max(tc, td));
    if (!(lo <= hi)) return false;
    t = lo;
    return true;
  }
  const double s = ((cx - ax) * (dy - cy) - (cy - ay) * (dx - cx)) / denominator;
  t = std::clamp(std::isfinite(s) ? s : 0.0, 0.0, 1.0);
  return true;
}

// Twice the signed area of the polygon P, points from..to (indices modulo the closed line's
// points first..last - 1), back to P.
double loopArea(std::span<const double> x, std::span<const double> y, int first, int last,
                int from, int count, double px, double py) {
  const int n = last - first;
  double area = 0, qx = px, qy = py;
  for (int m = 0; m < count; ++m) {
    const int i = first + ((from - first + m) % n + n) % n;
    area += qx * y[i] - qy * x[i];
    qx = x[i];
    qy = y[i];
  }
  return area + qx * py - qy * px;
}

}  // namespace

float arcSin(double& x, double pi) {
  clampUnit(x);
  if (x == 1) return static_cast<float>(pi / 2);
  if (x == -1) return static_cast<float>(-pi / 2);
  return static_cast<float>(std::atan(x / std::sqrt(1 - x * x)));
}

float arcCos(double& x, double pi) {
  clampUnit(x);
  if (x == 0) return static_cast<float>(pi / 2);
  return static_cast<float>(std::atan(std::sqrt(1 - x * x) / x));
}

void computeNormalOffsetPoint(DevelopmentScratch& scratch, std::int16_t side, double xPrev,
                              double x, double xNext, double yPrev, double y, double yNext,
                              double distance) {
  const double dx = nonZero(xNext - xPrev);
  const double dy = nonZero(yNext - yPrev);
  const double len = std::hypot(dx, dy);  // no underflow on tiny chords
  const double ox = distance * dy / len;
  const double oy = -distance * dx / len;
  if (side == 1) {
    scratch.offsetPointX = x + ox;
    scratch.offsetPointY = y + oy;
  } else {
    scratch.offsetPointX = x - ox;
    scratch.offsetPointY = y - oy;
  }
}

void computeInnerTabPoint(DevelopmentScratch& scratch, const PatternOutline& outline,
                          double tabInnerSettingMm, double first, std::int16_t index,
                          double xPrev, double x, double xNext, double yPrev, double y,
                          double yNext) {
  const double w = tabInnerSettingMm * kTwipsPerMm;
  const double dy = nonZero(yNext - yPrev);
  const double dx = nonZero(xNext - xPrev);
  const double len = std::hypot(dx, dy);  // no underflow on tiny chords
  double cx = x + w * dy / len;
  double cy = y - w * dx / len;
  if (first == 1) {
    scratch.offsetPointX = cx;
    scratch.offsetPointY = cy;
  }
  int lo = index - 30;
  int hi = index + 30;
  if (lo < 40) lo = 40;
  if (hi > 320) hi = 320;
  if (!(w > 0)) hi = lo - 1;  // no distance is below a width of 0
  const double w2 = w * w;
  for (int j = lo; j <= hi; ++j) {
    if (j == index) continue;
    const double ex = cx - outline.topEdgeX[j];
    const double ey = cy - outline.topEdgeY[j];
    if (ex * ex + ey * ey < w2) {
      cx = scratch.offsetPointX;
      cy = scratch.offsetPointY;
      break;
    }
  }
  scratch.offsetPointX = cx;
  scratch.offsetPointY = cy;
}

int takeOutTabLoops(std::span<double> x, std::span<double> y, int first, int last,
                    bool closed) {
  if (first < 0 || last >= static_cast<int>(std::min(x.size(), y.size())) || last - first < 3)
    return 0;
  closed = closed && x[first] == x[last] && y[first] == y[last];
  // Segment s runs from point s to point s + 1.
  auto zero = [&](int s) { return x[s] == x[s + 1] && y[s] == y[s + 1]; };
  auto nextSegment = [&](int s) {
    for (++s; s < last; ++s)
      if (!zero(s)) return s;
    return last;
  };
  auto lastSegment = [&] {
    for (int s = last - 1; s >= first; --s)
      if (!zero(s)) return s;
    return first - 1;
  };
  int loops = 0;
  int i = first;
  while (i < last) {
    if (zero(i)) {
      ++i;
      continue;
    }
    // The meeting farthest along the line, so that loops inside loops go with it. In a
    // closed line the first and the last segment follow one another.
    const int neighbour = nextSegment(i);
    const int stop = closed && i == nextSegment(first - 1) ? lastSegment() : last;
    const int farthest = closed ? last - 1 : std::min(last - 1, i + (last - first) / 2);
    int j = -1;
    double t = 0;
    for (int s = farthest; s > neighbour; --s) {
      if (s == stop || zero(s)) continue;
      if (segmentsMeet(x[i], y[i], x[i + 1], y[i + 1], x[s], y[s], x[s + 1], y[s + 1], t)) {
        j = s;
        break;
      }
    }
    if (j < 0) {
      i = neighbour;
      continue;
    }
    const double px = x[i] + t * (x[i + 1] - x[i]);
    const double py = y[i] + t * (y[i + 1] - y[i]);
    bool between = true;  // the points i + 1..j go, not the ones across the closing point
    if (closed) {
      const int inner = j - i, outer = last - first - inner;
      const double a = loopArea(x, y, first, last, i + 1, inner, px, py);
      const double b = loopArea(x, y, first, last, j + 1, outer, px, py);
      if (opposite(b, a + b))
        between = false;
      else if (!opposite(a, a + b))
        between = inner <= outer;
    }
    ++loops;
    if (between) {
      for (int m = i + 1; m <= j; ++m) x[m] = px, y[m] = py;
      i = j;
    } else {
      for (int m = j + 1; m <= last; ++m) x[m] = px, y[m] = py;
      for (int m = first; m <= i; ++m) x[m] = px, y[m] = py;
      // Segment i now starts at the meeting; what lies between it and j is still to see.
    }
  }
  return loops;
}

void takeOutPatternTabLoops(PatternOutline& o) {
  if (o.topTabEdgeX != o.topEdgeX || o.topTabEdgeY != o.topEdgeY)
    takeOutTabLoops(o.topTabEdgeX, o.topTabEdgeY, 0, PatternOutline::kEdgePoints - 1);
  if (o.bottomTabEdgeX != o.bottomEdgeX || o.bottomTabEdgeY != o.bottomEdgeY)
    takeOutTabLoops(o.bottomTabEdgeX, o.bottomTabEdgeY, 0, PatternOutline::kEdgePoints - 1);
}

void lineEndOnTabLine(double ax, double ay, double bx, double by, const PatternOutline::Edge& x,
                      const PatternOutline::Edge& y, int index, double& endX, double& endY) {
  endX = x[index];
  endY = y[index];
  const double ux = bx - ax, uy = by - ay;
  const double len = std::hypot(ux, uy);
  if (!(len > 0)) return;
  const double off = std::fabs(ux * (endY - ay) - uy * (endX - ax)) / len;
  if (off <= 1e-9 * (len + std::fabs(endX - bx) + std::fabs(endY - by))) return;
  double best = INFINITY;
  for (int s = 0; s + 1 < PatternOutline::kEdgePoints; ++s) {
    const double vx = x[s + 1] - x[s], vy = y[s + 1] - y[s];
    const double d = ux * vy - uy * vx;
    if (d == 0) continue;
    const double qx = x[s] - bx, qy = y[s] - by;
    const double t = (qx * vy - qy * vx) / d;  // along the line from b
    const double w = (qx * uy - qy * ux) / d;  // along the segment
    if (w >= 0 && w <= 1 && t >= 0 && t < best) best = t;
  }
  if (best == INFINITY) return;
  endX = bx + best * ux;
  endY = by + best * uy;
}

void fillInnerTab(PatternOutline& o, DevelopmentScratch& scratch, int first, int last,
                  double tabInnerSettingMm, bool reversedNeighbours, bool tabOn) {
  for (int i = first; i < last; ++i) {
    if (!tabOn) {
      o.topTabEdgeX[i] = o.topEdgeX[i];
      o.topTabEdgeY[i] = o.topEdgeY[i];
      continue;
    }
    int prev = i == first ? last - 1 : i - 1;
    int next = i + 1;
    if (reversedNeighbours) std::swap(prev, next);
    computeInnerTabPoint(scratch, o, tabInnerSettingMm, i == first ? 1 : 0,
                         static_cast<std::int16_t>(i), o.topEdgeX[prev], o.topEdgeX[i],
                         o.topEdgeX[next], o.topEdgeY[prev], o.topEdgeY[i], o.topEdgeY[next]);
    o.topTabEdgeX[i] = scratch.offsetPointX;
    o.topTabEdgeY[i] = scratch.offsetPointY;
  }
  const int from = tabOn ? first : last;
  o.topTabEdgeX[last] = tabOn ? o.topTabEdgeX[from] : o.topEdgeX[last];
  o.topTabEdgeY[last] = tabOn ? o.topTabEdgeY[from] : o.topEdgeY[last];
  if (tabOn) takeOutTabLoops(o.topTabEdgeX, o.topTabEdgeY, first, last, true);
}

}  // namespace durazid
