#pragma once
// Between the settings record and the running program: start-up fills the variables,
// the settings and the boxes from it; the end of the run builds it from them.

#include "model/parameters.h"
#include "model/settings_file.h"
#include "panels/main_state.h"
#include "platform/form.h"

namespace durazid {

// Carries out each item in record order: variables and settings, the boxes of the
// panels (one decimal, `segmenti2` as a whole number) and the check boxes `Check3`,
// `zasuk`, `Check11`, `Check12`, `Check51`, `Check52`, `izgled2` (set from code, so
// their handlers run when the value changes). Orientation, `elbowEdgeSegment`, the
// reducer option (`MainState::reducerSlopeOption`), `truncatedConeHoleUsesTopCut` and
// the type key are only stored; start-up selects their options afterwards. Item 5
// (hole mode) and item 8 are not applied.
void applyStoredSettings(const StoredSettings& stored, MainState& state, ProgramSettings& settings,
                         platform::Form& durazid);

// What the writer stores: the variables and settings, and for the 47 box items the
// value that parseDecimalComma reads from the box text. Item 8 is 0.
StoredSettings collectStoredSettings(const MainState& state, const ProgramSettings& settings,
                                     const platform::Form& durazid);

}  // namespace durazid
