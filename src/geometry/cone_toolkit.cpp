#include "geometry/cone_toolkit.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "geometry/geometry_routines.h"

namespace durazid {

namespace {

constexpr double k = kTwipsPerMm;

}  // namespace

ConeSector coneSector(double o1, double o2, double l, double pi) {
  ConeSector c;
  c.delta = o2 - o1;
  // hypot: the squares of tiny ends would underflow to a zero slant (and θ = Δ/0).
  c.slant = std::hypot(c.delta / 2 / pi, l);
  c.angle = c.delta / c.slant;
  c.radius1 = o1 * c.slant / c.delta;
  c.radius2 = o2 * c.slant / c.delta;
  c.height1 = std::fabs(o1) * l / std::fabs(c.delta);
  c.height2 = std::fabs(o2) * l / std::fabs(c.delta);
  return c;
}

double stretchRadius(double stretch, const ConeSector& sector) {
  return stretch * sector.slant / sector.delta;
}

double clampAtApex(double radius, double delta) {
  if (radius < 0 && delta > 0) return 0;
  if (radius > 0 && delta < 0) return 0;
  return radius;
}

void nudgeOffApex(double& radius, double tabOffset) {
  if (radius == 0 || radius + tabOffset == 0) radius += 0.001;
}

double tabRadius(double radius, double tabOffset, double delta) {
  // Without a tab the tab outline is the edge itself, also where the edge's radius was
  // nudged off the apex to the other side.
  if (tabOffset == 0) return radius;
  const double sign = delta < 0 ? -1 : 1;
  const double t = radius + tabOffset;
  return t * sign > 0 ? t : sign * 0.001;
}

double arcAngle(int i, double radius, double angle, const TabWidths& tabs, double pi) {
  // The seam points take ±θ/2 as the strips do, so a strip without a tab collapses
  // exactly onto its seam point; a zero width never divides (0/0 at the apex).
  if (i <= 20) {
    double ratio = tabs.tabWidthLeft == 0 ? 0 : tabs.tabWidthLeft / radius;
    return -angle / 2 - (20 - i) / 20.0 * arcSin(ratio, pi);
  }
  if (i >= 380) {
    double ratio = tabs.tabWidthRight == 0 ? 0 : tabs.tabWidthRight / radius;
    return angle / 2 + (i - 380) / 20.0 * arcSin(ratio, pi);
  }
  return (i - 200) * angle / 360;
}

void fillArc(PatternOutline::Edge& x, PatternOutline::Edge& y, int from, int to,
             double radius, double angle, const TabWidths& tabs, double pi) {
  for (int i = from; i <= to; ++i) {
    const double phi = arcAngle(i, radius, angle, tabs, pi);
    x[i] = radius * std::sin(phi);
    y[i] = radius * std::cos(phi);
  }
}

void fillSeamStrips(PatternOutline::Edge& x, PatternOutline::Edge& y, double radius,
                    double angle, const TabWidths& tabs, double pi) {
  fillArc(x, y, 0, 20, radius, angle, tabs, pi);
  fillArc(x, y, 380, 400, radius, angle, tabs, pi);
}

void offsetCurveInterior(DevelopmentScratch& scratch, const PatternOutline::Edge& x,
                         const PatternOutline::Edge& y, PatternOutline::Edge& outX,
                         PatternOutline::Edge& outY, int side, double distance) {
  for (int i = 21; i <= 379; ++i) {
    computeNormalOffsetPoint(scratch, static_cast<std::int16_t>(side), x[i - 1], x[i],
                             x[i + 1], y[i - 1], y[i], y[i + 1], distance);
    outX[i] = scratch.offsetPointX;
    outY[i] = scratch.offsetPointY;
  }
}

PlacedMinimum placePattern(PatternOutline& o) {
  PlacedMinimum m{o.topTabEdgeX[0], o.topTabEdgeY[0]};
  for (int i = 0; i < PatternOutline::kEdgePoints; ++i) {
    if (o.topTabEdgeX[i] < m.x) m.x = o.topTabEdgeX[i];
    if (o.topTabEdgeY[i] < m.y) m.y = o.topTabEdgeY[i];
    if (o.bottomTabEdgeX[i] < m.x) m.x = o.bottomTabEdgeX[i];
    if (o.bottomTabEdgeY[i] < m.y) m.y = o.bottomTabEdgeY[i];
  }
  for (int i = 0; i < PatternOutline::kEdgePoints; ++i) {
    o.topEdgeX[i] = (o.topEdgeX[i] - m.x) * k;
    o.topEdgeY[i] = (o.topEdgeY[i] - m.y) * k;
    o.topTabEdgeX[i] = (o.topTabEdgeX[i] - m.x) * k;
    o.topTabEdgeY[i] = (o.topTabEdgeY[i] - m.y) * k;
    o.bottomEdgeX[i] = (o.bottomEdgeX[i] - m.x) * k;
    o.bottomEdgeY[i] = (o.bottomEdgeY[i] - m.y) * k;
    o.bottomTabEdgeX[i] = (o.bottomTabEdgeX[i] - m.x) * k;
    o.bottomTabEdgeY[i] = (o.bottomTabEdgeY[i] - m.y) * k;
  }
  return m;
}

void fillLineBetweenTabs(const PatternOutline& o, PatternOutline::Line& xs,
                         PatternOutline::Line& ys, int index) {
  fillLine(xs, ys, o.bottomTabEdgeX[index], o.bottomTabEdgeY[index], o.topTabEdgeX[index],
           o.topTabEdgeY[index]);
}

namespace {

// Along the seam generator (bottom edge point to top edge point) from tab line to tab line.
void fillSeamLine(const PatternOutline& o, PatternOutline::Line& xs, PatternOutline::Line& ys,
                  int index) {
  double bx, by, tx, ty;
  lineEndOnTabLine(o.topEdgeX[index], o.topEdgeY[index], o.bottomEdgeX[index],
                   o.bottomEdgeY[index], o.bottomTabEdgeX, o.bottomTabEdgeY, index, bx, by);
  lineEndOnTabLine(o.bottomEdgeX[index], o.bottomEdgeY[index], o.topEdgeX[index],
                   o.topEdgeY[index], o.topTabEdgeX, o.topTabEdgeY, index, tx, ty);
  fillLine(xs, ys, bx, by, tx, ty);
}

}  // namespace

void fillPatternLines(PatternOutline& o) {
  fillLineBetweenTabs(o, o.lineTabLeftX, o.lineTabLeftY, 0);
  fillSeamLine(o, o.lineSeamLeftX, o.lineSeamLeftY, 20);
  fillSeamLine(o, o.lineSeamRightX, o.lineSeamRightY, 380);
  fillLineBetweenTabs(o, o.lineTabRightX, o.lineTabRightY, 400);
  // The 180° generator on the edge itself; a sloping cut puts its tab point aside, so the
  // line ends where the generator meets the tab lines, as the seam lines do. The generator
  // is the upright through its edge points, which meet where a cut runs onto the bottom
  // circle: its direction is taken a twip along it, not from the other edge point.
  const double x = o.topEdgeX[200], topY = o.topEdgeY[200], bottomY = o.bottomEdgeY[200];
  double endX, top, bottom;
  lineEndOnTabLine(x, topY - 1, x, topY, o.topTabEdgeX, o.topTabEdgeY, 200, endX, top);
  lineEndOnTabLine(x, bottomY + 1, x, bottomY, o.bottomTabEdgeX, o.bottomTabEdgeY, 200, endX,
                   bottom);
  fillLine(o.lineMiddleX, o.lineMiddleY, x, top, x, bottom);
}

HoleExtent holeExtent(const PatternOutline& o) {
  HoleExtent e{o.topEdgeX[0], o.topEdgeX[0], o.topEdgeY[0], o.topEdgeY[0]};
  for (int i = 1; i <= 360; ++i) {
    if (o.topEdgeX[i] < e.minX) e.minX = o.topEdgeX[i];
    if (o.topEdgeX[i] > e.maxX) e.maxX = o.topEdgeX[i];
    if (o.topEdgeY[i] < e.minY) e.minY = o.topEdgeY[i];
    if (o.topEdgeY[i] > e.maxY) e.maxY = o.topEdgeY[i];
  }
  return e;
}

void finishHole(PatternOutline& o, DevelopmentScratch& scratch, const HoleFinish& f) {
  for (int i = 0; i <= 360; ++i) {
    o.topEdgeX[i] = (o.topEdgeX[i] - f.originX) * k;
    o.topEdgeY[i] = (o.topEdgeY[i] - f.originY) * k;
  }
  for (int i = 361; i <= 400; ++i) {
    o.topEdgeX[i] = o.topEdgeX[360];
    o.topEdgeY[i] = o.topEdgeY[360];
  }

  fillInnerTab(o, scratch, 0, 360, f.tabInnerSetting, f.reversedNeighbours, f.innerTab);
  for (int i = 361; i <= 400; ++i) {
    o.topTabEdgeX[i] = o.topTabEdgeX[360];
    o.topTabEdgeY[i] = o.topTabEdgeY[360];
  }

  const double x0 = o.topEdgeX[0], y0 = o.topEdgeY[0];
  o.bottomEdgeX.fill(x0);
  o.bottomEdgeY.fill(y0);
  o.bottomTabEdgeX.fill(x0);
  o.bottomTabEdgeY.fill(y0);

  fillLine(o.lineSeamLeftX, o.lineSeamLeftY, o.topEdgeX[90], o.topEdgeY[90], o.topEdgeX[270],
           o.topEdgeY[90]);
  o.lineTabLeftX = o.lineSeamLeftX;
  o.lineTabLeftY = o.lineSeamLeftY;
  o.lineSeamRightX.fill(x0);
  o.lineSeamRightY.fill(y0);
  o.lineTabRightX.fill(x0);
  o.lineTabRightY.fill(y0);

  fillLine(o.lineMiddleX, o.lineMiddleY, x0, o.topEdgeY[180], x0, y0);
}

}  // namespace durazid
