#pragma once
// The small window-system services on Qt: message box, start-up timer, event pump.

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/services.h"

namespace durazid::platform::qt {

// The Slovenian texts of the standard dialogs and buttons: Qt's own catalogue from
// `qtFolder` (empty: Qt's translations folder), then the program's own embedded one,
// which Qt consults first and which holds what Qt's lacks. Either may be missing; the
// dialogs then speak what is left, English at worst.
struct SlovenianTexts {
  bool qt = false;   // Qt's catalogue was found and installed
  bool own = false;  // the program's catalogue was installed
};
SlovenianTexts installSlovenianTexts(const QString& qtFolder = {});

// OK only, no icon, plain text; modal over `parent` (or the active window).
class QtMessageBox : public MessageBox {
 public:
  explicit QtMessageBox(QWidget* parent = nullptr) : parent_(parent) {}
  void show(const std::string& caption, const std::string& text) override;

 private:
  QPointer<QWidget> parent_;
};

// No handler runs inside another: a tick that comes while a handler runs (a handler
// that lets pending events run, or a modal dialog it opened) is held back and tried
// again shortly, so it runs once the handler has ended. Ticks held back together count
// as one, as the system's timer messages do.
class QtTimer : public Timer {
 public:
  QtTimer();
  void setInterval(int milliseconds) override;
  void setEnabled(bool on) override;
  bool enabled() const override;
  void onTick(std::function<void()> h) override { tick_ = std::move(h); }

  static constexpr int kRetryMilliseconds = 20;

 private:
  void fire();
  QTimer timer_;
  QTimer retry_;
  std::function<void()> tick_;
};

// Pending events with user input excluded (repaints, posted events, timers that defer
// themselves as above); repaintNow repaints every visible window at once.
class QtEventPump : public EventPump {
 public:
  void processPending() override;
  void repaintNow() override;
};

}  // namespace durazid::platform::qt
