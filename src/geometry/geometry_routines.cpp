#include "geometry/geometry_routines.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

// Twice the signed area of the closed polygon through points from..to.
double polygonArea(std::span<const double> x, std::span<const double> y, int from, int to) {
  double area = 0;
  for (int i = from; i <= to; ++i) {
    const int j = i == to ? from : i + 1;
    area += x[i] * y[j] - y[i] * x[j];
  }
  return area;
}

// takeOutTabLoops on one line. In a closed line, of the two parts that a meeting cuts it
// into, the one turned against `turn` goes; without a turn (0), against the whole line.
int untangle(std::span<double> x, std::span<double> y, int first, int last, bool closed,
             double turn) {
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
      const double whole = turn != 0 ? turn : a + b;
      if (opposite(b, whole))
        between = false;
      else if (!opposite(a, whole))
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

// Whether (px, py) lies inside the closed outline through points first..last - 1 (even-odd).
bool insideOutline(std::span<const double> ex, std::span<const double> ey, int first, int last,
                   double px, double py) {
  bool in = false;
  for (int i = first, j = last - 1; i < last; j = i++) {
    if ((ey[i] > py) != (ey[j] > py) &&
        px < (ex[j] - ex[i]) * (py - ey[i]) / (ey[j] - ey[i]) + ex[i])
      in = !in;
  }
  return in;
}

double distanceToOutline(std::span<const double> ex, std::span<const double> ey, int first,
                         int last, double px, double py) {
  double best = INFINITY;
  for (int i = first; i < last; ++i) {
    const double ux = ex[i + 1] - ex[i], uy = ey[i + 1] - ey[i];
    const double uu = ux * ux + uy * uy;
    const double t =
        uu > 0 ? std::clamp(((px - ex[i]) * ux + (py - ey[i]) * uy) / uu, 0.0, 1.0) : 0;
    best = std::min(best, std::hypot(px - ex[i] - t * ux, py - ey[i] - t * uy));
  }
  return best;
}

// The points of a closed tab line that lie outside the closed edge it runs inside (points
// first..last of both, last on first; the edge turned as `turn`) go to the middle of the
// chord that the edge's inward normal at their own point cuts across it, where the tabs of
// the two sides meet; a point whose chord finds no other side goes onto its own edge point.
// True when a point moved.
bool keepTabInside(std::span<double> tx, std::span<double> ty, std::span<const double> ex,
                   std::span<const double> ey, int first, int last, double turn) {
  constexpr double kOnEdge = 1e-6;  // a point this near the edge counts as inside
  bool moved = false;
  for (int i = first; i < last; ++i) {
    if (insideOutline(ex, ey, first, last, tx[i], ty[i]) ||
        distanceToOutline(ex, ey, first, last, tx[i], ty[i]) <= kOnEdge)
      continue;
    const int prev = i == first ? last - 1 : i - 1;
    const double dx = nonZero(ex[i + 1] - ex[prev]), dy = nonZero(ey[i + 1] - ey[prev]);
    const double len = std::hypot(dx, dy);
    const double sign = turn < 0 ? 1 : -1;  // inward: right of a clockwise edge
    const double ux = sign * dy / len, uy = -sign * dx / len;
    double nearest = INFINITY;
    for (int s = first; s < last; ++s) {
      if (s == i || s + 1 == i || (i == first && s == last - 1)) continue;
      const double vx = ex[s + 1] - ex[s], vy = ey[s + 1] - ey[s];
      const double d = ux * vy - uy * vx;
      if (d == 0) continue;
      const double qx = ex[s] - ex[i], qy = ey[s] - ey[i];
      const double t = (qx * vy - qy * vx) / d;  // along the normal
      const double w = (qx * uy - qy * ux) / d;  // along the segment
      if (w >= 0 && w <= 1 && t > 0 && t < nearest) nearest = t;
    }
    double mx = ex[i], my = ey[i];
    if (nearest != INFINITY) {
      const double cx = ex[i] + nearest / 2 * ux, cy = ey[i] + nearest / 2 * uy;
      if (insideOutline(ex, ey, first, last, cx, cy)) mx = cx, my = cy;
    }
    tx[i] = mx;
    ty[i] = my;
    moved = true;
  }
  if (moved) tx[last] = tx[first], ty[last] = ty[first];
  return moved;
}

// An open tab line whose edge touches itself: the edge leaves point p (the last of a run of
// equal points) and comes back onto it first at q (equal to rounding). The edge between encloses what the cut
// took out (a notch whose cut runs through the apex); its tab runs round inside it.
struct Touch {
  int p, q;
  double turn;  // twice the signed area of the edge's loop p..q
};

// Whether the tab of the edge's points p..q lies mostly inside the loop they make.
bool tabInsideLoop(std::span<const double> x, std::span<const double> y,
                   std::span<const double> ex, std::span<const double> ey, const Touch& t) {
  double left = 0;  // how far the tab lies left of the edge, summed
  for (int k = t.p + 1; k < t.q; ++k)
    left += (ex[k + 1] - ex[k - 1]) * (y[k] - ey[k]) - (ey[k + 1] - ey[k - 1]) * (x[k] - ex[k]);
  return (left > 0) == (t.turn > 0);
}

// Edge points nearer than this are one point: a cut through the apex puts its points there
// only to rounding.
double touchTolerance(std::span<const double> ex, std::span<const double> ey, int first,
                      int last) {
  double size = 0;
  for (int i = first; i <= last; ++i) size = std::max({size, std::fabs(ex[i]), std::fabs(ey[i])});
  return 1e-9 * size;
}

std::vector<Touch> edgeTouches(std::span<const double> ex, std::span<const double> ey,
                               int first, int last, double tolerance) {
  auto same = [&](int a, int b) {
    return std::hypot(ex[a] - ex[b], ey[a] - ey[b]) <= tolerance;
  };
  std::vector<Touch> touches;
  for (int p = first + 1; p < last; ++p) {
    // The edge stays on the touch point over a run of points on either side, as it does
    // along the generators that a cut through the apex keeps whole.
    if (same(p, p + 1) || !same(p - 1, p)) continue;
    int q = p + 2;
    while (q < last && !same(q, p)) ++q;
    if (q >= last || !same(q, q + 1)) continue;
    const double turn = polygonArea(ex, ey, p, q - 1);
    if (!(turn != 0) || !std::isfinite(turn)) continue;
    touches.push_back({p, q, turn});
    p = q - 1;
  }
  return touches;
}

// The open line with its edge's touches: each loop's tab is untangled as a closed line,
// turned as its edge's loop is, so that the offset's turn-back at the touch goes and the tab
// round the loop stays; the tab points of the edge's points on the touch point (which give
// the offset no direction) go onto the loop's tab where it closes. What lies outside the
// loops is untangled as one line, each loop standing there as its closing point.
int untangleAroundTouches(std::span<double> x, std::span<double> y, int first, int last,
                          std::span<const double> edgeX, std::span<const double> edgeY,
                          const std::vector<Touch>& touches, double tolerance) {
  auto same = [&](int a, int b) {
    return std::hypot(edgeX[a] - edgeX[b], edgeY[a] - edgeY[b]) <= tolerance;
  };
  int loops = 0;
  std::vector<double> lx, ly, ex, ey;
  for (const Touch& t : touches) {
    const bool inside = tabInsideLoop(x, y, edgeX, edgeY, t);
    lx.assign(x.begin() + t.p, x.begin() + t.q + 1);
    ly.assign(y.begin() + t.p, y.begin() + t.q + 1);
    // The turn-backs along it first, as in any open tab line; then its two ends' crossing
    // near the touch, across the closing point.
    loops += untangle(lx, ly, 0, t.q - t.p, false, 0);
    lx.push_back(lx.front());
    ly.push_back(ly.front());
    loops += untangle(lx, ly, 0, t.q - t.p + 1, true, t.turn);
    // A tab left turned against the loop: the loop is narrower than twice the tab all
    // round, and its tab is the point where its two sides' tab lines meet.
    const int m = t.q - t.p + 1;
    if (inside && opposite(polygonArea(lx, ly, 0, m - 1), t.turn))
      std::fill(lx.begin() + 1, lx.end(), lx.front()), std::fill(ly.begin() + 1, ly.end(), ly.front());
    // Where the loop is narrower than twice the tab, what is left of its tab lies outside.
    ex.assign(edgeX.begin() + t.p, edgeX.begin() + t.q + 1);
    ey.assign(edgeY.begin() + t.p, edgeY.begin() + t.q + 1);
    ex.push_back(ex.front());
    ey.push_back(ey.front());
    if (inside && keepTabInside(lx, ly, ex, ey, 0, t.q - t.p + 1, t.turn))
      loops += untangle(lx, ly, 0, t.q - t.p + 1, true, t.turn);
    std::copy(lx.begin(), lx.end() - 1, x.begin() + t.p);
    std::copy(ly.begin(), ly.end() - 1, y.begin() + t.p);
    for (int k = t.p - 1; k > first && same(k, t.p); --k) x[k] = x[t.p], y[k] = y[t.p];
    for (int k = t.q + 1; k < last && same(k, t.q); ++k) x[k] = x[t.q], y[k] = y[t.q];
  }
  // The rest: first..p of the first loop, q + 1..p of the next, and so on.
  std::vector<int> at;
  int from = first;
  for (const Touch& t : touches) {
    for (int k = from; k <= t.p; ++k) at.push_back(k);
    from = t.q + 1;
  }
  for (int k = from; k <= last; ++k) at.push_back(k);
  std::vector<double> ox, oy;
  for (int k : at) ox.push_back(x[k]), oy.push_back(y[k]);
  loops += untangle(ox, oy, 0, static_cast<int>(at.size()) - 1, false, 0);
  for (std::size_t m = 0; m < at.size(); ++m) x[at[m]] = ox[m], y[at[m]] = oy[m];
  // The line reaches each loop's tab from outside along the loop's closing point; where the
  // loop is barely wider than twice the tab, what is left of its tab lies across that way
  // in, and is the closing point alone.
  auto crosses = [&](int a, int s) {
    const double o1 = orient(x[a], y[a], x[a + 1], y[a + 1], x[s], y[s]);
    const double o2 = orient(x[a], y[a], x[a + 1], y[a + 1], x[s + 1], y[s + 1]);
    const double o3 = orient(x[s], y[s], x[s + 1], y[s + 1], x[a], y[a]);
    const double o4 = orient(x[s], y[s], x[s + 1], y[s + 1], x[a + 1], y[a + 1]);
    return opposite(o1, o2) && opposite(o3, o4);
  };
  for (const Touch& t : touches) {
    int r1 = t.p, r2 = t.q;
    while (r1 > first && x[r1 - 1] == x[t.p] && y[r1 - 1] == y[t.p]) --r1;
    while (r2 < last && x[r2 + 1] == x[t.q] && y[r2 + 1] == y[t.q]) ++r2;
    bool across = false;
    for (int s = t.p; s < t.q && !across; ++s)
      across = (r1 > first && crosses(r1 - 1, s)) || (r2 < last && crosses(r2, s));
    if (!across) continue;
    for (int k = t.p + 1; k <= r2; ++k) x[k] = x[t.p], y[k] = y[t.p];
  }
  return loops;
}

bool usable(std::span<const double> ex, std::span<const double> ey, int last) {
  return last >= 0 && static_cast<int>(std::min(ex.size(), ey.size())) > last;
}

}  // namespace

int takeOutTabLoops(std::span<double> x, std::span<double> y, int first, int last,
                    bool closed, std::span<const double> edgeX, std::span<const double> edgeY) {
  if (first < 0 || last >= static_cast<int>(std::min(x.size(), y.size())) || last - first < 3)
    return 0;
  if (!usable(edgeX, edgeY, last)) return untangle(x, y, first, last, closed, 0);
  if (closed) {
    const double turn = polygonArea(edgeX, edgeY, first, last - 1);
    return untangle(x, y, first, last, true, std::isfinite(turn) ? turn : 0);
  }
  const double tolerance = touchTolerance(edgeX, edgeY, first, last);
  const std::vector<Touch> touches = edgeTouches(edgeX, edgeY, first, last, tolerance);
  if (touches.empty()) return untangle(x, y, first, last, false, 0);
  return untangleAroundTouches(x, y, first, last, edgeX, edgeY, touches, tolerance);
}

void takeOutPatternTabLoops(PatternOutline& o) {
  constexpr int last = PatternOutline::kEdgePoints - 1;
  if (o.topTabEdgeX != o.topEdgeX || o.topTabEdgeY != o.topEdgeY)
    takeOutTabLoops(o.topTabEdgeX, o.topTabEdgeY, 0, last, false, o.topEdgeX, o.topEdgeY);
  if (o.bottomTabEdgeX != o.bottomEdgeX || o.bottomTabEdgeY != o.bottomEdgeY)
    takeOutTabLoops(o.bottomTabEdgeX, o.bottomTabEdgeY, 0, last, false, o.bottomEdgeX,
                    o.bottomEdgeY);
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
  if (tabOn) settleInnerTab(o, first, last, tabInnerSettingMm * kTwipsPerMm);
}

}  // namespace durazid
