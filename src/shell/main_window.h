#pragma once
// The main window `durazid`: owner of all per-run state, start-up, the refresh cycle,
// the recompute and the commands.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "model/parameters.h"
#include "model/refresh_cycle.h"
#include "output/data_box.h"
#include "output/preview.h"
#include "panels/main_state.h"
#include "panels/panels.h"
#include "panels/print_settings_dialog.h"
#include "platform/form.h"
#include "platform/picture_box.h"
#include "platform/picture_files.h"
#include "platform/printer.h"
#include "platform/services.h"

namespace durazid {

// What the main window needs of the window system.
struct MainWindowServices {
  platform::Printer* printer = nullptr;
  platform::MessageBox* messages = nullptr;
  platform::PrinterSetup* printerSetup = nullptr;
  platform::Timer* timer = nullptr;
  platform::EventPump* events = nullptr;
  platform::PictureFiles* pictures = nullptr;
  std::filesystem::path workingFolder;
  int screenWidthTwips = 0;
  int screenHeightTwips = 0;
  std::function<void()> quit;  // ends the program; no handler runs afterwards
};

// Passes messages on and counts them, so a command knows whether the user has been told.
class CountingMessageBox : public platform::MessageBox {
 public:
  explicit CountingMessageBox(platform::MessageBox* target) : target_(target) {}
  void show(const std::string& caption, const std::string& text) override {
    ++shown_;
    if (target_) target_->show(caption, text);
  }
  int shown() const { return shown_; }

 private:
  platform::MessageBox* target_;
  int shown_ = 0;
};

class MainWindow : public RefreshCycle {
 public:
  explicit MainWindow(MainWindowServices services);
  ~MainWindow() override;

  platform::Form& form() { return form_; }
  platform::PictureBox& preview() { return preview_; }
  platform::PictureBox& orientationIcon() { return icon_; }
  MainState& state() { return state_; }
  Panels& panels() { return panels_; }
  PrintSettingsDialog& printSettingsDialog() { return printDialog_; }
  ProgramSettings& settings() { return settings_; }
  const std::string& patternTypeKey() const { return settings_.patternTypeKey; }
  bool busy() const { return busy_; }

  // The `Load` event and the start-up timer's tick.
  void load();
  void timerTick();

  // Refresh cycle.
  void beginBusy() override;
  void endBusy() override;
  void refreshPicture() override;
  void recomputePattern() override;
  void toggleHelpPicture();

  // Writes the settings file; shows a message when it cannot.
  bool shraniPodatke();

 private:
  void wireShellHandlers();
  void setOrientation(int orientation);
  void exitProgram();
  bool runSelectedBuild();  // false when the build failed
  void showBuildFailure();
  // `Label47` on its one line for the size, or grown to hold a failure's cause.
  void placeSizeLine(bool cause);
  PreviewResult drawPicture();
  void printCommand();
  void printerSetupCommand();
  void settingsCommand();

  MainWindowServices services_;
  CountingMessageBox messages_;
  platform::Form form_;
  platform::PictureBox preview_;
  platform::PictureBox icon_;
  MainState state_;
  ProgramSettings settings_;
  Panels panels_;
  PrintSettingsDialog printDialog_;
  DataBoxMouse mouse_;
  PatternOutline scratchOutline_;  // a build goes here first
  std::string buildFailureReason_;  // what the last failed build named as its cause
  platform::Rect sizeLinePlace_;    // `Label47` as the form lays it out
  // Why the start-up could not save the settings, shown once the window is up.
  std::string startupSaveProblem_;
  bool busy_ = false;
  bool refreshing_ = false;
  bool ended_ = false;
};

}  // namespace durazid
