/*
 * Starts the program. The process is prepared for writing and a display is looked for before Qt is
 * started, so that a missing X server gives one short message. Then the Slovenian texts are
 * installed and the system decimal mark is taken. The Qt services are built around the current
 * folder, handed to MainWindow, and form views are built for the main form and two dialogs before
 * loading and entering the event loop. The services are declared before the window, so they are
 * destroyed after it.
 */
#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QScreen>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "model/numbers.h"
#include "platform/qt/form_view.h"
#include "platform/qt/preview_widget.h"
#include "platform/qt/qt_picture_files.h"
#include "platform/qt/qt_printer.h"
#include "platform/qt/qt_printer_setup.h"
#include "platform/qt/qt_services.h"
#include "shell/main_window.h"
#include "shell/process_start.h"

using namespace durazid;
namespace pq = durazid::platform::qt;

namespace {

// The connection only tests whether something listens on the socket, and the socket is closed at
// once.
bool connectsTo(const std::string& path, bool abstract) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // For an abstract name, sun_path[0] stays the zero byte from the value-initialised address.
  const std::size_t offset = abstract ? 1 : 0;
  // A name that does not fit, or that leaves no trailing zero for a filesystem path, is refused
  // without trying.
  if (path.size() + offset >= sizeof(addr.sun_path)) return false;
  std::memcpy(addr.sun_path + offset, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  // The length counts only the bytes used, which abstract names require because every byte of the
  // length belongs to the name.
  const auto len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
  const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), len) == 0;
  ::close(fd);
  return ok;
}

// Qt aborts with a screenful when it cannot reach the X server, so a local display
// (":N") is tried first; other kinds of display are left to Qt.
bool haveDisplay() {
  // An explicitly chosen Qt platform or a Wayland session skips the check.
  if (std::getenv("QT_QPA_PLATFORM") || std::getenv("WAYLAND_DISPLAY")) return true;
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return false;
  // A display with a host part, such as "host:0", is left to Qt.
  if (display[0] != ':') return true;
  std::string number(display + 1);
  // The screen number after a dot is cut off, so ":0.1" gives "0" and the socket
  // "/tmp/.X11-unix/X0".
  number = number.substr(0, number.find('.'));
  // An empty or non-numeric display number is left to Qt.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return true;
  const std::string socket = "/tmp/.X11-unix/X" + number;
  // The abstract socket is tried first and then the file; if either accepts a connection, the
  // server is taken as reachable.
  return connectsTo(socket, true) || connectsTo(socket, false);
}

}  // namespace

int main(int argc, char** argv) {
  // Before Qt or the program writes anything.
  prepareProcessForWrites();
  // Returns 1 with a short message, so Qt never starts and never aborts.
  if (!haveDisplay()) {
    std::fputs("durazid: no display available (set DISPLAY or WAYLAND_DISPLAY)\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  app.setWindowIcon(QIcon(QStringLiteral(":/pictures/icon.svg")));
  // Qt's translations folder is used here. A catalogue that is missing leaves those texts in
  // English.
  pq::installSlovenianTexts();
  // Checked only after QApplication exists, since the screens are known only from then on.
  if (QGuiApplication::primaryScreen() == nullptr) {
    std::fputs("durazid: no screen available\n", stderr);
    return 1;
  }
  const QString mark = QLocale::system().decimalPoint();
  // A comma from the system locale gives ','; any other mark gives '.'.
  setDecimalMark(mark == QStringLiteral(",") ? ',' : '.');

  // The current folder at start-up is the working folder of the printer choice, the picture files
  // and the window.
  const std::filesystem::path folder = QDir::currentPath().toStdString();
  pq::QtPrinter printer(folder.string());
  pq::QtMessageBox messages;
  pq::QtPrinterSetup printerSetup(printer, nullptr, &messages);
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
  // 15 twips per pixel is assumed, so a 1920-pixel-wide screen gives 28800 twips.
  services.screenWidthTwips = screen.width() * 15;
  services.screenHeightTwips = screen.height() * 15;
  // Quitting ends the event loop with 0, so app.exec() returns and main unwinds normally.
  services.quit = [] { QCoreApplication::exit(0); };

  MainWindow window(services);
  pq::FormView view(window.form());
  auto makePreview = [](platform::PictureBox& box, QWidget* parent) -> QWidget* {
    return new pq::PreviewWidget(box, parent);
  };
  // The picture boxes are attached before build(), so build() creates a PreviewWidget for each of
  // them.
  view.attachPictureBox("Picture1", &window.preview(), makePreview);
  view.attachPictureBox("Picture2", &window.orientationIcon(), makePreview);
  view.build();
  // The dialog views are given the main view's window as their parent.
  pq::FormView tabsView(window.panels().tabsDialog().form(), view.window());
  tabsView.build();
  pq::FormView printSettingsView(window.printSettingsDialog().form(), view.window());
  printSettingsView.build();
  // The window is loaded once all views are built and before the main view is shown.
  window.load();
  view.show();
  return app.exec();
}
