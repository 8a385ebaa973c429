#include "model/numbers.h"

#include <atomic>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <system_error>

namespace durazid {

namespace {

std::atomic<char> gDecimalMark{'.'};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSkipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// Significant digits kept from a typed number; more cannot change the double
// except in ties far beyond what any box can hold. A dropped non-zero digit is
// kept as a trailing 1 so that truncation never rounds a value down across a tie.
constexpr int kKeptDigits = 40;

// Digits and decimal exponent of a finite value rounded to 15 significant digits:
// value = 0.d1d2...d15 * 10^(pointPos), digits "d1...d15".
struct Decimal15 {
  char digits[15];
  int pointPos;  // number of digits before the decimal point (may be <= 0)
  bool negative;
};

Decimal15 toDecimal15(double value) {
  Decimal15 d{};
  d.negative = std::signbit(value);
  char buf[40];
  // d.dddddddddddddde[+-]xx
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
  const char* p = buf;
  int n = 0;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (isDigit(*p) && n < 15) d.digits[n++] = *p;
  }
  while (n < 15) d.digits[n++] = '0';
  int exponent = 0;
  if (p < res.ptr) std::from_chars(p + (p[1] == '+' ? 2 : 1), res.ptr, exponent);
  d.pointPos = exponent + 1;
  return d;
}

// The value rounded to `decimals` places as an integer digit string scaled by
// 10^decimals (no leading zeros, "" for zero), and its sign.
struct Scaled {
  std::string digits;
  bool negative = false;
};

Scaled roundScaled(double value, int decimals) {
  Scaled s;
  if (!std::isfinite(value) || value == 0) return s;
  Decimal15 d = toDecimal15(value);
  const int kept = d.pointPos + decimals;  // digits of the result
  if (kept < 0) return s;                   // below half a unit
  if (kept >= 15) {
    s.digits.assign(d.digits, 15);
    s.digits.append(static_cast<std::size_t>(kept - 15), '0');
  } else {
    s.digits.assign(d.digits, static_cast<std::size_t>(kept));
    if (d.digits[kept] >= '5') {
      int i = kept - 1;
      for (; i >= 0; --i) {
        if (s.digits[i] == '9') {
          s.digits[i] = '0';
        } else {
          ++s.digits[i];
          break;
        }
      }
      if (i < 0) s.digits.insert(s.digits.begin(), '1');
    }
  }
  std::size_t first = s.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    s.digits.clear();
    return s;
  }
  s.digits.erase(0, first);
  s.negative = d.negative;
  return s;
}

int clampDecimals(int decimals) { return decimals < 0 ? 0 : (decimals > 15 ? 15 : decimals); }

std::string layOut(const Scaled& s, int decimals, char mark) {
  std::string digits = s.digits;
  if (digits.size() < static_cast<std::size_t>(decimals) + 1)
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  std::string out;
  out.reserve(digits.size() + 2);
  if (s.negative && !s.digits.empty()) out.push_back('-');
  out.append(digits, 0, digits.size() - static_cast<std::size_t>(decimals));
  if (decimals > 0) {
    out.push_back(mark);
    out.append(digits, digits.size() - static_cast<std::size_t>(decimals), std::string::npos);
  }
  return out;
}

}  // namespace

double parseDecimalComma(std::string& text) {
  for (char& c : text) {
    if (c == ',') c = '.';
  }

  // Leading significant digits into a fixed buffer, then one exact conversion.
  char buf[kKeptDigits + 2 + 24];
  int kept = 0;
  bool dropped = false;   // a non-zero digit beyond the kept ones
  bool anyDigit = false;
  bool negative = false;
  bool seenPoint = false;
  bool started = false;   // past the place where a sign may stand
  long long pointPos = 0; // decimal exponent of the kept digits' end

  for (char c : text) {
    if (isSkipped(c)) continue;
    if (!started) {
      started = true;
      if (c == '+' || c == '-') {
        negative = (c == '-');
        continue;
      }
    }
    if (c == '.') {
      if (seenPoint) break;
      seenPoint = true;
      continue;
    }
    if (!isDigit(c)) break;
    anyDigit = true;
    if (kept == 0 && c == '0') {
      // Leading zeros carry no digits; after the point they shift the scale.
      if (seenPoint) --pointPos;
      continue;
    }
    if (kept < kKeptDigits) {
      buf[kept++] = c;
      if (seenPoint) --pointPos;
    } else {
      if (c != '0') dropped = true;
      if (!seenPoint) ++pointPos;
    }
  }
  if (!anyDigit || kept == 0) return 0.0;
  if (dropped) {
    buf[kept++] = '1';
    --pointPos;
  }
  // The value is buf * 10^pointPos; pointPos stays far inside the range of a
  // long long since the text length bounds it.
  int len = kept;
  buf[len++] = 'e';
  long long exponent = pointPos;
  if (exponent > 100000) exponent = 100000;
  if (exponent < -100000) exponent = -100000;
  auto er = std::to_chars(buf + len, buf + sizeof buf, exponent);
  len = static_cast<int>(er.ptr - buf);

  double value = 0;
  auto res = std::from_chars(buf, buf + len, value, std::chars_format::scientific);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow when the leading digit stands at or above 10^308; else underflow.
    value = (pointPos + kept > 0) ? DBL_MAX : 0.0;
  } else if (res.ec != std::errc() || !std::isfinite(value)) {
    value = (pointPos + kept > 0) ? DBL_MAX : 0.0;
  }
  if (value == 0) return 0.0;
  return negative ? -value : value;
}

void setDecimalMark(char mark) { gDecimalMark.store(mark == ',' ? ',' : '.'); }

char decimalMark() { return gDecimalMark.load(); }

std::string formatNumber(double value, int decimals) {
  decimals = clampDecimals(decimals);
  return layOut(roundScaled(value, decimals), decimals, decimalMark());
}

std::string formatAllDigits(double value) {
  if (!std::isfinite(value) || value == 0) return "0";
  const Decimal15 d = toDecimal15(value);
  int last = 14;  // the last significant digit that is not a trailing zero
  while (last > 0 && d.digits[last] == '0') --last;
  const int count = last + 1;
  std::string out;
  if (d.negative) out.push_back('-');
  if (d.pointPos <= 0) {
    out += '0';
    out.push_back(decimalMark());
    out.append(static_cast<std::size_t>(-d.pointPos), '0');
    out.append(d.digits, static_cast<std::size_t>(count));
  } else if (d.pointPos >= count) {
    out.append(d.digits, static_cast<std::size_t>(count));
    out.append(static_cast<std::size_t>(d.pointPos - count), '0');
  } else {
    out.append(d.digits, static_cast<std::size_t>(d.pointPos));
    out.push_back(decimalMark());
    out.append(d.digits + d.pointPos, static_cast<std::size_t>(count - d.pointPos));
  }
  return out;
}

double roundDecimals(double value, int decimals) {
  decimals = clampDecimals(decimals);
  Scaled s = roundScaled(value, decimals);
  if (s.digits.empty()) return 0.0;
  std::string text = s.digits;
  text += 'e';
  text += std::to_string(-decimals);
  double out = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::scientific);
  if (res.ec != std::errc() || !std::isfinite(out)) return 0.0;
  return s.negative ? -out : out;
}

double withinDoubleRange(double v) {
  if (std::isnan(v)) return 0;
  if (v > DBL_MAX) return DBL_MAX;
  if (v < -DBL_MAX) return -DBL_MAX;
  return v;
}

}  // namespace durazid
