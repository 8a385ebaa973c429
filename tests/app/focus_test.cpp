// The focus in the running program: what the user clicked keeps it through the busy
// state and the panel switches that the click starts, so the next key acts on it.

#include <QCheckBox>

#include "app/app_fixture.h"
#include "platform/picture_box.h"

namespace durazid::test {
namespace {

// Counts what reaches the preview: a refresh clears it and draws again.
struct PreviewChanges : platform::PictureBoxObserver {
  int count = 0;
  void pictureChanged() override { ++count; }
};

class FocusTest : public AppFixture {
 protected:
  QWidget* focusWidget() const { return QApplication::focusWidget(); }
  bool idle() { return waitUntil([this] { return !window_->busy(); }, 15000); }
};

TEST_F(FocusTest, EnterAfterAClickOnOsveziRefreshesAgainAndDoesNotQuit) {
  ASSERT_TRUE(waitForDrawing());
  clickButton("osvezi");
  ASSERT_TRUE(idle());
  EXPECT_EQ(focusWidget(), view_->widget("osvezi"));

  PreviewChanges changes;
  window_->preview().addObserver(&changes);
  const std::string saved = settingsBytes();
  for (int press = 0; press < 2; ++press) {
    SCOPED_TRACE(press);
    changes.count = 0;
    QTest::keyClick(focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(idle());
    EXPECT_GT(changes.count, 0) << "Enter drew nothing";
    EXPECT_GT(itemsOfColor(9), 0);
    EXPECT_EQ(quitCalls_, 0) << "Enter ended the program";
    EXPECT_EQ(focusWidget(), view_->widget("osvezi"));
  }
  window_->preview().removeObserver(&changes);
  EXPECT_EQ(settingsBytes(), saved) << "nothing was saved: the program did not end";
}

// Clicks in order; after each the clicked control holds the focus, never a box.
struct ClickRun {
  const char* name;
  std::vector<std::string> clicks;
};
void PrintTo(const ClickRun& run, std::ostream* os) { *os << run.name; }

class FocusClickTest : public FocusTest, public ::testing::WithParamInterface<ClickRun> {};

TEST_P(FocusClickTest, TheClickedControlKeepsTheFocus) {
  ASSERT_TRUE(waitForDrawing());
  for (const std::string& name : GetParam().clicks) {
    SCOPED_TRACE(name);
    QWidget* w = view_->widget(name);
    ASSERT_TRUE(w->isVisible() && w->isEnabled());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
    ASSERT_TRUE(idle());
    EXPECT_EQ(focusWidget(), w);
    EXPECT_EQ(window_->form().focused(), name);
    EXPECT_EQ(qobject_cast<QLineEdit*>(focusWidget()), nullptr) << "a box took the focus";
  }
  // Space then acts on the last one clicked.
  const std::string& last = GetParam().clicks.back();
  if (auto* box = qobject_cast<QCheckBox*>(view_->widget(last))) {
    const bool was = box->isChecked();
    QTest::keyClick(focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(idle());
    EXPECT_NE(window_->form().checked(last), was);
    EXPECT_EQ(focusWidget(), view_->widget(last));
  }
}

const ClickRun kClickRuns[] = {
    {"Luknja", {"Check2"}},
    {"LuknjaThenOkvir", {"Check2", "Check11"}},
    {"TypeSwitches", {"Option2", "Option4", "Option1"}},
    {"OrientationAndZasuk", {"Pokoncno", "zasuk"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, FocusClickTest, ::testing::ValuesIn(kClickRuns),
                         [](const ::testing::TestParamInfo<ClickRun>& run) { return std::string(run.param.name); });

}  // namespace
}  // namespace durazid::test
