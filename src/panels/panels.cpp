/*
 * Maps each of the six pattern types to its option button, settings key, panel, hole panel and
 * comment procedure, and wires the main window's events to handlers that keep MainState and the
 * form in step. A box edit reads the box's text, stores the value through its MemberRef, shows the
 * linked value in the partner box, then runs the box's comment procedure. The first change after a
 * development marks the parameters stale, empties the size captions, resets result labels and
 * redraws the outline in grey. "Zavihki" runs the development with developing_ set, which stops
 * the option handlers from drawing a second time.
 */
#include "panels/panels.h"

#include <cfloat>
#include <cmath>
#include <string>

#include "model/numbers.h"
#include "panels/branch_reducer_values.h"
#include "panels/derived_values.h"
#include "panels/elbow_panel.h"
#include "panels/reducer_values.h"

namespace durazid {

namespace {

using T = PatternType;
using C = CommentProcedure;

// Entries follow Option1..Option6; the reducer's empty holePanel is skipped by selectType's check
// of its first character.
const std::array<PatternTypeInfo, 6> kTypes{{
    {T::Branch, "Option1", "prikljucek", "Frame1", "Frame11", C::Branch},
    {T::Elbow, "Option2", "koleno", "Frame2", "Frame22", C::Elbow},
    {T::Reducer, "Option3", "reducirka", "Frame3", "", C::Reducer},
    {T::TruncatedCone, "Option4", "prirezanStozec", "Frame4", "Frame44", C::TruncatedCone},
    {T::BranchReducer, "Option5", "prikljucekReducirka", "Frame5", "Frame55", C::BranchReducer},
    {T::NotchedCone, "Option6", "zarezanStozec", "Frame6", "Frame66", C::NotchedCone},
}};

// Result labels that the first edit resets for the branch and the two cones.
const std::pair<const char*, const char*> kBareResultLabels[] = {
    {"ll1", "l1="},      {"ll2", "l2="},          {"p41", "p1="},      {"p42", "p2="},
    {"p61", "navpični="}, {"p62", "vodoravni="}, {"p63", "zarezni="}, {"komentar", ""},
};

}  // namespace

const std::array<PatternTypeInfo, 6>& patternTypes() { return kTypes; }

// Linear search over the six keys; a key not in the table, such as one read from an old settings
// file, gives nullptr.
const PatternTypeInfo* patternTypeByKey(std::string_view key) {
  for (const PatternTypeInfo& t : kTypes)
    if (key == t.key) return &t;
  return nullptr;
}

// If several options were checked, the first in table order wins.
const PatternTypeInfo* selectedPatternType(const platform::Form& durazid) {
  for (const PatternTypeInfo& t : kTypes)
    if (durazid.checked(t.option)) return &t;
  return nullptr;
}

Panels::Panels(platform::Form& durazid, MainState& state, ProgramSettings& settings,
               RefreshCycle& cycle, platform::EventPump& pump, platform::PictureBox& preview,
               std::function<void()> drawPreview)
    : form_(durazid),
      state_(state),
      settings_(settings),
      cycle_(cycle),
      pump_(pump),
      preview_(preview),
      drawPreview_(std::move(drawPreview)),
      tabsDialog_(settings.tabs) {}

void Panels::wire() {
  // Each handler keeps the address of its table entry, so the entries returned by panelBoxes()
  // must outlive the form's handlers.
  for (const BoxSpec& box : panelBoxes()) {
    form_.onChange(box.name, [this, &box] { boxChanged(box); });
    // The elbow's and the reducer's solvers register their own handlers; levi55 and
    // spodnji55 are read by their build only.
    if (box.family != BoxFamily::Solver && box.family != BoxFamily::NoKeyUp)
      form_.onKeyUp(box.name, [this, &box] { boxEdited(box); });
  }
  // Every release re-reads the slope; the solver neither rewrites nagib3 nor comments.
  form_.onKeyUp("nagib3", [this] { solveReducerSlopeFromBox(form_, state_); });
  for (const ElbowSolver& solver : elbowSolvers())
    form_.onKeyUp(solver.box, [this, &solver] { solver.keyUp(form_, state_); });

  // Click switches the panels and runs the comment; the MouseUp that follows it draws the picture.
  for (const PatternTypeInfo& type : kTypes) {
    form_.onClick(type.option, [this, &type] { selectType(type); });
    form_.onMouseUp(type.option, [this] { cycle_.refreshPicture(); });
  }

  form_.onMouseUp("Check2", [this] { markAndRefresh(); });
  form_.onMouseUp("Check12", [this] { markAndRefresh(); });
  form_.onMouseUp("Check52", [this] { markAndRefresh(); });
  // Check11 reacts to key release as well as to the mouse, so toggling it from the keyboard also
  // swaps the two boxes; Check51 reacts to the mouse only.
  form_.onMouseUp("Check11", [this] { okvir("Check11", "Check12", "levi11"); });
  form_.onKeyUp("Check11", [this] { okvir("Check11", "Check12", "levi11"); });
  form_.onMouseUp("Check51", [this] { okvir("Check51", "Check52", "levi55"); });

  // Sets the flag directly rather than through markParametersStale, so neither the captions nor
  // the result labels are reset and no grey copy is drawn.
  form_.onClick("pomozne2", [this] {
    state_.flags.parametersStale = 1;
    cycle_.refreshPicture();
  });
  form_.onClick("zasuk2", [this] {
    markParametersStale();
    cycle_.refreshPicture();
  });
  form_.onClick("izgled2", [this] {
    // The first startup ticks do not draw, so a click made while the form is being filled does not
    // start a drawing.
    if (state_.flags.startupTicks > 3) cycle_.refreshPicture();
  });
  form_.onClick("robni2", [this] { elbowSegmentChosen(); });
  form_.onClick("vmesni2", [this] { elbowSegmentChosen(); });
  form_.onClick("zgornja44", [this] { coneHoleCutChosen(); });
  form_.onClick("spodnja44", [this] { coneHoleCutChosen(); });

  // With no option selected only the mark and redraw run.
  form_.onMouseUp("zasuk", [this] {
    if (const PatternTypeInfo* type = selectedPatternType(form_)) runComment(type->comment);
    markAndRefresh();
  });

  form_.onMouseUp("Check3", [this] { zavihki(); });
}

void Panels::boxChanged(const BoxSpec& box) {
  // Marked first, so that the branch comment written next is not wiped by it.
  markParametersStale();
  const std::string_view name = box.name;
  // Only l1 and gama1 rewrite the branch comment on each change; other boxes wait for the key
  // release.
  if (name == "l1" || name == "gama1") showBranchComment();
}

void Panels::boxEdited(const BoxSpec& box) {
  std::string text = form_.text(box.name);
  // Text that parses to infinity or NaN is stored as 0; with roundedToTenth, 12.34 becomes 12.3
  // before anything is stored.
  double v = parseDecimalComma(text);
  if (!std::isfinite(v)) v = 0;
  if (box.roundedToTenth) v = roundDecimals(v, 1);
  const double pi = state_.pi;
  // pi times the largest double overflows; the linked value stops at the largest one.
  auto store = [&](const MemberRef& m, double value) {
    if (m) m.set(state_, withinDoubleRange(value));
  };
  auto showPartner = [&](double value) {
    form_.setText(box.partner, format1(withinDoubleRange(value)));
  };

  // Example for Circumference with pi at 3.14159: typing 314.159 stores 314.159, stores 100 as the
  // diameter and shows 100 in the partner box.
  switch (box.family) {
    case BoxFamily::Circumference:
    case BoxFamily::Stretch:
      store(box.primary, v);
      store(box.secondary, v / pi);
      showPartner(v / pi);
      break;
    case BoxFamily::Diameter:
    case BoxFamily::StretchDiameter:
      store(box.primary, v);
      store(box.secondary, pi * v);
      showPartner(pi * v);
      break;
    case BoxFamily::Value:
      store(box.primary, v);
      break;
    case BoxFamily::ShowOnlyDivide:
      showPartner(v / pi);
      break;
    case BoxFamily::ShowOnlyMultiply:
      showPartner(v * pi);
      break;
    case BoxFamily::CommentOnly:
    case BoxFamily::Solver:
    case BoxFamily::NoKeyUp:
      break;
  }
  // Runs for every family, so a CommentOnly box still refreshes its comment although nothing was
  // stored.
  runComment(box.comment);
}

void Panels::runComment(CommentProcedure comment) {
  switch (comment) {
    case C::Branch:
      showBranchComment();
      break;
    case C::TruncatedCone:
      showTruncatedConeComment();
      break;
    case C::NotchedCone:
      showNotchedConeComment();
      break;
    case C::Elbow:
      showElbowComment();
      break;
    case C::Reducer:
      showReducerComment();
      break;
    case C::BranchReducer:
      showBranchReducerComment();
      break;
    case C::None:
      break;
  }
}

void Panels::selectType(const PatternTypeInfo& type) {
  // Order: options and captions reset, key saved, only the chosen panel shown, every hole panel
  // hidden, then the comment. Selecting the reducer disables zasuk.
  form_.setChecked("Check2", false);
  emptySizeCaptions();
  settings_.patternTypeKey = type.key;
  for (const PatternTypeInfo& t : kTypes) form_.setVisible(t.panel, &t == &type);
  for (const PatternTypeInfo& t : kTypes)
    if (*t.holePanel) form_.setVisible(t.holePanel, false);
  form_.setVisible("koment", true);
  form_.setVisible("pomozne2", type.type == PatternType::Elbow);
  if (type.type == PatternType::Reducer) form_.setEnabled("zasuk", false);
  // The elbow's comment is written by its build and its own handlers.
  if (type.type != PatternType::Elbow) runComment(type.comment);
  // Setting parametersStale directly makes a later markParametersStale return at once, so the
  // comment just written is not reset.
  state_.flags.resetLayoutView = 1;
  state_.flags.parametersStale = 1;
}

void Panels::emptySizeCaptions() {
  form_.setText("Label48", "");
  form_.setText("Label47", "");
}

void Panels::markAndRefresh() {
  emptySizeCaptions();
  state_.flags.parametersStale = 1;
  cycle_.refreshPicture();
}

void Panels::okvir(const char* check, const char* position, const char* shiftX) {
  markAndRefresh();
  // Example: Check11 checked shows Check12 and hides levi11; unchecked does the reverse.
  const bool framed = form_.checked(check);
  form_.setVisible(position, framed);
  form_.setVisible(shiftX, !framed);
}

void Panels::elbowSegmentChosen() {
  // 1 when robni2 is checked, 0 for vmesni2.
  state_.elbow.elbowEdgeSegment = form_.checked("robni2") ? 1 : 0;
  emptySizeCaptions();
  showElbowComment();
  state_.flags.parametersStale = 1;
  refreshOnceStartedUp();
}

void Panels::coneHoleCutChosen() {
  state_.truncatedCone.truncatedConeHoleUsesTopCut = form_.checked("zgornja44") ? 1 : 0;
  emptySizeCaptions();
  showTruncatedConeComment();
  state_.flags.parametersStale = 1;
  refreshOnceStartedUp();
}

void Panels::refreshOnceStartedUp() {
  // The development selects robni2 or zgornja44 itself when its inputs ask for it; the
  // drawing that follows it is the one the Click would ask for.
  if (state_.flags.startupTicks > 3 && !developing_) cycle_.refreshPicture();
}

void Panels::markParametersStale() {
  // Runs once per stale period: only when the flag is 0 do the reset and the grey redraw happen.
  if (state_.flags.parametersStale != 0) return;
  state_.flags.parametersStale = 1;
  emptySizeCaptions();
  // Only the branch, truncated cone and notched cone have bare result labels to reset.
  if (form_.checked("Option1") || form_.checked("Option4") || form_.checked("Option6"))
    for (const auto& [name, bare] : kBareResultLabels) form_.setText(name, bare);
  izTrenutneKvoreleNarediSivoKvorelo();
}

void Panels::izTrenutneKvoreleNarediSivoKvorelo() {
  // Index 9 is set by zavihki before its development; switching to 7 below makes any further call
  // return here until the next development.
  if (state_.colors.patternColorIndex != 9) return;
  form_.setVisible("Label48", false);
  form_.setVisible("Label47", false);
  cycle_.beginBusy();
  // Lets pending events run after the busy state begins and before the grey copy is drawn.
  pump_.processPending();
  state_.colors.patternColorIndex = 7;
  state_.colors.sideViewColorIndex = 7;
  // The drawing ends the busy state; if it cannot, end it here: the grey copy is only a
  // hint that the drawing is out of date.
  if (!drawPreview_) {
    cycle_.endBusy();
    return;
  }
  try {
    drawPreview_();
  } catch (...) {
    cycle_.endBusy();
  }
}

// Each wrapper passes this object's form and state to the free function of the same name.
void Panels::showBranchComment() { durazid::showBranchComment(form_, state_); }
void Panels::showTruncatedConeComment() { durazid::showTruncatedConeComment(form_, state_); }
void Panels::showNotchedConeComment() { durazid::showNotchedConeComment(form_, state_); }
void Panels::showReducerComment() { durazid::showReducerComment(form_, state_); }
void Panels::showElbowComment() { durazid::showElbowComment(form_, state_); }
void Panels::showBranchReducerComment() { durazid::showBranchReducerComment(form_, state_); }

// Order matters: the dialog opens first when Check3 is checked, then the preview and help state
// are cleared and the colours set before the recompute.
void Panels::zavihki() {
  emptySizeCaptions();
  if (form_.checked("Check3")) tabsDialog_.open(form_);
  preview_.clear();
  preview_.removePicture();
  // Clearing removes a help picture too; leave the help state with it.
  state_.flags.helpPictureShown = 0;
  cycle_.beginBusy();
  state_.colors.patternColorIndex = 9;
  state_.colors.sideViewColorIndex = 1;
  // While true, refreshOnceStartedUp draws nothing, so an option the development selects itself
  // does not cause a second drawing.
  developing_ = true;
  try {
    cycle_.recomputePattern();
    developing_ = false;
  } catch (...) {
    developing_ = false;
    cycle_.endBusy();
    form_.setText("Label48", "Kvorele ni bilo mogoče izračunati.");
    form_.setText("Label47", "");
  }
}

}  // namespace durazid
