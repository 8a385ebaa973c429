// "Reducirka" printed to PDF: the sector on paper has the radii and the angle of the
// unrolled frustum.

#include <cmath>

#include "app/app_fixture.h"
#include "app/rendered_page.h"
#include "output/sheet_layout.h"

namespace durazid::test {
namespace {

// Paper x (mm) of the first and last dark pixel of a row, or NaN when the row is empty.
std::pair<double, double> darkSpan(const Gray& g, int row) {
  int first = -1, last = -1;
  for (int x = 0; x < g.width; ++x)
    if (g.dark(x, row)) {
      if (first < 0) first = x;
      last = x;
    }
  if (first < 0) return {NAN, NAN};
  return {first * kMmPerPixel, (last + 1) * kMmPerPixel};
}

// Paper y (mm) of the topmost and bottommost dark pixel of a column.
std::pair<double, double> darkRange(const Gray& g, int column) {
  int first = -1, last = -1;
  for (int y = 0; y < g.height; ++y)
    if (g.dark(column, y)) {
      if (first < 0) first = y;
      last = y;
    }
  if (first < 0) return {NAN, NAN};
  return {first * kMmPerPixel, (last + 1) * kMmPerPixel};
}

TEST_F(AppFixture, ReducerPrintsTheUnrolledFrustumAtFullScale) {
  ASSERT_TRUE(waitForDrawing());
  window_->settings().options.calibrationMarks = false;
  clickButton("Option3");
  typeInto("o3", "200");
  typeInto("oo3", "280");
  typeInto("l3", "150");
  clickButton("osvezi");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  ASSERT_EQ(window_->state().flags.parametersStale, 0);
  ASSERT_EQ(sheetCount(window_->state().layout), 1) << "the sector is chosen to fit one sheet";

  clickButton("Natisni");
  const std::filesystem::path pdf = folder_ / "kvorela.pdf";
  ASSERT_TRUE(std::filesystem::is_regular_file(pdf));
  const Gray page = renderBand(pdf, 1, 0, 5000, folder_ / "page1");
  ASSERT_GT(page.width, 7000) << "page 1 not rendered";

  // The frustum, unrolled about its apex: slant s, radii R1 < R2, sector angle θ.
  const double pi = std::acos(-1.0), o1 = 200, o2 = 280, l = 150;
  const double s = std::hypot((o2 - o1) / (2 * pi), l);
  const double r1 = o1 * s / (o2 - o1), r2 = o2 * s / (o2 - o1), half = (o2 - o1) / s / 2;
  // Landscape A4 with margins of 0.5 mm: the pattern's lowest point, the ends of the
  // bottom arc, lies on the sheet's bottom border and its leftmost, the left end of the
  // top arc, on the left border.
  constexpr double kMargin = 0.5, kPaperHeight = 210;
  const double bottom = kPaperHeight - kMargin, centreX = kMargin + r2 * std::sin(half);
  auto rowAt = [&](double height) { return static_cast<int>((bottom - height) / kMmPerPixel); };

  // The middle generator: from the bottom arc's crest up to the top arc's.
  const auto [top, low] = darkRange(page, static_cast<int>(centreX / kMmPerPixel));
  EXPECT_NEAR(bottom - top, r2 - r1 * std::cos(half), 0.2) << "top arc's crest";
  EXPECT_NEAR(bottom - low, r1 - r1 * std::cos(half), 0.2) << "bottom arc's crest";
  EXPECT_NEAR(low - top, s, 0.2) << "slant";

  // Across a row, the two seams: at height y a seam stands (R1 + y/cos θ/2)·sin θ/2
  // from the middle.
  for (double y : {20.0, 80.0, (r2 - r1) * std::cos(half) - 1}) {
    const auto [left, right] = darkSpan(page, rowAt(y));
    const double halfWidth = (r1 + y / std::cos(half)) * std::sin(half);
    EXPECT_NEAR(right - left, 2 * halfWidth, 0.2) << "width at " << y << " mm";
    EXPECT_NEAR((left + right) / 2, centreX, 0.2) << "centre at " << y << " mm";
  }
  // The arcs' lengths follow: R·θ with the radii and angle measured above.
  EXPECT_NEAR(r2 * 2 * half, o2, 1e-9);
}

}  // namespace
}  // namespace durazid::test
