// The focus in the running program: what the user clicked keeps it through the busy
// state and the panel switches that the click starts, so the next key acts on it.

#include <QCheckBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <memory>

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

// Closes whatever modal window comes up while it lives (a dialog a stray key opened)
// and counts them.
class ModalGuard {
 public:
  ModalGuard() {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        ++opened;
        w->close();
      }
    });
    timer_.start(50);
  }
  int opened = 0;

 private:
  QTimer timer_;
};

// Where a key goes: the focused widget, else the active window (a dialog that took the
// activation away may leave no focus behind).
QWidget* keyTarget() {
  if (QWidget* w = QApplication::focusWidget()) return w;
  return QApplication::activeWindow();
}

// Puts the focus on `name` with Tab, as the user does; false when Tab never got there.
bool tabTo(platform::Form& form, const std::string& name) {
  for (int i = 0; i < 200 && form.focused() != name; ++i) {
    QWidget* at = keyTarget();
    if (!at) return false;
    QTest::keyClick(at, Qt::Key_Tab);
  }
  return form.focused() == name;
}

// "Osveži sliko" is the window's default button: Enter and the keypad's Enter run it
// whichever command holds the focus, and nothing else runs.
TEST_F(FocusTest, EnterRunsOnlyOsveziWhicheverCommandHasTheFocus) {
  ASSERT_TRUE(waitForDrawing());
  ModalGuard guard;
  PreviewChanges changes;
  window_->preview().addObserver(&changes);
  const std::string saved = settingsBytes();
  for (const char* name : {"Natisni", "Command1", "nastavitve", "Izhod", "osvezi"}) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(std::string(name) + (key == Qt::Key_Enter ? ", keypad Enter" : ", Return"));
      ASSERT_TRUE(tabTo(window_->form(), name));
      ASSERT_NE(keyTarget(), nullptr);
      changes.count = 0;
      QTest::keyClick(keyTarget(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      ASSERT_TRUE(idle());
      EXPECT_GT(changes.count, 0) << "Enter did not refresh";
      EXPECT_GT(itemsOfColor(9), 0);
      EXPECT_TRUE(messages_.messages.empty()) << messages_.messages.front().text;
      EXPECT_FALSE(std::filesystem::exists(folder_ / "kvorela.pdf")) << "Enter printed";
      EXPECT_EQ(guard.opened, 0) << "Enter opened a dialog";
      EXPECT_EQ(quitCalls_, 0) << "Enter ended the program";
      EXPECT_EQ(focusWidget(), view_->widget(name));
    }
  }
  window_->preview().removeObserver(&changes);
  EXPECT_EQ(settingsBytes(), saved) << "nothing was saved: the program did not end";
}

// Click "Tiskaj", close its message with the message's button, press Enter: one job only.
TEST_F(FocusTest, EnterAfterPrintingAndClosingTheMessageDoesNotPrintAgain) {
  ASSERT_TRUE(waitForDrawing());
  messages_.onShow = [this] {
    QMessageBox box(QMessageBox::NoIcon, "Durazid", QString::fromStdString(messages_.messages.back().text),
                    QMessageBox::Ok, view_->window());
    QTimer::singleShot(100, &box, [&box] { QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton); });
    box.exec();
  };
  const std::filesystem::path pdf = folder_ / "kvorela.pdf";
  clickButton("Natisni");
  ASSERT_TRUE(idle());
  ASSERT_EQ(messages_.messages.size(), 1u);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  std::filesystem::remove(pdf);
  // The window manager hands the window back its activation when the message goes.
  QApplication::setActiveWindow(view_->window());
  ASSERT_TRUE(QTest::qWaitForWindowActive(view_->window()));
  ASSERT_EQ(focusWidget(), view_->widget("Natisni")) << "the focus went elsewhere: no test";

  PreviewChanges changes;
  window_->preview().addObserver(&changes);
  QTest::keyClick(keyTarget(), Qt::Key_Return);
  ASSERT_TRUE(idle());
  window_->preview().removeObserver(&changes);
  EXPECT_EQ(messages_.messages.size(), 1u) << "a second job's message";
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "printed again";
  EXPECT_GT(changes.count, 0) << "Enter did not refresh";

  // Space on the focused "Tiskaj" still prints, as a click does.
  messages_.onShow = nullptr;
  ASSERT_EQ(keyTarget(), view_->widget("Natisni"));
  QTest::keyClick(keyTarget(), Qt::Key_Space);
  ASSERT_TRUE(idle());
  EXPECT_EQ(messages_.messages.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(pdf));
}

// Branch panel: click "D:", Tab to "o:", type: the typed value replaces the old one.
TEST_F(FocusTest, TabIntoAPanelBoxSelectsItsTextSoTypingReplacesIt) {
  ASSERT_TRUE(waitForDrawing());
  platform::Form& f = window_->form();
  QLineEdit* d = lineEdit("ddd1");
  QTest::mouseClick(d, Qt::LeftButton, {}, d->rect().center());
  ASSERT_EQ(f.focused(), "ddd1");
  QTest::keyClick(keyTarget(), Qt::Key_Tab);
  ASSERT_EQ(f.focused(), "o1");
  EXPECT_EQ(lineEdit("o1")->selectedText().toStdString(), f.text("o1"));
  QTest::keyClicks(keyTarget(), "150");
  EXPECT_EQ(f.text("o1"), "150");
  EXPECT_EQ(f.text("d1"), "47,7");  // 150 / pi

  QTest::keyClick(keyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(f.focused(), "ddd1");
  QTest::keyClicks(keyTarget(), "500");
  EXPECT_EQ(f.text("ddd1"), "500");
  EXPECT_EQ(f.text("ooo1"), "1570,8");  // 500 pi

  // The page list: typed, left, and tabbed back into.
  typeInto("Text1", "1,2");
  QTest::keyClick(keyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(f.focused(), "Natisni");
  QTest::keyClick(keyTarget(), Qt::Key_Tab);
  ASSERT_EQ(f.focused(), "Text1");
  QTest::keyClicks(keyTarget(), "3");
  EXPECT_EQ(f.text("Text1"), "3");
}

// The two dialogs: Tab and Shift+Tab select the box they reach; Enter, on a box or on
// another button, runs the dialog's own default "Zapri".
class DialogKeysTest : public FocusTest {
 protected:
  // How long the dialog may take to come up and become active.
  static constexpr int kDialogUpMs = 10000;

  // Runs `inside` once the dialog is up and active; it must end with the dialog gone. If
  // the dialog is still up after that, "Zapri" is clicked and `closedByKeys` stays false.
  // Waits on the dialog's state, never on a fixed delay, so a busy machine only slows it;
  // a dialog that is not active within kDialogUpMs fails the test and is closed, so the
  // click that opened it returns.
  void whileUp(pq::FormView& dialog, const std::string& zapri, std::function<void()> inside) {
    closedByKeys = false;
    outcome = Outcome::Waiting;
    QWidget* window = dialog.window();
    auto* poll = new QTimer(window);
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    QObject::connect(poll, &QTimer::timeout, poll, [this, poll, window, &dialog, zapri, inside, since] {
      const bool up = QApplication::activeModalWidget() == window && window->isActiveWindow();
      if (!up && since->elapsed() < kDialogUpMs) return;
      poll->stop();
      poll->deleteLater();
      if (!up) {
        outcome = Outcome::NeverUp;
        ADD_FAILURE() << "the \"" << window->windowTitle().toStdString()
                      << "\" dialog never became the active modal window";
        closeIfUp(dialog, zapri);
        return;
      }
      outcome = Outcome::Ran;
      inside();
      closedByKeys = waitUntil([window] { return !window->isVisible(); }, 30000);
      if (!closedByKeys) closeIfUp(dialog, zapri);
    });
    poll->start(20);
  }

  // After the click that opens the dialog: true once `inside` has run; false when the
  // dialog never became active (the failure is recorded).
  bool ranInside() {
    waitUntil([this] { return outcome != Outcome::Waiting; }, kDialogUpMs + 5000);
    if (outcome == Outcome::Waiting) ADD_FAILURE() << "whileUp never decided whether the dialog came up";
    return outcome == Outcome::Ran;
  }

  bool closedByKeys = false;

 private:
  enum class Outcome { Waiting, Ran, NeverUp };

  static void closeIfUp(pq::FormView& dialog, const std::string& zapri) {
    QWidget* window = dialog.window();
    if (!window->isVisible()) return;
    if (QWidget* button = dialog.widget(zapri); button && button->isVisible() && button->isEnabled())
      QTest::mouseClick(button, Qt::LeftButton);
    // A click that modality or a hidden button stops: the close button, as the user has it.
    if (window->isVisible()) window->close();
  }

  Outcome outcome = Outcome::Waiting;
};

TEST_F(DialogKeysTest, KortiskBoxesSelectOnTabAndEnterRunsZapri) {
  ASSERT_TRUE(waitForDrawing());
  platform::Form& k = window_->printSettingsDialog().form();
  std::string levo, desno, text3;
  bool resetFocused = false;
  whileUp(*printSettingsView_, "shrani", [&] {
    QWidget* box = printSettingsView_->widget("levo");
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    QTest::keyClicks(keyTarget(), "2");
    desno = k.text("desno");
    QTest::keyClick(keyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(keyTarget(), "3");
    levo = k.text("levo");
    box = printSettingsView_->widget("Text3");
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTest::keyClick(keyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    QTest::keyClicks(keyTarget(), "4");
    text3 = k.text("Text3");
    resetFocused = tabTo(k, "reset");
    if (QWidget* at = keyTarget()) QTest::keyClick(at, Qt::Key_Return);
  });
  clickButton("nastavitve");
  ASSERT_TRUE(ranInside());
  ASSERT_TRUE(idle());
  EXPECT_EQ(desno, "2");
  EXPECT_EQ(levo, "3");
  EXPECT_EQ(text3, "4");
  EXPECT_TRUE(resetFocused);
  EXPECT_TRUE(closedByKeys) << "Enter on \"Reset\" did not run \"Zapri\"";
  EXPECT_EQ(window_->settings().print.lineWidthMultiple, 4);
}

TEST_F(DialogKeysTest, ZavihkiBoxesSelectOnTabAndEnterRunsZapri) {
  ASSERT_TRUE(waitForDrawing());
  platform::Form& z = window_->panels().tabsDialog().form();
  std::string zgornji, levi;
  whileUp(*tabsView_, "Command1", [&] {
    QWidget* box = tabsView_->widget("zavihekzgornji");
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QTest::keyClick(keyTarget(), Qt::Key_Tab);
    QTest::keyClicks(keyTarget(), "5");
    levi = z.text("zaviheklevi");
    QTest::keyClick(keyTarget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClicks(keyTarget(), "7");
    zgornji = z.text("zavihekzgornji");
    QTest::keyClick(keyTarget(), Qt::Key_Enter, Qt::KeypadModifier);
  });
  QWidget* check3 = view_->widget("Check3");
  QTest::mouseClick(check3, Qt::LeftButton, {}, QPoint(6, check3->height() / 2));
  ASSERT_TRUE(ranInside());
  ASSERT_TRUE(idle());
  EXPECT_EQ(levi, "5");
  EXPECT_EQ(zgornji, "7");
  EXPECT_TRUE(closedByKeys) << "Enter did not run \"Zapri\"";
  EXPECT_EQ(z.text("zaviheklevi"), "5,0");
  EXPECT_EQ(z.text("zavihekzgornji"), "7,0");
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
