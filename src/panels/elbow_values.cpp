/*
 * Pure arithmetic of the elbow panel: bend radii, segment heights, ellipse axes, the length for a
 * typed radius, and the turn solvers. cutTrig's guarded sine and tangent feed both elbowBendRadii
 * and its inverse elbowLengthFromRadius. For a cut angle strictly between 0° and 90°, a length
 * found for a radius therefore gives that radius back, unless the length was clamped to 1..5000.
 * Each solver copies the current turn, sets the typed value and derives one other value.
 */
#include "panels/elbow_values.h"

#include <cfloat>
#include <cmath>

#include "model/numbers.h"

namespace durazid {

namespace {


// Degrees to radians without overflowing first for a huge angle.
double radians(double degrees, double pi) { return degrees / 180 * pi; }

struct CutTrig {
  double s, t, c;  // guarded sin and tan, plain cos, of |cut angle|
};

CutTrig cutTrig(double cutAngle, double pi) {
  const double g = std::fabs(radians(cutAngle, pi));
  const double s = std::sin(g), t = std::tan(g);
  // Example: a cut angle of 0 gives s = t = 0.001 and c = 1. Between 90° and 180° only the tangent
  // is guarded.
  return {s > 0 ? s : 0.001, t > 0 ? t : 0.001, std::cos(g)};
}

}  // namespace

BendRadii elbowBendRadii(double l, double d, double cutAngle, double pi) {
  const auto [s, t, c] = cutTrig(cutAngle, pi);
  BendRadii r;
  // Example: l = 100 and d = 50 at 45° give l / s = 141.42. The radii are then inner 30.18, middle
  // 60.36 and outer 90.53, with tolerances 5.18, 10.36 and 15.53.
  r.inner.radius = withinDoubleRange((c + 1) * (l / s - d / c) / 4);
  r.inner.tolerance = withinDoubleRange(std::fabs((1 / c - 1) * (l / t - d) / 4));
  r.middle.radius = withinDoubleRange((c + 1) * (l / s) / 4);
  r.middle.tolerance = withinDoubleRange(std::fabs((1 - c) * (l / s) / 4));
  r.outer.radius = withinDoubleRange((c + 1) * (l / s + d / c) / 4);
  r.outer.tolerance = withinDoubleRange(std::fabs((1 / c - 1) * (l / t + d) / 4));
  return r;
}

ElbowDerived elbowDerived(double o, double d, double l, double cutAngle, bool edgeSegment,
                          double pi) {
  ElbowDerived e;
  const double g = radians(cutAngle, pi);
  const double r = o / 2 / pi;
  e.cutRise = withinDoubleRange(std::tan(g) * r);
  // A middle segment is cut at both ends, so its rise doubles. Example: o = 100π (r = 50) at 45°
  // gives a rise of 50. With l = 200, an edge segment shows 150 and 250, a middle one 100 and 300,
  // and p2 = 141.42.
  const double rise = edgeSegment ? e.cutRise : withinDoubleRange(2 * e.cutRise);
  e.lowHeight = withinDoubleRange(l - rise);
  e.highHeight = withinDoubleRange(l + rise);
  e.axisMinor = withinDoubleRange(2 * r);
  e.axisMajor = withinDoubleRange(2 * r / std::cos(g));
  e.radii = elbowBendRadii(l, d, cutAngle, pi);
  return e;
}

std::optional<double> elbowLengthFromRadius(BendRadiusKind kind, double radius, double d,
                                            double cutAngle, double pi) {
  const auto [s, t, c] = cutTrig(cutAngle, pi);
  // At 180 degrees (or an odd multiple) every length gives the same radius.
  if (!(c + 1 > 0)) return std::nullopt;
  // This inverts the middle radius formula, and the inner and outer cases add or subtract t·d.
  // Example at 45°: 60.36 gives l = 100, and an inner 30.18 gives 50 + 50 = 100.
  double l = s * 4 * radius / (c + 1);
  if (kind == BendRadiusKind::Inner) l += t * d;
  if (kind == BendRadiusKind::Outer) l -= t * d;
  // A NaN radius or diameter ends here with no length, while infinities are clamped below.
  if (std::isnan(l)) return std::nullopt;
  if (l < 1) l = 1;
  if (l > 5000) l = 5000;
  return l;
}

std::string bendToleranceText(double tolerance) {
  return "+/- " + (tolerance > 99.9 ? format0(tolerance) : format1(tolerance));
}

ElbowTurnSolved solveFromCutAngle(ElbowTurn current, double cutAngle) {
  ElbowTurnSolved out{current};
  out.turn.cutAngle = cutAngle;
  if (out.turn.segmentCount < 2) {
    out.turn.segmentCount = 2;
    out.segmentCountRaised = true;
  }
  // Example: a cut of 15° with four segments gives a turn of 15 × 6 = 90°.
  out.turn.turnAngle = withinDoubleRange(cutAngle * (2 * out.turn.segmentCount - 2));
  return out;
}

ElbowTurnSolved solveFromTurn(ElbowTurn current, double turnAngle) {
  ElbowTurnSolved out{current};
  out.turn.turnAngle = turnAngle;
  if (out.turn.segmentCount < 2) {
    out.turn.segmentCount = 2;
    out.segmentCountRaised = true;
  }
  // The divisor is at least 2 (infinite for an absurd count, giving 0).
  out.turn.cutAngle = withinDoubleRange(turnAngle / (2 * out.turn.segmentCount - 2));
  out.cutAngleDerived = true;
  return out;
}

ElbowTurnSolved solveFromSegmentCount(ElbowTurn current, double segmentCount) {
  ElbowTurnSolved out{current};
  out.turn.segmentCount = segmentCount;
  if (segmentCount >= 2) {
    // Example: a turn of 90° with three segments gives 22.5°. A count below 2, NaN included,
    // leaves the cut angle and the flag unchanged.
    out.turn.cutAngle = withinDoubleRange(current.turnAngle / (2 * segmentCount - 2));
    out.cutAngleDerived = true;
  }
  return out;
}

}  // namespace durazid
