/*
 * Opens the print dialog of a QtPrinterSetup, records what it and its page set-up window show,
 * cancels both and returns the record; expectOnlyWhatIsKept then checks that record against the
 * reduced set of controls. The inspection runs in timers that are scheduled before setup.run(), so
 * they fire inside the dialog's own event loop. The first timer reads the print dialog and clicks
 * Properties. The second timer was queued before that click, so it reads the page set-up window,
 * then rejects it and the print dialog. Every control is found by its Qt object name.
 */
#pragma once
// Looks at what the print dialog of "Tiskalnik" offers, as the user meets it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTabWidget>
#include <QTimer>

#include "platform/qt/qt_printer_setup.h"

namespace durazid::platform::qt::test_probe {

// What the dialog still offers, as the user meets it: the print dialog and, from its
// "Properties", the page set-up.
struct Offered {
  // Each default is the opposite of what expectOnlyWhatIsKept wants, so a dialog that was never
  // seen fails every check.
  bool moreOptions = true;     // the button that unfolds copies, page range, duplex, colour
  bool copiesAndRange = true;  // those options themselves
  bool properties = false;
  bool paperSize = false;
  bool orientation = true, margins = true, pagesPerSheet = true, jobOptions = true, driverOptions = true;
  QString fileName;
};

// Returns the visibility of the first tab page, in any tab widget, whose object name matches;
// returns false when there is no such page.
inline bool tabShown(QWidget* window, const char* page) {
  for (auto* tabs : window->findChildren<QTabWidget*>())
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->widget(i)->objectName() == QLatin1String(page)) return tabs->isTabVisible(i);
  return false;
}

// Judges the control by its parent group's visibility. Missing controls and controls without a
// parent count as hidden.
inline bool parentShown(QWidget* window, const char* child) {
  auto* c = window->findChild<QWidget*>(QString::fromLatin1(child));
  return c && c->parentWidget() && c->parentWidget()->isVisible();
}

// Opens the dialog of `setup`, looks at what it offers, then cancels it.
inline Offered lookAtTheDialog(QtPrinterSetup& setup) {
  Offered seen;
  // The 50 ms delay lets run() put up the modal dialog first; seen is filled in by reference.
  QTimer::singleShot(50, [&] {
    auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
    // With no modal print dialog, seen keeps its failing defaults.
    if (!dialog) return;
    // Reset first, so only a visible button with a role other than accept or reject can set it
    // back to true.
    seen.moreOptions = false;
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
      for (QAbstractButton* b : box->buttons()) {
        const auto role = box->buttonRole(b);
        if (role != QDialogButtonBox::AcceptRole && role != QDialogButtonBox::RejectRole && b->isVisible())
          seen.moreOptions = true;
      }
    auto* output = dialog->findChild<QWidget*>("QPrintSettingsOutput");
    seen.copiesAndRange = output && output->isVisible();
    if (auto* file = dialog->findChild<QLineEdit*>("filename")) seen.fileName = file->text();
    auto* properties = dialog->findChild<QAbstractButton*>("properties");
    seen.properties = properties && properties->isVisible() && properties->isEnabled();
    // Queued before the click below, so it fires once the Properties window is up.
    QTimer::singleShot(100, [&, dialog] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        // Passes over the print dialog, hidden windows and non-dialogs; the page set-up is the
        // dialog holding pageSizeCombo.
        if (w == dialog || !w->isVisible() || !qobject_cast<QDialog*>(w)) continue;
        auto* size = w->findChild<QComboBox*>("pageSizeCombo");
        if (!size) continue;
        seen.paperSize = size->isVisible() && size->isEnabled();
        seen.orientation = parentShown(w, "portrait");
        seen.margins = parentShown(w, "topMargin");
        auto* perSheet = w->findChild<QWidget*>("pagesPerSheetButtonGroup");
        seen.pagesPerSheet = perSheet && perSheet->isVisible();
        seen.jobOptions = tabShown(w, "QCupsJobWidget");
        seen.driverOptions = tabShown(w, "cupsPropertiesPage");
        qobject_cast<QDialog*>(w)->reject();
      }
      // Rejecting the print dialog lets setup.run() return.
      dialog->reject();
    });
    if (properties) properties->click();
  });
  setup.run();
  return seen;
}

inline void expectOnlyWhatIsKept(const Offered& seen) {
  EXPECT_FALSE(seen.moreOptions);
  EXPECT_FALSE(seen.copiesAndRange);
  EXPECT_TRUE(seen.properties);
  EXPECT_TRUE(seen.paperSize);
  EXPECT_FALSE(seen.orientation);
  EXPECT_FALSE(seen.margins);
  EXPECT_FALSE(seen.pagesPerSheet);
  EXPECT_FALSE(seen.jobOptions);
  EXPECT_FALSE(seen.driverOptions);
}

}  // namespace durazid::platform::qt::test_probe
