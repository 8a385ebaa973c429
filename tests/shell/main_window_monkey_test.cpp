// A long run of random user actions on the whole window: whatever is typed, toggled,
// pressed or dragged, nothing throws, the busy state always ends, no control shows
// "nan" or "inf", the stored inputs and the outline stay finite, and the settings file
// written at the end reads back.

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "model/settings_file.h"
#include "shell/main_window_fixture.h"

namespace durazid {
namespace {

using namespace durazid::test;
using platform::ControlKind;
using platform::Input;

bool showsNonFinite(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

bool finiteInputs(const MainState& s) {
  const BranchParameters& b = s.branch;
  for (double v : {b.branchMainCircumference, b.branchCircumference, b.branchMainDiameter,
                   b.branchDiameter, b.branchLength, b.branchOffset, b.branchSlope, b.branchStretch,
                   b.branchStretchDiameter, b.branchHoleShiftX, b.branchHoleShiftY,
                   b.branchHoleStretch, b.branchHoleStretchDiameter, s.elbow.elbowCircumference,
                   s.elbow.elbowDiameter, s.elbow.elbowSegmentLength, s.elbow.elbowStretch,
                   s.reducer.reducerCircumference1, s.reducer.reducerCircumference2,
                   s.truncatedCone.truncatedConeCircumference1, s.truncatedCone.truncatedConeLength,
                   s.truncatedCone.truncatedConeTopSlope, s.notchedCone.notchedConeCircumference1,
                   s.notchedCone.notchedConeLength, s.notchedCone.notchedConeSlopeA})
    if (!std::isfinite(v)) return false;
  return true;
}

class MainWindowMonkey : public MainWindowTest {};

TEST_F(MainWindowMonkey, RandomUserActionsKeepTheWindowSound) {
  startAndDevelop();
  // The dialogs close at once, through their cancel key, as a user pressing Esc would.
  window->panels().tabsDialog().form().setModalRunner([](platform::Form& f) { f.userEscape(); });
  window->printSettingsDialog().form().setModalRunner([](platform::Form& f) { f.userEscape(); });

  std::vector<std::string> boxes, toggles;
  for (const std::string& name : form().order()) {
    const ControlKind kind = form().spec(name).kind;
    if (kind == ControlKind::TextBox) boxes.push_back(name);
    if (kind == ControlKind::OptionButton || kind == ControlKind::CheckBox) toggles.push_back(name);
  }
  ASSERT_FALSE(boxes.empty());

  std::mt19937 rng(4711);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  const std::vector<std::string> pieces = {"0", "1", "5", "9", "12", ",", ".", "-", "+", " ",
                                           "e", "x", "č", "999999", "1e308", "0,0001", "-0"};
  auto randomText = [&] {
    std::string t;
    for (std::size_t n = pick(6); n > 0; --n) t += pieces[pick(pieces.size())];
    return t;
  };
  const char* const buttons[] = {"osvezi", "pomoc", "nastavitve", "Natisni"};

  for (int step = 0; step < 4000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::size_t what = pick(100);
    if (what < 55) {
      std::vector<std::string> usable;
      for (const std::string& b : boxes)
        if (form().usable(b)) usable.push_back(b);
      if (!usable.empty()) form().userEdit(usable[pick(usable.size())], randomText());
    } else if (what < 75) {
      const std::string& t = toggles[pick(toggles.size())];
      if (form().usable(t)) form().userToggle(t, pick(2) ? Input::Mouse : Input::Keyboard);
    } else if (what < 85) {
      form().userEnter();
    } else if (what < 92) {
      const double x = std::uniform_real_distribution<double>(-2e4, 2e5)(rng);
      const double y = std::uniform_real_distribution<double>(-2e4, 2e5)(rng);
      auto& p = window->preview();
      const auto button = pick(2) ? platform::MouseButton::Left : platform::MouseButton::Right;
      p.userMouseDown(button, x, y);
      p.userMouseMove(static_cast<int>(button), x * 0.9, y * 1.1);
      p.userMouseUp(button, x * 0.9, y * 1.1);
    } else {
      const char* button = buttons[pick(std::size(buttons))];
      // Printing a huge pattern over thousands of sheets is slow and proves nothing more.
      if (std::string(button) == "Natisni") form().setText("Text1", std::to_string(1 + pick(3)));
      if (form().usable(button)) form().userPress(button);
    }

    ASSERT_FALSE(window->busy());
    ASSERT_TRUE(finiteInputs(st()));
    ASSERT_TRUE(st().outline.allFinite());
    for (const std::string& name : form().order())
      ASSERT_FALSE(showsNonFinite(form().text(name))) << name << ": " << form().text(name);
  }

  EXPECT_GT(pump.repaints, 100);  // the run developed many times
  form().userPress("Izhod");
  EXPECT_EQ(quits, 1);
  EXPECT_TRUE(decodeSettings(readFile(settingsFile())).has_value()) << readFile(settingsFile());
}

}  // namespace
}  // namespace durazid
