// The forms as laid out: every control placed in a frame stands inside the frame's
// border, so nothing is drawn over the border or cut by it.

#include <string>
#include <vector>

#include "main_window_fixture.h"
#include "panels/print_settings_dialog.h"
#include "panels/tabs_dialog.h"

namespace durazid::test {
namespace {

using platform::ControlKind;

// The border takes the frame's outermost two pixels (30 twips) on each side.
constexpr int kBorder = 30;

std::vector<std::string> outsideTheirFrames(const platform::Form& form) {
  std::vector<std::string> bad;
  for (const std::string& name : form.order()) {
    const auto& s = form.spec(name);
    if (s.container.empty() || form.spec(s.container).kind != ControlKind::Frame) continue;
    const auto& frame = form.spec(s.container).place;
    const auto& r = s.place;
    if (r.left < kBorder || r.top < 0 || r.left + r.width > frame.width - kBorder ||
        r.top + r.height > frame.height - kBorder)
      bad.push_back(form.name() + "." + name + " in " + s.container);
  }
  return bad;
}

TEST_F(MainWindowTest, EveryControlInAFrameStandsInsideItsBorder) {
  start();
  std::vector<std::string> bad;
  for (platform::Form* f : {&window->form(), &window->panels().tabsDialog().form(),
                            &window->printSettingsDialog().form()}) {
    const auto more = outsideTheirFrames(*f);
    bad.insert(bad.end(), more.begin(), more.end());
  }
  for (const auto& b : bad) ADD_FAILURE() << b;
}

}  // namespace
}  // namespace durazid::test
