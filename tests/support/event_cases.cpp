/*
 * Builds a table of scripted form scenarios and the helpers that run them without a window. Each
 * EventCase lists control specs, check boxes given a key-up handler, reactions (a trace entry
 * mapped to an action applied from code), a script of actions, and the expected trace, texts and
 * checked states. makeCaseForm builds a Form whose handlers append "kind:name" entries to a shared
 * trace and then apply matching reactions inside the handler. Nested events therefore land in the
 * trace right after the event that caused them. applyHeadless plays one action, trying
 * applyFromCode first. describe and eventCaseName give readable action and test names.
 */
#include "support/event_cases.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace durazid::test {

using platform::ControlKind;
using platform::ControlSpec;
using platform::control;
using platform::Form;
using platform::Input;
using Kind = EventAction::Kind;

namespace {

// No container, so the frame is a top-level control. The caption defaults to "Okvir".
ControlSpec frame(std::string name, platform::Rect place, std::string caption = "Okvir") {
  return control(std::move(name), ControlKind::Frame, "", std::move(caption), place);
}

// maxLength is the typing limit; 0 is used in the cases that type without one. container lets a
// box sit in a frame, for the hidden-panel cases.
ControlSpec textBox(std::string name, std::string text, int top, int maxLength = 0,
                    std::string container = "") {
  ControlSpec s = control(std::move(name), ControlKind::TextBox, std::move(container),
                          std::move(text), {120, top, 1500, 285});
  // Set after control(), which takes no limit.
  s.maxLength = maxLength;
  return s;
}

// name is copied, not moved, because it is also passed as the caption. Moving one argument while
// the other still reads it would depend on argument evaluation order.
ControlSpec option(std::string name, std::string container, int top, bool checked = false) {
  ControlSpec s = control(name, ControlKind::OptionButton, std::move(container), name,
                          {120, top, 1200, 255});
  s.checked = checked;
  return s;
}

// Same copy of name for the caption as in option(). checked gives the starting state.
ControlSpec checkBox(std::string name, int top, bool checked = false, std::string container = "") {
  ControlSpec s = control(name, ControlKind::CheckBox, std::move(container), name,
                          {120, top, 1200, 255});
  s.checked = checked;
  return s;
}

// isDefault makes Enter press the button and isCancel makes Esc press it. The Enter and Esc cases
// set exactly one of each.
ControlSpec button(std::string name, int top, bool isDefault = false, bool isCancel = false) {
  ControlSpec s = control(name, ControlKind::CommandButton, "", name, {2400, top, 1095, 375});
  s.isDefault = isDefault;
  s.isCancel = isCancel;
  return s;
}

// Takes the spec by value and returns the changed copy, so it can wrap any builder call inline.
ControlSpec disabled(ControlSpec s) {
  s.enabled = false;
  return s;
}

// A hidden frame also keeps its contents out of user input, as the hidden-frame case checks.
ControlSpec hidden(ControlSpec s) {
  s.visible = false;
  return s;
}

// Used for actions applied from code. on only matters for SetChecked, SetEnabled and SetVisible.
EventAction code(Kind k, std::string name, std::string text = "", bool on = false) {
  return {k, std::move(name), std::move(text), on};
}
// User actions never carry on. text holds typed characters, or for Arrow and Undo the expected
// focus or restored text.
EventAction user(Kind k, std::string name = "", std::string text = "") {
  return {k, std::move(name), std::move(text), false};
}

// Cases are listed in a fixed order. eventCaseName appends each case's index, so moving a case
// renames the tests.
std::vector<EventCase> buildCases() {
  std::vector<EventCase> cases;

  // Text from code.
  cases.push_back({"set text from code raises change only, when it changes",
                   {textBox("t1", "5", 120)},
                   {},
                   {},
                   {code(Kind::SetText, "t1", "12"), code(Kind::SetText, "t1", "12"),
                    code(Kind::SetText, "t1", "")},
                   {"change:t1", "change:t1"},
                   {{"t1", ""}}});
  // A limit of 4 applies only to typing: the 11-character text from code is kept whole.
  cases.push_back({"text set from code is never cut by the typing limit",
                   {textBox("t1", "", 120, 4)},
                   {},
                   {},
                   {code(Kind::SetText, "t1", "123456789,0")},
                   {"change:t1"},
                   {{"t1", "123456789,0"}}});

  // Typing, paste, undo.
  cases.push_back({"each typed character raises change then key release",
                   {textBox("t1", "5", 120)},
                   {},
                   {},
                   {user(Kind::Type, "t1", "12")},
                   {"change:t1", "keyup:t1", "change:t1", "keyup:t1"},
                   {{"t1", "512"}}});
  // MoveCursor resubmits the same text. An edit that leaves the text unchanged must raise neither
  // change nor key-up.
  cases.push_back({"a key that edits nothing raises nothing",
                   {textBox("t1", "5", 120)},
                   {},
                   {},
                   {user(Kind::MoveCursor, "t1")},
                   {},
                   {{"t1", "5"}}});
  // Limit 3 with "12345": three change and key-up pairs for 1, 2 and 3. The keys 4 and 5 are
  // refused with no events at all.
  cases.push_back({"typing stops at the limit; keys beyond it raise nothing",
                   {textBox("t1", "", 120, 3)},
                   {},
                   {},
                   {user(Kind::Type, "t1", "12345")},
                   {"change:t1", "keyup:t1", "change:t1", "keyup:t1", "change:t1", "keyup:t1"},
                   {{"t1", "123"}}});
  // The multi-byte characters take the three places and the final "9" is refused. A byte count
  // would have stopped sooner.
  cases.push_back({"the limit counts characters, not bytes",
                   {textBox("t1", "", 120, 3)},
                   {},
                   {},
                   {user(Kind::Type, "t1", "\xC4\x8D\xC5\xA1\xC5\xBE" "9")},
                   {"change:t1", "keyup:t1", "change:t1", "keyup:t1", "change:t1", "keyup:t1"},
                   {{"t1", "\xC4\x8D\xC5\xA1\xC5\xBE"}}});
  // Code puts 6 characters in a 4-character box. Typing "7" is refused silently. Backspace drops
  // the "6" and raises change and key-up, ending at "12345".
  cases.push_back({"a longer text from code can be shortened but not lengthened by typing",
                   {textBox("t1", "", 120, 4)},
                   {},
                   {},
                   {code(Kind::SetText, "t1", "123456"), user(Kind::Type, "t1", "7"),
                    user(Kind::Backspace, "t1")},
                   {"change:t1", "change:t1", "keyup:t1"},
                   {{"t1", "12345"}}});
  // One paste is one edit, so one pair of events, however many characters it adds.
  cases.push_back({"a paste raises change then key release once",
                   {textBox("t1", "1", 120)},
                   {},
                   {},
                   {user(Kind::Paste, "t1", ",5")},
                   {"change:t1", "keyup:t1"},
                   {{"t1", "1,5"}}});
  // "12" plus "34567" is cut at the limit of 4, giving "1234".
  cases.push_back({"a paste beyond the limit is cut",
                   {textBox("t1", "12", 120, 4)},
                   {},
                   {},
                   {user(Kind::Paste, "t1", "34567")},
                   {"change:t1", "keyup:t1"},
                   {{"t1", "1234"}}});
  // Undo carries the restored text "12" and replaces the whole text, raising the same pair as a
  // typed key.
  cases.push_back({"undo is an edit like typing",
                   {textBox("t1", "12", 120)},
                   {},
                   {},
                   {user(Kind::Type, "t1", "3"), user(Kind::Undo, "t1", "12")},
                   {"change:t1", "keyup:t1", "change:t1", "keyup:t1"},
                   {{"t1", "12"}}});
  // On key-up the handler sets "100" from code. That raises a second change:t1 but no key-up, and
  // the trace ends there.
  cases.push_back({"a change handler that rewrites its own box",
                   {textBox("t1", "", 120)},
                   {},
                   {{"keyup:t1", code(Kind::SetText, "t1", "100")}},
                   {user(Kind::Type, "t1", "5")},
                   {"change:t1", "keyup:t1", "change:t1"},
                   {{"t1", "100"}}});

  // Option buttons.
  const std::vector<ControlSpec> options = {frame("F", {60, 60, 1800, 1200}),
                                            option("o1", "F", 240, true), option("o2", "F", 540),
                                            option("o3", "F", 840)};
  // o2 gets click and mouse-up; o1, losing its selection, raises no event.
  cases.push_back({"option by mouse: click, then mouse-up; the deselected one raises nothing",
                   options,
                   {},
                   {},
                   {user(Kind::Click, "o2")},
                   {"click:o2", "mouseup:o2"},
                   {},
                   {{"o1", false}, {"o2", true}, {"o3", false}}});
  // Clicking the option already selected changes nothing, so only mouse-up is raised.
  cases.push_back({"option already selected, by mouse: mouse-up only",
                   options,
                   {},
                   {},
                   {user(Kind::Click, "o1")},
                   {"mouseup:o1"},
                   {},
                   {{"o1", true}, {"o2", false}}});
  // Arrow moves and selects, giving click without mouse-up. The Space on o3, already selected by
  // the arrow, raises nothing.
  cases.push_back({"option by keyboard: click only",
                   options,
                   {},
                   {},
                   {user(Kind::Arrow, "o1", "o2"), user(Kind::Arrow, "o2", "o3"),
                    user(Kind::Space, "o3")},
                   {"click:o2", "click:o3"},
                   {},
                   {{"o1", false}, {"o2", false}, {"o3", true}}});
  // applyHeadless checks the focus after the arrow, so landing on o3 proves o2 was skipped.
  cases.push_back({"arrow keys skip a disabled option",
                   {frame("F", {60, 60, 1800, 1200}), option("o1", "F", 240, true),
                    disabled(option("o2", "F", 540)), option("o3", "F", 840)},
                   {},
                   {},
                   {user(Kind::Arrow, "o1", "o3")},
                   {"click:o3"},
                   {},
                   {{"o1", false}, {"o2", false}, {"o3", true}}});
  // The second true changes nothing and raises no click. false raises nothing and leaves no option
  // selected, not even o1.
  cases.push_back({"option from code: click when it becomes selected, nothing else",
                   options,
                   {},
                   {},
                   {code(Kind::SetChecked, "o2", "", true), code(Kind::SetChecked, "o2", "", true),
                    code(Kind::SetChecked, "o2", "", false)},
                   {"click:o2"},
                   {},
                   {{"o1", false}, {"o2", false}, {"o3", false}}});
  // a2 by mouse and b2 from code each deselect only their own frame's option.
  cases.push_back({"options are exclusive only inside their container",
                   {frame("A", {60, 60, 1800, 900}), option("a1", "A", 240, true),
                    option("a2", "A", 540), frame("B", {60, 1020, 1800, 900}),
                    option("b1", "B", 240, true), option("b2", "B", 540)},
                   {},
                   {},
                   {user(Kind::Click, "a2"), code(Kind::SetChecked, "b2", "", true)},
                   {"click:a2", "mouseup:a2", "click:b2"},
                   {},
                   {{"a1", false}, {"a2", true}, {"b1", false}, {"b2", true}}});

  // Check boxes.
  cases.push_back({"check box by mouse: click, then mouse-up, each time",
                   {checkBox("c1", 120)},
                   {},
                   {},
                   {user(Kind::Click, "c1"), user(Kind::Click, "c1")},
                   {"click:c1", "mouseup:c1", "click:c1", "mouseup:c1"},
                   {},
                   {{"c1", false}}});
  // Without a key-up handler, Space ends with mouse-up, as a click does.
  cases.push_back({"check box by Space without a key-up handler: click, then mouse-up",
                   {checkBox("c1", 120)},
                   {},
                   {},
                   {user(Kind::Space, "c1")},
                   {"click:c1", "mouseup:c1"},
                   {},
                   {{"c1", true}}});
  // keyUpHandlers lists c1, so makeCaseForm adds a key-up handler and Space ends with key-up. It
  // starts checked, so it ends unchecked.
  cases.push_back({"check box by Space with a key-up handler: click, then key-up",
                   {checkBox("c1", 120, true)},
                   {"c1"},
                   {},
                   {user(Kind::Space, "c1")},
                   {"click:c1", "keyup:c1"},
                   {},
                   {{"c1", false}}});
  // Two clicks: false to true, then back to false. The repeated true raises nothing.
  cases.push_back({"check box from code: click only when the value changes",
                   {checkBox("c1", 120)},
                   {},
                   {},
                   {code(Kind::SetChecked, "c1", "", true), code(Kind::SetChecked, "c1", "", true),
                    code(Kind::SetChecked, "c1", "", false)},
                   {"click:c1", "click:c1"},
                   {},
                   {{"c1", false}}});

  // Controls the user cannot reach.
  cases.push_back({"disabled controls take no input",
                   {disabled(textBox("t1", "5", 120)), disabled(checkBox("c1", 540)),
                    disabled(button("b1", 120)), frame("F", {60, 900, 1800, 900}),
                    option("o1", "F", 240, true), option("o2", "F", 540)},
                   {},
                   {},
                   {user(Kind::Type, "t1", "1"), user(Kind::Click, "c1"), user(Kind::Click, "b1"),
                    code(Kind::SetEnabled, "F", "", false), user(Kind::Click, "o2"),
                    code(Kind::SetEnabled, "F", "", true), user(Kind::Click, "o2")},
                   {"click:o2", "mouseup:o2"},
                   {{"t1", "5"}},
                   {{"c1", false}, {"o1", false}, {"o2", true}}});
  // The click on c1 inside hidden F is ignored. SetChecked and SetText from code still work and
  // raise click and change.
  cases.push_back({"controls in a hidden frame take no input; code still reaches them",
                   {hidden(frame("F", {60, 60, 1800, 1200})), checkBox("c1", 240, false, "F"),
                    textBox("t1", "", 540, 0, "F")},
                   {},
                   {},
                   {user(Kind::Click, "c1"), code(Kind::SetChecked, "c1", "", true),
                    code(Kind::SetText, "t1", "7")},
                   {"click:c1", "change:t1"},
                   {{"t1", "7"}},
                   {{"c1", true}}});

  // Command buttons, Enter, Esc, close.
  const std::vector<ControlSpec> buttons = {textBox("t1", "", 120), checkBox("c1", 540),
                                            button("osvezi", 120, true),
                                            button("Izhod", 600, false, true), button("b3", 1080)};
  // Space on a command button presses it like a click.
  cases.push_back({"command buttons by mouse and by Space",
                   buttons,
                   {},
                   {},
                   {user(Kind::Click, "b3"), user(Kind::Space, "osvezi")},
                   {"click:b3", "click:osvezi"}});
  // The Enter from c1 shows the default button is pressed even when a check box has the focus. The
  // last Escape with no control keeps the current focus.
  cases.push_back({"Enter presses the default button, Esc the cancel button, from anywhere",
                   buttons,
                   {},
                   {},
                   {user(Kind::Enter, "t1"), user(Kind::Escape, "t1"), user(Kind::Enter, "c1"),
                    user(Kind::Escape, "")},
                   {"click:osvezi", "click:Izhod", "click:osvezi", "click:Izhod"}});
  // A stray Enter after a click on "Tiskaj" must not print again.
  cases.push_back({"Enter presses the default button whichever button has the focus",
                   buttons,
                   {},
                   {},
                   {user(Kind::Click, "b3"), user(Kind::Enter), user(Kind::Enter, "Izhod"),
                    user(Kind::Enter, "osvezi"), user(Kind::Space, "b3"),
                    code(Kind::SetEnabled, "osvezi", "", false), user(Kind::Enter, "b3"),
                    user(Kind::CheckFocus, "b3")},
                   {"click:b3", "click:osvezi", "click:osvezi", "click:osvezi", "click:b3"}});
  // Disabling osvezi and hiding Izhod mutes Enter and Esc. After osvezi is enabled again, one
  // Enter presses it.
  cases.push_back({"Enter and Esc do nothing while their buttons are disabled or hidden",
                   buttons,
                   {},
                   {},
                   {code(Kind::SetEnabled, "osvezi", "", false),
                    code(Kind::SetVisible, "Izhod", "", false), user(Kind::Enter, "t1"),
                    user(Kind::Escape, "t1"), code(Kind::SetEnabled, "osvezi", "", true),
                    user(Kind::Enter, "t1")},
                   {"click:osvezi"}});
  // user(Kind::Close) reaches only the onClose handler, traced as "close".
  cases.push_back({"the close button runs the close handler",
                   buttons,
                   {},
                   {},
                   {user(Kind::Close)},
                   {"close"}});

  // Focus: what the user clicked keeps it, whatever its handler disables for a while.
  const EventAction busyOff = code(Kind::SetEnabled, "osvezi", "", false);
  // busyOff and busyOn are both mapped to click:osvezi in the next case. They apply in table
  // order, so the button is disabled and enabled again within its own click.
  const EventAction busyOn = code(Kind::SetEnabled, "osvezi", "", true);
  // The click, two Enters and one Space give four clicks. The focus stays on osvezi after each.
  cases.push_back({"a button disabled by its own click gets the focus back: Enter presses it again",
                   buttons,
                   {},
                   {{"click:osvezi", busyOff}, {"click:osvezi", busyOn}},
                   {user(Kind::Click, "osvezi"), user(Kind::CheckFocus, "osvezi"),
                    user(Kind::Enter), user(Kind::CheckFocus, "osvezi"), user(Kind::Enter),
                    user(Kind::Space, "osvezi")},
                   {"click:osvezi", "click:osvezi", "click:osvezi", "click:osvezi"}});
  // With only busyOff, focus falls to the window and the first Enter presses nothing. After
  // busyOn, focus is back on osvezi and the second Enter gives the second click.
  cases.push_back({"while the clicked button is disabled the window holds the focus: Enter presses nothing",
                   buttons,
                   {},
                   {{"click:osvezi", busyOff}},
                   {user(Kind::Click, "osvezi"), user(Kind::CheckFocus, ""), user(Kind::Enter),
                    busyOn, user(Kind::CheckFocus, "osvezi"), user(Kind::Enter)},
                   {"click:osvezi", "click:osvezi"}});
  // Re-enabling osvezi from code must not pull the focus back from b3, which the user clicked
  // afterwards.
  cases.push_back({"a control disabled from code does not take back a focus the user moved",
                   buttons,
                   {},
                   {{"click:osvezi", busyOff}},
                   {user(Kind::Click, "osvezi"), user(Kind::Click, "b3"), busyOn,
                    user(Kind::CheckFocus, "b3"), user(Kind::Space, "b3")},
                   {"click:osvezi", "click:b3", "click:b3"}});
  // Frames A and B share one place, and B starts hidden, so switching visibility swaps the panels.
  const std::vector<ControlSpec> panels = {
      checkBox("Check2", 120), frame("A", {60, 480, 1800, 900}), textBox("a1", "1", 240, 0, "A"),
      hidden(frame("B", {60, 480, 1800, 900})), textBox("b1", "2", 240, 0, "B"),
      button("osvezi", 120, true)};
  // The reactions run in order inside Check2's click. Check2 is disabled while the panels swap and
  // then enabled again.
  const std::vector<EventReaction> switchPanels = {
      {"click:Check2", code(Kind::SetEnabled, "Check2", "", false)},
      {"click:Check2", code(Kind::SetVisible, "A", "", false)},
      {"click:Check2", code(Kind::SetVisible, "B", "", true)},
      {"click:Check2", code(Kind::SetEnabled, "Check2", "", true)}};
  // Both toggles keep the focus on Check2. Neither a1 nor b1 gets it, and their texts stay
  // unchanged.
  cases.push_back({"a check box that switches panels keeps the focus; no box gets it",
                   panels,
                   {},
                   switchPanels,
                   {user(Kind::Click, "Check2"), user(Kind::CheckFocus, "Check2"),
                    user(Kind::Space, "Check2"), user(Kind::CheckFocus, "Check2")},
                   {"click:Check2", "mouseup:Check2", "click:Check2", "mouseup:Check2"},
                   {{"a1", "1"}, {"b1", "2"}},
                   {{"Check2", false}}});
  // Typing "5" into a1 makes "15" and gives a1 the focus. Hiding A moves the focus to the window,
  // and showing A again does not bring it back. Tab then goes to the first stop, Check2.
  cases.push_back({"a box whose panel is hidden hands the focus to the window and does not get it back",
                   panels,
                   {},
                   {},
                   {user(Kind::Type, "a1", "5"), user(Kind::CheckFocus, "a1"),
                    code(Kind::SetVisible, "A", "", false), user(Kind::CheckFocus, ""),
                    code(Kind::SetVisible, "A", "", true), user(Kind::CheckFocus, ""),
                    user(Kind::Tab), user(Kind::CheckFocus, "Check2")},
                   {"change:a1", "keyup:a1"},
                   {{"a1", "15"}}});

  // Tab order: table order; a group of options is one stop, its selected option.
  const std::vector<ControlSpec> tabs = {
      textBox("t1", "", 120),          frame("F", {60, 480, 1800, 1200}),
      option("o1", "F", 240),          option("o2", "F", 540, true),
      option("o3", "F", 840),          checkBox("c1", 1800),
      disabled(button("b1", 120)),     button("b2", 600),
      frame("G", {2400, 1200, 1800, 900}), option("g1", "G", 240), option("g2", "G", 540)};
  // Stops: t1, group F at its selected o2, c1, b2 (the disabled b1 is skipped), group G at g1, and
  // back to t1. G has no selected option, so its stop is g1, and reaching it by Tab leaves g1
  // unselected.
  cases.push_back({"Tab walks the table order; an option group is one stop, at its selected option",
                   tabs,
                   {},
                   {},
                   {user(Kind::Type, "t1", "1"), user(Kind::Tab), user(Kind::CheckFocus, "o2"),
                    user(Kind::Tab), user(Kind::CheckFocus, "c1"), user(Kind::Tab),
                    user(Kind::CheckFocus, "b2"), user(Kind::Tab), user(Kind::CheckFocus, "g1"),
                    user(Kind::Tab), user(Kind::CheckFocus, "t1")},
                   {"change:t1", "keyup:t1"},
                   {},
                   {{"o2", true}, {"g1", false}, {"g2", false}}});
  // From the window, Backtab goes to the last stop, g1. Then b2, c1, and group F at o2. The arrow
  // selects o3 (click:o3), which becomes F's stop, so Backtab from c1 returns to o3.
  cases.push_back({"Shift+Tab walks back; the arrows move within the group, Tab leaves it",
                   tabs,
                   {},
                   {},
                   {user(Kind::FocusWindow), user(Kind::Backtab), user(Kind::CheckFocus, "g1"),
                    user(Kind::Backtab), user(Kind::CheckFocus, "b2"), user(Kind::Backtab),
                    user(Kind::Backtab), user(Kind::CheckFocus, "o2"),
                    user(Kind::Arrow, "o2", "o3"), user(Kind::Tab), user(Kind::CheckFocus, "c1"),
                    user(Kind::Backtab), user(Kind::CheckFocus, "o3"), user(Kind::Backtab),
                    user(Kind::CheckFocus, "t1")},
                   {"click:o3"},
                   {},
                   {{"o2", false}, {"o3", true}}});
  // Clicking c1 and then focusing the window leaves no control focused. Tab then goes to t1.
  cases.push_back({"from the window, Tab goes to the first stop",
                   tabs,
                   {},
                   {},
                   {user(Kind::Click, "c1"), user(Kind::FocusWindow), user(Kind::CheckFocus, ""),
                    user(Kind::Tab), user(Kind::CheckFocus, "t1")},
                   {"click:c1", "mouseup:c1"},
                   {},
                   {{"c1", true}}});

  // Tab into a box selects its text, so typing replaces the value.
  const std::vector<ControlSpec> boxes = {textBox("t1", "300,0", 120), textBox("t2", "95,5", 480),
                                          checkBox("c1", 840), button("osvezi", 120, true)};
  // t1 "300,0" plus "1" gives "300,01". Tab then Overtype "7" makes t2 "7". Backtab then Overtype
  // "15" makes t1 "15" in two edits. After the click on c1, Backtab lands on t2, the stop before
  // c1, and "8" replaces its text.
  cases.push_back({"Tab and Shift+Tab into a box select its text: typing replaces it",
                   boxes,
                   {},
                   {},
                   {user(Kind::Type, "t1", "1"), user(Kind::Tab), user(Kind::CheckFocus, "t2"),
                    user(Kind::Overtype, "", "7"), user(Kind::Backtab),
                    user(Kind::CheckFocus, "t1"), user(Kind::Overtype, "", "15"),
                    user(Kind::Click, "c1"), user(Kind::Backtab), user(Kind::CheckFocus, "t2"),
                    user(Kind::Overtype, "", "8")},
                   {"change:t1", "keyup:t1", "change:t2", "keyup:t2", "change:t1", "keyup:t1",
                    "change:t1", "keyup:t1", "click:c1", "mouseup:c1", "change:t2", "keyup:t2"},
                   {{"t1", "15"}, {"t2", "8"}}});

  // Handlers that change other controls.
  cases.push_back({"a click handler that sets other controls from code",
                   {frame("F", {60, 60, 1800, 900}), option("o1", "F", 240, true),
                    option("o2", "F", 540), textBox("t1", "", 1200), checkBox("c1", 1560)},
                   {},
                   {{"click:o2", code(Kind::SetText, "t1", "x")},
                    {"click:o2", code(Kind::SetChecked, "c1", "", true)},
                    {"mouseup:o2", code(Kind::SetChecked, "o1", "", true)}},
                   {user(Kind::Click, "o2")},
                   {"click:o2", "change:t1", "click:c1", "mouseup:o2", "click:o1"},
                   {{"t1", "x"}},
                   {{"o1", true}, {"o2", false}, {"c1", true}}});
  // The vector is returned by value and moved into the static in eventCases.
  return cases;
}

}  // namespace

// The function-local static is built once, on first use, and shared by every caller. C++11 makes
// that first build thread-safe.
const std::vector<EventCase>& eventCases() {
  static const std::vector<EventCase> cases = buildCases();
  return cases;
}

// gtest calls this to print a parameter, so a case appears by its name rather than as raw bytes.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

// trace and c are captured by reference in every handler. Both must outlive the returned form and
// any action played on it. The Form is 4500 by 3600.
std::unique_ptr<Form> makeCaseForm(const EventCase& c, std::vector<std::string>& trace) {
  auto form = std::make_unique<Form>("test", "Preizkus", 4500, 3600);
  for (const ControlSpec& s : c.controls) form->add(s);
  Form* f = form.get();
  // f is a raw pointer into the unique_ptr's Form. It stays valid after the return because the
  // Form moves with the pointer.
  auto recorder = [f, &trace, &c](std::string entry) {
    // entry is copied into each handler, while f, trace and c are shared by all handlers of the
    // form.
    return [f, &trace, &c, entry] {
      // The entry is pushed before reactions run. Any event a reaction raises follows it, nested,
      // as in the "click:o2", "change:t1", "click:c1" trace.
      trace.push_back(entry);
      // Every matching reaction runs, in table order, and none runs twice for one event.
      for (const EventReaction& r : c.reactions)
        if (r.entry == entry) applyFromCode(*f, r.action);
    };
  };
  // Text boxes get change and key-up; check boxes get key-up only if listed, plus click and
  // mouse-up; option buttons get click and mouse-up; command buttons get click; frames get
  // nothing.
  for (const ControlSpec& s : c.controls) {
    switch (s.kind) {
      case ControlKind::TextBox:
        f->onChange(s.name, recorder("change:" + s.name));
        f->onKeyUp(s.name, recorder("keyup:" + s.name));
        break;
      case ControlKind::CheckBox:
        // Only the check boxes named in keyUpHandlers get key-up, which switches Space from
        // mouse-up to key-up.
        if (std::find(c.keyUpHandlers.begin(), c.keyUpHandlers.end(), s.name) !=
            c.keyUpHandlers.end())
          f->onKeyUp(s.name, recorder("keyup:" + s.name));
        // Check boxes then also get the option buttons' click and mouse-up handlers.
        [[fallthrough]];
      case ControlKind::OptionButton:
        f->onClick(s.name, recorder("click:" + s.name));
        f->onMouseUp(s.name, recorder("mouseup:" + s.name));
        break;
      case ControlKind::CommandButton:
        f->onClick(s.name, recorder("click:" + s.name));
        break;
      // Frames and any other kind raise nothing into the trace.
      default:
        break;
    }
  }
  // Not tied to a control, so Close has one entry per form.
  f->onClose(recorder("close"));
  return form;
}

// Returns false for every user kind, so applyHeadless can try it first and then handle user input
// itself.
bool applyFromCode(Form& form, const EventAction& a) {
  switch (a.kind) {
    case Kind::SetText:
      form.setText(a.control, a.text);
      return true;
    case Kind::SetChecked:
      form.setChecked(a.control, a.on);
      return true;
    case Kind::SetEnabled:
      form.setEnabled(a.control, a.on);
      return true;
    case Kind::SetVisible:
      form.setVisible(a.control, a.on);
      return true;
    default:
      return false;
  }
}

namespace {

// The text without its last UTF-8 character.
std::string dropLast(const std::string& s) {
  // Walks back over UTF-8 continuation bytes, those of the form 10xxxxxx, and stops at the lead
  // byte, so the whole last character is dropped. For example, "123456" gives end 5 and "12345".
  // An empty text stays empty.
  std::size_t end = s.size();
  while (end > 0) {
    --end;
    if ((static_cast<unsigned char>(s[end]) & 0xC0) != 0x80) break;
  }
  return s.substr(0, end);
}

}  // namespace

// Actions from code return at once. Each user kind becomes one or more Form user calls. Arrow and
// CheckFocus also check the focus with EXPECT_EQ.
void applyHeadless(Form& form, const EventAction& a) {
  if (applyFromCode(form, a)) return;
  switch (a.kind) {
    case Kind::Type:
      // One edit per character, as keys arrive.
      for (std::size_t i = 0; i < a.text.size();) {
        // n grows over the continuation bytes after position i, so each multi-byte character is
        // one edit. Typing "12" into "5" edits "51" and then "512".
        std::size_t n = 1;
        while (i + n < a.text.size() &&
               (static_cast<unsigned char>(a.text[i + n]) & 0xC0) == 0x80)
          ++n;
        form.userEdit(a.control, form.text(a.control) + a.text.substr(i, n));
        i += n;
      }
      break;
    case Kind::Paste:
      // The whole pasted text is one edit, so the Form sees one change and one key-up.
      form.userEdit(a.control, form.text(a.control) + a.text);
      break;
    case Kind::Backspace:
      form.userEdit(a.control, dropLast(form.text(a.control)));
      break;
    case Kind::Undo:
      // a.text holds the whole restored text, not a difference.
      form.userEdit(a.control, a.text);
      break;
    case Kind::MoveCursor:
      // Resubmits the unchanged text, which should raise nothing.
      form.userEdit(a.control, form.text(a.control));
      break;
    case Kind::Click:
      // Command buttons are pressed. Check boxes and options are toggled as mouse input, which is
      // what leads to mouse-up.
      if (form.spec(a.control).kind == ControlKind::CommandButton)
        form.userPress(a.control);
      else
        form.userToggle(a.control, Input::Mouse);
      break;
    case Kind::Space:
      // Toggling as keyboard input is what gives key-up or mouse-up depending on the handlers.
      if (form.spec(a.control).kind == ControlKind::CommandButton)
        form.userPress(a.control);
      else
        form.userToggle(a.control, Input::Keyboard);
      break;
    case Kind::Arrow:
      // a.text names the control the arrow should reach. The check reports a miss without stopping
      // the case.
      form.userArrow(a.control, true);
      EXPECT_EQ(form.focused(), a.text) << "focus after the arrow";
      break;
    case Kind::Enter:
      // An empty control keeps the current focus, so Enter runs from wherever the script left it.
      if (!a.control.empty()) form.userFocus(a.control);
      form.userEnter();
      break;
    case Kind::Escape:
      if (!a.control.empty()) form.userFocus(a.control);
      form.userEscape();
      break;
    case Kind::Tab:
      form.userTab(true);
      break;
    case Kind::Backtab:
      form.userTab(false);
      break;
    case Kind::FocusWindow:
      // The empty name stands for the window itself, with no control focused.
      form.userFocus("");
      break;
    case Kind::CheckFocus:
      EXPECT_EQ(form.focused(), a.control) << "focus";
      break;
    case Kind::Overtype: {
      // The view selects a box's text when Tab brings the focus: the first key replaces it.
      const std::string box = form.focused();
      // ASSERT_FALSE returns only from this function, so the case continues after reporting the
      // failure.
      ASSERT_FALSE(box.empty()) << "no box has the focus";
      for (std::size_t i = 0; i < a.text.size(); ++i)
        form.userEdit(box, (i == 0 ? std::string() : form.text(box)) + a.text[i]);
      break;
    }
    case Kind::Close:
      form.userClose();
      break;
    default:
      // Reached only by a Kind with no branch here, and describe(a) names it in the error.
      throw std::logic_error("unhandled event action " + describe(a));
  }
}

// names is indexed by the Kind's underlying value, so its order must match the enum. For example,
// SetChecked on c1 with on gives "SetChecked(c1, on)".
std::string describe(const EventAction& a) {
  static const char* const names[] = {"SetText", "SetChecked", "SetEnabled", "SetVisible",
                                      "Type",    "Paste",      "Backspace",  "Undo",
                                      "MoveCursor", "Click",   "Space",      "Arrow",
                                      "Enter",   "Escape",     "Close",      "Tab",
                                      "Backtab", "FocusWindow", "Overtype",  "CheckFocus"};
  std::string s = names[static_cast<int>(a.kind)];
  s += "(" + a.control;
  if (!a.text.empty()) s += ", \"" + a.text + "\"";
  if (a.kind == Kind::SetChecked || a.kind == Kind::SetEnabled || a.kind == Kind::SetVisible)
    s += a.on ? ", on" : ", off";
  return s + ")";
}

std::string eventCaseName(const ::testing::TestParamInfo<EventCase>& info) {
  std::string s;
  // gtest test names may hold only letters, digits and underscores, so every other character
  // becomes '_'.
  for (char ch : info.param.name) s += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  // The index keeps names unique. The tenth case, at index 9, becomes
  // "undo_is_an_edit_like_typing_9".
  return s + "_" + std::to_string(info.index);
}

}  // namespace durazid::test
