// The tabs dialog and the "Zavihki" check box that opens it.

#include "panels_fixture.h"

namespace durazid::test {
namespace {

using platform::Input;

TEST(TabsDialogForm, ZapriClampsRoundsAndStoresEveryBox) {
  // A comma as the decimal mark makes the shown texts, such as "7,3", fixed for every case.
  setDecimalMark(',');
  struct Case {
    const char* typed;
    double stored;
    const char* shown;
  } cases[] = {{"150", 100, "100,0"}, {"-5", 0, "0,0"},   {"", 0, "0,0"},    {"7,26", 7.3, "7,3"},
               {"7.26", 7.3, "7,3"},  {"abc", 0, "0,0"}, {"0,05", 0.1, "0,1"}};
  const char* boxes[] = {"zaviheklevi", "zavihekdesni", "zavihekzgornji", "zavihekspodnji",
                         "zavihekNotranji"};
  // Member pointers let one loop check that only the edited box's setting changed while the other
  // four keep their default of 10.
  double TabSettings::*members[] = {&TabSettings::tabLeftSetting, &TabSettings::tabRightSetting,
                                    &TabSettings::tabTopSetting, &TabSettings::tabBottomSetting,
                                    &TabSettings::tabInnerSetting};
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(std::string(boxes[i]) + " <- " + c.typed);
      TabSettings tabs;
      TabsDialog dialog(tabs);
      // This is the owner form that dialog.open places the dialog over.
      platform::Form main("durazid", "", 9645, 6585);
      // While the dialog is modal, the runner plays the user's part: it edits one box and presses
      // Command1, which closes the dialog.
      dialog.form().setModalRunner([&](platform::Form& f) {
        f.userEdit(boxes[i], c.typed);
        f.userPress("Command1");
      });
      dialog.open(main);
      EXPECT_FALSE(dialog.form().shown());
      EXPECT_EQ(dialog.form().text(boxes[i]), c.shown);  // uncut by the 4-character limit
      for (int j = 0; j < 5; ++j) EXPECT_DOUBLE_EQ(tabs.*members[j], i == j ? c.stored : 10);
    }
  }
}

// The settings are shown rounded to one decimal, so 3.25 appears as "3,3" and 2 as "2,0".
TEST(TabsDialogForm, OpensCentredAtTheTopFilledFromTheSettings) {
  setDecimalMark(',');
  TabSettings tabs{1.5, 2, 3.25, 4, 0};
  TabsDialog dialog(tabs);
  platform::Form main("durazid", "", 9645, 6585);
  main.move(1000, 500);
  std::vector<std::string> seen;
  dialog.form().setModalRunner([&](platform::Form& f) {
    for (const char* b : {"zaviheklevi", "zavihekdesni", "zavihekzgornji", "zavihekspodnji",
                          "zavihekNotranji"})
      seen.push_back(f.text(b));
    f.userPress("Command1");
  });
  dialog.open(main);
  EXPECT_EQ(seen, (std::vector<std::string>{"1,5", "2,0", "3,3", "4,0", "0,0"}));
  // The dialog is centred across the main form: 1000 + (9645 - 5055) / 2 = 3295. Its top matches
  // the main form's top of 500.
  EXPECT_EQ(dialog.form().left(), 1000 + (9645 - 5055) / 2);
  EXPECT_EQ(dialog.form().top(), 500);
  EXPECT_EQ(dialog.form().caption(), "Zavihki");
}

// Enter, Escape and the window's close button each leave the dialog hidden with the typed value
// stored, so "25,5" becomes 25.5, just as Command1 does.
TEST(TabsDialogForm, EnterEscAndTheCloseButtonAllStore) {
  setDecimalMark(',');
  const std::function<void(platform::Form&)> ways[] = {
      [](platform::Form& f) { f.userEnter(); },
      [](platform::Form& f) { f.userEscape(); },
      [](platform::Form& f) { f.userClose(); },
  };
  for (const auto& leave : ways) {
    TabSettings tabs;
    TabsDialog dialog(tabs);
    platform::Form main("durazid", "", 9645, 6585);
    dialog.form().setModalRunner([&](platform::Form& f) {
      f.userEdit("zavihekspodnji", "25,5");
      leave(f);
    });
    dialog.open(main);
    EXPECT_FALSE(dialog.form().shown());
    EXPECT_DOUBLE_EQ(tabs.tabBottomSetting, 25.5);
  }
}

// Type 1 is selected and developed, the size labels are filled, and the preview holds a line and a
// help picture. The recompute hook records the state that the development sees at the moment it
// runs.
class Zavihki : public PanelsFixture {
 protected:
  void SetUp() override {
    form.setChecked("Option1", true);
    state.flags.parametersStale = 0;
    form.setText("Label48", "Velikost očrtane kvorele:");
    form.setText("Label47", "Š x V = 1 x 2 mm");
    preview.line(0, 0, 10, 10, 9);
    preview.setPicture("priklj.svg", nullptr);
    state.flags.helpPictureShown = 1;
    cycle.onRecompute = [this] {
      // Packs both colour indexes into one number, so a pattern of 9 and a side view of 1 give 91.
      recomputedColours = state.colors.patternColorIndex * 10 + state.colors.sideViewColorIndex;
      recomputedWith = settings.tabs.tabLeftSetting;
      previewEmpty = preview.items().empty() && preview.pictureName().empty();
      dialogShownDuringRecompute = panels->tabsDialog().form().shown();
    };
  }
  int recomputedColours = 0;
  double recomputedWith = -1;
  bool previewEmpty = false;
  // Starts as true, so a recompute that never runs, or one that runs with the dialog still shown,
  // fails the check.
  bool dialogShownDuringRecompute = true;
};

// Checking Check3 by mouse empties Label48 before the dialog opens. After Enter it recomputes with
// the new width 12 and normal colours, on an empty preview, with the help picture cleared and the
// dialog hidden.
TEST_F(Zavihki, CheckingOpensTheDialogThenDevelopsWithTheNewWidths) {
  int opened = 0;
  panels->tabsDialog().form().setModalRunner([&](platform::Form& f) {
    ++opened;
    EXPECT_EQ(form.text("Label48"), "");  // emptied before the dialog
    f.userEdit("zaviheklevi", "12");
    f.userEnter();
  });
  form.userToggle("Check3", Input::Mouse);
  EXPECT_EQ(opened, 1);
  // The call log holds beginBusy and recomputePattern only, with no refreshPicture after the
  // development.
  EXPECT_EQ(cycle.calls, (std::vector<std::string>{"beginBusy", "recomputePattern"}));
  EXPECT_EQ(recomputedColours, 91);
  EXPECT_EQ(recomputedWith, 12);
  EXPECT_TRUE(previewEmpty);
  EXPECT_FALSE(dialogShownDuringRecompute);
  EXPECT_EQ(state.flags.helpPictureShown, 0);
  EXPECT_EQ(form.text("Label47"), "");
}

// Unchecking develops once without opening the dialog. The stored width of 7.5 stays and is shown
// as "7,5" when the box is checked again.
TEST_F(Zavihki, UncheckingDevelopsWithoutTheDialogAndKeepsTheWidths) {
  form.setChecked("Check3", true);
  settings.tabs.tabLeftSetting = 7.5;
  int opened = 0;
  panels->tabsDialog().form().setModalRunner([&](platform::Form& f) {
    ++opened;
    f.userEnter();
  });
  form.userToggle("Check3", Input::Keyboard);
  EXPECT_FALSE(form.checked("Check3"));
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(cycle.count("recomputePattern"), 1);
  EXPECT_EQ(cycle.count("refreshPicture"), 0);
  EXPECT_EQ(settings.tabs.tabLeftSetting, 7.5);
  // Checking again shows the kept widths.
  std::string shown;
  panels->tabsDialog().form().setModalRunner([&](platform::Form& f) {
    shown = f.text("zaviheklevi");
    f.userEnter();
  });
  form.userToggle("Check3", Input::Mouse);
  EXPECT_EQ(shown, "7,5");
  EXPECT_EQ(cycle.count("recomputePattern"), 2);
}

// A check set from code opens no dialog and starts no development.
TEST_F(Zavihki, StateSetFromCodeOpensNothing) {
  int opened = 0;
  panels->tabsDialog().form().setModalRunner([&](platform::Form&) { ++opened; });
  form.setChecked("Check3", true);
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(cycle.calls.empty());
}

TEST_F(Zavihki, OptionsBroughtIntoLineByTheDevelopmentAskForNoSecondRefresh) {
  // The development re-selects robni2 or zgornja44 from code; their Click still stores
  // the option, but the drawing is the development's own.
  struct Case {
    const char* option;
    const char* other;
    const char* selected;
  } cases[] = {{"Option2", "vmesni2", "robni2"}, {"Option4", "spodnja44", "zgornja44"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    form.setChecked(c.option, true);
    form.setVisible("Frame44", true);
    form.setChecked(c.other, true);
    state.flags.startupTicks = 4;
    cycle.calls.clear();
    panels->tabsDialog().form().setModalRunner([](platform::Form& f) { f.userEnter(); });
    // The recompute re-selects the option from code, as a development does, and the test expects
    // that selection to request no refreshPicture.
    cycle.onRecompute = [&] { form.setChecked(c.selected, true); };
    form.userToggle("Check3", Input::Mouse);
    EXPECT_EQ(cycle.count("recomputePattern"), 1);
    EXPECT_EQ(cycle.count("refreshPicture"), 0);
    EXPECT_EQ(state.elbow.elbowEdgeSegment, 1);
    EXPECT_EQ(state.truncatedCone.truncatedConeHoleUsesTopCut, c.option == std::string("Option4"));
    // Outside a development the user's choice refreshes as before.
    form.userToggle(c.other, Input::Mouse);
    EXPECT_EQ(cycle.count("refreshPicture"), 1);
    // Puts the development's choice back as the selected option, undoing the user's toggle above.
    form.setChecked(c.selected, true);
  }
}

// An exception from the development still ends the busy state, and Label48 then shows the failure
// text.
TEST_F(Zavihki, AFailedDevelopmentStillEndsTheBusyState) {
  panels->tabsDialog().form().setModalRunner([](platform::Form& f) { f.userEnter(); });
  cycle.onRecompute = [] { throw std::runtime_error("no outline"); };
  form.userToggle("Check3", Input::Mouse);
  EXPECT_EQ(cycle.calls.back(), "endBusy");
  EXPECT_EQ(form.text("Label48"), "Kvorele ni bilo mogoče izračunati.");
}

}  // namespace
}  // namespace durazid::test
