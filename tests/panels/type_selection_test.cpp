// Selecting one of the six types: panels, options and the refresh on the user's release.

#include "panels_fixture.h"

namespace durazid::test {
namespace {

// One row per pattern type gives its option button, its settings key and its panel, and says
// whether it shows pomozne2, disables zasuk and writes komentar.
struct TypeCase {
  const char* option;
  const char* key;
  const char* panel;
  bool elbow;
  bool reducer;
  bool writesComment;  // every type but the elbow, which writes none here
};

const TypeCase kTypes[] = {
    {"Option1", "prikljucek", "Frame1", false, false, true},
    {"Option2", "koleno", "Frame2", true, false, false},
    {"Option3", "reducirka", "Frame3", false, true, true},
    {"Option4", "prirezanStozec", "Frame4", false, false, true},
    {"Option5", "prikljucekReducirka", "Frame5", false, false, true},
    {"Option6", "zarezanStozec", "Frame6", false, false, true},
};
// gtest uses this to print a failing parameter by its option name instead of its raw bytes.
void PrintTo(const TypeCase& t, std::ostream* os) { *os << t.option; }

const char* const kPanels[] = {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame6"};
const char* const kHolePanels[] = {"Frame11", "Frame22", "Frame44", "Frame55", "Frame66"};

class TypeSelection : public PanelsFixture, public ::testing::WithParamInterface<TypeCase> {
 protected:
  // Hole mode on, a hole panel shown: the state a selection must leave.
  void holeModeShown() {
    form.setChecked("Check2", true);
    form.setVisible("koment", false);
    for (const char* h : kHolePanels) form.setVisible(h, true);
    form.setVisible("pomozne2", true);
    form.setText("komentar", "old");
    // Emptied so that expectSelected proves the selection itself wrote the key.
    settings.patternTypeKey = "";
  }
  // Checks everything a selection must leave: only its own panel shown, every hole panel hidden,
  // koment visible, hole mode off, the key stored, and komentar rewritten unless the type is the
  // elbow.
  void expectSelected(const TypeCase& t) {
    for (const char* p : kPanels) EXPECT_EQ(form.visible(p), std::string(p) == t.panel) << p;
    for (const char* h : kHolePanels) EXPECT_FALSE(form.visible(h)) << h;
    EXPECT_TRUE(form.visible("koment"));
    EXPECT_EQ(form.visible("pomozne2"), t.elbow);
    EXPECT_EQ(form.enabled("zasuk"), !t.reducer);
    EXPECT_FALSE(form.checked("Check2"));
    EXPECT_EQ(settings.patternTypeKey, t.key);
    if (t.writesComment) {
      EXPECT_NE(form.text("komentar"), "old");
    } else {
      EXPECT_EQ(form.text("komentar"), "old");
    }
    ASSERT_NE(selectedPatternType(form), nullptr);
    EXPECT_STREQ(selectedPatternType(form)->option, t.option);
  }
};

// A selection made from code switches the panels and marks the inputs stale, but does not refresh.
TEST_P(TypeSelection, FromCodeSwitchesPanelsWithoutRefreshing) {
  const TypeCase& t = GetParam();
  holeModeShown();
  form.setChecked(t.option, true);
  expectSelected(t);
  EXPECT_EQ(state.flags.parametersStale, 1);
  EXPECT_EQ(state.flags.resetLayoutView, 1);
  EXPECT_EQ(cycle.count("refreshPicture"), 0);
}

// A keyboard toggle behaves like a selection from code: there is no refresh.
TEST_P(TypeSelection, ByKeyboardSwitchesPanelsWithoutRefreshing) {
  const TypeCase& t = GetParam();
  holeModeShown();
  form.userToggle(t.option, platform::Input::Keyboard);
  expectSelected(t);
  EXPECT_EQ(state.flags.parametersStale, 1);
  EXPECT_EQ(state.flags.resetLayoutView, 1);
  EXPECT_EQ(cycle.count("refreshPicture"), 0);
}

// A mouse toggle refreshes once on release, after the selection has finished.
TEST_P(TypeSelection, ByMouseRefreshesOnceOnRelease) {
  const TypeCase& t = GetParam();
  holeModeShown();
  // The refresh comes after the selection: a fresh, full development of the new type.
  bool selectedAtRefresh = false;
  // Captures the state at the moment of the refresh, proving that hole mode was already off, the
  // panel shown and both flags set before the refresh began.
  cycle.onRefresh = [&] {
    selectedAtRefresh = !form.checked("Check2") && form.visible(t.panel) &&
                        state.flags.parametersStale == 1 && state.flags.resetLayoutView == 1;
  };
  form.userToggle(t.option, platform::Input::Mouse);
  expectSelected(t);
  EXPECT_EQ(cycle.count("refreshPicture"), 1);
  EXPECT_TRUE(selectedAtRefresh);
  // A release on the option already selected refreshes again, without a new selection.
  state.flags.resetLayoutView = 0;
  form.userToggle(t.option, platform::Input::Mouse);
  EXPECT_EQ(cycle.count("refreshPicture"), 2);
  EXPECT_EQ(state.flags.resetLayoutView, 0);
}

// Each instance is named by its option, for example
// SixTypes/TypeSelection.ByMouseRefreshesOnceOnRelease/Option3.
INSTANTIATE_TEST_SUITE_P(SixTypes, TypeSelection, ::testing::ValuesIn(kTypes),
                         [](const auto& info) { return std::string(info.param.option); });

TEST(PatternTypes, KeysAndOptionsMatch) {
  for (const TypeCase& t : kTypes) {
    const PatternTypeInfo* info = patternTypeByKey(t.key);
    ASSERT_NE(info, nullptr) << t.key;
    EXPECT_STREQ(info->option, t.option);
    EXPECT_STREQ(info->panel, t.panel);
  }
  // Lookup is case-sensitive: "Prikljucek" with a capital finds nothing, and neither does an empty
  // key.
  EXPECT_EQ(patternTypeByKey("Prikljucek"), nullptr);
  EXPECT_EQ(patternTypeByKey(""), nullptr);
}

TEST_F(PanelsFixture, NoTypeSelectedMeansNone) { EXPECT_EQ(selectedPatternType(form), nullptr); }

// Option3 disables zasuk, and a later selection of Option1 from code does not enable it again.
TEST_F(PanelsFixture, ReducerDisablesTheTurnUntilTheNextRefreshEnablesIt) {
  form.setChecked("Option3", true);
  EXPECT_FALSE(form.enabled("zasuk"));
  // Another type leaves that to the refresh (endBusy).
  form.setChecked("Option1", true);
  EXPECT_FALSE(form.enabled("zasuk"));
}

// Each type's boxes and state survive a switch away and back. o1 shows "314,2", which matches d1 =
// 100 times π at one decimal.
TEST_F(PanelsFixture, TypeSwitchKeepsEveryTypesValuesAndTexts) {
  form.setChecked("Option1", true);
  type("d1", "100");
  form.setChecked("Option4", true);
  type("d4", "50");
  form.setChecked("Option1", true);
  EXPECT_EQ(form.text("d1"), "100");
  EXPECT_EQ(form.text("o1"), "314,2");
  EXPECT_EQ(state.branch.branchDiameter, 100);
  EXPECT_EQ(state.truncatedCone.truncatedConeDiameter1, 50);
}

}  // namespace
}  // namespace durazid::test
