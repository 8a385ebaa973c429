#include "platform/qt/qt_printer_setup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QTabWidget>
#include <QTimer>

namespace durazid::platform::qt {

namespace {

// Whether `w` lies in `dialog` or in a window opened from it (the printer properties).
bool opensFrom(const QWidget* w, const QWidget* dialog) {
  for (; w; w = w->parentWidget())
    if (w == dialog) return true;
  return false;
}

// Keeps the print dialog to what "tiskalnik.DAT" keeps: printer, paper (the printer's
// own sizes, borderless ones and custom sizes included) and the PDF file. The page list,
// orientation and margins are the program's own; copies, pages per sheet, duplex,
// colour and the job and driver options are not kept, so they are not offered.
class DialogTrimmer : public QObject {
 public:
  DialogTrimmer(QPrintDialog& dialog, QString defaultFile) : dialog_(dialog), defaultFile_(std::move(defaultFile)) {
    qApp->installEventFilter(this);
  }
  ~DialogTrimmer() override { qApp->removeEventFilter(this); }

  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    if (!w->isWindow() || !opensFrom(w, &dialog_)) return false;
    trim(w);
    // Once more after the window's own show handling.
    QTimer::singleShot(0, w, [this, w] { trim(w); });
    return false;
  }

 private:
  static void hideParentOf(QWidget* window, const char* child) {
    if (auto* c = window->findChild<QWidget*>(QString::fromLatin1(child)))
      if (c->parentWidget()) c->parentWidget()->hide();
  }
  static void hideNamed(QWidget* window, const char* name) {
    for (QWidget* w : window->findChildren<QWidget*>(QString::fromLatin1(name))) w->hide();
  }

  void trim(QWidget* window) {
    hideNamed(window, "QPrintSettingsOutput");  // copies, page range, duplex, colour
    hideNamed(window, "pagesPerSheetButtonGroup");
    hideParentOf(window, "portrait");   // orientation
    hideParentOf(window, "topMargin");  // margins
    for (auto* tabs : window->findChildren<QTabWidget*>()) {
      for (int i = 0; i < tabs->count(); ++i) {
        const QString page = tabs->widget(i)->objectName();
        if (page == u"QCupsJobWidget" || page == u"cupsPropertiesPage") tabs->setTabVisible(i, false);
      }
    }
    if (window == &dialog_) {
      // The button that unfolds the options hidden above.
      for (auto* box : window->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons()) {
          const auto role = box->buttonRole(b);
          if (role != QDialogButtonBox::AcceptRole && role != QDialogButtonBox::RejectRole) b->hide();
        }
      if (!fileSet_ && !defaultFile_.isEmpty()) {
        if (auto* file = window->findChild<QLineEdit*>(QStringLiteral("filename"))) {
          file->setText(defaultFile_);
          fileSet_ = true;
        }
      }
    }
  }

  QPrintDialog& dialog_;
  QString defaultFile_;  // the file offered when the printer is no file yet
  bool fileSet_ = false;
};

}  // namespace

QtPrinterSetup::QtPrinterSetup(QtPrinter& printer, QWidget* parent, MessageBox* messages)
    : printer_(printer), parent_(parent), messages_(messages) {}

PrinterSetup::Outcome QtPrinterSetup::run() {
  failure_.clear();
  QPrintDialog dialog(&printer_.qprinter(), parent_);
  // The page list is the program's own; the dialog chooses printer, paper or a PDF file.
  dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
  const QString file = printer_.printsToFile()
                           ? QString()
                           : QDir(QString::fromStdString(printer_.workingFolder())).absoluteFilePath("kvorela.pdf");
  DialogTrimmer trimmer(dialog, file);
  if (dialog.exec() != QDialog::Accepted) return Outcome::Cancelled;
  if (store()) return Outcome::Stored;
  if (messages_) messages_->show("Durazid", failure_);
  return Outcome::NotStored;
}

bool QtPrinterSetup::store() {
  failure_.clear();
  return writePrinterChoice(printerChoicePath(printer_.workingFolder()), printer_.currentChoice(), &failure_);
}

}  // namespace durazid::platform::qt
