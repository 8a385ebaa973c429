#pragma once
// Pages of the printed PDF, rendered by poppler's pdftoppm in gray at 600 dpi.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/app_fixture.h"

namespace durazid::test::pdf {

inline constexpr int kDpi = 600;
inline constexpr double kMmPerPixel = 25.4 / kDpi;

struct Gray {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  bool dark(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height &&
           pixels[static_cast<std::size_t>(y) * width + x] < 128;
  }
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

// A whole page.
inline Gray renderPage(const std::filesystem::path& pdf, int page,
                       const std::filesystem::path& prefix) {
  const QString n = QString::number(page);
  if (!runTool("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-f", n, "-l", n, "-singlefile",
                            QString::fromStdString(pdf.string()),
                            QString::fromStdString(prefix.string())}))
    return {};
  return readPgm(prefix.string() + ".pgm");
}

struct DarkRun {
  int at = -1;           // the row (or column) of the run
  int from = 0, to = -1;  // its first and last pixel
  int length() const { return to - from + 1; }
};

// The longest dark run of every column (vertical) or row (horizontal) that is at least
// `least` pixels long.
inline std::vector<DarkRun> longRuns(const Gray& g, bool vertical, int least) {
  std::vector<DarkRun> runs;
  const int lines = vertical ? g.width : g.height;
  const int along = vertical ? g.height : g.width;
  for (int a = 0; a < lines; ++a) {
    DarkRun best, cur;
    cur.at = best.at = a;
    for (int b = 0; b <= along; ++b) {
      const bool d = b < along && (vertical ? g.dark(a, b) : g.dark(b, a));
      if (d) {
        if (cur.to != b - 1) cur.from = b;
        cur.to = b;
      } else if (cur.to == b - 1 && cur.length() > best.length()) {
        best = cur;
      }
    }
    if (best.length() >= least) runs.push_back(best);
  }
  return runs;
}

}  // namespace durazid::test::pdf
