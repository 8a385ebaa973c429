/*
 * Runs the main window's life. The constructor builds the form, pictures and panels and wires the
 * handlers; load() places the window, restores the stored settings into the controls and starts
 * the timer, and the fourth tick stops it and may run the first refresh. A refresh calls
 * beginBusy, then recomputePattern when parametersStale is 1 or drawPicture otherwise, and a
 * ScopeExit ends the busy state however it leaves. recomputePattern reaches the selected type's
 * glue through runSelectedBuild and clears parametersStale only on success. Exit and printer
 * set-up share ended_, so the settings are saved once before quitting.
 */
#include "shell/main_window.h"

#include <cmath>
#include <iterator>
#include <utility>

#include "model/numbers.h"
#include "model/settings_file.h"
#include "output/data_box.h"
#include "output/preview.h"
#include "output/print_job.h"
#include "panels/panel_controls.h"
#include "shell/main_window_form.h"
#include "shell/pattern_glue.h"
#include "shell/settings_glue.h"

namespace durazid {

namespace {

// Preview size in form units, the same as Picture1's place in addShellControls; placeSizeLine uses
// the width to keep a grown Label47 inside the preview.
constexpr int kPreviewWidth = 7035;
constexpr int kPreviewHeight = 3600;
// Side of the orientation icon, matching Picture2's 495 x 495 place.
constexpr int kIconSize = 495;

// Label48 and Label47 show these for a finished or failed build; kCaption titles every message box
// the window shows.
const char* const kSizeCaption = "Velikost očrtane kvorele:";
const char* const kSizeValueCaption = "Š x V = ";
const char* const kBuildFailed = "Kvorele ni bilo mogoče izračunati.";
const char* const kCaption = "Durazid";

// An empty cause adds nothing, so the text ends at the path; a cause is appended in parentheses.
std::string saveFailureText(const std::string& path, const std::string& why) {
  return "Nastavitev ni bilo mogoče shraniti v datoteko: " + path + (why.empty() ? std::string() : " (" + why + ")");
}
const char* const kRestartMessage =
    "Nove nastavitve tiskanja prično veljati ob ponovnem zagonu programa \"Durazid\"!";

// The boxes the settings record stores, in the order the writer rewrites them.
const char* const kStoredBoxes[] = {
    "ooo1", "o1", "l1", "zamik1", "gama1", "raztegx1", "raztegx11", "levi11", "spodnji11",
    "o2", "l2", "zasukKolena2", "segmenti2", "raztegx2", "levi22", "spodnji22",
    "o3", "oo3", "l3", "raztegx3",
    "o4", "oo4", "l4", "gama4a", "gama4b", "zasuk4", "raztegx4", "levi44", "spodnji44",
    "o6", "oo6", "l6", "zamik6", "gama6a", "gama6b", "raztegx6", "levi66", "spodnji66",
    "ooo5", "oo5", "o5", "l5", "gama5", "raztegx5", "raztegx55", "levi55", "spodnji55"};
// A box added to or removed from the list without changing this count stops the build.
static_assert(std::size(kStoredBoxes) == 47);

// Help picture of a pattern type key.
const char* helpPictureOf(const std::string& key) {
  // An unknown key gives nullptr, which toggleHelpPicture skips, so the preview then shows no help
  // picture but the help still counts as shown.
  if (key == "prikljucek") return "priklj.wmf";
  if (key == "koleno") return "koleno.wmf";
  if (key == "reducirka") return "reducir.wmf";
  if (key == "prirezanStozec") return "pstozec.wmf";
  if (key == "zarezanStozec") return "zstozec.wmf";
  if (key == "prikljucekReducirka") return "prikljre.wmf";
  return nullptr;
}

// Runs a function when the scope ends, whatever path leaves it.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  // Copying is deleted so that only one object holds f_, and it runs once, from that object's
  // destructor.
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace

// Members start in declaration order, so services_ and messages_ exist before the rest, and
// panels_ and mouse_ get references to state_ and settings_, which come before them. The controls
// are added before Label47's laid-out place is read and before any handler is wired.
MainWindow::MainWindow(MainWindowServices services)
    : services_(std::move(services)),
      messages_(services_.messages),
      form_("durazid", "Durazid - CAD", kMainWindowWidth, kMainWindowHeight),
      preview_(kPreviewWidth, kPreviewHeight),
      icon_(kIconSize, kIconSize),
      panels_(form_, state_, settings_, *this, *services_.events, preview_,
              [this] { drawPicture(); }),
      printDialog_(settings_),
      mouse_(state_.dataBox, state_.layout, state_.flags, form_, preview_,
             DataBoxMouse::Hooks{[this] { toggleHelpPicture(); }, [this] { drawPicture(); },
                                 [this] { refreshPicture(); }}) {
  addShellControls(form_);
  addPanelControls(form_);
  // Kept as first laid out, so placeSizeLine can return Label47 to its one-line place after a
  // failure grew it.
  sizeLinePlace_ = form_.spec("Label47").place;
  wireShellHandlers();
  panels_.wire();
  mouse_.attach();
}

MainWindow::~MainWindow() = default;

// The orientation options change the page only on a Click that leaves them checked, and their
// MouseUp asks for the refresh.
void MainWindow::wireShellHandlers() {
  form_.onClick("osvezi", [this] { refreshPicture(); });
  form_.onClick("pomoc", [this] { toggleHelpPicture(); });
  form_.onClick("Izhod", [this] { exitProgram(); });
  form_.onClose([this] { exitProgram(); });
  form_.onClick("Pokoncno", [this] {
    if (form_.checked("Pokoncno")) setOrientation(1);
  });
  form_.onClick("Lezece", [this] {
    if (form_.checked("Lezece")) setOrientation(2);
  });
  form_.onMouseUp("Pokoncno", [this] { refreshPicture(); });
  form_.onMouseUp("Lezece", [this] { refreshPicture(); });
  form_.onClick("Natisni", [this] { printCommand(); });
  form_.onClick("Command1", [this] { printerSetupCommand(); });
  form_.onClick("nastavitve", [this] { settingsCommand(); });
  // Without a timer no tick arrives, so timerTick's first refresh and the showing of pomoc do not
  // happen.
  if (services_.timer) {
    services_.timer->setInterval(1000);
    services_.timer->onTick([this] { timerTick(); });
  }
}

// 1 gives the portrait icon and any other value the landscape one; with no picture loader the name
// is still set with a null picture. The new layout marks the parameters stale, so the next refresh
// rebuilds.
void MainWindow::setOrientation(int orientation) {
  state_.layout.pageOrientation = orientation;
  const char* name = orientation == 1 ? "portrait.bmp" : "landscape.bmp";
  icon_.setPicture(name, services_.pictures ? services_.pictures->load(name) : nullptr);
  state_.flags.parametersStale = 1;
}

// ended_ keeps the save to one run when both Izhod and the window's close arrive here; after
// printerSetupCommand has set it, this returns at once.
void MainWindow::exitProgram() {
  if (ended_) return;
  ended_ = true;
  shraniPodatke();
  if (services_.quit) services_.quit();
}

// load resets startupTicks to 0, so ticks 1 to 3 only show a pending start-up problem and return.
// Tick 4 disables the timer and, while resetLayoutView is 1 as load leaves it, runs the first
// refresh and shows pomoc.
void MainWindow::timerTick() {
  auto& flags = state_.flags;
  flags.startupTicks += 1;
  // The first tick comes once the window is up; a message box before that has no window
  // to stand over. Later ticks wait while it is open.
  if (!startupSaveProblem_.empty()) messages_.show(kCaption, std::exchange(startupSaveProblem_, {}));
  if (flags.startupTicks <= 3) return;
  services_.timer->setEnabled(false);
  if (flags.resetLayoutView != 1) return;
  // Removes the Logo.wmf picture load placed, so the drawing starts on the bare preview.
  preview_.removePicture();
  beginBusy();
  state_.colors.patternColorIndex = 9;
  state_.colors.sideViewColorIndex = 1;
  refreshPicture();
  form_.setVisible("pomoc", true);
}

// Shows Label53, disables the commands and option boxes while busy_ is true and hides the data
// box, then pumps pending events so the changes are handled before the long work.
void MainWindow::beginBusy() {
  busy_ = true;
  form_.setVisible("Label53", true);
  for (const char* name : {"osvezi", "Natisni", "nastavitve", "Check2", "Check3", "zasuk", "Check11",
                           "Check12", "Check51", "Check52"})
    form_.setEnabled(name, false);
  form_.setVisible("Shape1", false);
  form_.setVisible("Label16", false);
  services_.events->processPending();
}

// Restores what beginBusy took away, but Check2 only outside the reducirka type and zasuk only
// while Option3 is unchecked. Label47 goes back to one line, and while the parameters are still
// stale the size labels get their plain captions back.
void MainWindow::endBusy() {
  busy_ = false;
  placeSizeLine(false);
  form_.setVisible("Label53", false);
  for (const char* name : {"osvezi", "Natisni", "nastavitve"}) form_.setEnabled(name, true);
  form_.setEnabled("Check2", settings_.patternTypeKey != "reducirka");
  form_.setEnabled("zasuk", !form_.checked("Option3"));
  for (const char* name : {"Check3", "Check11", "Check12", "Check51", "Check52"})
    form_.setEnabled(name, true);
  for (const char* name : {"Shape1", "Label16", "Label48", "Label47"}) form_.setVisible(name, true);
  if (state_.flags.parametersStale == 1) {
    form_.setText("Label48", kSizeCaption);
    form_.setText("Label47", kSizeValueCaption);
  }
}

void MainWindow::refreshPicture() {
  // A refresh asked for while one runs draws the same state; drop it.
  if (refreshing_) return;
  refreshing_ = true;
  // Together with refreshing_, a nested call returns at once, and the outer one always clears the
  // flag and ends the busy state, also when drawing throws.
  ScopeExit done([this] {
    refreshing_ = false;
    if (busy_) endBusy();
  });
  // The size labels stay hidden until endBusy shows them with the new figures.
  form_.setVisible("Label48", false);
  form_.setVisible("Label47", false);
  if (state_.flags.helpPictureShown == 1) {
    state_.flags.helpPictureShown = 0;
    preview_.removePicture();
  }
  preview_.clear();
  beginBusy();
  state_.colors.patternColorIndex = 9;
  state_.colors.sideViewColorIndex = 1;
  // recomputePattern draws by itself on success, so each branch leads to one drawing at most.
  if (state_.flags.parametersStale == 1)
    recomputePattern();
  else
    drawPicture();
}

// If the help is shown, it hides it, shows koment when Option2 or Option3 is checked or Check2 is
// not, and refreshes. Otherwise it blanks the size labels, marks the parameters stale so the next
// refresh rebuilds, and shows the type's picture with koment and without the data box.
void MainWindow::toggleHelpPicture() {
  auto& flags = state_.flags;
  if (flags.helpPictureShown != 0) {
    flags.helpPictureShown = 0;
    preview_.removePicture();
    const bool showComment =
        form_.checked("Option2") || form_.checked("Option3") || !form_.checked("Check2");
    form_.setVisible("koment", showComment);
    refreshPicture();
    return;
  }
  flags.helpPictureShown = 1;
  form_.setText("Label48", "");
  form_.setText("Label47", "");
  flags.parametersStale = 1;
  services_.events->processPending();
  if (const char* name = helpPictureOf(settings_.patternTypeKey))
    preview_.setPicture(name, services_.pictures ? services_.pictures->load(name) : nullptr);
  form_.setVisible("koment", true);
  form_.setVisible("Shape1", false);
  form_.setVisible("Label16", false);
}

// Tab widths come from the settings only while Check3 is checked, otherwise 0. Any exception from
// the build counts as failure; then parametersStale stays 1, so the next refresh or print tries
// again, and the failure with its cause, if any, is shown.
void MainWindow::recomputePattern() {
  if (state_.flags.resetLayoutView == 1) preview_.removePicture();
  services_.events->repaintNow();
  bool ok = false;
  // Cleared first, so a failure that names no cause does not show the cause of an earlier build.
  buildFailureReason_.clear();
  try {
    const bool tabs = form_.checked("Check3");
    const TabSettings& t = settings_.tabs;
    state_.tabWidths.tabWidthLeft = tabs ? t.tabLeftSetting : 0;
    state_.tabWidths.tabWidthRight = tabs ? t.tabRightSetting : 0;
    state_.tabWidths.tabWidthTop = tabs ? t.tabTopSetting : 0;
    // tabWidthBottom is a float, hence the cast; the other three take their settings unchanged.
    state_.tabWidths.tabWidthBottom = tabs ? static_cast<float>(t.tabBottomSetting) : 0.0f;
    ok = runSelectedBuild();
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    showBuildFailure();
    return;
  }
  state_.flags.parametersStale = 0;
  drawPicture();
}

// Ending the busy state first matters: endBusy would put the plain captions back and shrink
// Label47, and with busy_ false refreshPicture's ScopeExit will not call it again.
void MainWindow::showBuildFailure() {
  if (busy_) endBusy();
  form_.setText("Label48", kBuildFailed);
  placeSizeLine(!buildFailureReason_.empty());
  form_.setText("Label47", buildFailureReason_);
}

void MainWindow::placeSizeLine(bool cause) {
  // The size needs one line; a cause runs to three, kept inside the preview, which the
  // one-line box overhangs on the right.
  platform::Rect place = sizeLinePlace_;
  // For Label47's place at 4680,1020 with height 195, a cause gives width 7035 - 4680 - 60 = 2295
  // and height 3 x 195 = 585.
  if (cause) place = {place.left, place.top, kPreviewWidth - place.left - 60, 3 * place.height};
  // setPlace runs only on a change, so the repeated calls from endBusy and drawPicture leave an
  // unchanged label alone.
  if (form_.spec("Label47").place != place) form_.setPlace("Label47", place);
}

// The steps run in order: the logo and the stale flags are set and handled, the stored settings
// are applied to the controls, the dependent controls are then forced into one start state, and
// last the timer starts the tick sequence.
void MainWindow::load() {
  auto& flags = state_.flags;
  // pi as 4 x atan(1), kept in the state and handed to every build by takeCommonInputs.
  state_.pi = 4.0 * std::atan(1.0);
  form_.setSize(kMainWindowWidth, kMainWindowHeight);
  // Centres the window with integer division: on a 15360-twip-wide screen the left edge is (15360
  // - 9645) / 2 = 2857.
  form_.move((services_.screenWidthTwips - kMainWindowWidth) / 2,
             (services_.screenHeightTwips - kMainWindowHeight) / 2);
  preview_.setPicture("Logo.wmf", services_.pictures ? services_.pictures->load("Logo.wmf") : nullptr);
  flags.resetLayoutView = 1;
  flags.parametersStale = 1;
  services_.events->processPending();

  // A save killed before its rename leaves its temporary file; nothing of this run's
  // is pending yet.
  removeStaleTemporaryFiles(services_.workingFolder);
  const SettingsLoad loaded = loadSettingsFile(services_.workingFolder);
  // Only a fall-back to in-memory defaults that has a problem is reported, and the message waits
  // for the first timer tick.
  if (loaded.source == SettingsSource::DefaultsInMemory && !loaded.problem.empty())
    startupSaveProblem_ = saveFailureText(loaded.file.string(), loaded.problem);
  // Start-up always completes: a value that a handler cannot take leaves that control as
  // it is.
  try {
    applyStoredSettings(loaded.settings, state_, settings_, form_);
  } catch (const std::exception&) {
  }
  try {
    // pageOrientation 1 checks Pokoncno and any other value Lezece; reducerSlopeOption 1 or 2
    // checks Option31 or Option32, and anything else Option33.
    form_.setChecked(state_.layout.pageOrientation == 1 ? "Pokoncno" : "Lezece", true);
    form_.setChecked(state_.elbow.elbowEdgeSegment == 1 ? "robni2" : "vmesni2", true);
    const int reducerOption = state_.reducerSlopeOption;
    form_.setChecked(reducerOption == 1 ? "Option31" : reducerOption == 2 ? "Option32" : "Option33",
                     true);
    form_.setChecked(state_.truncatedCone.truncatedConeHoleUsesTopCut == 1 ? "zgornja44" : "spodnja44",
                     true);
    // Whatever was stored, start-up leaves hole mode off, elbowEdgeSegment at 1 with vmesni2
    // disabled, and the listed elbow labels and boxes hidden.
    form_.setChecked("Check2", false);
    state_.elbow.elbowEdgeSegment = 1;
    form_.setEnabled("vmesni2", false);
    for (const char* name : {"Label23", "Label30", "Label32", "Label39", "r_n2", "r_s2", "r_z2",
                             "dr_n2", "dr_s2", "dr_z2", "Label51(41)", "Label51(42)", "Label51(43)"})
      form_.setVisible(name, false);
    // A stored key that matches no type leaves the type options as they are.
    if (const PatternTypeInfo* type = patternTypeByKey(settings_.patternTypeKey))
      form_.setChecked(type->option, true);
    // Check11 and Check51 each choose between showing their Check12 or Check52 and showing the
    // levi11 or levi55 box.
    const bool frame11 = form_.checked("Check11");
    form_.setVisible("Check12", frame11);
    form_.setVisible("levi11", !frame11);
    const bool frame51 = form_.checked("Check51");
    form_.setVisible("Check52", frame51);
    form_.setVisible("levi55", !frame51);
    for (const char* name : {"komentar", "Label74", "ll1", "ll2", "Label48", "Label47"})
      form_.setText(name, "");
  } catch (const std::exception&) {
  }
  // Restarts the count, so timerTick's three-tick wait counts from here.
  flags.startupTicks = 0;
  services_.timer->setEnabled(true);
}

// Fills a PreviewContext from the state, the settings and the checked options and hands it to
// drawPreview. No build runs here, so it draws the outline of the last successful build. The
// elbow's side view is added only for the elbow type with izgled2 checked.
PreviewResult MainWindow::drawPicture() {
  placeSizeLine(false);
  // A drawing replaces the help picture, as the picture replaced the drawing.
  if (state_.flags.helpPictureShown == 1) {
    state_.flags.helpPictureShown = 0;
    preview_.removePicture();
  }
  PreviewFacts facts;
  // With no type selected, facts.patternType keeps its default.
  if (const PatternTypeInfo* type = selectedPatternType(form_)) facts.patternType = type->type;
  facts.holeMode = form_.checked("Check2");
  facts.tabsOn = form_.checked("Check3");
  facts.truncatedConeTopCutRotation = state_.truncatedCone.truncatedConeTopCutRotation;
  PreviewContext ctx{state_.outline, state_.layout,  state_.extent, state_.dataBox,
                     state_.colors,  state_.flags,   settings_,     *services_.printer,
                     preview_,       form_,          *this,         messages_,
                     facts};
  if (facts.patternType == PatternType::Elbow && form_.checked("izgled2")) {
    ctx.sideView = &state_.sideView;
    ctx.elbowSegmentCount = static_cast<int>(state_.elbow.elbowSegmentCount);
  }
  return drawPreview(ctx);
}

// No selected type, or a type with no glue, counts as success. A failed glue's reason is copied
// out because ctx is local to this call.
bool MainWindow::runSelectedBuild() {
  const PatternTypeInfo* type = selectedPatternType(form_);
  if (type == nullptr) return true;
  if (BuildGlue build = glueOf(type->type)) {
    // The build writes into scratchOutline_; a glue copies it to state_.outline only on success,
    // as buildNotchedConePattern does.
    BuildContext ctx{state_, settings_, form_, panels_, *services_.events, *services_.printer,
                     scratchOutline_};
    if (!build(ctx)) {
      buildFailureReason_ = ctx.failureReason;
      return false;
    }
  }
  // The options follow what the development (or the start-up) forced; their Click
  // handlers mark the parameters stale, and the refresh they ask for is this one.
  if (type->type == PatternType::Elbow && !form_.checked("robni2") &&
      state_.elbow.elbowEdgeSegment == 1)
    form_.setChecked("robni2", true);
  if (type->type == PatternType::TruncatedCone && !form_.checked("zgornja44") &&
      state_.truncatedCone.truncatedConeHoleUsesTopCut == 1)
    form_.setChecked("zgornja44", true);
  return true;
}

// Brings each stored box to its saved form, collects StoredSettings from the state, settings and
// form, and writes them through saveSettingsFile. On failure it shows the path and cause and
// returns false.
bool MainWindow::shraniPodatke() {
  // Each stored box first shows the value it is saved as, so the file holds what the
  // boxes show and a text that is no number ends as 0.
  for (const char* box : kStoredBoxes) {
    std::string copy = form_.text(box);
    form_.setText(box, formatAllDigits(parseDecimalComma(copy)));
  }
  std::string path, why;
  const StoredSettings stored = collectStoredSettings(state_, settings_, form_);
  if (saveSettingsFile(services_.workingFolder, stored, &path, &why)) return true;
  messages_.show(kCaption, saveFailureText(path, why));
  return false;
}

// With stale parameters it refreshes first and prints only if that cleared the flag; the message
// count taken before tells whether the refresh already informed the user. It then collects the
// type, hole mode, rotation, the data block boxes and the Text1 page list into PrintFacts for
// printSheets.
void MainWindow::printCommand() {
  beginBusy();
  ScopeExit done([this] {
    if (busy_) endBusy();
  });
  services_.events->processPending();
  if (state_.flags.parametersStale == 1) {
    const int told = messages_.shown();
    refreshPicture();
    // Never print a grid that does not match the inputs; say so unless the drawing
    // already has.
    if (state_.flags.parametersStale == 1) {
      if (messages_.shown() == told)
        messages_.show(kCaption, buildFailureReason_.empty()
                                     ? std::string(kBuildFailed)
                                     : std::string(kBuildFailed) + "\n" + buildFailureReason_);
      return;
    }
    // The refresh's ScopeExit ended the busy state, so printing enters it again.
    beginBusy();
  }
  PrintFacts facts;
  if (const PatternTypeInfo* type = selectedPatternType(form_)) facts.patternType = type->type;
  facts.holeMode = form_.checked("Check2");
  facts.truncatedConeTopCutRotation = state_.truncatedCone.truncatedConeTopCutRotation;
  for (const std::string& name : dataBlockBoxNames(settings_.patternTypeKey))
    if (form_.has(name)) facts.boxTexts[name] = form_.text(name);
  facts.pageList = form_.text("Text1");
  PrintContext ctx{*services_.printer, state_.layout, state_.dataBox, state_.outline,
                   state_.printCursor,  settings_,     facts};
  const PrintResult result = printSheets(ctx);
  if (result.clearPageList) form_.setText("Text1", "");
  // Ended before the message is shown, so the controls are usable again behind it, and the
  // ScopeExit then finds busy_ false.
  endBusy();
  // The job's message says what happened: a refusal, a failure or the file written.
  if (!result.message.empty()) messages_.show(kCaption, result.message);
}

// Shares ended_ with exitProgram: the settings are saved once, the set-up runs and the program
// quits. The restart note appears unless the outcome is NotStored.
void MainWindow::printerSetupCommand() {
  if (ended_) return;
  ended_ = true;
  shraniPodatke();
  // A choice that could not be kept does not apply at the next start either; the set-up
  // has said so.
  if (services_.printerSetup->run() != platform::PrinterSetup::Outcome::NotStored)
    messages_.show(kCaption, kRestartMessage);
  if (services_.quit) services_.quit();
}

// After printDialog_.open returns it forces a full rebuild: resetLayoutView and parametersStale
// are set to 1, the size labels blanked and the preview cleared before the refresh.
void MainWindow::settingsCommand() {
  printDialog_.open(form_);
  state_.flags.resetLayoutView = 1;
  form_.setText("Label48", "");
  form_.setText("Label47", "");
  preview_.clear();
  beginBusy();
  state_.flags.parametersStale = 1;
  refreshPicture();
}

}  // namespace durazid
