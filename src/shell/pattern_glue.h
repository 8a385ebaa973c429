#pragma once
// The glue between the main window and the pure developments: one small function per
// pattern type reads its inputs from the state, runs the build into the scratch outline
// and, only when everything came out finite, writes back, switches panels and commits.

#include <span>
#include <string>

#include "geometry/box_write.h"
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
  // Set by a glue that fails for a cause the user can remove: the text the window shows
  // with its failure. Empty for a failure it cannot name.
  std::string failureReason = {};
};

// false when the build failed; the shown outline and the inputs then stay as they were.
using BuildGlue = bool (*)(BuildContext&);

struct PatternGlue {
  PatternType type;
  BuildGlue build;
};

// The pieces every glue shares.
bool allFinite(std::span<const double> values);
bool allFinite(std::span<const BoxWrite> writes);
// Each box shows its value with its decimals.
void writeBoxes(platform::Form& form, std::span<const BoxWrite> writes);
// Hole mode shows the type's hole panel, hides `koment` and disables the stretch
// controls; pattern mode does the reverse.
void showHolePanel(platform::Form& form, const char* holePanel, bool hole,
                   std::span<const char* const> stretchControls);

// What every build takes from the state as it is: the tab widths in force, the inner tab,
// pi and the scratch values; the scratch outline starts as a copy of the shown one, since
// a development leaves some polylines as they were.
template <class Input>
void takeCommonInputs(BuildContext& ctx, Input& in) {
  in.tabs = ctx.state.tabWidths;
  in.pi = ctx.state.pi;
  if constexpr (requires { in.tabInnerSetting; })
    in.tabInnerSetting = ctx.settings.tabs.tabInnerSetting;
  if constexpr (requires { in.scratch; }) in.scratch = ctx.state.scratch;
  ctx.scratchOutline = ctx.state.outline;
}

// The glue of the selected type; nullptr for a type without a row.
BuildGlue glueOf(PatternType type);

bool buildBranchPattern(BuildContext& ctx);
bool buildElbowPattern(BuildContext& ctx);
bool buildReducerPattern(BuildContext& ctx);
bool buildTruncatedConePattern(BuildContext& ctx);
bool buildNotchedConePattern(BuildContext& ctx);
bool buildBranchReducerPattern(BuildContext& ctx);

}  // namespace durazid
