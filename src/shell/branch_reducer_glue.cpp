// The branch with reducer on a main pipe: the steps of branch_reducer.h, in order.
#include <cmath>

#include "geometry/branch_reducer.h"
#include "model/numbers.h"
#include "shell/pattern_glue.h"

namespace durazid {

namespace {

// Unlike the plain branch, this check covers no seam or middle heights. The slope and workAngle
// are converted to double so they fit in one array.
bool resultFinite(const BranchReducerResult& r) {
  const BranchReducerParameters& p = r.parameters;
  const DevelopmentScratch& d = r.scratch;
  // Any field added to the parameters or the scratch is checked only once it is listed here.
  const double values[] = {p.branchReducerMainCircumference,
                           p.branchReducerCircumference2,
                           p.branchReducerCircumference1,
                           p.branchReducerLength,
                           double(p.branchReducerSlope),
                           p.branchReducerStretch,
                           p.branchReducerHoleStretch,
                           p.branchReducerHoleShiftX,
                           p.branchReducerHoleShiftY,
                           d.offsetPointX,
                           d.offsetPointY,
                           d.cutRise,
                           double(d.workAngle),
                           d.elbowDevelopmentHeight};
  return allFinite(values) && allFinite(r.writeBacks);
}

}  // namespace

bool buildBranchReducerPattern(BuildContext& ctx) {
  MainState& state = ctx.state;
  platform::Form& form = ctx.form;
  BranchReducerInput in;
  // The boxes' text is passed as it stands, not the stored parameters, so what the user typed
  // reaches buildBranchReducer.
  in.boxes.mainCircumference = form.text("ooo5");
  in.boxes.circumference2 = form.text("oo5");
  in.boxes.circumference1 = form.text("o5");
  in.boxes.length = form.text("l5");
  in.boxes.slope = form.text("gama5");
  in.boxes.stretch = form.text("raztegx5");
  in.boxes.holeStretch = form.text("raztegx55");
  in.boxes.holeShiftY = form.text("spodnji55");
  in.boxes.holeShiftX = form.text("levi55");
  // The option check boxes, including this pattern's frame pair Check51 and Check52.
  in.options.turned = form.checked("zasuk");
  in.options.hole = form.checked("Check2");
  in.options.frame = form.checked("Check51");
  in.options.centreInFrame = form.checked("Check52");
  in.options.tabs = form.checked("Check3");
  takeCommonInputs(ctx, in);
  // The result is drawn into ctx.scratchOutline, so a rejected development never replaces
  // state.outline.
  const BranchReducerResult r = buildBranchReducer(in, ctx.scratchOutline);
  // A failed development leaves the inputs as they were: nothing non-finite may reach a
  // box or a stored value.
  if (!ctx.scratchOutline.allFinite() || !resultFinite(r)) return false;

  // The boxes are written first and the parameters stored afterwards.
  writeBoxes(form, r.writeBacks);
  state.branchReducer = r.parameters;
  // The hole panel in Frame55 is shown or hidden together with the reducer's stretch controls.
  showHolePanel(form, "Frame55", r.holePanel, kBranchReducerStretchControls);
  // Pending repaints run once the boxes and the panel have changed, before the state is committed.
  ctx.events.processPending();
  // The scratch and the outline are committed only after every check has passed.
  state.scratch = r.scratch;
  state.outline = ctx.scratchOutline;
  // The reducer's comment panel is shown once the pattern has been accepted.
  ctx.panels.showBranchReducerComment();
  return true;
}

}  // namespace durazid
