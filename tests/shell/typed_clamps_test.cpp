// Hostile texts typed into the boxes of each developed type: after Enter every box
// shows the value its build clamped the input to.

#include <string>
#include <utility>
#include <vector>

#include "main_window_fixture.h"

namespace durazid::test {
using platform::Input;

namespace {

using Texts = std::vector<std::pair<const char*, std::string>>;

// One hostile input and its expected outcome. The setup texts are typed and committed with Enter
// first, so the case's own box starts from a known, valid state. Only then is the box given the
// typed text.
struct ClampCase {
  const char* type;  // option button of the type
  // When true, the test toggles "Check2" before typing the setup. This is how the hole cases reach
  // boxes such as levi22 and spodnji44.
  bool hole;         // "Luknja"
  // Typed in order. A box named twice ends with its last text.
  Texts setup;       // typical values typed first
  // The box whose whole text is replaced by typed before the second Enter.
  const char* box;
  // Kept as std::string, not const char*, so it can hold k400Digits.
  std::string typed;
  // Pairs of box name and exact display text, with a decimal comma and one decimal for lengths and
  // angles. The clamped box and the boxes derived from it are listed together, so both sides of
  // each conversion are checked.
  Texts shown;  // box texts after Enter
};

// 400 nines, a value near 10^400. That is far beyond the largest finite double (about 1.8·10^308),
// so it tests overflow on top of the range clamps. Every expectation for it is the upper limit of
// the box.
const std::string k400Digits(400, '9');

// Typical inputs of each type, typed before the case's own box.
const Texts kElbow = {{"o2", "314,2"}, {"segmenti2", "3"}, {"zasukKolena2", "0"},
                      {"l2", "100"},   {"raztegx2", "0"}};
// Here and below, each type's setup is a table for that type's own boxes, named by their suffix
// digit.
const Texts kReducer = {{"dd3", "100"}, {"d3", "200"}, {"l3", "100"}, {"raztegx3", "0"}};
// With these values, the existing limits give 45° for gama4a and gama4b: atn(100/100).
const Texts kTruncatedCone = {{"dd4", "100"},  {"d4", "200"},    {"l4", "100"},    {"gama4a", "20"},
                              {"gama4b", "0"}, {"zasuk4", "0"}, {"raztegx4", "0"}};
// dd6 is not set here; notchedTop100 adds it for the zamik6 cases.
const Texts kNotchedCone = {{"o6", "200"},    {"oo6", "300"},    {"l6", "100"},     {"zamik6", "0"},
                            {"gama6a", "30"}, {"gama6b", "-30"}, {"raztegx6", "0"}};

// base is taken by value and returned, so the shared tables stay untouched. The extra entries go
// after the base ones, so their texts are typed last and win. For example, twoSegments types
// segmenti2 "3" and then "2", leaving 2.
Texts with(Texts base, const Texts& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

// Built fresh on each call. The test calls it once and walks every case in order.
std::vector<ClampCase> clampCases() {
  // The elbow cases show γ = turn / (2·(n − 1)). With n = 2, a turn of 45 gives gama2 22,5, and
  // the γ limit of 80 caps the turn at 160. With kElbow's n = 3, gama2 30 gives a turn of 120, and
  // the turn limit of 180 caps gama2 at 45.
  const Texts twoSegments = with(kElbow, {{"segmenti2", "2"}});
  // r1 = 100, r2 = 50, l = 100: apex limit atn(l/r1) = 45°, base angle less 3 = 60.4°.
  const Texts& cone = kTruncatedCone;
  // d1 = 100, d2 = 50, l = 20: apex limit atn(20/50) = 21.8°, base angle less 3 = 35.7°.
  const Texts shortCone = with(cone, {{"d4", "100"}, {"dd4", "50"}, {"l4", "20"}});
  // d1 = 1000, d2 = 10, l = 10: a base angle of 1.2°, so no cut may slope.
  const Texts flatCone = with(cone, {{"d4", "1000"}, {"dd4", "10"}, {"l4", "10"}});
  // o1 = 200, o2 = 300, l = 100: base angle atn(2π) = 80.96°, apex drop 300.
  const Texts& notched = kNotchedCone;
  // A ridge offset of −10 changes the lower gama6a limit, from −89,0 to −88,1.
  const Texts notchedOffset = with(notched, {{"zamik6", "-10"}});
  // With a top of 100, the ridge may move 50 − 0.01 = 49.99 either way, which shows as ±50,0 with
  // one decimal.
  const Texts notchedTop100 = with(notched, {{"dd6", "100"}});
  // The paired boxes show d = o/π: o 3141,6 ↔ d 1000,0, and o 1,0 ↔ d 0,3. Stretch and dx show dx
  // = stretch/π: 100 ↔ 31,8, and dx −5 ↔ stretch −15,7. A rotation that leaves ±359 reads 0 rather
  // than the limit. Half rotations go to the even neighbour: 2,5 → 2, 3,5 → 4, −2,5 → −2.
  return {
      // Elbow: o in (0, 1000π], l in 1..5000, n whole in 2..25, |turn| <= 180 with
      // |γ| <= 80, stretch within ±100, hole shifts 0..100.
      {"Option2", false, kElbow, "o2", "", {{"o2", "0,0"}, {"d2", "0,0"}}},
      {"Option2", false, kElbow, "o2", "-", {{"o2", "0,0"}, {"d2", "0,0"}}},
      {"Option2", false, kElbow, "o2", "-5", {{"o2", "0,0"}, {"d2", "0,0"}}},
      {"Option2", false, kElbow, "o2", "-0", {{"o2", "0,0"}, {"d2", "0,0"}}},
      {"Option2", false, kElbow, "o2", k400Digits, {{"o2", "3141,6"}, {"d2", "1000,0"}}},
      {"Option2", false, kElbow, "o2", "1e308", {{"o2", "1,0"}, {"d2", "0,3"}}},
      {"Option2", false, kElbow, "d2", "2000", {{"o2", "3141,6"}, {"d2", "1000,0"}}},
      {"Option2", false, kElbow, "d2", ",", {{"o2", "0,0"}, {"d2", "0,0"}}},
      {"Option2", false, kElbow, "l2", "", {{"l2", "1,0"}}},
      {"Option2", false, kElbow, "l2", "0,5", {{"l2", "1,0"}}},
      {"Option2", false, kElbow, "l2", "-7", {{"l2", "1,0"}}},
      {"Option2", false, kElbow, "l2", "-0", {{"l2", "1,0"}}},
      {"Option2", false, kElbow, "l2", k400Digits, {{"l2", "5000,0"}}},
      {"Option2", false, kElbow, "l2", "250", {{"l2", "250,0"}}},
      {"Option2", false, kElbow, "segmenti2", "", {{"segmenti2", "2"}}},
      {"Option2", false, kElbow, "segmenti2", "1", {{"segmenti2", "2"}}},
      {"Option2", false, kElbow, "segmenti2", "-5", {{"segmenti2", "2"}}},
      {"Option2", false, kElbow, "segmenti2", "-", {{"segmenti2", "2"}}},
      {"Option2", false, kElbow, "segmenti2", "99", {{"segmenti2", "25"}}},
      {"Option2", false, kElbow, "segmenti2", "7", {{"segmenti2", "7"}}},
      {"Option2", false, twoSegments, "zasukKolena2", k400Digits,
       {{"zasukKolena2", "160,0"}, {"gama2", "80,0"}}},
      {"Option2", false, twoSegments, "zasukKolena2", "-99999",
       {{"zasukKolena2", "-160,0"}, {"gama2", "-80,0"}}},
      {"Option2", false, twoSegments, "zasukKolena2", "45",
       {{"zasukKolena2", "45,0"}, {"gama2", "22,5"}}},
      {"Option2", false, twoSegments, "zasukKolena2", "", {{"zasukKolena2", "0,0"}, {"gama2", "0,0"}}},
      {"Option2", false, twoSegments, "zasukKolena2", "-0", {{"zasukKolena2", "0,0"}, {"gama2", "0,0"}}},
      // γ = 80° on R = 314.2/2π: the edge segment is raised to tan 80° · R = 283.6.
      {"Option2", false, twoSegments, "zasukKolena2", "180",
       {{"zasukKolena2", "160,0"}, {"gama2", "80,0"}, {"l2", "283,6"}}},
      {"Option2", false, kElbow, "gama2", "9999", {{"zasukKolena2", "180,0"}, {"gama2", "45,0"}}},
      {"Option2", false, kElbow, "gama2", "-",
       {{"zasukKolena2", "0,0"}, {"gama2", "0,0"}, {"l2", "100,0"}}},
      {"Option2", false, kElbow, "gama2", "30", {{"zasukKolena2", "120,0"}, {"gama2", "30,0"}}},
      {"Option2", false, kElbow, "raztegx2", "999999", {{"raztegx2", "100,0"}, {"dx2", "31,8"}}},
      {"Option2", false, kElbow, "raztegx2", "-999999", {{"raztegx2", "-100,0"}, {"dx2", "-31,8"}}},
      {"Option2", false, kElbow, "raztegx2", "", {{"raztegx2", "0,0"}, {"dx2", "0,0"}}},
      {"Option2", false, kElbow, "raztegx2", "-0", {{"raztegx2", "0,0"}, {"dx2", "0,0"}}},
      {"Option2", false, kElbow, "dx2", "99", {{"raztegx2", "100,0"}, {"dx2", "31,8"}}},
      {"Option2", false, kElbow, "dx2", "-5", {{"raztegx2", "-15,7"}, {"dx2", "-5,0"}}},
      {"Option2", true, kElbow, "levi22", "-5", {{"levi22", "0,0"}}},
      {"Option2", true, kElbow, "levi22", "150", {{"levi22", "100,0"}}},
      {"Option2", true, kElbow, "levi22", "", {{"levi22", "0,0"}}},
      {"Option2", true, kElbow, "levi22", "42", {{"levi22", "42,0"}}},
      {"Option2", true, kElbow, "spodnji22", "-0", {{"spodnji22", "0,0"}}},
      {"Option2", true, kElbow, "spodnji22", k400Digits, {{"spodnji22", "100,0"}}},
      {"Option2", true, kElbow, "spodnji22", ",", {{"spodnji22", "0,0"}}},

      // Reducer: o1 and o2 in 0..1000π, l in 1..5000, stretch within ±100.
      {"Option3", false, kReducer, "oo3", k400Digits, {{"oo3", "3141,6"}, {"dd3", "1000,0"}}},
      {"Option3", false, kReducer, "oo3", "-5", {{"oo3", "0,0"}, {"dd3", "0,0"}}},
      {"Option3", false, kReducer, "oo3", "", {{"oo3", "0,0"}, {"dd3", "0,0"}}},
      {"Option3", false, kReducer, "dd3", "2000", {{"oo3", "3141,6"}, {"dd3", "1000,0"}}},
      {"Option3", false, kReducer, "o3", "-", {{"o3", "0,0"}, {"d3", "0,0"}}},
      {"Option3", false, kReducer, "o3", "99999999", {{"o3", "3141,6"}, {"d3", "1000,0"}}},
      {"Option3", false, kReducer, "d3", "2000", {{"o3", "3141,6"}, {"d3", "1000,0"}}},
      {"Option3", false, kReducer, "l3", "", {{"l3", "1,0"}}},
      {"Option3", false, kReducer, "l3", "0,5", {{"l3", "1,0"}}},
      {"Option3", false, kReducer, "l3", "-3", {{"l3", "1,0"}}},
      {"Option3", false, kReducer, "l3", "-0", {{"l3", "1,0"}}},
      {"Option3", false, kReducer, "l3", k400Digits, {{"l3", "5000,0"}}},
      {"Option3", false, kReducer, "l3", "250", {{"l3", "250,0"}}},
      {"Option3", false, kReducer, "raztegx3", "150", {{"raztegx3", "100,0"}, {"dx3", "31,8"}}},
      {"Option3", false, kReducer, "raztegx3", "-999999", {{"raztegx3", "-100,0"}, {"dx3", "-31,8"}}},
      {"Option3", false, kReducer, "raztegx3", "", {{"raztegx3", "0,0"}, {"dx3", "0,0"}}},
      {"Option3", false, kReducer, "dx3", "99", {{"raztegx3", "100,0"}, {"dx3", "31,8"}}},

      // Truncated cone: o1 above 0, o2 from 0, both to 1000π; l above 0 to 5000; slopes
      // within the apex and base-angle limits; rotation whole, within ±359; stretch
      // within ±100; hole shifts 0..100.
      {"Option4", false, cone, "oo4", k400Digits, {{"oo4", "3141,6"}, {"dd4", "1000,0"}}},
      {"Option4", false, cone, "oo4", "-5", {{"oo4", "0,0"}, {"dd4", "0,0"}}},
      {"Option4", false, cone, "dd4", "2000", {{"oo4", "3141,6"}, {"dd4", "1000,0"}}},
      {"Option4", false, cone, "o4", "", {{"o4", "0,0"}, {"d4", "0,0"}}},
      {"Option4", false, cone, "o4", "-5", {{"o4", "0,0"}, {"d4", "0,0"}}},
      {"Option4", false, cone, "d4", "2000", {{"o4", "3141,6"}, {"d4", "1000,0"}}},
      {"Option4", false, cone, "l4", "", {{"l4", "0,0"}}},
      {"Option4", false, cone, "l4", "-3", {{"l4", "0,0"}}},
      {"Option4", false, cone, "l4", "-0", {{"l4", "0,0"}}},
      {"Option4", false, cone, "l4", k400Digits, {{"l4", "5000,0"}}},
      {"Option4", false, cone, "l4", "250", {{"l4", "250,0"}}},
      {"Option4", false, cone, "gama4a", k400Digits, {{"gama4a", "45,0"}}},
      {"Option4", false, cone, "gama4a", "-9999999", {{"gama4a", "-45,0"}}},
      {"Option4", false, cone, "gama4a", "", {{"gama4a", "0,0"}}},
      {"Option4", false, cone, "gama4a", "-0", {{"gama4a", "0,0"}}},
      {"Option4", false, cone, "gama4a", "30", {{"gama4a", "30,0"}}},
      {"Option4", false, cone, "gama4b", "9999999", {{"gama4b", "45,0"}}},
      {"Option4", false, cone, "gama4b", "-50", {{"gama4b", "-45,0"}}},
      {"Option4", false, shortCone, "gama4a", "60", {{"gama4a", "21,8"}}},
      {"Option4", false, shortCone, "gama4b", "60", {{"gama4b", "21,8"}}},
      {"Option4", false, flatCone, "gama4a", "30", {{"gama4a", "0,0"}, {"gama4b", "0,0"}}},
      {"Option4", false, cone, "zasuk4", "-360", {{"zasuk4", "0"}}},
      {"Option4", false, cone, "zasuk4", "360", {{"zasuk4", "0"}}},
      {"Option4", false, cone, "zasuk4", "9999", {{"zasuk4", "0"}}},
      {"Option4", false, cone, "zasuk4", "-359", {{"zasuk4", "-359"}}},
      {"Option4", false, cone, "zasuk4", "2,5", {{"zasuk4", "2"}}},
      {"Option4", false, cone, "zasuk4", "3,5", {{"zasuk4", "4"}}},
      {"Option4", false, cone, "zasuk4", "-2,5", {{"zasuk4", "-2"}}},
      {"Option4", false, cone, "zasuk4", "", {{"zasuk4", "0"}}},
      {"Option4", false, cone, "raztegx4", "999999", {{"raztegx4", "100,0"}, {"dx4", "31,8"}}},
      {"Option4", false, cone, "raztegx4", "-150", {{"raztegx4", "-100,0"}, {"dx4", "-31,8"}}},
      {"Option4", false, cone, "dx4", "99", {{"raztegx4", "100,0"}, {"dx4", "31,8"}}},
      {"Option4", true, cone, "levi44", "-3", {{"levi44", "0,0"}}},
      {"Option4", true, cone, "levi44", "150", {{"levi44", "100,0"}}},
      {"Option4", true, cone, "spodnji44", "-3", {{"spodnji44", "0,0"}}},
      {"Option4", true, cone, "spodnji44", k400Digits, {{"spodnji44", "100,0"}}},
      {"Option4", true, cone, "spodnji44", "", {{"spodnji44", "0,0"}}},

      // Notched cone: o2 above 0, o1 from 0, both to 1000π; l in 1..5000; the ridge
      // 0.01 mm inside the top rim; slopes within ±89.99 and the cone's limits.
      {"Option6", false, notched, "oo6", "", {{"oo6", "0,0"}, {"dd6", "0,0"}}},
      {"Option6", false, notched, "oo6", "-5", {{"oo6", "0,0"}, {"dd6", "0,0"}}},
      {"Option6", false, notched, "oo6", k400Digits, {{"oo6", "3141,6"}, {"dd6", "1000,0"}}},
      {"Option6", false, notched, "dd6", "2000", {{"oo6", "3141,6"}, {"dd6", "1000,0"}}},
      {"Option6", false, notched, "o6", "-5", {{"o6", "0,0"}, {"d6", "0,0"}}},
      {"Option6", false, notched, "o6", "99999999", {{"o6", "3141,6"}, {"d6", "1000,0"}}},
      {"Option6", false, notched, "l6", "", {{"l6", "1,0"}}},
      {"Option6", false, notched, "l6", "0,5", {{"l6", "1,0"}}},
      {"Option6", false, notched, "l6", "-0", {{"l6", "1,0"}}},
      {"Option6", false, notched, "l6", k400Digits, {{"l6", "5000,0"}}},
      {"Option6", false, notchedTop100, "zamik6", "60", {{"zamik6", "50,0"}}},
      {"Option6", false, notchedTop100, "zamik6", "-60", {{"zamik6", "-50,0"}}},
      {"Option6", false, notchedTop100, "zamik6", k400Digits, {{"zamik6", "50,0"}}},
      {"Option6", false, notchedTop100, "zamik6", "", {{"zamik6", "0,0"}}},
      {"Option6", false, notched, "gama6a", "85", {{"gama6a", "79,0"}}},
      {"Option6", false, notched, "gama6a", k400Digits, {{"gama6a", "79,0"}}},
      {"Option6", false, notched, "gama6a", "-89", {{"gama6a", "-89,0"}}},
      {"Option6", false, notchedOffset, "gama6a", "-89", {{"gama6a", "-88,1"}}},
      {"Option6", false, notched, "gama6b", "-85", {{"gama6b", "-79,0"}}},
      {"Option6", false, notched, "gama6b", "-9999999", {{"gama6b", "-79,0"}}},
      {"Option6", false, notched, "gama6b", "89", {{"gama6b", "89,0"}}},
      {"Option6", false, notched, "gama6b", "9999999", {{"gama6b", "90,0"}}},
      {"Option6", false, notched, "gama6b", "", {{"gama6b", "0,0"}}},
      {"Option6", false, notched, "raztegx6", "999999", {{"raztegx6", "100,0"}, {"dx6", "31,8"}}},
      {"Option6", false, notched, "raztegx6", "-", {{"raztegx6", "0,0"}, {"dx6", "0,0"}}},
      {"Option6", true, notched, "levi66", "-3", {{"levi66", "0,0"}}},
      {"Option6", true, notched, "levi66", "150", {{"levi66", "100,0"}}},
      {"Option6", true, notched, "spodnji66", "-3", {{"spodnji66", "0,0"}}},
      {"Option6", true, notched, "spodnji66", k400Digits, {{"spodnji66", "100,0"}}},
  };
}

// Empty subclass, so the cases run under their own suite name with MainWindowTest's window and
// helpers.
class TypedClamps : public MainWindowTest {};

// One test walks the whole table, so the fixture is built once. Each case is kept apart by
// resetting the window.
TEST_F(TypedClamps, EnterShowsTheClampedValueInEveryBox) {
  // Every case gets a freshly developed window. No box text carries over from the case before.
  for (const ClampCase& c : clampCases()) {
    // The typed text is cut to 12 characters, so a k400Digits case stays readable in failure
    // messages. The type, the hole flag and the box still identify the case.
    SCOPED_TRACE(std::string(c.type) + (c.hole ? " hole " : " ") + c.box + " typed \"" +
                 c.typed.substr(0, 12) + "\"");
    // Drops the previous case's window, so its flags, outline and focus cannot affect this case.
    window.reset();
    startAndDevelop();
    // Picks the type the same way a mouse click does.
    form().userToggle(c.type, Input::Mouse);
    // The hole boxes only take part after this toggle, so it must come before the setup texts are
    // typed.
    if (c.hole) form().userToggle("Check2", Input::Mouse);
    // Each setup text replaces its box's whole text through the user path, as if typed.
    for (const auto& [box, text] : c.setup) form().userEdit(box, text);
    // Commits the setup as one valid state before the hostile input.
    form().userEnter();
    // ASSERT_EQ returns from the test body, so a setup that leaves parameters stale stops every
    // remaining case. The later expectations would be meaningless on top of a broken setup.
    ASSERT_EQ(st().flags.parametersStale, 0);
    // Replaces the target box's whole text, including with "" or a lone "-" or ",".
    form().userEdit(c.box, c.typed);
    // The clamp and the rewriting of every box are expected to happen on this Enter.
    form().userEnter();
    // Enter must finish its work, leaving the window ready for the next input.
    EXPECT_FALSE(window->busy());
    // A clamped input must still commit. On failure, the text of Label48 is added to the message.
    EXPECT_EQ(st().flags.parametersStale, 0) << form().text("Label48");
    // Overflowing or empty inputs must not leave infinite or NaN points in the outline.
    EXPECT_TRUE(st().outline.allFinite());
    // The box name is streamed in, so a failing pair names its box as well as the case trace.
    for (const auto& [box, text] : c.shown) EXPECT_EQ(form().text(box), text) << box;
  }
}

}  // namespace
}  // namespace durazid::test
