#include <cmath>

#include "geometry/cone_toolkit.h"
#include "geometry/elbow.h"
#include "geometry/geometry_routines.h"

namespace durazid {

void developElbowHole(const ElbowParameters& p, const ElbowOptions& options,
                      double tabInnerSetting, double pi, DevelopmentScratch& scratch,
                      PatternOutline& out) {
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
  // The box starts at the shifts. Passing the following point as the previous one puts
  // the inner tab on the right-hand side, inside the counter-clockwise ellipse.
  const HoleExtent e = holeExtent(out);
  HoleFinish f;
  f.originX = e.minX - p.elbowHoleShiftX;
  f.originY = e.minY - static_cast<double>(p.elbowHoleShiftY);
  f.innerTab = options.tabs;
  f.tabInnerSetting = tabInnerSetting;
  f.reversedNeighbours = true;
  finishHole(out, scratch, f);
}

}  // namespace durazid
