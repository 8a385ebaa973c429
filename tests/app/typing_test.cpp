// Real keys on the running program with the decimal comma: a typed diameter updates
// its circumference, greys the drawing, and Enter develops the new pattern.

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "app/app_fixture.h"

namespace durazid::test {
namespace {

constexpr double kTwipsPerMm = 56.7;

bool isBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 90 && qGreen(c) < 90; }
// Palette grey 192, 192, 192 (antialiased edges lighter).
bool isGrey(QRgb c) {
  return std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8 && qRed(c) >= 150 &&
         qRed(c) <= 215;
}

TEST_F(AppFixture, TypedDiameterGreysTheDrawingAndEnterDevelopsTheNewBranch) {
  ASSERT_TRUE(waitForDrawing());
  const platform::Form& form = window_->form();

  typeInto("d1", "12,5");
  EXPECT_EQ(lineEdit("d1")->text(), "12,5");
  EXPECT_EQ(form.text("d1"), "12,5");
  EXPECT_EQ(form.text("o1"), "39,3");
  EXPECT_EQ(lineEdit("o1")->text(), "39,3") << "the widget does not mirror the form";
  EXPECT_NEAR(window_->state().branch.branchCircumference, 12.5 * std::numbers::pi, 1e-9);

  // Out of date: the old outline is drawn over in grey, line by line.
  EXPECT_EQ(window_->state().colors.patternColorIndex, 7);
  EXPECT_GT(itemsOfColor(9), 0);
  EXPECT_GE(itemsOfColor(7), itemsOfColor(9));
  int probed = 0;
  EXPECT_EQ(bottomEdgePixels(isGrey, &probed), probed);
  EXPECT_EQ(bottomEdgePixels(isBlue, &probed), 0) << "blue still shows";
  EXPECT_GE(probed, 10);

  // Enter where the user is typing reaches the default button.
  QTest::keyClick(lineEdit("d1"), Qt::Key_Return);
  ASSERT_TRUE(waitForDrawing(2000)) << "Enter developed nothing";
  EXPECT_EQ(window_->state().colors.patternColorIndex, 9);
  EXPECT_EQ(itemsOfColor(7), 0);
  EXPECT_EQ(bottomEdgePixels(isBlue, &probed), probed);
  EXPECT_EQ(window_->state().flags.parametersStale, 0);

  const PatternOutline& o = window_->state().outline;
  const double developed = o.topEdgeX[380] - o.topEdgeX[20];
  EXPECT_NEAR(developed, 12.5 * std::numbers::pi * kTwipsPerMm, 0.5);
  EXPECT_NEAR(o.bottomEdgeX[380] - o.bottomEdgeX[20], developed, 0.5);
  EXPECT_EQ(form.text("Label47").rfind("Š x V = 39,3 x ", 0), 0u) << form.text("Label47");
  EXPECT_TRUE(messages_.messages.empty());
}

// The window-wide Enter, with the focus on no button.
TEST_F(AppFixture, EnterOnTheWindowRefreshesAStaleDrawing) {
  ASSERT_TRUE(waitForDrawing());
  typeInto("o1", "100");
  EXPECT_EQ(window_->form().text("d1"), "31,8");
  EXPECT_EQ(window_->state().colors.patternColorIndex, 7);

  view_->window()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(view_->window(), Qt::Key_Return);
  ASSERT_TRUE(waitForDrawing(2000));
  const PatternOutline& o = window_->state().outline;
  EXPECT_NEAR(o.topEdgeX[380] - o.topEdgeX[20], 100 * kTwipsPerMm, 0.5);
}

}  // namespace
}  // namespace durazid::test
