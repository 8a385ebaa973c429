// The inner tab as the opening shrunk by the tab: the point-by-point offset where it already
// is that boundary, the boundary of the strip's region elsewhere, fitted into the outline's
// points.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>
#include <span>
#include <utility>
#include <vector>

#include "geometry/geometry_routines.h"
#include "geometry/tab_strip.h"

namespace durazid {

namespace {

using Points = std::vector<StripPoint>;

double cross(StripPoint a, StripPoint b, StripPoint c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool opposite(double u, double v) { return (u > 0 && v < 0) || (u < 0 && v > 0); }

// Segments a-b and c-d cross: the ends of each lie strictly on both sides of the other.
bool properlyCross(StripPoint a, StripPoint b, StripPoint c, StripPoint d) {
  return opposite(cross(a, b, c), cross(a, b, d)) && opposite(cross(c, d, a), cross(c, d, b));
}

double distanceToSegment(StripPoint p, StripPoint a, StripPoint b, double* along = nullptr) {
  const double ux = b.x - a.x, uy = b.y - a.y;
  const double uu = ux * ux + uy * uy;
  const double t = uu > 0 ? std::clamp(((p.x - a.x) * ux + (p.y - a.y) * uy) / uu, 0.0, 1.0) : 0;
  if (along) *along = t;
  return std::hypot(p.x - a.x - t * ux, p.y - a.y - t * uy);
}

double squaredDistanceToSegment(StripPoint p, StripPoint a, StripPoint b) {
  const double ux = b.x - a.x, uy = b.y - a.y;
  const double uu = ux * ux + uy * uy;
  const double t = uu > 0 ? std::clamp(((p.x - a.x) * ux + (p.y - a.y) * uy) / uu, 0.0, 1.0) : 0;
  const double dx = p.x - a.x - t * ux, dy = p.y - a.y - t * uy;
  return dx * dx + dy * dy;
}

double ringArea(std::span<const StripPoint> r) {
  double area = 0;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
    area += r[j].x * r[i].y - r[i].x * r[j].y;
  return area / 2;
}

bool insideRing(StripPoint p, std::span<const StripPoint> r) {
  bool in = false;
  for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
    if ((r[i].y > p.y) != (r[j].y > p.y) &&
        p.x < (r[j].x - r[i].x) * (p.y - r[i].y) / (r[j].y - r[i].y) + r[i].x)
      in = !in;
  return in;
}

// A ring's segments filed by bands across y, for many even-odd tests against one ring.
class RingBands {
 public:
  explicit RingBands(std::span<const StripPoint> r) : r_(r) {
    if (r.empty()) return;
    lo_ = hi_ = r[0].y;
    for (const StripPoint& p : r) lo_ = std::min(lo_, p.y), hi_ = std::max(hi_, p.y);
    const int n = static_cast<int>(r.size());
    bands_.assign(kBands, {});
    for (int i = 0, j = n - 1; i < n; j = i++) {
      const int a = band(std::min(r[i].y, r[j].y)), b = band(std::max(r[i].y, r[j].y));
      for (int k = a; k <= b; ++k) bands_[k].push_back(j);
    }
  }

  bool inside(StripPoint p) const {
    if (r_.empty() || !(p.y >= lo_ && p.y <= hi_)) return false;
    bool in = false;
    const int n = static_cast<int>(r_.size());
    for (int j : bands_[band(p.y)]) {
      const StripPoint a = r_[j], b = r_[(j + 1) % n];
      if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
        in = !in;
    }
    return in;
  }

 private:
  static constexpr int kBands = 128;
  int band(double y) const {
    const double t = (y - lo_) / (hi_ - lo_) * kBands;
    return t >= kBands ? kBands - 1 : t > 0 ? static_cast<int>(t) : 0;
  }
  std::span<const StripPoint> r_;
  std::vector<std::vector<int>> bands_;
  double lo_ = 0, hi_ = 0;
};

// Segments filed by the cells of a coarse grid, so that a question about one place looks at
// the segments near it only. Every segment is visited once per question.
class SegmentGrid {
 public:
  struct Segment {
    StripPoint a, b;
    int id;  // the caller's
  };

  SegmentGrid(std::vector<Segment> segments, double cellHint) : segments_(std::move(segments)) {
    if (segments_.empty()) return;
    minX_ = maxX_ = segments_[0].a.x;
    minY_ = maxY_ = segments_[0].a.y;
    for (const Segment& s : segments_)
      for (const StripPoint& p : {s.a, s.b}) {
        minX_ = std::min(minX_, p.x), maxX_ = std::max(maxX_, p.x);
        minY_ = std::min(minY_, p.y), maxY_ = std::max(maxY_, p.y);
      }
    const double extent = std::max(maxX_ - minX_, maxY_ - minY_);
    cell_ = std::max({cellHint, extent / kMaxCells, 1e-300});
    nx_ = std::clamp(static_cast<int>((maxX_ - minX_) / cell_) + 1, 1, kMaxCells + 1);
    ny_ = std::clamp(static_cast<int>((maxY_ - minY_) / cell_) + 1, 1, kMaxCells + 1);
    cells_.assign(static_cast<std::size_t>(nx_) * ny_, {});
    for (int k = 0; k < static_cast<int>(segments_.size()); ++k) {
      const Segment& s = segments_[k];
      int x0, x1, y0, y1;
      range(std::min(s.a.x, s.b.x), std::max(s.a.x, s.b.x), minX_, nx_, x0, x1);
      range(std::min(s.a.y, s.b.y), std::max(s.a.y, s.b.y), minY_, ny_, y0, y1);
      for (int j = y0; j <= y1; ++j)
        for (int i = x0; i <= x1; ++i) cells_[static_cast<std::size_t>(j) * nx_ + i].push_back(k);
    }
    seen_.assign(segments_.size(), 0);
  }

  // Calls f(segment) for each segment filed in a cell the box meets.
  template <class F>
  void visit(double x0, double y0, double x1, double y1, F&& f) {
    if (segments_.empty() || !(x1 >= minX_ - cell_) || !(x0 <= maxX_ + cell_) ||
        !(y1 >= minY_ - cell_) || !(y0 <= maxY_ + cell_))
      return;
    ++stamp_;
    int i0, i1, j0, j1;
    range(x0, x1, minX_, nx_, i0, i1);
    range(y0, y1, minY_, ny_, j0, j1);
    for (int j = j0; j <= j1; ++j)
      for (int i = i0; i <= i1; ++i)
        for (int k : cells_[static_cast<std::size_t>(j) * nx_ + i]) {
          if (seen_[k] == stamp_) continue;
          seen_[k] = stamp_;
          f(segments_[k]);
        }
  }

 private:
  static constexpr int kMaxCells = 96;

  void range(double lo, double hi, double origin, int n, int& first, int& last) const {
    auto at = [&](double v) {
      const double c = std::floor((v - origin) / cell_);
      return c < 0 ? 0 : c >= n ? n - 1 : static_cast<int>(c);
    };
    first = at(lo);
    last = at(hi);
  }

  std::vector<Segment> segments_;
  std::vector<std::vector<int>> cells_;
  std::vector<std::uint32_t> seen_;
  std::uint32_t stamp_ = 0;
  double minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0, cell_ = 1;
  int nx_ = 1, ny_ = 1;
};

std::vector<SegmentGrid::Segment> segmentsOf(std::span<const StripPoint> p, bool closed,
                                             int idBase) {
  std::vector<SegmentGrid::Segment> s;
  const std::size_t n = p.size();
  for (std::size_t i = 0; i + 1 < n + (closed ? 1 : 0); ++i)
    s.push_back({p[i], p[(i + 1) % n], idBase + static_cast<int>(i)});
  return s;
}

// The points of a tab line that are not yet on the outer edge of its strip: a point judged
// (judgedFrom..judgedTo) nearer the edge it belongs to than the width less the tolerance,
// or in exactFrom..exactTo farther than the width and the tolerance, or in the metal
// (outside the opening); and both ends of a segment that crosses another of the line or of
// the outline's edges (`walls`). `region` is the metal (or the opening) as one ring,
// `inside` whether the tab lies inside it.
std::vector<bool> pointsOffTheStripEdge(std::span<const StripPoint> tab, bool closed,
                                        int judgedFrom, int judgedTo, int exactFrom,
                                        int exactTo, std::span<const StripPoint> edge,
                                        bool closedEdge, const std::vector<Points>& walls,
                                        std::span<const StripPoint> region, bool inside,
                                        double width, double tolerance) {
  const int n = static_cast<int>(tab.size());
  std::vector<bool> off(n, false);
  if (n < 2) return off;
  {
    SegmentGrid grid(segmentsOf(edge, closedEdge, 0), width);
    const double reach = width + tolerance;
    const double low = width - tolerance, low2 = low > 0 ? low * low : 0;
    for (int i = judgedFrom; i <= judgedTo; ++i) {
      const StripPoint p = tab[i];
      double nearest2 = INFINITY;
      grid.visit(p.x - reach, p.y - reach, p.x + reach, p.y + reach,
                 [&](const SegmentGrid::Segment& s) {
                   if (std::min(s.a.x, s.b.x) - p.x > reach || p.x - std::max(s.a.x, s.b.x) > reach ||
                       std::min(s.a.y, s.b.y) - p.y > reach || p.y - std::max(s.a.y, s.b.y) > reach)
                     return;
                   nearest2 = std::min(nearest2, squaredDistanceToSegment(p, s.a, s.b));
                 });
      if (!(nearest2 >= low2) || (i >= exactFrom && i <= exactTo && !(std::sqrt(nearest2) <= reach)))
        off[i] = true;
    }
  }
  {
    const RingBands bands(region);
    for (int i = judgedFrom; i <= judgedTo; ++i)
      if (bands.inside(tab[i]) != inside) off[i] = true;
  }
  std::vector<SegmentGrid::Segment> all = segmentsOf(tab, closed, 0);
  const int tabSegments = static_cast<int>(all.size());
  int base = 1 << 20;
  for (const Points& w : walls) {
    std::vector<SegmentGrid::Segment> s = segmentsOf(w, false, base);
    all.insert(all.end(), s.begin(), s.end());
    base += 1 << 20;
  }
  SegmentGrid grid(all, width);
  for (int i = 0; i < tabSegments; ++i) {
    const StripPoint a = tab[i], b = tab[(i + 1) % n];
    if (a.x == b.x && a.y == b.y) continue;
    grid.visit(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y),
               [&](const SegmentGrid::Segment& s) {
                 if (s.id < tabSegments && s.id <= i) return;
                 if (!properlyCross(a, b, s.a, s.b)) return;
                 off[i] = off[(i + 1) % n] = true;
                 if (s.id < tabSegments) off[s.id] = off[(s.id + 1) % n] = true;
               });
  }
  return off;
}

// A polyline with the arc length at each of its points.
struct Chain {
  Points p;
  std::vector<double> at;

  explicit Chain(Points points) : p(std::move(points)) {
    at.assign(p.size(), 0);
    for (std::size_t i = 1; i < p.size(); ++i)
      at[i] = at[i - 1] + std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
  }
  double length() const { return at.empty() ? 0 : at.back(); }

  StripPoint pointAt(double s) const {
    if (p.size() == 1 || !(s > 0)) return p.front();
    if (s >= length()) return p.back();
    const std::size_t k = std::upper_bound(at.begin(), at.end(), s) - at.begin();
    const double span = at[k] - at[k - 1];
    const double t = span > 0 ? (s - at[k - 1]) / span : 0;
    return {p[k - 1].x + t * (p[k].x - p[k - 1].x), p[k - 1].y + t * (p[k].y - p[k - 1].y)};
  }
};

// The points of the chain worth keeping, at most `budget` (first and last always): the
// point farthest from the line through the points kept so far goes in next, while any lies
// farther than `tolerance` from it.
std::vector<int> keptPoints(const Chain& c, int budget, double tolerance) {
  const int m = static_cast<int>(c.p.size());
  std::vector<int> kept = {0};
  if (m == 1) return kept;
  struct Span {
    double off;
    int a, b, far;
    bool operator<(const Span& o) const { return off < o.off; }
  };
  auto spanOf = [&](int a, int b) {
    Span s{-1, a, b, -1};
    for (int k = a + 1; k < b; ++k) {
      const double d = distanceToSegment(c.p[k], c.p[a], c.p[b]);
      if (d > s.off) s.off = d, s.far = k;
    }
    return s;
  };
  std::priority_queue<Span> open;
  open.push(spanOf(0, m - 1));
  std::vector<int> chosen = {0, m - 1};
  while (!open.empty() && static_cast<int>(chosen.size()) < budget) {
    const Span s = open.top();
    open.pop();
    if (s.far < 0 || !(s.off > tolerance)) break;
    chosen.push_back(s.far);
    open.push(spanOf(s.a, s.far));
    open.push(spanOf(s.far, s.b));
  }
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

// Lays the chain into `slots` points, the first and last on its ends: its corners each on a
// point of their own, the other points along it near where the outline's own points
// (`guides`, one per slot, in order) stand across from it.
Points fitIntoPoints(const Chain& c, std::span<const StripPoint> guides, double tolerance) {
  const int slots = static_cast<int>(guides.size());
  Points out(slots, c.p.front());
  if (slots < 2 || c.p.size() < 2 || !(c.length() > 0)) return out;
  // Where along the chain each guide stands across, never going back along it.
  std::vector<double> target(slots, 0);
  {
    std::vector<SegmentGrid::Segment> segs;
    for (std::size_t k = 0; k + 1 < c.p.size(); ++k)
      segs.push_back({c.p[k], c.p[k + 1], static_cast<int>(k)});
    SegmentGrid grid(segs, c.length() / 64);
    double last = 0;
    double reach = c.length() / 64;
    for (int j = 1; j + 1 < slots; ++j) {
      const StripPoint g = guides[j];
      double best = INFINITY, at = last;
      // Widening the search until the nearest segment found lies within it.
      for (int round = 0; round < 256 && !(best <= reach * std::ldexp(1.0, round)); ++round) {
        const double r = reach * std::ldexp(1.0, round);
        grid.visit(g.x - r, g.y - r, g.x + r, g.y + r, [&](const SegmentGrid::Segment& s) {
          if (c.at[s.id + 1] < last) return;
          if (std::min(s.a.x, s.b.x) - g.x > best || g.x - std::max(s.a.x, s.b.x) > best ||
              std::min(s.a.y, s.b.y) - g.y > best || g.y - std::max(s.a.y, s.b.y) > best)
            return;
          double t;
          const double d = distanceToSegment(g, s.a, s.b, &t);
          const double where = std::max(last, c.at[s.id] + t * (c.at[s.id + 1] - c.at[s.id]));
          if (d < best) best = d, at = where;
        });
      }
      target[j] = last = std::max(last, at);
    }
    target[slots - 1] = c.length();
  }
  const std::vector<int> kept = keptPoints(c, slots, tolerance);
  const int k = static_cast<int>(kept.size());
  // Each kept point on the slot whose target is nearest, in order, room left for the rest.
  std::vector<int> slotOf(k);
  slotOf[0] = 0;
  slotOf[k - 1] = slots - 1;
  for (int i = 1; i + 1 < k; ++i) {
    const double s = c.at[kept[i]];
    const int lo = slotOf[i - 1] + 1, hi = slots - 1 - (k - 1 - i);
    int j = static_cast<int>(std::lower_bound(target.begin(), target.end(), s) - target.begin());
    if (j > 0 && s - target[j - 1] < (j < slots ? target[j] - s : INFINITY)) --j;
    slotOf[i] = std::clamp(j, lo, hi);
  }
  for (int i = 0; i + 1 < k; ++i) {
    const int ja = slotOf[i], jb = slotOf[i + 1];
    const double sa = c.at[kept[i]], sb = c.at[kept[i + 1]];
    out[ja] = c.p[kept[i]];
    double prev = sa;
    for (int j = ja + 1; j < jb; ++j) {
      double s = target[j];
      if (!(s > sa && s < sb)) s = sa + (sb - sa) * (j - ja) / (jb - ja);
      s = std::clamp(std::max(s, prev), sa, sb);
      out[j] = c.pointAt(s);
      prev = s;
    }
  }
  out[slots - 1] = c.p[kept[k - 1]];
  return out;
}

double squaredDistance(StripPoint a, StripPoint b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// Where along the chain, at `from` or past it, the point comes nearest.
double alongChain(const Chain& c, StripPoint p, double from) {
  double best = INFINITY, at = from;
  for (std::size_t k = 0; k + 1 < c.p.size(); ++k) {
    if (c.at[k + 1] < from) continue;
    double t;
    const double d = distanceToSegment(p, c.p[k], c.p[k + 1], &t);
    if (d < best) best = d, at = std::max(from, c.at[k] + t * (c.at[k + 1] - c.at[k]));
  }
  return at;
}

// The runs of `off` points of the line `tab` (open: its two ends never off) each replaced by
// the chain between the points on either side of the run, laid into the run's points
// guided by `guides` (one per point).
void replaceRuns(Points& tab, const std::vector<bool>& off, const Chain& chain,
                 std::span<const StripPoint> guides, double tolerance) {
  const int n = static_cast<int>(tab.size());
  double done = 0;
  for (int i = 1; i + 1 < n; ++i) {
    if (!off[i]) continue;
    int b = i;
    while (b + 2 < n && off[b + 1]) ++b;
    const int ga = i - 1, gb = b + 1;
    const double sa = alongChain(chain, tab[ga], done);
    const double sb = std::max(sa, alongChain(chain, tab[gb], sa));
    Points piece = {chain.pointAt(sa)};
    for (std::size_t k = 0; k < chain.p.size(); ++k)
      if (chain.at[k] > sa && chain.at[k] < sb) piece.push_back(chain.p[k]);
    piece.push_back(chain.pointAt(sb));
    const Points fitted = fitIntoPoints(Chain(piece), guides.subspan(ga, gb - ga + 1), tolerance);
    for (int k = i; k <= b; ++k) tab[k] = fitted[k - ga];
    done = sb;
    i = b;
  }
}

int nearestPoint(std::span<const StripPoint> r, StripPoint p) {
  int best = 0;
  for (int i = 1; i < static_cast<int>(r.size()); ++i)
    if (squaredDistance(r[i], p) < squaredDistance(r[best], p)) best = i;
  return best;
}

StripResolution resolutionFor(double unitsPerMm) {
  // A thousandth of a twip for the grid, five thousandths of a millimetre round the bends.
  return {unitsPerMm / kTwipsPerMm / 1000, 0.005 * unitsPerMm};
}

}  // namespace

namespace {

// The outline points whose point the width across (`across`, square to the chord of their
// neighbours, into the opening) lies on the strip's edge, clear of every other part of the
// outline and inside it, and which the closed line passes farther than `tolerance` from.
// Where the two pieces of outline that meet at the point come nearer by their bend, the
// strip's edge lies that much beyond it.
bool missesAcrossPoints(std::span<const StripPoint> line, std::span<const StripPoint> across,
                        std::span<const StripPoint> opening, double width, double bendTolerance,
                        double tolerance) {
  const int n = static_cast<int>(opening.size());
  SegmentGrid outline(segmentsOf(opening, true, 0), width);
  SegmentGrid tab(segmentsOf(line, true, 0), width);
  const RingBands inside(opening);
  auto passes = [&](StripPoint q) {
    bool near = false;
    tab.visit(q.x - tolerance, q.y - tolerance, q.x + tolerance, q.y + tolerance,
              [&](const SegmentGrid::Segment& g) {
                near = near || distanceToSegment(q, g.a, g.b) <= tolerance;
              });
    return near;
  };
  for (int i = 0; i < n; ++i) {
    const StripPoint p = opening[i], q = across[i];
    const double ux = q.x - p.x, uy = q.y - p.y;
    if (!(ux != 0 || uy != 0) || !inside.inside(q)) continue;
    const int before = (i + n - 1) % n;  // the segments before..i and i..i+1 meet at the point
    double others = INFINITY, bend = INFINITY;
    outline.visit(q.x - width, q.y - width, q.x + width, q.y + width,
                  [&](const SegmentGrid::Segment& g) {
                    double& least = g.id == before || g.id == i ? bend : others;
                    least = std::min(least, distanceToSegment(q, g.a, g.b));
                  });
    if (others < width * (1 - 1e-9) || bend < width - bendTolerance || passes(q)) continue;
    const double k = (width - bend) / width;
    if (!(bend < width) || !passes({q.x + k * ux, q.y + k * uy})) return true;
  }
  return false;
}

// The parts of an opening shrunk by the width, joined into one closed line where several:
// each part to its nearest one through the narrow place between them, along the straight
// line between their nearest points that stays inside the opening. Runs the opening's way.
Points joinedParts(std::vector<Points> parts, std::span<const StripPoint> opening) {
  const int n = static_cast<int>(parts.size());
  if (n == 1) return parts[0];
  auto clearInside = [&](StripPoint a, StripPoint b) {
    for (std::size_t i = 0, j = opening.size() - 1; i < opening.size(); j = i++)
      if (properlyCross(a, b, opening[j], opening[i])) return false;
    return insideRing({(a.x + b.x) / 2, (a.y + b.y) / 2}, opening);
  };
  // The nearest pair of points between two parts whose join stays inside.
  struct Bridge {
    int a, b, pa, pb;
    double d2;
  };
  auto bridgeBetween = [&](int a, int b) {
    struct Pair {
      double d2;
      int pa, pb;
    };
    std::vector<Pair> pairs;
    for (int i = 0; i < static_cast<int>(parts[a].size()); ++i) {
      const int j = nearestPoint(parts[b], parts[a][i]);
      pairs.push_back({squaredDistance(parts[a][i], parts[b][j]), i, j});
    }
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.d2 < y.d2; });
    for (const Pair& p : pairs)
      if (clearInside(parts[a][p.pa], parts[b][p.pb])) return Bridge{a, b, p.pa, p.pb, p.d2};
    return Bridge{a, b, pairs[0].pa, pairs[0].pb, INFINITY};
  };
  // The shortest joins that tie all parts together (Prim's), as a tree from part 0.
  std::vector<Bridge> best(n);
  std::vector<bool> in(n, false);
  std::vector<std::vector<Bridge>> children(n);
  in[0] = true;
  for (int b = 1; b < n; ++b) best[b] = bridgeBetween(0, b);
  for (int added = 1; added < n; ++added) {
    int pick = -1;
    for (int b = 0; b < n; ++b)
      if (!in[b] && (pick < 0 || best[b].d2 < best[pick].d2)) pick = b;
    in[pick] = true;
    children[best[pick].a].push_back(best[pick]);
    for (int b = 0; b < n; ++b)
      if (!in[b]) {
        const Bridge c = bridgeBetween(pick, b);
        if (c.d2 < best[b].d2) best[b] = c;
      }
  }
  Points out;
  // Round part `a` from its point `entry`, out and back along each join met on the way.
  auto tour = [&](auto& self, int a, int entry) -> void {
    const int m = static_cast<int>(parts[a].size());
    for (int k = 0; k <= m; ++k) {
      const int v = (entry + k) % m;
      out.push_back(parts[a][v]);
      if (k == m) break;
      for (const Bridge& c : children[a])
        if (c.pa == v) {
          self(self, c.b, c.pb);
          out.push_back(parts[a][v]);
        }
    }
  };
  tour(tour, 0, 0);
  out.pop_back();  // the closing point
  return out;
}

}  // namespace

// The library's line keeps each of its corners where the points allow: a part of an opening
// thinner than any tolerance, its two sides a hair apart, would otherwise be drawn across.
constexpr double kKeepEveryCorner = 0;

void settleInnerTab(PatternOutline& o, int first, int last, double width) {
  if (!(width > 0) || last - first < 3) return;
  Points opening, tab;
  for (int i = first; i < last; ++i) {
    opening.push_back({o.topEdgeX[i], o.topEdgeY[i]});
    tab.push_back({o.topTabEdgeX[i], o.topTabEdgeY[i]});
  }
  // No tab: the outline itself; where rounding makes it cross itself (points piled up along
  // a chord), those hair-wide loops come out of the copy.
  auto noTab = [&] {
    for (int i = first; i <= last; ++i) o.topTabEdgeX[i] = o.topEdgeX[i], o.topTabEdgeY[i] = o.topEdgeY[i];
    takeOutTabLoops(o.topTabEdgeX, o.topTabEdgeY, first, last, true, o.topEdgeX, o.topEdgeY);
  };
  // A tab fits only where a disc of its width as radius fits inside: the opening's box is
  // then at least twice the width across, both ways.
  {
    double minX = opening[0].x, maxX = minX, minY = opening[0].y, maxY = minY;
    for (const StripPoint& p : opening) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    if (!(std::min(maxX - minX, maxY - minY) >= 2 * width)) return noTab();
  }
  const double tolerance = 0.01 * kTwipsPerMm;
  Points wall = opening;
  wall.push_back(opening[0]);
  const int count = static_cast<int>(tab.size());
  const std::vector<bool> off = pointsOffTheStripEdge(tab, true, 0, count - 1, 0, count - 1,
                                                      opening, true, {wall}, opening, true,
                                                      width, tolerance);
  const int good = static_cast<int>(std::find(off.begin(), off.end(), false) - off.begin());
  if (std::find(off.begin(), off.end(), true) == off.end()) return;

  const double turn = ringArea(opening);
  if (!(turn != 0) || !std::isfinite(turn)) return noTab();
  // Where each point of the line stands: the width into the opening, square to the chord of
  // its outline point's neighbours, so that the points fall where the strip's edge runs.
  Points across(count);
  for (int i = 0; i < count; ++i) {
    const StripPoint a = opening[(i + count - 1) % count], b = opening[(i + 1) % count];
    const double dx = b.x - a.x, dy = b.y - a.y, length = std::hypot(dx, dy);
    const double side = !(length > 0) ? 0 : turn > 0 ? width / length : -width / length;
    across[i] = {opening[i].x - side * dy, opening[i].y + side * dx};
  }
  // The metal round the opening: a frame well past the strip, the opening a hole in it.
  double minX = opening[0].x, maxX = minX, minY = opening[0].y, maxY = minY;
  for (const StripPoint& p : opening) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
  }
  const double margin = 2 * width + 1;
  StripRing frame = {{minX - margin, minY - margin}, {maxX + margin, minY - margin},
                     {maxX + margin, maxY + margin}, {minX - margin, maxY + margin}};
  StripRing hole(opening.begin(), opening.end());
  if (turn > 0) std::reverse(hole.begin(), hole.end());
  const std::vector<StripRing> piece = {frame, hole};
  const std::vector<StripRing> rings =
      tabStripBoundary(piece, opening, true, width, resolutionFor(kTwipsPerMm));
  // The holes left in the metal and its strip are what is left of the opening.
  std::vector<Points> parts;
  const double least = 1e-4 * kTwipsPerMm * kTwipsPerMm;  // a hundredth of a millimetre squared
  for (const StripRing& r : rings) {
    const double a = ringArea(r);
    if (r.size() < 3 || !(a < -least)) continue;
    Points p(r.begin(), r.end());
    if ((turn > 0) != (a > 0)) std::reverse(p.begin(), p.end());
    parts.push_back(std::move(p));
  }
  if (parts.empty()) return noTab();
  const Points joined = joinedParts(std::move(parts), opening);
  const Points& line = joined;
  auto whole = [&] {
    // The whole line, from across the opening's first point.
    Points line = joined;
    std::rotate(line.begin(), line.begin() + nearestPoint(line, opening[0]), line.end());
    line.push_back(line.front());
    Points guides = across;
    guides.push_back(across[0]);
    const Points fitted = fitIntoPoints(Chain(line), guides, kKeepEveryCorner);
    for (int i = 0; i < static_cast<int>(fitted.size()); ++i) {
      o.topTabEdgeX[first + i] = fitted[i].x;
      o.topTabEdgeY[first + i] = fitted[i].y;
    }
  };
  if (good == count) return whole();  // no point of the offset is on it
  // Round from a point on it: the line unrolled from there, and the runs off it replaced.
  {
    const Chain loop([&] {
      Points closed = line;
      closed.push_back(line.front());
      return closed;
    }());
    const double at = alongChain(loop, tab[good], 0);
    Points unrolled = {loop.pointAt(at)};
    for (std::size_t k = 0; k + 1 < loop.p.size(); ++k)
      if (loop.at[k] > at) unrolled.push_back(loop.p[k]);
    for (std::size_t k = 0; k + 1 < loop.p.size(); ++k)
      if (loop.at[k] <= at) unrolled.push_back(loop.p[k]);
    unrolled.push_back(unrolled.front());
    Points ring, guides;
    std::vector<bool> ringOff;
    for (int k = 0; k <= count; ++k) {
      const int i = (good + k) % count;
      ring.push_back(tab[i]);
      guides.push_back(opening[i]);
      ringOff.push_back(k < count && off[i]);
    }
    ringOff.front() = false;
    replaceRuns(ring, ringOff, Chain(unrolled), guides, kKeepEveryCorner);
    for (int k = 0; k < count; ++k) {
      const int i = (good + k) % count;
      o.topTabEdgeX[first + i] = ring[k].x;
      o.topTabEdgeY[first + i] = ring[k].y;
    }
    o.topTabEdgeX[last] = o.topTabEdgeX[first];
    o.topTabEdgeY[last] = o.topTabEdgeY[first];
  }
  // Where the points kept and the runs laid in between them still cross (a part smaller
  // than the tolerance, its points in the offset's order), the whole line is laid anew.
  Points settled;
  for (int i = first; i < last; ++i) settled.push_back({o.topTabEdgeX[i], o.topTabEdgeY[i]});
  const std::vector<bool> still = pointsOffTheStripEdge(
      settled, true, 0, -1, 0, -1, opening, true, {wall}, opening, true, width, tolerance);
  if (std::find(still.begin(), still.end(), true) != still.end()) return whole();
  // Where the offset's points kept lie along the line in another order than its own (a part
  // far smaller than the opening), the runs between them miss most of it: laid anew.
  if (std::fabs(ringArea(settled)) < 0.9 * std::fabs(ringArea(line))) return whole();
  // Where the runs laid in leave a chord across the strip, the line's points go where the
  // strip's edge runs, all round.
  if (missesAcrossPoints(settled, across, opening, width, 0.05 * kTwipsPerMm, tolerance)) whole();
}

}  // namespace durazid
