// The printed DATA block: which lines, in which font, where on which sheet.

#include <gtest/gtest.h>

#include "output/print_fixture.h"

namespace durazid::test {
namespace {

// Every box holds its own name, so a line shows which box it printed.
std::map<std::string, std::string> namedBoxes(const std::string& key) {
  // Each box of the type gets its own name as its text, so an expected line such as "D= ddd1 mm"
  // shows that box ddd1 fed it.
  std::map<std::string, std::string> texts;
  for (const auto& n : dataBlockBoxNames(key)) texts[n] = n;
  return texts;
}

// Gives the page's texts in the order they were printed, without position or font.
std::vector<std::string> printedTexts(const RecordedPage& page) {
  std::vector<std::string> out;
  for (const auto& t : page.texts()) out.push_back(t.text);
  return out;
}

// One pattern type plus the two switches that change its lines: circumferences swaps the d lines
// for o lines, and hole changes the stretch line, e.g. for prikljucek from "Razteg d= dx1 mm" to
// "Razteg D= dx11 mm".
struct BlockCase {
  const char* key;
  bool circumferences;
  bool hole;
  std::vector<std::string> lines;  // title first
};

class DataBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(DataBlock, PrintsTheTypesLinesWithRawBoxTexts) {
  const BlockCase& c = GetParam();
  PrintFixture f(1, 1, 1);
  f.settings.patternTypeKey = c.key;
  f.settings.options.dataAsCircumferences = c.circumferences;
  f.facts.holeMode = c.hole;
  f.facts.boxTexts = namedBoxes(c.key);
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  const auto texts = f.printer.pages()[0].texts();
  // The texts are compared whole, trailing blanks and empty lines included, as "Zamik= zamik1 mm
  // " and the empty lines in the cases show.
  EXPECT_EQ(printedTexts(f.printer.pages()[0]), c.lines);
  ASSERT_EQ(texts.size(), c.lines.size());
  // Title bold, the rest regular; every line, an empty one too, one line height lower.
  const double x0 = texts[0].x1, y0 = texts[0].y1;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(texts[i].font.name, "arial CE");
    EXPECT_EQ(texts[i].font.size, 12);
    EXPECT_EQ(texts[i].font.bold, i == 0) << i;
    EXPECT_DOUBLE_EQ(texts[i].x1, x0);
    // The line pitch is 12 * 23 = 276 twips, so the seventh line starts 6 * 276 = 1656 below the
    // title.
    EXPECT_DOUBLE_EQ(texts[i].y1, y0 + static_cast<double>(i) * 12 * 23) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, DataBlock,
    ::testing::Values(
        BlockCase{"prikljucek", false, true,
                  {"PRIKLJUČEK", "D= ddd1 mm", "d= d1 mm", "l= l1 mm", "Zamik= zamik1 mm  ",
                   "Nagib= gama1°", "", "Razteg D= dx11 mm"}},
        BlockCase{"prikljucek", false, false,
                  {"PRIKLJUČEK", "D= ddd1 mm", "d= d1 mm", "l= l1 mm", "Zamik= zamik1 mm  ",
                   "Nagib= gama1°", "", "Razteg d= dx1 mm"}},
        BlockCase{"prikljucek", true, false,
                  {"PRIKLJUČEK", "O= ooo1 mm", "o= o1 mm", "l= l1 mm", "Zamik= zamik1 mm  ",
                   "Nagib= gama1°", "", "Razteg o= raztegx1 mm"}},
        BlockCase{"prikljucek", true, true,
                  {"PRIKLJUČEK", "O= ooo1 mm", "o= o1 mm", "l= l1 mm", "Zamik= zamik1 mm  ",
                   "Nagib= gama1°", "", "Razteg O= raztegx11 mm"}},
        BlockCase{"koleno", true, true,
                  {"KOLENO", "o= o2 mm", "l= l2 mm", "Nagib= gama2°", "", "Razteg kvorele= raztegx2 mm"}},
        BlockCase{"koleno", false, false,
                  {"KOLENO", "d= d2 mm", "l= l2 mm", "Nagib= gama2°", "", "Razteg d= dx2 mm"}},
        BlockCase{"reducirka", true, true,
                  {"REDUCIRKA", "o2= oo3 mm", "o1= o3 mm", "l= l3 mm", "", "Razteg o= raztegx3 mm"}},
        BlockCase{"reducirka", false, false,
                  {"REDUCIRKA", "d2= dd3 mm", "d1= d3 mm", "l= l3 mm", "", "Razteg d= dx3 mm"}},
        BlockCase{"prirezanStozec", false, false,
                  {"PRIREZAN STOŽEC", "d2= dd4 mm", "d1= d4 mm", "l= l4 mm",
                   "Nagib_zg= gama4a°  Nagib_sp= gama4b°", "Zasuk med zg. in sp. prirezom= zasuk4°",
                   "Razteg d= dx4 mm"}},
        BlockCase{"prirezanStozec", true, true,
                  {"PRIREZAN STOŽEC", "o2= oo4 mm", "o1= o4 mm", "l= l4 mm",
                   "Nagib_zg= gama4a°  Nagib_sp= gama4b°", "Zasuk med zg. in sp. prirezom= zasuk4°", ""}},
        BlockCase{"zarezanStozec", true, false,
                  {"ZAREZAN STOŽEC", "o2= oo6 mm", "o1= o6 mm", "l= l6 mm", "Zamik= zamik6 mm",
                   "Nagib= gama6a° / gama6b°", "", "Razteg o= raztegx6 mm"}},
        BlockCase{"zarezanStozec", false, true,
                  {"ZAREZAN STOŽEC", "d2= dd6 mm", "d1= d6 mm", "l= l6 mm", "Zamik= zamik6 mm",
                   "Nagib= gama6a° / gama6b°", "", ""}},
        BlockCase{"prikljucekReducirka", false, true,
                  {"PRIKLJUČEK & REDUCIRKA", "D= ddd5 mm", "d2= dd5 mm", "d1= d5 mm", "l= l5 mm",
                   "Nagib= gama5°", "", "Razteg D= dx55 mm"}},
        BlockCase{"prikljucekReducirka", true, false,
                  {"PRIKLJUČEK & REDUCIRKA", "O= ooo5 mm", "o2= oo5 mm", "o1= o5 mm", "l= l5 mm",
                   "Nagib= gama5°", "", "Razteg o= raztegx5 mm"}}));

TEST(DataBlockText, KeepsTheUsersOwnDigitsAndEmptyBoxes) {
  PrintFixture f(1, 1, 1);
  f.settings.patternTypeKey = "prikljucek";
  // Only two boxes are set. Their texts print as typed, comma and minus included, while a box with
  // no entry leaves its value empty and the block keeps all 8 lines.
  f.facts.boxTexts = {{"zamik1", "12,5"}, {"gama1", "-7.25"}};
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  const auto lines = printedTexts(f.printer.pages()[0]);
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "D=  mm");
  EXPECT_EQ(lines[4], "Zamik= 12,5 mm  ");
  EXPECT_EQ(lines[5], "Nagib= -7.25°");
}

TEST(DataBlockText, AnUnknownTypePrintsNothingButSetsTheFont) {
  PrintFixture f(1, 1, 1);
  f.settings.patternTypeKey = "cevni lok";
  f.settings.options.sheetEdges = SheetMarks::All;
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  EXPECT_TRUE(f.printer.pages()[0].texts().empty());
  // The bold 12-point title font is set even when no line is printed, so it is the printer's
  // current font afterwards.
  EXPECT_EQ(f.printer.font(), (platform::Font{"arial CE", 12, true}));
}

struct PlaceCase {
  const char* name;
  int orientation;
  double marginLeft, marginRight, marginTop;
  double x0, y0;  // first line's top-left on paper
};

class DataBlockPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(DataBlockPlace, StartsAtTheBoxCornerShiftedByTheMargins) {
  const PlaceCase& c = GetParam();
  PrintFixture f(1, 1, c.orientation);
  f.settings.print.marginLeft = c.marginLeft;
  f.settings.print.marginRight = c.marginRight;
  f.settings.print.marginTop = c.marginTop;
  f.settings.print.marginBottom = 0;
  f.settings.patternTypeKey = "koleno";
  const DataBoxPosition placed = f.dataBox;
  // Two jobs in a row must put the block in the same place; a job that moved dataBox while placing
  // the block would shift the second one.
  for (int job = 0; job < 2; ++job) {
    f.print();
    ASSERT_EQ(f.printer.pages().size(), 1u);
    const auto texts = f.printer.pages()[0].texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NEAR(texts[0].x1, c.x0, 1e-9) << "job " << job;
    EXPECT_NEAR(texts[0].y1, c.y0, 1e-9) << "job " << job;
  }
  // The stored box position is unchanged after both jobs.
  EXPECT_EQ(f.dataBox.x, placed.x);
  EXPECT_EQ(f.dataBox.y, placed.y);
}

// The box in its default place sits on the grid's bottom edge: its top is 2300 twips
// above the sheet's bottom (sheet height 15000).
INSTANTIATE_TEST_SUITE_P(
    Margins, DataBlockPlace,
    ::testing::Values(PlaceCase{"portrait", 1, 28.35, 28.35, 0, 28.35, 12700},
                      PlaceCase{"landscape", 2, 0, 28.35, 0, 0, 12728.35},
                      PlaceCase{"landscapeTopAcross", 2, 500, 28.35, 40, 40, 12728.35}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataBlockSheet, OnlyTheSheetThatHoldsTheBoxPrintsIt) {
  PrintFixture f(1, 2, 1);
  f.settings.patternTypeKey = "reducirka";
  f.settings.options.sheetEdges = SheetMarks::All;
  f.dataBox.x = 10000 + 1650;  // on sheet 2
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 2u);
  EXPECT_TRUE(f.printer.pages()[0].texts().empty());
  const auto texts = f.printer.pages()[1].texts();
  ASSERT_FALSE(texts.empty());
  // On sheet 2 the box's local x is 1650, which, as for the default box, puts the first line at
  // the left margin.
  EXPECT_DOUBLE_EQ(texts[0].x1, f.mx());
}

TEST(DataBlockSheet, AWideBlockIsShiftedBackOntoTheSheet) {
  PrintFixture f(1, 1, 1);
  f.settings.patternTypeKey = "prirezanStozec";
  f.facts.boxTexts = {{"zasuk4", "180,0"}, {"gama4a", "45,0"}, {"gama4b", "30,0"}};
  // With the box at x 8350, the block would start at 8350 - 1650 = 6700, leaving 3300 to the right
  // edge. The test expects it moved left until the widest line, measured with the recorder's text
  // model, ends on the sheet's edge.
  f.dataBox = {10000 - 1650, f.layout.layoutBottomY - 1150};  // flush with the right edge
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  double right = 0;
  for (const auto& t : f.printer.pages()[0].texts())
    right = std::max(right, t.x1 + RecordingPrinter::modelTextWidth(t.font, t.text));
  EXPECT_NEAR(right, f.mx() + 10000, 1e-9) << "the widest line ends on the sheet's edge";
}

TEST(DataBlockSheet, ABlockRunningPastTheBottomIsLifted) {
  PrintFixture f(1, 1, 1);
  f.settings.patternTypeKey = "prirezanStozec";  // 7 lines of 276 twips
  // The box sits 1050 lower than its default, so the top is only 1250 above the sheet's bottom,
  // less than the 7 * 276 = 1932 the block needs; the job must lift it until the last line ends on
  // the bottom edge.
  f.dataBox = {1650, f.layout.layoutBottomY - 100};
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u);
  const auto texts = f.printer.pages()[0].texts();
  ASSERT_EQ(texts.size(), 7u);
  EXPECT_NEAR(texts.back().y1 + 276, f.my() + 15000, 1e-9);
}

}  // namespace
}  // namespace durazid::test
