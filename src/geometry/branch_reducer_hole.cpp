#include <cmath>

#include "geometry/branch_reducer.h"

namespace durazid {

namespace {

constexpr double kT = kTwipsPerMm;

}  // namespace

void developBranchReducerHole(const BranchReducerParameters& p,
                              const BranchReducerOptions& options, double tabInnerSetting,
                              double pi, DevelopmentScratch& scratch, PatternOutline& out) {
  const BranchReducerCone c = branchReducerCone(p, pi);
  // The hole is the same template in either orientation, so the tilt is not turned over.
  const double g = p.branchReducerSlope * pi / 180;
  const double R = c.R;
  const double H2 = c.sector.height2;
  const double circumference = 2 * pi * R;
  const double f = (circumference + p.branchReducerHoleStretch) / circumference;
  const double shx = p.branchReducerHoleShiftX;
  const double shy = p.branchReducerHoleShiftY;

  // Each meeting point: round the main pipe (x, stretched) and along its axis (y), from
  // the crossing of the two axes. φ = 0 on top, the first half on the right.
  for (int i = 0; i <= 180; ++i) {
    const double phi = i * pi / 180;
    const double t = branchReducerMeeting(c, g, phi);
    const double fromAxis = c.k * t;
    double u = fromAxis * std::sin(phi) / R;
    if (u > 1) u = 1;
    if (u < -1) u = -1;
    const double x = f * R * std::asin(u);
    const double y = (H2 - t) * std::sin(g) + fromAxis * std::cos(phi) * std::cos(g);
    out.topEdgeX[i] = x;
    out.topEdgeY[i] = y;
    out.topEdgeX[360 - i] = -x;
    out.topEdgeY[360 - i] = y;
  }

  HoleExtent e = holeExtent(out);
  if (options.frame) {
    if (options.centreInFrame) e.minX = -f * pi * R;  // θ = 0 in the middle of the frame
  } else {
    e.minX -= shx;
    e.maxX -= shx;
  }
  e.minY -= shy;
  e.maxY -= shy;

  HoleFinish finish;
  finish.originX = e.minX;
  finish.originY = e.minY;
  finish.innerTab = options.tabs;
  finish.tabInnerSetting = tabInnerSetting;
  finishHole(out, scratch, finish);

  if (options.frame) {
    // The whole developed circumference, from the hole's lowest to its highest point.
    const double W = circumference * f * kT;
    const double h = e.maxY - e.minY;
    for (int i = 0; i <= 400; ++i) {
      double x, y;
      if (i < 90) {
        x = 0;
        y = (shy + i * h / 89) * kT;
      } else if (i < 180) {
        x = f * (i - 90) * circumference * kT / 89;
        y = (shy + h) * kT;
      } else if (i < 270) {
        x = W;
        y = (shy + (269 - i) * h / 89) * kT;
      } else if (i <= 360) {
        x = f * (360 - i) * circumference * kT / 90;
        y = shy * kT;
      } else {
        x = out.bottomEdgeX[360];
        y = out.bottomEdgeY[360];
      }
      out.bottomEdgeX[i] = x;
      out.bottomEdgeY[i] = y;
    }
    out.bottomTabEdgeX = out.bottomEdgeX;
    out.bottomTabEdgeY = out.bottomEdgeY;
  }

  // The level of the crossing of the axes, across the frame or across the hole.
  for (int i = 0; i < PatternOutline::kLinePoints; ++i) {
    out.lineSeamLeftY[i] = -e.minY * kT;
    out.lineSeamLeftX[i] = options.frame ? f * i * circumference * kT / 30
                                         : shx * kT + i * (e.maxX - e.minX) * kT / 30;
  }
  out.lineTabLeftX = out.lineSeamLeftX;
  out.lineTabLeftY = out.lineSeamLeftY;
}

}  // namespace durazid
