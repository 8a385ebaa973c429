#pragma once
// A window's controls, built from one control table, and the event rules every
// control follows. Headless: the Qt view (platform/qt) mirrors a Form and forwards
// only what the user did; tests drive a Form directly.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace durazid::platform {

enum class ControlKind {
  Frame,
  Label,
  TextBox,
  OptionButton,
  CheckBox,
  CommandButton,
  PictureBox,
  Shape,  // rectangle shape
};

enum class Align { Left, Right, Center };

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;  // twips (or the container's user scale)
  bool operator==(const Rect&) const = default;
};

struct Font {
  std::string name = "MS Sans Serif";
  double size = 8.25;  // points
  bool bold = false;
  bool operator==(const Font&) const = default;
};

// 0xRRGGBB.
using Rgb = std::uint32_t;

// One row of a form's control table.
struct ControlSpec {
  std::string name;       // array elements as "Label51(41)"
  ControlKind kind = ControlKind::Label;
  std::string container;  // name of the containing frame or picture box; "" = the form
  std::string text;       // caption or text
  Rect place;             // left, top, width, height in twips relative to the container
  Font font;
  std::optional<Rgb> foreColor;
  std::optional<Rgb> backColor;
  Align align = Align::Left;
  int maxLength = 0;          // typing limit only; 0 = none. Texts set from code are never cut.
  bool isDefault = false;     // Enter
  bool isCancel = false;      // Esc
  bool transparent = false;   // label with transparent background
  bool visible = true;
  bool enabled = true;
  bool checked = false;       // option button / check box
  bool userScalePlace = false;  // placed in the containing picture box's user scale
  bool boldCaption = false;     // frame with a bold caption
};

// A row with the common fields; the rest keep their defaults.
inline ControlSpec control(std::string name, ControlKind kind, std::string container,
                           std::string text, Rect place) {
  ControlSpec c;
  c.name = std::move(name);
  c.kind = kind;
  c.container = std::move(container);
  c.text = std::move(text);
  c.place = place;
  return c;
}

// How a user toggled an option button or check box.
enum class Input { Mouse, Keyboard };

// What changed on a control, so a view can update its widget.
enum class Property { Text, Checked, Visible, Enabled, Place, Font, ForeColor, BackColor };

class FormObserver {
 public:
  virtual ~FormObserver() = default;
  virtual void controlChanged(const std::string& name, Property what) = 0;
  virtual void formChanged() {}  // caption, size or position of the window
  virtual void focusChanged() {}  // the focus moved (see Form::focused)
};

using Handler = std::function<void()>;

// How many handlers are running right now, over all forms and timers. Handlers may
// let pending events run (repaints only); a timer tick that arrives meanwhile must wait
// until this is 0 again, so no handler runs inside another.
int handlersRunning();

// Counts one running handler for its lifetime. The Form wraps every handler in one;
// a timer wraps its tick.
class HandlerScope {
 public:
  HandlerScope();
  ~HandlerScope();
  HandlerScope(const HandlerScope&) = delete;
  HandlerScope& operator=(const HandlerScope&) = delete;
};

class Form {
 public:
  Form(std::string name, std::string caption, int widthTwips, int heightTwips);
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const std::string& name() const { return name_; }
  const std::string& caption() const { return caption_; }
  void setCaption(std::string caption);
  int width() const { return width_; }
  int height() const { return height_; }
  int left() const { return left_; }
  int top() const { return top_; }
  void setSize(int widthTwips, int heightTwips);
  void move(int leftTwips, int topTwips);
  // Background of the window itself; none = the system's.
  const std::optional<Rgb>& backColor() const { return backColor_; }
  void setBackColor(Rgb color);
  // The screen the window is shown on, twips (0 while no view has told it).
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }
  void setScreenSize(int widthTwips, int heightTwips);

  // Building: rows in table order (also the tab order). A container must be added
  // before the controls it holds; a name may be used once.
  void add(ControlSpec spec);
  bool has(const std::string& name) const;
  const ControlSpec& spec(const std::string& name) const;  // current state of the control
  const std::vector<std::string>& order() const { return order_; }

  // State read and set from code. Setting follows the event rules:
  // text: change handler when the text changes, never key release;
  // checked: click handler only when the value changes; an option button raises it only
  // when it becomes checked, and unchecks the others of its container, which raise
  // nothing. setChecked applies to option buttons and check boxes only.
  const std::string& text(const std::string& name) const;
  void setText(const std::string& name, const std::string& text);
  bool checked(const std::string& name) const;
  void setChecked(const std::string& name, bool on);
  bool visible(const std::string& name) const;
  void setVisible(const std::string& name, bool on);
  bool enabled(const std::string& name) const;
  void setEnabled(const std::string& name, bool on);
  void setPlace(const std::string& name, Rect place);
  void setFont(const std::string& name, Font font);
  void setForeColor(const std::string& name, Rgb color);
  void setBackColor(const std::string& name, Rgb color);

  // Handlers, by control name; one per event and control.
  void onChange(const std::string& name, Handler h);
  void onKeyUp(const std::string& name, Handler h);
  void onClick(const std::string& name, Handler h);
  void onMouseUp(const std::string& name, Handler h);
  void onClose(Handler h);  // the window manager's close button

  // What the user did (the view and tests call these).
  // An edit that leaves the text as it was raises nothing; otherwise change, then key
  // release, once. The typing limit applies here only.
  void userEdit(const std::string& name, const std::string& newText);
  // Disabled or hidden controls, and controls in a disabled or hidden container, take
  // no user input. Unknown names throw std::out_of_range; a call that does not fit the
  // kind of control (editing a label) throws std::invalid_argument.
  // Option button: click if it changes, then mouse-up (mouse only).
  // Check box: click, then mouse-up; by keyboard click, then key-up if it has one,
  // else mouse-up.
  void userToggle(const std::string& name, Input how);
  void userPress(const std::string& name);  // command button (mouse, Space or its shortcut)
  // Enter: the default button, if it is usable, whichever control has the focus (a
  // focused button is pressed by a click or Space only).
  void userEnter();
  void userEscape();                         // the cancel button, if enabled and visible
  void userClose();                          // the close button

  // True when the user can reach the control: it and every container around it are
  // enabled and visible.
  bool usable(const std::string& name) const;

  // Focus. One control has it, or none ("": the window itself). Every user action on a
  // control gives it the focus first; code never moves it, except that a control which
  // becomes unusable hands it to the window. A control that loses it because it was
  // disabled from code gets it back once it is usable again, unless the user moved the
  // focus meanwhile (a busy state that disables the clicked button). Tab stops: text
  // boxes, check boxes, command buttons and, for each container's group of option
  // buttons, one stop (its selected option, else its first usable one); table order.
  const std::string& focused() const { return focus_; }
  static bool takesFocus(ControlKind kind);
  void userFocus(const std::string& name);  // a click, or "" for the window
  void userTab(bool forward);
  // An arrow key on an option button: the next (or previous) usable option of its
  // container, round the end, takes the focus and is selected (click only).
  void userArrow(const std::string& name, bool forward);

  // The typing limit: what a user edit from `before` to `typed` keeps under a maximum
  // length of `maxLength` code points (0 = none). An edit that makes the text longer
  // than the limit keeps its first maxLength code points, but never fewer than the text
  // had before the edit (a longer text set from code is not cut by typing into it).
  static std::string limitTyped(const std::string& before, const std::string& typed,
                                int maxLength);
  static std::size_t codePoints(const std::string& utf8);

  // Modal display, hidden not destroyed. The view installs the runners: showModal marks
  // the form shown and returns when the runner does (the Qt view: once hide() ran).
  void showModal();
  void hide();
  bool shown() const { return shown_; }
  void setModalRunner(std::function<void(Form&)> run) { modalRunner_ = std::move(run); }
  void setHideRunner(std::function<void(Form&)> run) { hideRunner_ = std::move(run); }

  void addObserver(FormObserver* o);
  void removeObserver(FormObserver* o);

 private:
  struct Handlers {
    Handler change, keyUp, click, mouseUp;
  };
  ControlSpec& find(const std::string& name);
  const ControlSpec& find(const std::string& name) const;
  void raise(const Handler& h);
  void notify(const std::string& name, Property what);
  void notifyForm();
  bool setCheckedState(ControlSpec& c, bool on);
  void setFocusTo(const std::string& name);
  void focusBeforeChange(const std::string& name, bool disabling);
  void focusAfterChange();
  bool tabStop(const std::string& name) const;
  const Handlers* handlersOf(const std::string& name) const;
  Handler handler(const std::string& name, Handler Handlers::*which) const;

  std::string name_, caption_;
  int width_, height_, left_ = 0, top_ = 0;
  bool shown_ = false;
  std::optional<Rgb> backColor_;
  int screenWidth_ = 0, screenHeight_ = 0;
  std::vector<std::string> order_;
  std::string focus_, displaced_;
  std::map<std::string, ControlSpec> controls_;
  std::map<std::string, Handlers> handlers_;
  Handler close_;
  std::vector<FormObserver*> observers_;
  std::function<void(Form&)> modalRunner_, hideRunner_;
};

}  // namespace durazid::platform
