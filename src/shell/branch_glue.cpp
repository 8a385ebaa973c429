// The branch on a main pipe: the steps of branch.h, in order.
#include <cmath>

#include "geometry/branch.h"
#include "model/numbers.h"
#include "shell/pattern_glue.h"

namespace durazid {

namespace {

// A result is accepted only when allFinite holds for this list and for every write-back. Any field
// added to the parameters or the scratch is checked only once it is listed here.
bool resultFinite(const BranchResult& r) {
  const BranchParameters& p = r.parameters;
  const DevelopmentScratch& d = r.scratch;
  // workAngle is converted to double so it fits in the same array.
  const double values[] = {p.branchMainCircumference,
                           p.branchCircumference,
                           p.branchMainDiameter,
                           p.branchDiameter,
                           p.branchLength,
                           p.branchOffset,
                           p.branchSlope,
                           p.branchStretch,
                           p.branchStretchDiameter,
                           p.branchHoleShiftX,
                           p.branchHoleShiftY,
                           p.branchHoleStretch,
                           p.branchHoleStretchDiameter,
                           d.offsetPointX,
                           d.offsetPointY,
                           d.cutRise,
                           double(d.workAngle),
                           d.elbowDevelopmentHeight,
                           r.seamHeight,
                           r.middleHeight};
  return allFinite(values) && allFinite(r.writeBacks);
}

}  // namespace

bool buildBranchPattern(BuildContext& ctx) {
  MainState& state = ctx.state;
  platform::Form& form = ctx.form;
  BranchInput in;
  // The stored branch parameters are the starting point, not the boxes' text, and the check boxes
  // give the options.
  in.parameters = state.branch;
  in.options.turned = form.checked("zasuk");
  in.options.hole = form.checked("Check2");
  in.options.frame = form.checked("Check11");
  in.options.centreInFrame = form.checked("Check12");
  in.options.tabs = form.checked("Check3");
  // The inputs common to all patterns are added to the same input object.
  takeCommonInputs(ctx, in);
  // The development is drawn into ctx.scratchOutline rather than state.outline, so a rejected
  // result leaves the shown outline untouched.
  const BranchResult r = buildBranch(in, ctx.scratchOutline);
  // A failed development leaves the inputs as they were: nothing non-finite may reach a
  // box or a stored value.
  if (!ctx.scratchOutline.allFinite() || !resultFinite(r)) return false;

  // The parameters are stored before the boxes are written back.
  state.branch = r.parameters;
  writeBoxes(form, r.writeBacks);
  showHolePanel(form, "Frame11", r.holePanel, kBranchStretchControls);
  // Pending repaints run after the boxes and the hole panel have changed and before the length and
  // height labels are set.
  ctx.events.processPending();
  // The length box is given the raised length with one decimal, for example 120.25 becomes "120.3"
  // or "120,3" depending on the decimal mark.
  if (r.lengthRaised) form.setText("l1", format1(state.branch.branchLength));
  // When the result asks for no height labels, they keep their previous text.
  if (r.heightLabels) {
    form.setText("Label74", kHeightCaption);
    form.setText("ll1", branchSeamHeightText(r));
    form.setText("ll2", branchMiddleHeightText(r));
  }
  // The scratch and the outline are committed last, so they hold values only from a result that
  // passed every check.
  state.scratch = r.scratch;
  state.outline = ctx.scratchOutline;
  ctx.panels.showBranchComment();
  return true;
}

}  // namespace durazid
