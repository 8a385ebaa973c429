#pragma once
// The main window with its panels wired to a recording refresh cycle.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "model/numbers.h"
#include "model/refresh_cycle.h"
#include "panels/main_state.h"
#include "panels/panel_controls.h"
#include "panels/panels.h"
#include "platform/form.h"
#include "platform/picture_box.h"
#include "support/fake_services.h"

namespace durazid::test {

// Records the calls; a refresh does what the main window's does to the state the
// panels read: normal colours, and a development when the inputs are stale.
class RecordingRefreshCycle : public RefreshCycle {
 public:
  explicit RecordingRefreshCycle(MainState& state) : state_(state) {}
  void beginBusy() override { calls.push_back("beginBusy"); }
  void endBusy() override { calls.push_back("endBusy"); }
  void refreshPicture() override {
    calls.push_back("refreshPicture");
    if (onRefresh) onRefresh();
    state_.colors = {9, 1};
    state_.flags.parametersStale = 0;
  }
  void recomputePattern() override {
    calls.push_back("recomputePattern");
    if (onRecompute) onRecompute();
    state_.flags.parametersStale = 0;
  }
  int count(const std::string& call) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
  }
  std::vector<std::string> calls;
  std::function<void()> onRefresh, onRecompute;

 private:
  MainState& state_;
};

// The shell's rows that the panel handlers touch.
inline void addShellRowsForPanels(platform::Form& f) {
  auto row = [&](const char* name, platform::ControlKind kind, const char* container,
                 const char* text, platform::Rect place) {
    platform::ControlSpec c;
    c.name = name;
    c.kind = kind;
    c.container = container;
    c.text = text;
    c.place = place;
    f.add(c);
  };
  using K = platform::ControlKind;
  row("Frame10", K::Frame, "", "Izberi tip kvorele!", {60, 0, 3255, 1335});
  row("zasuk", K::CheckBox, "", "zasuk 0°/180°", {2160, 1440, 1395, 240});
  row("Picture1", K::PictureBox, "", "", {60, 2520, 7035, 3600});
  row("Label48", K::Label, "Picture1", "", {4680, 720, 3075, 195});
  row("Label47", K::Label, "Picture1", "", {4680, 1020, 2595, 195});
}

class PanelsFixture : public ::testing::Test {
 protected:
  PanelsFixture() {
    setDecimalMark(',');
    addShellRowsForPanels(form);
    addPanelControls(form);
    panels = std::make_unique<Panels>(form, state, settings, cycle, pump, preview, [this] {
      drawnColors.push_back(state.colors.patternColorIndex * 10 + state.colors.sideViewColorIndex);
      cycle.endBusy();
    });
    panels->wire();
    // Start-up is over and the drawing is current.
    state.flags = {0, 0, 4, 0};
    state.colors = {9, 1};
  }
  ~PanelsFixture() override { setDecimalMark(','); }

  // The panel of the box, and the hole panel it may sit in, made reachable.
  void reach(const std::string& box) {
    std::string panel = findBox(box)->panel;
    form.setVisible(panel, true);
  }
  void type(const std::string& box, const std::string& text) {
    reach(box);
    form.userEdit(box, text);
  }
  // Every text on the form, to look for leaked non-numbers.
  std::string allTexts() const {
    std::string all;
    for (const std::string& n : form.order()) all += form.text(n) + "\n";
    std::transform(all.begin(), all.end(), all.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return all;
  }

  platform::Form form{"durazid", "Durazid - CAD", 9645, 6585};
  MainState state;
  ProgramSettings settings;
  RecordingRefreshCycle cycle{state};
  FakeEventPump pump;
  platform::PictureBox preview{7035, 3600};
  std::vector<int> drawnColors;  // 10 * pattern colour + side-view colour, per drawing
  std::unique_ptr<Panels> panels;
};

}  // namespace durazid::test
