// "Tiskalnik": the dialog's choice reaches "tiskalnik.DAT" and the next start.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPageSize>
#include <QRegularExpression>
#include <QTimer>

#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <optional>

#include "model/file_calls.h"
#include "platform/qt/qt_printer_setup.h"
#include "support/failing_disk.h"
#include "support/fake_services.h"
#include "support/injected_faults.h"

#include "qt/print_dialog_probe.h"

namespace durazid::platform::qt {
namespace {

// QIODevice::WriteOnly truncates, so the bytes replace whatever the file held. The ASSERT_TRUE
// only returns from this helper; the calling test goes on with its failure recorded.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Closes the modal dialog as soon as it shows.
void closeDialogSoon(bool accept) {
  // A zero-delay timer fires from the event loop that the dialog's modal run starts, so this must
  // be queued just before run(). It acts on whichever modal widget is active at that moment, and
  // does nothing when that widget is not a QDialog.
  QTimer::singleShot(0, [accept] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
      accept ? dialog->accept() : dialog->reject();
  });
}

// The file asks for A4, but the printer's page is set to A3 before the dialog is confirmed. The
// stored paper must therefore come from the printer's current state, not from the file it was read
// from.
TEST(PrinterSetup, ConfirmedChoiceIsStoredAndAppliedAtTheNextStart) {
  QTemporaryDir dir;
  const QString out = dir.filePath("izpis.pdf");
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=\noutput=" + out.toUtf8() + "\npaper=A4\n");
  QtPrinter printer(dir.path().toStdString());
  printer.qprinter().setPageSize(QPageSize(QPageSize::A3));  // as if chosen in the dialog

  QtPrinterSetup setup(printer);
  closeDialogSoon(true);
  ASSERT_EQ(setup.run(), PrinterSetup::Outcome::Stored) << setup.failure();
  EXPECT_EQ(setup.failure(), "");

  // The stored file is read back: printer stays empty, output keeps the file's path, and paper
  // becomes A3.
  const auto stored = readPrinterChoice(printerChoicePath(dir.path().toStdString()));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->printer, "");
  EXPECT_EQ(stored->output, out.toStdString());
  EXPECT_EQ(stored->paper, "A3");

  // A fresh printer from the same folder stands for the next start. With setOrientation(1) its
  // printable width is 297 × 56.7 units, A3's portrait width at 56.7 units per millimetre.
  QtPrinter next(dir.path().toStdString());
  next.setOrientation(1);
  EXPECT_NEAR(next.printableWidth(), 297 * 56.7, 0.5);
  EXPECT_EQ(next.currentChoice(), *stored);
}

// The printer holds A3 as if chosen, yet after a cancelled dialog the file must still say A5. This
// shows a rejected dialog writes nothing.
TEST(PrinterSetup, CancelStoresNothing) {
  QTemporaryDir dir;
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=\npaper=A5\n");
  QtPrinter printer(dir.path().toStdString());
  printer.qprinter().setPageSize(QPageSize(QPageSize::A3));
  QtPrinterSetup setup(printer);
  closeDialogSoon(false);
  EXPECT_EQ(setup.run(), PrinterSetup::Outcome::Cancelled);
  EXPECT_EQ(setup.failure(), "");
  EXPECT_EQ(readPrinterChoice(printerChoicePath(dir.path().toStdString()))->paper, "A5");
}

// store() is called without any dialog. The folder is removed after the printer has read it, so
// the write has nowhere to go, and the failure text must name the file.
TEST(PrinterSetup, WriteFailureIsReported) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("gone");
  ASSERT_TRUE(QDir().mkdir(folder));
  writeFile(folder + "/tiskalnik.DAT", "printer=\n");
  QtPrinter printer(folder.toStdString());
  ASSERT_TRUE(QDir(folder).removeRecursively());  // the working folder disappears

  QtPrinterSetup setup(printer);
  EXPECT_FALSE(setup.store());
  EXPECT_NE(setup.failure().find("tiskalnik.DAT"), std::string::npos) << setup.failure();
}

// A choice the dialog confirmed but that cannot be stored is told to the user, with
// the file it concerns, why, and that the choice was not kept; it is never taken as stored.
TEST(PrinterSetup, AFailedSaveIsShownNotTakenAsSuccess) {
  // Each case spoils the working folder in its own way (spoil) and gives the reason expected
  // inside the parentheses of the message.
  struct Case {
    const char* what;
    std::function<void(const QString& folder)> spoil;
    bool needsPermissions;  // the superuser writes into a read-only folder
    std::string reason;
  } cases[] = {
      {"a folder in the file's place", [](const QString& f) { ASSERT_TRUE(QDir(f).mkdir("tiskalnik.DAT")); }, false,
       "na tem mestu je mapa"},
      {"a folder in the file's place holding a file",
       [](const QString& f) {
         ASSERT_TRUE(QDir(f).mkpath("tiskalnik.DAT/x"));
       },
       false, "na tem mestu je mapa"},
      {"the working folder gone", [](const QString& f) { ASSERT_TRUE(QDir(f).removeRecursively()); }, false,
       "mapa ne obstaja"},
      {"a read-only working folder",
       [](const QString& f) {
         ASSERT_TRUE(QFile::remove(f + "/tiskalnik.DAT"));
         ASSERT_TRUE(QFile::setPermissions(f, QFile::ReadOwner | QFile::ExeOwner));
       },
       true, "dostop ni dovoljen"},
      {"the disk full at the write",
       [](const QString&) { setFileFault([](FileStep s) { return s == FileStep::Write ? ENOSPC : 0; }); }, false,
       "na disku ni dovolj prostora"},
      {"the disk full at the flush to disk",
       [](const QString&) { setFileFault([](FileStep s) { return s == FileStep::Sync ? ENOSPC : 0; }); }, false,
       "na disku ni dovolj prostora"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString folder = dir.filePath("work");
    ASSERT_TRUE(QDir().mkdir(folder));
    writeFile(folder + "/tiskalnik.DAT", "printer=\n");
    QtPrinter printer(folder.toStdString());
    // The file is removed here for every case except the read-only one. That case's spoil removes
    // it itself, while the folder can still be written, and only then drops write permission.
    if (c.what != std::string("a read-only working folder")) QFile::remove(folder + "/tiskalnik.DAT");
    c.spoil(folder);
    // The superuser ignores the folder's permissions, so there the refusal is injected where the
    // file is opened. The message stays the same as for an ordinary user.
    if (c.needsPermissions && ::geteuid() == 0) {
      test::note(std::string(c.what) + ": the superuser writes there; EACCES injected where the file is made");
      setFileFault(test::failAt(FileStep::Open, EACCES));
    }

    test::RecordingMessageBox messages;
    QtPrinterSetup setup(printer, nullptr, &messages);
    closeDialogSoon(true);
    EXPECT_EQ(setup.run(), PrinterSetup::Outcome::NotStored);
    // The fault is cleared right after run(), so it cannot reach the checks below or the next
    // case.
    setFileFault({});
    // The expected text is the prefix, the file's absolute path, the reason in parentheses, a line
    // break, and the sentence that the choice was not kept. The message box must show exactly this
    // text, once.
    const std::string told = "Nastavitev tiskalnika ni bilo mogoče shraniti v datoteko: " +
                             QDir(folder).absoluteFilePath("tiskalnik.DAT").toStdString() + " (" + c.reason +
                             ")\nIzbira tiskalnika ni ohranjena.";
    EXPECT_EQ(setup.failure(), told);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Durazid");
    EXPECT_EQ(messages.messages[0].text, setup.failure());
    // Owner rights are restored so that QTemporaryDir can remove the folder when the case ends.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }

  // A save that works says nothing.
  QTemporaryDir dir;
  // The control case: the same setup with nothing spoiled ends Stored and shows no message.
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=\n");
  QtPrinter printer(dir.path().toStdString());
  test::RecordingMessageBox messages;
  QtPrinterSetup setup(printer, nullptr, &messages);
  closeDialogSoon(true);
  EXPECT_EQ(setup.run(), PrinterSetup::Outcome::Stored) << setup.failure();
  EXPECT_TRUE(messages.messages.empty());
}

// A file that cannot be opened yields a marker rather than empty bytes, so it can never match an
// expected content by accident.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// A choice confirmed when the disk is full, or when writing stops part way, keeps the
// old file byte for byte and is told as not kept, never as stored.
TEST(PrinterSetup, AWriteThatStopsPartWayKeepsTheOldChoice) {
  // fullFilesystem cases run on a filled small disk, or use an injected ENOSPC when none can be
  // mounted. The other cases run in a scratch folder under a write limit of `limit` bytes.
  struct Case {
    const char* what;
    bool fullFilesystem;  // else writes stop at `limit` bytes into a file
    rlim_t limit;
  } cases[] = {
      {"a full filesystem", true, 0},
      {"no byte can be written", false, 0},
      {"writing stops after 9 bytes", false, 9},
      {"writing stops one byte short", false, 0},  // the limit is set from the new text below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::SmallFilesystem disk;
    QTemporaryDir scratch;
    // Without mount rights the first write fails as on a full disk.
    const bool injected = c.fullFilesystem && !disk.mounted();
    if (injected) {
      test::note(std::string(c.what) + ": no filesystem could be mounted; ENOSPC injected at the first write");
    }
    const bool realDisk = c.fullFilesystem && !injected;
    const QString folder = realDisk ? QString::fromStdString(disk.path()) : scratch.path();
    const QString file = QDir(folder).filePath("tiskalnik.DAT");
    const QByteArray old = "printer=\noutput=" + QDir(folder).filePath("star.pdf").toUtf8() + "\npaper=A4\n";
    writeFile(file, old);
    QtPrinter printer(folder.toStdString());
    // As chosen in the dialog: another file and paper, a longer text than the old one.
    printer.qprinter().setOutputFileName(QDir(folder).filePath("nova-izbira-tiskalnika.pdf"));
    printer.qprinter().setPageSize(QPageSize(QPageSize::A3));
    // newSize is built in the same format as the stored file. The check that it exceeds the old
    // size means the new text is longer than the old one. A limit of newSize − 1 (for example 79
    // when newSize is 80) then stops the write one byte before the new text is complete.
    const std::size_t newSize = ("printer=\noutput=" + printer.currentChoice().output + "\npaper=A3\n").size();
    ASSERT_GT(newSize, static_cast<std::size_t>(old.size()));
    const rlim_t limit = std::string(c.what) == "writing stops one byte short" ? newSize - 1 : c.limit;
    // The disk is filled only after the old file is on it, so the old choice survives while the
    // new one has no room.
    if (realDisk) { ASSERT_TRUE(disk.fill()); }
    bool faultHit = false;
    std::optional<test::FaultScope> fault;
    if (injected) {
      // ENOSPC is returned only at the first Write. faultHit records that the store actually
      // reached a write, which is checked against `injected` below.
      fault.emplace([&faultHit](FileStep s) {
        if (s != FileStep::Write || faultHit) return 0;
        faultHit = true;
        return ENOSPC;
      });
    }

    test::RecordingMessageBox messages;
    QtPrinterSetup setup(printer, nullptr, &messages);
    closeDialogSoon(true);
    PrinterSetup::Outcome outcome;
    {
      // The limit holds only inside this block, around run(). The reads and checks that follow are
      // not cut short by it.
      std::optional<test::WriteLimit> stop;
      if (!c.fullFilesystem) {
        stop.emplace(limit);
        ASSERT_TRUE(stop->ok());
      }
      outcome = setup.run();
    }
    // The fault is dropped before the file is read back, so readAll works normally.
    fault.reset();
    EXPECT_EQ(injected, faultHit);
    EXPECT_EQ(outcome, PrinterSetup::Outcome::NotStored);
    EXPECT_EQ(readAll(file), old);
    const std::string told = "Nastavitev tiskalnika ni bilo mogoče shraniti v datoteko: " +
                             QDir(folder).absoluteFilePath("tiskalnik.DAT").toStdString() + " (" +
                             (c.fullFilesystem ? "na disku ni dovolj prostora" : "datoteka je prevelika") +
                             ")\nIzbira tiskalnika ni ohranjena.";
    EXPECT_EQ(setup.failure(), told);
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, told);
    // Nothing half written is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList({realDisk ? ".filler" : "", "tiskalnik.DAT"}).filter(QRegularExpression(".")));
    // The next start still finds the old choice.
    EXPECT_EQ(readPrinterChoice(file.toStdString())->output, QDir(folder).filePath("star.pdf").toStdString());
  }
}

using test_probe::expectOnlyWhatIsKept;
using test_probe::lookAtTheDialog;
using test_probe::Offered;

// With no output in tiskalnik.DAT, the dialog offers kvorela.pdf in the working folder, given as
// an absolute path.
TEST(PrinterSetup, TheDialogOffersOnlyWhatIsKept) {
  QTemporaryDir dir;
  writeFile(dir.filePath("tiskalnik.DAT"), "printer=\n");
  QtPrinter printer(dir.path().toStdString());
  QtPrinterSetup setup(printer);
  const Offered seen = lookAtTheDialog(setup);
  expectOnlyWhatIsKept(seen);
  EXPECT_EQ(seen.fileName, QDir(dir.path()).absoluteFilePath("kvorela.pdf"));
}

// Every paper the dialog offers comes back at the next start, a custom size included.
TEST(PrinterSetup, EveryPaperIsKeptForTheNextStart) {
  // portraitMm is the size expected back in millimetres, portrait. For the inch case, 8 × 25.4 =
  // 203.2 and 9 × 25.4 = 228.6.
  struct Case {
    const char* what;
    QPageSize paper;
    QSizeF portraitMm;
  } cases[] = {
      {"A3", QPageSize(QPageSize::A3), {297, 420}},
      {"Letter", QPageSize(QPageSize::Letter), {215.9, 279.4}},
      {"custom in mm", QPageSize(QSizeF(200.5, 300), QPageSize::Millimeter), {200.5, 300}},
      {"custom in inches", QPageSize(QSizeF(8, 9), QPageSize::Inch), {203.2, 228.6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    writeFile(dir.filePath("tiskalnik.DAT"), "printer=\n");
    QtPrinter printer(dir.path().toStdString());
    printer.qprinter().setPageSize(c.paper);  // as chosen in the dialog
    QtPrinterSetup setup(printer);
    // store() writes the choice without showing the dialog, so each paper is checked on its own.
    ASSERT_TRUE(setup.store()) << setup.failure();

    QtPrinter next(dir.path().toStdString());
    next.setOrientation(1);
    // Dividing by 56.7 turns printer units back into millimetres. The tolerance of 0.05 mm allows
    // for the rounding of 56.7.
    EXPECT_NEAR(next.printableWidth() / 56.7, c.portraitMm.width(), 0.05);
    EXPECT_NEAR(next.printableHeight() / 56.7, c.portraitMm.height(), 0.05);
    EXPECT_EQ(next.currentChoice(), printer.currentChoice());
  }
}

}  // namespace
}  // namespace durazid::platform::qt
