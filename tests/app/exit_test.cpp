// Ending the running program: "Izhod" by mouse, Esc, or the window's close button
// saves what was typed and ends the program once.

#include "app/app_fixture.h"
#include "model/settings_file.h"

namespace durazid::test {
namespace {

class ExitTest;

struct ExitWay {
  const char* name;
  void (*end)(ExitTest& app);
};

class ExitTest : public AppFixture, public ::testing::WithParamInterface<ExitWay> {
 public:
  void clickExit() { clickButton("Izhod"); }
  void escapeWhileTyping() { QTest::keyClick(lineEdit("d1"), Qt::Key_Escape); }
  void escapeOnTheWindow() {
    view_->window()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(view_->window(), Qt::Key_Escape);
  }
  void closeWindow() { view_->window()->close(); }
};

const ExitWay kExitWays[] = {
    {"IzhodClicked", [](ExitTest& a) { a.clickExit(); }},
    {"EscapeInATextBox", [](ExitTest& a) { a.escapeWhileTyping(); }},
    {"EscapeOnTheWindow", [](ExitTest& a) { a.escapeOnTheWindow(); }},
    {"CloseButton", [](ExitTest& a) { a.closeWindow(); }},
};

TEST_P(ExitTest, SavesTheTypedValuesAndEndsOnce) {
  ASSERT_EQ(settingsBytes(), std::string(kDefaultSettingsLine) + "\r\n") << "start-up wrote no default";
  typeInto("d1", "12,5");
  ASSERT_EQ(window_->form().text("o1"), "39,3");

  GetParam().end(*this);
  EXPECT_EQ(quitCalls_, 1) << "the program did not end";

  const auto stored = decodeSettings(settingsBytes());
  ASSERT_TRUE(stored) << "podatki.DAT unreadable after the exit: " << settingsBytes();
  // The file keeps what the boxes show: the circumference box's one decimal.
  StoredSettings expected = defaultSettings();
  expected.branchCircumference = 39.3;
  expected.pageOrientation = 2;  // the start-up took the default 0 as landscape
  expected.reserved = 0;         // never carried over
  EXPECT_EQ(*stored, expected) << settingsBytes();
  EXPECT_NE(settingsBytes().find(", 39.3, 300, 150,"), std::string::npos) << settingsBytes();
  EXPECT_TRUE(messages_.messages.empty());

  // Once ended, nothing ends or saves again.
  std::filesystem::remove(folder_ / "podatki.DAT");
  GetParam().end(*this);
  clickExit();
  EXPECT_EQ(quitCalls_, 1);
  EXPECT_FALSE(std::filesystem::exists(folder_ / "podatki.DAT"));
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitTest, ::testing::ValuesIn(kExitWays),
                         [](const ::testing::TestParamInfo<ExitWay>& way) { return std::string(way.param.name); });

}  // namespace
}  // namespace durazid::test
