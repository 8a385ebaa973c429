#pragma once
// The elbow's derived values and the arithmetic of its solvers, free of any control:
// the heights of a developed segment, the axes of the cut ellipse, the three bend
// radii with their tolerances, the segment length that gives a bend radius, and the
// turn = cut angle x (2n - 2) rule of the turn boxes. Angles are degrees, lengths mm.
// Every result is finite for any finite input.

#include <optional>
#include <string>

namespace durazid {

struct BendRadius {
  double radius = 0;
  double tolerance = 0;  // the radius lies within radius +/- tolerance
};

struct BendRadii {
  BendRadius inner;   // at the inside of the bend (`r_n2`)
  BendRadius middle;  // at the pipe axis (`r_s2`)
  BendRadius outer;   // at the outside of the bend (`r_z2`)
};

enum class BendRadiusKind { Inner, Middle, Outer };

// The bend radii of an elbow of segment length l and pipe diameter d whose segment
// ends are cut at cutAngle (its sign does not matter). sin and tan that are not
// positive count as 0.001, so a straight pipe gets very large, finite radii.
BendRadii elbowBendRadii(double length, double diameter, double cutAngle, double pi);

struct ElbowDerived {
  double cutRise = 0;     // rise of one cut across the pipe, r tan(cutAngle), signed
  double lowHeight = 0;   // "l1": the developed segment's height on the low side of the cut
  double highHeight = 0;  // "l2": the same on the high side
  double axisMinor = 0;   // "p1": the cut ellipse's axis across the pipe, 2r
  double axisMajor = 0;   // "p2": its axis along the cut, 2r / cos(cutAngle)
  BendRadii radii;
};

// What the elbow comment shows for pipe circumference o and diameter d, segment length
// l, cut angle (signed) and the developed segment: an edge segment has one cut end, a
// middle segment two.
ElbowDerived elbowDerived(double circumference, double diameter, double length, double cutAngle,
                          bool edgeSegment, double pi);

// The segment length that gives `radius` as the bend radius of the kind, kept within
// 1..5000 mm; none where no length gives it (a cut angle of 180 degrees, where
// 1 + cos vanishes).
std::optional<double> elbowLengthFromRadius(BendRadiusKind kind, double radius, double diameter,
                                            double cutAngle, double pi);

// "+/- " and the tolerance, without decimals above 99.9, else with one.
std::string bendToleranceText(double tolerance);

// The three values the turn boxes keep in step: turn = cutAngle x (2 segmentCount - 2).
struct ElbowTurn {
  double turnAngle = 0;
  double segmentCount = 0;
  double cutAngle = 0;
};

// What one turn box does with its typed value; the flags say which other boxes to
// rewrite.
struct ElbowTurnSolved {
  ElbowTurn turn;
  bool segmentCountRaised = false;  // a count below 2 was raised to 2: show it
  bool cutAngleDerived = false;     // the cut angle follows from the turn: show it
};

// `gama2`: a count below 2 becomes 2, the turn follows the typed cut angle.
ElbowTurnSolved solveFromCutAngle(ElbowTurn current, double cutAngle);
// `zasukKolena2`: a count below 2 becomes 2, the cut angle follows the typed turn.
ElbowTurnSolved solveFromTurn(ElbowTurn current, double turnAngle);
// `segmenti2`: the count is kept as typed; from 2 on the cut angle follows the turn,
// below 2 it stays.
ElbowTurnSolved solveFromSegmentCount(ElbowTurn current, double segmentCount);

}  // namespace durazid
