#pragma once
// Reading what the user types and showing numbers in boxes and captions.

#include <string>

namespace durazid {

// Replaces every "," by "." in place and reads the leading number; never fails
// (no number reads as 0). Locale-free. Blanks, tabs and line feeds are skipped
// anywhere; an optional '+' or '-' first; digits '0'..'9' with at most one point.
// No exponent, no hex. A magnitude beyond the range of a double reads as
// +-DBL_MAX, one below the smallest double as 0; the result is always finite and
// never -0.
double parseDecimalComma(std::string& text);

// The decimal mark of the user's locale, read once at start-up (',' or '.').
// Any other mark is taken as '.', since the parser knows only these two.
void setDecimalMark(char mark);
char decimalMark();

// Formats with the user's decimal mark, no group separator, ASCII minus, halves away
// from zero, never "-0,0". decimals: 0 ("0"), 1 ("0.0") or 4 ("0.0000").
// A non-finite value is shown as 0.
std::string formatNumber(double value, int decimals);
inline std::string format1(double v) { return formatNumber(v, 1); }
inline std::string format0(double v) { return formatNumber(v, 0); }
inline std::string format4(double v) { return formatNumber(v, 4); }

// The value with all its digits (15 significant, the settings file's precision) in the
// same style: no exponent, no trailing zeros after the mark, no mark for a whole
// number. Non-finite gives "0".
std::string formatAllDigits(double value);

// The value that formatNumber(value, decimals) shows, as a double (same rounding:
// halves away from zero on the 15-digit decimal form). Non-finite gives 0; never -0.
double roundDecimals(double value, int decimals);

// A computed value held within a double's range: an overflow stops at +-DBL_MAX and a
// NaN becomes 0, so that an absurd input (a pipe of 1e300 mm) never shows inf or NaN.
double withinDoubleRange(double v);

}  // namespace durazid
