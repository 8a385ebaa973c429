#pragma once
// Shared set-up of the print-job tests: a grid of sheets as a drawing leaves it, an
// outline, the settings, and helpers to read what landed on the recorded pages.

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "output/print_job.h"
#include "output/sheet_layout.h"
#include "support/recording_printer.h"

namespace durazid::test {

struct Line2 {
  double x1, y1, x2, y2;
};

// Endpoints ordered and rounded to 0.01 twip, so lines compare as sets.
inline std::tuple<long long, long long, long long, long long> lineKey(double x1, double y1,
                                                                      double x2, double y2) {
  auto r = [](double v) { return std::llround(v * 100); };
  auto a = std::make_pair(r(x1), r(y1)), b = std::make_pair(r(x2), r(y2));
  if (b < a) std::swap(a, b);
  return {a.first, a.second, b.first, b.second};
}

inline std::vector<std::tuple<long long, long long, long long, long long>> lineSet(
    const std::vector<Line2>& lines) {
  std::vector<std::tuple<long long, long long, long long, long long>> out;
  for (const auto& l : lines) out.push_back(lineKey(l.x1, l.y1, l.x2, l.y2));
  std::sort(out.begin(), out.end());
  return out;
}

inline std::vector<std::tuple<long long, long long, long long, long long>> lineSet(
    const RecordedPage& page) {
  std::vector<Line2> lines;
  for (const auto& op : page.lines()) lines.push_back({op.x1, op.y1, op.x2, op.y2});
  return lineSet(lines);
}

// Fills a polyline with a straight run of points from (x1, y1) to (x2, y2).
template <std::size_t N>
void straight(std::array<double, N>& xs, std::array<double, N>& ys, double x1, double y1, double x2,
              double y2) {
  for (std::size_t i = 0; i < N; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(N - 1);
    xs[i] = x1 + (x2 - x1) * t;
    ys[i] = y1 + (y2 - y1) * t;
  }
}

struct PrintFixture {
  RecordingPrinter printer;
  SheetLayout layout;
  DataBoxPosition dataBox;
  PatternOutline outline;
  PrintJobCursor cursor;
  ProgramSettings settings;
  PrintFacts facts;

  // A grid of rows x columns sheets of 10000 x 15000 twips; margins L 100, R 300,
  // T 200, B 50; the DATA box in its default place (bottom-left sheet); no marks.
  PrintFixture(int rows = 2, int columns = 2, int orientation = 1) {
    settings.print.marginLeft = 100;
    settings.print.marginRight = 300;
    settings.print.marginTop = 200;
    settings.print.marginBottom = 50;
    settings.options.calibrationMarks = false;
    settings.patternTypeKey = "none";
    layout.pageOrientation = orientation;
    layout.sheetWidth = 10000;
    layout.sheetHeight = 15000;
    layout.sheetRows = rows;
    layout.sheetColumns = columns;
    layout.layoutWidth = columns * layout.sheetWidth;
    layout.layoutHeight = rows * layout.sheetHeight;
    layout.layoutBottomY = layout.layoutHeight + 1000;
    dataBox = {1650, layout.layoutBottomY - 1150};
    printer.setPrintableSize(10400, 15250);
  }

  // Margin shift of the orientation set.
  double mx() const { return layout.pageOrientation == 1 ? 100 : 200; }
  double my() const { return layout.pageOrientation == 1 ? 200 : 300; }

  PrintResult print() {
    PrintContext ctx{printer, layout, dataBox, outline, cursor, settings, facts};
    return printSheets(ctx);
  }

  // One segment as the whole outline: the first seam line from a to b; every other
  // point of the outline sits at b, so nothing else has a length.
  void singleSegment(double ax, double ay, double bx, double by) {
    outline = PatternOutline{};
    auto fill = [&](auto& xs, auto& ys) {
      std::fill(xs.begin(), xs.end(), bx);
      std::fill(ys.begin(), ys.end(), by);
    };
    fill(outline.lineSeamLeftX, outline.lineSeamLeftY);
    fill(outline.topEdgeX, outline.topEdgeY);
    fill(outline.lineSeamRightX, outline.lineSeamRightY);
    fill(outline.bottomEdgeX, outline.bottomEdgeY);
    fill(outline.lineMiddleX, outline.lineMiddleY);
    fill(outline.lineTabLeftX, outline.lineTabLeftY);
    fill(outline.topTabEdgeX, outline.topTabEdgeY);
    fill(outline.lineTabRightX, outline.lineTabRightY);
    fill(outline.bottomTabEdgeX, outline.bottomTabEdgeY);
    fill(outline.lineMark1X, outline.lineMark1Y);
    fill(outline.lineMark2X, outline.lineMark2Y);
    outline.lineSeamLeftX[0] = ax;
    outline.lineSeamLeftY[0] = ay;
  }
};

}  // namespace durazid::test

namespace durazid::test {

// A polyline that is one segment from a to b: point 0 at a, every other point at b.
template <std::size_t N>
void twoPoint(std::array<double, N>& xs, std::array<double, N>& ys, double ax, double ay,
              double bx, double by) {
  std::fill(xs.begin(), xs.end(), bx);
  std::fill(ys.begin(), ys.end(), by);
  xs[0] = ax;
  ys[0] = ay;
}

}  // namespace durazid::test
