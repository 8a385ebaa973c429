#include <cmath>
#include <cstdint>

#include "geometry/elbow.h"
#include "geometry/geometry_routines.h"

namespace durazid {

void developElbowHole(const ElbowParameters& p, const ElbowOptions& options,
                      double tabInnerSetting, double pi, DevelopmentScratch& scratch,
                      PatternOutline& out) {
  constexpr double k = kTwipsPerMm;
  const double gamma = p.elbowCutAngle * pi / 180;
  const double R = p.elbowCircumference / 2 / pi;
  const double cosG = std::cos(gamma);

  // The true shape of the cut: R across, R / cos γ along the pipe; point 0 lowest, the
  // points counter-clockwise.
  for (int i = 0; i <= 360; ++i) {
    const double theta = i * pi / 180;
    out.topEdgeX[i] = R * std::sin(theta);
    out.topEdgeY[i] = -R * std::cos(theta) / cosG;
  }
  double minX = out.topEdgeX[0], minY = out.topEdgeY[0];
  for (int i = 0; i <= 360; ++i) {
    if (out.topEdgeX[i] < minX) minX = out.topEdgeX[i];
    if (out.topEdgeY[i] < minY) minY = out.topEdgeY[i];
  }
  const double shiftX = minX - p.elbowHoleShiftX;
  const double shiftY = minY - static_cast<double>(p.elbowHoleShiftY);
  for (int i = 0; i <= 360; ++i) {
    out.topEdgeX[i] = (out.topEdgeX[i] - shiftX) * k;
    out.topEdgeY[i] = (out.topEdgeY[i] - shiftY) * k;
  }
  for (int i = 361; i <= 400; ++i) {
    out.topEdgeX[i] = out.topEdgeX[360];
    out.topEdgeY[i] = out.topEdgeY[360];
  }

  // The inner tab: passing the following point as the previous one puts the routine's
  // right-hand side inside the counter-clockwise ellipse.
  fillInnerTab(out, scratch, 0, 360, tabInnerSetting, true, options.tabs);
  for (int i = 361; i <= 400; ++i) {
    out.topTabEdgeX[i] = out.topTabEdgeX[360];
    out.topTabEdgeY[i] = out.topTabEdgeY[360];
  }

  const double x0 = out.topEdgeX[0], y0 = out.topEdgeY[0];
  for (int i = 0; i <= 400; ++i) {
    out.bottomEdgeX[i] = out.bottomTabEdgeX[i] = x0;
    out.bottomEdgeY[i] = out.bottomTabEdgeY[i] = y0;
  }
  // The axes: across at the height of the side points, along from top to bottom.
  for (int i = 0; i < PatternOutline::kLinePoints; ++i) {
    out.lineSeamLeftX[i] = out.topEdgeX[90] + i * (out.topEdgeX[270] - out.topEdgeX[90]) / 30;
    out.lineSeamLeftY[i] = out.topEdgeY[90];
    out.lineTabLeftX[i] = out.lineSeamLeftX[i];
    out.lineTabLeftY[i] = out.lineSeamLeftY[i];
    out.lineSeamRightX[i] = out.lineTabRightX[i] = x0;
    out.lineSeamRightY[i] = out.lineTabRightY[i] = y0;
  }
  const double yTop = out.topEdgeY[180];
  for (int i = 0; i < PatternOutline::kMiddlePoints; ++i) {
    out.lineMiddleX[i] = x0;
    out.lineMiddleY[i] = yTop - i * (yTop - y0) / 50;
  }
}

}  // namespace durazid
