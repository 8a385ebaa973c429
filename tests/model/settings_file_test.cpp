/*
 * Tests the settings record and its file. decodeSettings reads a line of at least 79
 * comma-separated items into StoredSettings and refuses the whole record if any item is bad.
 * encodeSettings writes the record in a fixed form that decodes to the same state.
 * loadSettingsFile and saveSettingsFile keep podatki.DAT in a given folder: they write the default
 * line when the file is missing, copy a damaged file to podatki.DAT.bak before replacing it, write
 * through symbolic links, keep the file mode, and leave the old bytes in place when a write fails.
 * removeStaleTemporaryFiles clears abandoned files named as temporaryFileName names them, and the
 * support helpers fake full disks, write limits, ended processes and file ages.
 */
#include "model/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/file_calls.h"
#include "model/numbers.h"
#include "support/ended_process.h"
#include "support/failing_disk.h"
#include "support/file_age.h"
#include "support/injected_faults.h"

namespace durazid {
namespace {

namespace fs = std::filesystem;

// Splits on every comma with no trimming, so n commas give n+1 items and an empty line gives one
// empty item; the tests use it to count and edit record items.
std::vector<std::string> splitCommas(const std::string& line) {
  std::vector<std::string> items;
  std::string cur;
  for (char c : line) {
    if (c == ',') {
      items.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  items.push_back(cur);
  return items;
}

// Joining with the default separator and splitting again gives the same items, as long as no item
// holds a comma.
std::string join(const std::vector<std::string>& items, const std::string& sep = ",") {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += sep;
    out += items[i];
  }
  return out;
}

// The default line with item `index` replaced.
std::string defaultWith(std::initializer_list<std::pair<int, std::string>> changes) {
  // Index 0 is the key; several items can be changed in one call, and the line ends in CR LF as
  // the writer ends its records.
  auto items = splitCommas(std::string(kDefaultSettingsLine));
  for (auto& [i, text] : changes) items[static_cast<std::size_t>(i)] = text;
  return join(items) + "\r\n";
}

// ---- the default line ----

TEST(DefaultLine, HoldsTheDefaultsOfEveryField) {
  // The default line has exactly 79 items, decodes to a default-constructed StoredSettings, and
  // defaultSettings returns the same state; a few fields are also checked by value.
  EXPECT_EQ(splitCommas(std::string(kDefaultSettingsLine)).size(), 79u);
  auto s = decodeSettings(kDefaultSettingsLine);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(*s, StoredSettings{});
  EXPECT_EQ(defaultSettings(), StoredSettings{});
  EXPECT_EQ(s->patternTypeKey, "prikljucek");
  EXPECT_EQ(s->pageOrientation, 0);
  EXPECT_FLOAT_EQ(s->marginBottom, 28.35f);
  EXPECT_DOUBLE_EQ(s->notchedConeSlopeB, -30);
}

TEST(DefaultLine, ReencodesAsTheWriterWritesIt) {
  // The writer's form of the same items: a blank before each number that is not
  // negative, the reserved item 8 as 0, CR LF at the end.
  auto items = splitCommas(std::string(kDefaultSettingsLine));
  // Item 0, the key, gets no blank. The expected bytes are built by hand, so this pins the
  // writer's exact output and not only a round trip.
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (i == 8) items[i] = "0";
    if (items[i][0] != '-') items[i] = " " + items[i];
  }
  const std::string expected = join(items) + "\r\n";
  auto s = decodeSettings(kDefaultSettingsLine);
  ASSERT_TRUE(s);
  EXPECT_EQ(encodeSettings(*s), expected);
  // The writer's form, with its blanks and the reserved item 8 as 0, must decode to the same state
  // again.
  auto again = decodeSettings(expected);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *s);
}

// ---- reading rules ----

struct DecodeCase {
  const char* name;
  std::string bytes;
  bool valid;
  std::function<void(const StoredSettings&)> check;  // when valid
};

// Used for changes that must leave every field at its default, such as extra items or other line
// ends.
void sameAsDefaults(const StoredSettings& s) { EXPECT_EQ(s, StoredSettings{}); }

// Cuts the default line to `count` items or pads it with items of 7, so lengths around 79 can be
// tried; the first 79 items stay the default ones.
std::string withItems(int count) {
  auto items = splitCommas(std::string(kDefaultSettingsLine));
  while (static_cast<int>(items.size()) < count) items.push_back("7");
  items.resize(static_cast<std::size_t>(count));
  return join(items) + "\r\n";
}

// Each case names the change, gives the bytes, says whether the record must decode, and for
// accepted records checks the fields. A single refused item refuses the whole record.
std::vector<DecodeCase> decodeCases() {
  const std::string line(kDefaultSettingsLine);
  std::vector<DecodeCase> c;
  // Count of items.
  c.push_back({"78 items", withItems(78), false, nullptr});
  c.push_back({"80 items", withItems(80), true, sameAsDefaults});
  c.push_back({"85 items", withItems(85), true, sameAsDefaults});
  c.push_back({"junk after item 78", line + ",x,\x01\xff\r\ngarbage", true, sameAsDefaults});
  // An empty file or a lone line end has no items, so both are refused.
  c.push_back({"empty file", "", false, nullptr});
  c.push_back({"only a line end", "\r\n", false, nullptr});
  // An empty item is refused; it is not read as 0.
  c.push_back({"empty item", defaultWith({{20, ""}}), false, nullptr});
  // Line ends and blanks.
  c.push_back({"CR LF", line + "\r\n", true, sameAsDefaults});
  c.push_back({"LF", line + "\n", true, sameAsDefaults});
  c.push_back({"no line end", line, true, sameAsDefaults});
  {
    // A line end also separates items: only CR LF stands between items 23 and 24, and a comma
    // followed by two LFs before item 50 adds no empty item.
    auto items = splitCommas(line);
    std::string three = join({items.begin(), items.begin() + 24}) + "\r\n" +
                        join({items.begin() + 24, items.begin() + 50}) + ",\n\n" +
                        join({items.begin() + 50, items.end()}) + "\r\n";
    c.push_back({"three lines", three, true, sameAsDefaults});
    // Spaces and tabs around each item are trimmed before it is read.
    for (auto& it : items) it = "  " + it + "\t ";
    c.push_back({"blanks around items", join(items) + "\r\n", true, sameAsDefaults});
  }
  // A blank inside a number refuses the record, unlike parseDecimalComma, which skips blanks
  // between digits.
  c.push_back({"blank inside a number", defaultWith({{24, "3 00"}}), false, nullptr});
  // Number forms.
  c.push_back({".5 and -.5", defaultWith({{27, "-.5"}, {29, ".5"}, {34, "+2.25"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.branchOffset, -0.5);
                 EXPECT_DOUBLE_EQ(s.branchStretch, 0.5);
                 EXPECT_DOUBLE_EQ(s.branchHoleShiftY, 2.25);
               }});
  // Exponents in either letter case are read, which matches the "1e-05" form the writer itself
  // emits.
  c.push_back({"exponent", defaultWith({{29, "1e-05"}, {24, "1.5E+2"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.branchStretch, 1e-05);
                 EXPECT_DOUBLE_EQ(s.branchCircumference, 150);
               }});
  // A number item must be wholly a finite number: trailing text, a unit, a lone sign or point,
  // hex, inf, nan, and values beyond the double range all refuse the record.
  c.push_back({"text in a number", defaultWith({{20, "abc"}}), false, nullptr});
  c.push_back({"unit after a number", defaultWith({{26, "150mm"}}), false, nullptr});
  c.push_back({"lone sign", defaultWith({{26, "-"}}), false, nullptr});
  c.push_back({"lone point", defaultWith({{26, "."}}), false, nullptr});
  c.push_back({"hex", defaultWith({{26, "0x10"}}), false, nullptr});
  c.push_back({"inf", defaultWith({{26, "inf"}}), false, nullptr});
  c.push_back({"nan", defaultWith({{26, "nan"}}), false, nullptr});
  c.push_back({"overflow", defaultWith({{26, "1e400"}}), false, nullptr});
  // Item 43 is stored as a float, so 1e39, which is past the float range of about 3.4e38 but fits
  // a double, is refused.
  c.push_back({"beyond a single", defaultWith({{43, "1e39"}}), false, nullptr});
  // The explicit length 4 keeps the NUL and the 0 after it inside the item, which must then be
  // refused rather than read as 15.
  c.push_back({"NUL in a number", defaultWith({{26, std::string("15\0" "0", 4)}}), false, nullptr});
  // Check boxes.
  c.push_back({"check box of 2", defaultWith({{6, "2"}}), false, nullptr});
  c.push_back({"check box of -1", defaultWith({{74, "-1"}}), false, nullptr});
  c.push_back({"check box of 1.5", defaultWith({{30, "1.5"}}), false, nullptr});
  c.push_back({"check boxes set", defaultWith({{6, "1"}, {7, "1"}, {30, "0"}, {40, "0"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_TRUE(s.tabsOn);
                 EXPECT_TRUE(s.cutTurned);
                 EXPECT_FALSE(s.branchHoleFrame);
                 EXPECT_FALSE(s.elbowSideView);
               }});
  // Whole numbers of 16 bits.
  c.push_back({"item 3 of 40000", defaultWith({{3, "40000"}}), false, nullptr});
  c.push_back({"item 3 of -32769", defaultWith({{3, "-32769"}}), false, nullptr});
  c.push_back({"item 39 beyond 16 bits", defaultWith({{39, "32768"}}), false, nullptr});
  c.push_back({"item 56 beyond 16 bits", defaultWith({{56, "-40000"}}), false, nullptr});
  c.push_back({"item 4 beyond 16 bits", defaultWith({{4, "1e6"}}), false, nullptr});
  // A fraction in a whole-number item rounds half to even, so 2.5 gives 2 and 3.5 gives 4. The
  // line width is then clamped to 1 through 10, so 32767 gives 10 and 0 gives 1.
  c.push_back({"line width halves to even", defaultWith({{3, "2.5"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.lineWidthMultiple, 2); }});
  c.push_back({"line width 3.5", defaultWith({{3, "3.5"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.lineWidthMultiple, 4); }});
  c.push_back({"line width clamps", defaultWith({{3, "32767"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.lineWidthMultiple, 10); }});
  c.push_back({"line width 0", defaultWith({{3, "0"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.lineWidthMultiple, 1); }});
  // The values 0 and 1 in items 39, 56 and 4 are kept as given.
  c.push_back({"middle segment, top cut, portrait", defaultWith({{39, "0"}, {56, "1"}, {4, "1"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_EQ(s.elbowEdgeSegment, 0);
                 EXPECT_EQ(s.truncatedConeHoleUsesTopCut, 1);
                 EXPECT_EQ(s.pageOrientation, 1);
               }});
  // Conversions and clamps.
  c.push_back({"correction four decimals", defaultWith({{1, "1.23456"}, {2, "0.99995"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.printCorrectionX, 1.2346);
                 EXPECT_FLOAT_EQ(s.printCorrectionY, 1.0f);
               }});
  c.push_back({"correction out of range", defaultWith({{1, "2.5"}, {2, "0"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.printCorrectionX, 1);
                 EXPECT_FLOAT_EQ(s.printCorrectionY, 1);
               }});
  c.push_back({"correction at its ends", defaultWith({{1, "0.49996"}, {2, "2"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.printCorrectionX, 0.5);
                 EXPECT_FLOAT_EQ(s.printCorrectionY, 2);
               }});
  // Margins clamp into the range up to 2835. A left or right margin of 0 becomes 28.35, while top
  // and bottom margins of -5 become 0; above the range, 3000, 1e9, 2835.5 and 1e300 all give 2835.
  c.push_back({"margins below", defaultWith({{20, "0"}, {21, "0"}, {22, "-5"}, {23, "-5"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.marginLeft, 28.35);
                 EXPECT_DOUBLE_EQ(s.marginRight, 28.35);
                 EXPECT_DOUBLE_EQ(s.marginTop, 0);
                 EXPECT_FLOAT_EQ(s.marginBottom, 0);
               }});
  c.push_back({"margins above", defaultWith({{20, "3000"}, {21, "1e9"}, {22, "2835.5"}, {23, "1e300"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.marginLeft, 2835);
                 EXPECT_DOUBLE_EQ(s.marginRight, 2835);
                 EXPECT_DOUBLE_EQ(s.marginTop, 2835);
                 EXPECT_FLOAT_EQ(s.marginBottom, 2835);
               }});
  // Tab settings keep one decimal and clamp into 0 to 100: 7.26 gives 7.3, -1 gives 0, 150 gives
  // 100, and 0.05 gives 0.1, halves going away from zero.
  c.push_back({"tabs", defaultWith({{15, "7.26"}, {16, "-1"}, {17, "150"}, {18, "0.05"}, {19, "100"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.tabLeftSetting, 7.3);
                 EXPECT_DOUBLE_EQ(s.tabRightSetting, 0);
                 EXPECT_DOUBLE_EQ(s.tabTopSetting, 100);
                 EXPECT_DOUBLE_EQ(s.tabBottomSetting, 0.1);
                 EXPECT_DOUBLE_EQ(s.tabInnerSetting, 100);
               }});
  // Any segment count below 2, including 1.9, becomes 2; a count of 2 or more is kept unrounded,
  // so 2.6 stays 2.6.
  for (const char* n : {"1", "0", "-5", "1.9"}) {
    c.push_back({"segment count below 2", defaultWith({{38, n}}), true,
                 [](const StoredSettings& s) { EXPECT_DOUBLE_EQ(s.elbowSegmentCount, 2); }});
  }
  c.push_back({"segment count kept unrounded", defaultWith({{38, "2.6"}}), true,
               [](const StoredSettings& s) { EXPECT_DOUBLE_EQ(s.elbowSegmentCount, 2.6); }});
  // These option items turn true only for exactly 1; 0, 2 and 0.5 give false, as item 5 does for
  // 7.
  c.push_back({"options selected by 1", defaultWith({{10, "1"}, {11, "1"}, {12, "0"}, {13, "1"}, {14, "1"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_TRUE(s.sheetCornersAtJoints);
                 EXPECT_TRUE(s.sheetCornersAll);
                 EXPECT_FALSE(s.sheetEdgesAtJoints);
                 EXPECT_TRUE(s.sheetEdgesAll);
                 EXPECT_TRUE(s.dataAsCircumferences);
               }});
  c.push_back({"options not 1", defaultWith({{11, "2"}, {12, "0.5"}, {14, "0.5"}, {5, "7"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_FALSE(s.sheetCornersAll);
                 EXPECT_FALSE(s.sheetEdgesAtJoints);
                 EXPECT_FALSE(s.dataAsCircumferences);
                 EXPECT_FALSE(s.holeMode);
               }});
  // The reducer option keeps 1 or 2; any other value becomes 3.
  c.push_back({"reducer option 2", defaultWith({{47, "2"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.reducerSlopeOption, 2); }});
  c.push_back({"reducer option 1", defaultWith({{47, "1"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.reducerSlopeOption, 1); }});
  c.push_back({"reducer option other", defaultWith({{47, "7"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.reducerSlopeOption, 3); }});
  // Notched hole shifts keep one decimal, halves away from zero: 1.25 gives 1.3 and -1.25 gives
  // -1.3.
  c.push_back({"notched hole shifts one decimal", defaultWith({{66, "1.25"}, {67, "-1.25"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_DOUBLE_EQ(s.notchedConeHoleShiftX, 1.3);
                 EXPECT_FLOAT_EQ(s.notchedConeHoleShiftY, -1.3f);
               }});
  // Item 5 at 1 sets holeMode. Item 8 must still be a number, but the reserved field stays 0
  // whatever it holds.
  c.push_back({"reserved and hole mode ignored", defaultWith({{5, "1"}, {8, "12345"}}), true,
               [](const StoredSettings& s) {
                 EXPECT_TRUE(s.holeMode);
                 EXPECT_DOUBLE_EQ(s.reserved, 0);
               }});
  // The key.
  c.push_back({"key koleno", defaultWith({{0, " koleno "}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.patternTypeKey, "koleno"); }});
  c.push_back({"unknown key", defaultWith({{0, "nekaj"}}), true,
               [](const StoredSettings& s) { EXPECT_EQ(s.patternTypeKey, "nekaj"); }});
  c.push_back({"key with UTF-8", defaultWith({{0, "kol\xC4\x8D"}}), false, nullptr});
  // Nothing of a damaged record is used, even items before the damage.
  c.push_back({"damage after good items", defaultWith({{1, "1.5"}, {40, "x"}}), false, nullptr});
  return c;
}

// SCOPED_TRACE names the failing case; the ASSERT ends the test at the first case whose acceptance
// differs, since its check would be meaningless.
TEST(DecodeSettings, Table) {
  for (const DecodeCase& c : decodeCases()) {
    SCOPED_TRACE(c.name);
    auto s = decodeSettings(c.bytes);
    ASSERT_EQ(s.has_value(), c.valid);
    if (s && c.check) c.check(*s);
  }
}

// ---- writing ----

StoredSettings unusualSettings() {
  // Fields are set to negative, tiny, large, single-precision, boolean and clamp-edge values
  // (marginRight 2835, marginTop 0), so round trips exercise each conversion and clamp.
  StoredSettings s;
  s.patternTypeKey = "zarezanStozec";
  s.printCorrectionX = 1.0123;
  s.printCorrectionY = 0.9876f;
  s.lineWidthMultiple = 7;
  s.pageOrientation = 2;
  s.holeMode = true;
  s.tabsOn = true;
  s.cutTurned = true;
  s.calibrationMarks = false;
  s.sheetCornersAtJoints = true;
  s.sheetCornersAll = false;
  s.sheetEdgesAtJoints = false;
  s.sheetEdgesAll = true;
  s.dataAsCircumferences = true;
  s.tabLeftSetting = 7.3;
  s.tabRightSetting = 0;
  s.tabTopSetting = 100;
  s.tabBottomSetting = 12.5;
  s.tabInnerSetting = 0.1;
  s.marginLeft = 300.51;
  s.marginRight = 2835;
  s.marginTop = 0;
  s.marginBottom = 697.41f;
  s.branchCircumference = 1570.8;
  s.branchOffset = -12.25;
  s.branchSlope = -45;
  s.branchHoleShiftX = -0.001;
  s.elbowSegmentCount = 2.6;
  s.elbowEdgeSegment = 0;
  s.elbowHoleShiftY = -3.5f;
  s.reducerSlopeOption = 2;
  s.reducerStretch = -7;
  s.truncatedConeHoleUsesTopCut = 1;
  s.truncatedConeHoleShiftY = 123.4f;
  s.notchedConeSlopeA = 0.00001;
  s.notchedConeHoleShiftY = -0.3f;
  s.branchReducerHoleFrame = false;
  s.branchReducerHoleShiftY = 12345678.123;
  return s;
}

// Both the defaults and the unusual state must survive encoding and decoding with every field
// equal, float fields included.
TEST(EncodeSettings, ReadsBackAsTheSameState) {
  for (const StoredSettings& s : {StoredSettings{}, unusualSettings()}) {
    auto back = decodeSettings(encodeSettings(s));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, s);
  }
}

// Random damage to a valid line: decoding never fails badly, and whatever it accepts is
// written as a record of 79 items (so no decimal comma slipped in) that reads back and is written again byte for byte (the
// writer's 15 digits may round a longer value once, never twice).
TEST(DecodeSettings, RandomDamageIsRefusedOrReadsBackAsItself) {
  // A fixed seed makes each run the same. Each round makes one to four edits: replacing, inserting
  // or erasing one character from a set of number and separator characters, or inserting a printed
  // random number.
  std::mt19937 rng(20261215);
  const std::string base = std::string(kDefaultSettingsLine) + "\r\n";
  const std::string alphabet = "0123456789.,-+ e\r\nxE";
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(pick(4));
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = pick(text.size() + 1);
      switch (pick(4)) {
        case 0: if (at < text.size()) text[at] = alphabet[pick(alphabet.size())]; break;
        case 1: text.insert(at, 1, alphabet[pick(alphabet.size())]); break;
        case 2: if (at < text.size()) text.erase(at, 1); break;
        default: text.insert(at, std::to_string(std::uniform_real_distribution<double>(-1e6, 1e6)(rng))); break;
      }
    }
    const auto decoded = decodeSettings(text);
    // Refusal is allowed here; only accepted records are checked further.
    if (!decoded) continue;
    ++accepted;
    const std::string line = encodeSettings(*decoded);
    // The CR LF is cut off before counting, so a comma written as a decimal mark would show as
    // more than 79 items.
    ASSERT_EQ(splitCommas(line.substr(0, line.size() - 2)).size(), 79u) << text;
    const auto again = decodeSettings(line);
    ASSERT_TRUE(again) << "written: " << line << " from: " << text;
    // A second encode must equal the first: after one pass through the writer's 15 digits, the
    // values no longer change.
    EXPECT_EQ(encodeSettings(*again), line) << text;
  }
  // Guards against damage so harsh that nothing decodes, which would leave the loop checking
  // nothing.
  EXPECT_GT(accepted, 0);
}

// Pins exact item texts. Floats print at 7 significant digits, so 0.9876f shows as 0.9876 and not
// its longer double form; -0.0 prints as " 0"; 0.00001 prints with an exponent; every item that is
// not negative carries a leading blank.
TEST(EncodeSettings, NumberForms) {
  StoredSettings s = unusualSettings();
  s.branchLength = -0.0;
  const std::string line = encodeSettings(s);
  ASSERT_GE(line.size(), 2u);
  EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
  auto items = splitCommas(line.substr(0, line.size() - 2));
  ASSERT_EQ(items.size(), 79u);
  EXPECT_EQ(items[0], "zarezanStozec");
  EXPECT_EQ(items[2], " 0.9876");    // single precision, 7 digits
  EXPECT_EQ(items[23], " 697.41");   // single precision, 7 digits
  EXPECT_EQ(items[24], " 1570.8");
  EXPECT_EQ(items[26], " 0");        // -0
  EXPECT_EQ(items[27], "-12.25");
  EXPECT_EQ(items[28], "-45");
  EXPECT_EQ(items[33], "-0.001");
  EXPECT_EQ(items[43], "-3.5");
  EXPECT_EQ(items[63], " 1e-05");
  EXPECT_EQ(items[78], " 12345678.123");
  // From item 1 on, each item starts with a blank or a minus and, after that, holds only digits,
  // point, 'e', '+' and '-'.
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string& it = items[i];
    ASSERT_FALSE(it.empty());
    EXPECT_TRUE(it[0] == ' ' || it[0] == '-') << i << ": " << it;
    EXPECT_EQ(it.find_first_not_of("0123456789.e+-", 1), std::string::npos) << i << ": " << it;
  }
}

TEST(EncodeSettings, NoDecimalCommaWhateverTheMark) {
  for (char mark : {',', '.'}) {
    setDecimalMark(mark);
    StoredSettings s = unusualSettings();
    s.elbowCircumference = 1234567.5;
    const std::string line = encodeSettings(s);
    EXPECT_EQ(splitCommas(line).size(), 79u) << mark;
    EXPECT_EQ(line.find(",,"), std::string::npos);
    auto back = decodeSettings(line);
    ASSERT_TRUE(back);
    EXPECT_DOUBLE_EQ(back->elbowCircumference, 1234567.5);
  }
  setDecimalMark('.');
}

// NaN and infinity are written so that they read back as 0. The key loses its commas, line ends,
// outer blanks and non-ASCII bytes, so the record still splits into 79 items and decodes.
TEST(EncodeSettings, NonFiniteAndOddKeysStayReadable) {
  StoredSettings s;
  s.branchLength = std::numeric_limits<double>::quiet_NaN();
  s.elbowHoleShiftY = std::numeric_limits<float>::infinity();
  s.patternTypeKey = " ko,le\r\nno\xC4\x8D ";
  auto back = decodeSettings(encodeSettings(s));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->branchLength, 0);
  EXPECT_EQ(back->elbowHoleShiftY, 0);
  EXPECT_EQ(back->patternTypeKey, "koleno");
}

// Any finite value the program holds must come back at the next start; a record the
// reader refuses costs every setting. The largest doubles round up at 15 digits.
TEST(EncodeSettings, ExtremeFiniteValuesStayReadable) {
  const double max = std::numeric_limits<double>::max();
  const float fmax = std::numeric_limits<float>::max();
  // The decoder must turn the writer's text for DBL_MAX and its neighbours back into a finite
  // value within 1e-14 relative rather than refuse it, and the subnormals denorm_min and -1e-310
  // must keep their sign and size.
  for (double v : {max, -max, std::nextafter(max, 0.0), 1.7976931348623152e308,
                   std::numeric_limits<double>::denorm_min(), -1e-310}) {
    SCOPED_TRACE(v);
    StoredSettings s;
    s.branchOffset = v;
    s.notchedConeSlopeA = -v;
    // The float field gets plus or minus FLT_MAX and is held to 1e-6 relative, which is what 7
    // significant digits allow.
    s.elbowHoleShiftY = v > 0 ? fmax : -fmax;
    auto back = decodeSettings(encodeSettings(s));
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->branchOffset / v, 1, 1e-14);
    EXPECT_NEAR(back->notchedConeSlopeA / -v, 1, 1e-14);
    EXPECT_NEAR(back->elbowHoleShiftY / s.elbowHoleShiftY, 1, 1e-6);
  }
}

// ---- files ----

class SettingsFolder : public ::testing::Test {
 protected:
  // Each test gets a fresh folder named by process id and a counter, so concurrent test processes
  // and successive tests do not share one; the folder is wiped first in case an earlier run left
  // it behind.
  void SetUp() override {
    static int serial = 0;
    dir_ = fs::temp_directory_path() /
           ("durazid-settings-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  // The error_code form keeps a cleanup failure from throwing out of TearDown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // These are the names that loadSettingsFile and saveSettingsFile use inside the folder.
  fs::path file() const { return dir_ / "podatki.DAT"; }
  fs::path backup() const { return dir_ / "podatki.DAT.bak"; }

  // Binary mode keeps CR LF and other bytes exactly as given.
  void write(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
  }
  // Reads every byte; a missing or unreadable path reads as empty.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Lists the folder's names, which is how the tests prove that no temporary or extra file is left
  // behind.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }

  // The default line with CR LF, which is what the loader writes for a missing or damaged file.
  const std::string defaultBytes = std::string(kDefaultSettingsLine) + "\r\n";
  fs::path dir_;
};

// With no file, loading writes the default line, reports CreatedDefault and not damaged, and
// leaves only that file; the next load reads it back as File.
TEST_F(SettingsFolder, MissingFileGetsTheDefaultLine) {
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::CreatedDefault);
  EXPECT_FALSE(l.damaged);
  EXPECT_EQ(l.settings, StoredSettings{});
  EXPECT_EQ(l.file, file());
  EXPECT_EQ(read(file()), defaultBytes);
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT"}));
  // The next start reads it.
  EXPECT_EQ(loadSettingsFile(dir_).source, SettingsSource::File);
}

// A save writes exactly the bytes from encodeSettings and leaves no other entry; negative fields
// survive the trip.
TEST_F(SettingsFolder, SaveThenLoadGivesTheSameState) {
  const StoredSettings s = unusualSettings();
  std::string error;
  ASSERT_TRUE(saveSettingsFile(dir_, s, &error));
  EXPECT_EQ(read(file()), encodeSettings(s));
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT"}));
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::File);
  EXPECT_EQ(l.settings, s);
  EXPECT_LT(l.settings.notchedConeSlopeB, 0);
  EXPECT_LT(l.settings.branchOffset, 0);

  // A second save replaces the file whole, however long the old one was.
  write(file(), std::string(5000, 'x'));
  ASSERT_TRUE(saveSettingsFile(dir_, StoredSettings{}, &error));
  EXPECT_EQ(read(file()), encodeSettings(StoredSettings{}));
}

// The bad check box in item 6 refuses the record, so item 1's 1.5 is not taken. The damaged bytes
// go to the backup, and the default line takes the file's place.
TEST_F(SettingsFolder, DamagedFileIsBackedUpAndReplaced) {
  const std::string damaged = defaultWith({{1, "1.5"}, {6, "2"}});
  write(file(), damaged);
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::ReplacedDamaged);
  EXPECT_TRUE(l.damaged);
  EXPECT_TRUE(l.backupWritten);
  EXPECT_EQ(l.settings, StoredSettings{});  // item 1 is not taken from it
  EXPECT_EQ(read(backup()), damaged);
  EXPECT_EQ(read(file()), defaultBytes);
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT", "podatki.DAT.bak"}));
}

TEST_F(SettingsFolder, SizeLimit) {
  // A valid record padded up to the limit is read; one byte more is damaged.
  std::string atLimit = std::string(kDefaultSettingsLine) + ",";
  // The default line, a comma, then 9s up to kSettingsMaxBytes: the tail is one long item past the
  // 79th, which decoding ignores.
  atLimit.resize(kSettingsMaxBytes, '9');
  write(file(), atLimit);
  EXPECT_EQ(loadSettingsFile(dir_).source, SettingsSource::File);

  // One byte past the limit, the file counts as damaged whatever it holds, and its bytes are kept
  // in the backup.
  const std::string over = atLimit + "9";
  write(file(), over);
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::ReplacedDamaged);
  EXPECT_EQ(read(backup()), over);
  EXPECT_EQ(read(file()), defaultBytes);
}

// A folder in the file's place is not read, replaced or backed up. Loading gives defaults in
// memory with a problem text, and a save fails, reporting the file's path.
TEST_F(SettingsFolder, NotARegularFileIsLeftAlone) {
  fs::create_directory(file());
  write(file() / "inside", "keep");
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::DefaultsInMemory);
  EXPECT_FALSE(l.problem.empty());
  EXPECT_EQ(l.settings, StoredSettings{});
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(read(file() / "inside"), "keep");

  std::string error;
  EXPECT_FALSE(saveSettingsFile(dir_, StoredSettings{}, &error));
  EXPECT_EQ(error, file().string());
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT"}));
}

// A FIFO in the file's place must not block the reader waiting for a writer; the two-second bound
// catches a hang, and neither load nor save replaces the FIFO.
TEST_F(SettingsFolder, PipeNeitherHangsNorIsReplaced) {
  ASSERT_EQ(::mkfifo(file().c_str(), 0600), 0);
  auto start = std::chrono::steady_clock::now();
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(l.source, SettingsSource::DefaultsInMemory);
  EXPECT_TRUE(fs::is_fifo(file()));
  std::string error;
  EXPECT_FALSE(saveSettingsFile(dir_, StoredSettings{}, &error));
  EXPECT_TRUE(fs::is_fifo(file()));
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT"}));
}

// When the backup path is a folder, the damaged bytes cannot be kept. The damaged file therefore
// stays, and the settings come from defaults in memory, with damaged set but backupWritten not.
TEST_F(SettingsFolder, NoBackupPossibleKeepsTheDamagedFile) {
  const std::string damaged = withItems(40);
  write(file(), damaged);
  fs::create_directory(backup());
  write(backup() / "inside", "x");
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::DefaultsInMemory);
  EXPECT_TRUE(l.damaged);
  EXPECT_FALSE(l.backupWritten);
  EXPECT_EQ(l.settings, StoredSettings{});
  EXPECT_EQ(read(file()), damaged);

  // The save at the end cannot keep the bytes either: it says so and leaves the file.
  std::string error;
  EXPECT_FALSE(saveSettingsFile(dir_, unusualSettings(), &error));
  EXPECT_EQ(error, file().string());
  EXPECT_EQ(read(file()), damaged);
  EXPECT_TRUE(fs::is_directory(backup()));
  EXPECT_EQ(read(backup() / "inside"), "x");
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT", "podatki.DAT.bak"}));
}

// Whenever a save finds a damaged file in its place, the bytes go to the backup first.
TEST_F(SettingsFolder, SaveKeepsTheBytesOfADamagedFileBeforeReplacingIt) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string over = std::string(kDefaultSettingsLine) + ",";
  over.resize(kSettingsMaxBytes + 1, '9');
  const Case cases[] = {{"too few items", withItems(40)},
                        {"a bad check box", defaultWith({{6, "2"}})},
                        {"empty", ""},
                        {"over the size limit", over}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The backup is cleared each round, so the backup checked afterwards is the one this save
    // wrote.
    fs::remove_all(backup());
    write(file(), c.bytes);
    std::string error;
    ASSERT_TRUE(saveSettingsFile(dir_, unusualSettings(), &error)) << error;
    EXPECT_EQ(read(file()), encodeSettings(unusualSettings()));
    EXPECT_EQ(read(backup()), c.bytes);
    EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT", "podatki.DAT.bak"}));
  }
  // A record that reads is replaced without a backup.
  fs::remove_all(backup());
  std::string error;
  ASSERT_TRUE(saveSettingsFile(dir_, StoredSettings{}, &error));
  // Only podatki.DAT remains, so no backup was made for a record that reads.
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT"}));
}

// lstat reports the entry itself without following a link; the 07777 mask keeps the permission,
// setuid, setgid and sticky bits and drops the file type.
mode_t modeOf(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Saving as a careful editor does: through a symbolic link to its target, keeping the
// file's mode, refusing a read-only file.
TEST_F(SettingsFolder, SaveWritesThroughSymbolicLinks) {
  fs::create_directories(dir_ / "real" / "deeper");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link name -> target, in order
    fs::path target;                                         // the file written
    bool targetExists;
  };
  // A link may be relative to its own folder, absolute, chained through a second link with its own
  // relative target, or dangling, in which case the save creates the target.
  const Case cases[] = {
      {"relative", {{"podatki.DAT", "real/settings"}}, dir_ / "real" / "settings", true},
      {"absolute", {{"podatki.DAT", (dir_ / "real" / "settings").string()}}, dir_ / "real" / "settings", true},
      {"chain",
       {{"real/deeper/link2", "../settings"}, {"podatki.DAT", "real/deeper/link2"}},
       dir_ / "real" / "settings",
       true},
      {"dangling", {{"podatki.DAT", "real/new-settings"}}, dir_ / "real" / "new-settings", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no file, no links and no targets.
    fs::remove(file());
    fs::remove(dir_ / "real" / "deeper" / "link2");
    fs::remove(dir_ / "real" / "settings");
    fs::remove(dir_ / "real" / "new-settings");
    if (c.targetExists) write(dir_ / "real" / "settings", defaultBytes);
    for (const auto& [name, target] : c.links) fs::create_symlink(target, dir_ / name);

    std::string error;
    ASSERT_TRUE(saveSettingsFile(dir_, unusualSettings(), &error)) << error;
    // After the save, podatki.DAT is still a link with its original target text and the data sits
    // in the target; the folder's top level holds only the link and "real", so no temporary file
    // is left.
    EXPECT_TRUE(fs::is_symlink(file()));
    for (const auto& [name, target] : c.links) EXPECT_EQ(fs::read_symlink(dir_ / name), target);
    EXPECT_EQ(read(c.target), encodeSettings(unusualSettings()));
    EXPECT_EQ(loadSettingsFile(dir_).settings, unusualSettings());
    EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT", "real"}));
  }
}

// Loading through a link to a damaged target copies the target's bytes to a regular backup beside
// the link, then writes the default line into the target and leaves the link in place.
TEST_F(SettingsFolder, DamagedTargetOfALinkIsBackedUpAndReplacedThroughTheLink) {
  fs::create_directories(dir_ / "real");
  const std::string damaged = withItems(12);
  write(dir_ / "real" / "settings", damaged);
  fs::create_symlink("real/settings", file());
  SettingsLoad l = loadSettingsFile(dir_);
  EXPECT_EQ(l.source, SettingsSource::ReplacedDamaged);
  EXPECT_TRUE(l.backupWritten);
  EXPECT_EQ(read(backup()), damaged);
  EXPECT_FALSE(fs::is_symlink(backup()));
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(read(dir_ / "real" / "settings"), defaultBytes);
}

// Each case makes a link that the save cannot follow to a regular file: a loop of two links, a
// link to a folder, or a target in a missing folder. The save must fail, naming podatki.DAT, and
// leave both the folder's entries and "sub" unchanged.
TEST_F(SettingsFolder, LinkProblemsAreReportedAndChangeNothing) {
  fs::create_directories(dir_ / "sub");
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const Case cases[] = {
      {"a loop", [&] {
         fs::create_symlink("loop2", file());
         fs::create_symlink("podatki.DAT", dir_ / "loop2");
       }},
      {"a link to a folder", [&] { fs::create_symlink("sub", file()); }},
      {"a target in a missing folder", [&] { fs::create_symlink("nowhere/settings", file()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes everything except "sub", including the links from the previous case.
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename() != "sub") fs::remove(e.path());
    c.make();
    const std::set<std::string> before = entries();
    std::string error;
    EXPECT_FALSE(saveSettingsFile(dir_, unusualSettings(), &error));
    EXPECT_EQ(error, file().string());
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(fs::is_empty(dir_ / "sub"));
  }
}

// Each mode, including group and other bits, must stay on the file after a save replaces its
// contents.
TEST_F(SettingsFolder, SaveKeepsTheFilesMode) {
  for (mode_t mode : {0600, 0640, 0644, 0666, 0604, 0700}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    write(file(), defaultBytes);
    ASSERT_EQ(::chmod(file().c_str(), mode), 0);
    std::string error;
    ASSERT_TRUE(saveSettingsFile(dir_, unusualSettings(), &error)) << error;
    EXPECT_EQ(read(file()), encodeSettings(unusualSettings()));
    EXPECT_EQ(modeOf(file()), mode);
  }
  // Through a link, the target keeps its mode and the link stays a link.
  fs::remove(file());
  write(dir_ / "target", defaultBytes);
  ASSERT_EQ(::chmod((dir_ / "target").c_str(), 0600), 0);
  fs::create_symlink("target", file());
  ASSERT_TRUE(saveSettingsFile(dir_, unusualSettings(), nullptr));
  EXPECT_EQ(modeOf(dir_ / "target"), 0600u);
  EXPECT_TRUE(fs::is_symlink(file()));

  // The default line that replaces a damaged private file stays private.
  fs::remove(file());
  // Three items is damage, so loading replaces the file; the new default file must keep the 0600
  // mode of the file it replaced.
  write(file(), withItems(3));
  ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
  EXPECT_EQ(loadSettingsFile(dir_).source, SettingsSource::ReplacedDamaged);
  EXPECT_EQ(read(file()), defaultBytes);
  EXPECT_EQ(modeOf(file()), 0600u);
}

// A file the owner may not write makes the save fail with the file's path, and the file is neither
// replaced nor backed up.
TEST_F(SettingsFolder, ReadOnlyFileIsReportedNotReplaced) {
  for (mode_t mode : {0444, 0400, 0440, 0000}) {
    SCOPED_TRACE(testing::Message() << std::oct << mode);
    fs::remove(file());
    write(file(), defaultBytes);
    ASSERT_EQ(::chmod(file().c_str(), mode), 0);
    std::string error;
    EXPECT_FALSE(saveSettingsFile(dir_, unusualSettings(), &error));
    EXPECT_EQ(error, file().string());
    // Write and read permission are given back so that the file's bytes can be checked, even after
    // mode 0000.
    ASSERT_EQ(::chmod(file().c_str(), 0600), 0);
    EXPECT_EQ(read(file()), defaultBytes);
    EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT"}));
  }
  // The target of a link, too.
  fs::remove(file());
  write(dir_ / "target", defaultBytes);
  ASSERT_EQ(::chmod((dir_ / "target").c_str(), 0444), 0);
  fs::create_symlink("target", file());
  EXPECT_FALSE(saveSettingsFile(dir_, unusualSettings(), nullptr));
  EXPECT_EQ(read(dir_ / "target"), defaultBytes);
  EXPECT_EQ(modeOf(dir_ / "target"), 0444u);
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT", "target"}));
}

// A save on a full disk, or one whose writes stop part way, keeps the settings file
// and its backup byte for byte and leaves no temporary file; this holds for the save,
// for the backup of a damaged file and for the default line written at start-up. Where
// no filesystem of its own can be mounted, the full disk is the writer's first write
// failing as a full disk fails.
TEST(SettingsFileOnAFullDisk, EveryWriteIsCheckedBeforeTheRename) {
  // The settings file's bytes before each write. The old backup must survive unless a new backup
  // of the damaged text fits under the limit.
  const std::string damaged = "damaged, not a record\r\n";
  const std::string oldBackup = "an older backup\r\n";
  const std::string good = encodeSettings(defaultSettings());
  const std::string wanted = encodeSettings(unusualSettings());
  // Ways a write can fail: a truly full filesystem, or a write limit of 0 bytes, of 9 bytes, or of
  // one byte short of the record being written.
  struct Stop {
    const char* what;
    bool fullFilesystem;
    rlim_t limit;
    bool oneByteShort;  // the limit falls on the last byte of the record
  } stops[] = {
      {"a full filesystem", true, 0, false},
      {"no byte can be written", false, 0, false},
      {"writing stops after 9 bytes", false, 9, false},
      {"writing stops one byte short of the record", false, 0, true},
  };
  const std::string defaultLine = std::string(kDefaultSettingsLine) + "\r\n";
  // Each stop is combined with a save over a good file, a save over a damaged file, and a start-up
  // load over a damaged file.
  struct Write {
    const char* what;
    std::string before;  // the settings file's bytes before
    bool load;           // start-up (else a save)
  } writes[] = {
      {"a save over a good file", good, false},
      {"a save over a damaged file", damaged, false},
      {"start-up over a damaged file", damaged, true},
  };
  for (const auto& stop : stops) {
    for (const auto& w : writes) {
      SCOPED_TRACE(std::string(stop.what) + ", " + w.what);
      test::SmallFilesystem disk;
      const fs::path scratch = fs::temp_directory_path() / ("durazid-full-" + std::to_string(::getpid()));
      // When SmallFilesystem could not mount, ENOSPC is injected into the writer's Write step
      // instead, and the note is printed once, on the first write kind.
      const bool injectedDisk = stop.fullFilesystem && !disk.mounted();
      if (injectedDisk && &w == &writes[0]) {
        test::note("no filesystem of its own could be mounted; the full disk is injected");
      }
      // The full-filesystem stop uses the mounted small filesystem; every other run works in a
      // scratch folder under the temporary directory.
      const fs::path dir = stop.fullFilesystem && !injectedDisk ? fs::path(disk.path()) : scratch;
      fs::remove_all(scratch);
      fs::create_directories(dir);
      {
        std::ofstream(dir / "podatki.DAT", std::ios::binary) << w.before;
        std::ofstream(dir / "podatki.DAT.bak", std::ios::binary) << oldBackup;
      }
      // The disk is filled only after the two files are in place, so only the new writes meet the
      // full disk.
      if (stop.fullFilesystem && !injectedDisk) { ASSERT_TRUE(disk.fill()); }
      std::optional<test::FaultScope> fault;
      if (injectedDisk) fault.emplace(FileStep::Write, ENOSPC);
      bool written = false;
      // For the one-byte-short stop, the limit is the record's length minus one: the default line
      // for a load, the unusual record for a save.
      const rlim_t bytes = stop.oneByteShort ? (w.load ? defaultLine : wanted).size() - 1 : stop.limit;
      // A backup short enough to be written whole is kept before the record fails.
      const bool backupFits = !stop.fullFilesystem && w.before == damaged && damaged.size() <= bytes;
      {
        std::optional<test::WriteLimit> limit;
        if (!stop.fullFilesystem) {
          limit.emplace(bytes);
          ASSERT_TRUE(limit->ok());
        }
        if (w.load) {
          const SettingsLoad l = loadSettingsFile(dir);
          // A load counts as written unless it fell back to defaults in memory; either way, the
          // settings it returns must be the defaults.
          written = l.source != SettingsSource::DefaultsInMemory;
          EXPECT_EQ(l.settings, defaultSettings());
        } else {
          written = saveSettingsFile(dir, unusualSettings(), nullptr);
        }
      }
      fault.reset();
      EXPECT_FALSE(written);
      auto read = [](const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
      };
      // The settings file keeps its old bytes exactly. The backup holds the damaged text only when
      // its 23 bytes fitted under the limit, and the old backup otherwise.
      EXPECT_EQ(read(dir / "podatki.DAT"), w.before);
      EXPECT_EQ(read(dir / "podatki.DAT.bak"), backupFits ? damaged : oldBackup);
      std::set<std::string> names;
      for (auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
      names.erase(".filler");
      // No temporary file may remain after any combination.
      EXPECT_EQ(names, (std::set<std::string>{"podatki.DAT", "podatki.DAT.bak"}));
      fs::remove_all(scratch);
    }
  }
}

// Only regular files named podatki.DAT, podatki.DAT.bak or tiskalnik.DAT plus ".tmp-", a pid that
// is not running or is this process's, "-" and a plain decimal counter are removed. The kept names
// vary one part at a time: no counter, empty or extra parts, signs, letters, a trailing blank, pid
// 0, a pid too large, another case or prefix, and the running parent's pid.
TEST_F(SettingsFolder, StartUpRemovesOnlyTheProgramsOwnStaleTemporaryFiles) {
  const std::string dead = std::to_string(test::endedProcessId());
  const std::string own = std::to_string(::getpid());
  const std::string alive = std::to_string(::getppid());
  const std::vector<std::string> stale = {
      "podatki.DAT.tmp-" + dead + "-0",   "podatki.DAT.tmp-" + dead + "-17",
      "tiskalnik.DAT.tmp-" + dead + "-3", "podatki.DAT.bak.tmp-" + dead + "-2",
      "podatki.DAT.tmp-" + own + "-5",  // this process has written nothing yet
  };
  const std::vector<std::string> kept = {
      "podatki.DAT",
      "podatki.DAT.bak",
      "tiskalnik.DAT",
      "podatki.DAT.tmp-notes",
      "podatki.DAT.tmp-" + dead,
      "podatki.DAT.tmp-" + dead + "-",
      "podatki.DAT.tmp--" + dead + "-1",
      "podatki.DAT.tmp-" + dead + "-1-2",
      "podatki.DAT.tmp-" + dead + "-x",
      "podatki.DAT.tmp-+" + dead + "-1",
      "podatki.DAT.tmp-" + dead + "-1 ",
      "podatki.DAT.tmp-0-1",
      "podatki.DAT.tmp-99999999999999999999-1",
      "PODATKI.DAT.tmp-" + dead + "-1",
      "other.DAT.tmp-" + dead + "-1",
      "xpodatki.DAT.tmp-" + dead + "-1",
      "podatki.DAT.tmp-" + alive + "-1",  // a program that still runs may be saving
  };
  for (const auto& n : stale) write(dir_ / n, "stale");
  for (const auto& n : kept) write(dir_ / n, "keep " + n);
  // Only files: a folder or a link of that name is not the program's.
  fs::create_directory(dir_ / ("podatki.DAT.tmp-" + dead + "-8"));
  fs::create_symlink("podatki.DAT", dir_ / ("podatki.DAT.tmp-" + dead + "-9"));
  // All of them long unwritten: only the name and the kind decide here.
  for (const auto& e : fs::directory_iterator(dir_)) ASSERT_TRUE(test::setAge(e.path(), test::kLongAgo));

  removeStaleTemporaryFiles(dir_);
  std::set<std::string> expected(kept.begin(), kept.end());
  expected.insert("podatki.DAT.tmp-" + dead + "-8");
  expected.insert("podatki.DAT.tmp-" + dead + "-9");
  EXPECT_EQ(entries(), expected);
  for (const auto& n : kept) EXPECT_EQ(read(dir_ / n), "keep " + n);

  // A folder that cannot be read, or is missing, is no failure.
  removeStaleTemporaryFiles(dir_ / "missing");
  // A regular file given as the folder also returns quietly, without touching that file.
  removeStaleTemporaryFiles(dir_ / "podatki.DAT");
}

// A temporary file is removed only when it is surely abandoned: this user's, long
// unwritten, and of a process that is gone. Another user's save, or one still writing
// in another container or on another computer, keeps its file.
TEST_F(SettingsFolder, StartUpRemovesOnlySurelyAbandonedStaleTemporaryFiles) {
  using std::chrono::minutes;
  using std::chrono::seconds;
  const std::string dead = std::to_string(test::endedProcessId());
  const std::string own = std::to_string(::getpid());
  const std::string alive = std::to_string(::getppid());
  // The ages sit 30 seconds to either side of kStaleTemporaryFileAge, so the threshold alone
  // decides and the test's running time does not.
  const seconds fresh{0};
  const seconds justNotOld = kStaleTemporaryFileAge - seconds(30);
  const seconds justOld = kStaleTemporaryFileAge + seconds(30);
  // Only the superuser can give a file to another user, so that case is skipped otherwise and the
  // skip is reported at the end.
  const bool asRoot = ::geteuid() == 0;
  // Age is how long ago the file was last written. A negative age puts the time in the future, as
  // another machine's clock might, and such a file is kept.
  struct Case {
    const char* what;
    std::string name;
    seconds age;
    bool otherUser;
    bool removed;
  } cases[] = {
      {"an old file of an ended process", "podatki.DAT.tmp-" + dead + "-1", test::kLongAgo, false, true},
      {"just old enough", "tiskalnik.DAT.tmp-" + dead + "-2", justOld, false, true},
      {"an old file with this process's id", "podatki.DAT.bak.tmp-" + own + "-3", test::kLongAgo, false, true},
      {"a fresh file of an ended process", "podatki.DAT.tmp-" + dead + "-4", fresh, false, false},
      {"written a little less long ago", "podatki.DAT.tmp-" + dead + "-5", justNotOld, false, false},
      {"written in the future (another clock)", "podatki.DAT.tmp-" + dead + "-6", -minutes(60), false, false},
      {"a fresh file with this process's id", "podatki.DAT.tmp-" + own + "-7", fresh, false, false},
      {"an old file of a running process", "podatki.DAT.tmp-" + alive + "-8", test::kLongAgo, false, false},
      {"another user's old file of an ended process", "podatki.DAT.tmp-" + dead + "-9", test::kLongAgo, true,
       false},
  };
  for (const auto& c : cases) {
    if (c.otherUser && !asRoot) continue;
    write(dir_ / c.name, c.what);
    if (c.otherUser) {
      ASSERT_EQ(::chown((dir_ / c.name).c_str(), 65534, 65534), 0) << c.what;
    }
    ASSERT_TRUE(test::setAge(dir_ / c.name, c.age)) << c.what;
  }
  removeStaleTemporaryFiles(dir_);
  for (const auto& c : cases) {
    if (c.otherUser && !asRoot) continue;
    if (c.removed) {
      // symlink_status does not follow links, so any entry left under that name counts as still
      // present.
      EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / c.name))) << c.what;
    } else {
      EXPECT_EQ(read(dir_ / c.name), c.what) << c.what;
    }
  }
  if (!asRoot) GTEST_SKIP() << "not the superuser, so no file of another user can be made: that case was not checked";
}

// A save killed between writing its temporary file and the rename leaves a file of
// exactly the name the writer gives it; start-up removes such a file.
TEST_F(SettingsFolder, TheWritersTemporaryNamesAreTheOnesStartUpRemoves) {
  // temporaryFileName must build name + ".tmp-" + pid + "-" + counter over the counter's full
  // unsigned range, and each name it makes for an ended process is removed once old.
  const pid_t dead = test::endedProcessId();
  for (const char* name : {"podatki.DAT", "podatki.DAT.bak", "tiskalnik.DAT"})
    for (unsigned n : {0u, 1u, 4294967295u}) {
      const std::string temp = temporaryFileName(name, dead, n);
      EXPECT_EQ(temp, std::string(name) + ".tmp-" + std::to_string(dead) + "-" + std::to_string(n));
      write(dir_ / temp, "half");
      ASSERT_TRUE(test::setAge(dir_ / temp, test::kLongAgo));
    }
  write(file(), defaultBytes);
  removeStaleTemporaryFiles(dir_);
  // Only the settings file itself remains.
  EXPECT_EQ(entries(), (std::set<std::string>{"podatki.DAT"}));
}

// With a regular file given as the folder, loading falls back to defaults with a problem text, and
// a save fails, naming the path the settings file would have. A missing folder is created by
// neither call.
TEST_F(SettingsFolder, UnwritableFolderIsReported) {
  // A folder that is a regular file cannot hold anything, whatever the user's rights.
  const fs::path notAFolder = dir_ / "plain";
  write(notAFolder, "x");
  SettingsLoad l = loadSettingsFile(notAFolder);
  EXPECT_EQ(l.source, SettingsSource::DefaultsInMemory);
  EXPECT_FALSE(l.problem.empty());
  EXPECT_EQ(l.settings, StoredSettings{});

  std::string error;
  EXPECT_FALSE(saveSettingsFile(notAFolder, unusualSettings(), &error));
  EXPECT_EQ(error, (notAFolder / "podatki.DAT").string());

  const fs::path missing = dir_ / "no" / "such";
  EXPECT_EQ(loadSettingsFile(missing).source, SettingsSource::DefaultsInMemory);
  EXPECT_FALSE(saveSettingsFile(missing, StoredSettings{}, nullptr));
  EXPECT_FALSE(fs::exists(missing));
  // Only the plain file remains, so nothing was created beside it.
  EXPECT_EQ(entries(), (std::set<std::string>{"plain"}));
}

}  // namespace
}  // namespace durazid
