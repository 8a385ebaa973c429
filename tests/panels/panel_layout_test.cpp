// The panels as the user sees them: places, captions, units, alignment, fonts, limits.

#include <map>
#include <set>

#include "panels_fixture.h"

namespace durazid::test {
namespace {

using platform::Align;
using platform::Rect;

// Checks the panels' static layout as addPanelControls and the shell rows leave it, without
// toggling anything. It covers places in twips, containers, captions, units, visibility and
// default checks, alignment, fonts, typing limits and text colours. Two tests walk every entry of
// panelBoxes(), so a box added there is held to the alignment and limit rules at once, and its
// name decides which rule applies.
class PanelLayout : public PanelsFixture {};

// All six type panels sit on one rectangle and start hidden, as do the five hole panels; koment
// shares the hole panels' rectangle and is the only one of them visible at start.
TEST_F(PanelLayout, TypeAndHolePanelsShareTheirPlacesAndStartHidden) {
  const std::pair<const char*, const char*> types[] = {
      {"Frame1", "Priključek"},      {"Frame2", "Koleno"},
      {"Frame3", "Reducirka"},       {"Frame4", "Prirezan stožec"},
      {"Frame5", "Priključek && reducirka"}, {"Frame6", "Zarezan stožec"}};
  for (const auto& [name, caption] : types) {
    EXPECT_EQ(form.spec(name).place, (Rect{7200, 0, 2295, 6135})) << name;
    EXPECT_EQ(form.text(name), caption);
    EXPECT_FALSE(form.visible(name));
  }
  for (const char* name : {"Frame11", "Frame22", "Frame44", "Frame55", "Frame66"}) {
    EXPECT_EQ(form.spec(name).place, (Rect{4920, 0, 2175, 2415})) << name;
    EXPECT_EQ(form.text(name), "Dodatne nastavitve");
    EXPECT_FALSE(form.visible(name));
  }
  EXPECT_EQ(form.spec("koment").place, (Rect{4920, 0, 2175, 2415}));
  EXPECT_TRUE(form.visible("koment"));
  EXPECT_EQ(form.text("Frame7"), "KOMENTAR");
  EXPECT_EQ(form.spec("komentar").place.width, 1815);
  EXPECT_EQ(form.spec("komentar").place.height, 915);
  EXPECT_TRUE(form.checked("pomozne2"));
  EXPECT_EQ(form.text("pomozne2"), "daljše pomožne črte");
}

// The options stand in two columns, at left 180 and 1680, stepping down by 240 from top 240; none
// is checked at start. Frame60, a frame with no caption at 1320,720, holds Check2 and Check3.
TEST_F(PanelLayout, TypeOptionsAndFrame60) {
  struct Case {
    const char* name;
    const char* caption;
    int left, top;
  } cases[] = {{"Option1", "Priključek", 180, 240},    {"Option5", "Priklj.&& reducirka", 180, 480},
               {"Option3", "Reducirka", 180, 720},     {"Option2", "Koleno", 180, 960},
               {"Option4", "Prirezan stožec", 1680, 240}, {"Option6", "Zarezan stožec", 1680, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(form.spec(c.name).container, "Frame10");
    EXPECT_EQ(form.text(c.name), c.caption);
    EXPECT_EQ(form.spec(c.name).place.left, c.left);
    EXPECT_EQ(form.spec(c.name).place.top, c.top);
    EXPECT_FALSE(form.checked(c.name));
  }
  EXPECT_EQ(form.spec("Frame60").place.left, 1320);
  EXPECT_EQ(form.spec("Frame60").place.top, 720);
  EXPECT_EQ(form.text("Frame60"), "");
  EXPECT_EQ(form.spec("Check2").container, "Frame60");
  EXPECT_EQ(form.text("Check2"), "Luknja");
  EXPECT_EQ(form.spec("Check3").container, "Frame60");
  EXPECT_EQ(form.text("Check3"), "Zavihki");
}

TEST_F(PanelLayout, BoxesAreBoldRightAlignedExceptTheSlopesAndTheSegmentCount) {
  // The gama boxes, nagib3 and segmenti2 are centred; every other panel box is right-aligned, and
  // all are bold at size 8.25 and start empty.
  const std::set<std::string> centred = {"gama1", "gama4a", "gama4b", "gama5",
                                         "gama6a", "gama6b", "nagib3", "segmenti2"};
  for (const BoxSpec& b : panelBoxes()) {
    SCOPED_TRACE(b.name);
    const auto& spec = form.spec(b.name);
    EXPECT_EQ(spec.align, centred.count(b.name) ? Align::Center : Align::Right);
    EXPECT_TRUE(spec.font.bold);
    EXPECT_EQ(spec.font.size, 8.25);
    EXPECT_EQ(spec.text, "");
  }
}

TEST_F(PanelLayout, TypingLimits) {
  const std::map<std::string, int> special = {{"zasukKolena2", 5}, {"segmenti2", 2}, {"gama2", 4},
                                              {"r_n2", 0},         {"r_s2", 0},      {"r_z2", 0},
                                              {"zasuk4", 4}};
  const std::set<std::string> circumferences = {"ooo1", "o1", "o2", "oo3", "o3", "oo4", "o4",
                                                "ooo5", "oo5", "o5", "oo6", "o6"};
  for (const BoxSpec& b : panelBoxes()) {
    const std::string n = b.name;
    const std::string panel = b.panel;
    // The special map wins first. A box in a panel with a seven-character name such as Frame11, or
    // any box named with the prefix raztegx or dx, gets 6 (rfind at position 0 is a prefix test).
    // Circumference boxes get 8 only when neither earlier rule matched, e.g. levi11 in Frame11
    // gets 6.
    int expected = 7;
    if (special.count(n)) expected = special.at(n);
    else if (panel.size() == 7 || n.rfind("raztegx", 0) == 0 || n.rfind("dx", 0) == 0) expected = 6;
    else if (circumferences.count(n)) expected = 8;
    EXPECT_EQ(form.spec(n).maxLength, expected) << n;
  }
}

TEST_F(PanelLayout, RowsCaptionsAndUnits) {
  // Each row gives the box, its exact place, and its caption and unit labels; an empty unit name,
  // as for segmenti2, skips the unit check.
  struct Case {
    const char* box;
    Rect place;
    const char* captionName;
    const char* caption;
    const char* unitName;
    const char* unit;
  } cases[] = {
      {"ooo1", {120, 600, 735, 285}, "caption_ooo1", "O:", "unit_ooo1", "mm"},
      {"ddd1", {1260, 600, 615, 285}, "caption_ddd1", "D:", "unit_ddd1", "mm"},
      {"l1", {720, 2040, 615, 285}, "caption_l1", "l:", "unit_l1", "mm"},
      {"gama1", {720, 3480, 615, 285}, "caption_gama1", "Nagib:", "unit_gama1", "o"},
      {"raztegx1", {360, 5640, 495, 285}, "Label1(1)", "obsegu:", "Label1(3)", "mm"},
      {"dx6", {1320, 5640, 495, 285}, "Label6(2)", "premeru:", "Label6(4)", "mm"},
      {"zasukKolena2", {120, 1320, 615, 285}, "caption_zasukKolena2", "Zasuk:", "unit_zasukKolena2", "o"},
      {"segmenti2", {960, 1320, 375, 285}, "caption_segmenti2", "Segm.:", "", ""},
      {"gama2", {1560, 1320, 495, 285}, "caption_gama2", "Nagib:", "unit_gama2", "o"},
      {"l2", {720, 3360, 615, 285}, "caption_l2", "l:", "unit_l2", "mm"},
      {"r_n2", {720, 3720, 615, 285}, "Label23", "R_not.:", "Label51(41)", "mm"},
      {"r_s2", {720, 4080, 615, 285}, "Label30", "R_sred.:", "Label51(42)", "mm"},
      {"r_z2", {720, 4440, 615, 285}, "Label32", "R_zun.:", "Label51(43)", "mm"},
      {"nagib3", {720, 4560, 615, 285}, "caption_nagib3", "Nagib plašča stožca:", "unit_nagib3", "o"},
      {"gama4a", {240, 2880, 615, 285}, "caption_gama4a", "Nagib zgoraj:", "unit_gama4a", "o"},
      {"zasuk4", {780, 3960, 495, 285}, "caption_zasuk4", "Zasuk zgornjega prireza:", "unit_zasuk4", "o"},
      {"o5", {120, 2040, 735, 285}, "caption_o5", "o1:", "unit_o5", "mm"},
      {"gama6b", {1320, 2880, 615, 285}, "caption_gama6b", "Nagib b:", "unit_gama6b", "o"},
      {"zamik6", {720, 3960, 615, 285}, "caption_zamik6", "Zamik med nagibom a in nagibom b:", "unit_zamik6", "mm"},
      {"raztegx11", {240, 1080, 495, 285}, "caption_raztegx11", "obsegu", "unit_raztegx11", "mm"},
      {"levi11", {240, 1920, 495, 285}, "caption_levi11", "x", "unit_levi11", "mm"},
      {"spodnji66", {1200, 1920, 495, 285}, "caption_spodnji66", "y:", "unit_spodnji66", "mm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    EXPECT_EQ(form.spec(c.box).place, c.place);
    EXPECT_EQ(form.text(c.captionName), c.caption);
    // A caption must share its box's container, so moving a box to another panel without its
    // caption fails here.
    EXPECT_EQ(form.spec(c.captionName).container, form.spec(c.box).container);
    if (*c.unitName) {
      EXPECT_EQ(form.text(c.unitName), c.unit);
      // The unit must start at or right of the box's right edge, e.g. for ooo1 at left 855 (120 +
      // 735) or beyond.
      EXPECT_GT(form.spec(c.unitName).place.left, c.place.left + c.place.width - 1);
    }
  }
  // Captions stand 240 twips above their boxes.
  EXPECT_EQ(form.spec("caption_o1").place.top, 1080);
  // raztegx1 at top 5640 has Label1(1) at 5400, and raztegx11 at 1080 has its caption at 840.
  EXPECT_EQ(form.spec("Label1(1)").place.top, 5400);
  EXPECT_EQ(form.spec("caption_raztegx11").place.top, 840);
  // In the hole panels of the two branch types "obsegu", "oz." and "premeru" form one
  // caption row above the stretch pair.
  for (const char* panel : {"Frame11", "Frame55"}) {
    SCOPED_TRACE(panel);
    const std::string stretch = panel == std::string("Frame11") ? "raztegx11" : "raztegx55";
    const std::string diameter = panel == std::string("Frame11") ? "dx11" : "dx55";
    // The or_ label must share the stretch caption's top and fit between the stretch box's right
    // edge and the diameter caption's left edge.
    const Rect oz = form.spec(std::string("or_") + panel).place;
    EXPECT_EQ(form.text(std::string("or_") + panel), "oz.");
    EXPECT_EQ(oz.top, form.spec("caption_" + stretch).place.top);
    EXPECT_GE(oz.left, form.spec(stretch).place.left + form.spec(stretch).place.width);
    EXPECT_LE(oz.left + oz.width, form.spec("caption_" + diameter).place.left);
  }
  // Each type panel n from 1 to 6 has the indexed labels Labeln(0) to Labeln(4): the heading at
  // top 5160, 240 above the 5400 caption row, then the two captions and the two mm units.
  for (int n = 1; n <= 6; ++n) {
    const std::string a = "Label" + std::to_string(n);
    EXPECT_EQ(form.text(a + "(0)"), "Razteg kvorele po");
    EXPECT_EQ(form.spec(a + "(0)").place.top, 5160);
    EXPECT_EQ(form.text(a + "(1)"), "obsegu:");
    EXPECT_EQ(form.text(a + "(2)"), "premeru:");
    EXPECT_EQ(form.text(a + "(3)"), "mm");
    EXPECT_EQ(form.text(a + "(4)"), "mm");
  }
}

// robni2, spodnja44 and Option33 start checked, one in each group; Check12 and Check52 start
// unchecked and hidden, and pomozne2 is checked but hidden even though koment is visible.
TEST_F(PanelLayout, OptionsInsideThePanels) {
  struct Case {
    const char* name;
    const char* container;
    const char* caption;
    bool checked;
    bool visible;
  } cases[] = {
      {"Check11", "Frame11", "Okvir", false, true},  {"Check12", "Frame11", "", false, false},
      {"Check51", "Frame55", "Okvir", false, true},  {"Check52", "Frame55", "", false, false},
      {"robni2", "Frame2", "robni", true, true},     {"vmesni2", "Frame2", "vmesni", false, true},
      {"zasuk2", "Frame2", "Zasuk 90°", false, true}, {"izgled2", "Frame2", "Izgled", false, true},
      {"zgornja44", "Frame44", "zgornje", false, true}, {"spodnja44", "Frame44", "spodnje", true, true},
      {"Option31", "Frame3", "o2 oz. d2", false, true}, {"Option32", "Frame3", "o1 oz. d1", false, true},
      {"Option33", "Frame3", "l", true, true},       {"pomozne2", "koment", "daljše pomožne črte", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(form.spec(c.name).container, c.container);
    EXPECT_EQ(form.text(c.name), c.caption);
    EXPECT_EQ(form.checked(c.name), c.checked);
    EXPECT_EQ(form.visible(c.name), c.visible);
  }
  // Check12 and Check52 stand where the x shift boxes are.
  EXPECT_EQ(form.spec("Check12").place.left, 240);
  // Check12 at 240,1860 lies 60 twips above levi11, which stands at 240,1920.
  EXPECT_EQ(form.spec("Check12").place.top, 1860);
  EXPECT_EQ(form.text("Label39"), "Izberi eno od spodnjih možnostih!");
  EXPECT_EQ(form.text("Label74"), "Višina kvorele na konceh in na sredini:");
  // foreColor is optional, so the expected blue is wrapped, which also fails a control that has no
  // fore colour set.
  for (const char* blue : {"komentar", "Label74", "ll1", "ll2", "p21", "p22", "p41", "p42", "p61",
                           "p62", "p63", "dr_n2", "dr_s2", "dr_z2"})
    EXPECT_EQ(form.spec(blue).foreColor, std::optional<platform::Rgb>(0x0000FF)) << blue;
}

}  // namespace
}  // namespace durazid::test
