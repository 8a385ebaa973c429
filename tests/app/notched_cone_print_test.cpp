// "Zarezan stožec" printed by the running program, to PDF: the pattern's heights and
// widths measured on the rendered pages against the solid's closed forms.

#include <QRegularExpression>
#include <cmath>
#include <vector>

#include "app/app_fixture.h"
#include "app/rendered_page.h"
#include "output/sheet_layout.h"

namespace durazid::test {
namespace {

// The default notched cone: o1 = 200, o2 = 300, l = 100, e = 0, a = 30°, b = −30°.
struct DefaultNotchedCone {
  const double pi = 4 * std::atan(1.0);
  const double r1 = 100 / pi, r2 = 150 / pi, l = 100;
  const double slant = std::hypot(r2 - r1, l);
  const double theta = (300 - 200) / slant;  // the sector's angle
  const double R1 = 200 * slant / 100;       // the bottom circle's distance from the apex
  // Both planes rise 30° away from the ridge through the axis: the cut on the seam and
  // on the opposite generator is where z = l + r(z)·tan 30°.
  const double t = std::tan(30 * pi / 180);
  const double z = (l + r1 * t) / (1 - (r2 - r1) * t / l);
  const double height = z * slant / l;  // along the generator
  const double R20 = R1 + height;
  const double width = 2 * R20 * std::sin(theta / 2);       // seam top to seam top
  const double sagitta = R1 * (1 - std::cos(theta / 2));    // middle of the bottom arc
  const double seamTopX = R20 * std::sin(theta / 2);        // middle line from the left
};

TEST_F(AppFixture, NotchedConePrintsAtFullScale) {
  ASSERT_TRUE(waitForDrawing());
  clickButton("Option6");
  ASSERT_TRUE(waitUntil(
      [this] {
        return !window_->busy() && window_->state().flags.parametersStale == 0 &&
               window_->patternTypeKey() == "zarezanStozec";
      },
      15000));
  const DefaultNotchedCone c;
  EXPECT_NEAR(c.height, 132.0, 0.05);
  EXPECT_EQ(window_->form().text("ll1"), "l1= 132,0  :  101,3 mm");
  const SheetLayout& layout = window_->state().layout;
  ASSERT_EQ(layout.sheetColumns, 2) << "317 mm across landscape sheets of 296 mm";
  ASSERT_EQ(layout.sheetRows, 1);

  clickButton("Natisni");
  const std::filesystem::path pdf = folder_ / "kvorela.pdf";
  ASSERT_TRUE(std::filesystem::is_regular_file(pdf));
  const auto info = runTool("pdfinfo", {QString::fromStdString(pdf.string())});
  ASSERT_TRUE(info) << "pdfinfo (poppler-utils) did not run";
  EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+2\\n")));

  constexpr double kMargin = 0.5, kSheetWidth = 297 - 2 * kMargin, kPaperHeight = 210;
  const int rows = static_cast<int>(kPaperHeight / kMmPerPixel);
  const Gray first = renderBand(pdf, 1, 0, rows, folder_ / "page1");
  const Gray second = renderBand(pdf, 2, 0, rows, folder_ / "page2");
  ASSERT_GT(first.width, 7000) << "page 1 not rendered";
  ASSERT_EQ(second.width, first.width) << "page 2 not rendered";
  auto mmX = [](double px) { return (px + 0.5) * kMmPerPixel; };
  auto mmAboveBottom = [&](double py) { return kPaperHeight - (py + 0.5) * kMmPerPixel; };

  // The middle line: the longest upright run of dark pixels on sheet 1 inside its
  // borders (the sheet's right border runs the whole height).
  int bestColumn = -1, bestFrom = 0, bestTo = -1;
  for (int x = static_cast<int>(20 / kMmPerPixel); x < static_cast<int>(280 / kMmPerPixel); ++x) {
    int from = -1;
    for (int y = 0; y <= first.height; ++y) {
      const bool dark = y < first.height && first.dark(x, y);
      if (dark && from < 0) from = y;
      if (!dark && from >= 0) {
        if (y - 1 - from > bestTo - bestFrom) bestColumn = x, bestFrom = from, bestTo = y - 1;
        from = -1;
      }
    }
  }
  ASSERT_GE(bestColumn, 0);
  const double middleLength = (bestTo - bestFrom + 1) * kMmPerPixel;
  EXPECT_NEAR(middleLength, c.height, 0.2) << "the pattern's height opposite the seam, mm";
  EXPECT_NEAR(mmX(bestColumn), kMargin + c.seamTopX, 0.2) << "middle line from the left margin";
  EXPECT_NEAR(mmAboveBottom(bestTo), kMargin + c.sagitta, 0.2) << "bottom arc at the middle";
  EXPECT_NEAR(mmAboveBottom(bestFrom), kMargin + c.sagitta + c.height, 0.2);

  // The seam's top on sheet 1 is the leftmost point of the pattern, on the margin; its
  // mate on sheet 2 is the rightmost. Rows clear of the corner marks' 10 mm arms.
  const int top = static_cast<int>((kPaperHeight - 180) / kMmPerPixel);
  const int bottom = static_cast<int>((kPaperHeight - 30) / kMmPerPixel);
  auto extreme = [&](const Gray& g, int fromX, int toX, int step) {
    for (int x = fromX; x != toX; x += step)
      for (int y = top; y <= bottom; ++y)
        if (g.dark(x, y)) return x;
    return -1;
  };
  const int pastMarks = static_cast<int>((kMargin + 1) / kMmPerPixel);
  const int leftmost = extreme(first, 0, first.width / 2, 1);
  const int rightmost = extreme(second, static_cast<int>(150 / kMmPerPixel), pastMarks, -1);
  ASSERT_GE(leftmost, 0);
  ASSERT_GE(rightmost, 0) << "nothing of the pattern on sheet 2";
  EXPECT_NEAR(mmX(leftmost), kMargin, 0.2);
  EXPECT_NEAR(mmX(rightmost) - kMargin + kSheetWidth, c.width, 0.2)
      << "from seam top to seam top across the joint, mm";
}

}  // namespace
}  // namespace durazid::test
