#pragma once
// Printed pages read back: poppler's tools render a page of the PDF in gray, at 600 dpi.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/app_fixture.h"

namespace durazid::test {

inline constexpr int kDpi = 600;
inline constexpr double kMmPerPixel = 25.4 / kDpi;

struct Gray {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool dark(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] < 128; }
};

// Binary PGM as pdftoppm writes it (maximum 255, single-blank header).
inline Gray readPgm(const std::filesystem::path& path) {
  const std::string bytes = readWholeFile(path);
  Gray g;
  int maxValue = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P5 %d %d %d%n", &g.width, &g.height, &maxValue, &used) != 3 ||
      maxValue != 255)
    return {};
  const std::size_t size = static_cast<std::size_t>(g.width) * g.height;
  if (bytes.size() < used + 1 + size) return {};
  g.pixels.assign(bytes.begin() + used + 1, bytes.begin() + used + 1 + size);
  return g;
}

// Runs a poppler tool; its standard output, or nullopt when it could not run or failed.
inline std::optional<QString> runTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
    return std::nullopt;
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Page `page` rendered in gray at 600 dpi, the band of rows [top, top + rows).
inline Gray renderBand(const std::filesystem::path& pdf, int page, int top, int rows,
                const std::filesystem::path& prefix) {
  const QString n = QString::number(page);
  if (!runTool("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-f", n, "-l", n, "-singlefile", "-y",
                            QString::number(top), "-H", QString::number(rows), "-W", "20000",
                            QString::fromStdString(pdf.string()), QString::fromStdString(prefix.string())}))
    return {};
  return readPgm(prefix.string() + ".pgm");
}

}  // namespace durazid::test
