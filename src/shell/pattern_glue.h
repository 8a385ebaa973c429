#pragma once
// The glue between the main window and the pure developments: one small function per
// pattern type reads its inputs from the state, runs the build into the scratch outline
// and, only when everything came out finite, writes back, switches panels and commits.

#include "model/parameters.h"
#include "panels/main_state.h"
#include "panels/panels.h"
#include "platform/form.h"
#include "platform/printer.h"
#include "platform/services.h"

namespace durazid {

struct BuildContext {
  MainState& state;
  ProgramSettings& settings;
  platform::Form& form;
  Panels& panels;
  platform::EventPump& events;
  platform::Printer& printer;
  PatternOutline& scratchOutline;  // a build goes here first
};

// false when the build failed; the shown outline and the inputs then stay as they were.
using BuildGlue = bool (*)(BuildContext&);

struct PatternGlue {
  PatternType type;
  BuildGlue build;
};

// The glue of the selected type; nullptr for a type without a row.
BuildGlue glueOf(PatternType type);

bool buildBranchPattern(BuildContext& ctx);
bool buildBranchReducerPattern(BuildContext& ctx);
// A type whose development this program does not have: no outline, and no other type's
// derived values stay on show.
bool buildNothing(BuildContext& ctx);

}  // namespace durazid
