#pragma once
// The dialog `zavihki`: the five tab widths, each 0..100 mm with one decimal.

#include "model/parameters.h"
#include "platform/form.h"

namespace durazid {

class TabsDialog {
 public:
  explicit TabsDialog(TabSettings& tabs);

  platform::Form& form() { return form_; }

  // Centres the dialog over the main window at its top edge, fills the boxes from the
  // settings and shows it modally; returns when "Zapri" (Enter, Esc, close) hid it.
  void open(const platform::Form& mainWindow);

  // "Zapri": each box read, clamped to 0..100, shown with one decimal and stored as
  // shown; then the dialog hides.
  void close();

 private:
  platform::Form form_;
  TabSettings& tabs_;
};

}  // namespace durazid
