// Printing a large branch pattern, tiled over many A4 sheets, to PDF through the Qt
// printer: time and file size per sheet.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "geometry/branch.h"
#include "model/numbers.h"
#include "output/print_job.h"
#include "output/sheet_layout.h"
#include "platform/qt/qt_printer.h"

namespace durazid {
namespace {

struct PdfJob {
  QTemporaryDir dir;
  std::string pdf;
  std::unique_ptr<platform::qt::QtPrinter> printer;
  PatternOutline outline;
  SheetLayout layout;
  LayoutExtent extent;
  DataBoxPosition dataBox;
  PrintJobCursor cursor;
  ProgramSettings settings;

  // landscape: the settings file's default orientation; edges on every sheet, so no
  // sheet of the grid is blank.
  PdfJob(double mainCircumference, double branchCircumference, double length) {
    setDecimalMark(',');
    pdf = QDir(dir.path()).absoluteFilePath("bench.pdf").toStdString();
    // A stored PDF choice, so the bench never reaches a real printer.
    const std::string folder = dir.path().toStdString();
    std::string error;
    platform::qt::writePrinterChoice(platform::qt::printerChoicePath(folder), {"", pdf, "A4"}, &error);
    printer = std::make_unique<platform::qt::QtPrinter>(folder);

    BranchInput in;
    in.parameters.branchMainCircumference = mainCircumference;
    in.parameters.branchCircumference = branchCircumference;
    in.parameters.branchLength = length;
    in.parameters.branchSlope = 30;
    buildBranch(in, outline);

    settings.print.marginLeft = settings.print.marginRight = settings.print.marginTop = 28.35;
    settings.print.marginBottom = 28.35f;
    settings.print.lineWidthMultiple = 2;
    settings.options.sheetCorners = SheetMarks::AtJoints;
    settings.options.sheetEdges = SheetMarks::All;
    settings.options.calibrationMarks = true;
    settings.patternTypeKey = "prikljucek";
    layout.pageOrientation = 2;
    computeSheetLayout(layout, extent, outline, settings.print, *printer, {});
    layout.layoutBottomY = layout.layoutHeight;
    dataBox = {1650, layout.layoutBottomY - 1150};
  }

  PrintResult print() {
    PrintFacts facts;
    facts.patternType = PatternType::Branch;
    facts.boxTexts = {{"ddd1", "954,9"}, {"d1", "954,9"}, {"l1", "3000,0"}, {"zamik1", "0,0"},
                      {"gama1", "30,0"}, {"dx1", "0,0"}};
    PrintContext ctx{*printer, layout, dataBox, outline, cursor, settings, facts};
    return printSheets(ctx);
  }
};

// The argument is the main and branch circumference and the length, in mm; the
// sizes show how the cost grows with the number of sheets.
void BM_PrintLargeBranchToPdf(benchmark::State& state) {
  const double size = static_cast<double>(state.range(0));
  PdfJob job(size, size, size);
  const int sheets = sheetCount(job.layout);
  if (size >= 3000 && sheets < 60) {
    state.SkipWithError("the pattern needs fewer than 60 sheets");
    return;
  }
  PrintResult last;
  for (auto _ : state) {
    last = job.print();
    benchmark::DoNotOptimize(last);
  }
  if (last.failed || last.sheetsPrinted != sheets) {
    state.SkipWithError(("the job failed: " + last.message).c_str());
    return;
  }
  const double bytes = static_cast<double>(QFileInfo(QString::fromStdString(job.pdf)).size());
  state.counters["sheets"] = sheets;
  state.counters["bytes_per_sheet"] = bytes / sheets;
  state.counters["s_per_sheet"] = benchmark::Counter(
      sheets, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_PrintLargeBranchToPdf)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace durazid

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
