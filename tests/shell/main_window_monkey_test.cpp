// A long run of random user actions on the whole window: whatever is typed, toggled,
// pressed or dragged, nothing throws, the busy state always ends, no control shows
// "nan" or "inf", every stored value and the outline stay finite, the inputs of the type
// just developed lie within its clamps, and the settings file written at the end reads
// back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <utility>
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

using Named = std::vector<std::pair<std::string, double>>;

#define DURAZID_V(expr) out.emplace_back(#expr, static_cast<double>(expr))

// Every stored number of the window: the six types' inputs, the shared scratch, the side
// view, the sheet grid and the program-wide settings.
Named storedValues(const MainState& s, const ProgramSettings& p) {
  Named out;
  const BranchParameters& b = s.branch;
  DURAZID_V(b.branchMainCircumference);
  DURAZID_V(b.branchCircumference);
  DURAZID_V(b.branchMainDiameter);
  DURAZID_V(b.branchDiameter);
  DURAZID_V(b.branchLength);
  DURAZID_V(b.branchOffset);
  DURAZID_V(b.branchSlope);
  DURAZID_V(b.branchStretch);
  DURAZID_V(b.branchStretchDiameter);
  DURAZID_V(b.branchHoleShiftX);
  DURAZID_V(b.branchHoleShiftY);
  DURAZID_V(b.branchHoleStretch);
  DURAZID_V(b.branchHoleStretchDiameter);
  const ElbowParameters& e = s.elbow;
  DURAZID_V(e.elbowCircumference);
  DURAZID_V(e.elbowDiameter);
  DURAZID_V(e.elbowSegmentLength);
  DURAZID_V(e.elbowTurnAngle);
  DURAZID_V(e.elbowSegmentCount);
  DURAZID_V(e.elbowEdgeSegment);
  DURAZID_V(e.elbowCutAngle);
  DURAZID_V(e.elbowStretch);
  DURAZID_V(e.elbowInnerRadius);
  DURAZID_V(e.elbowMiddleRadius);
  DURAZID_V(e.elbowOuterRadius);
  DURAZID_V(e.elbowHoleShiftX);
  DURAZID_V(e.elbowHoleShiftY);
  const ReducerParameters& r = s.reducer;
  DURAZID_V(r.reducerCircumference1);
  DURAZID_V(r.reducerCircumference2);
  DURAZID_V(r.reducerDiameter1);
  DURAZID_V(r.reducerDiameter2);
  DURAZID_V(r.reducerLength);
  DURAZID_V(r.reducerSlope);
  const TruncatedConeParameters& t = s.truncatedCone;
  DURAZID_V(t.truncatedConeCircumference1);
  DURAZID_V(t.truncatedConeCircumference2);
  DURAZID_V(t.truncatedConeDiameter1);
  DURAZID_V(t.truncatedConeDiameter2);
  DURAZID_V(t.truncatedConeLength);
  DURAZID_V(t.truncatedConeTopSlope);
  DURAZID_V(t.truncatedConeBottomSlope);
  DURAZID_V(t.truncatedConeTopCutRotation);
  DURAZID_V(t.truncatedConeStretch);
  DURAZID_V(t.truncatedConeStretchDiameter);
  DURAZID_V(t.truncatedConeHoleUsesTopCut);
  DURAZID_V(t.truncatedConeHoleShiftX);
  DURAZID_V(t.truncatedConeHoleShiftY);
  const BranchReducerParameters& br = s.branchReducer;
  DURAZID_V(br.branchReducerMainCircumference);
  DURAZID_V(br.branchReducerCircumference2);
  DURAZID_V(br.branchReducerCircumference1);
  DURAZID_V(br.branchReducerLength);
  DURAZID_V(br.branchReducerSlope);
  DURAZID_V(br.branchReducerStretch);
  DURAZID_V(br.branchReducerHoleStretch);
  DURAZID_V(br.branchReducerHoleShiftX);
  DURAZID_V(br.branchReducerHoleShiftY);
  const NotchedConeParameters& n = s.notchedCone;
  DURAZID_V(n.notchedConeCircumference1);
  DURAZID_V(n.notchedConeCircumference2);
  DURAZID_V(n.notchedConeDiameter1);
  DURAZID_V(n.notchedConeDiameter2);
  DURAZID_V(n.notchedConeLength);
  DURAZID_V(n.notchedConeRidgeOffset);
  DURAZID_V(n.notchedConeSlopeA);
  DURAZID_V(n.notchedConeSlopeB);
  DURAZID_V(n.notchedConeStretch);
  DURAZID_V(n.notchedConeStretchDiameter);
  DURAZID_V(n.notchedConeHoleShiftX);
  DURAZID_V(n.notchedConeHoleShiftY);
  DURAZID_V(s.pi);
  DURAZID_V(s.scratch.offsetPointX);
  DURAZID_V(s.scratch.offsetPointY);
  DURAZID_V(s.scratch.cutRise);
  DURAZID_V(s.scratch.workAngle);
  DURAZID_V(s.scratch.elbowDevelopmentHeight);
  for (std::size_t i = 0; i < s.sideView.elbowSideViewX.size(); ++i) {
    out.emplace_back("elbowSideViewX[" + std::to_string(i) + "]", s.sideView.elbowSideViewX[i]);
    out.emplace_back("elbowSideViewY[" + std::to_string(i) + "]", s.sideView.elbowSideViewY[i]);
  }
  DURAZID_V(s.sideView.elbowSideViewMinX);
  DURAZID_V(s.sideView.elbowSideViewMaxX);
  DURAZID_V(s.sideView.elbowSideViewMinY);
  DURAZID_V(s.sideView.elbowSideViewMaxY);
  DURAZID_V(s.tabWidths.tabWidthLeft);
  DURAZID_V(s.tabWidths.tabWidthRight);
  DURAZID_V(s.tabWidths.tabWidthTop);
  DURAZID_V(s.tabWidths.tabWidthBottom);
  DURAZID_V(s.layout.layoutCorrectionX);
  DURAZID_V(s.layout.layoutCorrectionY);
  DURAZID_V(s.layout.sheetWidth);
  DURAZID_V(s.layout.sheetHeight);
  DURAZID_V(s.layout.layoutWidth);
  DURAZID_V(s.layout.layoutHeight);
  DURAZID_V(s.layout.layoutBottomY);
  DURAZID_V(s.extent.extentMinX);
  DURAZID_V(s.extent.extentMinY);
  DURAZID_V(s.extent.extentMaxX);
  DURAZID_V(s.extent.extentMaxY);
  DURAZID_V(s.dataBox.x);
  DURAZID_V(s.dataBox.y);
  DURAZID_V(p.print.printCorrectionX);
  DURAZID_V(p.print.printCorrectionY);
  DURAZID_V(p.print.marginLeft);
  DURAZID_V(p.print.marginRight);
  DURAZID_V(p.print.marginTop);
  DURAZID_V(p.print.marginBottom);
  DURAZID_V(p.tabs.tabLeftSetting);
  DURAZID_V(p.tabs.tabRightSetting);
  DURAZID_V(p.tabs.tabTopSetting);
  DURAZID_V(p.tabs.tabBottomSetting);
  DURAZID_V(p.tabs.tabInnerSetting);
  return out;
}

#undef DURAZID_V

// What a build of the selected type guarantees about its inputs, as long as nothing was
// edited since (every edit marks the parameters stale). Empty when all hold.
std::string outsideClamps(const MainState& s, PatternType type) {
  const double pi = 4 * std::atan(1.0);
  const double big = 1000 * pi;
  std::string out;
  auto in = [&](const char* what, double v, double low, double high) {
    if (!(v >= low - 1e-9 && v <= high + 1e-9))
      out += std::string(what) + " = " + std::to_string(v) + "; ";
  };
  auto positive = [&](const char* what, double v, double high) {
    if (!(v > 0 && v <= high + 1e-9)) out += std::string(what) + " = " + std::to_string(v) + "; ";
  };
  switch (type) {
    case PatternType::Elbow: {
      const ElbowParameters& e = s.elbow;
      positive("o", e.elbowCircumference, big);
      positive("d", e.elbowDiameter, 1000);
      // The length may be raised to the cut's rise: tan 80° of the radius, twice.
      in("l", e.elbowSegmentLength, 1, std::max(5000.0, 2 * std::tan(80 * pi / 180) * 500));
      in("n", e.elbowSegmentCount, 2, 25);
      if (e.elbowSegmentCount != std::round(e.elbowSegmentCount)) out += "n not whole; ";
      in("turn", e.elbowTurnAngle, -180, 180);
      in("gamma", e.elbowCutAngle, -80, 80);
      in("stretch", e.elbowStretch, -100, 100);
      in("x", e.elbowHoleShiftX, 0, 100);
      in("y", e.elbowHoleShiftY, 0, 100);
      break;
    }
    case PatternType::Reducer: {
      const ReducerParameters& r = s.reducer;
      // Equal ends are parted by 0.01 mm of diameter.
      in("o1", r.reducerCircumference1, 0, big);
      in("o2", r.reducerCircumference2, 0, big + 0.01 * pi);
      in("l", r.reducerLength, 1, 5000);
      break;
    }
    case PatternType::TruncatedCone: {
      const TruncatedConeParameters& t = s.truncatedCone;
      positive("o1", t.truncatedConeCircumference1, big + 0.02);
      positive("o2", t.truncatedConeCircumference2, big + 0.02 * pi);
      positive("l", t.truncatedConeLength, 5000);
      in("top slope", t.truncatedConeTopSlope, -89, 89);
      in("bottom slope", t.truncatedConeBottomSlope, -89, 89);
      in("rotation", t.truncatedConeTopCutRotation, -359, 359);
      if (t.truncatedConeTopCutRotation != std::round(t.truncatedConeTopCutRotation))
        out += "rotation not whole; ";
      in("stretch", t.truncatedConeStretch, -100, 100);
      in("x", t.truncatedConeHoleShiftX, 0, 100);
      in("y", t.truncatedConeHoleShiftY, 0, 100);
      break;
    }
    case PatternType::NotchedCone: {
      const NotchedConeParameters& n = s.notchedCone;
      in("o1", n.notchedConeCircumference1, 0, big);
      positive("o2", n.notchedConeCircumference2, big + 0.01);
      in("l", n.notchedConeLength, 1, 5000);
      const double r2 = n.notchedConeDiameter2 / 2;
      // The ridge stays 0.01 mm inside the top rim; on a top end under 0.02 mm the
      // second clamp wins.
      in("e", n.notchedConeRidgeOffset, -r2 + 0.01, std::max(r2 - 0.01, -r2 + 0.01));
      in("a", n.notchedConeSlopeA, -89.99, 89.99);
      in("b", n.notchedConeSlopeB, -89.99, 89.99);
      in("stretch", n.notchedConeStretch, -100, 100);
      in("x", n.notchedConeHoleShiftX, 0, 100);
      in("y", n.notchedConeHoleShiftY, 0, 100);
      break;
    }
    default:
      break;
  }
  return out;
}

// Texts a user may type: empty and lone signs or marks, an exponent the parser stops at,
// a number far beyond any double, negative zero, negatives, zero, the largest numbers the
// boxes take, typical values and letters.
std::vector<std::string> hostileTexts() {
  return {"",        "-",      ",",        ".",       "+",        " ",       "1e308",
          std::string(400, '9'), "-" + std::string(400, '9'), "0," + std::string(398, '0') + "1",
          "-0",      "-0,0",   "-5",       "-1234,5", "-99999",   "0",       "0,0",
          "99999999", "9999999", "999999",  "2000",    "100",      "314,2",   "30",
          "45,5",    "2",      "25",       "1",       "0,001",    "89,99",   "-89",
          "360",     "359,6",  "2,5",      "abc",     "1,2,3",    "--1",     "čšž"};
}

class MainWindowMonkey : public MainWindowTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  std::mt19937 rng{GetParam()};
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

  std::string randomText() {
    static const std::vector<std::string> hostile = hostileTexts();
    if (pick(3) != 0) return hostile[pick(hostile.size())];
    static const std::vector<std::string> pieces = {"0", "1", "5", "9", "12", ",", ".", "-", "+", " ",
                                                    "e", "x", "č", "999999", "1e308", "0,0001", "-0"};
    std::string t;
    for (std::size_t n = pick(6); n > 0; --n) t += pieces[pick(pieces.size())];
    return t;
  }

  // A user in a dialog: types into some of its boxes, clicks some of its options and
  // buttons, then leaves it one of the ways it can be left.
  void useDialog(platform::Form& f, const std::vector<std::string>& leaveButtons) {
    std::vector<std::string> boxes, toggles, buttons;
    for (const std::string& name : f.order()) {
      const ControlKind kind = f.spec(name).kind;
      if (kind == ControlKind::TextBox) boxes.push_back(name);
      if (kind == ControlKind::OptionButton || kind == ControlKind::CheckBox) toggles.push_back(name);
      if (kind == ControlKind::CommandButton) {
        bool leaves = false;
        for (const std::string& b : leaveButtons) leaves = leaves || b == name;
        if (!leaves) buttons.push_back(name);
      }
    }
    for (std::size_t n = pick(6); n > 0; --n) {
      const std::size_t what = pick(10);
      if (what < 6 && !boxes.empty()) {
        const std::string& b = boxes[pick(boxes.size())];
        if (f.usable(b)) f.userEdit(b, randomText());
      } else if (what < 8 && !toggles.empty()) {
        const std::string& t = toggles[pick(toggles.size())];
        if (f.usable(t)) f.userToggle(t, pick(2) ? Input::Mouse : Input::Keyboard);
      } else if (!buttons.empty()) {
        const std::string& b = buttons[pick(buttons.size())];
        if (f.usable(b)) f.userPress(b);
      }
    }
    switch (pick(4)) {
      case 0: f.userEscape(); break;
      case 1: f.userEnter(); break;
      case 2: f.userClose(); break;
      default: f.userPress(leaveButtons.front()); break;
    }
  }

  // The boxes of the panel on show and the toggles, for a failure message.
  std::string stateText() {
    std::string out;
    for (const std::string& name : form().order()) {
      const auto& spec = form().spec(name);
      if (spec.kind == ControlKind::TextBox && form().usable(name))
        out += name + "=\"" + form().text(name) + "\" ";
      if ((spec.kind == ControlKind::CheckBox || spec.kind == ControlKind::OptionButton) &&
          form().checked(name))
        out += name + " ";
    }
    return out;
  }

  void expectSound() {
    ASSERT_FALSE(window->busy());
    ASSERT_EQ(platform::handlersRunning(), 0);
    for (const auto& [name, v] : storedValues(st(), window->settings()))
      ASSERT_TRUE(std::isfinite(v)) << name << " = " << v;
    ASSERT_TRUE(st().outline.allFinite());
    for (platform::Form* f : {&form(), &window->panels().tabsDialog().form(),
                              &window->printSettingsDialog().form()})
      for (const std::string& name : f->order())
        ASSERT_FALSE(showsNonFinite(f->text(name))) << f->name() << "." << name << ": " << f->text(name);
    if (st().flags.parametersStale == 0)
      if (const PatternTypeInfo* type = selectedPatternType(form())) {
        const std::string outside = outsideClamps(st(), type->type);
        ASSERT_TRUE(outside.empty()) << type->key << ": " << outside;
      }
  }
};

TEST_P(MainWindowMonkey, RandomUserActionsKeepTheWindowSound) {
  startAndDevelop();
  // The dialogs are used as a user would, and closed through one of their ways out.
  window->panels().tabsDialog().form().setModalRunner(
      [this](platform::Form& f) { useDialog(f, {"Command1"}); });
  window->printSettingsDialog().form().setModalRunner(
      [this](platform::Form& f) { useDialog(f, {"shrani"}); });

  std::vector<std::string> boxes, toggles;
  for (const std::string& name : form().order()) {
    const ControlKind kind = form().spec(name).kind;
    if (kind == ControlKind::TextBox) boxes.push_back(name);
    if (kind == ControlKind::OptionButton || kind == ControlKind::CheckBox) toggles.push_back(name);
  }
  ASSERT_FALSE(boxes.empty());
  // Everything the brief of this test names is among them.
  for (const char* name : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6", "Check2",
                           "Check3", "zasuk", "zasuk2", "pomozne2", "izgled2", "robni2", "vmesni2",
                           "Option31", "Option32", "Option33", "zgornja44", "spodnja44", "Check11",
                           "Check12", "Check51", "Check52"})
    ASSERT_NE(std::find(toggles.begin(), toggles.end(), name), toggles.end()) << name;
  const char* const types[] = {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"};
  const char* const buttons[] = {"osvezi", "pomoc", "nastavitve", "Natisni"};

  std::vector<int> developedOf(7, 0);
  std::map<std::string, int> edits;
  for (int round = 0; round < 6 * 6; ++round) {
    // Each type in turn gets a run of its own, so each panel's boxes are used at length.
    form().userToggle(types[round % 6], Input::Mouse);
    for (int step = 0; step < 500; ++step) {
      SCOPED_TRACE("round " + std::to_string(round) + " step " + std::to_string(step));
      const std::size_t what = pick(100);
      if (what < 55) {
        std::vector<std::string> usable;
        for (const std::string& b : boxes)
          if (form().usable(b)) usable.push_back(b);
        if (!usable.empty()) {
          const std::string& b = usable[pick(usable.size())];
          ++edits[b];
          form().userEdit(b, randomText());
        }
      } else if (what < 75) {
        // Mostly the toggles of the panel on show; now and then another type.
        const std::string& t = toggles[pick(toggles.size())];
        const bool otherType = t.rfind("Option", 0) == 0 && t.size() == 7;
        if (form().usable(t) && (!otherType || pick(8) == 0)) {
          // An option button is also reached by the arrow keys, which click it only.
          if (form().spec(t).kind == ControlKind::OptionButton && pick(4) == 0)
            form().userArrow(t, pick(2) != 0);
          else
            form().userToggle(t, pick(2) ? Input::Mouse : Input::Keyboard);
        }
      } else if (what < 87) {
        const bool refreshes = form().focused().empty() ||
                               form().spec(form().focused()).kind != ControlKind::CommandButton ||
                               form().focused() == "osvezi";
        form().userEnter();
        // Whatever was typed, clamped it develops: a refresh never fails on user input,
        // but for a truncated cone whose two cuts meet, which is refused with its cause.
        if (refreshes && form().usable("osvezi") && form().usable("Label48") &&
            form().text("Label48") == "Kvorele ni bilo mogoče izračunati.") {
          ASSERT_TRUE(form().checked("Option4")) << stateText();
          ASSERT_EQ(form().text("Label47"),
                    "Reza prirezanega stožca se sekata; zmanjšaj nagib ali podaljšaj stožec.")
              << stateText();
        }
      } else if (what < 93) {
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
      ASSERT_NO_FATAL_FAILURE(expectSound());
      if (st().flags.parametersStale == 0) {
        if (const PatternTypeInfo* type = selectedPatternType(form()))
          ++developedOf[static_cast<int>(type->type)];
      }
    }
  }

  // Every type was developed many times, and every box was typed into.
  for (int t = 1; t <= 6; ++t) EXPECT_GT(developedOf[t], 100) << "type " << t;
  for (const std::string& b : boxes) EXPECT_GT(edits[b], 0) << b;
  EXPECT_GT(pump.repaints, 100);
  form().userPress("Izhod");
  EXPECT_EQ(quits, 1);
  const std::string saved = readFile(settingsFile());
  ASSERT_TRUE(decodeSettings(saved).has_value()) << saved;

  // The next start takes the file as it is, and every type develops from it.
  window.reset();
  startAndDevelop();
  EXPECT_FALSE(fs::exists(folder / "podatki.DAT.bak"));
  EXPECT_EQ(readFile(settingsFile()), saved);
  for (const char* type : types) {
    SCOPED_TRACE(std::string("restarted, ") + type);
    form().userToggle(type, Input::Mouse);
    form().userPress("osvezi");
    ASSERT_NO_FATAL_FAILURE(expectSound());
    EXPECT_NE(form().text("Label48"), "Kvorele ni bilo mogoče izračunati.") << stateText();
    EXPECT_EQ(st().flags.parametersStale, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(FixedSeeds, MainWindowMonkey, ::testing::Values(4711u, 1u, 20240607u));

}  // namespace
}  // namespace durazid
