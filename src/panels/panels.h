#pragma once
// The handlers of the parameter panels and of the options of the main window: linked
// boxes, the stale marking with its grey redraw, the type selection, the hole, frame,
// turn and elbow / cone options, and "Zavihki" with its dialog.

#include <array>
#include <functional>
#include <string_view>

#include "model/parameters.h"
#include "model/refresh_cycle.h"
#include "panels/main_state.h"
#include "panels/panel_controls.h"
#include "panels/tabs_dialog.h"
#include "platform/form.h"
#include "platform/picture_box.h"
#include "platform/services.h"

namespace durazid {

struct PatternTypeInfo {
  PatternType type;
  const char* option;     // Option1..Option6
  const char* key;        // patternTypeKey, stored in the settings file
  const char* panel;      // Frame1..Frame6
  const char* holePanel;  // "" for the reducer, which has no hole mode
  CommentProcedure comment;
};

// In the order Option1..Option6.
const std::array<PatternTypeInfo, 6>& patternTypes();
const PatternTypeInfo* patternTypeByKey(std::string_view key);
// The first of Option1..Option6 that is selected; nullptr when none is.
const PatternTypeInfo* selectedPatternType(const platform::Form& durazid);

class Panels {
 public:
  // drawPreview draws the preview from the outline in hand and ends the busy state.
  Panels(platform::Form& durazid, MainState& state, ProgramSettings& settings, RefreshCycle& cycle,
         platform::EventPump& pump, platform::PictureBox& preview,
         std::function<void()> drawPreview);
  Panels(const Panels&) = delete;
  Panels& operator=(const Panels&) = delete;

  // Registers every handler of the panels, the type options, Frame60 and `zasuk`.
  void wire();

  // The first input change after a development: stale, captions emptied, grey redraw.
  void markParametersStale();
  // Redraws the current outline in grey, once per stale period.
  void izTrenutneKvoreleNarediSivoKvorelo();

  void showBranchComment();
  // Also run by the recompute after each elbow build, from the clamped inputs.
  void showElbowComment();
  void showTruncatedConeComment();
  void showNotchedConeComment();
  // The slope, slant length and comment of the reducer; its build ends with it.
  void showReducerComment();
  // The mantle's inclination and the pattern's heights of the branch with reducer, read
  // from its boxes; its build ends with it.
  void showBranchReducerComment();

  TabsDialog& tabsDialog() { return tabsDialog_; }

 private:
  void boxChanged(const BoxSpec& box);
  void boxEdited(const BoxSpec& box);
  void selectType(const PatternTypeInfo& type);
  void runComment(CommentProcedure comment);
  void emptySizeCaptions();
  void markAndRefresh();
  void okvir(const char* check, const char* position, const char* shiftX);
  void elbowSegmentChosen();
  void coneHoleCutChosen();
  void refreshOnceStartedUp();
  void zavihki();

  platform::Form& form_;
  MainState& state_;
  ProgramSettings& settings_;
  RefreshCycle& cycle_;
  platform::EventPump& pump_;
  platform::PictureBox& preview_;
  std::function<void()> drawPreview_;
  TabsDialog tabsDialog_;
  // True while "Zavihki" runs its development.
  bool developing_ = false;
};

}  // namespace durazid
