#pragma once
// The preview drawing: the sheet grid with its numbers, the calibration marks, the
// developed outline at its print-corrected size, the dashed mark lines, the DATA box
// and, for the elbow, its side view underneath. Every drawing ends the busy state.

#include "geometry/elbow_side_view.h"
#include "geometry/pattern_outline.h"
#include "model/parameters.h"
#include "model/refresh_cycle.h"
#include "output/layout_types.h"
#include "output/sheet_layout.h"
#include "platform/form.h"
#include "platform/picture_box.h"
#include "platform/printer.h"
#include "platform/services.h"

namespace durazid {

inline constexpr const char* kDrawingFailedCaption = "Kvorele ni bilo mogoče izračunati.";

// What the main window's options say about the pattern on show.
struct PreviewFacts {
  PatternType patternType = PatternType::None;
  bool holeMode = false;  // "Luknja"
  bool tabsOn = false;    // "Zavihki"
  double truncatedConeTopCutRotation = 0;
};

// Everything a drawing reads and writes. The references must outlive the call.
struct PreviewContext {
  const PatternOutline& outline;
  SheetLayout& layout;
  LayoutExtent& extent;
  DataBoxPosition& dataBox;
  ViewColors& colors;
  RefreshFlags& flags;
  const ProgramSettings& settings;
  platform::Printer& printer;
  platform::PictureBox& picture;  // `Picture1`
  platform::Form& form;           // the main window: `Label48`, `Label47`, `Shape1`, `Label16`, `pomoc`
  RefreshCycle& refresh;
  platform::MessageBox& messages;
  PreviewFacts facts;
  // The elbow's side view, drawn under the sheets; pass it only when "Koleno" and
  // "Izgled" are on.
  const ElbowSideView* sideView = nullptr;
  int elbowSegmentCount = 0;
};

enum class PreviewResult { Drawn, Refused };

// Draws over what the picture holds (callers clear it when they want a clean drawing)
// and ends with `endBusy` on every path. A layout that cannot be printed is refused:
// nothing is drawn, `parametersStale` is set so that nothing gets printed from the
// last grid, and after `endBusy` the size captions tell the user; a sheet too small for
// the DATA box also gets a message box.
PreviewResult drawPreview(PreviewContext& ctx);


}  // namespace durazid
