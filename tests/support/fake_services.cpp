/*
 * Test doubles that record calls and run hooks set by tests: logged messages, hand-driven timer
 * ticks and counted event-pump passes.
 */
#include "support/fake_services.h"

#include "platform/form.h"

namespace durazid::test {

void RecordingMessageBox::show(const std::string& caption, const std::string& text) {
  messages.push_back({caption, text});
  if (onShow) {
    // A copy runs, so the hook may reset onShow while it is running.
    auto run = onShow;
    run();
  }
}

bool FakeTimer::tick() {
  if (!enabled_ || !tick_) return false;
  auto run = tick_;  // the tick may replace its own handler
  platform::HandlerScope scope;
  run();
  return true;
}

void FakeEventPump::processPending() {
  ++processed;
  if (hook) {
    auto run = hook;
    run();
  }
}

}  // namespace durazid::test
