// The event rules of the headless Form, from the shared case table, and the Form's
// own contract: errors for unknown names, observers, handlers that rewire themselves,
// modal display.

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/form.h"
#include "support/event_cases.h"
#include "support/fake_services.h"

namespace durazid::test {
namespace {

using platform::ControlKind;
using platform::ControlSpec;
using platform::Form;
using platform::Input;
using platform::Property;

// Runs over the shared event table: each case builds its form, applies its actions headlessly, and
// compares the handler trace and the final texts and checks.
class FormEventCases : public ::testing::TestWithParam<EventCase> {};

TEST_P(FormEventCases, TraceAndFinalState) {
  const EventCase& c = GetParam();
  std::vector<std::string> trace;
  auto form = makeCaseForm(c, trace);
  for (const EventAction& a : c.actions) {
    // Makes a failure name the action that was being applied.
    SCOPED_TRACE(describe(a));
    applyHeadless(*form, a);
  }
  EXPECT_EQ(trace, c.trace);
  for (const auto& [name, text] : c.texts) EXPECT_EQ(form->text(name), text) << name;
  for (const auto& [name, on] : c.checks) EXPECT_EQ(form->checked(name), on) << name;
}

INSTANTIATE_TEST_SUITE_P(Table, FormEventCases, ::testing::ValuesIn(eventCases()), eventCaseName);

// Builds a spec with only the name, kind and container set; an empty container puts the control
// directly on the form.
ControlSpec row(std::string name, ControlKind kind, std::string container = "") {
  ControlSpec s;
  s.name = std::move(name);
  s.kind = kind;
  s.container = std::move(container);
  return s;
}

// Every accessor, setter, handler registration and user action given an unknown name throws
// std::out_of_range with the name in its message. has() answers false instead of throwing.
TEST(Form, UnknownNamesAreErrorsThatNameTheControl) {
  Form f("durazid", "Durazid - CAD", 9645, 6585);
  f.add(row("t1", ControlKind::TextBox));
  const std::vector<std::function<void()>> calls = {
      [&] { f.text("Text9"); },
      [&] { f.setText("Text9", "1"); },
      [&] { f.setChecked("Text9", true); },
      [&] { f.setVisible("Text9", true); },
      [&] { f.onChange("Text9", [] {}); },
      [&] { f.userEdit("Text9", "1"); },
      [&] { f.userToggle("Text9", Input::Mouse); },
      [&] { f.userPress("Text9"); },
      [&] { f.spec("Text9"); },
  };
  for (const auto& call : calls) {
    try {
      call();
      // Reached only when call() returns without throwing.
      ADD_FAILURE() << "no error for an unknown control";
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find("Text9"), std::string::npos) << e.what();
    }
  }
  EXPECT_FALSE(f.has("Text9"));
}

// A duplicate or empty name throws invalid_argument, and an unknown container throws out_of_range.
// Checking, editing, toggling or pressing a label throws invalid_argument. Failed adds leave only
// the two good controls in order().
TEST(Form, BuildingErrors) {
  Form f("kortisk", "Dodatne nastavitve za tiskanje", 8070, 4290);
  f.add(row("Frame2", ControlKind::Frame));
  EXPECT_THROW(f.add(row("Frame2", ControlKind::Frame)), std::invalid_argument);
  EXPECT_THROW(f.add(row("obsegi", ControlKind::OptionButton, "Frame9")), std::out_of_range);
  EXPECT_THROW(f.add(row("", ControlKind::Label)), std::invalid_argument);
  f.add(row("Label1", ControlKind::Label, "Frame2"));
  // Operations that do not fit the kind of control.
  EXPECT_THROW(f.setChecked("Label1", true), std::invalid_argument);
  EXPECT_THROW(f.userEdit("Label1", "x"), std::invalid_argument);
  EXPECT_THROW(f.userToggle("Label1", Input::Mouse), std::invalid_argument);
  EXPECT_THROW(f.userPress("Label1"), std::invalid_argument);
  EXPECT_EQ(f.order(), (std::vector<std::string>{"Frame2", "Label1"}));
}

// usable is false when any frame up the chain is hidden or disabled, even though the control's own
// visible and enabled states stay as they were set.
TEST(Form, UsableFollowsTheWholeContainerChain) {
  Form f("f", "", 1000, 1000);
  f.add(row("outer", ControlKind::Frame));
  f.add(row("inner", ControlKind::Frame, "outer"));
  f.add(row("c", ControlKind::CheckBox, "inner"));
  EXPECT_TRUE(f.usable("c"));
  f.setVisible("outer", false);
  EXPECT_FALSE(f.usable("c"));
  EXPECT_TRUE(f.visible("c"));  // its own state is untouched
  f.setVisible("outer", true);
  f.setEnabled("inner", false);
  EXPECT_FALSE(f.usable("c"));
  f.setEnabled("inner", true);
  EXPECT_TRUE(f.usable("c"));
}

// limitTyped counts characters, not bytes, and a max of 0 means no limit. Text that grows past max
// is cut back to max characters, but a text already longer may stay as it is, shrink or be
// overtyped at the same length.
TEST(Form, TypingLimit) {
  struct Case {
    std::string before, typed;
    int max;
    std::string kept;
  };
  const Case cases[] = {
      {"", "12345", 0, "12345"},             // no limit
      {"123", "1234", 4, "1234"},            // up to the limit
      {"1234", "12345", 4, "1234"},          // one past it
      {"12", "1234567", 4, "1234"},          // a paste cut at the limit
      {"123456", "1234567", 4, "123456"},    // a longer text from code does not grow
      {"123456", "12345", 4, "12345"},       // but can be shortened
      {"123456", "123X56", 4, "123X56"},     // or overtyped
      {"\xC4\x8D\xC4\x8D", "\xC4\x8D\xC4\x8D\xC5\xA1", 2, "\xC4\x8D\xC4\x8D"},  // characters
      {"", "\xC4\x8D" "a\xC5\xA1", 2, "\xC4\x8D" "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Form::limitTyped(c.before, c.typed, c.max), c.kept)
        << c.before << " -> " << c.typed << " max " << c.max;
  }
  EXPECT_EQ(Form::codePoints("\xC4\x8D" "a\xE2\x82\xAC"), 3u);
}

// Records what a view would mirror.
struct Mirror : platform::FormObserver {
  // Each entry pairs the control name with the property that changed, in the order the observer
  // was told.
  std::vector<std::pair<std::string, Property>> changes;
  int formChanges = 0;
  void controlChanged(const std::string& name, Property what) override {
    changes.emplace_back(name, what);
  }
  void formChanged() override { ++formChanges; }
};

// Registering the same observer twice still tells it once. Setting a value it already has tells
// nothing, while each real change and each user edit tells once. Checking o2 also reports o1, its
// partner in frame F.
TEST(Form, ObserversSeeEveryChangeOnce) {
  Form f("f", "Cap", 1000, 1000);
  f.add(row("F", ControlKind::Frame));
  f.add(row("o1", ControlKind::OptionButton, "F"));
  f.add(row("o2", ControlKind::OptionButton, "F"));
  f.add(row("t", ControlKind::TextBox));
  f.setChecked("o1", true);
  Mirror m;
  f.addObserver(&m);
  f.addObserver(&m);  // twice is once
  f.setChecked("o2", true);
  f.setText("t", "a");
  f.setText("t", "a");
  f.userEdit("t", "ab");
  f.setVisible("t", false);
  f.setEnabled("t", false);
  f.setPlace("t", {1, 2, 3, 4});
  f.setFont("t", {"Arial", 10, true});
  f.setForeColor("t", 0xFF0000);
  f.setBackColor("t", 0x00FF00);
  // The same colour again produces no notification.
  f.setBackColor("t", 0x00FF00);
  using P = Property;
  const std::vector<std::pair<std::string, P>> expected = {
      {"o1", P::Checked}, {"o2", P::Checked}, {"t", P::Text},    {"t", P::Text},
      {"t", P::Visible},  {"t", P::Enabled},  {"t", P::Place},   {"t", P::Font},
      {"t", P::ForeColor}, {"t", P::BackColor}};
  EXPECT_EQ(m.changes, expected);
  f.setCaption("Other");
  f.setSize(2000, 1000);
  f.move(10, 20);
  f.move(10, 20);
  f.setBackColor(0x00FFFF);
  EXPECT_EQ(m.formChanges, 4);
  EXPECT_EQ(f.left(), 10);
  EXPECT_EQ(f.backColor(), platform::Rgb{0x00FFFF});
  // Once removed, the observer hears nothing of this change to t.
  f.removeObserver(&m);
  f.setText("t", "c");
  EXPECT_EQ(m.changes.size(), expected.size());
}

// An observer may remove itself and a later one during notification. The removed later one is
// skipped for this change, and the leaver hears only the first change.
TEST(Form, AnObserverMayLeaveWhileBeingTold) {
  Form f("f", "", 1000, 1000);
  f.add(row("t", ControlKind::TextBox));
  struct Leaver : platform::FormObserver {
    Form* form;
    Mirror* other;
    int seen = 0;
    void controlChanged(const std::string&, Property) override {
      ++seen;
      form->removeObserver(this);
      form->removeObserver(other);  // the next observer goes too: it is not told
    }
  };
  Mirror later;
  Leaver leaver;
  leaver.form = &f;
  leaver.other = &later;
  f.addObserver(&leaver);
  f.addObserver(&later);
  f.setText("t", "1");
  f.setText("t", "2");
  EXPECT_EQ(leaver.seen, 1);
  EXPECT_TRUE(later.changes.empty());
}

// Replacing the running click handler and clearing the mouse-up handler from inside it is allowed:
// the running call finishes, the next toggle runs the new handler, and the cleared mouse-up never
// fires.
TEST(Form, HandlersMayReplaceThemselvesWhileRunning) {
  Form f("f", "", 1000, 1000);
  f.add(row("c", ControlKind::CheckBox));
  std::vector<std::string> trace;
  f.onClick("c", [&] {
    trace.push_back("first");
    // Replacing the running handler destroys the stored one; the copy keeps running.
    std::string tail = "still here";
    f.onClick("c", [&trace] { trace.push_back("second"); });
    f.onMouseUp("c", nullptr);
    trace.push_back(tail);
  });
  f.onMouseUp("c", [&] { trace.push_back("mouseup"); });
  f.userToggle("c", Input::Mouse);
  f.userToggle("c", Input::Mouse);
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "still here", "second"}));
}

// handlersRunning counts nesting: 1 in the click handler, 2 in the change handler raised from it,
// and 0 once both return.
TEST(Form, HandlersAreCountedWhileTheyRun) {
  Form f("f", "", 1000, 1000);
  f.add(row("t", ControlKind::TextBox));
  f.add(row("b", ControlKind::CommandButton));
  std::vector<int> depth;
  f.onChange("t", [&] { depth.push_back(platform::handlersRunning()); });
  f.onClick("b", [&] {
    depth.push_back(platform::handlersRunning());
    f.setText("t", "x");  // a handler raised from a handler
  });
  EXPECT_EQ(platform::handlersRunning(), 0);
  f.userPress("b");
  EXPECT_EQ(depth, (std::vector<int>{1, 2}));
  EXPECT_EQ(platform::handlersRunning(), 0);

  // A handler that throws still leaves the count right.
  f.onClick("b", [] { throw std::runtime_error("boom"); });
  EXPECT_THROW(f.userPress("b"), std::runtime_error);
  EXPECT_EQ(platform::handlersRunning(), 0);

  FakeTimer timer;
  timer.onTick([&] { depth.push_back(platform::handlersRunning()); });
  EXPECT_FALSE(timer.tick());  // disabled
  timer.setEnabled(true);
  EXPECT_TRUE(timer.tick());
  EXPECT_EQ(depth.back(), 1);
}

// showModal marks the form shown and calls the modal runner. The hide inside that call runs the
// hide runner and clears shown. A second showModal repeats all three steps, for six trace entries
// in all.
TEST(Form, ModalDisplayRunsTheInstalledRunners) {
  Form dialog("zavihki", "Zavihki", 5055, 2730);
  dialog.add(row("Command1", ControlKind::CommandButton));
  dialog.onClick("Command1", [&] { dialog.hide(); });
  std::vector<std::string> trace;
  dialog.setModalRunner([&](Form& f) {
    trace.push_back(f.shown() ? "run shown" : "run hidden");
    f.userPress("Command1");  // the user closes it
    trace.push_back(f.shown() ? "end shown" : "end hidden");
  });
  dialog.setHideRunner([&](Form&) { trace.push_back("hide"); });
  EXPECT_FALSE(dialog.shown());
  dialog.showModal();
  EXPECT_EQ(trace, (std::vector<std::string>{"run shown", "hide", "end hidden"}));
  EXPECT_FALSE(dialog.shown());
  // Shown again: the same form, the same controls.
  dialog.showModal();
  EXPECT_EQ(trace.size(), 6u);
}

// With no runners installed, showModal only sets shown and returns, and hide clears it.
TEST(Form, ModalDisplayWithoutAView) {
  Form dialog("kortisk", "", 8070, 4290);
  dialog.showModal();
  EXPECT_TRUE(dialog.shown());
  dialog.hide();
  EXPECT_FALSE(dialog.shown());
}

// Each fake records what it was asked: the message box keeps every title and text, the pump counts
// its calls, and the timer keeps its interval.
TEST(FakeServices, RecordWhatTheyAreAsked) {
  RecordingMessageBox box;
  int inside = 0;
  box.onShow = [&] { ++inside; };
  box.show("Durazid", "Kvorela je shranjena v datoteko: /tmp/kvorela.pdf");
  ASSERT_EQ(box.messages.size(), 1u);
  EXPECT_EQ(box.messages[0],
            (RecordingMessageBox::Message{"Durazid",
                                          "Kvorela je shranjena v datoteko: /tmp/kvorela.pdf"}));
  EXPECT_EQ(inside, 1);

  FakeEventPump pump;
  int injected = 0;
  pump.hook = [&] { ++injected; };
  pump.processPending();
  pump.repaintNow();
  // processPending and repaintNow are counted separately, and the hook runs for processPending
  // only.
  EXPECT_EQ(pump.processed, 1);
  EXPECT_EQ(pump.repaints, 1);
  EXPECT_EQ(injected, 1);

  FakeTimer timer;
  timer.setInterval(1000);
  EXPECT_EQ(timer.interval(), 1000);
  EXPECT_FALSE(timer.hasHandler());
}

}  // namespace
}  // namespace durazid::test
