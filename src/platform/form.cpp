/*
 * Keeps an in-memory model of a form. Each ControlSpec is stored by name, and order_ records the
 * order of adding, which serves as the tab order and the search order for option groups and the
 * Enter and Esc buttons. Program setters change a property, tell each observer and, for text and
 * check state, run the matching handler. The user methods model input: they also check usability,
 * move the focus and cut typed text. Handlers run through raise, which counts them in a counter
 * shared by all forms.
 */
#include "platform/form.h"

#include <algorithm>
#include <stdexcept>

namespace durazid::platform {

namespace {

// Shared by all forms. HandlerScope raises it for the length of each handler call, so
// handlersRunning tells how deeply code is nested inside handlers.
int runningHandlers = 0;

bool isContinuationByte(unsigned char c) { return (c & 0xC0) == 0x80; }

// Byte offset at which the code point with index `count` begins (or the size).
std::size_t byteOffsetOfCodePoint(const std::string& s, std::size_t count) {
  // Counts lead bytes only. In "čaj", where č takes two bytes, count 1 returns offset 2; a count
  // past the end returns the size.
  std::size_t seen = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (isContinuationByte(static_cast<unsigned char>(s[i]))) continue;
    if (seen == count) return i;
    ++seen;
  }
  return s.size();
}

bool isToggle(ControlKind k) {
  return k == ControlKind::OptionButton || k == ControlKind::CheckBox;
}

}  // namespace

int handlersRunning() { return runningHandlers; }
HandlerScope::HandlerScope() { ++runningHandlers; }
HandlerScope::~HandlerScope() { --runningHandlers; }

Form::Form(std::string name, std::string caption, int widthTwips, int heightTwips)
    : name_(std::move(name)), caption_(std::move(caption)), width_(widthTwips),
      height_(heightTwips) {}

void Form::setCaption(std::string caption) {
  // Each form-level setter returns early when nothing changes, so observers hear only real
  // changes.
  if (caption == caption_) return;
  caption_ = std::move(caption);
  notifyForm();
}

void Form::setSize(int widthTwips, int heightTwips) {
  if (widthTwips == width_ && heightTwips == height_) return;
  width_ = widthTwips;
  height_ = heightTwips;
  notifyForm();
}

void Form::move(int leftTwips, int topTwips) {
  if (leftTwips == left_ && topTwips == top_) return;
  left_ = leftTwips;
  top_ = topTwips;
  notifyForm();
}

void Form::setBackColor(Rgb color) {
  if (backColor_ == color) return;
  backColor_ = color;
  notifyForm();
}

void Form::setScreenSize(int widthTwips, int heightTwips) {
  // Stored without telling observers.
  screenWidth_ = widthTwips;
  screenHeight_ = heightTwips;
}

void Form::add(ControlSpec spec) {
  // Names must be unique and non-empty, and a container must already be on the form. Parents
  // therefore come before their children, and a container chain can never loop.
  if (spec.name.empty()) throw std::invalid_argument("form " + name_ + ": control without a name");
  if (controls_.count(spec.name))
    throw std::invalid_argument("form " + name_ + ": control added twice: " + spec.name);
  if (!spec.container.empty() && !controls_.count(spec.container))
    throw std::out_of_range("form " + name_ + ": container " + spec.container + " of " +
                            spec.name + " is not on the form");
  // order_ keeps the order of adding, which the tab, arrow, Enter and Esc handling walk.
  order_.push_back(spec.name);
  std::string key = spec.name;
  controls_.emplace(std::move(key), std::move(spec));
}

bool Form::has(const std::string& name) const { return controls_.count(name) != 0; }

const ControlSpec& Form::spec(const std::string& name) const { return find(name); }

// Every accessor goes through find, so an unknown name throws out_of_range and never creates a
// control.
ControlSpec& Form::find(const std::string& name) {
  auto it = controls_.find(name);
  if (it == controls_.end())
    throw std::out_of_range("form " + name_ + " has no control " + name);
  return it->second;
}

const ControlSpec& Form::find(const std::string& name) const {
  auto it = controls_.find(name);
  if (it == controls_.end())
    throw std::out_of_range("form " + name_ + " has no control " + name);
  return it->second;
}

const std::string& Form::text(const std::string& name) const { return find(name).text; }

void Form::setText(const std::string& name, const std::string& text) {
  ControlSpec& c = find(name);
  // An equal text neither notifies observers nor raises change.
  if (c.text == text) return;
  c.text = text;  // never cut: the limit is for typing only
  notify(name, Property::Text);
  // Only the change handler runs; key-up is raised by userEdit alone.
  raise(handler(name, &Handlers::change));
}

bool Form::checked(const std::string& name) const { return find(name).checked; }

void Form::setChecked(const std::string& name, bool on) {
  ControlSpec& c = find(name);
  if (!isToggle(c.kind))
    throw std::invalid_argument("form " + name_ + ": " + name + " cannot be checked");
  // Clearing an option button clears only that button and can leave its group with none checked. A
  // check box raises click on every real change.
  if (!setCheckedState(c, on)) return;
  // An option button raises its click when it becomes the selected one only.
  if (c.kind == ControlKind::CheckBox || on) raise(handler(name, &Handlers::click));
}

// Sets the state and, for an option button that becomes checked, clears the others of
// its container silently. Returns whether the value changed.
bool Form::setCheckedState(ControlSpec& c, bool on) {
  if (c.checked == on) return false;
  if (c.kind == ControlKind::OptionButton && on) {
    // The other checked buttons of the same container are cleared with a notification but without
    // running their handlers.
    for (const std::string& other : order_) {
      ControlSpec& o = controls_.at(other);
      if (&o == &c || o.kind != ControlKind::OptionButton || o.container != c.container ||
          !o.checked)
        continue;
      o.checked = false;
      notify(other, Property::Checked);
    }
  }
  c.checked = on;
  notify(c.name, Property::Checked);
  return true;
}

bool Form::visible(const std::string& name) const { return find(name).visible; }

void Form::setVisible(const std::string& name, bool on) {
  ControlSpec& c = find(name);
  if (c.visible == on) return;
  c.visible = on;
  // The flag is already changed when focusBeforeChange runs, so usable() sees the new state.
  focusBeforeChange(name, false);
  notify(name, Property::Visible);
  focusAfterChange();
}

bool Form::enabled(const std::string& name) const { return find(name).enabled; }

void Form::setEnabled(const std::string& name, bool on) {
  ControlSpec& c = find(name);
  if (c.enabled == on) return;
  c.enabled = on;
  focusBeforeChange(name, !on);
  notify(name, Property::Enabled);
  focusAfterChange();
}

bool Form::takesFocus(ControlKind kind) {
  return kind == ControlKind::TextBox || kind == ControlKind::OptionButton ||
         kind == ControlKind::CheckBox || kind == ControlKind::CommandButton;
}

void Form::setFocusTo(const std::string& name) {
  if (focus_ == name) return;
  focus_ = name;
  std::vector<FormObserver*> now = observers_;
  for (FormObserver* o : now)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->focusChanged();
}

// Told before a view sees the change, so that no widget is ever disabled or hidden
// while it holds the focus.
void Form::focusBeforeChange(const std::string& name, bool disabling) {
  // The focus stays when its control is still usable. A focused control that is itself being
  // disabled is remembered, so that re-enabling it later gives the focus back. Hiding it, or
  // disabling its container, forgets it.
  if (focus_.empty() || usable(focus_)) return;
  if (disabling && name == focus_)
    displaced_ = focus_;
  else
    displaced_.clear();
  setFocusTo("");
}

void Form::focusAfterChange() {
  // Right after a disable the remembered control is not usable, so this restores it only on a
  // later change that makes it usable while nothing else holds the focus.
  if (!focus_.empty() || displaced_.empty() || !usable(displaced_)) return;
  const std::string back = displaced_;
  displaced_.clear();
  setFocusTo(back);
}

void Form::userFocus(const std::string& name) {
  if (!name.empty()) {
    const ControlSpec& c = find(name);
    // A click on a label or on an unusable control leaves the focus where it was; an empty name
    // clears the focus.
    if (!takesFocus(c.kind) || !usable(name)) return;
  }
  displaced_.clear();
  setFocusTo(name);
}

bool Form::tabStop(const std::string& name) const {
  const ControlSpec& c = find(name);
  if (!takesFocus(c.kind) || !usable(name)) return false;
  if (c.kind != ControlKind::OptionButton) return true;
  // One stop per group: its selected option, else its first usable one.
  std::string first;
  for (const std::string& n : order_) {
    const ControlSpec& o = controls_.at(n);
    if (o.kind != ControlKind::OptionButton || o.container != c.container || !usable(n)) continue;
    // Example: with options A, B and C in one frame and B checked, only B is a stop; with none
    // checked, A is.
    if (o.checked) return n == name;
    if (first.empty()) first = n;
  }
  return first == name;
}

void Form::userTab(bool forward) {
  const auto count = static_cast<std::ptrdiff_t>(order_.size());
  if (count == 0) return;
  // With no focus, starting at -1 going forward or at count going backward makes the first step
  // land on the first or the last control.
  std::ptrdiff_t at = forward ? -1 : count;
  const ControlSpec* from = nullptr;
  if (!focus_.empty()) {
    at = std::find(order_.begin(), order_.end(), focus_) - order_.begin();
    from = &find(focus_);
  }
  for (std::ptrdiff_t step = 1; step <= count; ++step) {
    // The double modulo wraps negative indexes: with count 5, at 0 and going backward, step 1
    // gives (-1 % 5 + 5) % 5 = 4.
    const std::ptrdiff_t i = ((at + (forward ? step : -step)) % count + count) % count;
    const std::string& n = order_[static_cast<std::size_t>(i)];
    // Going full circle back to the focused control ends the search without moving the focus.
    if (n == focus_) break;
    const ControlSpec& c = controls_.at(n);
    // The rest of the group the focus is in is the same stop.
    if (from && from->kind == ControlKind::OptionButton && c.kind == ControlKind::OptionButton &&
        c.container == from->container)
      continue;
    if (!tabStop(n)) continue;
    displaced_.clear();
    setFocusTo(n);
    return;
  }
}

void Form::userArrow(const std::string& name, bool forward) {
  const ControlSpec& c = find(name);
  if (c.kind != ControlKind::OptionButton)
    throw std::invalid_argument("form " + name_ + ": " + name + " is not an option button");
  if (!usable(name)) return;
  std::vector<std::string> group;
  for (const std::string& n : order_) {
    const ControlSpec& s = controls_.at(n);
    // Only usable buttons of the same container take part, in the order they were added.
    if (s.kind == ControlKind::OptionButton && s.container == c.container &&
        (n == name || usable(n)))
      group.push_back(n);
  }
  if (group.size() < 2) return;
  const auto at = std::find(group.begin(), group.end(), name) - group.begin();
  const auto count = static_cast<std::ptrdiff_t>(group.size());
  // Wraps both ways: with three buttons, going backward from index 0 gives (0 + 2) % 3 = 2.
  // Selecting goes through userToggle, so the handlers run as for a keypress.
  const std::string next = group[static_cast<std::size_t>((at + (forward ? 1 : count - 1)) % count)];
  userToggle(next, Input::Keyboard);
}

void Form::setPlace(const std::string& name, Rect place) {
  ControlSpec& c = find(name);
  if (c.place == place) return;
  c.place = place;
  notify(name, Property::Place);
}

void Form::setFont(const std::string& name, Font font) {
  ControlSpec& c = find(name);
  if (c.font == font) return;
  c.font = std::move(font);
  notify(name, Property::Font);
}

void Form::setForeColor(const std::string& name, Rgb color) {
  ControlSpec& c = find(name);
  if (c.foreColor == color) return;
  c.foreColor = color;
  notify(name, Property::ForeColor);
}

void Form::setBackColor(const std::string& name, Rgb color) {
  ControlSpec& c = find(name);
  if (c.backColor == color) return;
  c.backColor = color;
  notify(name, Property::BackColor);
}

void Form::onChange(const std::string& name, Handler h) {
  find(name);
  handlers_[name].change = std::move(h);
}
void Form::onKeyUp(const std::string& name, Handler h) {
  find(name);
  handlers_[name].keyUp = std::move(h);
}
void Form::onClick(const std::string& name, Handler h) {
  find(name);
  handlers_[name].click = std::move(h);
}
void Form::onMouseUp(const std::string& name, Handler h) {
  find(name);
  handlers_[name].mouseUp = std::move(h);
}
void Form::onClose(Handler h) { close_ = std::move(h); }

const Form::Handlers* Form::handlersOf(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : &it->second;
}

// A copy: the handler may replace itself or others while it runs.
Handler Form::handler(const std::string& name, Handler Handlers::*which) const {
  const Handlers* hs = handlersOf(name);
  return hs ? hs->*which : Handler{};
}

void Form::raise(const Handler& h) {
  if (!h) return;
  // The extra copy and the scope guard keep the handler alive if it replaces itself, and lower the
  // counter again even if it throws.
  Handler run = h;
  HandlerScope scope;
  run();
}

bool Form::usable(const std::string& name) const {
  const ControlSpec* c = &find(name);
  // Walks up the container chain, so a hidden or disabled frame makes everything inside it
  // unusable.
  while (true) {
    if (!c->enabled || !c->visible) return false;
    if (c->container.empty()) return true;
    c = &find(c->container);
  }
}

std::size_t Form::codePoints(const std::string& utf8) {
  return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char ch) {
    return !isContinuationByte(static_cast<unsigned char>(ch));
  }));
}

std::string Form::limitTyped(const std::string& before, const std::string& typed,
                             int maxLength) {
  // Example with limit 4: before "12", typing "12345" gives "1234". Before "12345" set by the
  // program, typing "123456" keeps 5 code points, "12345", so typing never cuts a longer program
  // text further.
  if (maxLength <= 0) return typed;
  const std::size_t limit = static_cast<std::size_t>(maxLength);
  const std::size_t length = codePoints(typed);
  if (length <= limit) return typed;
  const std::size_t had = codePoints(before);
  if (length <= had) return typed;  // shortened or same length: nothing to cut
  return typed.substr(0, byteOffsetOfCodePoint(typed, std::max(limit, had)));
}

void Form::userEdit(const std::string& name, const std::string& newText) {
  ControlSpec& c = find(name);
  if (c.kind != ControlKind::TextBox)
    throw std::invalid_argument("form " + name_ + ": " + name + " is not a text box");
  // An unusable box ignores input entirely. Otherwise the box takes the focus first, then change
  // runs before key-up.
  if (!usable(name)) return;
  userFocus(name);
  std::string kept = limitTyped(c.text, newText, c.maxLength);
  // A cut that leaves the text as it was raises nothing.
  if (kept == c.text) return;
  c.text = std::move(kept);
  notify(name, Property::Text);
  raise(handler(name, &Handlers::change));
  raise(handler(name, &Handlers::keyUp));
}

void Form::userToggle(const std::string& name, Input how) {
  ControlSpec& c = find(name);
  if (!isToggle(c.kind))
    throw std::invalid_argument("form " + name_ + ": " + name + " cannot be toggled");
  if (!usable(name)) return;
  userFocus(name);
  if (c.kind == ControlKind::OptionButton) {
    // The user can select an option, never clear it.
    if (setCheckedState(c, true)) raise(handler(name, &Handlers::click));
    if (how == Input::Mouse) raise(handler(name, &Handlers::mouseUp));
    return;
  }
  // Click runs after the state flips, so the handler reads the new value.
  setCheckedState(c, !c.checked);
  raise(handler(name, &Handlers::click));
  if (how == Input::Mouse) {
    raise(handler(name, &Handlers::mouseUp));
  } else {
    // A keyboard toggle runs what the mouse would, unless the box has its own key-up.
    Handler keyUp = handler(name, &Handlers::keyUp);
    raise(keyUp ? keyUp : handler(name, &Handlers::mouseUp));
  }
}

void Form::userPress(const std::string& name) {
  const ControlSpec& c = find(name);
  if (c.kind != ControlKind::CommandButton)
    throw std::invalid_argument("form " + name_ + ": " + name + " is not a command button");
  if (!usable(name)) return;
  userFocus(name);
  raise(handler(name, &Handlers::click));
}

void Form::userEnter() {
  // Only the default button: a focused "Tiskaj" must not print again on a stray Enter.
  for (const std::string& n : order_) {
    const ControlSpec& c = controls_.at(n);
    // The search stops at the first default button even when that button is unusable; a later
    // default button is never tried.
    if (c.kind == ControlKind::CommandButton && c.isDefault) {
      if (usable(n)) raise(handler(n, &Handlers::click));
      return;
    }
  }
}

void Form::userEscape() {
  for (const std::string& n : order_) {
    const ControlSpec& c = controls_.at(n);
    if (c.kind == ControlKind::CommandButton && c.isCancel) {
      // As with Enter, only the first cancel button in order_ counts.
      if (usable(n)) raise(handler(n, &Handlers::click));
      return;
    }
  }
}

// Raises the close handler only; hiding is left to that handler.
void Form::userClose() { raise(close_); }

void Form::showModal() {
  // Observers are told only when the shown state changes.
  if (!shown_) {
    shown_ = true;
    notifyForm();
  }
  // The runner, if set, runs on every call and works on a copy, so it may replace itself while
  // running.
  if (modalRunner_) {
    auto run = modalRunner_;
    run(*this);
  }
}

void Form::hide() {
  if (shown_) {
    shown_ = false;
    notifyForm();
  }
  if (hideRunner_) {
    auto run = hideRunner_;
    run(*this);
  }
}

void Form::addObserver(FormObserver* o) {
  // Null and duplicate observers are ignored, so each observer is told once per change.
  if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end())
    observers_.push_back(o);
}

void Form::removeObserver(FormObserver* o) {
  observers_.erase(std::remove(observers_.begin(), observers_.end(), o), observers_.end());
}

void Form::notify(const std::string& name, Property what) {
  // A copy: an observer may remove itself while being told.
  std::vector<FormObserver*> now = observers_;
  // An observer removed by an earlier one during this round is skipped.
  for (FormObserver* o : now)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end())
      o->controlChanged(name, what);
}

void Form::notifyForm() {
  std::vector<FormObserver*> now = observers_;
  for (FormObserver* o : now)
    if (std::find(observers_.begin(), observers_.end(), o) != observers_.end()) o->formChanged();
}

}  // namespace durazid::platform
