// "Priklj.& reducirka" on the running program: values typed without Enter are what
// "Tiskaj" develops and prints, clamped in their boxes.

#include <cstring>
#include <filesystem>

#include "app/app_fixture.h"

namespace durazid::test {
namespace {

class BranchReducerTyping : public AppFixture {};

TEST_F(BranchReducerTyping, PrintDevelopsTheTypedBoxesWithoutEnter) {
  clickButton("Option5");
  ASSERT_TRUE(window_->form().checked("Option5"));
  ASSERT_TRUE(waitForDrawing());
  for (const auto& [box, text] : {std::pair{"ooo5", "500"}, {"oo5", "300"}, {"o5", "150"},
                                  {"l5", "200"}, {"gama5", "80"}, {"raztegx5", "-150"}})
    typeInto(box, text);
  EXPECT_EQ(window_->state().flags.parametersStale, 1);
  EXPECT_EQ(window_->form().text("gama5"), "80");
  clickButton("Natisni");
  EXPECT_TRUE(std::filesystem::is_regular_file(folder_ / "kvorela.pdf"));
  EXPECT_EQ(window_->state().flags.parametersStale, 0);
  // The clamps, shown: the slope at which the free end reaches the main pipe, the stretch.
  EXPECT_EQ(window_->form().text("gama5"), "59,9");
  EXPECT_EQ(window_->form().text("raztegx5"), "-100,0");
  EXPECT_EQ(window_->form().text("dx5"), "-31,8");
  const PatternOutline printed = window_->state().outline;

  // Developing the boxes as they now show them again: the print's pattern was theirs,
  // up to the slope's decimals (59.92 developed, 59.9 shown).
  typeInto("l5", "200");
  QTest::keyClick(lineEdit("l5"), Qt::Key_Return);
  ASSERT_TRUE(waitForDrawing(5000));
  const PatternOutline& again = window_->state().outline;
  for (int i = 0; i <= 400; ++i) {
    EXPECT_NEAR(again.topEdgeX[i], printed.topEdgeX[i], 0.5 * 56.7) << i;
    EXPECT_NEAR(again.topEdgeY[i], printed.topEdgeY[i], 0.5 * 56.7) << i;
    EXPECT_NEAR(again.bottomEdgeY[i], printed.bottomEdgeY[i], 0.5 * 56.7) << i;
  }
}

}  // namespace
}  // namespace durazid
