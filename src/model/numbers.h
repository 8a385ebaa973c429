#pragma once
// Reading what the user types and showing numbers in boxes and captions.

#include <string>

namespace durazid {

// Replaces every "," by "." in place and reads the leading number; never fails
// (no number reads as 0). Locale-free.
double parseDecimalComma(std::string& text);

// The decimal mark of the user's locale, read once at start-up (',' or '.').
void setDecimalMark(char mark);
char decimalMark();

// Formats with the user's decimal mark, no group separator, ASCII minus, halves away
// from zero, never "-0,0". decimals: 0 ("0"), 1 ("0.0") or 4 ("0.0000").
// A non-finite value is shown as 0.
std::string formatNumber(double value, int decimals);
inline std::string format1(double v) { return formatNumber(v, 1); }
inline std::string format0(double v) { return formatNumber(v, 0); }
inline std::string format4(double v) { return formatNumber(v, 4); }

}  // namespace durazid
