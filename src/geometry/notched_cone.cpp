#include "geometry/notched_cone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "geometry/cone_toolkit.h"
#include "geometry/geometry_routines.h"

namespace durazid {

namespace {

// A generator of the pattern at a fractional degree φ (0..360) of the mantle.
double generatorAngle(double phiDeg, double theta) { return (phiDeg - 180) * theta / 360; }

// The seam (20, 380) and the middle generator (200) carry the seam lines, the tab strips
// and the heights; they stay at their whole degree even when a ridge end lies next to them.
bool wholeDegreeOnly(int k) { return k == 20 || k == 200 || k == 380; }

// Where a plane through the ridge line runs down onto the bottom circle: the generator
// (degrees, 0..360) and the way (+1 or −1 in φ) into the generators the plane governs.
struct BottomCorner {
  double phi;
  int into;
};

// The plane meets the bottom plane along the line x = e − l/tan p, parallel to the ridge;
// the corners are that line's points on the bottom circle, where the plane governs the
// generator (chosen on the top circle, as for every sample). None when the line misses the
// circle or only touches it. A plane through the apex holds the generators through the
// ridge's ends; where the apex lies under the bottom it drops along them, so its corners
// are the ridge's ends (φ*, 360° − φ*), which rounding would put on either side.
// `under(deg)` tells whether the plane's cut on that generator falls under the bottom.
template <class Under>
int bottomCorners(double tanP, bool planeA, double e, double l, double r1, double r2,
                  double phiStar, double pi, const Under& under, BottomCorner (&out)[2]) {
  if (tanP == 0 || !(r1 > 0)) return 0;
  const double cosPhi = (l / tanP - e) / r1;
  if (!(std::fabs(cosPhi) < 1)) return 0;
  const double phi = std::acos(cosPhi) * 180 / pi;
  auto governs = [&](double deg) { return (-r2 * std::cos(deg * pi / 180) >= e) == planeA; };
  const bool atRidgeEnd = std::fabs(phi - phiStar) < 1e-6;
  const double at = atRidgeEnd ? phiStar : phi;
  const int into = governs(at + 0.5) ? 1 : -1;
  if (atRidgeEnd ? !under(at + into * 0.5) : !governs(phi)) return 0;
  out[0] = {at, into};
  out[1] = {360 - at, -into};
  return 2;
}

}  // namespace

double notchedConeCutFromApex(double kp, double c, double cosPhi, double tanP) {
  if (kp == 0) return 0;
  const double t = kp / (1 + c * cosPhi * tanP);
  return std::isfinite(t) ? t : 0;
}

double clampNotchedConeParameters(NotchedConeParameters& p, double pi) {
  double& o2 = p.notchedConeCircumference2;
  if (o2 > 1000 * pi) o2 = 1000 * pi;
  if (!(o2 > 0)) o2 = 0.01;
  p.notchedConeDiameter2 = o2 / pi;
  const double shownO2 = o2;

  double& o1 = p.notchedConeCircumference1;
  if (o1 > 1000 * pi) o1 = 1000 * pi;
  if (!(o1 >= 0)) o1 = 0.001;  // 0 stays: a cone to a point at the bottom
  p.notchedConeDiameter1 = o1 / pi;

  // Equal ends would have no apex; the boxes keep the value typed.
  if (o2 - o1 == 0) {
    o2 += 0.01;
    p.notchedConeDiameter2 = o2 / pi;
  }

  double& l = p.notchedConeLength;
  if (!(l > 1)) l = 1;
  if (l > 5000) l = 5000;

  double& e = p.notchedConeRidgeOffset;
  const double half = p.notchedConeDiameter2 / 2 - 0.01;
  if (e > half) e = half;
  if (!(e >= -half)) e = -half;

  // Neither arc of the development may get a negative length.
  double& st = p.notchedConeStretch;
  clampTo(st, -100, 100);
  const double shorter = o1 < o2 ? o1 : o2;
  if (st < -shorter) st = -shorter;
  p.notchedConeStretchDiameter = st / pi;

  clampTo(p.notchedConeHoleShiftX, 0, 100);
  float& y = p.notchedConeHoleShiftY;
  if (!(y >= 0)) y = 0;
  if (y > 100) y = 100;
  return shownO2;
}

void limitNotchedConeSlopes(NotchedConeParameters& p, double pi) {
  double& a = p.notchedConeSlopeA;
  double& b = p.notchedConeSlopeB;
  clampTo(a, -89.99, 89.99);
  clampTo(b, -89.99, 89.99);

  const double o1 = p.notchedConeCircumference1;
  const double o2 = p.notchedConeCircumference2;
  const double l = p.notchedConeLength;
  const double e = p.notchedConeRidgeOffset;
  const double hApex = o2 * l / (o2 - o1);
  const double beta = std::fabs(std::atan(2 * pi * l / (o1 - o2))) * 180 / pi;
  // So flat a cone leaves no room for a cut that tilts against its generators.
  if (beta <= 2) {
    a = 0;
    b = 0;
    return;
  }
  const double apex = e != 0 ? std::atan(hApex / e) * 180 / pi : 0;
  if (o2 > o1) {
    if (a < 0) {
      const double lo = e < 0 ? apex : -89.99;
      if (a < lo) a = lo;
    } else if (a > beta - 2) {
      a = beta - 2;
    }
    if (b > 0) {
      const double hi = e > 0 ? apex : 89.99;
      if (b > hi) b = hi;
    } else if (b < -beta + 2) {
      b = -beta + 2;
    }
  } else {
    if (a > 0) {
      const double hi = e < 0 ? apex : 89.99;
      if (a > hi) a = hi;
    } else if (a < -beta + 2) {
      a = -beta + 2;
    }
    if (b < 0) {
      const double lo = e > 0 ? apex : -89.99;
      if (b < lo) b = lo;
    } else if (b > beta - 2) {
      b = beta - 2;
    }
  }
}

NotchedConeResult buildNotchedCone(const NotchedConeInput& in, PatternOutline& outline) {
  NotchedConeResult r;
  r.parameters = in.parameters;
  r.scratch = in.scratch;
  NotchedConeParameters& p = r.parameters;
  const double pi = in.pi;

  const double shownO2 = clampNotchedConeParameters(p, pi);
  limitNotchedConeSlopes(p, pi);

  r.writeBacks = {{{"oo6", shownO2},
                   {"dd6", shownO2 / pi},
                   {"o6", p.notchedConeCircumference1},
                   {"d6", p.notchedConeDiameter1},
                   {"l6", p.notchedConeLength},
                   {"zamik6", p.notchedConeRidgeOffset},
                   {"raztegx6", p.notchedConeStretch},
                   {"dx6", p.notchedConeStretchDiameter},
                   {"gama6a", p.notchedConeSlopeA},
                   {"gama6b", p.notchedConeSlopeB},
                   {"levi66", p.notchedConeHoleShiftX},
                   {"spodnji66", p.notchedConeHoleShiftY}}};

  r.holePanel = in.options.hole;
  if (in.options.hole)
    r.opening = developNotchedConeHole(p, in.options, in.tabInnerSetting, pi, r.scratch, outline);
  else
    r.pattern = developNotchedCone(p, in.options.turned, in.tabs, pi, r.scratch, outline);
  return r;
}

NotchedConePattern developNotchedCone(const NotchedConeParameters& p, bool turned,
                                      const TabWidths& tabs, double pi,
                                      DevelopmentScratch& scratch, PatternOutline& out) {
  double a = p.notchedConeSlopeA * pi / 180;
  double b = p.notchedConeSlopeB * pi / 180;
  double e = p.notchedConeRidgeOffset;
  if (turned) {
    const double oldA = a;
    a = -b;
    b = -oldA;
    e = -e;
  }
  const double o1 = p.notchedConeCircumference1;
  const double o2 = p.notchedConeCircumference2;
  const double l = p.notchedConeLength;
  const ConeSector sector = coneSector(o1, o2, l, pi);
  const double delta = sector.delta;
  const double theta = sector.angle;
  const double sigma = stretchRadius(p.notchedConeStretch, sector);
  const double tabTop = tabs.tabWidthTop;
  const double tabBottom = tabs.tabWidthBottom;

  NotchedConePattern result;
  result.slant = sector.slant;
  result.angle = theta;
  double R1 = sector.radius1 + sigma;
  nudgeOffApex(R1, -tabBottom);
  result.radius1 = R1;

  // k_p = k_bottom + h_p: the plane's axis point, without the cancellation of
  // d_p·h_p / (d_p − d1) when the plane meets the axis near the bottom.
  const double kBottom = l * o1 / delta;
  const double c = delta / (2 * pi * l);
  const double tanA = std::tan(a), tanB = std::tan(b);
  const double kA = kBottom + (l - e * tanA);
  const double kB = kBottom + (l - e * tanB);
  const double r2 = o2 / (2 * pi);

  // The cut of generator φ (radians) by plane a or b, as a signed radius of the pattern.
  auto cutRadius = [&](double phi, bool planeA) {
    const double cosPhi = std::cos(phi);
    const double t = notchedConeCutFromApex(planeA ? kA : kB, c, cosPhi, planeA ? tanA : tanB);
    const double L = std::hypot(t, c * t);  // apex to the cut point along the generator
    return clampAtApex(delta > 0 ? L + sigma : -L + sigma, delta);
  };

  double bestLeft = 0, bestRight = 0, R20 = R1;
  for (int k = 20; k <= 380; ++k) {
    const double phi = (k - 20) * pi / 180;
    const double psi = (k - 200) * theta / 360;
    const double x = -r2 * std::cos(phi);
    double R = cutRadius(phi, x >= e);
    if (R < R1) R = R1;  // the cut never falls below the bottom edge
    if (k == 20) R20 = R;
    out.topEdgeX[k] = R * std::sin(psi);
    out.topEdgeY[k] = R * std::cos(psi);

    const double d = std::fabs(x - e);
    if (k <= 200 && (k == 20 || d < bestLeft)) {
      bestLeft = d;
      result.notchLeft = k;
    }
    if (k >= 200 && (k == 200 || d < bestRight)) {
      bestRight = d;
      result.notchRight = k;
    }
  }
  // The ridge's ends lie on the top circle at φ* and 360° − φ*. The samples the search
  // chose are put onto those generators: between whole degrees the straight piece from
  // one sample to the next would cut the tip of the V off.
  const double phiStar = std::acos(std::clamp(-e / r2, -1.0, 1.0)) * 180 / pi;
  const double psiLeft = generatorAngle(phiStar, theta);
  const double psiRight = generatorAngle(360 - phiStar, theta);
  double ridgeRadius = clampAtApex(sector.radius2 + sigma, delta);
  if (ridgeRadius < R1) ridgeRadius = R1;
  // The samples that stand off their whole degree, with their generator's angle.
  std::vector<std::pair<int, double>> moved;
  std::array<double, 401> at{};  // each sample's generator, degrees
  for (int k = 20; k <= 380; ++k) at[k] = k - 20;
  for (const auto& [k, psi, phi] : {std::tuple{result.notchLeft, psiLeft, phiStar},
                                    std::tuple{result.notchRight, psiRight, 360 - phiStar}}) {
    if (wholeDegreeOnly(k)) continue;
    out.topEdgeX[k] = ridgeRadius * std::sin(psi);
    out.topEdgeY[k] = ridgeRadius * std::cos(psi);
    moved.emplace_back(k, psi);
    at[k] = phi;
  }
  // Where a cut runs down onto the bottom circle the edge turns a corner onto the bottom
  // arc. Of the two samples on either side of it, the nearer is put on it (the other when
  // the nearer is the seam, the middle generator or already moved), never past a
  // neighbour: the straight pieces then do not cut it off. It lies where the plane meets
  // the bottom circle, whatever the stretch.
  auto taken = [&](int k) {
    if (wholeDegreeOnly(k)) return true;
    for (const auto& m : moved)
      if (m.first == k) return true;
    return false;
  };
  for (const auto& [tanP, planeA] : {std::pair{tanA, true}, std::pair{tanB, false}}) {
    BottomCorner corners[2];
    auto under = [&, planeA = planeA](double deg) {
      return cutRadius(deg * pi / 180, planeA) < R1;
    };
    const int n =
        bottomCorners(tanP, planeA, e, l, o1 / (2 * pi), r2, phiStar, pi, under, corners);
    for (int i = 0; i < n; ++i) {
      const double phi = corners[i].phi;
      // Ordered a hair into its plane's generators: at a ridge's end it follows that sample.
      const double key = phi + corners[i].into * 1e-9;
      int k = std::clamp(20 + static_cast<int>(std::floor(key)), 20, 379);
      while (k > 20 && at[k] > key) --k;
      while (k < 379 && at[k + 1] <= key) ++k;
      const bool lowerFirst = key - at[k] <= at[k + 1] - key;
      for (int c : {lowerFirst ? k : k + 1, lowerFirst ? k + 1 : k}) {
        if (taken(c) || !(at[c - 1] < key && key < at[c + 1])) continue;
        const double psi = generatorAngle(phi, theta);
        out.topEdgeX[c] = R1 * std::sin(psi);
        out.topEdgeY[c] = R1 * std::cos(psi);
        moved.emplace_back(c, psi);
        at[c] = phi;
        break;
      }
    }
  }
  nudgeOffApex(R20, tabTop);

  offsetCurveInterior(scratch, out.topEdgeX, out.topEdgeY, out.topTabEdgeX, out.topTabEdgeY, 0,
                      tabTop);
  fillSeamStrips(out.topEdgeX, out.topEdgeY, R20, theta, tabs, pi);
  fillSeamStrips(out.topTabEdgeX, out.topTabEdgeY, tabRadius(R20, tabTop, delta), theta, tabs,
                 pi);

  // A bottom edge shrunk onto the apex keeps a radius of its own for the tab strips.
  const double bottomRadius = delta > 0 && R1 < 0.01 ? 0.01 : R1;
  fillArc(out.bottomEdgeX, out.bottomEdgeY, 0, 400, bottomRadius, theta, tabs, pi);
  const double bottomTabRadius = tabRadius(bottomRadius, -tabBottom, delta);
  fillArc(out.bottomTabEdgeX, out.bottomTabEdgeY, 0, 400, bottomTabRadius, theta, tabs, pi);
  // The bottom arc's points under the moved samples on the same generators, so the marks
  // run along them; the arc itself is the same.
  for (const auto& [k, psi] : moved) {
    out.bottomEdgeX[k] = bottomRadius * std::sin(psi);
    out.bottomEdgeY[k] = bottomRadius * std::cos(psi);
    out.bottomTabEdgeX[k] = bottomTabRadius * std::sin(psi);
    out.bottomTabEdgeY[k] = bottomTabRadius * std::cos(psi);
  }

  result.seamHeight =
      std::hypot(out.topEdgeX[20] - out.bottomEdgeX[20], out.topEdgeY[20] - out.bottomEdgeY[20]);
  result.middleHeight = std::hypot(out.topEdgeX[200] - out.bottomEdgeX[200],
                                   out.topEdgeY[200] - out.bottomEdgeY[200]);

  takeOutPatternTabLoops(out);
  const PlacedMinimum m = placePattern(out);
  fillPatternLines(out);
  // The generators through the ridge's ends, from edge to edge; next to the seam or the
  // middle generator they stand on the ridge's end, not on that whole degree.
  auto mark = [&](PatternOutline::Line& xs, PatternOutline::Line& ys, double psi) {
    const double sn = std::sin(psi), cs = std::cos(psi);
    const double k = kTwipsPerMm;
    fillLine(xs, ys, (bottomRadius * sn - m.x) * k, (bottomRadius * cs - m.y) * k,
             (ridgeRadius * sn - m.x) * k, (ridgeRadius * cs - m.y) * k);
  };
  mark(out.lineMark1X, out.lineMark1Y, psiLeft);
  mark(out.lineMark2X, out.lineMark2Y, psiRight);
  return result;
}

}  // namespace durazid
