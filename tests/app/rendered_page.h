#pragma once
// Printed pages rendered back by poppler (pdftoppm, pdfinfo) and measured: gray pixels at
// 600 dpi, lines found by their dark pixels.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "app/app_fixture.h"

namespace durazid::test {

constexpr int kDpi = 600;
constexpr double kMmPerPixel = 25.4 / kDpi;

struct Gray {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  // Off the page counts as white.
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

// Columns dark on nearly every row of [fromRow, toRow]: vertical lines.
inline std::vector<int> verticalLines(const Gray& g, int fromRow, int toRow) {
  std::vector<int> columns;
  for (int x = 0; x < g.width; ++x) {
    int dark = 0;
    for (int y = fromRow; y <= toRow; ++y) dark += g.dark(x, y);
    if (dark >= 0.95 * (toRow - fromRow + 1)) columns.push_back(x);
  }
  return columns;
}

// The row with the most dark pixels: the pattern's bottom edge on these sheets.
inline int fullestRow(const Gray& g) {
  int best = 0, bestCount = -1;
  for (int y = 0; y < g.height; ++y) {
    int count = 0;
    for (int x = 0; x < g.width; ++x) count += g.dark(x, y);
    if (count > bestCount) best = y, bestCount = count;
  }
  return best;
}

inline bool darkRun(const Gray& g, int row, int fromX, int toX) {
  for (int x = fromX; x <= toX; ++x)
    if (!g.dark(x, row) && !(row > 0 && g.dark(x, row - 1)) && !(row + 1 < g.height && g.dark(x, row + 1)))
      return false;
  return true;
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

}  // namespace durazid::test
