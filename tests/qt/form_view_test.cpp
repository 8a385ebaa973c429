// The Qt view of a Form, driven by real input: the shared event table must give the
// same traces as on the headless Form, and the widgets must mirror the Form after every
// event. Also placement, window size, Enter/Esc, close, modal display, services.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include "platform/qt/form_view.h"
#include "platform/qt/qt_services.h"
#include "support/event_cases.h"

namespace durazid::test {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::Form;
using platform::Rect;
using platform::qt::FormView;
using Kind = EventAction::Kind;

// Shows the window, makes it the active one and waits until it is. Qt reports a focus widget only
// inside the active window, so the key and focus checks later in a test depend on this step. The
// ASSERT ends only this helper; the caller keeps running.
void activate(QWidget* window) {
  window->show();
  QApplication::setActiveWindow(window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Focus on the control, cursor at the end of its text.
void focusAtEnd(QWidget* w) {
  // With the cursor at the end, typed or pasted text is added after what the box already holds
  // instead of replacing a selection that focusing may have made.
  w->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(w, Qt::Key_End);
}

// The widget a key goes to: `control`, given the focus first, or ("") whatever has it.
QWidget* keyTarget(FormView& view, const std::string& control) {
  // An empty name means no control is given, so the key goes to whatever holds the focus now. If
  // nothing does, it goes to the window itself.
  if (control.empty()) {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : view.window();
  }
  // Throws std::out_of_range for a name the view does not know, as the placement test checks.
  QWidget* w = view.widget(control);
  w->setFocus(Qt::OtherFocusReason);
  return w;
}

// Actions that applyFromCode accepts are done on the Form directly, and this returns. Every other
// action is played as real keyboard or mouse input on the widget, so its effect has to reach the
// Form through the view.
void applyQt(FormView& view, Form& form, const EventAction& a) {
  if (applyFromCode(form, a)) return;
  // Stays null when the action names no control. The cases that dereference w (Type, Paste,
  // Backspace, Undo, MoveCursor, Click, Space, Arrow) therefore need an action that names one.
  QWidget* w = a.control.empty() ? nullptr : view.widget(a.control);
  switch (a.kind) {
    case Kind::Type:
      focusAtEnd(w);
      // Each character is sent as its own key press. For example, "1,5" sends the keys 1, comma
      // and 5.
      for (QChar ch : QString::fromStdString(a.text)) {
        // ASCII characters map to a Qt key through the char overload. A letter such as "č" has no
        // key code, so it goes as Key_unknown and carries only its text.
        if (ch.unicode() < 0x80)
          QTest::keyClick(w, static_cast<char>(ch.unicode()));
        else  // a key of a national layout: no Qt key code, just its text
          QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
      }
      break;
    case Kind::Paste:
      // Goes through the system clipboard, so the paste follows the real Ctrl+V path of the line
      // edit.
      QGuiApplication::clipboard()->setText(QString::fromStdString(a.text));
      focusAtEnd(w);
      QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
      break;
    case Kind::Backspace:
      focusAtEnd(w);
      QTest::keyClick(w, Qt::Key_Backspace);
      break;
    case Kind::Undo:
      w->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(w, Qt::Key_Z, Qt::ControlModifier);
      // Undo is played only on text boxes. a.text holds the text the box must show afterwards.
      EXPECT_EQ(static_cast<QLineEdit*>(w)->text().toStdString(), a.text) << "undo";
      break;
    case Kind::MoveCursor:
      w->setFocus(Qt::OtherFocusReason);
      // Home and then Right put the cursor after the first character. In "1000" it lands between
      // "1" and "000".
      QTest::keyClick(w, Qt::Key_Home);
      QTest::keyClick(w, Qt::Key_Right);
      break;
    case Kind::Click:
      // A command button is clicked at its centre. An option or check box is clicked 6 pixels from
      // its left edge at mid-height, on its indicator, so the click hits it however wide its box
      // is.
      if (form.spec(a.control).kind == ControlKind::CommandButton)
        QTest::mouseClick(w, Qt::LeftButton);
      else  // on the indicator
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
      break;
    case Kind::Space:
      w->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(w, Qt::Key_Space);
      break;
    case Kind::Arrow:
      w->setFocus(Qt::OtherFocusReason);
      QTest::keyClick(w, Qt::Key_Down);
      // For an arrow, a.text names the control that must hold the focus after Down.
      EXPECT_EQ(QApplication::focusWidget(), view.widget(a.text)) << "focus after the arrow";
      break;
    case Kind::Enter:
      // Enter and Escape go to the named control after it gets the focus, or to the current focus
      // holder when no control is named.
      QTest::keyClick(keyTarget(view, a.control), Qt::Key_Return);
      break;
    case Kind::Escape:
      QTest::keyClick(keyTarget(view, a.control), Qt::Key_Escape);
      break;
    case Kind::Close:
      // close() returns true only when the close event is accepted. The view must refuse it and
      // leave hiding to the Form's close handler.
      EXPECT_FALSE(view.window()->close()) << "the close handler decides";
      break;
    case Kind::Tab:
      QTest::keyClick(keyTarget(view, ""), Qt::Key_Tab);
      break;
    case Kind::Backtab:
      // Qt delivers Shift+Tab as Key_Backtab with Shift held, so both are sent, as a real keyboard
      // would send them.
      QTest::keyClick(keyTarget(view, ""), Qt::Key_Backtab, Qt::ShiftModifier);
      break;
    case Kind::FocusWindow:
      // Gives the focus to the window itself, so no control holds it.
      view.window()->setFocus(Qt::OtherFocusReason);
      break;
    case Kind::Overtype:
      // Wherever the focus left the cursor: no click, no Home or End.
      QTest::keyClicks(keyTarget(view, ""), QString::fromStdString(a.text));
      break;
    case Kind::CheckFocus:
      // The Form's focus and Qt's focus must agree. An empty name means the window holds the
      // focus.
      EXPECT_EQ(form.focused(), a.control) << "focus";
      EXPECT_EQ(QApplication::focusWidget(), a.control.empty() ? view.window() : view.widget(a.control))
          << "focus widget";
      break;
    default:
      // Any kind not listed here fails the test.
      FAIL() << "unhandled " << describe(a);
  }
}

// Every widget shows what the Form holds, and the focus is where the Form has it.
void expectMirrored(FormView& view, const Form& form) {
  // An empty focused name stands for the window.
  EXPECT_EQ(QApplication::focusWidget(),
            form.focused().empty() ? view.window() : view.widget(form.focused()))
      << "focus on \"" << form.focused() << "\"";
  for (const std::string& name : form.order()) {
    const ControlSpec& s = form.spec(name);
    QWidget* w = view.widget(name);
    // isHidden reflects only the widget's own hide or show, not a hidden parent. So each control
    // is compared with its own visible flag.
    EXPECT_EQ(w->isHidden(), !s.visible) << name;
    // WA_ForceDisabled is set only when the widget itself was disabled, not when it inherits the
    // state from a disabled frame. This keeps the check on the control's own enabled flag.
    EXPECT_EQ(w->testAttribute(Qt::WA_ForceDisabled), !s.enabled) << name;
    if (s.kind == ControlKind::TextBox) {
      // Text boxes are taken to be QLineEdits. Their text must match the Form's after every event.
      EXPECT_EQ(static_cast<QLineEdit*>(w)->text().toStdString(), s.text) << name;
    }
    if (s.kind == ControlKind::OptionButton || s.kind == ControlKind::CheckBox) {
      // Option and check boxes are taken to be QAbstractButtons, whose checked state must match
      // the Form's.
      EXPECT_EQ(static_cast<QAbstractButton*>(w)->isChecked(), s.checked) << name;
    }
  }
}

// Runs once for each case from eventCases().
class FormViewEventCases : public ::testing::TestWithParam<EventCase> {};

// makeCaseForm fills `trace` as the case's handlers run. After all the actions are played as
// input, the trace and the final texts and checks must equal the values the case expects.
TEST_P(FormViewEventCases, SameTraceAsTheHeadlessForm) {
  const EventCase& c = GetParam();
  std::vector<std::string> trace;
  auto form = makeCaseForm(c, trace);
  FormView view(*form);
  view.build();
  // The window has to be active before any key or focus action.
  activate(view.window());
  for (const EventAction& a : c.actions) {
    // Names the action in any failure message raised while it is played.
    SCOPED_TRACE(describe(a));
    applyQt(view, *form, a);
    // The mirror check runs after each action, not just at the end, so a widget lagging behind the
    // Form is caught at the action that caused it.
    expectMirrored(view, *form);
  }
  EXPECT_EQ(trace, c.trace);
  for (const auto& [name, text] : c.texts) EXPECT_EQ(form->text(name), text) << name;
  for (const auto& [name, on] : c.checks) EXPECT_EQ(form->checked(name), on) << name;
}

// eventCaseName gives each instance its name in the test output.
INSTANTIATE_TEST_SUITE_P(Table, FormViewEventCases, ::testing::ValuesIn(eventCases()), eventCaseName);

// Passes its arguments straight to platform::control; it exists only to keep the table lines
// short.
ControlSpec row(std::string name, ControlKind kind, std::string container, std::string text,
                Rect place) {
  return platform::control(std::move(name), kind, std::move(container), std::move(text), place);
}

// Places are in twips, at 15 twips per pixel. A width of 9645 becomes 643 pixels and a height of
// 6585 becomes 439.
TEST(FormView, ControlsSitAtTheirPlaceInPixels) {
  Form f("durazid", "Durazid - CAD", 9645, 6585);
  ControlSpec frame = row("Usmerjenost", ControlKind::Frame, "", "Usmerjenost", {60, 1440, 1875, 975});
  frame.boldCaption = true;
  f.add(frame);
  f.add(row("Lezece", ControlKind::OptionButton, "Usmerjenost", "Le\xC5\xBE" "e\xC4\x8D" "e",
            {720, 600, 975, 255}));
  f.add(row("Izhod", ControlKind::CommandButton, "", "Izhod", {3600, 120, 1095, 315}));
  f.add(row("Label71", ControlKind::Label, "", "Npr.: 1,4,5", {3600, 1365, 1095, 255}));
  f.add(row("Frame5", ControlKind::Frame, "", "Priklju\xC4\x8D" "ek && reducirka", {7200, 0, 2295, 6135}));
  f.add(row("Label9", ControlKind::Label, "Frame5", "A && B", {120, 240, 1000, 255}));
  f.add(row("Shape1", ControlKind::Shape, "", "", {480, 2760, 1335, 555}));
  FormView view(f);
  view.build();
  QWidget* win = view.window();
  EXPECT_EQ(win->windowTitle(), QString("Durazid - CAD"));
  // Equal minimum and maximum sizes make the window fixed in size.
  EXPECT_EQ(win->minimumSize(), QSize(643, 439));
  EXPECT_EQ(win->maximumSize(), QSize(643, 439));

  // Frame {60, 1440, 1875, 975} in twips becomes {4, 96, 125, 65} in pixels, each value divided by
  // 15.
  EXPECT_EQ(view.widget("Usmerjenost")->geometry(), QRect(4, 96, 125, 65));
  // {720, 600, 975, 255} becomes {48, 40, 65, 17}, counted from the frame's corner because the
  // frame is the parent.
  EXPECT_EQ(view.widget("Lezece")->geometry(), QRect(48, 40, 65, 17));  // inside its frame
  EXPECT_EQ(view.widget("Lezece")->parentWidget(), view.widget("Usmerjenost"));
  EXPECT_EQ(view.widget("Izhod")->geometry(), QRect(240, 8, 73, 21));
  EXPECT_EQ(view.widget("Label71")->geometry(), QRect(240, 91, 73, 17));
  EXPECT_EQ(view.widget("Shape1")->geometry(), QRect(32, 184, 89, 37));

  EXPECT_TRUE(view.widget("Usmerjenost")->font().bold());
  EXPECT_EQ(static_cast<QRadioButton*>(view.widget("Lezece"))->text(),
            QString::fromUtf8("Le\xC5\xBE" "e\xC4\x8D" "e"));
  // Qt's own exclusivity is off, so checking one option does not make Qt uncheck its siblings.
  EXPECT_FALSE(static_cast<QRadioButton*>(view.widget("Lezece"))->autoExclusive());
  // A label shows its caption's "&&" as a plain "&" in its text. A group box keeps the "&&" in its
  // title.
  EXPECT_EQ(static_cast<QLabel*>(view.widget("Label9"))->text(), QString("A & B"));
  // Frames and buttons keep the mnemonic convention; Qt shows "&&" as "&" there too.
  EXPECT_EQ(static_cast<QGroupBox*>(view.widget("Frame5"))->title(),
            QString::fromUtf8("Priklju\xC4\x8D" "ek && reducirka"));

  // Moves and property changes from code reach the widgets.
  f.setPlace("Izhod", {3000, 300, 1500, 450});
  // {3000, 300, 1500, 450} becomes {200, 20, 100, 30}. The widget follows setPlace immediately,
  // without another build.
  EXPECT_EQ(view.widget("Izhod")->geometry(), QRect(200, 20, 100, 30));
  // 5055 by 2730 twips becomes a fixed 337 by 182 pixels. The move to 1500, 3000 becomes 100, 200.
  f.setSize(5055, 2730);
  f.move(1500, 3000);
  EXPECT_EQ(win->minimumSize(), QSize(337, 182));
  EXPECT_EQ(win->maximumSize(), QSize(337, 182));
  EXPECT_EQ(win->pos(), QPoint(100, 200));
  // An unknown name throws instead of returning null.
  EXPECT_THROW(view.widget("Text9"), std::out_of_range);
  EXPECT_GT(f.screenWidth(), 0);
  EXPECT_GT(f.screenHeight(), 0);
}

TEST(FormView, FontsColoursAndLabels) {
  Form f("durazid", "", 9645, 6585);
  ControlSpec data = row("Label16", ControlKind::Label, "", "DATA", {480, 2760, 1335, 495});
  // A 24-point font, which the view must turn into a pixel size.
  data.font = {"Arial", 24, false};
  // Colours read as 0xRRGGBB. This one becomes QColor(255, 0, 0), 0xFFFF80 becomes (255, 255, 128)
  // and 0x0000FF becomes blue.
  data.foreColor = 0xFF0000;
  data.transparent = true;
  data.enabled = false;
  f.add(data);
  ControlSpec text1 = row("Text1", ControlKind::TextBox, "", "", {3600, 1080, 1095, 285});
  text1.font.bold = true;
  text1.backColor = 0xFFFF80;
  f.add(text1);
  ControlSpec l7 = row("Label7", ControlKind::Label, "", "Debelina", {1680, 3120, 1935, 615});
  l7.align = platform::Align::Center;
  l7.backColor = 0x0000FF;
  f.add(l7);
  ControlSpec ce = row("LabelCE", ControlKind::Label, "", "x", {0, 0, 600, 255});
  ce.font = {"arial CE", 8.25, true};
  f.add(ce);
  FormView view(f);
  view.build();

  // "Arial" and "MS Sans Serif" are one face; each size one pixel size, in proportion.
  QWidget* label = view.widget("Label16");
  // The expected face depends on the fonts installed: Liberation Sans when present, otherwise
  // DejaVu Sans.
  const QString family = QFontDatabase::hasFamily("Liberation Sans") ? "Liberation Sans" : "DejaVu Sans";
  // Points go to pixels at 96/72 and are then scaled by kCaptionScale. 24 points gives 32 pixels
  // before the scale.
  auto pixels = [](double points) { return int(std::lround(points * 96 / 72 * FormView::kCaptionScale)); };
  EXPECT_EQ(label->font().family(), family);
  EXPECT_EQ(label->font().pixelSize(), pixels(24));
  EXPECT_EQ(view.widget("LabelCE")->font().family(), family);
  EXPECT_TRUE(view.widget("LabelCE")->font().bold());
  EXPECT_EQ(view.widget("Text1")->font().family(), family);
  EXPECT_EQ(view.widget("Text1")->font().pixelSize(), pixels(8.25));
  EXPECT_EQ(view.widget("LabelCE")->font().pixelSize(), pixels(8.25));
  EXPECT_TRUE(view.widget("Text1")->font().bold());

  // A disabled label lets the mouse through and keeps its colour; transparent: no fill.
  EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The disabled palette keeps the label's own red instead of the greyed text colour.
  EXPECT_EQ(label->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(255, 0, 0));
  // A transparent label does not fill its background.
  EXPECT_FALSE(label->autoFillBackground());
  f.setEnabled("Label16", true);
  EXPECT_FALSE(label->testAttribute(Qt::WA_TransparentForMouseEvents));

  EXPECT_EQ(view.widget("Text1")->palette().color(QPalette::Base), QColor(255, 255, 128));
  QLabel* centred = static_cast<QLabel*>(view.widget("Label7"));
  EXPECT_TRUE(centred->alignment() & Qt::AlignHCenter);
  // A label with a back colour fills its background in that colour.
  EXPECT_TRUE(centred->autoFillBackground());
  EXPECT_EQ(centred->palette().color(QPalette::Window), QColor(0, 0, 255));
  f.setForeColor("Label7", 0x00FF00);
  EXPECT_EQ(centred->palette().color(QPalette::WindowText), QColor(0, 255, 0));
  // "MS Sans Serif" maps to the same face as Arial. A changed font reaches the widget at once.
  f.setFont("Label7", {"MS Sans Serif", 17.25, true});
  EXPECT_EQ(centred->font().pixelSize(), pixels(17.25));
}

// What a caption needs on one line in the widget's own font, indicator included.
int captionWidth(QWidget* w, const QString& text) {
  // Measured in the widget's current font, so a font the view has changed is taken into account.
  const int advance = QFontMetrics(w->font()).horizontalAdvance(text);
  // An option or check box also needs room for its indicator and the gap before the caption. A
  // label needs only the text's advance.
  if (qobject_cast<QRadioButton*>(w))
    return advance + w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
           w->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
  if (qobject_cast<QCheckBox*>(w))
    return advance + w->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
           w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
  return advance;
}

// Captions laid out for a narrow bitmap font: each must be shown whole, inside its
// container, over no neighbour beyond its own box, no smaller than three quarters.
TEST(FormView, NarrowBoxesShowTheirWholeCaption) {
  // Every caption listed below must fit whole, stay inside its parent and keep at least three
  // quarters of the base pixel size. It may widen only into free space beside its box.
  Form f("durazid", "", 9645, 6585);
  f.add(row("Frame1", ControlKind::Frame, "", "Priklju\xC4\x8D" "ek", {7200, 0, 2295, 6135}));
  // A unit with room up to the next box, one hemmed in by a label, one at the border.
  f.add(row("ooo1", ControlKind::TextBox, "Frame1", "300.0", {120, 600, 735, 285}));
  f.add(row("mm1", ControlKind::Label, "Frame1", "mm", {900, 645, 240, 195}));
  f.add(row("ddd1", ControlKind::TextBox, "Frame1", "95.5", {1260, 600, 615, 285}));
  f.add(row("mm2", ControlKind::Label, "Frame1", "mm", {1920, 645, 240, 195}));
  f.add(row("mm3", ControlKind::Label, "Frame1", "mm", {900, 1365, 240, 195}));
  f.add(row("oz", ControlKind::Label, "Frame1", "oz.", {1140, 1365, 255, 195}));
  ControlSpec right = row("Label5", ControlKind::Label, "Frame1", "Nagib spodaj:", {1200, 2640, 855, 195});
  right.align = platform::Align::Right;
  f.add(right);
  f.add(row("Frame10", ControlKind::Frame, "", "Izberi tip kvorele!", {60, 0, 3255, 1335}));
  f.add(row("Option5", ControlKind::OptionButton, "Frame10", "Priklj.&& reducirka", {180, 480, 1455, 255}));
  f.add(row("Option6", ControlKind::OptionButton, "Frame10", "Zarezan sto\xC5\xBE" "ec", {1680, 480, 1455, 255}));
  f.add(row("Frame60", ControlKind::Frame, "Frame10", "", {1320, 720, 1815, 495}));
  f.add(row("Check2", ControlKind::CheckBox, "Frame60", "Luknja", {120, 180, 855, 255}));
  f.add(row("Check3", ControlKind::CheckBox, "Frame60", "Zavihki", {960, 180, 795, 255}));
  f.add(row("zasuk", ControlKind::CheckBox, "", "zasuk 0\xC2\xB0/180\xC2\xB0", {2160, 1440, 1395, 240}));
  f.add(row("Label70", ControlKind::Label, "", "Strani:", {3600, 885, 975, 255}));
  FormView view(f);
  view.build();

  // The font of a default spec, used as the size floor and as the font of a caption that fits.
  const QFont base = FormView::toQFont({});
  const int basePx = QFontInfo(base).pixelSize();
  for (const char* name : {"mm1", "mm2", "mm3", "oz", "Label5", "Option5", "Option6", "Check2",
                           "Check3", "zasuk", "Label70"}) {
    SCOPED_TRACE(name);
    QWidget* w = view.widget(name);
    QString text;
    // The "&&" of a button caption is shown as one "&", so it is measured that way.
    if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text().replace("&&", "&");
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    EXPECT_LE(captionWidth(w, text), w->width()) << text.toStdString();
    // For a base of 13 pixels, the font must be at least 10 pixels, since 10 × 4 = 40 ≥ 39.
    EXPECT_GE(QFontInfo(w->font()).pixelSize() * 4, basePx * 3);
    // The widget must lie wholly inside its parent's rectangle.
    EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry()));
    // Beyond its table box (some table boxes overlap by design) it covers nothing.
    const Rect& p = f.spec(name).place;
    // Both edges are converted on their own and then subtracted, so the box rounds as the view
    // does. "mm1" {900, 645, 240, 195} gives left 60, top 43, width 76 − 60 = 16 and height 56 −
    // 43 = 13.
    const QRect box(FormView::toPixels(p.left), FormView::toPixels(p.top),
                    FormView::toPixels(p.left + p.width) - FormView::toPixels(p.left),
                    FormView::toPixels(p.top + p.height) - FormView::toPixels(p.top));
    const QRect g = w->geometry();
    // Only the width may change; top and height stay those of the box.
    EXPECT_EQ(g.top(), box.top());
    EXPECT_EQ(g.height(), box.height());
    // The strips the widget covers beyond its box on either side. A strip with no width is empty
    // and is skipped in the checks below.
    const QRect beyondLeft(g.left(), g.top(), box.left() - g.left(), g.height());
    const QRect beyondRight(box.right() + 1, g.top(), g.right() - box.right(), g.height());
    for (const std::string& other : f.order()) {
      QWidget* o = view.widget(other);
      // Only siblings in the same parent can be covered.
      if (o == w || o->parentWidget() != w->parentWidget()) continue;
      EXPECT_FALSE(!beyondLeft.isEmpty() && beyondLeft.intersects(o->geometry())) << "over " << other;
      EXPECT_FALSE(!beyondRight.isEmpty() && beyondRight.intersects(o->geometry())) << "over " << other;
    }
  }
  // What runs on keeps the side its alignment anchors.
  EXPECT_EQ(view.widget("mm1")->geometry().topLeft(), QPoint(60, 43));
  // "Label5" is right-aligned. Its box ends at 80 + 57 − 1, from 1200 and 855 twips, and any
  // growth goes leftwards.
  EXPECT_EQ(view.widget("Label5")->geometry().right(), 80 + 57 - 1);
  // A caption that fits keeps its box and the plain font.
  EXPECT_EQ(view.widget("Label70")->geometry(), QRect(240, 59, 65, 17));
  EXPECT_EQ(view.widget("Label70")->font(), base);
}

TEST(FormView, CaptionsRefitWhenTheyChange) {
  Form f("durazid", "", 9645, 6585);
  f.add(row("koment", ControlKind::Frame, "", "", {4920, 0, 2175, 2415}));
  // A wrapping comment two lines high with a neighbour under it, and a one-line unit.
  ControlSpec l74 = row("Label74", ControlKind::Label, "koment", "", {120, 1800, 1935, 390});
  l74.font.bold = true;
  f.add(l74);
  f.add(row("ll1", ControlKind::Label, "koment", "", {120, 2190, 1935, 195}));
  f.add(row("unit", ControlKind::Label, "koment", "mm", {120, 600, 240, 195}));
  f.add(row("next", ControlKind::TextBox, "koment", "", {360, 555, 615, 285}));
  FormView view(f);
  view.build();
  auto* label = static_cast<QLabel*>(view.widget("Label74"));
  // {120, 1800, 1935, 390} in twips becomes {8, 120, 129, 26}.
  const QRect box(8, 120, 129, 26);
  EXPECT_EQ(label->geometry(), box);

  f.setText("Label74", "Vi\xC5\xA1ina kvorele na konceh in na sredini:");
  // A caption too long for one line wraps inside its box instead of widening it.
  EXPECT_TRUE(label->wordWrap());
  EXPECT_EQ(label->geometry(), box) << "a wrapping caption stays in its box";
  // Measures the wrapped text at the box's width with a generous height, to check that its lines
  // fit the box's 26 pixels.
  const QRect need = QFontMetrics(label->font()).boundingRect(
      QRect(0, 0, box.width(), 1000), Qt::TextWordWrap, label->text());
  EXPECT_LE(need.width(), box.width());
  EXPECT_LE(need.height(), box.height());
  EXPECT_TRUE(label->font().bold());

  // Going back to a short caption must leave both the box and the bold font unchanged.
  f.setText("Label74", "l1");
  EXPECT_EQ(label->font(), FormView::toQFont({"MS Sans Serif", 8.25, true})) << "the font never changes with the caption";
  EXPECT_EQ(label->geometry(), box);

  // Hemmed in by the box at its right: the unit keeps its box, in a font it fits in.
  QWidget* unit = view.widget("unit");
  // {120, 600, 240, 195} gives {8, 40, 16, 13}. The box "next" starts at pixel 24, exactly where
  // the unit ends, so there is no room to grow.
  EXPECT_EQ(unit->geometry(), QRect(8, 40, 16, 13));
  EXPECT_LE(captionWidth(unit, "mm"), unit->width());
  // The neighbour moves away and the unit is placed again: its font and box stay.
  f.setPlace("next", {600, 555, 615, 285});
  f.setPlace("unit", {120, 645, 240, 195});
  EXPECT_EQ(unit->font(), FormView::toQFont({})) << "one font whatever the room";
  EXPECT_LE(captionWidth(unit, "mm"), unit->width());
  // Even after placing it again, the unit must not reach the moved neighbour.
  EXPECT_FALSE(unit->geometry().intersects(view.widget("next")->geometry()));
}

TEST(FormView, TypingIsCutAtTheLimitButCodeIsNot) {
  Form f("zavihki", "Zavihki", 5055, 2730);
  ControlSpec box = row("zaviheklevi", ControlKind::TextBox, "", "", {120, 1440, 615, 285});
  // The Form limits typing in this box to 4 characters.
  box.maxLength = 4;
  f.add(box);
  FormView view(f);
  view.build();
  activate(view.window());
  auto* edit = static_cast<QLineEdit*>(view.widget("zaviheklevi"));
  // The Form enforces the limit itself, so the QLineEdit's maxLength stays above 4 and text set
  // from code is not cut.
  EXPECT_GT(edit->maxLength(), 4) << "the limit is the Form's, not Qt's";
  edit->setFocus();
  // Of six typed digits, only the first four are kept.
  QTest::keyClicks(edit, "123456");
  EXPECT_EQ(edit->text(), QString("1234"));
  EXPECT_EQ(f.text("zaviheklevi"), "1234");
  // Code may set 8 characters, past the limit.
  f.setText("zaviheklevi", "100000,5");
  EXPECT_EQ(edit->text(), QString("100000,5"));
  // Editing a text longer than the limit still works: Backspace at the end drops the last
  // character.
  QTest::keyClick(edit, Qt::Key_End);
  QTest::keyClick(edit, Qt::Key_Backspace);
  EXPECT_EQ(f.text("zaviheklevi"), "100000,");
}

// A stray Enter runs the default button only, in the main window and in a dialog alike,
// whichever button holds the focus; Space still presses the focused one.
TEST(FormView, EnterAndKeypadEnterRunOnlyTheDefaultButton) {
  // The owner of the dialog variant.
  QWidget owner;
  for (const bool dialog : {false, true}) {
    SCOPED_TRACE(dialog ? "dialog" : "main window");
    Form f(dialog ? "kortisk" : "durazid", "", 9645, 6585);
    ControlSpec osvezi = row("osvezi", ControlKind::CommandButton, "", "Osve\xC5\xBEi sliko", {2160, 1860, 1095, 555});
    osvezi.isDefault = true;
    f.add(osvezi);
    ControlSpec izhod = row("Izhod", ControlKind::CommandButton, "", "Izhod", {3600, 120, 1095, 315});
    izhod.isCancel = true;
    f.add(izhod);
    f.add(row("Natisni", ControlKind::CommandButton, "", "Tiskaj", {3600, 540, 1095, 315}));
    f.add(row("Text1", ControlKind::TextBox, "", "", {3600, 1080, 1095, 285}));
    f.add(row("Command1", ControlKind::CommandButton, "", "Tiskalnik", {3600, 1800, 1095, 255}));
    f.add(row("nastavitve", ControlKind::CommandButton, "", "Nastavitve", {3600, 2160, 1095, 255}));
    f.add(row("zasuk", ControlKind::CheckBox, "", "zasuk", {2160, 1440, 1395, 240}));
    std::vector<std::string> trace;
    // Each button and the check box records its own name when clicked, so a wrong button running
    // shows up in the trace.
    for (const char* n : {"osvezi", "Izhod", "Natisni", "Command1", "nastavitve"})
      f.onClick(n, [&trace, n] { trace.push_back(n); });
    f.onClick("zasuk", [&trace] { trace.push_back("zasuk"); });
    // With an owner, the view becomes a window owned by it, as the modal test checks.
    FormView view(f, dialog ? &owner : nullptr);
    view.build();
    activate(view.window());
    // Enter is tried from every button, the text box and the check box.
    for (const char* focus : {"Natisni", "Command1", "nastavitve", "Izhod", "osvezi", "Text1", "zasuk"}) {
      for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(std::string(focus) + (key == Qt::Key_Enter ? " keypad Enter" : " Return"));
        trace.clear();
        // Keypad Enter is sent with KeypadModifier, as the keypad produces it.
        QTest::keyClick(keyTarget(view, focus), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        // Only the default button runs, and the focus stays where it was.
        EXPECT_EQ(trace, std::vector<std::string>{"osvezi"});
        EXPECT_EQ(QApplication::focusWidget(), view.widget(focus));
      }
    }
    trace.clear();
    // Space and a mouse click still press their own button, not the default one.
    QTest::keyClick(keyTarget(view, "Natisni"), Qt::Key_Space);
    QTest::mouseClick(view.widget("Command1"), Qt::LeftButton);
    EXPECT_EQ(trace, (std::vector<std::string>{"Natisni", "Command1"}));
  }
}

// Tab and Shift+Tab into a box select its whole text, so the first key replaces it; a
// click puts the caret where it lands and selects nothing.
TEST(FormView, TabSelectsTheBoxTextAClickPlacesTheCaret) {
  Form f("durazid", "", 9645, 6585);
  f.add(row("ddd1", ControlKind::TextBox, "", "95,5", {120, 120, 1500, 285}));
  f.add(row("o1", ControlKind::TextBox, "", "300,0", {120, 600, 1500, 285}));
  f.add(row("c1", ControlKind::CheckBox, "", "c1", {120, 1080, 1200, 255}));
  FormView view(f);
  view.build();
  activate(view.window());
  auto* d = static_cast<QLineEdit*>(view.widget("ddd1"));
  auto* o = static_cast<QLineEdit*>(view.widget("o1"));

  // A click on the centre gives "ddd1" the focus.
  QTest::mouseClick(d, Qt::LeftButton, {}, d->rect().center());
  ASSERT_EQ(QApplication::focusWidget(), d);
  // Tab moves to "o1" and selects its whole text.
  QTest::keyClick(d, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), o);
  EXPECT_EQ(o->selectedText(), QString("300,0"));
  // The typed digits replace the selection, so the Form holds "150" and not "300,0150".
  QTest::keyClicks(o, "150");
  EXPECT_EQ(f.text("o1"), "150");

  QTest::keyClick(o, Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), d);
  EXPECT_EQ(d->selectedText(), QString("95,5"));
  // From the check box, Shift+Tab comes back into "o1", selected again.
  view.widget("c1")->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(view.widget("c1"), Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(QApplication::focusWidget(), o);
  EXPECT_EQ(o->selectedText(), QString("150"));

  // A click just after the "9" of "95,5": the caret there, nothing selected.
  QPoint afterNine(0, d->height() / 2);
  while (afterNine.x() < d->width() && d->cursorPositionAt(afterNine) < 1) afterNine.rx() += 1;
  afterNine.rx() += 1;
  ASSERT_EQ(d->cursorPositionAt(afterNine), 1);
  QTest::mouseClick(d, Qt::LeftButton, {}, afterNine);
  ASSERT_EQ(QApplication::focusWidget(), d);
  EXPECT_FALSE(d->hasSelectedText());
  EXPECT_EQ(d->cursorPosition(), 1);
  // 7 is inserted after the 9: "95,5" becomes "975,5".
  QTest::keyClick(d, Qt::Key_7);
  EXPECT_EQ(f.text("ddd1"), "975,5");
}

// The arrows of the number pad (Num Lock off) come with the keypad modifier; they move
// through the options as the others do.
TEST(FormView, KeypadArrowsSelectTheNextOption) {
  Form f("durazid", "", 4000, 2000);
  f.add(row("Usmerjenost", ControlKind::Frame, "", "Usmerjenost", {120, 120, 2000, 1200}));
  f.add(row("Pokoncno", ControlKind::OptionButton, "Usmerjenost", "Pokončno", {120, 240, 1500, 255}));
  f.add(row("Lezece", ControlKind::OptionButton, "Usmerjenost", "Ležeče", {120, 600, 1500, 255}));
  std::vector<std::string> trace;
  for (const char* n : {"Pokoncno", "Lezece"}) {
    f.onClick(n, [&trace, n] { trace.push_back(std::string("click:") + n); });
    f.onMouseUp(n, [&trace, n] { trace.push_back(std::string("mouseup:") + n); });
  }
  // Pokoncno starts checked. The trace is cleared so that only what the keys cause is compared.
  f.setChecked("Pokoncno", true);
  trace.clear();
  FormView view(f);
  view.build();
  activate(view.window());
  view.widget("Pokoncno")->setFocus(Qt::OtherFocusReason);
  // Down with the keypad modifier must move both the check and the focus to the next option.
  QTest::keyClick(view.widget("Pokoncno"), Qt::Key_Down, Qt::KeypadModifier);
  EXPECT_TRUE(f.checked("Lezece"));
  EXPECT_EQ(QApplication::focusWidget(), view.widget("Lezece"));
  // Left with the keypad modifier goes back to the first option.
  QTest::keyClick(view.widget("Lezece"), Qt::Key_Left, Qt::KeypadModifier);
  EXPECT_TRUE(f.checked("Pokoncno"));
  // The keys run each option's click handler once and never its mouse-up handler.
  EXPECT_EQ(trace, (std::vector<std::string>{"click:Lezece", "click:Pokoncno"}));
}

TEST(FormView, PictureBoxWidgetAndChildrenInItsUserScale) {
  Form f("durazid", "", 9645, 6585);
  ControlSpec pic = row("Picture1", ControlKind::PictureBox, "", "", {60, 2520, 7035, 3600});
  pic.backColor = 0xFFFFFF;
  f.add(pic);
  ControlSpec shape = row("Shape1", ControlKind::Shape, "Picture1", "", {1000, 2000, 3000, 1500});
  shape.userScalePlace = true;
  f.add(shape);
  f.add(row("Label48", ControlKind::Label, "Picture1", "", {4680, 720, 3075, 195}));
  platform::PictureBox box(7035, 3600);
  platform::PictureBox* seen = nullptr;
  QWidget* made = nullptr;
  FormView view(f);
  // The factory gets the PictureBox and the parent widget. The widget it returns becomes
  // "Picture1" and the parent of the controls inside it.
  view.attachPictureBox("Picture1", &box, [&](platform::PictureBox& b, QWidget* parent) {
    seen = &b;
    made = new QWidget(parent);
    return made;
  });
  // An unknown name throws, even before build.
  EXPECT_THROW(view.attachPictureBox("Picture9", &box, nullptr), std::out_of_range);
  view.build();
  EXPECT_EQ(seen, &box);
  ASSERT_EQ(view.widget("Picture1"), made);
  // {60, 2520, 7035, 3600} gives {4, 168, 469, 240}.
  EXPECT_EQ(made->geometry(), QRect(4, 168, 469, 240));
  EXPECT_EQ(view.widget("Shape1")->parentWidget(), made);
  EXPECT_EQ(view.widget("Label48")->parentWidget(), made);
  // Twips scale at first: the user place is the twips place.
  EXPECT_EQ(view.widget("Shape1")->geometry(), QRect(67, 133, 200, 100));
  // Label48 does not use the user scale, so it stays in plain twips: {4680, 720, 3075, 195} gives
  // {312, 48, 205, 13}.
  EXPECT_EQ(view.widget("Label48")->geometry(), QRect(312, 48, 205, 13));

  // Half the units per twip: everything user-placed doubles, the twips label stays.
  box.setScale(0, 0, 7035.0 / 2, 3600.0 / 2);
  EXPECT_EQ(view.widget("Shape1")->geometry(), QRect(133, 267, 400, 200));
  EXPECT_EQ(view.widget("Label48")->geometry(), QRect(312, 48, 205, 13));
  // An upward y axis: the top-left corner is mapped, the size extends down the screen.
  box.setScale(0, 3600, 7035, 0);
  EXPECT_EQ(view.widget("Shape1")->geometry(), QRect(67, 107, 200, 100));
  // The top-left corner at y 3600 maps to pixel 0. The 1500-unit height runs 100 pixels down the
  // screen.
  f.setPlace("Shape1", {0, 3600, 1500, 1500});
  EXPECT_EQ(view.widget("Shape1")->geometry(), QRect(0, 0, 100, 100));
}

TEST(FormView, ModalDialogRunsUntilItHides) {
  QWidget mainWindow;
  Form dialog("zavihki", "Zavihki", 5055, 2730);
  ControlSpec zapri = row("Command1", ControlKind::CommandButton, "", "Zapri", {3840, 1080, 1095, 375});
  zapri.isDefault = true;
  dialog.add(zapri);
  int closes = 0;
  dialog.onClick("Command1", [&] { dialog.hide(); });
  dialog.onClose([&] {
    ++closes;
    dialog.hide();
  });
  // With the main window as owner, the view is its own window, parented to that owner.
  FormView view(dialog, &mainWindow);
  view.build();
  EXPECT_TRUE(view.window()->isWindow());
  EXPECT_EQ(view.window()->parentWidget(), &mainWindow);

  bool wasModal = false;
  // Runs inside showModal's event loop. It records whether the window is the active modal widget,
  // then clicks "Zapri", whose handler hides the Form.
  QTimer::singleShot(0, view.window(), [&] {
    wasModal = view.window()->isVisible() && QApplication::activeModalWidget() == view.window();
    QTest::mouseClick(view.widget("Command1"), Qt::LeftButton);
  });
  // Blocks in a nested loop until the Form is hidden.
  dialog.showModal();  // returns when "Zapri" hides it
  EXPECT_TRUE(wasModal);
  EXPECT_FALSE(dialog.shown());
  EXPECT_FALSE(view.window()->isVisible());

  // Again, closed by the window manager's button this time.
  QTimer::singleShot(0, view.window(), [&] { view.window()->close(); });
  dialog.showModal();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(view.window()->isVisible());
}

TEST(QtTimer, ATickWaitsWhileAHandlerRuns) {
  platform::qt::QtTimer timer;
  std::vector<int> depthAtTick;
  // Records how many handlers are running when each tick fires.
  timer.onTick([&] { depthAtTick.push_back(platform::handlersRunning()); });
  timer.setInterval(5);
  timer.setEnabled(true);
  EXPECT_TRUE(timer.enabled());
  {
    // While this scope lives, a handler counts as running. Pumping events for 60 ms at a 5 ms
    // interval must still deliver no tick.
    platform::HandlerScope handler;  // a handler that lets pending events run
    platform::qt::QtEventPump pump;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60) pump.processPending();
    EXPECT_TRUE(depthAtTick.empty()) << "a tick ran inside a handler";
  }
  // Once the scope ends, the held-back ticks run. Each one sees a depth of 1, which is its own
  // handler.
  QTest::qWait(80);
  ASSERT_FALSE(depthAtTick.empty());
  for (int d : depthAtTick) EXPECT_EQ(d, 1);  // only its own scope
  // After the timer is disabled, 40 ms of waiting must add no tick.
  timer.setEnabled(false);
  const std::size_t ticks = depthAtTick.size();
  QTest::qWait(40);
  EXPECT_EQ(depthAtTick.size(), ticks);
  EXPECT_FALSE(timer.enabled());
}

TEST(QtMessageBox, OkOnlyWithTheCaptionAndText) {
  platform::qt::QtMessageBox box;
  QString caption, text;
  int buttons = -1;
  // Runs once show() has opened its modal box. It reads the box's title, text and button count,
  // then accepts it.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(shown, nullptr);
    caption = shown->windowTitle();
    text = shown->text();
    buttons = static_cast<int>(shown->buttons().size());
    shown->accept();
  });
  // The text contains "<a>" and a path, which must come through exactly as given.
  box.show("Durazid", "Kvorela je shranjena v datoteko: <a>/tmp/k.pdf");
  EXPECT_EQ(caption, QString("Durazid"));
  EXPECT_EQ(text, QString("Kvorela je shranjena v datoteko: <a>/tmp/k.pdf"));
  // The box must have exactly one button.
  EXPECT_EQ(buttons, 1);
}

}  // namespace
}  // namespace durazid::test

namespace durazid::test {
namespace {

// A value wider than its box: set from code it shows from its first character; a box the
// user types in keeps the cursor where the user has it, whatever a handler writes.
TEST(FormView, LongTextsFromCodeShowTheirStartAndTypingKeepsItsCursor) {
  Form f("durazid", "", 9645, 6585);
  f.add(platform::control("ooo1", ControlKind::TextBox, "", "", {120, 120, 435, 285}));
  f.add(platform::control("l1", ControlKind::TextBox, "", "", {120, 600, 615, 285}));
  // Rewrites the text from inside its own change handler by appending ",0" whenever it holds no
  // comma.
  f.onChange("l1", [&] {
    const std::string t = f.text("l1");
    if (t.find(',') == std::string::npos) f.setText("l1", t + ",0");  // a handler's rewrite
  });
  FormView view(f);
  view.build();
  activate(view.window());
  auto* d = static_cast<QLineEdit*>(view.widget("ooo1"));
  // Each value is wider than the 29-pixel box, which is 435 twips.
  for (const char* text : {"1000,0", "11459,3", "123456789012,5", "-98765,4"}) {
    SCOPED_TRACE(text);
    f.setText("ooo1", text);
    // If a value fits the box, the start-of-text check would prove nothing, so the test stops
    // here.
    ASSERT_GT(QFontMetrics(d->font()).horizontalAdvance(QString(text)), d->width() - 8)
        << "the box is wide enough: no test";
    // Text set from code puts the cursor at 0, so the box shows its first characters.
    EXPECT_EQ(d->cursorPosition(), 0);
    // The first character stands at the box's left edge.
    EXPECT_LT(d->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 6);
  }

  auto* l = static_cast<QLineEdit*>(view.widget("l1"));
  f.setText("l1", "1000");
  l->setFocus(Qt::MouseFocusReason);
  // Home and Right place the cursor after "1", so the 5 goes in between: "1000" becomes "15000".
  QTest::keyClick(l, Qt::Key_Home);
  QTest::keyClick(l, Qt::Key_Right);
  QTest::keyClick(l, Qt::Key_5);
  EXPECT_EQ(f.text("l1"), "15000,0");
  EXPECT_EQ(l->text(), QString("15000,0"));
  // Even when the text is set again through the Form, the cursor stays just after the typed digit
  // instead of jumping to the end or the start.
  EXPECT_EQ(l->cursorPosition(), 2) << "the cursor stays after the typed digit";
  QTest::keyClick(l, Qt::Key_7);
  // The 7 goes in after the "5", and the cursor moves on to 3.
  EXPECT_EQ(f.text("l1"), "157000,0");
  EXPECT_EQ(l->cursorPosition(), 3);
}

}  // namespace
}  // namespace durazid::test
