#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  const bool haveDisplay = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") ||
                           std::getenv("QT_QPA_PLATFORM");
  if (!haveDisplay) {
    std::fputs("durazid: no display available (set DISPLAY or WAYLAND_DISPLAY)\n", stderr);
    return 1;
  }
  QApplication app(argc, argv);
  return 0;
}
