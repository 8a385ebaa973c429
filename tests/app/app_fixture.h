#pragma once
// The whole program as its entry point builds it, in a fresh empty working folder that
// is the current directory for the test. The printer is pinned to PDF by a stored
// choice, message boxes are recorded instead of shown, and ending the program is
// recorded instead of leaving the event loop the test runner lives in.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "model/numbers.h"
#include "platform/qt/form_view.h"
#include "platform/qt/preview_widget.h"
#include "platform/qt/qt_picture_files.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_printer_setup.h"
#include "platform/qt/qt_services.h"
#include "shell/main_window.h"
#include "support/fake_services.h"

namespace durazid::test {

namespace pq = durazid::platform::qt;

// The names in a folder, to show that a failed print left no file behind.
inline std::set<std::string> filesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

inline std::string readWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    oldCurrent_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    oldMark_ = decimalMark();
    setDecimalMark(',');
    folder_ = QDir::currentPath().toStdString();

    // An empty printer name means PDF: no test may reach a real printer.
    {
      std::ofstream choice(folder_ / "tiskalnik.DAT", std::ios::binary);
      choice << "printer=\n";
    }
    printer_ = std::make_unique<pq::QtPrinter>(folder_.string());
    ASSERT_TRUE(printer_->printsToFile());
    printerSetup_ = std::make_unique<pq::QtPrinterSetup>(*printer_);
    pictures_ = std::make_unique<pq::QtPictureFiles>(folder_.string());

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    MainWindowServices services;
    services.printer = printer_.get();
    services.messages = &messages_;
    services.printerSetup = printerSetup_.get();
    services.timer = &timer_;
    services.events = &events_;
    services.pictures = pictures_.get();
    services.workingFolder = folder_;
    services.screenWidthTwips = screen.width() * 15;
    services.screenHeightTwips = screen.height() * 15;
    services.quit = [this] { ++quitCalls_; };

    window_ = std::make_unique<MainWindow>(services);
    view_ = std::make_unique<pq::FormView>(window_->form());
    auto makePreview = [](platform::PictureBox& box, QWidget* parent) -> QWidget* {
      return new pq::PreviewWidget(box, parent);
    };
    view_->attachPictureBox("Picture1", &window_->preview(), makePreview);
    view_->attachPictureBox("Picture2", &window_->orientationIcon(), makePreview);
    view_->build();
    tabsView_ = std::make_unique<pq::FormView>(window_->panels().tabsDialog().form(), view_->window());
    tabsView_->build();
    printSettingsView_ =
        std::make_unique<pq::FormView>(window_->printSettingsDialog().form(), view_->window());
    printSettingsView_->build();
    window_->load();
    view_->show();
    QApplication::setActiveWindow(view_->window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view_->window()));
    started_.start();
  }

  void TearDown() override {
    // Views first: they observe the forms and picture boxes the window owns.
    printSettingsView_.reset();
    tabsView_.reset();
    view_.reset();
    window_.reset();
    printerSetup_.reset();
    printer_.reset();
    pictures_.reset();
    QDir::setCurrent(oldCurrent_);
    setDecimalMark(oldMark_);
  }

  // Runs the event loop until `done` holds or the time is up; true when it held.
  static bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
      if (clock.elapsed() > milliseconds) return false;
      QTest::qWait(20);
    }
    return true;
  }

  int itemsOfColor(int color) const {
    int n = 0;
    for (const auto& item : window_->preview().items())
      if (item.kind == platform::DrawItem::Kind::Line && item.color == color) ++n;
    return n;
  }

  // The first drawing: the outline in the current colour and the busy state over.
  bool waitForDrawing(int milliseconds = 15000) {
    return waitUntil([this] { return !window_->busy() && itemsOfColor(9) > 0; }, milliseconds);
  }

  QLineEdit* lineEdit(const std::string& name) const {
    return qobject_cast<QLineEdit*>(view_->widget(name));
  }

  // Replaces a box's text by typing, as the user selects it and types over it.
  void typeInto(const std::string& name, const char* text) {
    QLineEdit* edit = lineEdit(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
  }

  void clickButton(const std::string& name) {
    QWidget* w = view_->widget(name);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  }

  // Grabs the window and looks at points of the outline's bottom edge that no control
  // covers: returns how many have a pixel within 2 pixels for which `looksRight` holds;
  // *probed gets how many were looked at.
  int bottomEdgePixels(const std::function<bool(QRgb)>& looksRight, int* probed) {
    auto* preview = dynamic_cast<pq::PreviewWidget*>(view_->widget("Picture1"));
    QWidget* top = view_->window();
    const QImage shot = top->grab().toImage();
    auto covered = [&](QPoint inWindow) {
      for (const char* name : {"Shape1", "Label16", "Label48", "Label47", "Label53", "pomoc"}) {
        const QWidget* w = view_->widget(name);
        const QRect r(w->mapTo(top, QPoint(0, 0)), w->size());
        if (w->isVisible() && r.adjusted(-3, -3, 3, 3).contains(inWindow)) return true;
      }
      return false;
    };
    const PatternOutline& o = window_->state().outline;
    const double bottom = window_->state().layout.layoutBottomY;
    int found = 0;
    *probed = 0;
    for (int i = 20; i <= 380; i += 20) {
      const QPoint inPreview = preview->toPixels(o.bottomEdgeX[i], bottom - o.bottomEdgeY[i]).toPoint();
      if (!preview->rect().contains(inPreview)) {
        ADD_FAILURE() << "edge point " << i << " lies outside the preview";
        continue;
      }
      const QPoint at = preview->mapTo(top, inPreview);
      if (covered(at)) continue;
      ++*probed;
      bool hit = false;
      for (int dy = -2; dy <= 2 && !hit; ++dy)
        for (int dx = -2; dx <= 2 && !hit; ++dx) {
          const QPoint p = at + QPoint(dx, dy);
          hit = shot.rect().contains(p) && looksRight(shot.pixel(p));
        }
      if (hit) ++found;
    }
    return found;
  }

  // A branch of 165 sheets on the default landscape A4, each of about 1 KiB in the PDF:
  // a print that runs past a small disk or size limit after many whole sheets.
  void developManySheets() {
    typeInto("ooo1", "12000");
    typeInto("o1", "6000");
    typeInto("l1", "3000");
    clickButton("osvezi");
    ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000)) << "the development never ended";
    ASSERT_EQ(window_->state().flags.parametersStale, 0);
    ASSERT_GE(window_->state().layout.sheetRows * window_->state().layout.sheetColumns, 100);
  }

  bool messageShown(const std::string& text) const {
    for (const auto& m : messages_.messages)
      if (m.text == text) return true;
    return false;
  }

  std::string settingsBytes() const { return readWholeFile(folder_ / "podatki.DAT"); }

  QTemporaryDir dir_;
  QString oldCurrent_;
  char oldMark_ = '.';
  std::filesystem::path folder_;
  RecordingMessageBox messages_;
  pq::QtTimer timer_;
  pq::QtEventPump events_;
  std::unique_ptr<pq::QtPrinter> printer_;
  std::unique_ptr<pq::QtPrinterSetup> printerSetup_;
  std::unique_ptr<pq::QtPictureFiles> pictures_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<pq::FormView> view_;
  std::unique_ptr<pq::FormView> tabsView_;
  std::unique_ptr<pq::FormView> printSettingsView_;
  int quitCalls_ = 0;
  QElapsedTimer started_;
};

}  // namespace durazid::test
