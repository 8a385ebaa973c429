// "Koleno" chosen in the running program and printed to PDF: the edge segment of the
// default elbow measured on the rendered pages against the plane cut of the pipe.

#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <vector>

#include "app/app_fixture.h"
#include "app/rendered_page.h"
#include "output/sheet_layout.h"

namespace durazid::test {
namespace {

// Centres of the groups of neighbouring columns.
std::vector<double> groupCentres(const std::vector<int>& columns) {
  std::vector<double> centres;
  for (std::size_t i = 0; i < columns.size();) {
    std::size_t j = i;
    while (j + 1 < columns.size() && columns[j + 1] - columns[j] <= 2) ++j;
    centres.push_back((columns[i] + columns[j]) / 2.0);
    i = j + 1;
  }
  return centres;
}

// The centre nearest to `expected` within `window` pixels.
std::optional<double> nearest(const std::vector<double>& centres, double expected, double window) {
  std::optional<double> best;
  for (double c : centres)
    if (std::fabs(c - expected) <= window && (!best || std::fabs(c - expected) < std::fabs(*best - expected)))
      best = c;
  return best;
}

// Centre of the first dark run met going down column x from row `from` to row `to`.
std::optional<double> firstRunDown(const Gray& g, int x, int from, int to) {
  for (int y = from; y <= to; ++y)
    if (g.dark(x, y)) {
      int end = y;
      while (end + 1 <= to && g.dark(x, end + 1)) ++end;
      return (y + end) / 2.0;
    }
  return std::nullopt;
}

// Centre of the dark run that holds row `near` or lies within 3 pixels of it.
std::optional<double> runAround(const Gray& g, int x, int near) {
  for (int y = near - 3; y <= near + 3; ++y)
    if (y >= 0 && y < g.height && g.dark(x, y)) {
      int from = y, to = y;
      while (from > 0 && g.dark(x, from - 1)) --from;
      while (to + 1 < g.height && g.dark(x, to + 1)) ++to;
      return (from + to) / 2.0;
    }
  return std::nullopt;
}

// o = 500, l = 100, a turn of 90 degrees over 3 segments: γ = 22.5°, the cut rising
// c = R tan γ = 32.962 mm each side of the mean height l = 100 of the edge segment, so
// the cut stands at l - c cos(2π x / o) above the straight end, x along the developed
// circumference from the seam.
TEST_F(AppFixture, ElbowPrintsItsEdgeSegmentAtFullScale) {
  ASSERT_TRUE(waitForDrawing());
  window_->settings().options.calibrationMarks = false;
  clickButton("Option2");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  ASSERT_EQ(window_->patternTypeKey(), "koleno");
  typeInto("o2", "500");
  typeInto("l2", "100");
  typeInto("zasukKolena2", "90");
  typeInto("segmenti2", "3");
  typeInto("raztegx2", "0");
  ASSERT_TRUE(window_->form().checked("robni2"));
  ASSERT_FALSE(window_->form().checked("zasuk2"));
  ASSERT_TRUE(window_->form().checked("pomozne2"));

  clickButton("Natisni");
  ASSERT_EQ(window_->state().flags.parametersStale, 0);
  EXPECT_EQ(window_->form().text("gama2"), "22,5");
  EXPECT_EQ(window_->form().text("ll1"), "l1= 67,0 mm");
  const SheetLayout& layout = window_->state().layout;
  ASSERT_EQ(layout.layoutCorrectionX, 1);
  ASSERT_EQ(layout.layoutCorrectionY, 1);
  const double sheetWidth = layout.sheetWidth / 56.7, sheetHeight = layout.sheetHeight / 56.7;
  ASSERT_EQ(layout.sheetColumns, static_cast<int>(std::ceil(500 / sheetWidth)))
      << "500 mm across sheets of " << sheetWidth << " mm";
  ASSERT_EQ(layout.sheetColumns, 2);
  ASSERT_EQ(layout.sheetRows, 1);

  const std::filesystem::path pdf = folder_ / "kvorela.pdf";
  const auto info = runTool("pdfinfo", {QString::fromStdString(pdf.string())});
  ASSERT_TRUE(info) << "pdfinfo (poppler-utils) did not run";
  EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+2\\n")));
  // Sheets 1 and 2 are the left and the right column in either orientation.
  const Gray first = renderBand(pdf, 1, 0, 8000, folder_ / "page1");
  const Gray second = renderBand(pdf, 2, 0, 8000, folder_ / "page2");
  ASSERT_GT(first.width, 4000) << "page 1 not rendered";
  ASSERT_EQ(second.width, first.width) << "page 2 not rendered";
  ASSERT_EQ(second.height, first.height);
  const double px = 1 / kMmPerPixel;  // pixels per mm

  // The straight end runs along the sheet's bottom, both sheets wide.
  const int base = fullestRow(first);
  ASSERT_NEAR(fullestRow(second), base, 2);
  ASSERT_GT(base, static_cast<int>(150 * px));

  // Above the cut's highest point only the long lines stand: the seams and the middle
  // line solid up to the top of the grid, the marks at 90 and 270 degrees dashed.
  const int bandTop = base - static_cast<int>((sheetHeight - 12) * px);
  const int bandBottom = base - static_cast<int>(140 * px);
  ASSERT_LT(bandTop, bandBottom);
  const std::vector<double> onFirst = groupCentres(verticalLines(first, bandTop, bandBottom));
  const std::vector<double> onSecond = groupCentres(verticalLines(second, bandTop, bandBottom));
  ASSERT_FALSE(onFirst.empty());
  const double seamLeft = onFirst.front();
  const auto middle = nearest(onFirst, seamLeft + 250 * px, 5 * px);
  const auto seamRight = nearest(onSecond, seamLeft + (500 - sheetWidth) * px, 5 * px);
  ASSERT_TRUE(middle) << "no middle line on sheet 1";
  ASSERT_TRUE(seamRight) << "no seam line on sheet 2";
  EXPECT_NEAR((*middle - seamLeft) / px, 250, 0.2) << "seam to the middle line, mm";
  EXPECT_NEAR(sheetWidth + (*seamRight - seamLeft) / px, 500, 0.2) << "developed width, mm";
  // The straight end reaches the right seam.
  EXPECT_TRUE(darkRun(second, base, static_cast<int>(*seamRight - 20 * px), static_cast<int>(*seamRight - 1)));

  // The marks are dashed: about half of each is drawn.
  for (const auto& [page, x] : {std::pair{&first, seamLeft + 125 * px}, std::pair{&second, *seamRight - 125 * px}}) {
    int best = 0;
    for (int dx = -3; dx <= 3; ++dx) {
      int dark = 0;
      for (int y = bandTop; y <= bandBottom; ++y) dark += page->dark(static_cast<int>(x) + dx, y);
      best = std::max(best, dark);
    }
    const double share = static_cast<double>(best) / (bandBottom - bandTop + 1);
    EXPECT_GT(share, 0.3) << "mark line missing";
    EXPECT_LT(share, 0.8) << "mark line not dashed";
  }

  // Heights of the cut above the straight end, a few millimetres beside the lines.
  const double pi = 4 * std::atan(1.0);
  const double c = 500 / (2 * pi) * std::tan(22.5 * pi / 180);
  auto cutAt = [&](double x) { return 100 - c * std::cos(2 * pi * x / 500); };
  struct Probe {
    const Gray* page;
    double column;    // pixels
    double x;         // mm along the circumference from the seam
    double expected;  // the closed form's height at this place, mm
  };
  const Probe probes[] = {{&first, seamLeft + 2 * px, 2, 67.038},
                          {&first, *middle - 2 * px, 248, 132.962},
                          {&first, *middle + 2 * px, 252, 132.962},
                          {&second, *seamRight - 2 * px, 498, 67.038}};
  for (const Probe& p : probes) {
    SCOPED_TRACE("x = " + std::to_string(p.x) + " mm");
    ASSERT_NEAR(cutAt(p.x), p.expected, 0.05);
    const int column = static_cast<int>(std::lround(p.column));
    const auto bottom = runAround(*p.page, column, base);
    const auto cut = firstRunDown(*p.page, column, base - static_cast<int>(150 * px), base - static_cast<int>(45 * px));
    ASSERT_TRUE(bottom) << "no straight end";
    ASSERT_TRUE(cut) << "no cut curve";
    EXPECT_NEAR((*bottom - *cut) / px, p.expected, 0.2);
  }
}

}  // namespace
}  // namespace durazid::test
