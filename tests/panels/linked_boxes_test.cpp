// Every box of the panel table: what an edit stores, which box it rewrites, and that
// texts set from code do neither.

#include <cmath>
#include <map>
#include <set>

#include "panels/branch_reducer_values.h"
#include "panels_fixture.h"

namespace durazid::test {
namespace {

using Field = double (*)(const MainState&);
// Builds a captureless lambda, which converts to a Field pointer that reads one member of one
// group of MainState. The macro is undefined right after the map.
#define FIELD(group, member) [](const MainState& s) -> double { return s.group.member; }

// The member each box feeds, written out apart from the panel table.
const std::map<std::string, Field>& storedField() {
  // The map is built once, on the first call, and kept. Box names are the keys, so a box missing
  // from it, such as dx2, stores into no member.
  static const std::map<std::string, Field> m = {
      {"ooo1", FIELD(branch, branchMainCircumference)},
      {"ddd1", FIELD(branch, branchMainDiameter)},
      {"o1", FIELD(branch, branchCircumference)},
      {"d1", FIELD(branch, branchDiameter)},
      {"l1", FIELD(branch, branchLength)},
      {"zamik1", FIELD(branch, branchOffset)},
      {"gama1", FIELD(branch, branchSlope)},
      {"raztegx1", FIELD(branch, branchStretch)},
      {"dx1", FIELD(branch, branchStretchDiameter)},
      {"raztegx11", FIELD(branch, branchHoleStretch)},
      {"dx11", FIELD(branch, branchHoleStretchDiameter)},
      {"levi11", FIELD(branch, branchHoleShiftX)},
      {"spodnji11", FIELD(branch, branchHoleShiftY)},
      {"o2", FIELD(elbow, elbowCircumference)},
      {"d2", FIELD(elbow, elbowDiameter)},
      {"l2", FIELD(elbow, elbowSegmentLength)},
      {"raztegx2", FIELD(elbow, elbowStretch)},
      {"levi22", FIELD(elbow, elbowHoleShiftX)},
      {"spodnji22", FIELD(elbow, elbowHoleShiftY)},
      {"oo3", FIELD(reducer, reducerCircumference2)},
      {"dd3", FIELD(reducer, reducerDiameter2)},
      {"o3", FIELD(reducer, reducerCircumference1)},
      {"d3", FIELD(reducer, reducerDiameter1)},
      {"oo4", FIELD(truncatedCone, truncatedConeCircumference2)},
      {"dd4", FIELD(truncatedCone, truncatedConeDiameter2)},
      {"o4", FIELD(truncatedCone, truncatedConeCircumference1)},
      {"d4", FIELD(truncatedCone, truncatedConeDiameter1)},
      {"l4", FIELD(truncatedCone, truncatedConeLength)},
      {"gama4a", FIELD(truncatedCone, truncatedConeTopSlope)},
      {"gama4b", FIELD(truncatedCone, truncatedConeBottomSlope)},
      {"zasuk4", FIELD(truncatedCone, truncatedConeTopCutRotation)},
      {"raztegx4", FIELD(truncatedCone, truncatedConeStretch)},
      {"dx4", FIELD(truncatedCone, truncatedConeStretchDiameter)},
      {"levi44", FIELD(truncatedCone, truncatedConeHoleShiftX)},
      {"spodnji44", FIELD(truncatedCone, truncatedConeHoleShiftY)},
      {"oo6", FIELD(notchedCone, notchedConeCircumference2)},
      {"dd6", FIELD(notchedCone, notchedConeDiameter2)},
      {"o6", FIELD(notchedCone, notchedConeCircumference1)},
      {"d6", FIELD(notchedCone, notchedConeDiameter1)},
      {"l6", FIELD(notchedCone, notchedConeLength)},
      {"gama6a", FIELD(notchedCone, notchedConeSlopeA)},
      {"gama6b", FIELD(notchedCone, notchedConeSlopeB)},
      {"zamik6", FIELD(notchedCone, notchedConeRidgeOffset)},
      {"raztegx6", FIELD(notchedCone, notchedConeStretch)},
      {"dx6", FIELD(notchedCone, notchedConeStretchDiameter)},
      {"levi66", FIELD(notchedCone, notchedConeHoleShiftX)},
      {"spodnji66", FIELD(notchedCone, notchedConeHoleShiftY)},
  };
  return m;
}
#undef FIELD

// The linked partner shows the value divided by pi, or multiplied by it.
bool dividesByPi(BoxFamily f) {
  // Circumference, Stretch and ShowOnlyDivide boxes write their partner divided by pi, and every
  // other linked family multiplies by pi. The table test requires each linked pair to hold one of
  // each.
  return f == BoxFamily::Circumference || f == BoxFamily::Stretch || f == BoxFamily::ShowOnlyDivide;
}
// Every family except these four has a partner box.
bool isLinked(BoxFamily f) {
  return f != BoxFamily::Value && f != BoxFamily::CommentOnly && f != BoxFamily::Solver &&
         f != BoxFamily::NoKeyUp;
}
// These families write no member when typed. ShowOnly boxes still rewrite their partner.
bool storesNothing(BoxFamily f) {
  return f == BoxFamily::ShowOnlyDivide || f == BoxFamily::ShowOnlyMultiply ||
         f == BoxFamily::CommentOnly || f == BoxFamily::Solver || f == BoxFamily::NoKeyUp;
}

// Snapshots every member that typing could touch: the mapped members in key order (sorted by box
// name), then the branch reducer's working values, then the reducer's length and slope. Because
// the order is fixed, two snapshots compare element by element.
std::vector<double> everyStoredValue(const MainState& s) {
  std::vector<double> v;
  for (const auto& [box, field] : storedField()) v.push_back(field(s));
  const auto& r = s.branchReducer;
  for (double x : {r.branchReducerMainCircumference, r.branchReducerCircumference2,
                   r.branchReducerCircumference1, r.branchReducerLength,
                   static_cast<double>(r.branchReducerSlope), r.branchReducerStretch,
                   r.branchReducerHoleStretch, r.branchReducerHoleShiftX, r.branchReducerHoleShiftY})
    v.push_back(x);
  v.push_back(s.reducer.reducerLength);
  v.push_back(s.reducer.reducerSlope);
  return v;
}

class LinkedBoxes : public PanelsFixture {};

// Each name must appear once and exist on the form as a text box in the container the table gives.
// A linked box's partner must point back to it, sit on the same panel and convert the other way
// round pi. 72 boxes in total.
TEST_F(LinkedBoxes, TableHoldsEachBoxOnceOnItsPanelWithMutualPartners) {
  std::set<std::string> names;
  for (const BoxSpec& b : panelBoxes()) {
    SCOPED_TRACE(b.name);
    EXPECT_TRUE(names.insert(b.name).second);
    ASSERT_TRUE(form.has(b.name));
    EXPECT_EQ(form.spec(b.name).container, b.panel);
    EXPECT_EQ(form.spec(b.name).kind, platform::ControlKind::TextBox);
    if (isLinked(b.family)) {
      const BoxSpec* p = findBox(b.partner);
      ASSERT_NE(p, nullptr);
      EXPECT_STREQ(p->partner, b.name);
      EXPECT_EQ(p->panel, std::string(b.panel));
      EXPECT_NE(dividesByPi(p->family), dividesByPi(b.family));
    } else {
      EXPECT_STREQ(b.partner, "");
    }
  }
  EXPECT_EQ(names.size(), 72u);
  // Every box that stores has its member written out above, and no other box has one.
  for (const BoxSpec& b : panelBoxes()) {
    // dx2 is linked but stores nothing, so it is excepted from the rule that storing families have
    // a mapped member.
    const bool stores = !storesNothing(b.family) && std::string(b.name) != "dx2";
    EXPECT_EQ(storedField().count(b.name) == 1, stores) << b.name;
  }
}

// Each box that reacts to typing starts from a fresh state and is typed "12,5". Its own text must
// stay as typed, and its partner must show one decimal: 12.5 / pi = 3.979 gives "4,0", and 12.5 *
// pi = 39.270 gives "39,3".
TEST_F(LinkedBoxes, TypingStoresTheValueAndWritesThePartnerWithOneDecimal) {
  const double pi = state.pi;
  for (const BoxSpec& b : panelBoxes()) {
    if (b.family == BoxFamily::Solver || b.family == BoxFamily::NoKeyUp ||
        b.family == BoxFamily::CommentOnly)
      continue;
    SCOPED_TRACE(b.name);
    state = MainState{};
    state.flags.startupTicks = 4;
    // The comment the box runs clamps the reducer's ends; that is not the box storing.
    if (b.comment == CommentProcedure::Reducer) panels->showReducerComment();
    if (b.comment == CommentProcedure::BranchReducer) panels->showBranchReducerComment();
    const std::vector<double> before = everyStoredValue(state);
    // A full copy of the state is kept so the branch reducer comment can be rerun on it for the
    // comparison below.
    const MainState stateBefore = state;
    // The partner is set to "old" from code, so it is visible whether the typing rewrote it.
    if (*b.partner) form.setText(b.partner, "old");

    type(b.name, "12,5");

    EXPECT_EQ(form.text(b.name), "12,5");  // the own text stays as typed
    if (*b.partner) {
      EXPECT_EQ(form.text(b.partner), dividesByPi(b.family) ? "4,0" : "39,3");
    }
    auto own = storedField().find(b.name);
    if (storesNothing(b.family)) {
      if (b.comment == CommentProcedure::BranchReducer) {
        // Only its comment stores: five working values from the boxes as they now read.
        MainState fromComment = stateBefore;
        showBranchReducerComment(form, fromComment);
        EXPECT_EQ(everyStoredValue(state), everyStoredValue(fromComment));
      } else {
        EXPECT_EQ(everyStoredValue(state), before);
      }
      continue;
    }
    // Linked boxes without a mapped member skip this check.
    if (own != storedField().end()) {
      EXPECT_DOUBLE_EQ(own->second(state), 12.5);
    }
    if (isLinked(b.family)) {
      auto linked = storedField().find(b.partner);
      // The elbow keeps its stretch only: dx2 shows the diameter value and stores none.
      if (linked != storedField().end()) {
        // The partner's member must hold the typed value converted the same way as its text, but
        // without rounding.
        EXPECT_NEAR(linked->second(state), dividesByPi(b.family) ? 12.5 / pi : 12.5 * pi, 1e-12);
      }
    }
  }
}

// Each box is preset from code with 400 nines, far more digits than a double can hold, and then
// typed a text of the same 400 characters. The length is unchanged, so the box limit does not cut
// it. Every stored value must stay finite, and the partner text must still read as a number beyond
// 1e300.
TEST_F(LinkedBoxes, NumbersBeyondADoubleStoreOnlyFiniteValues) {
  // A box that the program filled with a long number can be edited at that length.
  const std::string nines(400, '9');
  // The two texts are 399 nines ending in 8, and a minus sign followed by 398 nines ending in 8.
  for (const std::string& text : {nines.substr(1) + "8", "-" + nines.substr(2) + "8"})
    for (const BoxSpec& b : panelBoxes()) {
      if (b.family == BoxFamily::NoKeyUp) continue;
      SCOPED_TRACE(std::string(b.name) + " " + text.substr(0, 2));
      state = MainState{};
      state.flags.startupTicks = 4;
      form.setText(b.name, nines);
      type(b.name, text);
      ASSERT_EQ(form.text(b.name), text);
      for (double v : everyStoredValue(state)) EXPECT_TRUE(std::isfinite(v));
      if (*b.partner) {
        std::string partner = form.text(b.partner);
        EXPECT_GT(std::fabs(parseDecimalComma(partner)), 1e300);
      }
    }
}

// Worked conversions: "12.5" with a point reads like "12,5", and an empty o4 reads as 0. raztegx1
// 10 / pi = 3.18 gives "3,2", dx2 2 * pi = 6.28 gives "6,3", o5 300 / pi = 95.49 gives "95,5", and
// dx1 3.2 * pi = 10.05 gives "10,1".
TEST_F(LinkedBoxes, WorkedLinks) {
  struct Case {
    const char* box;
    const char* text;
    const char* partner;
    const char* partnerText;
  } cases[] = {
      {"d1", "12,5", "o1", "39,3"},  {"d1", "12.5", "o1", "39,3"},
      {"o4", "", "d4", "0,0"},       {"raztegx1", "10", "dx1", "3,2"},
      {"dx2", "2", "raztegx2", "6,3"}, {"o5", "300", "d5", "95,5"},
      {"dx1", "3,2", "raztegx1", "10,1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " <- " + c.text);
    form.setText(c.box, "x");
    type(c.box, c.text);
    EXPECT_EQ(form.text(c.partner), c.partnerText);
  }
  // The state holds each box's last typing. d1 last got "12.5", so its circumference is 12.5 pi.
  // dx1 was typed after raztegx1, so the branch stretch becomes 3.2 pi rather than 10.
  EXPECT_DOUBLE_EQ(state.branch.branchDiameter, 12.5);
  EXPECT_NEAR(state.branch.branchCircumference, 39.2699081699, 1e-9);
  EXPECT_EQ(state.truncatedCone.truncatedConeCircumference1, 0);
  EXPECT_EQ(state.truncatedCone.truncatedConeDiameter1, 0);
  EXPECT_NEAR(state.elbow.elbowStretch, 6.2831853072, 1e-9);
  EXPECT_DOUBLE_EQ(state.branch.branchStretchDiameter, 3.2);
  EXPECT_NEAR(state.branch.branchStretch, 3.2 * state.pi, 1e-12);
}

// l1 and levi11 keep one decimal, rounding halves away from zero: 7.25 gives round(72.5) / 10 =
// 7.3, and -7.25 gives -7.3. zamik1 and spodnji11 store 7.26 unrounded.
TEST_F(LinkedBoxes, LengthAndHoleShiftOfTheBranchKeepOneDecimal) {
  struct Case {
    const char* box;
    const char* text;
    double stored;
  } cases[] = {
      {"l1", "7,26", 7.3},      {"l1", "7.26", 7.3},   {"l1", "7,25", 7.3},
      {"l1", "-7,25", -7.3},    {"levi11", "7,26", 7.3}, {"zamik1", "7,26", 7.26},
      {"spodnji11", "7,26", 7.26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " <- " + c.text);
    form.setText(c.box, "");
    type(c.box, c.text);
    EXPECT_DOUBLE_EQ(storedField().at(c.box)(state), c.stored);
  }
}

// For every linked box, setting its text from code must leave its partner unchanged and every
// stored value unchanged.
TEST_F(LinkedBoxes, TextsSetFromCodeStoreNothingAndAreNeverCut) {
  for (const BoxSpec& b : panelBoxes()) {
    if (!isLinked(b.family)) continue;
    SCOPED_TRACE(b.name);
    reach(b.name);
    form.setText(b.partner, "partner");
    const std::vector<double> before = everyStoredValue(state);
    form.setText(b.name, "100");
    EXPECT_EQ(form.text(b.partner), "partner");
    EXPECT_EQ(everyStoredValue(state), before);
  }
  // Texts set from code are kept exactly, even "1000000,0" at nine characters. Typed text, by
  // contrast, is held to the limit of eight.
  form.setText("gama2", "-11,3");
  EXPECT_EQ(form.text("gama2"), "-11,3");
  form.setText("dd3", "1000000,0");
  EXPECT_EQ(form.text("dd3"), "1000000,0");
  // Typing is held to the box's limit.
  type("o1", "123456789");
  // Only the first eight typed characters are kept, and the stored circumference follows the text
  // that was kept.
  EXPECT_EQ(form.text("o1"), "12345678");
  EXPECT_DOUBLE_EQ(state.branch.branchCircumference, 12345678);
}

}  // namespace
}  // namespace durazid::test
