// The opening of the notched cone: the cut face of planes a and b, each turned about
// the ridge line into the drawing plane.
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "geometry/cone_toolkit.h"
#include "geometry/notched_cone.h"

namespace durazid {

namespace {

struct Plane {
  double tan = 0, cos = 1;
  double hp = 0;  // where the plane meets the axis, above the bottom
  double kp = 0;  // the same from the apex
};

Plane plane(double slopeDeg, double e, double l, double kBottom, double pi) {
  Plane p;
  const double s = slopeDeg * pi / 180;
  p.tan = std::tan(s);
  p.cos = std::cos(s);
  p.hp = l - e * p.tan;
  p.kp = kBottom + p.hp;
  return p;
}

struct Sample {
  double u = 0, v = 0;
  bool below = false;  // the cut lies under the bottom plane: the point is on the chord
  bool planeA = false;
  double half = 0;     // half the chord's length
};

// The points of a run that lies on the bottom chord go evenly from the chord's end
// nearer the point before the run to the end nearer the point after it; collapsed onto
// the two ends they would give the inner tab no direction. A chord that holds only one
// point (0 or 180, which stay on the axis) takes the points on either side onto its ends
// instead, so the straight pieces do not cut its corners off; `fixed` (the ridge's ends)
// never move.
void spreadChords(std::array<Sample, 360>& s, int fixedA, int fixedB) {
  int start = -1;
  for (int i = 0; i < 360; ++i)
    if (!s[i].below) {
      start = i;
      break;
    }
  if (start < 0) return;
  int j = 1;
  while (j <= 360) {
    const int first = (start + j) % 360;
    if (!s[first].below) {
      ++j;
      continue;
    }
    int n = 1;
    while (j + n < 360) {
      const int next = (start + j + n) % 360;
      if (!s[next].below || s[next].planeA != s[first].planeA) break;
      ++n;
    }
    const double half = s[first].half;
    const double before = s[(first + 359) % 360].u;
    const double after = s[(first + n) % 360].u;
    const double from = std::fabs(before + half) <= std::fabs(before - half) ? -half : half;
    const double to = std::fabs(after + half) <= std::fabs(after - half) ? -half : half;
    if (n >= 2 && from != to) {
      for (int m = 0; m < n; ++m) s[(first + m) % 360].u = from + m * (to - from) / (n - 1);
    } else if (n == 1 && from != to) {
      for (const auto& [k, end] : {std::pair{(first + 359) % 360, from},
                                   std::pair{(first + 1) % 360, to}}) {
        if (k == fixedA || k == fixedB || k == 0 || k == 180) continue;
        s[k].u = end;
        s[k].v = s[first].v;
      }
    }
    j += n;
  }
}

}  // namespace

NotchedConeOpening developNotchedConeHole(const NotchedConeParameters& p,
                                          const NotchedConeOptions& options,
                                          double tabInnerSetting, double pi,
                                          DevelopmentScratch& scratch, PatternOutline& out) {
  const double o1 = p.notchedConeCircumference1;
  const double o2 = p.notchedConeCircumference2;
  const double l = p.notchedConeLength;
  const double e = p.notchedConeRidgeOffset;
  const double delta = o2 - o1;
  const double kBottom = l * o1 / delta;
  const double c = delta / (2 * pi * l);
  const double r1 = o1 / (2 * pi);
  const double r2 = o2 / (2 * pi);
  const Plane a = plane(p.notchedConeSlopeA, e, l, kBottom, pi);
  const Plane b = plane(p.notchedConeSlopeB, e, l, kBottom, pi);

  NotchedConeOpening result;
  std::array<Sample, 360> s{};
  double best = 0;
  double u90 = 0, u270 = 0, v90 = 0;  // before the chord is spread
  for (int i = 0; i < 360; ++i) {
    const double phi = i * pi / 180;
    const double cosPhi = std::cos(phi);
    const double x = -r2 * cosPhi;
    Sample& q = s[i];
    q.planeA = x >= e;
    const Plane& pl = q.planeA ? a : b;
    const double rho = -c * notchedConeCutFromApex(pl.kp, c, cosPhi, pl.tan);  // −r
    q.u = rho * std::sin(phi);
    q.v = (rho * cosPhi - e) / pl.cos;
    if (pl.tan != 0 && pl.kp + rho * pl.tan * cosPhi < kBottom) {
      // On the line where the plane meets the bottom disc.
      const double across = -pl.hp / pl.tan;
      q.below = true;
      q.half = std::sqrt(std::fmax(0.0, r1 * r1 - across * across));
      q.v = (across - e) / pl.cos;
      q.u = i == 0 || i == 180 ? 0 : i > 180 ? q.half : -q.half;
    }
    if (i == 90) u90 = q.u, v90 = q.v;
    if (i == 270) u270 = q.u;
    if (i <= 180) {
      const double d = std::fabs(x - e);
      if (i == 0 || d < best) {
        best = d;
        result.ridgeIndex = i;
      }
    }
  }
  // The ridge's ends, on the top circle at φ* and 360° − φ*: the points the search chose
  // are put there, except the seam's and the far generator's (0 and 180), which the
  // axes and "navpični=" stand on. The ridge line is drawn between the true ends.
  const int ri = result.ridgeIndex;
  const double ridgeHalf = r2 * std::sin(std::acos(std::clamp(-e / r2, -1.0, 1.0)));
  if (ri != 0 && ri != 180) {
    s[ri].u = -ridgeHalf;
    s[360 - ri].u = ridgeHalf;
    s[ri].v = s[360 - ri].v = 0;
    s[ri].below = s[360 - ri].below = false;
  }
  spreadChords(s, ri != 0 && ri != 180 ? ri : -1, ri != 0 && ri != 180 ? 360 - ri : -1);

  for (int i = 0; i <= 360; ++i) {
    const Sample& q = s[i % 360];
    out.topEdgeX[i] = q.u;
    out.topEdgeY[i] = options.turned ? -q.v : q.v;  // drawn mirrored top to bottom
  }
  result.vertical = std::fabs(out.topEdgeY[180] - out.topEdgeY[0]);
  // Across the cone's axis: where point 90 or 270 lies on the chord, the chord's end,
  // not the evenly spread point.
  result.horizontal = u270 - u90;
  result.ridge = 2 * ridgeHalf;

  const HoleExtent extent = holeExtent(out);
  HoleFinish finish;
  finish.originX = extent.minX - p.notchedConeHoleShiftX;
  finish.originY = extent.minY - p.notchedConeHoleShiftY;
  finish.innerTab = options.tabs;
  finish.tabInnerSetting = tabInnerSetting;
  finish.reversedNeighbours = options.turned;  // the tab stays inside the mirrored outline
  finishHole(out, scratch, finish);
  auto placedX = [&](double u) { return (u - finish.originX) * kTwipsPerMm; };
  auto placedY = [&](double v) {
    return ((options.turned ? -v : v) - finish.originY) * kTwipsPerMm;
  };

  // The horizontal axis between the same two ends.
  fillLine(out.lineSeamLeftX, out.lineSeamLeftY, placedX(u90), placedY(v90), placedX(u270),
           placedY(v90));
  out.lineTabLeftX = out.lineSeamLeftX;
  out.lineTabLeftY = out.lineSeamLeftY;

  // The ridge line across the opening.
  fillLine(out.lineMark1X, out.lineMark1Y, placedX(-ridgeHalf), placedY(0), placedX(ridgeHalf),
           placedY(0));
  out.lineMark2X = out.lineMark1X;
  out.lineMark2Y = out.lineMark1Y;
  return result;
}

}  // namespace durazid
