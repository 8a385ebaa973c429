// The notched cone: the steps of notched_cone.h, in order.
#include <cmath>

#include "geometry/notched_cone.h"
#include "model/numbers.h"
#include "shell/pattern_glue.h"

namespace durazid {

namespace {

// Gathers every derived number of the result, with the float fields widened to double, so one
// allFinite call covers them and the write-backs together.
bool resultFinite(const NotchedConeResult& r) {
  const NotchedConeParameters& p = r.parameters;
  const DevelopmentScratch& d = r.scratch;
  const double values[] = {p.notchedConeCircumference1,
                           p.notchedConeCircumference2,
                           p.notchedConeDiameter1,
                           p.notchedConeDiameter2,
                           p.notchedConeLength,
                           p.notchedConeRidgeOffset,
                           p.notchedConeSlopeA,
                           p.notchedConeSlopeB,
                           p.notchedConeStretch,
                           p.notchedConeStretchDiameter,
                           p.notchedConeHoleShiftX,
                           double(p.notchedConeHoleShiftY),
                           d.offsetPointX,
                           d.offsetPointY,
                           d.cutRise,
                           double(d.workAngle),
                           d.elbowDevelopmentHeight,
                           r.pattern.seamHeight,
                           r.pattern.middleHeight,
                           r.pattern.slant,
                           r.opening.vertical,
                           r.opening.horizontal,
                           r.opening.ridge};
  return allFinite(values) && allFinite(r.writeBacks);
}

}  // namespace

// Reads the stored parameters and the zasuk, Check2 and Check3 options, takes the common inputs,
// which also copies the shown outline into the scratch one, and builds there. Only if the outline
// and result are all finite does it commit the parameters, boxes, panels, texts, scratch values
// and outline.
bool buildNotchedConePattern(BuildContext& ctx) {
  MainState& state = ctx.state;
  platform::Form& form = ctx.form;
  NotchedConeInput in;
  in.parameters = state.notchedCone;
  in.options.turned = form.checked("zasuk");
  in.options.hole = form.checked("Check2");
  in.options.tabs = form.checked("Check3");
  takeCommonInputs(ctx, in);
  // No failureReason is ever set here, so a failure of this type shows no cause.
  const NotchedConeResult r = buildNotchedCone(in, ctx.scratchOutline);
  // A failed development leaves the inputs as they were: nothing non-finite may reach a
  // box or a stored value.
  if (!ctx.scratchOutline.allFinite() || !resultFinite(r)) return false;

  state.notchedCone = r.parameters;
  writeBoxes(form, r.writeBacks);
  showHolePanel(form, "Frame66", r.holePanel, kNotchedConeStretchControls);
  ctx.events.processPending();
  // Hole mode fills the opening texts p61 to p63; pattern mode puts the height caption and the
  // seam and middle heights into Label74, ll1 and ll2.
  if (r.holePanel) {
    form.setText("p61", notchedConeHoleVerticalText(r.opening));
    form.setText("p62", notchedConeHoleHorizontalText(r.opening));
    form.setText("p63", notchedConeHoleRidgeText(r.opening));
  } else {
    form.setText("Label74", kHeightCaption);
    form.setText("ll1", notchedConeSeamHeightText(r.pattern));
    form.setText("ll2", notchedConeMiddleHeightText(r.pattern));
  }
  state.scratch = r.scratch;
  // The outline is committed last; the true result lets recomputePattern clear parametersStale and
  // draw it.
  state.outline = ctx.scratchOutline;
  ctx.panels.showNotchedConeComment();
  return true;
}

}  // namespace durazid
