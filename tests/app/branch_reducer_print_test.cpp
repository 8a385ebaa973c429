// "Priklj.& reducirka" on the running program, printed to PDF: the pattern's heights at
// the seam and in the middle, and the hole in its frame, measured on the rendered page
// against the solid's own geometry.

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "app/app_fixture.h"
#include "app/rendered_page.h"

namespace durazid::test {
namespace {


// A reducer of circumferences o2 (at the main pipe) and o1 at length l, tilted by γ in the
// plane of the main pipe's axis. The meetings of its two generators in that plane with the
// main pipe's top line, by plane geometry alone.
struct PlaneCut {
  double R, r1, r2, l, gamma;
  double slant() const { return std::hypot(l, r2 - r1); }
  // c = +1: the seam generator (φ = 0); c = −1: the middle one (φ = 180°).
  double axial(double c) const {
    const double a = std::cos(gamma) - c * (r1 - r2) / l * std::sin(gamma);
    return (R + c * r2 * std::sin(gamma)) / a;
  }
  double height(double c) const { return (l - axial(c)) * slant() / l; }
  // Where the meeting lies along the main pipe's axis.
  double along(double c) const {
    const double z = axial(c);
    const double r = r2 + (r1 - r2) * z / l;
    return z * std::sin(gamma) + c * r * std::cos(gamma);
  }
};

class BranchReducerPrint : public AppFixture {
 protected:
  void develop(const char* O, const char* o2, const char* o1, const char* l, const char* slope) {
    clickButton("Option5");
    ASSERT_TRUE(window_->form().checked("Option5"));
    ASSERT_TRUE(waitForDrawing());
    for (const auto& [box, text] : {std::pair{"ooo5", O}, {"oo5", o2}, {"o5", o1}, {"l5", l},
                                    {"gama5", slope}})
      typeInto(box, text);
    QTest::keyClick(lineEdit("gama5"), Qt::Key_Return);
    ASSERT_TRUE(waitForDrawing(5000)) << "Enter developed nothing";
    ASSERT_EQ(window_->state().flags.parametersStale, 0);
  }

  // Prints and renders the one page.
  Gray printOnePage(const char* name) {
    clickButton("Natisni");
    const std::filesystem::path pdf = folder_ / "kvorela.pdf";
    EXPECT_TRUE(std::filesystem::is_regular_file(pdf)) << "no PDF";
    const auto info = runTool("pdfinfo", {QString::fromStdString(pdf.string())});
    EXPECT_TRUE(info) << "pdfinfo (poppler-utils) did not run";
    if (!info) return {};
    EXPECT_TRUE(info->contains(QRegularExpression("Pages:\\s+1\\n"))) << info->toStdString();
    return renderPage(pdf, 1, folder_ / name);
  }
};

TEST_F(BranchReducerPrint, PatternHeightsOnPaperAreThoseOfTheSolid) {
  // Half the size of the reducer O = 1000, o2 = 600, o1 = 300, l = 400: one sheet.
  develop("500", "300", "150", "200", "20");
  const double pi = window_->state().pi;
  const PlaneCut cut{500.0 / 2 / pi, 150.0 / 2 / pi, 300.0 / 2 / pi, 200, 20 * pi / 180};
  const double seam = cut.height(1), middle = cut.height(-1);
  ASSERT_NEAR(seam, 205.824 / 2, 1e-3);
  ASSERT_NEAR(middle, 261.114 / 2, 1e-3);
  // The comment works from the diameters as their boxes show them, to one decimal.
  EXPECT_EQ(window_->form().text("ll1").rfind("l1= 102,", 0), 0u);
  EXPECT_EQ(window_->form().text("ll2").rfind("l2= 130,", 0), 0u);

  const Gray page = printOnePage("pattern");
  ASSERT_GT(page.width, 4000) << "page not rendered";

  // The middle line: the one long vertical line, from the free end up to the cut edge.
  const std::vector<DarkRun> columns = longRuns(page, true, static_cast<int>(60 / kMmPerPixel));
  ASSERT_FALSE(columns.empty()) << "no middle line";
  const DarkRun mid = *std::max_element(columns.begin(), columns.end(),
                                    [](const DarkRun& a, const DarkRun& b) { return a.length() < b.length(); });
  EXPECT_NEAR(mid.length() * kMmPerPixel, middle, 0.2) << "middle height on paper, mm";

  // The left seam line: a generator at half the sector angle left of the middle. Start
  // on it from the free end's arc and follow it both ways as far as it is drawn.
  const double delta = 300 - 150;
  const double s = std::hypot(200, delta / 2 / pi);
  const double half = delta / s / 2;
  const double freeRadius = s * 150 / delta;
  const double bottomX = mid.at - freeRadius * std::sin(half) / kMmPerPixel;
  const double bottomY = mid.to + freeRadius * (1 - std::cos(half)) / kMmPerPixel;
  const double ux = -std::sin(half), uy = -std::cos(half);  // up the seam, page y downward
  auto drawnAt = [&](double along) {
    for (double w = -4; w <= 4; w += 0.5) {
      const double x = bottomX + along * ux - w * uy, y = bottomY + along * uy + w * ux;
      if (page.dark(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)))) return true;
    }
    return false;
  };
  const double start = 20 / kMmPerPixel;  // well inside the line
  ASSERT_TRUE(drawnAt(start)) << "no seam line where the solid puts it";
  auto end = [&](double step) {
    double at = start, last = start;
    while (std::fabs(at - start) < 400 / kMmPerPixel) {
      at += step;
      if (drawnAt(at)) last = at;
      else if (std::fabs(at - last) > 0.5 / kMmPerPixel) break;
    }
    return last;
  };
  const double length = (end(0.25) - end(-0.25)) * kMmPerPixel;
  EXPECT_NEAR(length, seam, 0.2) << "seam height on paper, mm";
}

TEST_F(BranchReducerPrint, HolePrintsInItsFrame) {
  // A quarter of the reducer O = 1000, o2 = 600, o1 = 300, l = 400: a frame 250 mm wide.
  develop("250", "150", "75", "100", "20");
  ASSERT_TRUE(window_->form().checked("Check51")) << "the frame is on by default";
  clickButton("Check2");
  ASSERT_TRUE(window_->form().checked("Check2"));
  ASSERT_TRUE(waitForDrawing(5000));
  ASSERT_TRUE(window_->form().visible("Frame55"));
  const double pi = window_->state().pi;
  const PlaneCut cut{250.0 / 2 / pi, 75.0 / 2 / pi, 150.0 / 2 / pi, 100, 20 * pi / 180};
  const double holeHeight = cut.along(1) - cut.along(-1);  // φ = 0 highest, 180° lowest
  ASSERT_NEAR(holeHeight, (134.699 + 25.818) / 4, 1e-3);

  const Gray page = printOnePage("hole");
  ASSERT_GT(page.width, 4000) << "page not rendered";
  // The frame's top and bottom (and the reference line between them) run the whole
  // circumference; its sides (and the hole's axis) the hole's height.
  const std::vector<DarkRun> rows = longRuns(page, false, static_cast<int>(200 / kMmPerPixel));
  const std::vector<DarkRun> columns = longRuns(page, true, static_cast<int>(30 / kMmPerPixel));
  ASSERT_GE(rows.size(), 2u);
  ASSERT_GE(columns.size(), 2u);
  const int top = rows.front().at, bottom = rows.back().at;
  const int left = columns.front().at, right = columns.back().at;
  EXPECT_NEAR((right - left) * kMmPerPixel, 250, 0.2) << "frame width, mm";
  EXPECT_NEAR((bottom - top) * kMmPerPixel, holeHeight, 0.2) << "frame height, mm";
  for (const DarkRun& r : {rows.front(), rows.back()})
    EXPECT_NEAR(r.length() * kMmPerPixel, 250, 0.2);
  // Between top and bottom a third long line: the level of the crossing of the axes.
  bool reference = false;
  for (const DarkRun& r : rows)
    if (r.at > top + 20 && r.at < bottom - 20) reference = true;
  EXPECT_TRUE(reference) << "no reference line across the frame";
}

}  // namespace
}  // namespace durazid::test
