#pragma once
// The elbow's comment and its six solver boxes on the main window: the glue between
// the boxes of `Frame2`, the labels of `koment` and `Frame22`, and the arithmetic of
// elbow_values.h.

#include <span>

#include "panels/main_state.h"
#include "platform/form.h"

namespace durazid {

// Heights, ellipse axes and bend radii of the elbow in the stored inputs; sets
// `cutRise` and the three radius members.
void showElbowComment(platform::Form& durazid, MainState& state);

// The key release of a solver box: reads the box, stores, rewrites the boxes it links.
struct ElbowSolver {
  const char* box;
  void (*keyUp)(platform::Form& durazid, MainState& state);
};

// `gama2`, `zasukKolena2`, `segmenti2`, `r_n2`, `r_s2`, `r_z2`.
std::span<const ElbowSolver> elbowSolvers();

}  // namespace durazid
