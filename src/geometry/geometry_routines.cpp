#include "geometry/geometry_routines.h"

#include <utility>

#include <cmath>

namespace durazid {

namespace {

void clampUnit(double& x) {
  if (x > 1) x = 1;
  if (x < -1) x = -1;
}

double nonZero(double d) { return d == 0 ? 0.001 : d; }

}  // namespace

float arcSin(double& x, double pi) {
  clampUnit(x);
  if (x == 1) return static_cast<float>(pi / 2);
  if (x == -1) return static_cast<float>(-pi / 2);
  return static_cast<float>(std::atan(x / std::sqrt(1 - x * x)));
}

float arcCos(double& x, double pi) {
  clampUnit(x);
  if (x == 0) return static_cast<float>(pi / 2);
  return static_cast<float>(std::atan(std::sqrt(1 - x * x) / x));
}

void computeNormalOffsetPoint(DevelopmentScratch& scratch, std::int16_t side, double xPrev,
                              double x, double xNext, double yPrev, double y, double yNext,
                              double distance) {
  const double dx = nonZero(xNext - xPrev);
  const double dy = nonZero(yNext - yPrev);
  const double len = std::hypot(dx, dy);  // no underflow on tiny chords
  const double ox = distance * dy / len;
  const double oy = -distance * dx / len;
  if (side == 1) {
    scratch.offsetPointX = x + ox;
    scratch.offsetPointY = y + oy;
  } else {
    scratch.offsetPointX = x - ox;
    scratch.offsetPointY = y - oy;
  }
}

void computeInnerTabPoint(DevelopmentScratch& scratch, const PatternOutline& outline,
                          double tabInnerSettingMm, double first, std::int16_t index,
                          double xPrev, double x, double xNext, double yPrev, double y,
                          double yNext) {
  const double w = tabInnerSettingMm * kTwipsPerMm;
  const double dy = nonZero(yNext - yPrev);
  const double dx = nonZero(xNext - xPrev);
  const double len = std::hypot(dx, dy);  // no underflow on tiny chords
  double cx = x + w * dy / len;
  double cy = y - w * dx / len;
  if (first == 1) {
    scratch.offsetPointX = cx;
    scratch.offsetPointY = cy;
  }
  int lo = index - 30;
  int hi = index + 30;
  if (lo < 40) lo = 40;
  if (hi > 320) hi = 320;
  if (!(w > 0)) hi = lo - 1;  // no distance is below a width of 0
  const double w2 = w * w;
  for (int j = lo; j <= hi; ++j) {
    if (j == index) continue;
    const double ex = cx - outline.topEdgeX[j];
    const double ey = cy - outline.topEdgeY[j];
    if (ex * ex + ey * ey < w2) {
      cx = scratch.offsetPointX;
      cy = scratch.offsetPointY;
      break;
    }
  }
  scratch.offsetPointX = cx;
  scratch.offsetPointY = cy;
}

void fillInnerTab(PatternOutline& o, DevelopmentScratch& scratch, int first, int last,
                  double tabInnerSettingMm, bool reversedNeighbours, bool tabOn) {
  for (int i = first; i < last; ++i) {
    if (!tabOn) {
      o.topTabEdgeX[i] = o.topEdgeX[i];
      o.topTabEdgeY[i] = o.topEdgeY[i];
      continue;
    }
    int prev = i == first ? last - 1 : i - 1;
    int next = i + 1;
    if (reversedNeighbours) std::swap(prev, next);
    computeInnerTabPoint(scratch, o, tabInnerSettingMm, i == first ? 1 : 0,
                         static_cast<std::int16_t>(i), o.topEdgeX[prev], o.topEdgeX[i],
                         o.topEdgeX[next], o.topEdgeY[prev], o.topEdgeY[i], o.topEdgeY[next]);
    o.topTabEdgeX[i] = scratch.offsetPointX;
    o.topTabEdgeY[i] = scratch.offsetPointY;
  }
  const int from = tabOn ? first : last;
  o.topTabEdgeX[last] = tabOn ? o.topTabEdgeX[from] : o.topEdgeX[last];
  o.topTabEdgeY[last] = tabOn ? o.topTabEdgeY[from] : o.topEdgeY[last];
}

}  // namespace durazid
