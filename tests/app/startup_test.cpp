// First start in an empty folder: the start picture for the first ticks of the real
// timer, then the default branch developed over its sheets, on screen and in the file.

#include <algorithm>

#include "app/app_fixture.h"
#include "model/settings_file.h"
#include "output/sheet_layout.h"

namespace durazid::test {
namespace {

using platform::DrawItem;

// The default branch: 300 mm around, at 56.7 twips per millimetre.
constexpr double kDefaultCircumferenceTwips = 300 * 56.7;

bool isOutlineBlue(QRgb c) { return qBlue(c) > 200 && qRed(c) < 90 && qGreen(c) < 90; }

TEST_F(AppFixture, EmptyFolderShowsTheStartPictureThenTheDefaultBranchOverItsSheets) {
  const platform::Form& form = window_->form();

  // The first ticks only count: the start picture stays and nothing is developed.
  QTest::qWait(2500);
  EXPECT_EQ(window_->preview().pictureName(), "Logo.wmf");
  EXPECT_EQ(itemsOfColor(9), 0);
  EXPECT_FALSE(form.visible("pomoc"));
  EXPECT_EQ(form.text("Label48"), "");

  ASSERT_TRUE(waitForDrawing()) << "no drawing after the fourth tick";
  EXPECT_GE(started_.elapsed(), 3500) << "drawn before the fourth tick";
  EXPECT_EQ(window_->preview().pictureName(), "") << "the start picture stays";

  // The sheet frames, numbered, and the outline in the current colour.
  const SheetLayout& layout = window_->state().layout;
  const int sheets = sheetCount(layout);
  ASSERT_GE(sheets, 2) << "300 mm do not fit across one landscape A4 sheet";
  int frames = 0;
  std::vector<std::string> numbers;
  double minX = 1e300, maxX = -1e300;
  for (const DrawItem& item : window_->preview().items()) {
    if (item.kind == DrawItem::Kind::Rectangle) ++frames;
    if (item.kind == DrawItem::Kind::Text) numbers.push_back(item.text);
    if (item.kind == DrawItem::Kind::Line && item.color == 9) {
      minX = std::min({minX, item.x1, item.x2});
      maxX = std::max({maxX, item.x1, item.x2});
    }
  }
  EXPECT_EQ(frames, sheets);
  for (int n = 1; n <= sheets; ++n)
    EXPECT_NE(std::find(numbers.begin(), numbers.end(), " " + std::to_string(n)), numbers.end())
        << "sheet " << n << " has no number";
  EXPECT_EQ(window_->state().colors.patternColorIndex, 9);
  EXPECT_NEAR(maxX - minX, kDefaultCircumferenceTwips, 1.0) << "outline width in the preview";

  EXPECT_EQ(form.text("Label48"), "Velikost očrtane kvorele:");
  EXPECT_EQ(form.text("Label47").rfind("Š x V = 300,0 x ", 0), 0u) << form.text("Label47");
  EXPECT_TRUE(form.visible("pomoc"));
  EXPECT_TRUE(view_->widget("pomoc")->isVisible());
  EXPECT_FALSE(window_->busy());
  EXPECT_FALSE(form.visible("Label53")) << "the busy notice stays up";

  EXPECT_EQ(settingsBytes(), std::string(kDefaultSettingsLine) + "\r\n");
  EXPECT_TRUE(messages_.messages.empty());

  // On screen: the outline's bottom edge is painted blue where the preview maps it.
  int probed = 0;
  const int painted = bottomEdgePixels(isOutlineBlue, &probed);
  EXPECT_GE(probed, 10);
  EXPECT_EQ(painted, probed);
}

// "Pomoč" stands over the preview's top right corner: after the first drawing the user
// must see it and be able to click it.
TEST_F(AppFixture, HelpButtonIsOnTopOfThePreviewAfterTheFirstDrawing) {
  ASSERT_TRUE(waitForDrawing());
  QWidget* help = view_->widget("pomoc");
  ASSERT_TRUE(help->isVisible());
  const QPoint centre = help->mapTo(view_->window(), help->rect().center());
  QWidget* hit = view_->window()->childAt(centre);
  EXPECT_TRUE(hit == help || help->isAncestorOf(hit))
      << "the click at its centre reaches " << (hit ? hit->metaObject()->className() : "nothing");
}

}  // namespace
}  // namespace durazid::test
