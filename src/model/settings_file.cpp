#include "model/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "model/file_calls.h"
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

std::string errnoText(int e) { return fileErrorText(e); }

bool writeAll(int fd, const std::string& bytes) { return writeAllBytes(fd, bytes.data(), bytes.size()); }

std::atomic<unsigned> gTempCounter{0};

constexpr const char* kNotRegularText = "to ni navadna datoteka";
constexpr const char* kReadOnlyText = "datoteka je samo za branje";
constexpr const char* kMissingFileText = "datoteka ne obstaja";
constexpr const char* kNoBackupText = "varnostne kopije ni bilo mogoče narediti: ";

// The end of the chain of symbolic links from `file` (relative targets taken from
// each link's folder): the file a save writes, as a careful editor does. It need not
// exist yet.
bool resolveLinks(const std::filesystem::path& file, std::filesystem::path& target, std::string* why) {
  target = file;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return true;
      if (why) *why = fileErrorText(errno, target);
      return false;
    }
    if (!S_ISLNK(st.st_mode)) return true;
    std::error_code ec;
    const std::filesystem::path next = std::filesystem::read_symlink(target, ec);
    if (ec) {
      if (why) *why = fileErrorText(ec.value(), target);
      return false;
    }
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  if (why) *why = errnoText(ELOOP);
  return false;
}

// Why the user may not change the file (an errno), 0 when it may. Root passes every
// access check, so for root a file without any write permission still counts as
// read-only.
int notWritable(const std::filesystem::path& file, const struct stat& st) {
  if (accessFile(file.c_str(), W_OK) != 0) return errno;
  if (::geteuid() == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  return 0;
}

// Gives the new file `fd` the old file's owner and group where this process may: an
// ordinary user cannot give a file away but may keep its group. Never fails a save.
void keepOwner(int fd, const struct stat& old) {
  struct stat now {};
  if (::fstat(fd, &now) != 0 || (now.st_uid == old.st_uid && now.st_gid == old.st_gid)) return;
  if (::fchown(fd, old.st_uid, old.st_gid) == 0 || now.st_gid == old.st_gid) return;
  if (::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // The file stays this user's, as any new file of theirs.
  }
}

// The old file's owner, group and mode on the new file `fd`; false (errno set) when the
// mode cannot be set. The mode comes last: a change of owner clears the set-id bits.
bool keepAttributes(int fd, const struct stat& old) {
  keepOwner(fd, old);
  return ::fchmod(fd, old.st_mode & 07777) == 0;
}

// A new temporary file beside `final`, named after it; -1 on failure (errno set).
int createTemporary(const std::filesystem::path& final, mode_t mode, std::filesystem::path& temp) {
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = final.parent_path() /
           temporaryFileName(final.filename().string(), ::getpid(), gTempCounter.fetch_add(1));
    fd = openFile(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}

// Copies the bytes of `from` into the file `to` itself (truncated, written, flushed to
// disk, each checked), for a file that a rename cannot replace.
bool copyInPlace(const std::filesystem::path& from, const std::filesystem::path& to, std::string* why) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) {
    if (why) *why = fileErrorText(errno, from);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (out < 0) {
    if (why) *why = fileErrorText(errno, to);
    ::close(in);
    return false;
  }
  struct stat st {};
  std::string reason;
  if (::fstat(out, &st) != 0) {
    reason = fileErrorText(errno);
  } else if (!S_ISREG(st.st_mode)) {
    reason = kNotRegularText;
  } else if (::ftruncate(out, 0) != 0) {
    reason = fileErrorText(errno);
  }
  char buf[65536];
  while (reason.empty()) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno != EINTR) reason = fileErrorText(errno);
    } else if (n == 0) {
      break;
    } else if (!writeAllBytes(out, buf, static_cast<std::size_t>(n))) {
      reason = fileErrorText(errno);
    }
  }
  ::close(in);
  if (reason.empty() && syncFile(out) != 0) reason = fileErrorText(errno);
  if (closeFile(out) != 0 && reason.empty()) reason = fileErrorText(errno);
  if (!reason.empty() && why) *why = reason;
  return reason.empty();
}

// Makes the written temporary file durable and puts it in place of `final`; on any
// failure the temporary file is removed and `final` stays as it was. With
// `copyWhenStuck`, a file that cannot be renamed over (a mount point) gets the bytes
// written into it instead, and cannot then be kept whole.
bool commitTemporary(int fd, bool ok, int err, const std::filesystem::path& temp,
                     const std::filesystem::path& final, std::string* why, bool copyWhenStuck = false) {
  if (ok && syncFile(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (closeFile(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && renameFile(temp.c_str(), final.c_str()) != 0) {
    ok = false;
    err = errno;
    if (copyWhenStuck && (err == EBUSY || err == EXDEV)) {
      const bool copied = copyInPlace(temp, final, why);
      ::unlink(temp.c_str());
      return copied;
    }
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (why) *why = fileErrorText(err, temp);
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  const std::filesystem::path folder = final.parent_path();
  int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

// Whether `target` may be replaced: nothing there yet, or a regular file the user may
// write. `existing` is filled when there is a file.
bool mayReplace(const std::filesystem::path& target, std::optional<struct stat>& existing,
                std::string* why) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    if (why) *why = fileErrorText(errno, target);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    if (why) *why = S_ISDIR(st.st_mode) ? fileErrorText(EISDIR) : kNotRegularText;
    return false;
  }
  // A file on a read-only filesystem is named as such, not as a read-only file.
  if (const int err = notWritable(target, st)) {
    if (why) *why = err == EACCES || err == EPERM ? kReadOnlyText : fileErrorText(err, target);
    return false;
  }
  existing = st;
  return true;
}

// The file a save of `file` replaces (the end of its links), when it may be replaced.
bool prepareTarget(const std::filesystem::path& file, std::filesystem::path& target,
                   std::optional<struct stat>& existing, std::string* why) {
  return resolveLinks(file, target, why) && mayReplace(target, existing, why);
}

// Writes `bytes` in place of `target` through a temporary file and a rename; the
// file's owner, group (where this process may set them) and mode are kept (a private
// file never becomes readable to others meanwhile).
bool writeReplacement(const std::filesystem::path& target, const std::string& bytes,
                      const std::optional<struct stat>& existing, std::string* why) {
  std::filesystem::path temp;
  const int fd = createTemporary(target, existing ? 0600 : 0666, temp);
  if (fd < 0) {
    if (why) *why = fileErrorText(errno, target);
    return false;
  }
  bool ok = true;
  int err = 0;
  if (existing && !keepAttributes(fd, *existing)) {
    ok = false;
    err = errno;
  }
  if (ok && !writeAll(fd, bytes)) {
    ok = false;
    err = errno;
  }
  // Once more after the writes: a write by a process that may not keep set-id bits
  // clears them.
  if (ok && existing && ::fchmod(fd, existing->st_mode & 07777) != 0) {
    ok = false;
    err = errno;
  }
  return commitTemporary(fd, ok, err, temp, target, why);
}

// Copies the bytes of `source` to `backup` (through a temporary file and a rename, so
// an older backup stays whole until the new one is complete).
bool keepBackup(const std::filesystem::path& source, const std::filesystem::path& backup,
                std::string* why) {
  const int in = ::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    if (why) *why = kNoBackupText + fileErrorText(errno, source);
    return false;
  }
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    if (why) *why = std::string(kNoBackupText) + kNotRegularText;
    return false;
  }
  std::filesystem::path temp;
  const int out = createTemporary(backup, 0600, temp);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    if (why) *why = kNoBackupText + fileErrorText(err, backup);
    return false;
  }
  bool ok = ::fchmod(out, st.st_mode & 0777) == 0;
  int err = ok ? 0 : errno;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      err = errno;
    } else if (n == 0) {
      break;
    } else if (!writeAll(out, std::string(buf, static_cast<std::size_t>(n)))) {
      ok = false;
      err = errno;
    }
  }
  ::close(in);
  std::string commitWhy;
  if (commitTemporary(out, ok, err, temp, backup, &commitWhy)) return true;
  if (why) *why = kNoBackupText + commitWhy;
  return false;
}

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Unreadable };

ReadResult readSmallFile(const std::filesystem::path& file, std::string& bytes, std::string& why) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return ReadResult::Missing;
    why = errnoText(errno);
    return ReadResult::Unreadable;
  }
  if (!S_ISREG(st.st_mode)) return ReadResult::NotRegular;
  if (static_cast<std::uintmax_t>(st.st_size) > kSettingsMaxBytes) return ReadResult::TooLarge;

  // Non-blocking, so a pipe put in its place meanwhile cannot hang the start.
  int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = errnoText(errno);
    return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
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
      why = errnoText(errno);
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
  if (!prepareTarget(folder / kSettingsFileName, target, existing, why)) return false;
  if (existing) {
    std::string present, readWhy;
    const ReadResult r = readSmallFile(target, present, readWhy);
    const bool intact = r == ReadResult::Ok && decodeSettings(present).has_value();
    if (!intact && r != ReadResult::Missing) {
      if (!keepBackup(target, folder / kSettingsBackupName, why)) return false;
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
      why = "datoteka je poškodovana";
    } else if (r == ReadResult::TooLarge) {
      why = "datoteka je prevelika";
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

std::string fileErrorText(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "dostop ni dovoljen";
    case ENOSPC: return "na disku ni dovolj prostora";
    case EDQUOT: return "na disku ni dovolj prostora";
    case EFBIG: return "datoteka je prevelika";
    case EROFS: return "datotečni sistem je samo za branje";
    case ENOENT: return "mapa ne obstaja";
    case ENOTDIR: return "del poti ni mapa";
    case EISDIR: return "na tem mestu je mapa";
    case ELOOP: return "preveč simbolnih povezav";
    case ENAMETOOLONG: return "ime je predolgo";
    case EIO: return "napaka pri branju ali pisanju na disk";
    case EMFILE:
    case ENFILE: return "odprtih je preveč datotek";
    case ENOMEM: return "ni dovolj pomnilnika";
    default: return "sistemska napaka " + std::to_string(err);
  }
}

std::string fileErrorText(int err, const std::filesystem::path& file) {
  if (err != ENOENT) return fileErrorText(err);
  // Missing is the file where its folder is there, else the folder.
  const std::filesystem::path folder = file.parent_path();
  struct stat st {};
  const bool folderThere = ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  return folderThere ? kMissingFileText : fileErrorText(err);
}

bool replaceFile(const std::filesystem::path& file, const std::string& bytes, std::string* why) {
  try {
    std::filesystem::path target;
    std::optional<struct stat> existing;
    return prepareTarget(file, target, existing, why) && writeReplacement(target, bytes, existing, why);
  } catch (...) {
    if (why) *why = fileErrorText(ENOMEM);
    return false;
  }
}

FileReplacement::~FileReplacement() { abandon(); }

namespace {

// Whether the writer may write into `target` itself: still the file `existing` was,
// a regular file, and it opens for writing.
bool writableInPlace(const std::filesystem::path& target, const struct stat& existing) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == existing.st_dev &&
                    st.st_ino == existing.st_ino;
  ::close(fd);
  return same;
}

}  // namespace

bool FileReplacement::begin(const std::filesystem::path& file) {
  abandon();
  error_.clear();
  inPlace_ = false;
  mode_.reset();
  try {
    std::optional<struct stat> existing;
    if (!prepareTarget(file, target_, existing, &error_)) return false;
    std::filesystem::path temp;
    const int fd = createTemporary(target_, existing ? 0600 : 0666, temp);
    if (fd < 0) {
      const int err = errno;
      // A folder that takes no new file: the writer writes into the file itself.
      if (existing && (err == EACCES || err == EPERM) && writableInPlace(target_, *existing)) {
        temp_ = target_;
        inPlace_ = true;
        return true;
      }
      error_ = fileErrorText(err, target_);
      return false;
    }
    temp_ = temp;
    // Closed again: the writer opens the file by its name.
    const bool modeKept = !existing || keepAttributes(fd, *existing);
    if (existing) mode_ = existing->st_mode & 07777;
    const int err = errno;
    if (::close(fd) != 0 || !modeKept) {
      error_ = fileErrorText(modeKept ? errno : err);
      abandon();
      return false;
    }
    return true;
  } catch (...) {
    error_ = fileErrorText(ENOMEM);
    abandon();
    return false;
  }
}

bool FileReplacement::commit() {
  if (temp_.empty()) {
    error_ = kMissingFileText;
    return false;
  }
  if (inPlace_) {
    // Written into the file itself: only made durable.
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    int err = fd < 0 ? errno : 0;
    if (fd >= 0 && syncFile(fd) != 0) err = errno;
    if (fd >= 0 && closeFile(fd) != 0 && err == 0) err = errno;
    temp_.clear();
    if (err != 0) error_ = fileErrorText(err, target_);
    return err == 0;
  }
  const int fd = ::open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error_ = fileErrorText(errno, temp_);
    abandon();
    return false;
  }
  bool ok = true;
  int err = 0;
  if (mode_ && ::fchmod(fd, *mode_) != 0) {
    ok = false;
    err = errno;
  }
  // The temporary file is gone after this, renamed or removed.
  ok = commitTemporary(fd, ok, err, temp_, target_, &error_, true);
  temp_.clear();
  return ok;
}

void FileReplacement::abandon() {
  if (temp_.empty()) return;
  // In place the file is the target itself and stays.
  if (!inPlace_) ::unlink(temp_.c_str());
  temp_.clear();
}

std::string temporaryFilePrefix(const std::string& name) {
  // Room for ".tmp-" and two numbers of up to 10 digits within a 255-byte name.
  constexpr std::size_t kMaxKept = 255 - 5 - 10 - 1 - 10;
  std::size_t keep = std::min(name.size(), kMaxKept);
  // Never cut a UTF-8 character in two.
  while (keep < name.size() && keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
  return name.substr(0, keep) + ".tmp-";
}

std::string temporaryFileName(const std::string& name, long long pid, unsigned n) {
  return temporaryFilePrefix(name) + std::to_string(pid) + "-" + std::to_string(n);
}

void removeStaleTemporaryFiles(const std::filesystem::path& folder) {
  // The files the program writes through a temporary file of temporaryFileName's form.
  removeStaleTemporaryFiles(folder, {kSettingsFileName, kSettingsBackupName, "tiskalnik.DAT"});
}

namespace {

// Whether the file at `path`, a temporary file of process `pid`, is surely abandoned:
// a regular file (not followed if a link) of this user, not written for
// kStaleTemporaryFileAge, whose process is gone. Only the time of the last write is
// judged: the change time also moves with renames and permission changes, which say
// nothing about a save, and a test cannot set it.
bool abandonedTemporary(const std::filesystem::path& path, long long pid) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) return false;
  const auto written = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::seconds(st.st_mtim.tv_sec)));
  // A time in the future (another computer's clock) is not old.
  if (std::chrono::system_clock::now() - written < kStaleTemporaryFileAge) return false;
  // This process has begun no save yet, so a file with its id was left by an earlier
  // process that had the same id (as a container's program often has).
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The stale temporary files of `names` in `folder` (see removeStaleTemporaryFiles).
void removeStaleIn(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  // Digits only, no sign, no leading zero, at most `maxDigits`.
  auto number = [](std::string_view t, std::size_t maxDigits, unsigned long long& value) {
    if (t.empty() || t.size() > maxDigits || (t[0] == '0' && t.size() > 1)) return false;
    for (char c : t)
      if (c < '0' || c > '9') return false;
    return std::from_chars(t.data(), t.data() + t.size(), value).ec == std::errc();
  };
  try {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
      if (ec) return;
      const std::string name = it->path().filename().string();
      for (const std::string& own : names) {
        const std::string prefix = temporaryFilePrefix(own);
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view rest = std::string_view(name).substr(prefix.size());
        const std::size_t dash = rest.find('-');
        unsigned long long pid = 0, n = 0;
        if (dash == std::string_view::npos || !number(rest.substr(0, dash), 10, pid) ||
            !number(rest.substr(dash + 1), 10, n) || pid == 0 ||
            pid > static_cast<unsigned long long>(std::numeric_limits<pid_t>::max()) ||
            n > std::numeric_limits<unsigned>::max())
          continue;
        // Only a file of a save that cannot finish any more.
        if (abandonedTemporary(it->path(), static_cast<long long>(pid))) ::unlink(it->path().c_str());
      }
    }
  } catch (...) {
    // A folder that cannot be listed leaves its files as they are.
  }
}

}  // namespace

void removeStaleTemporaryFiles(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  try {
    removeStaleIn(folder, names);
    // A file that is a link is saved at its target, with its temporary files beside it.
    for (const std::string& name : names) {
      std::filesystem::path target;
      const std::filesystem::path file = folder / name;
      if (!resolveLinks(file, target, nullptr) || target == file) continue;
      removeStaleIn(target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path(),
                    {target.filename().string()});
    }
  } catch (...) {
  }
}

}  // namespace durazid
