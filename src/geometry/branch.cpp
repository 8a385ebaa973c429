/*
 * Develops a branch pipe meeting a main pipe into the fixed point arrays of PatternOutline, in
 * twips, either as the flat pattern of the branch or as the hole it cuts in the main pipe.
 * buildBranch copies the input's parameters and scratch, clamps them, sets the working angle
 * (negated when turned), fills the thirteen write-backs and then calls exactly one of
 * developBranch or developBranchHole. Both developers share one indexing: points 20..380 carry the
 * cut curve at one point per degree, and points 0..20 and 380..400 carry the tab strips or repeats
 * of the seam point. The straight guide lines are filled last, from the finished edges.
 */
#include "geometry/branch.h"

#include <algorithm>
#include <cmath>

#include "geometry/geometry_routines.h"

namespace durazid {

namespace {

// Millimetres to twips: every coordinate stored in the outline is multiplied by k, and the heights
// handed back are divided by it again.
constexpr double k = kTwipsPerMm;

// A vertical line at x from 0 up: the step is top/30, so point 30 lands exactly on top.
void lineUp(PatternOutline::Line& xs, PatternOutline::Line& ys, double x, double top) {
  for (int i = 0; i < PatternOutline::kLinePoints; ++i) {
    xs[i] = x;
    ys[i] = i * top / 30;
  }
}

}  // namespace

void clampBranchParameters(BranchParameters& p, double pi) {
  double& O = p.branchMainCircumference;
  clampTo(O, 0, 1000 * pi);
  // A main circumference of 0 would make R zero, and both developers divide by R when they compute
  // s.
  if (O <= 0) O = 0.01;

  double& o = p.branchCircumference;
  clampTo(o, 0, 1000 * pi);

  clampTo(p.branchLength, 10, 5000);

  // The offset limit uses the diameters of the circumferences just clamped.
  p.branchMainDiameter = O / pi;
  p.branchDiameter = o / pi;
  double& e = p.branchOffset;
  clampTo(e, -1000, 1000);
  // The offset is kept strictly inside half the summed diameters. Example: diameters 300 and 200
  // give half = 250, so an offset of 300 passes the ±1000 clamp and is then cut to 247.5.
  const double half = (p.branchMainDiameter + p.branchDiameter) / 2;
  if (e <= -half) e = -0.99 * half;
  if (e >= half) e = 0.99 * half;

  // ±89° keeps tan and 1/cos finite in both developers.
  clampTo(p.branchSlope, -89, 89);

  // A stretch shorter than the circumference would mirror the development.
  double& st = p.branchStretch;
  clampTo(st, -100, 100);
  // The developed width is o + st, so st may not go below −o. Example: o = 50 and st = −80 give st
  // = −50 and a width of 0.
  if (st < -o) st = -o + 0.0;
  p.branchStretchDiameter = st / pi;

  double& sh = p.branchHoleStretch;
  clampTo(sh, -100, 100);
  // The same floor for the hole's stretch, against the main circumference, which keeps kk in
  // developBranchHole at or above zero up to rounding.
  if (sh < -O) sh = -O;
  p.branchHoleStretchDiameter = sh / pi;

  clampTo(p.branchHoleShiftY, 0, 100);
  clampTo(p.branchHoleShiftX, 0, 100);
}

// Works only on copies held in r, so the input is never changed and the same input can be built
// again with the same result.
BranchResult buildBranch(const BranchInput& in, PatternOutline& outline) {
  BranchResult r;
  r.parameters = in.parameters;
  r.scratch = in.scratch;
  BranchParameters& p = r.parameters;
  const double pi = in.pi;

  clampBranchParameters(p, pi);
  // workAngle is a float, so the slope is rounded to float precision before either developer reads
  // it.
  r.scratch.workAngle = static_cast<float>(p.branchSlope);
  if (in.options.turned) r.scratch.workAngle = -r.scratch.workAngle;

  // Filled before developBranch may raise the length, so `l1` here still shows the clamped length;
  // lengthRaised tells the glue to write it once more.
  r.writeBacks = {{{"ooo1", p.branchMainCircumference},
                   {"ddd1", p.branchMainCircumference / pi},
                   {"o1", p.branchCircumference},
                   {"d1", p.branchCircumference / pi},
                   {"l1", p.branchLength},
                   {"zamik1", p.branchOffset},
                   {"gama1", p.branchSlope},
                   {"raztegx1", p.branchStretch},
                   {"dx1", p.branchStretch / pi},
                   {"raztegx11", p.branchHoleStretch},
                   {"dx11", p.branchHoleStretch / pi},
                   {"spodnji11", p.branchHoleShiftY},
                   {"levi11", p.branchHoleShiftX}}};

  r.holePanel = in.options.hole;
  if (in.options.hole) {
    // Hole mode sets no heights: heightLabels and lengthRaised stay false.
    developBranchHole(p, in.options, in.tabInnerSetting, pi, r.scratch, outline);
  } else {
    r.lengthRaised = developBranch(p, in.tabs, pi, r.scratch, outline, r.seamHeight,
                                   r.middleHeight);
    r.heightLabels = true;
  }
  return r;
}

bool developBranch(BranchParameters& p, const TabWidths& tabs, double pi,
                   DevelopmentScratch& scratch, PatternOutline& out, double& seamHeight,
                   double& middleHeight) {
  const double gamma = scratch.workAngle * pi / 180;
  const double o = p.branchCircumference;
  const double O = p.branchMainCircumference;
  const double e = p.branchOffset;
  const double st = p.branchStretch;
  const double r = o / 2 / pi;
  const double R = O / 2 / pi;
  const double tanG = std::tan(gamma);
  const double cosG = std::cos(gamma);

  // The rise of the cut over the branch radius, r·tanγ; it also feeds the least length below.
  scratch.cutRise = tanG * r;
  bool raised = false;
  // Example: circumferences 300 and 300 and γ = 45° give r = R ≈ 47.75, least ≈ 47.75 + 67.52 ≈
  // 115.3, so a length of 150 is kept and nothing is raised.
  const double least = std::fabs(scratch.cutRise) + R / cosG;
  if (p.branchLength < least) {
    p.branchLength = least;
    raised = true;
  }
  const double l = p.branchLength;

  const double tabL = tabs.tabWidthLeft;
  const double tabR = tabs.tabWidthRight;
  const double tabT = tabs.tabWidthTop;
  const double tabB = tabs.tabWidthBottom;

  // The cut curve, one point per degree around the branch.
  for (int i = 20; i <= 380; ++i) {
    const double phi = (i - 20) * pi / 180;
    // x runs from tabL across 360 steps of (st + o)/360, so the curve spans the developed width o
    // + st.
    out.topEdgeX[i] = (tabL + (i - 20) * (st + o) / 360) * k;
    // The sine of the angle on the main pipe at which the branch generator at phi meets it.
    const double s = (e + r * std::sin(phi)) / R;
    // Past the side of the main pipe the cut runs flat, at the side's height.
    const double side = std::sqrt(std::max(0.0, 1 - s * s));
    out.topEdgeY[i] = (tabB + l - r * std::cos(phi) * tanG - R * side / cosG) * k;
  }
  // Side tab strips at the seam's height.
  for (int i = 0; i <= 20; ++i) {
    // The left strip runs from x 0 to tabL, the right one from the curve's end over tabR, each in
    // 20 steps.
    out.topEdgeX[i] = i * tabL * k / 20;
    out.topEdgeX[i + 380] = out.topEdgeX[380] + i * tabR * k / 20;
    // Both strips take the height of point 20; point 380 is at phi = 360°, so it lies at that same
    // height.
    out.topEdgeY[i] = out.topEdgeY[20];
    out.topEdgeY[i + 380] = out.topEdgeY[20];
  }
  // The top tab.
  for (int i = 0; i <= 400; ++i) {
    // On the strips the top tab is flat, tabT above the seam height. Between them each curve point
    // is offset by tabT along its normal from its neighbours i−1 and i+1, which stay within
    // 20..380 for i in 21..379.
    if (i <= 20 || i >= 380) {
      out.topTabEdgeX[i] = out.topEdgeX[i];
      out.topTabEdgeY[i] = out.topEdgeY[20] + tabT * k;
    } else {
      computeNormalOffsetPoint(scratch, 0, out.topEdgeX[i - 1], out.topEdgeX[i],
                               out.topEdgeX[i + 1], out.topEdgeY[i - 1], out.topEdgeY[i],
                               out.topEdgeY[i + 1], tabT * k);
      out.topTabEdgeX[i] = scratch.offsetPointX;
      out.topTabEdgeY[i] = scratch.offsetPointY;
    }
  }
  // The bottom edge and its tab.
  for (int i = 0; i <= 400; ++i) {
    // The bottom edge is straight at height tabB, with its tab at 0, on the same x steps as the
    // top edge.
    if (i < 20)
      out.bottomEdgeX[i] = i * tabL * k / 20;
    else if (i <= 380)
      out.bottomEdgeX[i] = (tabL + (i - 20) * (st + o) / 360) * k;
    else
      out.bottomEdgeX[i] = out.bottomEdgeX[380] + (i - 380) * tabR * k / 20;
    out.bottomEdgeY[i] = tabB * k;
    out.bottomTabEdgeX[i] = out.bottomEdgeX[i];
    out.bottomTabEdgeY[i] = 0;
  }
  // The heights and guide lines below are read from the outline after this step.
  takeOutPatternTabLoops(out);

  // Heights in mm without tabs: at the seam (0°) and at point 200 (180°).
  seamHeight = (out.topEdgeY[20] - out.bottomEdgeY[20]) / k;
  middleHeight = (out.topEdgeY[200] - out.bottomEdgeY[200]) / k;

  // The seam lines stand on the seam up to the top tab line.
  auto seamTop = [&](int s) {
    double x, y;
    lineEndOnTabLine(out.bottomEdgeX[s], out.bottomEdgeY[s], out.topEdgeX[s], out.topEdgeY[s],
                     out.topTabEdgeX, out.topTabEdgeY, s, x, y);
    return y;
  };
  // Each line's top is given relative to the bottom tab edge, which is 0 in this mode.
  lineUp(out.lineSeamLeftX, out.lineSeamLeftY, tabL * k, seamTop(20) - out.bottomTabEdgeY[20]);
  lineUp(out.lineTabLeftX, out.lineTabLeftY, 0, out.topTabEdgeY[0] - out.bottomTabEdgeY[0]);
  lineUp(out.lineSeamRightX, out.lineSeamRightY, out.bottomTabEdgeX[380],
         seamTop(380) - out.bottomTabEdgeY[380]);
  lineUp(out.lineTabRightX, out.lineTabRightY, out.bottomTabEdgeX[400],
         out.topTabEdgeY[400] - out.bottomTabEdgeY[400]);
  // The middle line marks the 180° generator, on the cut curve itself (the tab outline
  // is offset sideways where the curve slopes), up to where it meets the top tab line.
  const double middleTop = seamTop(200) - out.bottomTabEdgeY[200];
  for (int i = 0; i < PatternOutline::kMiddlePoints; ++i) {
    out.lineMiddleX[i] = out.topEdgeX[200];
    out.lineMiddleY[i] = i * middleTop / 50;
  }
  return raised;
}

void developBranchHole(const BranchParameters& p, const BranchOptions& options,
                       double tabInnerSetting, double pi, DevelopmentScratch& scratch,
                       PatternOutline& out) {
  const double gamma = scratch.workAngle * pi / 180;
  const double r = p.branchCircumference / 2 / pi;
  const double R = p.branchMainCircumference / 2 / pi;
  const double e = p.branchOffset;
  const double shx = p.branchHoleShiftX;
  const double shy = p.branchHoleShiftY;
  // Scales arc length around the main pipe by (circumference + hole stretch)/circumference.
  // Example: a circumference of 300 with a stretch of −30 gives 0.9.
  double kk = (2 * pi * R + p.branchHoleStretch) / (2 * pi * R);
  if (kk < 0) kk = 0;  // rounding at the least stretch
  const double cosG = std::cos(gamma);
  const double tanG = std::tan(gamma);

  // The intersection curve on the main pipe: arc length around it, position along it.
  for (int i = 20; i <= 380; ++i) {
    const double phi = (i - 20) * pi / 180;
    // s is clamped here, where developBranch clamps only the root.
    double s = (e + r * std::sin(phi)) / R;
    if (s > 1) s = 1;
    if (s < -1) s = -1;
    double theta;
    // atan(s/√(1−s²)) gives asin(s); at |s| = 1 the division is avoided and θ is ±π/2.
    if (1 - s * s != 0)
      theta = std::atan(s / std::sqrt(1 - s * s));
    else
      theta = s > 0 ? pi / 2 : -pi / 2;
    // x is the stretched arc length −kk·R·θ; y is the position along the main pipe.
    out.topEdgeX[i] = -kk * R * theta;
    out.topEdgeY[i] = -r * std::cos(phi) / cosG - R * std::cos(theta) * tanG;
  }
  // The bounding box is taken over the curve points 20..380 only.
  double minX = out.topEdgeX[20], maxX = minX;
  double minY = out.topEdgeY[20], maxY = minY;
  for (int i = 20; i <= 380; ++i) {
    if (out.topEdgeX[i] < minX) minX = out.topEdgeX[i];
    if (out.topEdgeX[i] > maxX) maxX = out.topEdgeX[i];
    if (out.topEdgeY[i] < minY) minY = out.topEdgeY[i];
    if (out.topEdgeY[i] > maxY) maxY = out.topEdgeY[i];
  }
  // With no strips in hole mode, points 0..20 and 380..400 all repeat point 20.
  for (int i = 0; i <= 20; ++i) {
    out.topEdgeX[i] = out.topEdgeX[i + 380] = out.topEdgeX[20];
    out.topEdgeY[i] = out.topEdgeY[i + 380] = out.topEdgeY[20];
  }

  if (options.frame) {
    // After this, x = kk·R·(π − θ), so θ = 0 lands at kk·π·R, half the frame width W.
    if (options.centreInFrame) minX = -kk * pi * R;  // θ = 0 in the middle of the frame
  } else {
    // Lowering the minimum moves the hole right by shx once minX is subtracted; with a frame the X
    // shift is not applied to the curve.
    minX -= shx;
    maxX -= shx;
  }
  minY -= shy;
  maxY -= shy;

  // All 401 points are shifted to the box origin and converted to twips.
  for (int i = 0; i <= 400; ++i) {
    out.topEdgeX[i] = (out.topEdgeX[i] - minX) * k;
    out.topEdgeY[i] = (out.topEdgeY[i] - minY) * k;
  }

  // The inner tab; at i = 20 the curve's last point before the seam is the previous one.
  fillInnerTab(out, scratch, 20, 380, tabInnerSetting, false, options.tabs);
  for (int i = 0; i <= 20; ++i) {
    out.topTabEdgeX[i] = out.topTabEdgeX[i + 380] = out.topTabEdgeX[20];
    out.topTabEdgeY[i] = out.topTabEdgeY[i + 380] = out.topTabEdgeY[20];
  }

  // The frame around the whole developed circumference, or one point.
  const double circ = 2 * pi * R;
  const double W = kk * circ * k;
  const double h = maxY - minY;
  // The frame is traced up the left side (0..89), across the top (90..179), down the right side
  // (180..269) and back along the bottom (270..360); points past 360 repeat point 360. Without a
  // frame every point collapses onto top point 0.
  for (int i = 0; i <= 400; ++i) {
    if (!options.frame) {
      out.bottomEdgeX[i] = out.topEdgeX[0];
      out.bottomEdgeY[i] = out.topEdgeY[0];
    } else if (i < 90) {
      out.bottomEdgeX[i] = 0;
      out.bottomEdgeY[i] = (shy + i * h / 89) * k;
    } else if (i < 180) {
      out.bottomEdgeX[i] = kk * (i - 90) * circ * k / 89;
      out.bottomEdgeY[i] = (shy + h) * k;
    } else if (i < 270) {
      out.bottomEdgeX[i] = W;
      out.bottomEdgeY[i] = (shy + (269 - i) * h / 89) * k;
    } else if (i <= 360) {
      out.bottomEdgeX[i] = kk * (360 - i) * circ * k / 90;
      out.bottomEdgeY[i] = shy * k;
    } else {
      out.bottomEdgeX[i] = out.bottomEdgeX[360];
      out.bottomEdgeY[i] = out.bottomEdgeY[360];
    }
    out.bottomTabEdgeX[i] = out.bottomEdgeX[i];
    out.bottomTabEdgeY[i] = out.bottomEdgeY[i];
  }

  // The level of the branch axis's foot on the main pipe, across the frame or the hole.
  const double shownShx = std::round(shx * 10) / 10;
  for (int i = 0; i < PatternOutline::kLinePoints; ++i) {
    // −minY·k is where y = 0, the axis foot, ends up after the shift.
    out.lineSeamLeftY[i] = -minY * k;
    // With a frame the line spans the full width kk·circ; without one it starts at the rounded
    // shift and spans the hole's width.
    out.lineSeamLeftX[i] = options.frame ? kk * i * circ * k / 30
                                         : shownShx * k + i * (maxX - minX) * k / 30;
    out.lineTabLeftX[i] = out.lineSeamLeftX[i];
    out.lineTabLeftY[i] = out.lineSeamLeftY[i];
    out.lineSeamRightX[i] = out.lineTabRightX[i] = out.topEdgeX[0];
    out.lineSeamRightY[i] = out.lineTabRightY[i] = out.topEdgeY[0];
  }
  // The vertical axis, from the point opposite the seam down to the seam point.
  const double yTop = out.topEdgeY[200];
  const double yBottom = out.topEdgeY[0];
  for (int i = 0; i < PatternOutline::kMiddlePoints; ++i) {
    out.lineMiddleX[i] = out.topEdgeX[0];
    out.lineMiddleY[i] = yTop - i * (yTop - yBottom) / 50;
  }
}

}  // namespace durazid
