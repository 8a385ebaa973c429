#pragma once
// All per-run state of the main window `durazid`. The main window owns one instance;
// handlers, developments and the drawing work on its members.

#include <cmath>
#include <string>

#include "geometry/elbow_side_view.h"
#include "geometry/pattern_outline.h"
#include "model/parameters.h"
#include "output/layout_types.h"

namespace durazid {

struct MainState {
  double pi = 4.0 * std::atan(1.0);

  BranchParameters branch;
  ElbowParameters elbow;
  ReducerParameters reducer;
  TruncatedConeParameters truncatedCone;
  BranchReducerParameters branchReducer;
  NotchedConeParameters notchedCone;
  // The reducer option read from the settings file (1 `Option31`, 2 `Option32`,
  // else `Option33`); start-up selects the option from it.
  int reducerSlopeOption = 3;

  RefreshFlags flags;
  ViewColors colors;

  PatternOutline outline;
  ElbowSideView sideView;  // of the last elbow development
  DevelopmentScratch scratch;
  TabWidths tabWidths;

  SheetLayout layout;
  LayoutExtent extent;
  DataBoxPosition dataBox;
  PrintJobCursor printCursor;
};

}  // namespace durazid
