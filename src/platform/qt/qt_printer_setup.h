#pragma once
// "Tiskalnik": the system print dialog on the application's printer; the choice is
// kept in "tiskalnik.DAT" of the working folder for the next start.

#include <string>

#include "platform/qt/qt_printer.h"
#include "platform/services.h"

class QWidget;

namespace durazid::platform::qt {

class QtPrinterSetup : public PrinterSetup {
 public:
  // A choice that cannot be stored is told through `messages` (when given).
  explicit QtPrinterSetup(QtPrinter& printer, QWidget* parent = nullptr, MessageBox* messages = nullptr);

  // NotStored when the file could not be written: failure() then says why and that the
  // choice was not kept, and the user is told.
  Outcome run() override;
  // Stores the printer's present choice; used by run() after the dialog.
  bool store();
  std::string failure() const { return failure_; }

 private:
  QtPrinter& printer_;
  QWidget* parent_;
  MessageBox* messages_;
  std::string failure_;
};

}  // namespace durazid::platform::qt
