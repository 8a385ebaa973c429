#pragma once

#include <gtest/gtest.h>
// One table of event-rule cases. Each case builds a small form, runs a list of actions
// (from code or as the user would do them) and gives the handler trace they must
// produce. The same table runs against the headless Form and against the Qt view driven
// by real input, so both keep the same rules.

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/form.h"

namespace durazid::test {

struct EventAction {
  enum class Kind {
    SetText,     // from code: text
    SetChecked,  // from code: on
    SetEnabled,  // from code: on
    SetVisible,  // from code: on
    Type,        // the user types `text` at the end of the box, one character at a time
    Paste,       // the user pastes `text` at the end of the box
    Backspace,   // the user deletes the last character
    Undo,        // the user undoes; `text` is what the box holds afterwards
    MoveCursor,  // a key in the box that edits nothing
    Click,       // mouse click on an option button, check box or command button
    Space,       // Space on the control
    Arrow,       // arrow down on the option `control`; `text` names the option it selects
    Enter,       // Enter, with the focus put on `control` first ("" = where it is now)
    Escape,      // Esc, the same way
    Close,       // the window manager's close button
    Tab,         // Tab, from wherever the focus is
    Backtab,     // Shift+Tab
    FocusWindow, // the user puts the focus on the window itself
    Overtype,    // the user types `text` into the focused box as the focus left it there
                 // (reached by Tab or Shift+Tab: over its whole text)
    CheckFocus,  // not an action: the focus must be on `control` ("" = the window)
  };
  Kind kind = Kind::Click;
  std::string control;
  std::string text;
  bool on = false;
};

// Runs `action` when the trace records `entry` (a handler that changes other controls).
struct EventReaction {
  std::string entry;
  EventAction action;
};

struct EventCase {
  std::string name;
  std::vector<platform::ControlSpec> controls;
  std::vector<std::string> keyUpHandlers;  // check boxes that have a key-up handler
  std::vector<EventReaction> reactions;
  std::vector<EventAction> actions;
  std::vector<std::string> trace;  // "change:X", "keyup:X", "click:X", "mouseup:X", "close"
  std::vector<std::pair<std::string, std::string>> texts = {};  // expected at the end
  std::vector<std::pair<std::string, bool>> checks = {};        // expected at the end
};

const std::vector<EventCase>& eventCases();
// gtest prints a case by its name.
void PrintTo(const EventCase& c, std::ostream* os);

// The case's form with a recording handler on every control: change (text boxes),
// key-up (text boxes and the listed check boxes), click (option buttons, check boxes,
// command buttons), mouse-up (option buttons, check boxes) and close. The reactions run
// from the recorders.
std::unique_ptr<platform::Form> makeCaseForm(const EventCase& c, std::vector<std::string>& trace);

// Actions from code; returns false for user actions.
bool applyFromCode(platform::Form& form, const EventAction& a);

// A user action done on the headless form, as the view forwards it.
void applyHeadless(platform::Form& form, const EventAction& a);

std::string describe(const EventAction& a);

// A test name for a case: its name with every non-alphanumeric character as '_', then
// its index.
std::string eventCaseName(const ::testing::TestParamInfo<EventCase>& info);

}  // namespace durazid::test
