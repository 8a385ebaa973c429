#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "model/numbers.h"
#include "platform/qt/form_view.h"
#include "platform/qt/preview_widget.h"
#include "platform/qt/qt_picture_files.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_printer_setup.h"
#include "platform/qt/qt_services.h"
#include "shell/main_window.h"

using namespace durazid;
namespace pq = durazid::platform::qt;

int main(int argc, char** argv) {
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
                           std::getenv("QT_QPA_PLATFORM");
  if (!haveDisplay) {
    std::fputs("durazid: no display available (set DISPLAY or WAYLAND_DISPLAY)\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  if (QGuiApplication::primaryScreen() == nullptr) {
    std::fputs("durazid: no screen available\n", stderr);
    return 1;
  }
  const QString mark = QLocale::system().decimalPoint();
  setDecimalMark(mark == QStringLiteral(",") ? ',' : '.');

  const std::filesystem::path folder = QDir::currentPath().toStdString();
  pq::QtPrinter printer(folder.string());
  pq::QtPrinterSetup printerSetup(printer);
  pq::QtMessageBox messages;
  pq::QtTimer timer;
  pq::QtEventPump events;
  pq::QtPictureFiles pictures(folder.string());

  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  MainWindowServices services;
  services.printer = &printer;
  services.messages = &messages;
  services.printerSetup = &printerSetup;
  services.timer = &timer;
  services.events = &events;
  services.pictures = &pictures;
  services.workingFolder = folder;
  services.screenWidthTwips = screen.width() * 15;
  services.screenHeightTwips = screen.height() * 15;
  services.quit = [] { QCoreApplication::exit(0); };

  MainWindow window(services);
  pq::FormView view(window.form());
  auto makePreview = [](platform::PictureBox& box, QWidget* parent) -> QWidget* {
    return new pq::PreviewWidget(box, parent);
  };
  view.attachPictureBox("Picture1", &window.preview(), makePreview);
  view.attachPictureBox("Picture2", &window.orientationIcon(), makePreview);
  view.build();
  pq::FormView tabsView(window.panels().tabsDialog().form(), view.window());
  tabsView.build();
  pq::FormView printSettingsView(window.printSettingsDialog().form(), view.window());
  printSettingsView.build();
  window.load();
  view.show();
  return app.exec();
}
