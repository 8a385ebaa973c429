#include "platform/qt/qt_printer_setup.h"

#include <QPrintDialog>

namespace durazid::platform::qt {

QtPrinterSetup::QtPrinterSetup(QtPrinter& printer, QWidget* parent) : printer_(printer), parent_(parent) {}

bool QtPrinterSetup::run() {
  failure_.clear();
  QPrintDialog dialog(&printer_.qprinter(), parent_);
  // The page list is the program's own; the dialog chooses printer, paper or a PDF file.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  if (dialog.exec() != QDialog::Accepted) return false;
  return store();
}

bool QtPrinterSetup::store() {
  failure_.clear();
  return writePrinterChoice(printerChoicePath(printer_.workingFolder()), printer_.currentChoice(), &failure_);
}

}  // namespace durazid::platform::qt
