#include "model/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "model/file_calls.h"
#include "model/file_reasons.h"
#include "model/file_replacement.h"
#include "model/numbers.h"

namespace durazid {

namespace {

// How reading turns an item into its field.
enum class Conv {
  Key,            // item 0, bare text
  Plain,          // the number as it is
  OneDecimal,     // rounded to one decimal
  Correction,     // four decimals; outside 0.5..2 it becomes 1
  LineWidth,      // whole number, 16 bits, then 1..10
  Whole16,        // whole number (halves to even), 16 bits
  Check,          // check box: 0 or 1
  SelectsIfOne,   // an option that the value 1 selects
  NotUsed,        // read, validated as a number, not used
  Tab,            // one decimal, 0..100
  MarginSide,     // 28.35..2835 twips (0.5..50 mm)
  MarginEnd,      // 0..2835 twips
  SegmentCount,   // below 2 read as 2
  ReducerOption,  // 1, 2, anything else 3
};

constexpr double kMinSideMargin = 28.35;
constexpr double kMaxMargin = 50 * 56.7;

// The one list of the 79 items in file order, shared by reader and writer.
template <class S, class V>
void forEachItem(S& s, V& v) {
  v(Conv::Key, s.patternTypeKey);
  v(Conv::Correction, s.printCorrectionX);
  v(Conv::Correction, s.printCorrectionY);
  v(Conv::LineWidth, s.lineWidthMultiple);
  v(Conv::Whole16, s.pageOrientation);
  v(Conv::SelectsIfOne, s.holeMode);
  v(Conv::Check, s.tabsOn);
  v(Conv::Check, s.cutTurned);
  v(Conv::NotUsed, s.reserved);
  v(Conv::Check, s.calibrationMarks);
  v(Conv::SelectsIfOne, s.sheetCornersAtJoints);
  v(Conv::SelectsIfOne, s.sheetCornersAll);
  v(Conv::SelectsIfOne, s.sheetEdgesAtJoints);
  v(Conv::SelectsIfOne, s.sheetEdgesAll);
  v(Conv::SelectsIfOne, s.dataAsCircumferences);
  v(Conv::Tab, s.tabLeftSetting);
  v(Conv::Tab, s.tabRightSetting);
  v(Conv::Tab, s.tabTopSetting);
  v(Conv::Tab, s.tabBottomSetting);
  v(Conv::Tab, s.tabInnerSetting);
  v(Conv::MarginSide, s.marginLeft);
  v(Conv::MarginSide, s.marginRight);
  v(Conv::MarginEnd, s.marginTop);
  v(Conv::MarginEnd, s.marginBottom);

  v(Conv::Plain, s.branchCircumference);
  v(Conv::Plain, s.branchMainCircumference);
  v(Conv::Plain, s.branchLength);
  v(Conv::Plain, s.branchOffset);
  v(Conv::Plain, s.branchSlope);
  v(Conv::Plain, s.branchStretch);
  v(Conv::Check, s.branchHoleFrame);
  v(Conv::Plain, s.branchHoleStretch);
  v(Conv::Check, s.branchHoleCentred);
  v(Conv::Plain, s.branchHoleShiftX);
  v(Conv::Plain, s.branchHoleShiftY);

  v(Conv::Plain, s.elbowCircumference);
  v(Conv::Plain, s.elbowSegmentLength);
  v(Conv::Plain, s.elbowTurnAngle);
  v(Conv::SegmentCount, s.elbowSegmentCount);
  v(Conv::Whole16, s.elbowEdgeSegment);
  v(Conv::Check, s.elbowSideView);
  v(Conv::Plain, s.elbowStretch);
  v(Conv::Plain, s.elbowHoleShiftX);
  v(Conv::Plain, s.elbowHoleShiftY);

  v(Conv::Plain, s.reducerCircumference1);
  v(Conv::Plain, s.reducerCircumference2);
  v(Conv::Plain, s.reducerLength);
  v(Conv::ReducerOption, s.reducerSlopeOption);
  v(Conv::Plain, s.reducerStretch);

  v(Conv::Plain, s.truncatedConeCircumference1);
  v(Conv::Plain, s.truncatedConeCircumference2);
  v(Conv::Plain, s.truncatedConeLength);
  v(Conv::Plain, s.truncatedConeTopSlope);
  v(Conv::Plain, s.truncatedConeBottomSlope);
  v(Conv::Plain, s.truncatedConeTopCutRotation);
  v(Conv::Plain, s.truncatedConeStretch);
  v(Conv::Whole16, s.truncatedConeHoleUsesTopCut);
  v(Conv::Plain, s.truncatedConeHoleShiftX);
  v(Conv::Plain, s.truncatedConeHoleShiftY);

  v(Conv::Plain, s.notchedConeCircumference1);
  v(Conv::Plain, s.notchedConeCircumference2);
  v(Conv::Plain, s.notchedConeLength);
  v(Conv::Plain, s.notchedConeRidgeOffset);
  v(Conv::Plain, s.notchedConeSlopeA);
  v(Conv::Plain, s.notchedConeSlopeB);
  v(Conv::Plain, s.notchedConeStretch);
  v(Conv::OneDecimal, s.notchedConeHoleShiftX);
  v(Conv::OneDecimal, s.notchedConeHoleShiftY);

  v(Conv::Plain, s.branchReducerMainCircumference);
  v(Conv::Plain, s.branchReducerCircumference2);
  v(Conv::Plain, s.branchReducerCircumference1);
  v(Conv::Plain, s.branchReducerLength);
  v(Conv::Plain, s.branchReducerSlope);
  v(Conv::Plain, s.branchReducerStretch);
  v(Conv::Check, s.branchReducerHoleFrame);
  v(Conv::Plain, s.branchReducerHoleStretch);
  v(Conv::Check, s.branchReducerHoleCentred);
  v(Conv::Plain, s.branchReducerHoleShiftX);
  v(Conv::Plain, s.branchReducerHoleShiftY);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

// Splits at commas and line ends; a line end before an item has begun (an empty
// line, or a line that ends right after a comma) starts no item. Stops after
// `wanted` items.
std::vector<std::string_view> splitItems(std::string_view bytes, std::size_t wanted) {
  std::vector<std::string_view> items;
  std::size_t start = 0;
  bool begun = false;
  for (std::size_t i = 0; i < bytes.size() && items.size() < wanted; ++i) {
    char c = bytes[i];
    if (c == ',') {
      items.push_back(bytes.substr(start, i - start));
      start = i + 1;
      begun = false;
    } else if (isLineEnd(c)) {
      if (begun) items.push_back(bytes.substr(start, i - start));
      start = i + 1;
      begun = false;
    } else if (!isBlank(c)) {
      begun = true;
    }
  }
  if (items.size() < wanted && start < bytes.size()) {
    std::string_view rest = bytes.substr(start);
    bool any = false;
    for (char c : rest) any = any || !isBlank(c);
    if (any) items.push_back(rest);
  }
  return items;
}

std::string_view trimBlanks(std::string_view t) {
  while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
  while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
  return t;
}

// A plain decimal number with "." as mark, optional sign and exponent; the whole
// item must be the number and it must be finite.
std::optional<double> readFileNumber(std::string_view item) {
  std::string_view t = trimBlanks(item);
  bool negative = false;
  if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty() || !((t.front() >= '0' && t.front() <= '9') || t.front() == '.')) return std::nullopt;
  double v = 0;
  auto res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return negative ? -v : v;
}

// Rounded to a whole number with halves to the even one, if it fits 16 bits.
std::optional<std::int16_t> wholeNumber16(double v) {
  double r = (std::fabs(v - std::trunc(v)) == 0.5) ? 2 * std::round(v / 2) : std::round(v);
  if (r < -32768 || r > 32767) return std::nullopt;
  return static_cast<std::int16_t>(r);
}

double clampTo(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

class Decoder {
 public:
  explicit Decoder(std::vector<std::string_view> items) : items_(std::move(items)) {}
  bool ok() const { return ok_; }

  void operator()(Conv, std::string& field) {
    std::string_view t = trimBlanks(next());
    for (char c : t) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) ok_ = false;
    }
    if (ok_) field.assign(t);
  }

  void operator()(Conv conv, double& field) {
    auto v = number();
    if (!v) return;
    double x = *v;
    switch (conv) {
      case Conv::OneDecimal: x = roundDecimals(x, 1); break;
      case Conv::Correction: x = correction(x); break;
      case Conv::Tab: x = clampTo(roundDecimals(x, 1), 0, 100); break;
      case Conv::MarginSide: x = clampTo(x, kMinSideMargin, kMaxMargin); break;
      case Conv::MarginEnd: x = clampTo(x, 0, kMaxMargin); break;
      case Conv::SegmentCount: x = x < 2 ? 2 : x; break;
      case Conv::NotUsed: return;
      default: break;
    }
    field = x;
  }

  void operator()(Conv conv, float& field) {
    auto v = number();
    if (!v) return;
    double x = *v;
    switch (conv) {
      case Conv::OneDecimal: x = roundDecimals(x, 1); break;
      case Conv::Correction: x = correction(x); break;
      case Conv::MarginEnd: x = clampTo(x, 0, kMaxMargin); break;
      default: break;
    }
    float f = static_cast<float>(x);
    if (!std::isfinite(f)) {  // beyond the range of a single
      ok_ = false;
      return;
    }
    field = f;
  }

  void operator()(Conv conv, std::int16_t& field) {
    auto v = number();
    if (!v) return;
    auto w = wholeNumber16(*v);
    if (!w) {
      ok_ = false;
      return;
    }
    field = (conv == Conv::LineWidth) ? static_cast<std::int16_t>(clampTo(*w, 1, 10)) : *w;
  }

  void operator()(Conv conv, int& field) {
    auto v = number();
    if (!v) return;
    if (conv == Conv::ReducerOption) {
      field = (*v == 1) ? 1 : (*v == 2 ? 2 : 3);
      return;
    }
    auto w = wholeNumber16(*v);
    if (!w) {
      ok_ = false;
      return;
    }
    field = *w;
  }

  void operator()(Conv conv, bool& field) {
    auto v = number();
    if (!v) return;
    if (conv == Conv::Check) {
      auto w = wholeNumber16(*v);
      if (!w || (*w != 0 && *w != 1)) {
        ok_ = false;
        return;
      }
      field = (*w == 1);
    } else {
      field = (*v == 1);
    }
  }

 private:
  static double correction(double x) {
    double r = roundDecimals(x, 4);
    return (r < 0.5 || r > 2) ? 1 : r;
  }

  std::string_view next() {
    if (index_ >= items_.size()) {
      ok_ = false;
      return {};
    }
    return items_[index_++];
  }

  std::optional<double> number() {
    std::string_view t = next();
    if (!ok_) return std::nullopt;
    auto v = readFileNumber(t);
    if (!v) ok_ = false;
    return v;
  }

  std::vector<std::string_view> items_;
  std::size_t index_ = 0;
  bool ok_ = true;
};

// A blank in place of the sign of numbers that are not negative.
void appendNumber(std::string& out, double v, int digits) {
  if (!std::isfinite(v) || v == 0) {
    out += " 0";
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  // The largest doubles round up past the range at 15 digits, and reading would refuse
  // the whole record: write the largest 15-digit value instead.
  double back = 0;
  auto check = std::from_chars(buf, res.ptr, back, std::chars_format::general);
  if (check.ec == std::errc::result_out_of_range || !std::isfinite(back)) {
    constexpr char kLargest[] = "1.79769313486231e+308";
    out += v > 0 ? " " : "-";
    out += kLargest;
    return;
  }
  if (v > 0) out += ' ';
  out.append(buf, res.ptr);
}

void appendNumber(std::string& out, float v) {
  if (!std::isfinite(v) || v == 0) {
    out += " 0";
    return;
  }
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  if (v > 0) out += ' ';
  out.append(buf, res.ptr);
}

class Encoder {
 public:
  std::string line;

  void operator()(Conv, const std::string& key) {
    // Only what reading gives back: printable ASCII, no separator, no outer blanks.
    std::string clean;
    for (char c : key) {
      unsigned char u = static_cast<unsigned char>(c);
      if (u >= 0x20 && u <= 0x7E && c != ',') clean += c;
    }
    separate();
    line += trimBlanks(clean);
  }
  void operator()(Conv, double v) { separate(); appendNumber(line, v, 15); }
  void operator()(Conv, float v) { separate(); appendNumber(line, v); }
  void operator()(Conv, std::int16_t v) { separate(); appendNumber(line, static_cast<double>(v), 15); }
  void operator()(Conv, int v) { separate(); appendNumber(line, static_cast<double>(v), 15); }
  void operator()(Conv, bool v) { separate(); line += v ? " 1" : " 0"; }

 private:
  void separate() {
    if (started_) line += ',';
    started_ = true;
  }
  bool started_ = false;
};
// ---- files ----

constexpr const char* kNoBackupText = "varnostne kopije ni bilo mogoče narediti: ";

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Unreadable };

ReadResult readSmallFile(const std::filesystem::path& file, std::string& bytes, std::string& why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    why = fileErrorText(errno);
    return ReadResult::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) return ReadResult::NotRegular;
  if (static_cast<std::uintmax_t>(st.st_size) > kSettingsMaxBytes) return ReadResult::TooLarge;

  // Non-blocking, so a pipe put in its place meanwhile cannot hang the start.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    why = fileErrorText(err);
    return err == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return ReadResult::NotRegular;
  }
  bytes.clear();
  char buf[8192];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      why = fileErrorText(errno);
      ::close(fd);
      return ReadResult::Unreadable;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
    if (bytes.size() > kSettingsMaxBytes) {
      ::close(fd);
      return ReadResult::TooLarge;
    }
  }
  ::close(fd);
  return ReadResult::Ok;
}

std::string defaultFileBytes() {
  std::string bytes(kDefaultSettingsLine);
  bytes += "\r\n";
  return bytes;
}

// Writes the record bytes as the settings file in `folder`, as a careful editor saves:
// through a symbolic link to its target, keeping the file's mode, never over a
// read-only file, and a file that does not read as a record is copied to the backup
// first; where that cannot be done the file stays as it is.
bool writeSettingsBytes(const std::filesystem::path& folder, const std::string& bytes,
                        bool* backupWritten, std::string* why) {
  std::filesystem::path target;
  std::optional<struct stat> existing;
  if (!prepareReplacement(folder / kSettingsFileName, target, existing, why)) return false;
  if (existing) {
    std::string present, readWhy;
    const ReadResult r = readSmallFile(target, present, readWhy);
    const bool intact = r == ReadResult::Ok && decodeSettings(present).has_value();
    if (!intact && r != ReadResult::Missing) {
      std::string backupWhy;
      if (!replaceByCopy(target, folder / kSettingsBackupName, &backupWhy)) {
        if (why) *why = kNoBackupText + backupWhy;
        return false;
      }
      if (backupWritten) *backupWritten = true;
    }
  }
  return writeReplacement(target, bytes, existing, why);
}

}  // namespace

std::optional<StoredSettings> decodeSettings(std::string_view fileBytes) {
  Decoder d(splitItems(fileBytes, kSettingsItemCount));
  StoredSettings s;
  forEachItem(s, d);
  if (!d.ok()) return std::nullopt;
  return s;
}

std::string encodeSettings(const StoredSettings& s) {
  Encoder e;
  forEachItem(s, e);
  e.line += "\r\n";
  return e.line;
}

StoredSettings defaultSettings() {
  static const StoredSettings defaults = decodeSettings(kDefaultSettingsLine).value_or(StoredSettings{});
  return defaults;
}

SettingsLoad loadSettingsFile(const std::filesystem::path& folder) {
  SettingsLoad load;
  load.settings = defaultSettings();
  try {
    load.file = folder / kSettingsFileName;
    std::string bytes;
    std::string why;
    ReadResult r = readSmallFile(load.file, bytes, why);

    if (r == ReadResult::NotRegular) {
      load.source = SettingsSource::DefaultsInMemory;
      load.problem = kNotRegularText;
      return load;
    }
    if (r == ReadResult::Ok) {
      if (auto s = decodeSettings(bytes)) {
        load.settings = *s;
        load.source = SettingsSource::File;
        return load;
      }
      why = kDamagedText;
    } else if (r == ReadResult::TooLarge) {
      why = fileErrorText(EFBIG);
    }

    // The default line takes the name; a damaged file's bytes go to the backup first.
    load.damaged = r != ReadResult::Missing;
    std::string writeWhy;
    if (writeSettingsBytes(folder, defaultFileBytes(), &load.backupWritten, &writeWhy)) {
      load.source = load.damaged ? SettingsSource::ReplacedDamaged : SettingsSource::CreatedDefault;
    } else {
      load.source = SettingsSource::DefaultsInMemory;
      load.problem = (load.damaged ? why + "; " : std::string()) + "privzete vrstice ni bilo mogoče zapisati: " + writeWhy;
    }
  } catch (...) {
    // Paths and strings may throw on exhaustion; the defaults still apply.
    load.settings = defaultSettings();
    load.source = SettingsSource::DefaultsInMemory;
    load.problem = "nepričakovana napaka";
  }
  return load;
}

bool saveSettingsFile(const std::filesystem::path& folder, const StoredSettings& s,
                      std::string* error, std::string* why) {
  std::filesystem::path file;
  std::string reason;
  try {
    file = folder / kSettingsFileName;
    if (writeSettingsBytes(folder, encodeSettings(s), nullptr, &reason)) return true;
  } catch (...) {
    reason = fileErrorText(ENOMEM);
  }
  if (error) *error = file.string();
  if (why) *why = reason;
  return false;
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  // The files the program writes through a temporary file of temporaryFileName's form.
  removeStaleTemporaryFiles(folder, {kSettingsFileName, kSettingsBackupName, "tiskalnik.DAT"});
}

}  // namespace durazid
