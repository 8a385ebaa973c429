#pragma once
// Checks of a tab line by brute force over the outline's segments, in twips, as a sheet-metal
// worker would check it with a rule: the line runs at the tab width from the edge it is the
// tab of, off the metal (an inner tab inside its opening), crosses nothing, and no stretch of
// tab is lost. Where two parts of the edge come closer than twice the width, their strips
// meet, and the line may run where they meet.
//
// Each check returns what it found wrong, one text per fault, naming the outline index and
// the distance in mm; an empty list is a line that passes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "geometry/pattern_outline.h"

namespace durazid::tabcheck {

inline constexpr double kTwips = 56.7;          // per mm
inline constexpr double kWidthTolerance = 0.05;  // mm: at the width, within the width, covered
inline constexpr double kSideTolerance = 0.01;   // mm: how deep a point may stand on the wrong side

struct Pt {
  double x, y;
};
using Path = std::vector<Pt>;

// One tab line under check with what it is checked against.
struct TabLine {
  std::string name;
  Path line;          // the whole tab outline, twips
  int lineFirst = 0;  // outline index of line[0]
  // The points under the width and side checks (outline indices); the rest (the seam tabs'
  // strips of an open line) only has to cross nothing.
  int checkFrom = 0, checkTo = -1;
  // The points whose segments must cross nothing (outline indices): an open line's seam
  // tabs' strips are the seam's, which stay as they are, also where the seam tabs of a
  // nearly full sector overlap one another; from the seam point on the line is the strip's.
  int crossFrom = 0, crossTo = -1;
  bool closed = false;  // an inner tab: the last point closes on the first
  Path edge;            // the cut edge the line is the tab of, twips
  int edgeFirst = 0;    // outline index of edge[0]
  // Open line: the metal, which the line stays out of. Inner tab: the opening, which the
  // line stays in. Closed polygons (the last point joins the first).
  Path region;
  bool inner = false;
  std::vector<std::pair<std::string, Path>> keepClear;  // edges the line must not cross
  // Tabs of other edges (an open line's seam tabs): what lies in them is material already,
  // so no tab line need pass there.
  std::vector<Path> otherTabs;
  double width = 0;                                     // mm
};

namespace detail {

inline double cross(Pt a, Pt b, Pt c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

struct Foot {
  double distance;  // twips
  double t;         // along the segment, 0..1
};

inline Foot footOnSegment(Pt p, Pt a, Pt b) {
  const double ux = b.x - a.x, uy = b.y - a.y, uu = ux * ux + uy * uy;
  const double t = uu > 0 ? std::clamp(((p.x - a.x) * ux + (p.y - a.y) * uy) / uu, 0.0, 1.0) : 0;
  const double dx = p.x - a.x - t * ux, dy = p.y - a.y - t * uy;
  return {std::sqrt(dx * dx + dy * dy), t};
}

// The square of the least distance from p to the segment a-b.
inline double squaredToSegment(Pt p, Pt a, Pt b) {
  const double ux = b.x - a.x, uy = b.y - a.y, uu = ux * ux + uy * uy;
  const double t = uu > 0 ? std::clamp(((p.x - a.x) * ux + (p.y - a.y) * uy) / uu, 0.0, 1.0) : 0;
  const double dx = p.x - a.x - t * ux, dy = p.y - a.y - t * uy;
  return dx * dx + dy * dy;
}

inline int segments(const Path& p, bool closed) {
  const int n = static_cast<int>(p.size());
  return closed ? n : std::max(0, n - 1);
}

inline Pt at(const Path& p, int i) {
  const std::size_t k = static_cast<std::size_t>(i);
  return p[k < p.size() ? k : k - p.size()];
}

// The least distance from q to the polyline (closed: back to its first point), twips.
inline double distance(Pt q, const Path& p, bool closed) {
  if (p.empty()) return INFINITY;
  double best = (q.x - p[0].x) * (q.x - p[0].x) + (q.y - p[0].y) * (q.y - p[0].y);
  const int n = segments(p, closed), size = static_cast<int>(p.size());
  for (int s = 0; s < n; ++s)
    best = std::min(best, squaredToSegment(q, p[static_cast<std::size_t>(s)],
                                           p[static_cast<std::size_t>(s + 1 < size ? s + 1 : 0)]));
  return std::sqrt(best);
}

// Even-odd insideness of q in the closed polygon p.
inline bool inside(Pt q, const Path& p) {
  bool in = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
    if ((p[i].y > q.y) != (p[j].y > q.y) &&
        q.x < (p[j].x - p[i].x) * (q.y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
      in = !in;
  return in;
}

// How far q stands on the wrong side: inside the metal (open line) or outside the opening
// (inner tab), mm; 0 on the right side.
inline double wrongSide(Pt q, const TabLine& t) {
  if (inside(q, t.region) == t.inner) return 0;
  return distance(q, t.region, true) / kTwips;
}

// Whether q lies where two strips meet: its nearest edge points fall into two or more
// stretches of the edge, each at about the least distance, with the edge farther away
// between them (a corner of the edge or one stretch of it has only one).
inline bool whereStripsMeet(Pt q, const TabLine& t, bool edgeClosed) {
  const int n = segments(t.edge, edgeClosed);
  if (n < 2) return false;
  std::vector<double> d(static_cast<std::size_t>(n));
  double least = INFINITY;
  for (int s = 0; s < n; ++s) {
    d[static_cast<std::size_t>(s)] = std::sqrt(squaredToSegment(q, at(t.edge, s), at(t.edge, s + 1)));
    least = std::min(least, d[static_cast<std::size_t>(s)]);
  }
  const double limit = least + kWidthTolerance * kTwips;
  int stretches = 0;
  for (int s = 0; s < n; ++s) {
    const bool near = d[static_cast<std::size_t>(s)] <= limit;
    const int before = s == 0 ? (edgeClosed ? n - 1 : -1) : s - 1;
    const bool nearBefore = before >= 0 && d[static_cast<std::size_t>(before)] <= limit;
    if (near && !nearBefore) ++stretches;
  }
  // A closed edge near all round has no stretch that starts: one, not two.
  return stretches >= 2;
}

inline std::string mm(double twips) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", twips / kTwips);
  return buf;
}

inline std::string at(const TabLine& t, int k) {
  return t.name + " point " + std::to_string(t.lineFirst + k);
}

// Segments a-b and c-d cross: each one's ends lie strictly on both sides of the other.
inline bool properlyCross(Pt a, Pt b, Pt c, Pt d) {
  const double s1 = cross(a, b, c), s2 = cross(a, b, d);
  const double s3 = cross(c, d, a), s4 = cross(c, d, b);
  return ((s1 > 0 && s2 < 0) || (s1 < 0 && s2 > 0)) && ((s3 > 0 && s4 < 0) || (s3 < 0 && s4 > 0));
}

inline Pt meeting(Pt a, Pt b, Pt c, Pt d) {
  const double u = cross(c, d, a) / (cross(c, d, a) - cross(c, d, b));
  return {a.x + u * (b.x - a.x), a.y + u * (b.y - a.y)};
}

// The points from..to (indices into the line) of the tab line under the width and side checks.
inline std::pair<int, int> checkedRange(const TabLine& t) {
  const int last = static_cast<int>(t.line.size()) - 1;
  return {std::max(0, t.checkFrom - t.lineFirst), std::min(last, t.checkTo - t.lineFirst)};
}

// An inner tab that lies on its opening all round: no tab, as where none fits.
inline bool lineIsTheOpening(const TabLine& t) {
  for (const Pt& p : t.line)
    if (distance(p, t.edge, true) > 1e-6 * kTwips) return false;
  return true;
}

}  // namespace detail

// Every checked point at the tab width from its nearest edge point (±0.05 mm), or where two
// strips meet no farther than the width (a corner where they meet, or the line joining the
// parts of an inner tab through a narrow place), or, at an open line's two ends, on the flat
// end of its strip (square to the edge at its end, within the width). An inner tab
// that lies on its opening all round has no tab and passes here; the coverage check tells
// whether one should have fitted. An inner tab that is nowhere at the width, only along
// meetings, is a line along the middle of an opening where no tab fits.
inline std::vector<std::string> widthFaults(const TabLine& t) {
  std::vector<std::string> faults;
  if (t.inner && detail::lineIsTheOpening(t)) return faults;
  const bool edgeClosed = t.inner;
  const double w = t.width * kTwips, tolerance = kWidthTolerance * kTwips;
  const auto [from, to] = detail::checkedRange(t);
  int atTheWidth = 0, meetings = 0;
  for (int k = from; k <= to; ++k) {
    const Pt p = t.line[static_cast<std::size_t>(k)];
    double d = INFINITY;
    int nearest = 0;
    double along = 0;
    for (int s = 0; s < detail::segments(t.edge, edgeClosed); ++s) {
      const double d2 = detail::squaredToSegment(p, detail::at(t.edge, s), detail::at(t.edge, s + 1));
      if (d2 < d) d = d2, nearest = s;
    }
    {
      const detail::Foot f =
          detail::footOnSegment(p, detail::at(t.edge, nearest), detail::at(t.edge, nearest + 1));
      d = f.distance, along = f.t;
    }
    if (std::fabs(d - w) <= tolerance) {
      ++atTheWidth;
      continue;
    }
    if (d <= w + tolerance && detail::whereStripsMeet(p, t, edgeClosed)) {
      ++meetings;
      continue;
    }
    // On the flat end of an open line's strip: within the width of the edge's end, square to
    // the edge's first piece of length there. (Where the tab is about as wide as the piece,
    // one end's flat end passes nearer the other end.)
    auto onTheEnd = [&](bool front) {
      const int n = static_cast<int>(t.edge.size());
      const Pt end = t.edge[front ? 0 : static_cast<std::size_t>(n - 1)];
      if (std::hypot(p.x - end.x, p.y - end.y) > w + tolerance) return false;
      for (int k = 1; k < n; ++k) {
        const Pt q = t.edge[static_cast<std::size_t>(front ? k : n - 1 - k)];
        const double len = std::hypot(q.x - end.x, q.y - end.y);
        if (len > 1e-6 * kTwips)
          return std::fabs((p.x - end.x) * (q.x - end.x) + (p.y - end.y) * (q.y - end.y)) / len <=
                 tolerance;
      }
      return false;
    };
    if (!edgeClosed && (onTheEnd(true) || onTheEnd(false))) continue;
    faults.push_back(detail::at(t, k) + " lies " + detail::mm(d) + " mm from the edge (nearest " +
                     "edge point near " + std::to_string(t.edgeFirst + nearest + (along > 0.5)) +
                     "), not the tab width " + detail::mm(w));
  }
  if (t.inner && atTheWidth == 0 && meetings > 0)
    faults.push_back(t.name + " runs only along the middle of its opening (" +
                     std::to_string(meetings) + " points), nowhere at the tab width");
  return faults;
}

// No checked point in the metal (open line) or outside its opening (inner tab) by more than
// 0.01 mm, and no inner tab point farther from its opening's outline than the width + 0.05.
inline std::vector<std::string> sideFaults(const TabLine& t) {
  std::vector<std::string> faults;
  const auto [from, to] = detail::checkedRange(t);
  for (int k = from; k <= to; ++k) {
    const Pt p = t.line[static_cast<std::size_t>(k)];
    const double depth = detail::wrongSide(p, t);
    if (depth > kSideTolerance)
      faults.push_back(detail::at(t, k) + (t.inner ? " lies outside the opening by "
                                                  : " lies in the metal by ") +
                       detail::mm(depth * kTwips) + " mm");
    if (t.inner) {
      const double d = detail::distance(p, t.edge, true);
      if (d > (t.width + kWidthTolerance) * kTwips)
        faults.push_back(detail::at(t, k) + " lies " + detail::mm(d) +
                         " mm from its opening's outline, farther than the inner tab width " +
                         detail::mm(t.width * kTwips));
    }
  }
  return faults;
}

// The tab line crosses neither itself nor an edge of its pattern. Only crossings count: a
// line that meets another at a point of either (a seam line that ends on the tab line, a join
// run out and back along itself) does not cross it.
inline std::vector<std::string> crossingFaults(const TabLine& t) {
  std::vector<std::string> faults;
  const Path& p = t.line;
  const bool wraps = t.closed && !p.empty() && (p.front().x != p.back().x || p.front().y != p.back().y);
  const int n = detail::segments(p, wraps);
  struct Segment {
    Pt a, b;
    double minX, maxX, minY, maxY;
  };
  auto segmentsOf = [](const Path& q, int count) {
    std::vector<Segment> s;
    for (int i = 0; i < count; ++i) {
      const Pt a = detail::at(q, i), b = detail::at(q, i + 1);
      s.push_back({a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y)});
    }
    return s;
  };
  auto apart = [](const Segment& u, const Segment& v) {
    return u.maxX < v.minX || v.maxX < u.minX || u.maxY < v.minY || v.maxY < u.minY;
  };
  const std::vector<Segment> own = segmentsOf(p, n);
  // Segment i runs from point i to point i + 1; those between crossFrom and crossTo count.
  const int from = std::max(0, t.crossFrom - t.lineFirst);
  const int to = std::min(n, t.crossTo - t.lineFirst);
  for (int i = from; i < to; ++i) {
    const Segment& u = own[static_cast<std::size_t>(i)];
    if (u.a.x == u.b.x && u.a.y == u.b.y) continue;
    for (int j = i + 2; j < to; ++j) {
      const Segment& v = own[static_cast<std::size_t>(j)];
      if (apart(u, v) || !detail::properlyCross(u.a, u.b, v.a, v.b)) continue;
      const Pt m = detail::meeting(u.a, u.b, v.a, v.b);
      faults.push_back(t.name + " crosses itself between its points " +
                       std::to_string(t.lineFirst + i) + " and " + std::to_string(t.lineFirst + j) +
                       " at (" + detail::mm(m.x) + ", " + detail::mm(m.y) + ") mm");
    }
  }
  auto near = [](Pt a, Pt b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-3; };  // twips
  for (const auto& [name, edge] : t.keepClear) {
    const std::vector<Segment> other = segmentsOf(edge, detail::segments(edge, false));
    for (int i = from; i < to; ++i) {
      const Segment& u = own[static_cast<std::size_t>(i)];
      for (std::size_t j = 0; j < other.size(); ++j) {
        const Segment& v = other[j];
        if (apart(u, v) || !detail::properlyCross(u.a, u.b, v.a, v.b)) continue;
        const Pt m = detail::meeting(u.a, u.b, v.a, v.b);
        if (near(m, u.a) || near(m, u.b) || near(m, v.a) || near(m, v.b)) continue;
        faults.push_back(t.name + " crosses the " + name + " between its points " +
                         std::to_string(t.lineFirst + i) + " and " +
                         std::to_string(t.lineFirst + i + 1) + " (the " + name + "'s " +
                         std::to_string(j) + " and " + std::to_string(j + 1) + ") at (" +
                         detail::mm(m.x) + ", " + detail::mm(m.y) + ") mm");
      }
    }
  }
  return faults;
}

// Coverage: at every point of the edge (a run on one point counts once; an open edge's two
// ends are its strip's flat ends), the point the tab width off it, square to the chord of its
// neighbours and away from the metal (into the opening), is a point of the strip's outer
// edge wherever it lies at least the width from the whole edge and off the metal: a tab line
// passes there within 0.05 mm. Between the edge's points a point-by-point offset cuts a
// bend's corner, so they are not sampled. `sampled` counts the points the check applied to.
inline std::vector<std::string> coverageFaults(const TabLine& t, int* sampled = nullptr) {
  std::vector<std::string> faults;
  const bool edgeClosed = t.inner;
  const double w = t.width * kTwips, step = 1e-3 * kTwips;
  // The edge's distinct points with their outline indices.
  std::vector<std::pair<Pt, int>> e;
  const int m = static_cast<int>(t.edge.size()) - (edgeClosed ? 1 : 0);
  for (int i = 0; i < m; ++i) {
    const Pt p = t.edge[static_cast<std::size_t>(i)];
    if (!e.empty() && std::hypot(p.x - e.back().first.x, p.y - e.back().first.y) < 1e-6 * kTwips)
      continue;
    e.emplace_back(p, t.edgeFirst + i);
  }
  if (edgeClosed)
    while (e.size() > 1 &&
           std::hypot(e.back().first.x - e.front().first.x, e.back().first.y - e.front().first.y) <
               1e-6 * kTwips)
      e.pop_back();
  const int n = static_cast<int>(e.size());
  if (n < 3) return faults;
  int count = 0;
  for (int i = edgeClosed ? 0 : 1; i < (edgeClosed ? n : n - 1); ++i) {
    const Pt prev = e[static_cast<std::size_t>((i + n - 1) % n)].first;
    const Pt next = e[static_cast<std::size_t>((i + 1) % n)].first;
    const Pt p = e[static_cast<std::size_t>(i)].first;
    const double cx = next.x - prev.x, cy = next.y - prev.y, len = std::hypot(cx, cy);
    if (!(len > 1e-6 * kTwips)) continue;
    // The side of the tab: off the metal, into the opening; one side only.
    const bool leftIn = detail::inside({p.x + step * cy / len, p.y - step * cx / len}, t.region);
    const bool rightIn = detail::inside({p.x - step * cy / len, p.y + step * cx / len}, t.region);
    if (leftIn == rightIn) continue;
    {
      const double s = leftIn == t.inner ? 1.0 : -1.0;
      const double nx = s * cy / len, ny = -s * cx / len;
      const Pt q{p.x + w * nx, p.y + w * ny};
      // The two pieces of edge that meet at the point may come nearer by their bend (a
      // concave bend of 1° in a wide opening, some hundredths of a mm); any other piece
      // of the edge nearer than the width takes the point into its strip.
      const int a = e[static_cast<std::size_t>((i + n - 1) % n)].second - t.edgeFirst;
      const int b = e[static_cast<std::size_t>((i + 1) % n)].second - t.edgeFirst;
      double others = INFINITY, bend = INFINITY;
      for (int s2 = 0; s2 < detail::segments(t.edge, edgeClosed); ++s2) {
        const double d2 = detail::squaredToSegment(q, detail::at(t.edge, s2), detail::at(t.edge, s2 + 1));
        const bool adjacent = a < b ? s2 >= a && s2 < b : s2 >= a || s2 < b;
        double& least = adjacent ? bend : others;
        least = std::min(least, d2);
      }
      others = std::sqrt(others), bend = std::sqrt(bend);
      if (others < w * (1 - 1e-9) || bend < w - kWidthTolerance * kTwips) continue;
      if (detail::inside(q, t.region) != t.inner) continue;
      bool inOtherTab = false;
      for (const Path& a : t.otherTabs) inOtherTab = inOtherTab || detail::inside(q, a);
      if (inOtherTab) continue;
      ++count;
      // Where the bend comes nearer, the strip's edge lies that much beyond the point.
      double d = detail::distance(q, t.line, t.closed);
      if (d > kWidthTolerance * kTwips && bend < w) {
        const Pt beyond{q.x + (w - bend) * nx, q.y + (w - bend) * ny};
        d = std::min(d, detail::distance(beyond, t.line, t.closed));
      }
      if (d > kWidthTolerance * kTwips)
        faults.push_back(t.name + ": no tab line at the tab width off edge point " +
                         std::to_string(e[static_cast<std::size_t>(i)].second) + ", the nearest " +
                         detail::mm(d) + " mm away");
    }
  }
  if (sampled) *sampled += count;
  return faults;
}

// What a check found, as one text: its name, how many faults, the first few.
inline std::string summary(const std::string& check, const std::vector<std::string>& faults) {
  std::string s = check + ": " + std::to_string(faults.size()) + " faults";
  for (std::size_t i = 0; i < faults.size() && i < 4; ++i) s += "\n  " + faults[i];
  return s;
}

struct Verdict {
  std::vector<std::string> width, side, crossing, coverage;
  int sampled = 0;
  bool clean() const { return width.empty() && side.empty() && crossing.empty() && coverage.empty(); }
  std::string text() const {
    std::string s;
    for (const auto& [name, f] : {std::pair{"width", &width}, std::pair{"side", &side},
                                  std::pair{"crossing", &crossing}, std::pair{"coverage", &coverage}})
      if (!f->empty()) s += summary(name, *f) + "\n";
    return s;
  }
};

inline Verdict check(const TabLine& t) {
  Verdict v;
  v.width = widthFaults(t);
  v.side = sideFaults(t);
  v.crossing = crossingFaults(t);
  v.coverage = coverageFaults(t, &v.sampled);
  return v;
}

// ---- The tab lines of a built outline.

template <class Array>
Path pathOf(const Array& x, const Array& y, int from, int to) {
  Path p;
  for (int i = from; i <= to; ++i) p.push_back({x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]});
  return p;
}

// A pattern's two open tab lines: the top tab of the cut edge (topEdge 20..380) and the
// bottom tab of the bottom edge, each checked at 21..379 and clear of the edges and seam
// lines; the metal is the top edge from seam to seam and back along the bottom edge. The
// elbow's seam lines run over the whole outline by rule; there the seam itself, from edge to
// edge, is what the tab lines keep clear of (`seamsFromEdgeToEdge`).
inline std::vector<TabLine> patternTabLines(const PatternOutline& o, double top, double bottom,
                                            bool seamsFromEdgeToEdge = false) {
  Path metal = pathOf(o.topEdgeX, o.topEdgeY, 20, 380);
  for (int i = 380; i >= 20; --i) metal.push_back({o.bottomEdgeX[i], o.bottomEdgeY[i]});
  const Path seamLeft = seamsFromEdgeToEdge
                            ? Path{{o.bottomEdgeX[20], o.bottomEdgeY[20]}, {o.topEdgeX[20], o.topEdgeY[20]}}
                            : pathOf(o.lineSeamLeftX, o.lineSeamLeftY, 0, 30);
  const Path seamRight =
      seamsFromEdgeToEdge ? Path{{o.bottomEdgeX[380], o.bottomEdgeY[380]}, {o.topEdgeX[380], o.topEdgeY[380]}}
                          : pathOf(o.lineSeamRightX, o.lineSeamRightY, 0, 30);
  const std::vector<std::pair<std::string, Path>> clear = {
      {"top edge", pathOf(o.topEdgeX, o.topEdgeY, 0, 400)},
      {"bottom edge", pathOf(o.bottomEdgeX, o.bottomEdgeY, 0, 400)},
      {"left seam line", seamLeft},
      {"right seam line", seamRight}};
  // The seam tabs: from the bottom tab line to the top one round each seam strip.
  std::vector<Path> seamTabs(2);
  for (int i = 0; i <= 20; ++i) seamTabs[0].push_back({o.bottomTabEdgeX[i], o.bottomTabEdgeY[i]});
  for (int i = 20; i >= 0; --i) seamTabs[0].push_back({o.topTabEdgeX[i], o.topTabEdgeY[i]});
  for (int i = 380; i <= 400; ++i) seamTabs[1].push_back({o.bottomTabEdgeX[i], o.bottomTabEdgeY[i]});
  for (int i = 400; i >= 380; --i) seamTabs[1].push_back({o.topTabEdgeX[i], o.topTabEdgeY[i]});
  TabLine t;
  t.name = "top tab";
  t.otherTabs = seamTabs;
  t.line = pathOf(o.topTabEdgeX, o.topTabEdgeY, 0, 400);
  t.checkFrom = 21, t.checkTo = 379;
  t.crossFrom = 20, t.crossTo = 380;
  t.edge = pathOf(o.topEdgeX, o.topEdgeY, 20, 380);
  t.edgeFirst = 20;
  t.region = metal;
  t.keepClear = clear;
  t.width = top;
  TabLine b = t;
  b.name = "bottom tab";
  b.line = pathOf(o.bottomTabEdgeX, o.bottomTabEdgeY, 0, 400);
  b.edge = pathOf(o.bottomEdgeX, o.bottomEdgeY, 20, 380);
  b.width = bottom;
  return {t, b};
}

// The inner tab of a hole held in topEdge at first..last (last on first).
inline TabLine innerTab(const PatternOutline& o, int first, int last, double width) {
  TabLine t;
  t.name = "inner tab";
  t.line = pathOf(o.topTabEdgeX, o.topTabEdgeY, first, last);
  t.lineFirst = first;
  t.checkFrom = t.crossFrom = first, t.checkTo = t.crossTo = last;
  t.closed = true;
  t.edge = pathOf(o.topEdgeX, o.topEdgeY, first, last);
  t.edgeFirst = first;
  t.region = pathOf(o.topEdgeX, o.topEdgeY, first, last - 1);
  t.inner = true;
  t.keepClear = {{"opening", t.edge}};
  t.width = width;
  return t;
}

}  // namespace durazid::tabcheck
