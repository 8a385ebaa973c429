#include "panels/elbow_panel.h"

#include <array>
#include <string>

#include "geometry/box_write.h"
#include "model/numbers.h"
#include "panels/elbow_values.h"

namespace durazid {

namespace {

double boxValue(const platform::Form& f, const char* box) {
  std::string text = f.text(box);
  return parseDecimalComma(text);
}

ElbowTurn storedTurn(const ElbowParameters& e) {
  return {e.elbowTurnAngle, e.elbowSegmentCount, e.elbowCutAngle};
}

// Stores the solved turn, rewrites the boxes it names, then the comment.
void applyTurn(platform::Form& f, MainState& s, const ElbowTurnSolved& solved, bool showTurn) {
  ElbowParameters& e = s.elbow;
  e.elbowTurnAngle = solved.turn.turnAngle;
  e.elbowSegmentCount = solved.turn.segmentCount;
  e.elbowCutAngle = solved.turn.cutAngle;
  if (solved.segmentCountRaised) f.setText("segmenti2", format0(e.elbowSegmentCount));
  if (showTurn) f.setText("zasukKolena2", format1(e.elbowTurnAngle));
  if (solved.cutAngleDerived) f.setText("gama2", format1(e.elbowCutAngle));
  showElbowComment(f, s);
}

void cutAngleKeyUp(platform::Form& f, MainState& s) {
  applyTurn(f, s, solveFromCutAngle(storedTurn(s.elbow), boxValue(f, "gama2")), true);
}

void turnKeyUp(platform::Form& f, MainState& s) {
  applyTurn(f, s, solveFromTurn(storedTurn(s.elbow), boxValue(f, "zasukKolena2")), false);
}

void segmentCountKeyUp(platform::Form& f, MainState& s) {
  // The turn is what a new count keeps; it is shown again as it stands.
  applyTurn(f, s, solveFromSegmentCount(storedTurn(s.elbow), boxValue(f, "segmenti2")), true);
}

struct RadiusRow {
  BendRadiusKind kind;
  const char* box;
  const char* toleranceLabel;
  double ElbowParameters::*member;
  BendRadius BendRadii::*value;
};

constexpr std::array<RadiusRow, 3> kRadiusRows{{
    {BendRadiusKind::Inner, "r_n2", "dr_n2", &ElbowParameters::elbowInnerRadius, &BendRadii::inner},
    {BendRadiusKind::Middle, "r_s2", "dr_s2", &ElbowParameters::elbowMiddleRadius,
     &BendRadii::middle},
    {BendRadiusKind::Outer, "r_z2", "dr_z2", &ElbowParameters::elbowOuterRadius, &BendRadii::outer},
}};

// All but the typed radius, then the three tolerances.
void showOtherRadii(platform::Form& f, ElbowParameters& e, const BendRadii& radii,
                    const RadiusRow& typed) {
  for (const RadiusRow& row : kRadiusRows) {
    if (&row == &typed) continue;
    e.*row.member = (radii.*row.value).radius;
    f.setText(row.box, format1(e.*row.member));
  }
  for (const RadiusRow& row : kRadiusRows)
    f.setText(row.toleranceLabel, bendToleranceText((radii.*row.value).tolerance));
}

// The segment length from the typed radius, and the other two radii from that length.
// The heights keep their texts until the next comment.
template <std::size_t Row>
void radiusKeyUp(platform::Form& f, MainState& s) {
  const RadiusRow& row = kRadiusRows[Row];
  ElbowParameters& e = s.elbow;
  const double radius = boxValue(f, row.box);
  e.*row.member = radius;
  // The stored diameter and cut angle, not the one decimal that `d2` and `gama2` show
  // (`d2` shows o / pi rounded after an edit of `o2`).
  const auto length = elbowLengthFromRadius(row.kind, radius, e.elbowDiameter, e.elbowCutAngle, s.pi);
  if (!length) return;  // no length gives this radius: everything else stays
  e.elbowSegmentLength = *length;
  f.setText("l2", format1(e.elbowSegmentLength));
  showOtherRadii(f, e,
                 elbowBendRadii(e.elbowSegmentLength, e.elbowDiameter, e.elbowCutAngle, s.pi), row);
}

constexpr std::array<ElbowSolver, 6> kSolvers{{
    {"gama2", cutAngleKeyUp},
    {"zasukKolena2", turnKeyUp},
    {"segmenti2", segmentCountKeyUp},
    {"r_n2", radiusKeyUp<0>},
    {"r_s2", radiusKeyUp<1>},
    {"r_z2", radiusKeyUp<2>},
}};

}  // namespace

void showElbowComment(platform::Form& f, MainState& s) {
  ElbowParameters& e = s.elbow;
  f.setText("komentar", "");
  f.setText("Label74", kHeightCaption);
  const ElbowDerived v = elbowDerived(e.elbowCircumference, e.elbowDiameter, e.elbowSegmentLength,
                                      e.elbowCutAngle, e.elbowEdgeSegment == 1, s.pi);
  s.scratch.cutRise = v.cutRise;
  f.setText("ll1", "l1= " + format1(v.lowHeight) + " mm");
  f.setText("ll2", "l2= " + format1(v.highHeight) + " mm");
  f.setText("p21", "p1= " + format1(v.axisMinor) + " mm");
  f.setText("p22", "p2= " + format1(v.axisMajor) + " mm");
  for (const RadiusRow& row : kRadiusRows) {
    const BendRadius& r = v.radii.*row.value;
    e.*row.member = r.radius;
    f.setText(row.box, format1(r.radius));
    f.setText(row.toleranceLabel, bendToleranceText(r.tolerance));
  }
}

std::span<const ElbowSolver> elbowSolvers() { return kSolvers; }

}  // namespace durazid
