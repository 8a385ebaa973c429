#include "geometry/elbow.h"

#include <cmath>

#include "geometry/geometry_routines.h"
#include "model/numbers.h"

namespace durazid {

namespace {

constexpr double k = kTwipsPerMm;


}  // namespace

void clampElbowParameters(ElbowParameters& p, double pi) {
  double& o = p.elbowCircumference;
  clampTo(o, 0, 1000 * pi);
  if (o <= 0) o = 0.01;
  p.elbowDiameter = o / pi;

  clampTo(p.elbowSegmentLength, 1, 5000);
  clampTo(p.elbowTurnAngle, -180, 180);

  // The box shows the count as a whole number and the side view indexes by it, so the
  // stored count is that whole number too.
  double& n = p.elbowSegmentCount;
  clampTo(n, 2, 25);
  n = roundDecimals(n, 0);

  double& g = p.elbowCutAngle;
  g = p.elbowTurnAngle / (2 * n - 2);
  clampTo(g, -80, 80);
  p.elbowTurnAngle = g * (2 * n - 2);

  // A stretch shorter than the circumference would mirror the development.
  double& st = p.elbowStretch;
  clampTo(st, -100, 100);
  if (st < -o) st = -o;

  clampTo(p.elbowHoleShiftX, 0, 100);
  float& shy = p.elbowHoleShiftY;
  if (!(shy >= 0)) shy = 0;
  if (shy > 100) shy = 100;
}

ElbowResult buildElbow(const ElbowInput& in, PatternOutline& outline) {
  ElbowResult r;
  r.parameters = in.parameters;
  r.scratch = in.scratch;
  ElbowParameters& p = r.parameters;
  const double pi = in.pi;

  clampElbowParameters(p, pi);
  const double n = p.elbowSegmentCount;
  r.writeBacks = {{{"o2", p.elbowCircumference},
                   {"d2", p.elbowDiameter},
                   {"l2", p.elbowSegmentLength},
                   {"segmenti2", n, 0},
                   {"gama2", p.elbowCutAngle},
                   {"zasukKolena2", p.elbowTurnAngle},
                   {"raztegx2", p.elbowStretch},
                   {"dx2", p.elbowStretch / pi},
                   {"levi22", p.elbowHoleShiftX},
                   {"spodnji22", p.elbowHoleShiftY}}};

  // A two-segment elbow has only edge segments.
  r.radiusRows = n != 2;
  if (!r.radiusRows) p.elbowEdgeSegment = 1;
  const bool edge = p.elbowEdgeSegment == 1;

  // γ is derived afresh from the turn at every build, so the negation never accumulates.
  if (in.options.turned) p.elbowCutAngle = -p.elbowCutAngle;

  const double R = p.elbowCircumference / 2 / pi;
  const double c = std::tan(p.elbowCutAngle * pi / 180) * R;
  r.scratch.cutRise = c;
  const double least = edge ? std::fabs(c) : 2 * std::fabs(c);
  if (p.elbowSegmentLength < least) {
    p.elbowSegmentLength = least;
    r.lengthRaised = true;
  }
  r.scratch.elbowDevelopmentHeight = edge ? p.elbowSegmentLength : p.elbowSegmentLength / 2;

  r.holePanel = in.options.hole;
  if (in.options.hole) {
    developElbowHole(p, in.options, in.tabInnerSetting, pi, r.scratch, outline);
  } else {
    r.longLinesDrawn = developElbowSegment(p, edge, in.options, in.tabs, pi, r.scratch,
                                           in.gridHeight, outline, r.seamHeight,
                                           r.middleHeight);
  }
  r.sideView = buildElbowSideView(p, pi, r.scratch);
  return r;
}

bool developElbowSegment(const ElbowParameters& p, bool edge, const ElbowOptions& options,
                         const TabWidths& tabs, double pi, DevelopmentScratch& scratch,
                         const GridHeightFunction& gridHeight, PatternOutline& out,
                         double& seamHeight, double& middleHeight) {
  const double o = p.elbowCircumference;
  const double st = p.elbowStretch;
  const double c = scratch.cutRise;
  const double H = scratch.elbowDevelopmentHeight;
  const double tabL = tabs.tabWidthLeft;
  const double tabR = tabs.tabWidthRight;
  const double tabT = tabs.tabWidthTop;
  const double b = tabs.tabWidthBottom;
  const int quarter = options.quarterTurn ? 90 : 0;

  // The cut curve, one point per degree of the circumference (mm until the shift).
  for (int i = 20; i <= 380; ++i) {
    const double theta = (i - 20 - quarter) * pi / 180;
    out.topEdgeX[i] = tabL + (i - 20) * (st + o) / 360;
    out.topEdgeY[i] = b + H - c * std::cos(theta);
  }
  // Side tab strips at the seam's height.
  for (int i = 0; i <= 20; ++i) {
    out.topEdgeX[i] = i * tabL / 20;
    out.topEdgeX[i + 380] = out.topEdgeX[380] + i * tabR / 20;
    out.topEdgeY[i] = out.topEdgeY[20];
    out.topEdgeY[i + 380] = out.topEdgeY[20];
  }
  for (int i = 0; i <= 400; ++i) {
    if (i <= 20 || i >= 380) {
      out.topTabEdgeX[i] = out.topEdgeX[i];
      out.topTabEdgeY[i] = out.topEdgeY[20] + tabT;
    } else {
      computeNormalOffsetPoint(scratch, 0, out.topEdgeX[i - 1], out.topEdgeX[i],
                               out.topEdgeX[i + 1], out.topEdgeY[i - 1], out.topEdgeY[i],
                               out.topEdgeY[i + 1], tabT);
      out.topTabEdgeX[i] = scratch.offsetPointX;
      out.topTabEdgeY[i] = scratch.offsetPointY;
    }
  }
  // The bottom edge: straight, or the cut curve mirrored about y = b.
  const double twoB = static_cast<float>(2 * b);
  for (int i = 0; i <= 400; ++i) {
    out.bottomEdgeX[i] = out.topEdgeX[i];
    out.bottomEdgeY[i] = edge ? b : twoB - out.topEdgeY[i];
  }
  for (int i = 0; i <= 400; ++i) {
    if (i <= 20 || i >= 380) {
      out.bottomTabEdgeX[i] = out.bottomEdgeX[i];
      out.bottomTabEdgeY[i] = out.bottomEdgeY[20] - b;
    } else {
      computeNormalOffsetPoint(scratch, 1, out.bottomEdgeX[i - 1], out.bottomEdgeX[i],
                               out.bottomEdgeX[i + 1], out.bottomEdgeY[i - 1],
                               out.bottomEdgeY[i], out.bottomEdgeY[i + 1], b);
      out.bottomTabEdgeX[i] = scratch.offsetPointX;
      out.bottomTabEdgeY[i] = scratch.offsetPointY;
    }
  }
  takeOutPatternTabLoops(out);
  seamHeight = out.topEdgeY[20] - out.bottomEdgeY[20];
  middleHeight = out.topEdgeY[200] - out.bottomEdgeY[200];

  // The lowest point of the bottom tab outline lies at 0, 90, 180 or 270 degrees.
  double m = out.bottomTabEdgeY[20];
  for (int i : {110, 200, 290})
    if (out.bottomTabEdgeY[i] < m) m = out.bottomTabEdgeY[i];
  for (int i = 0; i <= 400; ++i) {
    out.topEdgeX[i] *= k;
    out.topTabEdgeX[i] *= k;
    out.bottomEdgeX[i] *= k;
    out.bottomTabEdgeX[i] *= k;
    out.topEdgeY[i] = (out.topEdgeY[i] - m) * k;
    out.topTabEdgeY[i] = (out.topTabEdgeY[i] - m) * k;
    out.bottomEdgeY[i] = (out.bottomEdgeY[i] - m) * k;
    out.bottomTabEdgeY[i] = (out.bottomTabEdgeY[i] - m) * k;
  }
  const double y0 = m * k;
  double y1 = y0;
  for (double y : out.topTabEdgeY)
    if (y > y1) y1 = y;

  fillLine(out.lineTabLeftX, out.lineTabLeftY, 0, out.bottomTabEdgeY[0], 0,
               out.topTabEdgeY[0]);
  fillLine(out.lineTabRightX, out.lineTabRightY, out.bottomTabEdgeX[400],
               out.bottomTabEdgeY[400], out.bottomTabEdgeX[400], out.topTabEdgeY[400]);

  const double seamX = out.topEdgeX[20];
  const double seamRightX = out.bottomTabEdgeX[380];
  // The middle line marks the 180° generator on the cut curve itself.
  const double middleX = out.topEdgeX[200];
  const double mark1X = out.topEdgeX[110];
  const double mark2X = out.topEdgeX[290];

  // The grid is measured over the outline built so far: the tab outlines and tab-end
  // lines, which are final now.
  double gridTop = 0;
  bool longLines = false;
  if (options.longLines && gridHeight) {
    gridTop = gridHeight(out);
    longLines = std::isfinite(gridTop);
  }
  if (longLines) {
    fillLine(out.lineSeamLeftX, out.lineSeamLeftY, seamX, 0, seamX, gridTop);
    fillLine(out.lineSeamRightX, out.lineSeamRightY, seamRightX, 0, seamRightX, gridTop);
    fillLine(out.lineMiddleX, out.lineMiddleY, middleX, 0, middleX, gridTop);
    fillLine(out.lineMark1X, out.lineMark1Y, mark1X, 0, mark1X, gridTop);
    fillLine(out.lineMark2X, out.lineMark2Y, mark2X, 0, mark2X, gridTop);
  } else {
    // On the seam from tab line to tab line (a loop taken out may have moved point 20).
    double x, bottomY, topY;
    lineEndOnTabLine(out.topEdgeX[20], out.topEdgeY[20], out.bottomEdgeX[20],
                     out.bottomEdgeY[20], out.bottomTabEdgeX, out.bottomTabEdgeY, 20, x, bottomY);
    lineEndOnTabLine(out.bottomEdgeX[20], out.bottomEdgeY[20], out.topEdgeX[20],
                     out.topEdgeY[20], out.topTabEdgeX, out.topTabEdgeY, 20, x, topY);
    fillLine(out.lineSeamLeftX, out.lineSeamLeftY, seamX, bottomY, seamX, topY);
    fillLine(out.lineSeamRightX, out.lineSeamRightY, seamRightX, y0, seamRightX, y1);
    fillLine(out.lineMiddleX, out.lineMiddleY, middleX, y0, middleX, y1);
    fillLine(out.lineMark1X, out.lineMark1Y, mark1X, y0, mark1X, y1);
    fillLine(out.lineMark2X, out.lineMark2Y, mark2X, y0, mark2X, y1);
  }
  return longLines;
}

}  // namespace durazid
