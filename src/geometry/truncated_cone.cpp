#include "geometry/truncated_cone.h"

#include <algorithm>
#include <cmath>

#include "geometry/cone_toolkit.h"
#include "geometry/geometry_routines.h"

namespace durazid {

namespace {

void limitSlope(double& g, double apex, double base) {
  if (std::isnan(g)) g = 0;
  if (g > 0 && g > apex) g = apex;
  if (g < 0 && g < -apex) g = -apex;
  if (g > base - 3) g = base - 3;
  if (g < -base + 3) g = -base + 3;
  if (std::fabs(base) <= 3) g = 0;
}

// H/r of either end (H the apex distance of its plane): the cone's axial rise per unit of
// radius, l/|r2 − r1|.
double axialPerRadial(const ConeSector& c, double l, double pi) {
  return l * 2 * pi / std::fabs(c.delta);
}

// An edge index brought into the pattern proper, 20..380.
int wrapIndex(int i) {
  if (i > 380) i -= 360;
  if (i < 20) i += 360;
  return i;
}

// The height above the bottom end at which the generator at ψ meets the plane through
// the axis point at height zc that falls by `lean` = tan g·cos(ψ − ψ0) at ψ: the
// generator's radius grows by (r2 − r1)/l per unit of height, so the plane
// z = zc − lean·r(z) meets it where z·(1 + lean·(r2 − r1)/l) = zc − lean·r1.
double cutHeight(double zc, double lean, double r1, double r2, double l) {
  return (zc - lean * r1) / (1 + lean * (r2 - r1) / l);
}

}  // namespace

double shortestGeneratorBetweenCuts(const TruncatedConeParameters& p, double pi) {
  const double r1 = p.truncatedConeCircumference1 / 2 / pi;
  const double r2 = p.truncatedConeCircumference2 / 2 / pi;
  const double l = p.truncatedConeLength;
  const double tanT = std::tan(p.truncatedConeTopSlope * pi / 180);
  const double tanB = std::tan(p.truncatedConeBottomSlope * pi / 180);
  const double rot = p.truncatedConeTopCutRotation;
  // The top cut falls towards ψ = rotation, the bottom one towards the seam, ψ = 0.
  auto between = [&](double psiDeg) {
    const double top = cutHeight(l, tanT * std::cos((psiDeg - rot) * pi / 180), r1, r2, l);
    const double bottom = cutHeight(0, tanB * std::cos(psiDeg * pi / 180), r1, r2, l);
    return top - bottom;
  };
  // The whole degrees first; the true minimum can lie between two of them, so each
  // sampled dip is narrowed down within its two neighbours.
  std::array<double, 360> sampled{};
  for (int i = 0; i < 360; ++i) sampled[i] = between(i);
  double shortest = sampled[0];
  for (int i = 0; i < 360; ++i) {
    const double here = sampled[i];
    if (here > sampled[(i + 359) % 360] || here > sampled[(i + 1) % 360]) continue;
    const double golden = (std::sqrt(5.0) - 1) / 2;
    double a = i - 1.0, b = i + 1.0;
    double c = b - golden * (b - a), d = a + golden * (b - a);
    double fc = between(c), fd = between(d);
    for (int step = 0; step < 60; ++step) {
      if (fc < fd) {
        b = d, d = c, fd = fc;
        c = b - golden * (b - a), fc = between(c);
      } else {
        a = c, c = d, fc = fd;
        d = a + golden * (b - a), fd = between(d);
      }
    }
    shortest = std::min({shortest, here, fc, fd});
  }
  // Heights along the axis to lengths along the generator.
  return shortest * std::hypot(l, r2 - r1) / l;
}

double roundTopCutRotation(double rotation) {
  if (!std::isfinite(rotation)) return 0;
  const double below = std::floor(rotation);
  const double rest = rotation - below;
  double whole = below;
  if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2) != 0)) whole = below + 1;
  if (whole <= -360 || whole >= 360) return 0;
  return whole == 0 ? 0 : whole;  // never −0
}

TruncatedConeSlopeLimits limitTruncatedConeSlopes(TruncatedConeParameters& p, double pi) {
  double& d1 = p.truncatedConeDiameter1;
  double& d2 = p.truncatedConeDiameter2;
  if (!(d2 > 0)) d2 = 0.01;
  p.truncatedConeCircumference2 = pi * d2;
  if (!(d1 >= 0)) d1 = 0;
  p.truncatedConeCircumference1 = pi * d1;
  if (d2 - d1 == 0) {
    d2 += 0.01;
    p.truncatedConeCircumference2 = pi * d2;
  }
  double& l = p.truncatedConeLength;
  if (!(l > 0)) l = 0.01;
  if (l > 5000) l = 5000;

  const double r1 = d1 / 2, r2 = d2 / 2;
  const double deg = 180 / pi;
  TruncatedConeSlopeLimits lim;
  // The slope at which a plane through one end's centre reaches the other end's rim.
  lim.topApex = r1 == 0 ? 90 : std::atan(l / r1) * deg;
  // The bottom cut meets the top rim first on a widening cone.
  lim.bottomApex = std::min(lim.topApex, std::atan(l / r2) * deg);
  lim.base = 90 - std::atan(std::fabs(r1 - r2) / l) * deg;
  limitSlope(p.truncatedConeTopSlope, lim.topApex, lim.base);
  limitSlope(p.truncatedConeBottomSlope, lim.bottomApex, lim.base);
  return lim;
}

TruncatedConeResult buildTruncatedCone(const TruncatedConeInput& in, PatternOutline& outline) {
  TruncatedConeResult r;
  r.parameters = in.parameters;
  r.scratch = in.scratch;
  TruncatedConeParameters& p = r.parameters;
  const double pi = in.pi;

  double& o2 = p.truncatedConeCircumference2;
  if (o2 > 1000 * pi) o2 = 1000 * pi;
  if (!(o2 >= 0)) o2 = 0;
  p.truncatedConeDiameter2 = o2 / pi;
  r.writeBacks[0] = {"oo4", o2};
  r.writeBacks[1] = {"dd4", o2 / pi};

  double& o1 = p.truncatedConeCircumference1;
  if (o1 > 1000 * pi) o1 = 1000 * pi;
  if (!(o1 > 0)) o1 = 0.01;
  p.truncatedConeDiameter1 = o1 / pi;
  r.writeBacks[2] = {"o4", o1};
  r.writeBacks[3] = {"d4", o1 / pi};

  if (o2 - o1 == 0) {
    o2 += 0.01;
    p.truncatedConeDiameter2 = o2 / pi;
  }

  double& l = p.truncatedConeLength;
  if (!(l > 0)) l = 0.01;
  if (l > 5000) l = 5000;
  r.writeBacks[4] = {"l4", l};

  limitTruncatedConeSlopes(p, pi);
  clampTo(p.truncatedConeTopSlope, -89, 89);
  clampTo(p.truncatedConeBottomSlope, -89, 89);
  r.writeBacks[5] = {"gama4a", p.truncatedConeTopSlope};
  r.writeBacks[6] = {"gama4b", p.truncatedConeBottomSlope};

  p.truncatedConeTopCutRotation = roundTopCutRotation(p.truncatedConeTopCutRotation);
  r.rotationWrite = {"zasuk4", p.truncatedConeTopCutRotation};

  // A stretch that would take more than the narrower end's circumference would turn
  // an edge through the apex.
  double& st = p.truncatedConeStretch;
  if (std::isnan(st)) st = 0;
  clampTo(st, -100, 100);
  const double narrower = std::min(p.truncatedConeCircumference1, p.truncatedConeCircumference2);
  if (st < -narrower) st = -narrower;
  // Ends that differ by next to nothing in a double (both below about 1e-300 mm) unroll
  // to a sector too thin to widen: its stretch radius would overflow.
  const ConeSector sector = coneSector(p.truncatedConeCircumference1,
                                       p.truncatedConeCircumference2, l, pi);
  if (!std::isfinite(stretchRadius(st, sector))) st = 0;
  p.truncatedConeStretchDiameter = st / pi;
  r.writeBacks[7] = {"raztegx4", st};
  r.writeBacks[8] = {"dx4", st / pi};

  clampTo(p.truncatedConeHoleShiftX, 0, 100);
  double ys = p.truncatedConeHoleShiftY;
  clampTo(ys, 0, 100);
  p.truncatedConeHoleShiftY = static_cast<float>(ys);
  r.writeBacks[9] = {"levi44", p.truncatedConeHoleShiftX};
  r.writeBacks[10] = {"spodnji44", p.truncatedConeHoleShiftY};

  r.holePanel = in.options.hole;
  // Cuts that meet leave a pattern nothing can be rolled from, in either mode. A cut held
  // at its own apex limit touches the other end's rim by design: that zero comes out a
  // rounding's width either side of 0 and is not a meeting of the two cuts.
  r.shortestGenerator = shortestGeneratorBetweenCuts(p, pi);
  const double rounding = 1e-9 * (l + (o1 + o2) / 2 / pi);
  r.cutsCross = r.shortestGenerator < -rounding;
  if (r.cutsCross) return r;
  if (in.options.hole)
    r.axes = developTruncatedConeHole(p, in.options, in.tabInnerSetting, pi, r.scratch, outline);
  else
    r.heights = developTruncatedCone(p, in.options.turned, in.tabs, pi, r.scratch, outline);
  return r;
}

TruncatedConeHeights developTruncatedCone(const TruncatedConeParameters& p, bool turned,
                                          const TabWidths& tabs, double pi,
                                          DevelopmentScratch& scratch, PatternOutline& out) {
  const double o1 = p.truncatedConeCircumference1;
  const double o2 = p.truncatedConeCircumference2;
  double tT = p.truncatedConeTopSlope * pi / 180;
  double tB = p.truncatedConeBottomSlope * pi / 180;
  if (turned) tT = -tT, tB = -tB;
  // The sector of a narrowing cone is turned over: so is the sense of the slopes.
  if (o2 < o1) tT = -tT, tB = -tB;

  const ConeSector c = coneSector(o1, o2, p.truncatedConeLength, pi);
  const double rs = stretchRadius(p.truncatedConeStretch, c);
  const double steep = axialPerRadial(c, p.truncatedConeLength, pi);
  const int rot = static_cast<int>(p.truncatedConeTopCutRotation);

  // The signed apex distance, along the mantle, of the generator at ψ degrees where it
  // meets the plane through the centre of the end circle of sector radius R, sloping by
  // t: R·k/(k + tan t·cos ψ) for the rise k = H/r (the end circle itself when t = 0);
  // stretched. Written as a ratio to k so that no 0/0 arises when k underflows.
  auto cutRadius = [&](int psiDegrees, double t, double R) {
    const double lean = std::tan(t) * std::cos(psiDegrees * pi / 180);
    const double L = lean == 0 ? R : R / (1 + lean / steep);
    return clampAtApex(L + rs, c.delta);
  };

  for (int k = 20; k <= 380; ++k) {
    const double phi = (k - 200) * c.angle / 360;
    const double top = cutRadius(k - 20 - rot, tT, c.radius2);
    out.topEdgeX[k] = top * std::sin(phi);
    out.topEdgeY[k] = top * std::cos(phi);
    const double bottom = cutRadius(k - 20, tB, c.radius1);
    out.bottomEdgeX[k] = bottom * std::sin(phi);
    out.bottomEdgeY[k] = bottom * std::cos(phi);
  }
  double rhoT = cutRadius(-rot, tT, c.radius2);
  double rhoB = cutRadius(0, tB, c.radius1);

  auto gap = [&](int k) {
    return std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k], out.topEdgeY[k] - out.bottomEdgeY[k]);
  };
  TruncatedConeHeights h;
  h.seam = gap(20);
  h.turnedSeam = gap(wrapIndex(20 + rot));
  h.middle = gap(200);
  h.turnedMiddle = gap(wrapIndex(200 + rot));

  const double tabTop = tabs.tabWidthTop;
  const double tabBottom = tabs.tabWidthBottom;
  nudgeOffApex(rhoT, tabTop);
  offsetCurveInterior(scratch, out.topEdgeX, out.topEdgeY, out.topTabEdgeX, out.topTabEdgeY, 0,
                      tabTop);
  fillSeamStrips(out.topEdgeX, out.topEdgeY, rhoT, c.angle, tabs, pi);
  fillSeamStrips(out.topTabEdgeX, out.topTabEdgeY, tabRadius(rhoT, tabTop, c.delta), c.angle,
                 tabs, pi);

  nudgeOffApex(rhoB, -tabBottom);
  offsetCurveInterior(scratch, out.bottomEdgeX, out.bottomEdgeY, out.bottomTabEdgeX,
                      out.bottomTabEdgeY, 1, tabBottom);
  fillSeamStrips(out.bottomEdgeX, out.bottomEdgeY, rhoB, c.angle, tabs, pi);
  fillSeamStrips(out.bottomTabEdgeX, out.bottomTabEdgeY, tabRadius(rhoB, -tabBottom, c.delta),
                 c.angle, tabs, pi);

  takeOutPatternTabLoops(out);
  placePattern(out);
  fillPatternLines(out);
  // The generator where the turned top cut is nearest the bottom, and the opposite one.
  fillLineBetweenTabs(out, out.lineMark1X, out.lineMark1Y, wrapIndex(200 + rot));
  fillLineBetweenTabs(out, out.lineMark2X, out.lineMark2Y, wrapIndex(380 + rot));
  return h;
}

TruncatedConeHoleAxes developTruncatedConeHole(const TruncatedConeParameters& p,
                                               const TruncatedConeOptions& options,
                                               double tabInnerSetting, double pi,
                                               DevelopmentScratch& scratch,
                                               PatternOutline& out) {
  const double o1 = p.truncatedConeCircumference1;
  const double o2 = p.truncatedConeCircumference2;
  double tT = p.truncatedConeTopSlope * pi / 180;
  double tB = p.truncatedConeBottomSlope * pi / 180;
  if (o2 < o1) tT = -tT, tB = -tB;

  const ConeSector c = coneSector(o1, o2, p.truncatedConeLength, pi);
  const bool top = p.truncatedConeHoleUsesTopCut == 1;
  const double t = top ? tT : tB;
  const double r = (top ? o2 : o1) / 2 / pi;
  const double steep = axialPerRadial(c, p.truncatedConeLength, pi);

  // Each generator's distance from the axis where it meets the plane, H/(k ∓ tan t·cos ψ)
  // with H = k·r, written as a ratio to k as in the pattern; the component along the
  // slope is stretched by 1/cos t into the tilted plane.
  for (int i = 0; i <= 360; ++i) {
    const double psi = i * pi / 180;
    const double lean = (options.turned ? -1 : 1) * std::tan(t) * std::cos(psi);
    const double rho = lean == 0 ? r : r / (1 - lean / steep);
    out.topEdgeX[i] = rho * std::sin(psi);
    out.topEdgeY[i] = rho * std::cos(psi) / std::cos(t);
  }
  const HoleExtent e = holeExtent(out);
  TruncatedConeHoleAxes axes;
  axes.across = e.maxX - e.minX;
  axes.along = e.maxY - e.minY;

  HoleFinish f;
  f.originX = e.minX - p.truncatedConeHoleShiftX;
  f.originY = e.minY - p.truncatedConeHoleShiftY;
  f.innerTab = options.tabs;
  f.tabInnerSetting = tabInnerSetting;
  finishHole(out, scratch, f);
  return axes;
}

}  // namespace durazid
