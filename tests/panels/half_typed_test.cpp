// Whatever the user has typed so far, every box stays usable: no failure, no stored
// non-number, no "nan" or "inf" on the window.

#include <cmath>

#include "panels_fixture.h"

namespace durazid::test {
namespace {

class HalfTyped : public PanelsFixture {
 protected:
  // Walks every box in the panel table and reads its primary and secondary members from the
  // fixture's state. A box without an accessor is skipped, so only members the table names are
  // checked. It returns false at the first NaN or infinity found.
  bool everyInputFinite() const {
    for (const BoxSpec& b : panelBoxes()) {
      if (b.primary && !std::isfinite(b.primary.get(state))) return false;
      if (b.secondary && !std::isfinite(b.secondary.get(state))) return false;
    }
    return true;
  }
};

// For each option, each box is reset, then each text is typed into it. After every text, each
// stored member must stay finite, and a linked partner must show only digits, minus signs and
// commas.
TEST_F(HalfTyped, NoTextBreaksABoxOrLeaksANonNumber) {
  const char* texts[] = {"",  "-", "+", "12,", ",5", ".", ",", "abc", "1e5", "--3", "1,2,3",
                         " 4", "99999999", "-9999999", "0x10", "∞", "nan", "inf"};
  for (const char* option : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"}) {
    form.setChecked(option, true);
    for (const BoxSpec& b : panelBoxes()) {
      for (const char* t : texts) {
        SCOPED_TRACE(std::string(option) + " " + b.name + " <- '" + t + "'");
        // Resetting to "7" before each text means every text is typed over the same valid number,
        // not over whatever the previous text left behind.
        form.setText(b.name, "7");
        type(b.name, t);
        ASSERT_TRUE(everyInputFinite());
        if (*b.partner) {
          const std::string& shown = form.text(b.partner);
          EXPECT_EQ(shown.find_first_not_of("-0123456789,"), std::string::npos) << shown;
        }
      }
    }
    // Texts typed above may spell them; what the program wrote must not.
    for (const BoxSpec& b : panelBoxes()) form.setText(b.name, "");
    const std::string shown = allTexts();
    EXPECT_EQ(shown.find("nan"), std::string::npos) << option;
    EXPECT_EQ(shown.find("inf"), std::string::npos) << option;
  }
}

// A half-typed text is read as its longest leading number, with a comma as the decimal mark, and
// as 0 when nothing can be read. For example, "-,5" gives -0.5 and "12abc" gives 12. The
// circumference follows as the read value times state.pi.
TEST_F(HalfTyped, LeadingNumberOfAHalfTypedText) {
  form.setChecked("Option1", true);
  struct Case {
    const char* text;
    double read;
  } cases[] = {{"", 0}, {"-", 0}, {"12,", 12}, {",5", 0.5}, {"abc", 0}, {"12abc", 12}, {"-,5", -0.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Text set from code stores nothing, so the stored value comes only from the typed text.
    form.setText("d1", "x");
    type("d1", c.text);
    EXPECT_DOUBLE_EQ(state.branch.branchDiameter, c.read);
    EXPECT_DOUBLE_EQ(state.branch.branchCircumference, c.read * state.pi);
    form.setText("l1", "x");
    type("l1", c.text);
    // The branch length keeps one decimal. For example, ",5" reads as 0.5, then round(5) / 10
    // gives 0.5, and "12abc" gives round(120) / 10 = 12.
    EXPECT_DOUBLE_EQ(state.branch.branchLength, std::round(c.read * 10) / 10);
  }
}

}  // namespace
}  // namespace durazid::test
