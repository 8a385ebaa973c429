// The segmented elbow: the steps of elbow.h, in order.
#include <cmath>

#include "geometry/elbow.h"
#include "model/numbers.h"
#include "output/sheet_layout.h"
#include "shell/pattern_glue.h"

namespace durazid {

namespace {

bool allFinite(const ElbowResult& r) {
  const ElbowParameters& p = r.parameters;
  const DevelopmentScratch& d = r.scratch;
  for (double v : {p.elbowCircumference, p.elbowDiameter, p.elbowSegmentLength, p.elbowTurnAngle,
                   p.elbowSegmentCount, p.elbowCutAngle, p.elbowStretch, p.elbowInnerRadius,
                   p.elbowMiddleRadius, p.elbowOuterRadius, p.elbowHoleShiftX,
                   double(p.elbowHoleShiftY), d.offsetPointX, d.offsetPointY, d.cutRise,
                   double(d.workAngle), d.elbowDevelopmentHeight, r.seamHeight, r.middleHeight})
    if (!std::isfinite(v)) return false;
  for (const BoxWrite& w : r.writeBacks)
    if (!std::isfinite(w.value)) return false;
  const ElbowSideView& v = r.sideView;
  for (std::size_t i = 0; i < v.elbowSideViewX.size(); ++i)
    if (!std::isfinite(v.elbowSideViewX[i]) || !std::isfinite(v.elbowSideViewY[i])) return false;
  for (double b : {v.elbowSideViewMinX, v.elbowSideViewMaxX, v.elbowSideViewMinY, v.elbowSideViewMaxY})
    if (!std::isfinite(b)) return false;
  return true;
}

}  // namespace

bool buildElbowPattern(BuildContext& ctx) {
  MainState& state = ctx.state;
  platform::Form& form = ctx.form;
  ElbowInput in;
  in.parameters = state.elbow;
  in.options.turned = form.checked("zasuk");
  in.options.hole = form.checked("Check2");
  in.options.quarterTurn = form.checked("zasuk2");
  in.options.longLines = form.checked("pomozne2");
  in.options.tabs = form.checked("Check3");
  in.tabs = state.tabWidths;
  in.tabInnerSetting = ctx.settings.tabs.tabInnerSetting;
  in.pi = state.pi;
  in.scratch = state.scratch;
  const bool tabsOn = in.options.tabs;
  in.gridHeight = [&ctx, tabsOn](const PatternOutline& outline) {
    return sheetGridHeight(outline, ctx.state.layout, ctx.settings.print, ctx.printer,
                           {tabsOn, false});
  };
  // The hole leaves the mark lines as they were.
  ctx.scratchOutline = state.outline;
  const ElbowResult r = buildElbow(in, ctx.scratchOutline);
  if (!ctx.scratchOutline.allFinite() || !allFinite(r)) return false;

  state.elbow = r.parameters;
  for (const BoxWrite& w : r.writeBacks) form.setText(w.box, formatNumber(w.value, w.decimals));
  form.setEnabled("vmesni2", r.radiusRows);
  for (const char* name : kElbowRadiusControls) form.setVisible(name, r.radiusRows);
  // The raised length shows before the window may repaint.
  if (r.lengthRaised) form.setText("l2", format1(state.elbow.elbowSegmentLength));
  form.setVisible("Frame22", r.holePanel);
  form.setVisible("koment", !r.holePanel);
  for (const char* name : kElbowStretchControls) form.setEnabled(name, !r.holePanel);
  ctx.events.processPending();
  state.scratch = r.scratch;
  state.sideView = r.sideView;
  state.outline = ctx.scratchOutline;
  ctx.panels.showElbowComment();
  return true;
}

}  // namespace durazid
