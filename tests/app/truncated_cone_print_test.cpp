// "Prirezan stožec" chosen in the running program and printed to PDF: the rendered page
// is measured against the closed forms of the developed frustum.

#include <QRegularExpression>
#include <cmath>
#include <vector>

#include "app/app_fixture.h"
#include "app/rendered_page.h"
#include "output/sheet_layout.h"

namespace durazid::test {
namespace {

// Centres of the dark runs on one row.
std::vector<double> runCentres(const Gray& g, int row) {
  std::vector<double> centres;
  for (int x = 0; x < g.width;) {
    if (!g.dark(x, row)) {
      ++x;
      continue;
    }
    const int from = x;
    while (x < g.width && g.dark(x, row)) ++x;
    centres.push_back((from + x - 1) / 2.0);
  }
  return centres;
}

// Ends r1 = 30 and r2 = 70 with l = 40·√3: slant s = 80 = 2·(r2 − r1), so the sector's
// angle is exactly a half turn and the pattern is a half annulus of radii R1 = 2·r1 and
// R2 = 2·r2 standing on its two seams, which lie on one line through the apex.
TEST_F(AppFixture, TruncatedConePrintsItsDevelopedHalfAnnulus) {
  ASSERT_TRUE(waitForDrawing());
  clickButton("Option4");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  ASSERT_EQ(window_->patternTypeKey(), "prirezanStozec");
  typeInto("dd4", "140");
  typeInto("d4", "60");
  typeInto("l4", "69,28203230275509");
  typeInto("gama4a", "0");
  typeInto("gama4b", "0");
  typeInto("zasuk4", "0");
  typeInto("raztegx4", "0");

  clickButton("Natisni");
  EXPECT_EQ(window_->state().flags.parametersStale, 0);
  EXPECT_EQ(window_->form().text("ll1"), "l1= 80,0  :  80,0 mm");
  EXPECT_EQ(window_->form().text("ll2"), "l2= 80,0  :  80,0 mm");
  ASSERT_EQ(sheetCount(window_->state().layout), 1);
  const std::filesystem::path pdf = folder_ / "kvorela.pdf";
  const auto info = runTool("pdfinfo", {QString::fromStdString(pdf.string())});
  ASSERT_TRUE(info) << "no readable PDF";
  EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n")));

  constexpr double kPaperHeight = 210, kMargin = 0.5;
  constexpr double R1 = 60, R2 = 140, s = 80;
  const Gray page = renderBand(pdf, 1, 0, static_cast<int>(kPaperHeight / kMmPerPixel), folder_ / "page1");
  ASSERT_GT(page.width, 7000) << "page not rendered";
  auto mm = [](double pixels) { return pixels * kMmPerPixel; };

  // The two seams lie on the sheet's bottom border.
  const int base = fullestRow(page);
  EXPECT_NEAR(mm(base + 0.5), kPaperHeight - kMargin, 0.2) << "seams not on the bottom border";

  // The middle generator stands upright from the inner arc to the outer one.
  const int upper = base - static_cast<int>((R2 - 10) / kMmPerPixel);
  const int lower = base - static_cast<int>((R1 + 10) / kMmPerPixel);
  const std::vector<int> middle = verticalLines(page, upper, lower);
  ASSERT_FALSE(middle.empty()) << "no middle line";
  const int column = middle[middle.size() / 2];
  const double centre = (middle.front() + middle.back()) / 2.0;
  int top = upper, bottom = lower;
  while (top > 0 && page.dark(column, top - 1)) --top;
  while (bottom + 1 < page.height && page.dark(column, bottom + 1)) ++bottom;
  const double topAbove = mm(base - top), bottomAbove = mm(base - bottom);
  EXPECT_NEAR(topAbove, R2, 0.2) << "outer radius at the middle";
  EXPECT_NEAR(bottomAbove, R1, 0.2) << "inner radius at the middle";
  EXPECT_NEAR(topAbove - bottomAbove, s, 0.2) << "height of the pattern at the middle";

  // Each seam runs the slant length along the base, from the outer arc to the inner one.
  const double leftEnd = centre - R2 / kMmPerPixel;
  for (double side : {-1.0, 1.0}) {
    const int from = static_cast<int>(centre + side * (R1 + 5) / kMmPerPixel);
    const int to = static_cast<int>(centre + side * (R2 - 5) / kMmPerPixel);
    EXPECT_TRUE(darkRun(page, base, std::min(from, to), std::max(from, to))) << "seam " << side;
  }
  EXPECT_NEAR(mm(leftEnd), kMargin, 0.2) << "the outer arc's end not at the sheet's left border";

  // Across the pattern at 50 mm above the base (clear of the DATA text): the two arcs on each side. Their
  // radii give the developed edge lengths, R·π (the sector is a half turn).
  const double h = 50;
  const int row = base - static_cast<int>(std::lround(h / kMmPerPixel));
  const double rowAbove = mm(base - row);
  std::vector<double> crossings;
  for (double c : runCentres(page, row))
    if (std::fabs(c - centre) > 20 / kMmPerPixel) crossings.push_back(c);
  ASSERT_EQ(crossings.size(), 4u) << "expected the outer and inner arcs on both sides";
  const double radii[] = {std::hypot(mm(centre - crossings[0]), rowAbove),
                          std::hypot(mm(centre - crossings[1]), rowAbove),
                          std::hypot(mm(crossings[2] - centre), rowAbove),
                          std::hypot(mm(crossings[3] - centre), rowAbove)};
  const double pi = 4 * std::atan(1.0);
  EXPECT_NEAR(radii[0] * pi, 140 * pi, 0.2) << "top edge length (left half)";
  EXPECT_NEAR(radii[3] * pi, 140 * pi, 0.2) << "top edge length (right half)";
  EXPECT_NEAR(radii[1] * pi, 60 * pi, 0.2) << "bottom edge length (left half)";
  EXPECT_NEAR(radii[2] * pi, 60 * pi, 0.2) << "bottom edge length (right half)";
}

}  // namespace
}  // namespace durazid::test
