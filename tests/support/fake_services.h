#pragma once
// Recording doubles of the small window-system services.

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"

namespace durazid::test {

class RecordingMessageBox : public platform::MessageBox {
 public:
  struct Message {
    std::string caption, text;
    bool operator==(const Message&) const = default;
  };
  void show(const std::string& caption, const std::string& text) override;
  std::vector<Message> messages;
  std::function<void()> onShow;  // runs while the message is up (a modal box)
};

class FakeTimer : public platform::Timer {
 public:
  void setInterval(int milliseconds) override { interval_ = milliseconds; }
  int interval() const { return interval_; }
  void setEnabled(bool on) override { enabled_ = on; }
  bool enabled() const override { return enabled_; }
  void onTick(std::function<void()> h) override { tick_ = std::move(h); }
  // One tick as the real timer delivers it: only while enabled, counted as a handler.
  // Returns whether the handler ran.
  bool tick();
  bool hasHandler() const { return static_cast<bool>(tick_); }

 private:
  int interval_ = 0;
  bool enabled_ = false;
  std::function<void()> tick_;
};

class FakeEventPump : public platform::EventPump {
 public:
  void processPending() override;
  void repaintNow() override { ++repaints; }
  int processed = 0;
  int repaints = 0;
  // Runs inside processPending, as the events that were waiting would.
  std::function<void()> hook;
};

}  // namespace durazid::test
