#pragma once
// Pieces shared by the cone types (reducer, truncated cone, notched cone, branch with
// reducer): the frustum unrolled about its apex, its arcs with tab strips, the lines
// between the tab outlines, the move onto the sheet axes, and the finishing of a hole
// (which the elbow's ellipse uses too).
//
// A sector is laid out in millimetres with the apex at the origin; a point at signed
// radius R and angle φ (from the y axis) is (R sin φ, R cos φ). Radii and the sector
// angle carry the sign of Δ = o2 − o1: positive when the o2 end is the wider one (apex
// below the arcs), negative when it is the narrower one; the same formulas then give the
// sector turned a half turn about the apex. Either way the edge index runs left to right,
// the seam (index 20) is at the left and the o2 end is the top edge. Never take abs() of
// a radius: the signs are what turn the sector over.
//
// Pattern plan (outline indices): fill the edges in mm (fillArc for arcs, a cut curve at
// 20..380 plus fillSeamStrips for the tab strips at the seam radius), the tab outlines
// (fillArc at the tab radius, or offsetCurveInterior plus fillSeamStrips), the loops taken
// out of the finished tab outlines (takeOutPatternTabLoops), then placePattern, then
// fillPatternLines (and the type's mark lines with fillLine).
// Hole plan: compute topEdge 0..360 in mm, holeExtent, then finishHole.

#include <array>
#include <cstddef>

#include "geometry/geometry_routines.h"
#include "geometry/pattern_outline.h"

namespace durazid {

struct ConeSector {
  double delta = 0;    // Δ = o2 − o1, mm; the caller keeps it away from 0
  double slant = 0;    // s, the mantle length between the two circles
  double angle = 0;    // θ = Δ / s, radians, signed
  double radius1 = 0;  // o1·s/Δ: signed distance along the mantle, apex to the o1 circle
  double radius2 = 0;  // o2·s/Δ
  double height1 = 0;  // axial distance, apex to the o1 plane (≥ 0): √(radius1² − r1²)
  double height2 = 0;  // the same for o2
};

// The sector of the frustum between circumferences o1 and o2 at axial distance l.
// The heights are computed as |o|·l/|Δ|, equal to √(R² − r²) without its cancellation.
ConeSector coneSector(double o1, double o2, double l, double pi);

// The radial shift that lengthens every arc of the sector by `stretch` mm: stretch·s/Δ.
double stretchRadius(double stretch, const ConeSector& sector);

// A radius that has crossed the apex (a sign other than Δ's) is set to the apex, 0.
double clampAtApex(double radius, double delta);

// Before a radius or its tab radius divides: when radius == 0 or radius + tabOffset == 0,
// radius += 0.001. tabOffset is +top tab width for a top edge, −bottom tab width for a
// bottom edge (the tab lies outward: away from the apex on top for Δ > 0, and so on).
void nudgeOffApex(double& radius, double tabOffset);

// The radius of a tab outline, radius + tabOffset; when the tab width would carry it
// through the apex (its sign no longer Δ's, or 0) it becomes 0.001 with Δ's sign. A tab
// offset of 0 gives the radius itself.
double tabRadius(double radius, double tabOffset, double delta);

// The angle of edge index i (0..400) on an arc of signed radius R in a sector of angle
// θ: (i − 200)·θ/360 inside 20..380; on the tab strips the arc goes on past the seam by
// (20 − i)/20·arcSin(tabWidthLeft/R) (left) or (i − 380)/20·arcSin(tabWidthRight/R)
// (right), so its last point lies the tab width from the seam line. arcSin clamps the
// ratio: a tab wider than R gives a quarter turn. Points 20 and 380 are exactly ∓θ/2; a
// zero tab width gives no extension, even at R = 0.
double arcAngle(int i, double radius, double angle, const TabWidths& tabs, double pi);

// Points from..to (inclusive) of an arc of signed radius R, at arcAngle, in mm.
void fillArc(PatternOutline::Edge& x, PatternOutline::Edge& y, int from, int to,
             double radius, double angle, const TabWidths& tabs, double pi);

// The two tab strips of an edge whose seam point has radius R: points 0..20 and 380..400
// by fillArc (point 20 and 380 are rewritten at R).
void fillSeamStrips(PatternOutline::Edge& x, PatternOutline::Edge& y, double radius,
                    double angle, const TabWidths& tabs, double pi);

// Points 21..379 of a tab outline: each point of the curve (x, y) moved by `distance`
// perpendicular to the chord of its neighbours, side 0 (left of increasing index, the
// top tab of a sector) or side 1 (right, the bottom tab), by computeNormalOffsetPoint.
void offsetCurveInterior(DevelopmentScratch& scratch, const PatternOutline::Edge& x,
                         const PatternOutline::Edge& y, PatternOutline::Edge& outX,
                         PatternOutline::Edge& outY, int side, double distance);

struct PlacedMinimum {
  double x = 0;  // mm, before the move
  double y = 0;
};

// Moves and scales a pattern onto the sheet axes: minX and minY are the least x and y
// over all 401 points of topTabEdge and bottomTabEdge (the tab outlines only); every
// point of the four edges becomes ((x − minX)·56.7, (y − minY)·56.7). Returns the minima.
PlacedMinimum placePattern(PatternOutline& outline);

// A 31-point line from bottomTabEdge[index] to topTabEdge[index] (placed values).
void fillLineBetweenTabs(const PatternOutline& outline, PatternOutline::Line& xs,
                         PatternOutline::Line& ys, int index);

// After placePattern: lineTabLeft (index 0), lineSeamLeft (20), lineSeamRight (380) and
// lineTabRight (400) from the bottom tab outline to the top one (a seam line along its
// seam generator onto the tab lines, lineEndOnTabLine); lineMiddle (51 points)
// at x = topEdgeX[200] (the 180° generator on the edge itself), from where it meets the top
// tab outline down to where it meets the bottom one (lineEndOnTabLine; topTabEdgeY[200] and
// bottomTabEdgeY[200] when the tab points lie on it).
void fillPatternLines(PatternOutline& outline);

// ---- Holes: the outline in topEdge, one point per degree at 0..360 (360 closing on 0).

struct HoleExtent {
  double minX = 0, maxX = 0, minY = 0, maxY = 0;  // of topEdge points 0..360, mm
};
HoleExtent holeExtent(const PatternOutline& outline);

struct HoleFinish {
  // Subtracted (mm) before scaling: a hole whose box starts at the user's shift uses
  // originX = minX − shiftX, originY = minY − shiftY.
  double originX = 0;
  double originY = 0;
  bool innerTab = false;          // "Zavihki" (`Check3`)
  double tabInnerSetting = 0;     // mm, handed to computeInnerTabPoint
  // The tab side: computeInnerTabPoint lays the tab on the right of previous → next.
  // An outline drawn the other way round (mirrored) passes its neighbours reversed.
  bool reversedNeighbours = false;
};

// Finishes a hole whose points 0..360 are in topEdge in mm:
//   1. every point 0..360 becomes ((x − originX)·56.7, (y − originY)·56.7); 361..400
//      repeat point 360;
//   2. topTabEdge: with innerTab, computeInnerTabPoint at point 0 (first, neighbours 359
//      and 1) and 1..359 (neighbours i − 1, i + 1), point 360 a copy of point 0, then its
//      loops taken out (fillInnerTab); without it a copy of topEdge; 361..400 repeat
//      point 360;
//   3. bottomEdge and bottomTabEdge: point 0 everywhere;
//   4. lineSeamLeft: the horizontal axis from point 90 towards point 270, at point 90's
//      y; lineTabLeft a copy; lineSeamRight and lineTabRight: point 0 everywhere;
//   5. lineMiddle: the vertical axis at point 0's x, from point 180's y to point 0's y.
// Marks are not touched. A type with its own frame or reference line overwrites
// bottomEdge, bottomTabEdge, lineSeamLeft and lineTabLeft afterwards.
void finishHole(PatternOutline& outline, DevelopmentScratch& scratch, const HoleFinish& f);

}  // namespace durazid
