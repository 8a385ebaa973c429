/*
 * Tests the number text helpers: parseDecimalComma reads a leading decimal number from a string
 * and turns its commas into points, and formatNumber and its shortcuts round halves away from zero
 * and print with the process-wide mark chosen by setDecimalMark. formatAllDigits, roundDecimals
 * and withinDoubleRange are checked as well. Table-driven suites pin exact inputs and outputs.
 * Loops over thousands of values check that formatting and parsing agree in both directions. Every
 * test that changes the mark sets it back to '.' at its end, so the next test starts with the
 * point.
 */
#include "model/numbers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

namespace durazid {
namespace {

// One parser example: the input text, the number it must read, and what the text must look like
// after the call, since the parser edits its argument in place.
struct ParseCase {
  std::string in;
  double value;
  std::string after;
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

// Checks the value read and the rewritten text, then parses the rewritten text again, where the
// commas are already points; the second read must give the same value.
TEST_P(ParseTable, ValueAndTextAfterwards) {
  const ParseCase& c = GetParam();
  std::string text = c.in;
  double v = parseDecimalComma(text);
  EXPECT_DOUBLE_EQ(v, c.value) << "\"" << c.in << "\"";
  EXPECT_EQ(text, c.after) << "\"" << c.in << "\"";
  // The changed text reads the same again.
  EXPECT_DOUBLE_EQ(parseDecimalComma(text), c.value) << "\"" << c.in << "\"";
}

// Reading stops at the first character that cannot continue the number, and only the first mark
// counts as the decimal point: "1,2,3" reads 1.2 and "1,000.5" reads 1, yet every comma in the
// text becomes a point. Spaces, tabs and LF between digits or after a sign are skipped ("1 000"
// reads 1000, "- 7" reads -7), but CR and non-ASCII bytes end the number. Exponents, hex, inf and
// nan are not read, and text with no digits reads 0.
INSTANTIATE_TEST_SUITE_P(
    Examples, ParseTable,
    ::testing::Values(ParseCase{"3,14", 3.14, "3.14"}, ParseCase{"3.14", 3.14, "3.14"},
                      ParseCase{"12,", 12, "12."}, ParseCase{",5", 0.5, ".5"},
                      ParseCase{"-,5", -0.5, "-.5"}, ParseCase{"1,2,3", 1.2, "1.2.3"},
                      ParseCase{"1,000.5", 1, "1.000.5"}, ParseCase{"250 mm", 250, "250 mm"},
                      ParseCase{"1 000", 1000, "1 000"}, ParseCase{"", 0, ""},
                      ParseCase{"-", 0, "-"}, ParseCase{"abc", 0, "abc"}));

// Texts that typing, pasting and stray bytes produce.
INSTANTIATE_TEST_SUITE_P(
    OddTexts, ParseTable,
    ::testing::Values(ParseCase{"   -12,5abc", -12.5, "   -12.5abc"}, ParseCase{"+,5", 0.5, "+.5"},
                      ParseCase{"+", 0, "+"}, ParseCase{"--5", 0, "--5"}, ParseCase{"5-3", 5, "5-3"},
                      ParseCase{"\t1\n2", 12, "\t1\n2"}, ParseCase{"1 2,5", 12.5, "1 2.5"},
                      ParseCase{"- 7", -7, "- 7"}, ParseCase{" \t\n", 0, " \t\n"},
                      ParseCase{".", 0, "."}, ParseCase{"-.", 0, "-."}, ParseCase{"1e5", 1, "1e5"},
                      ParseCase{"0x10", 0, "0x10"}, ParseCase{"&H10", 0, "&H10"},
                      ParseCase{"inf", 0, "inf"}, ParseCase{"nan", 0, "nan"},
                      ParseCase{"\xC4\x8D" "5", 0, "\xC4\x8D" "5"},
                      ParseCase{"5\xC4\x8D", 5, "5\xC4\x8D"},
                      ParseCase{"12\r3", 12, "12\r3"},
                      ParseCase{"7\xC2\xA0" "5", 7, "7\xC2\xA0" "5"},
                      ParseCase{"-0", 0, "-0"}, ParseCase{"0,000", 0, "0.000"},
                      ParseCase{"007,50", 7.5, "007.50"}, ParseCase{"0,05", 0.05, "0.05"},
                      ParseCase{"150,25", 150.25, "150.25"}, ParseCase{"-30", -30, "-30"}));

// signbit is needed here because -0.0 compares equal to 0.0; a lone minus or a minus before zeros
// must give plain +0.0.
TEST(ParseDecimalComma, NegativeZeroIsPlainZero) {
  for (std::string t : {"-0", "-0,0", "-,000", "-"}) {
    double v = parseDecimalComma(t);
    EXPECT_FALSE(std::signbit(v)) << t;
  }
}

// Digit runs too long for a double clamp to plus or minus DBL_MAX instead of becoming infinity:
// 400 nines is near 1e400, far past the limit of about 1.8e308.
TEST(ParseDecimalComma, LongTextsStayFinite) {
  std::string nines(400, '9');
  std::string t = nines;
  EXPECT_EQ(parseDecimalComma(t), DBL_MAX);
  t = "-" + nines;
  EXPECT_EQ(parseDecimalComma(t), -DBL_MAX);

  // 300 digits still fit a double and read correctly.
  t = "1" + std::string(300, '0');
  // A 1 and 300 zeros is 1e300, still inside the double range, so it must read exactly and not
  // clamp.
  EXPECT_DOUBLE_EQ(parseDecimalComma(t), 1e300);

  // Tiny values read as 0 or as the tiny value, never as garbage.
  t = "0," + std::string(400, '0') + "1";
  // With 400 zeros after the comma and then a 1, the value is 1e-401, below even the smallest
  // subnormal double (about 4.9e-324), so it reads as 0.
  EXPECT_EQ(parseDecimalComma(t), 0.0);
  t = "0," + std::string(20, '0') + "15";
  // Twenty zeros after the comma, then 15, is 1.5e-21, which a double holds, so the value must
  // come out as that number.
  EXPECT_DOUBLE_EQ(parseDecimalComma(t), 1.5e-21);

  // Many digits after the point: the leading ones decide.
  t = "3," + std::string(500, '3');
  // A 3 and then 500 threes after the comma rounds to the same double as 3 + 1/3; the digits past
  // double precision must not disturb the result.
  EXPECT_DOUBLE_EQ(parseDecimalComma(t), 3.0 + 1.0 / 3.0);
  t = std::string(100000, '1');
  // A run of 100000 ones, far past the double range, also clamps to DBL_MAX.
  EXPECT_EQ(parseDecimalComma(t), DBL_MAX);
}

// With ',' set as the formatter's mark, both "2.5" and "2,5" still read 2.5, because the parser
// takes either mark whatever setDecimalMark says.
TEST(ParseDecimalComma, FormatterMarkDoesNotChangeReading) {
  // The formatter's mark must not leak into reading.
  setDecimalMark(',');
  std::string a = "2.5";
  std::string b = "2,5";
  EXPECT_DOUBLE_EQ(parseDecimalComma(a), 2.5);
  EXPECT_DOUBLE_EQ(parseDecimalComma(b), 2.5);
  setDecimalMark('.');
}

// The '.' form of each case is derived by swapping characters, which only works because
// formatNumber writes no group separator.
struct FormatCase {
  double value;
  int decimals;
  std::string comma;  // shown with ',' as the mark; '.' gives the same with '.'
};

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

// Formats each case with both marks, so the mark may change only the decimal separator and never a
// digit.
TEST_P(FormatTable, BothMarks) {
  const FormatCase& c = GetParam();
  setDecimalMark(',');
  EXPECT_EQ(formatNumber(c.value, c.decimals), c.comma) << c.value << " / " << c.decimals;
  std::string dot = c.comma;
  for (char& ch : dot)
    if (ch == ',') ch = '.';
  setDecimalMark('.');
  EXPECT_EQ(formatNumber(c.value, c.decimals), dot) << c.value << " / " << c.decimals;
}

// Non-finite inputs for the tables below; the formatters and roundDecimals map each of them to 0.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Halving is judged on the value first cut to 15 significant digits, so binary error does not
// decide: 0.35 is stored slightly below 0.35 yet gives "0,4", and 1.45 gives "1,5". A value that
// rounds to zero prints with no minus sign, and NaN and infinities print as zero with the
// requested number of decimals.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormatTable,
    ::testing::Values(
        // Halves away from zero, judged on the 15-digit form.
        FormatCase{0.35, 1, "0,4"}, FormatCase{150.25, 1, "150,3"}, FormatCase{2.5, 0, "3"},
        FormatCase{3.5, 0, "4"}, FormatCase{0.5, 0, "1"}, FormatCase{1.45, 1, "1,5"},
        FormatCase{-0.35, 1, "-0,4"}, FormatCase{-2.5, 0, "-3"}, FormatCase{-150.25, 1, "-150,3"},
        FormatCase{0.00005, 4, "0,0001"}, FormatCase{1.00005, 4, "1,0001"},
        FormatCase{0.24999, 1, "0,2"}, FormatCase{9.95, 1, "10,0"}, FormatCase{99.5, 0, "100"},
        FormatCase{999.99995, 4, "1000,0000"},
        // Plain values, no group separator.
        FormatCase{1570.8, 1, "1570,8"}, FormatCase{1234567.25, 1, "1234567,3"},
        FormatCase{300, 1, "300,0"}, FormatCase{95.4929658551372, 1, "95,5"},
        FormatCase{-30, 1, "-30,0"}, FormatCase{28.35, 4, "28,3500"}, FormatCase{1, 4, "1,0000"},
        FormatCase{0.1 + 0.2, 1, "0,3"}, FormatCase{1e20, 0, "100000000000000000000"},
        FormatCase{0.001, 1, "0,0"}, FormatCase{0.04, 1, "0,0"},
        // Never a minus sign on zero.
        FormatCase{-0.0, 1, "0,0"}, FormatCase{-0.0, 0, "0"}, FormatCase{-0.04, 1, "0,0"},
        FormatCase{-0.4, 0, "0"}, FormatCase{-0.00004, 4, "0,0000"},
        // Non-finite values show as 0.
        FormatCase{kNaN, 1, "0,0"}, FormatCase{kInf, 0, "0"}, FormatCase{-kInf, 4, "0,0000"}));

TEST(FormatNumber, ShortcutsMatch) {
  setDecimalMark(',');
  EXPECT_EQ(format0(12.5), "13");
  EXPECT_EQ(format1(12.25), "12,3");
  EXPECT_EQ(format4(1.23456), "1,2346");
  setDecimalMark('.');
}

// Only ',' and '.' are taken as marks; setting any other character makes decimalMark report '.'
// and formatting use it.
TEST(FormatNumber, UnknownMarkFallsBackToPoint) {
  setDecimalMark('x');
  EXPECT_EQ(decimalMark(), '.');
  EXPECT_EQ(formatNumber(1.5, 1), "1.5");
  setDecimalMark(',');
  EXPECT_EQ(decimalMark(), ',');
  setDecimalMark('.');
}

// Sweeps 4001 multiples of five scales at 0, 1 and 4 decimals. Each text must have no point and no
// blank, and must have the comma exactly `decimals` places from the end (no comma at 0 decimals).
// It must parse back to within half a unit of the last shown place, and formatting the parsed
// value must give the same text again.
TEST(FormatNumber, RoundTripThroughParser) {
  setDecimalMark(',');
  // A spread of magnitudes and signs, including values near halves.
  for (int decimals : {0, 1, 4}) {
    const double unit = std::pow(10.0, -decimals);
    for (int i = -2000; i <= 2000; ++i) {
      for (double scale : {0.0137, 1.0, 3.7, 250.25, 98765.4321}) {
        double v = i * scale;
        std::string text = formatNumber(v, decimals);
        ASSERT_EQ(text.find('.'), std::string::npos) << text;
        ASSERT_EQ(text.find(' '), std::string::npos) << text;
        if (decimals == 0) {
          ASSERT_EQ(text.find(','), std::string::npos) << text;
        } else {
          ASSERT_EQ(text.find(','), text.size() - 1 - decimals) << text;
        }
        std::string copy = text;
        double back = parseDecimalComma(copy);
        // At 1 decimal the unit is 0.1, so the value read back may miss v by 0.05; this is widened
        // by 1e-9 of that half unit, plus 1e-14 of |v| for the cut to 15 digits and floating
        // error.
        ASSERT_LE(std::fabs(back - v), unit / 2 * (1 + 1e-9) + std::fabs(v) * 1e-14)
            << v << " -> " << text;
        // Shown again, the text does not change.
        ASSERT_EQ(formatNumber(back, decimals), text) << v;
      }
    }
  }
  setDecimalMark('.');
}

// What the writer puts back into a box at the end of the run: every digit the file
// keeps, in the user's style, never an exponent (the parser reads none).
TEST(FormatAllDigits, Table) {
  // 1/3 keeps 15 significant digits ("0,333333333333333") and 2/3 ends in 7 from rounding, while
  // 1e-05 is written out in full as "0,00001" and 1e20 as all its digits.
  struct Case {
    double value;
    const char* comma;
  };
  const Case cases[] = {
      {0, "0"},           {-0.0, "0"},          {kNaN, "0"},
      {kInf, "0"},        {300, "300"},         {12.75, "12,75"},
      {-7.5, "-7,5"},     {150.25, "150,25"},   {0.1 + 0.2, "0,3"},
      {1e-05, "0,00001"}, {-0.0012, "-0,0012"}, {1e20, "100000000000000000000"},
      {123456789012.345, "123456789012,345"},   {1.0 / 3, "0,333333333333333"},
      {2.0 / 3, "0,666666666666667"},           {99999999, "99999999"},
  };
  // Checks every case under both marks, deriving the '.' text by swapping the comma.
  for (const Case& c : cases) {
    setDecimalMark(',');
    EXPECT_EQ(formatAllDigits(c.value), c.comma) << c.value;
    std::string dot = c.comma;
    for (char& ch : dot)
      if (ch == ',') ch = '.';
    setDecimalMark('.');
    EXPECT_EQ(formatAllDigits(c.value), dot) << c.value;
  }
}

// Over 6001 multiples of seven scales from 1e-7 to 1.1e12, the text may hold only a minus sign,
// digits and a comma, and must parse back to within 1e-14 of |v|, which 15 significant digits
// allow.
TEST(FormatAllDigits, ReadsBackAsTheValueAtFifteenDigits) {
  setDecimalMark(',');
  for (int i = -3000; i <= 3000; ++i) {
    for (double scale : {1e-7, 0.0137, 1.0, 3.7, 250.25, 98765.4321, 1.1e12}) {
      const double v = i * scale;
      std::string text = formatAllDigits(v);
      ASSERT_EQ(text.find_first_not_of("-0123456789,"), std::string::npos) << text;
      const double back = parseDecimalComma(text);
      ASSERT_LE(std::fabs(back - v), std::fabs(v) * 1e-14) << v << " -> " << text;
    }
  }
  setDecimalMark('.');
}

TEST(RoundDecimals, MatchesFormatter) {
  setDecimalMark('.');
  for (double v : {0.35, 150.25, 7.26, -7.25, 1.23456, 28.35, -0.04, 0.0, 12345.67891}) {
    for (int d : {0, 1, 4}) {
      std::string shown = formatNumber(v, d);
      double r = roundDecimals(v, d);
      EXPECT_EQ(formatNumber(r, d), shown) << v << " " << d;
      std::string copy = shown;
      EXPECT_DOUBLE_EQ(r, parseDecimalComma(copy)) << v << " " << d;
      EXPECT_FALSE(std::signbit(r) && r == 0) << v;
    }
  }
  // Non-finite inputs round to 0, as the formatters print them.
  EXPECT_EQ(roundDecimals(kNaN, 1), 0.0);
  EXPECT_EQ(roundDecimals(kInf, 1), 0.0);
}

}  // namespace
}  // namespace durazid

namespace durazid {
namespace {

// Finite values pass unchanged; infinities map to plus or minus DBL_MAX, including DBL_MAX * 4,
// which overflows to infinity before the call, and NaN maps to 0.
TEST(WithinDoubleRange, OverflowStopsAtTheLargestDoubleAndNaNIsZero) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in, out;
  } cases[] = {{1.5, 1.5}, {-2, -2}, {inf, DBL_MAX}, {-inf, -DBL_MAX}, {DBL_MAX * 4, DBL_MAX},
               {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(withinDoubleRange(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace durazid
