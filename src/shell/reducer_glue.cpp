// The reducer: the steps of reducer.h, in order.
#include <cmath>

#include "geometry/reducer.h"
#include "model/numbers.h"
#include "shell/pattern_glue.h"

namespace durazid {

namespace {

// Puts the parameters, stretch and both radii in one array for a single allFinite check; the
// write-backs are checked on their own.
bool resultFinite(const ReducerResult& r) {
  const ReducerParameters& p = r.parameters;
  const double values[] = {p.reducerCircumference1,
                           p.reducerCircumference2,
                           p.reducerDiameter1,
                           p.reducerDiameter2,
                           p.reducerLength,
                           r.stretch,
                           r.radius1,
                           r.radius2};
  return allFinite(values) && allFinite(r.writeBacks);
}

}  // namespace

bool buildReducerPattern(BuildContext& ctx) {
  MainState& state = ctx.state;
  ReducerInput in;
  in.parameters = state.reducer;
  in.stretchText = ctx.form.text("raztegx3");
  takeCommonInputs(ctx, in);
  const ReducerResult r = buildReducer(in, ctx.scratchOutline);
  // Any non-finite outline or result returns false before boxes, state or panels change, leaving
  // the inputs as they were.
  if (!ctx.scratchOutline.allFinite() || !resultFinite(r)) return false;

  // Each write-back reaches its box to one decimal before state.reducer and the outline are
  // replaced.
  for (const BoxWrite& w : r.writeBacks) ctx.form.setText(w.box, format1(w.value));
  state.reducer = r.parameters;
  state.outline = ctx.scratchOutline;
  ctx.panels.showReducerComment();
  return true;
}

}  // namespace durazid
