// The segmented elbow: the steps of elbow.h, in order.
#include <cmath>

#include "geometry/elbow.h"
#include "model/numbers.h"
#include "output/sheet_layout.h"
#include "shell/pattern_glue.h"

namespace durazid {

namespace {

// Besides the parameters, the scratch, the heights and the write-backs, every side-view point and
// its bounding box must be finite.
bool resultFinite(const ElbowResult& r) {
  const ElbowParameters& p = r.parameters;
  const DevelopmentScratch& d = r.scratch;
  // Any field added to the parameters or the scratch is checked only once it is listed here.
  const double values[] = {
      p.elbowCircumference, p.elbowDiameter,          p.elbowSegmentLength,
      p.elbowTurnAngle,     p.elbowSegmentCount,      p.elbowCutAngle,
      p.elbowStretch,       p.elbowInnerRadius,       p.elbowMiddleRadius,
      p.elbowOuterRadius,   p.elbowHoleShiftX,        double(p.elbowHoleShiftY),
      d.offsetPointX,       d.offsetPointY,           d.cutRise,
      double(d.workAngle),  d.elbowDevelopmentHeight, r.seamHeight,
      r.middleHeight};
  const ElbowSideView& v = r.sideView;
  // These bounds are stored in state.sideView with the points, so one non-finite bound rejects the
  // whole result.
  const double bounds[] = {v.elbowSideViewMinX, v.elbowSideViewMaxX, v.elbowSideViewMinY,
                           v.elbowSideViewMaxY};
  return allFinite(values) && allFinite(r.writeBacks) && allFinite(v.elbowSideViewX) &&
         allFinite(v.elbowSideViewY) && allFinite(bounds);
}

}  // namespace

bool buildElbowPattern(BuildContext& ctx) {
  MainState& state = ctx.state;
  platform::Form& form = ctx.form;
  ElbowInput in;
  // The stored elbow parameters are the starting point, and the check boxes give the options.
  in.parameters = state.elbow;
  in.options.turned = form.checked("zasuk");
  in.options.hole = form.checked("Check2");
  in.options.quarterTurn = form.checked("zasuk2");
  in.options.longLines = form.checked("pomozne2");
  in.options.tabs = form.checked("Check3");
  takeCommonInputs(ctx, in);
  const bool tabsOn = in.options.tabs;
  // ctx is captured by reference, so the layout, print settings and printer are read when
  // buildElbow calls this. The tabs flag is copied, since `in` is still being filled.
  in.gridHeight = [&ctx, tabsOn](const PatternOutline& outline) {
    return sheetGridHeight(outline, ctx.state.layout, ctx.settings.print, ctx.printer,
                           {tabsOn, false});
  };
  // The development is drawn into ctx.scratchOutline, so a rejected result leaves state.outline
  // untouched.
  const ElbowResult r = buildElbow(in, ctx.scratchOutline);
  // A rejected development leaves the stored parameters, the boxes and the side view as they were.
  if (!ctx.scratchOutline.allFinite() || !resultFinite(r)) return false;

  state.elbow = r.parameters;
  writeBoxes(form, r.writeBacks);
  // The "vmesni2" control is enabled and the radius controls are shown together, following
  // r.radiusRows.
  form.setEnabled("vmesni2", r.radiusRows);
  for (const char* name : kElbowRadiusControls) form.setVisible(name, r.radiusRows);
  // The raised length shows before the window may repaint.
  if (r.lengthRaised) form.setText("l2", format1(state.elbow.elbowSegmentLength));
  // The hole panel in Frame22 is shown or hidden together with the elbow's stretch controls.
  showHolePanel(form, "Frame22", r.holePanel, kElbowStretchControls);
  ctx.events.processPending();
  state.scratch = r.scratch;
  // The side view is stored only with a result that passed every check, alongside the scratch and
  // the outline.
  state.sideView = r.sideView;
  state.outline = ctx.scratchOutline;
  // The elbow's comment panel is shown once the pattern has been accepted.
  ctx.panels.showElbowComment();
  return true;
}

}  // namespace durazid
