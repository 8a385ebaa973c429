#pragma once
// The dialog `kortisk` ("Dodatne nastavitve za tiskanje"): print correction from the
// measured calibration marks, the non-printable margins, the line width and the four
// print options.

#include "model/parameters.h"
#include "platform/form.h"

namespace durazid {

class PrintSettingsDialog {
 public:
  explicit PrintSettingsDialog(ProgramSettings& settings);

  platform::Form& form() { return form_; }
  const platform::Form& form() const { return form_; }

  // Centres the dialog over the main window at its top edge, fills it from the settings
  // and shows it modally; returns when "Zapri" (Enter, Esc, close) hid it.
  void open(const platform::Form& mainWindow);

  // Activation: the controls from the settings in force.
  void activate();
  // "Privzeto": all four margins 0,5 mm on screen; stored at "Zapri".
  void defaults();
  // "Reset": factors back to 1, the calibration marks on.
  void reset();
  // "Zapri": factors as shown, line width and margins clamped and shown, everything
  // stored; then the dialog hides.
  void close();

  // The factors the calibration starts from while the dialog is open.
  double dialogCorrectionX() const { return dialogCorrectionX_; }
  float dialogCorrectionY() const { return dialogCorrectionY_; }

 private:
  // A measured length typed into `Text1` (x) or `Text2` (y).
  void measured(bool xAxis);

  platform::Form form_;
  ProgramSettings& settings_;
  double dialogCorrectionX_ = 1;
  float dialogCorrectionY_ = 1;
};

}  // namespace durazid
