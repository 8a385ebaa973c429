#pragma once
// Small services of the window system: message box, printer set-up, the start-up
// timer, and running pending events from inside a handler.

#include <functional>
#include <string>

namespace durazid::platform {

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // OK only.
  virtual void show(const std::string& caption, const std::string& text) = 0;
};

class PrinterSetup {
 public:
  enum class Outcome {
    Stored,     // confirmed and kept in "tiskalnik.DAT"
    Cancelled,  // the dialog was closed without a choice
    NotStored,  // confirmed, but the file could not be written (the user is told)
  };
  virtual ~PrinterSetup() = default;
  // Shows the system print dialog; on OK stores the choice in "tiskalnik.DAT" in the
  // working folder. The stored choice applies at the next start.
  virtual Outcome run() = 0;
};

class Timer {
 public:
  virtual ~Timer() = default;
  virtual void setInterval(int milliseconds) = 0;
  virtual void setEnabled(bool on) = 0;
  virtual bool enabled() const = 0;
  virtual void onTick(std::function<void()> h) = 0;
};

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Runs pending events with user input excluded (repaints); a timer tick that arrives
  // meanwhile runs after the current handler.
  virtual void processPending() = 0;
  // Repaints the windows at once.
  virtual void repaintNow() = 0;
};

}  // namespace durazid::platform
