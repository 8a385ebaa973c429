// The reducer and the two cones as the user meets them in the main window: what the
// preview draws, which captions are on show after switching types and hole mode, and
// what the settings file keeps after a development.

#include <cstring>
#include <map>

#include "main_window_fixture.h"
#include "model/settings_file.h"

namespace durazid::test {
using platform::Input;

namespace {

constexpr int kPatternColor = 9;
// Two dashed lines of 30 segments each show segments 0, 1, 3, ... 29: 16 apiece.
constexpr int kMarkSegments = 2 * 16;

class ConeTypesWindow : public MainWindowTest {
 protected:
  void choose(const char* option) {
    form().userToggle(option, Input::Mouse);  // switches and develops
    ASSERT_TRUE(form().checked(option));
    ASSERT_EQ(st().flags.parametersStale, 0);
  }
  void refresh() {
    form().userPress("osvezi");
    ASSERT_FALSE(window->busy());
    ASSERT_EQ(st().flags.parametersStale, 0);
  }
  void setHole(bool on) {
    if (form().checked("Check2") != on) form().userToggle("Check2", Input::Mouse);
    ASSERT_EQ(form().checked("Check2"), on);
    ASSERT_EQ(st().flags.parametersStale, 0);
  }
  int patternLines() const {
    int n = 0;
    for (const platform::DrawItem& item : window->preview().items())
      if (item.kind == platform::DrawItem::Kind::Line && item.color == kPatternColor) ++n;
    return n;
  }
  // The outline's own segments (the nine polylines) and the calibration marks' strokes.
  int outlineSegments() const {
    PatternOutline o{};
    int n = window->settings().options.calibrationMarks ? 8 : 0;
    for (const PolylineRef& p : drawnPolylines(o)) n += p.count - 1;
    return n;
  }
  bool startsWith(const std::string& name, const std::string& head) {
    return form().text(name).rfind(head, 0) == 0;
  }
};

struct MarkCase {
  const char* name;
  const char* option;
  bool hole;
  const char* rotation;  // typed into zasuk4 first (nullptr: left as it is)
  bool marks;
};

class MarkLinesInTheWindow : public ConeTypesWindow,
                             public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkLinesInTheWindow, AreDrawnDashedExactlyWhenTheRuleHolds) {
  const MarkCase& c = GetParam();
  startAndDevelop();
  choose(c.option);
  if (c.rotation) {
    form().userEdit("zasuk4", c.rotation);
    refresh();
  }
  setHole(c.hole);
  EXPECT_EQ(patternLines() - outlineSegments(), c.marks ? kMarkSegments : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Types, MarkLinesInTheWindow,
    ::testing::Values(MarkCase{"Reducer", "Option3", false, nullptr, false},
                      MarkCase{"TruncatedConeStraight", "Option4", false, "0", false},
                      MarkCase{"TruncatedConeTurned", "Option4", false, "90", true},
                      MarkCase{"TruncatedConeTurnedNegative", "Option4", false, "-15", true},
                      // 0,4 rounds to 0: the cut is not turned after all.
                      MarkCase{"TruncatedConeAlmostTurned", "Option4", false, "0,4", false},
                      MarkCase{"TruncatedConeTurnedHole", "Option4", true, "90", false},
                      MarkCase{"NotchedCone", "Option6", false, nullptr, true},
                      MarkCase{"NotchedConeHole", "Option6", true, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConeTypesWindow, TurningTheTopCutBackToZeroRemovesTheMarkLines) {
  startAndDevelop();
  choose("Option4");
  form().userEdit("zasuk4", "30");
  refresh();
  ASSERT_EQ(patternLines() - outlineSegments(), kMarkSegments);
  form().userEdit("zasuk4", "360");  // comes back as 0
  refresh();
  EXPECT_EQ(form().text("zasuk4"), "0");
  EXPECT_EQ(patternLines() - outlineSegments(), 0);
}

// After every step, the captions on show belong to the type and the mode on show.
TEST_F(ConeTypesWindow, SwitchingTypesAndHoleModeLeavesNoCaptionOfAnother) {
  startAndDevelop();
  const std::string heights = "Višina kvorele na konceh in na sredini:";

  choose("Option3");
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_EQ(form().text("Label74"), heights);
  EXPECT_TRUE(startsWith("ll1", "l1=l2= ")) << form().text("ll1");
  EXPECT_EQ(form().text("ll2"), "");
  EXPECT_TRUE(startsWith("komentar", "Nagib plašča stožca = ")) << form().text("komentar");

  choose("Option4");
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_FALSE(form().visible("Frame44"));
  EXPECT_EQ(form().text("Label74"), heights);
  EXPECT_TRUE(startsWith("ll1", "l1= ")) << form().text("ll1");
  EXPECT_NE(form().text("ll1").find("  :  "), std::string::npos) << form().text("ll1");
  EXPECT_TRUE(startsWith("ll2", "l2= ")) << form().text("ll2");
  EXPECT_TRUE(startsWith("komentar", "Nagib stranice stožca = +/- ")) << form().text("komentar");

  setHole(true);
  EXPECT_FALSE(form().visible("koment"));
  EXPECT_TRUE(form().visible("Frame44"));
  EXPECT_TRUE(startsWith("p41", "p1= ")) << form().text("p41");
  EXPECT_TRUE(startsWith("p42", "p2= ")) << form().text("p42");

  // From the cone's hole straight to the notched cone: its pattern, with koment.
  choose("Option6");
  EXPECT_FALSE(form().checked("Check2"));
  EXPECT_FALSE(form().visible("Frame44"));
  EXPECT_FALSE(form().visible("Frame66"));
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_EQ(form().text("Label74"), heights);
  EXPECT_TRUE(startsWith("ll1", "l1= ")) << form().text("ll1");
  EXPECT_TRUE(startsWith("ll2", "l2= ")) << form().text("ll2");
  EXPECT_TRUE(startsWith("komentar", "Nagib stranice stožca = +/- ")) << form().text("komentar");

  setHole(true);
  EXPECT_TRUE(form().visible("Frame66"));
  EXPECT_FALSE(form().visible("koment"));
  EXPECT_TRUE(startsWith("p61", "navpični= ")) << form().text("p61");
  EXPECT_TRUE(startsWith("p62", "vodoravni= ")) << form().text("p62");
  EXPECT_TRUE(startsWith("p63", "zarezni= ")) << form().text("p63");

  // Back to the reducer: its own comment and heights, no hole panel.
  choose("Option3");
  EXPECT_FALSE(form().checked("Check2"));
  EXPECT_FALSE(form().visible("Frame66"));
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_TRUE(startsWith("ll1", "l1=l2= ")) << form().text("ll1");
  EXPECT_EQ(form().text("ll2"), "");
  EXPECT_TRUE(startsWith("komentar", "Nagib plašča stožca = ")) << form().text("komentar");

  // And the truncated cone's pattern again after its hole: the heights come back.
  choose("Option4");
  setHole(true);
  setHole(false);
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_FALSE(form().visible("Frame44"));
  EXPECT_NE(form().text("ll1").find("  :  "), std::string::npos) << form().text("ll1");
  EXPECT_TRUE(startsWith("ll2", "l2= ")) << form().text("ll2");
}

// Clamped inputs are written back, saved as shown and shown again at the next start;
// a development from them shows the same values again.
TEST_F(ConeTypesWindow, ClampedValuesOfEachTypeRoundTripThroughTheSettingsFile) {
  struct Case {
    const char* option;
    std::vector<std::pair<const char*, const char*>> typed;
    std::vector<const char*> boxes;
  };
  const std::vector<Case> cases = {
      {"Option3",
       {{"d3", "2000"}, {"dd3", "-5"}, {"l3", "0,5"}, {"raztegx3", "150"}},
       {"o3", "d3", "oo3", "dd3", "l3", "raztegx3", "dx3", "nagib3"}},
      {"Option4",
       {{"dd4", "2000"},
        {"o4", "0"},
        {"l4", "20"},
        {"d4", "100"},
        {"dd4", "50"},
        {"gama4a", "60"},
        {"gama4b", "60"},  // -60 would meet the top cut, held at its limit likewise
        {"zasuk4", "2,5"},
        {"raztegx4", "-150"},
        {"levi44", "150"},
        {"spodnji44", "-3"}},
       {"o4", "d4", "oo4", "dd4", "l4", "gama4a", "gama4b", "zasuk4", "raztegx4", "dx4", "levi44",
        "spodnji44"}},
      {"Option6",
       {{"zamik6", "60"},
        {"gama6a", "85"},
        {"gama6b", "-85"},
        {"l6", "6000"},
        {"raztegx6", "150"},
        {"levi66", "-3"},
        {"spodnji66", "150"}},
       {"o6", "d6", "oo6", "dd6", "l6", "zamik6", "gama6a", "gama6b", "raztegx6", "dx6", "levi66",
        "spodnji66"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    fs::remove(settingsFile());
    startAndDevelop();
    choose(c.option);
    for (const auto& [box, text] : c.typed) form().userEdit(box, text);
    refresh();
    std::map<std::string, std::string> shown;
    for (const char* box : c.boxes) shown[box] = form().text(box);
    form().userPress("Izhod");
    ASSERT_TRUE(decodeSettings(readFile(settingsFile())));

    start();
    ASSERT_TRUE(form().checked(c.option));
    for (const char* box : c.boxes) {
      // nagib3 is derived, and start-up shows the rotation with one decimal like any value.
      if (std::strcmp(box, "nagib3") == 0 || std::strcmp(box, "zasuk4") == 0) continue;
      EXPECT_EQ(form().text(box), shown[box]) << box << " at start";
    }
    for (int i = 0; i < 4; ++i) timer.tick();
    ASSERT_EQ(st().flags.parametersStale, 0);
    for (const char* box : c.boxes) EXPECT_EQ(form().text(box), shown[box]) << box << " developed";
    form().userPress("Izhod");
  }
}

}  // namespace
}  // namespace durazid::test

namespace durazid::test {
namespace {

struct DataCase {
  const char* name;
  const char* option;
  bool hole;
  bool circumferences;
  // The block's lines after its title, each a label, a box name and a unit ("" box: the
  // line has no box; nullptr label: an empty line).
  std::vector<std::vector<const char*>> lines;
};

class DataBlockOfTheWindow : public ConeTypesWindow,
                             public ::testing::WithParamInterface<DataCase> {};

TEST_P(DataBlockOfTheWindow, PrintsTheTypesBoxesAsTheyAreShown) {
  const DataCase& c = GetParam();
  startAndDevelop();
  choose(c.option);
  if (form().usable("zasuk4")) form().userEdit("zasuk4", "15");  // its own format: whole degrees
  refresh();
  setHole(c.hole);
  window->settings().options.dataAsCircumferences = c.circumferences;
  form().userPress("Natisni");
  ASSERT_FALSE(window->busy());

  std::vector<std::string> printed;
  for (const RecordedPage& page : printer.pages())
    for (const PrintOp& op : page.texts()) printed.push_back(op.text);
  std::vector<std::string> expected;
  for (const auto& line : c.lines) {
    std::string text;
    for (std::size_t i = 0; line[0] && i + 2 < line.size(); i += 3)
      text += std::string(line[i]) + (*line[i + 1] ? form().text(line[i + 1]) : "") + line[i + 2];
    expected.push_back(text);
  }
  ASSERT_GE(printed.size(), expected.size() + 1);
  // The sheet numbers are not printed; the block's title comes first.
  const auto title = std::find_if(printed.begin(), printed.end(), [](const std::string& t) {
    return t == "REDUCIRKA" || t == "PRIREZAN STOŽEC" || t == "ZAREZAN STOŽEC";
  });
  ASSERT_NE(title, printed.end());
  std::vector<std::string> block(title + 1, printed.end());
  // Empty lines may be issued as no text at all; compare the lines that carry text.
  std::vector<std::string> wanted;
  for (const std::string& t : expected)
    if (!t.empty()) wanted.push_back(t);
  block.erase(std::remove(block.begin(), block.end(), std::string()), block.end());
  EXPECT_EQ(block, wanted);
}

using V = std::vector<std::vector<const char*>>;
INSTANTIATE_TEST_SUITE_P(
    Types, DataBlockOfTheWindow,
    ::testing::Values(
        DataCase{"ReducerDiameters", "Option3", false, false,
                 V{{"d2= ", "dd3", " mm"}, {"d1= ", "d3", " mm"}, {"l= ", "l3", " mm"}, {nullptr},
                   {"Razteg d= ", "dx3", " mm"}}},
        DataCase{"ReducerCircumferences", "Option3", false, true,
                 V{{"o2= ", "oo3", " mm"}, {"o1= ", "o3", " mm"}, {"l= ", "l3", " mm"}, {nullptr},
                   {"Razteg o= ", "raztegx3", " mm"}}},
        DataCase{"TruncatedConeDiameters", "Option4", false, false,
                 V{{"d2= ", "dd4", " mm"},
                   {"d1= ", "d4", " mm"},
                   {"l= ", "l4", " mm"},
                   {"Nagib_zg= ", "gama4a", "°", "  Nagib_sp= ", "gama4b", "°"},
                   {"Zasuk med zg. in sp. prirezom= ", "zasuk4", "°"},
                   {"Razteg d= ", "dx4", " mm"}}},
        DataCase{"TruncatedConeHoleCircumferences", "Option4", true, true,
                 V{{"o2= ", "oo4", " mm"},
                   {"o1= ", "o4", " mm"},
                   {"l= ", "l4", " mm"},
                   {"Nagib_zg= ", "gama4a", "°", "  Nagib_sp= ", "gama4b", "°"},
                   {"Zasuk med zg. in sp. prirezom= ", "zasuk4", "°"},
                   {nullptr}}},
        DataCase{"NotchedConeCircumferences", "Option6", false, true,
                 V{{"o2= ", "oo6", " mm"},
                   {"o1= ", "o6", " mm"},
                   {"l= ", "l6", " mm"},
                   {"Zamik= ", "zamik6", " mm"},
                   {"Nagib= ", "gama6a", "°", " / ", "gama6b", "°"},
                   {nullptr},
                   {"Razteg o= ", "raztegx6", " mm"}}},
        DataCase{"NotchedConeHoleDiameters", "Option6", true, false,
                 V{{"d2= ", "dd6", " mm"},
                   {"d1= ", "d6", " mm"},
                   {"l= ", "l6", " mm"},
                   {"Zamik= ", "zamik6", " mm"},
                   {"Nagib= ", "gama6a", "°", " / ", "gama6b", "°"},
                   {nullptr},
                   {nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace durazid::test
