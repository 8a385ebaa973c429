#include "platform/qt/qt_printer_setup.h"

#include <QPrintDialog>

namespace durazid::platform::qt {

QtPrinterSetup::QtPrinterSetup(QtPrinter& printer, QWidget* parent, MessageBox* messages)
    : printer_(printer), parent_(parent), messages_(messages) {}

bool QtPrinterSetup::run() {
  failure_.clear();
  QPrintDialog dialog(&printer_.qprinter(), parent_);
  // The page list is the program's own; the dialog chooses printer, paper or a PDF file.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  if (dialog.exec() != QDialog::Accepted) return false;
  if (store()) return true;
  if (messages_) messages_->show("Durazid", failure_);
  return false;
}

bool QtPrinterSetup::store() {
  failure_.clear();
  return writePrinterChoice(printerChoicePath(printer_.workingFolder()), printer_.currentChoice(), &failure_);
}

}  // namespace durazid::platform::qt
