// The truncated cone: the steps of truncated_cone.h, in order.
#include <cmath>

#include "geometry/truncated_cone.h"
#include "model/numbers.h"
#include "shell/pattern_glue.h"

namespace durazid {

namespace {

// Shown as the failure reason when buildTruncatedCone reports that the two cuts cross; the build
// then changes nothing.
const char* const kCutsCross =
    "Reza prirezanega stožca se sekata; zmanjšaj nagib ali podaljšaj stožec.";

// Covers the parameters, the offset point, all four heights, both hole axes and the rotation
// value; the Y hole shift is converted to double to sit in the same array.
bool resultFinite(const TruncatedConeResult& r) {
  const TruncatedConeParameters& p = r.parameters;
  const DevelopmentScratch& d = r.scratch;
  const double values[] = {p.truncatedConeCircumference1,
                           p.truncatedConeCircumference2,
                           p.truncatedConeDiameter1,
                           p.truncatedConeDiameter2,
                           p.truncatedConeLength,
                           p.truncatedConeTopSlope,
                           p.truncatedConeBottomSlope,
                           p.truncatedConeTopCutRotation,
                           p.truncatedConeStretch,
                           p.truncatedConeStretchDiameter,
                           p.truncatedConeHoleShiftX,
                           double(p.truncatedConeHoleShiftY),
                           d.offsetPointX,
                           d.offsetPointY,
                           r.heights.seam,
                           r.heights.turnedSeam,
                           r.heights.middle,
                           r.heights.turnedMiddle,
                           r.axes.across,
                           r.axes.along,
                           r.rotationWrite.value};
  return allFinite(values) && allFinite(r.writeBacks);
}

}  // namespace

bool buildTruncatedConePattern(BuildContext& ctx) {
  MainState& state = ctx.state;
  platform::Form& form = ctx.form;
  TruncatedConeInput in;
  in.parameters = state.truncatedCone;
  // Hole, turned and tabs are read from the check boxes at each build, not from state.
  in.options.hole = form.checked("Check2");
  in.options.turned = form.checked("zasuk");
  in.options.tabs = form.checked("Check3");
  takeCommonInputs(ctx, in);
  const TruncatedConeResult r = buildTruncatedCone(in, ctx.scratchOutline);
  // Crossing cuts are checked before finiteness so that they fail with their own reason; either
  // failure returns before state or form is touched.
  if (r.cutsCross) {
    ctx.failureReason = kCutsCross;
    return false;
  }
  // A failed development leaves the inputs as they were: nothing non-finite may reach a
  // box or a stored value.
  if (!ctx.scratchOutline.allFinite() || !resultFinite(r)) return false;

  state.truncatedCone = r.parameters;
  writeBoxes(form, r.writeBacks);
  // The rotation box is written as a whole number through format0.
  form.setText(r.rotationWrite.box, format0(r.rotationWrite.value));
  showHolePanel(form, "Frame44", r.holePanel, kTruncatedConeStretchControls);
  ctx.events.processPending();
  // With the hole panel shown, p41 and p42 get the hole's axis texts; otherwise the heights
  // caption and the end and middle heights go to Label74, ll1 and ll2.
  if (r.holePanel) {
    form.setText("p41", truncatedConeHoleAcrossText(r.axes));
    form.setText("p42", truncatedConeHoleAlongText(r.axes));
  } else {
    form.setText("Label74", kHeightCaption);
    form.setText("ll1", truncatedConeEndHeightsText(r.heights));
    form.setText("ll2", truncatedConeMiddleHeightsText(r.heights));
  }
  // The scratch values and outline are stored only after every form write, together with showing
  // the comment panel.
  state.scratch = r.scratch;
  state.outline = ctx.scratchOutline;
  ctx.panels.showTruncatedConeComment();
  return true;
}

}  // namespace durazid
