// "Tiskaj" on the running program, to PDF: one page per sheet of the grid and the
// developed width measured on the rendered pages.

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "app/app_fixture.h"
#include "app/pdf_pages.h"
#include "output/sheet_layout.h"

namespace durazid::test {
namespace {

// Columns dark on nearly every row of [fromRow, toRow]: vertical lines.
std::vector<int> verticalLines(const Gray& g, int fromRow, int toRow) {
  std::vector<int> columns;
  for (int x = 0; x < g.width; ++x) {
    int dark = 0;
    for (int y = fromRow; y <= toRow; ++y) dark += g.dark(x, y);
    if (dark >= 0.95 * (toRow - fromRow + 1)) columns.push_back(x);
  }
  return columns;
}

// The row with the most dark pixels: the pattern's bottom edge on these sheets.
int fullestRow(const Gray& g) {
  int best = 0, bestCount = -1;
  for (int y = 0; y < g.height; ++y) {
    int count = 0;
    for (int x = 0; x < g.width; ++x) count += g.dark(x, y);
    if (count > bestCount) best = y, bestCount = count;
  }
  return best;
}

bool darkRun(const Gray& g, int row, int fromX, int toX) {
  for (int x = fromX; x <= toX; ++x)
    if (!g.dark(x, row) && !(row > 0 && g.dark(x, row - 1)) && !(row + 1 < g.height && g.dark(x, row + 1)))
      return false;
  return true;
}

TEST_F(AppFixture, PrintWritesOnePagePerSheetAtFullScale) {
  ASSERT_TRUE(waitForDrawing());
  const SheetLayout& layout = window_->state().layout;
  const int sheets = sheetCount(layout);
  ASSERT_EQ(layout.sheetColumns, 2) << "the default branch is expected across two sheets";
  ASSERT_EQ(layout.sheetRows, 1);

  clickButton("Natisni");
  const std::filesystem::path pdf = folder_ / "kvorela.pdf";
  ASSERT_TRUE(std::filesystem::is_regular_file(pdf)) << "no PDF in the working folder";
  const std::string where = QFileInfo(QString::fromStdString(pdf.string())).absoluteFilePath().toStdString();
  EXPECT_TRUE(messageShown("Kvorela je shranjena v datoteko: " + where));
  EXPECT_EQ(messages_.messages.size(), 1u);
  EXPECT_FALSE(window_->busy());
  EXPECT_TRUE(view_->widget("Natisni")->isEnabled());

  const auto info = runTool("pdfinfo", {QString::fromStdString(pdf.string())});
  ASSERT_TRUE(info) << "pdfinfo (poppler-utils) did not run";
  const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(*info);
  ASSERT_TRUE(pages.hasMatch()) << info->toStdString();
  EXPECT_EQ(pages.captured(1).toInt(), sheets);
  EXPECT_TRUE(info->contains(QRegularExpression("Page size:\\s+842 x 595 pts"))) << "not landscape A4";

  // The default settings: landscape A4, every margin 0.5 mm, corrections 1. The bottom
  // edge lies on the sheet's bottom border, 0.5 mm above the paper's; a sheet is
  // 297 - 2 x 0.5 mm wide.
  constexpr double kMargin = 0.5, kSheetWidth = 297 - 2 * kMargin, kPaperHeight = 210;
  const int bandTop = static_cast<int>((kPaperHeight - 40) / kMmPerPixel);
  const int bandRows = static_cast<int>(40 / kMmPerPixel);
  const Gray first = renderBand(pdf, 1, bandTop, bandRows, folder_ / "page1");
  const Gray second = renderBand(pdf, 2, bandTop, bandRows, folder_ / "page2");
  ASSERT_GT(first.width, 7000) << "page 1 not rendered";
  ASSERT_EQ(second.width, first.width) << "page 2 not rendered";

  const int bottomRow = fullestRow(first);
  EXPECT_NEAR((bandTop + bottomRow + 0.5) * kMmPerPixel, kPaperHeight - kMargin, 0.2)
      << "bottom edge not on the sheet's bottom border";
  EXPECT_EQ(fullestRow(second), bottomRow) << "the edge does not continue at the same height";

  // The two seams rise from the bottom edge higher than the 10 mm arms of the corner
  // marks; the left one is the leftmost upright on sheet 1, the right one the
  // rightmost on sheet 2.
  const int from = bottomRow - static_cast<int>(25 / kMmPerPixel);
  const int to = bottomRow - static_cast<int>(12 / kMmPerPixel);
  const std::vector<int> left = verticalLines(first, from, to);
  const std::vector<int> right = verticalLines(second, from, to);
  ASSERT_FALSE(left.empty()) << "no seam on sheet 1";
  ASSERT_FALSE(right.empty()) << "no seam on sheet 2";
  const int leftSeam = left.front(), rightSeam = right.back();
  const int sheetRightEdge = static_cast<int>((kMargin + kSheetWidth) / kMmPerPixel);
  const int sheetLeftEdge = static_cast<int>(kMargin / kMmPerPixel);
  ASSERT_LT(leftSeam, sheetRightEdge);
  ASSERT_GT(rightSeam, sheetLeftEdge);
  // The bottom edge runs unbroken from the left seam across the joint to the right one.
  EXPECT_TRUE(darkRun(first, bottomRow, leftSeam, sheetRightEdge - 1)) << "bottom edge broken on sheet 1";
  EXPECT_TRUE(darkRun(second, bottomRow, sheetLeftEdge + 1, rightSeam)) << "bottom edge broken on sheet 2";

  const double developed = (rightSeam - leftSeam) * kMmPerPixel + kSheetWidth;
  EXPECT_NEAR(developed, 300.0, 0.2) << "the developed width on paper, mm";
}

// A changed value is developed before it is printed: the printed outline is the new one.
TEST_F(AppFixture, PrintRightAfterTypingDevelopsFirst) {
  ASSERT_TRUE(waitForDrawing());
  typeInto("o1", "100");
  ASSERT_EQ(window_->state().colors.patternColorIndex, 7);

  clickButton("Natisni");
  EXPECT_EQ(window_->state().flags.parametersStale, 0);
  EXPECT_EQ(window_->state().colors.patternColorIndex, 9);
  EXPECT_EQ(sheetCount(window_->state().layout), 1);
  const std::filesystem::path pdf = folder_ / "kvorela.pdf";
  const auto info = runTool("pdfinfo", {QString::fromStdString(pdf.string())});
  ASSERT_TRUE(info) << "no readable PDF";
  EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n")));

  constexpr double kPaperHeight = 210, kMargin = 0.5;
  const int bandTop = static_cast<int>((kPaperHeight - 40) / kMmPerPixel);
  const Gray page = renderBand(pdf, 1, bandTop, static_cast<int>(40 / kMmPerPixel), folder_ / "page1");
  ASSERT_GT(page.width, 7000) << "page 1 not rendered";
  const int bottomRow = fullestRow(page);
  EXPECT_NEAR((bandTop + bottomRow + 0.5) * kMmPerPixel, kPaperHeight - kMargin, 0.2);
  const std::vector<int> seams = verticalLines(page, bottomRow - static_cast<int>(25 / kMmPerPixel),
                                               bottomRow - static_cast<int>(12 / kMmPerPixel));
  ASSERT_GE(seams.size(), 2u);
  EXPECT_TRUE(darkRun(page, bottomRow, seams.front(), seams.back()));
  EXPECT_NEAR((seams.back() - seams.front()) * kMmPerPixel, 100.0, 0.2) << "developed width, mm";
  EXPECT_NEAR((seams.front() + 0.5) * kMmPerPixel, kMargin, 0.2) << "left seam not at the margin";
}

}  // namespace
}  // namespace durazid::test
