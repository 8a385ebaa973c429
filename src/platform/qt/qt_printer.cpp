#include "platform/qt/qt_printer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPageLayout>
#include <QPageSize>
#include <QPen>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <cups/cups.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "model/file_calls.h"

namespace durazid::platform::qt {

// The job's PDF on its way into a file: the spool file's descriptor, or the print
// file's replacement, which writes through the descriptor that made its temporary file.
// Qt's PDF writer does not look at what its writes return, so every write, the last
// push of the buffer, the sync and the close are checked here and the first failure's
// errno is kept.
class PdfFileSink : public QIODevice {
 public:
  explicit PdfFileSink(int fd) : fd_(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  explicit PdfFileSink(FileReplacement& file) : file_(&file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
  ~PdfFileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  PdfFileSink(const PdfFileSink&) = delete;
  PdfFileSink& operator=(const PdfFileSink&) = delete;

  // The errno of the first write that failed so far, 0 when none has.
  int error() const { return error_; }
  // Whether what was written ends with the trailer the PDF writer puts last.
  bool endsWithTrailer() const { return tail_.trimmed().endsWith("%%EOF"); }

  // Ends the file: the rest of the buffer, then (when `keep`) the sync, and the close;
  // a replacement's sync and close are its commit's. Returns the errno of the first
  // step that failed, 0 when the file is whole.
  int finish(bool keep = true) {
    if (file_) {
      if (keep) push(FileStep::Flush);
      buffer_.clear();
      file_ = nullptr;
      close();
      return error_;
    }
    if (fd_ < 0) return error_;
    if (keep) {
      push(FileStep::Flush);
      if (error_ == 0 && syncFile(fd_) != 0) remember(errno);
    }
    buffer_.clear();
    const int fd = std::exchange(fd_, -1);
    if (closeFile(fd) != 0 && keep) remember(errno);
    close();
    return error_;
  }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 len) override {
    if (error_ != 0 || (fd_ < 0 && !file_)) return -1;
    buffer_.append(data, len);
    tail_.append(data, len);
    if (tail_.size() > 2 * kTail) tail_.remove(0, tail_.size() - kTail);
    if (buffer_.size() >= kChunk) push(FileStep::Write);
    return error_ != 0 ? -1 : len;
  }

 private:
  static constexpr qsizetype kChunk = 16 * 1024;
  static constexpr qsizetype kTail = 64;

  void remember(int err) {
    if (error_ == 0) error_ = err != 0 ? err : EIO;
  }
  void push(FileStep step) {
    if (error_ == 0 && !buffer_.isEmpty()) {
      const auto size = static_cast<std::size_t>(buffer_.size());
      if (!(file_ ? file_->write(buffer_.constData(), size, step) : writeAllBytes(fd_, buffer_.constData(), size, step)))
        remember(errno);
    }
    buffer_.clear();
  }

  int fd_ = -1;
  FileReplacement* file_ = nullptr;
  int error_ = 0;
  QByteArray buffer_;
  QByteArray tail_;
};

namespace {

constexpr double twipsPerMm = 56.7;
constexpr qint64 maxChoiceFileSize = 64 * 1024;
const char* const kJobTitle = "Durazid - kvorela";

QString qs(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string str(const QString& s) { return s.toUtf8().toStdString(); }

std::string oneLine(std::string s) {
  std::erase_if(s, [](char c) { return c == '\n' || c == '\r'; });
  return s;
}

// A paper by its key: one of the printer's own (such as a borderless size), a standard
// one, or a custom size as Qt names it ("Custom.200.5x300mm").
std::optional<QPageSize> pageSizeNamed(const std::string& name, const QString& printerName) {
  const QString wanted = qs(name).trimmed();
  if (wanted.isEmpty()) return std::nullopt;
  if (!printerName.isEmpty()) {
    const QList<QPageSize> own = QPrinterInfo::printerInfo(printerName).supportedPageSizes();
    for (const QPageSize& size : own)
      if (size.key() == wanted) return size;
  }
  for (int id = 0; id <= static_cast<int>(QPageSize::LastPageSize); ++id) {
    const auto pid = static_cast<QPageSize::PageSizeId>(id);
    if (pid == QPageSize::Custom) continue;
    if (QPageSize::key(pid).compare(wanted, Qt::CaseInsensitive) == 0) return QPageSize(pid);
  }
  static const QRegularExpression custom(
      QStringLiteral("^Custom\\.([0-9]+(?:\\.[0-9]+)?)x([0-9]+(?:\\.[0-9]+)?)(mm|pt|in|pc|DD|cc)$"));
  const QRegularExpressionMatch m = custom.match(wanted);
  if (!m.hasMatch()) return std::nullopt;
  const double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
  if (!(w > 0 && h > 0 && w < 1e5 && h < 1e5)) return std::nullopt;
  static const std::pair<const char*, QPageSize::Unit> units[] = {
      {"mm", QPageSize::Millimeter}, {"pt", QPageSize::Point}, {"in", QPageSize::Inch},
      {"pc", QPageSize::Pica},       {"DD", QPageSize::Didot}, {"cc", QPageSize::Cicero}};
  for (const auto& [suffix, unit] : units)
    if (m.captured(3) == QLatin1String(suffix)) {
      const QPageSize size(QSizeF(w, h), unit, QString(), QPageSize::ExactMatch);
      if (size.isValid()) return size;
    }
  return std::nullopt;
}

constexpr const char* kOwnFileRefusal = "Kvorele ni mogoče shraniti v datoteko programa: ";
constexpr const char* kFileFailure = "Kvorele ni bilo mogoče shraniti v datoteko: ";
constexpr const char* kSpoolCreateFailure = "Začasne datoteke za tiskanje ni bilo mogoče ustvariti v mapi: ";
constexpr const char* kSpoolWriteFailure = "Začasne datoteke za tiskanje ni bilo mogoče zapisati: ";

std::string nativePath(const QString& path) {
  return str(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
}

// "<what><path> (<reason>)"; without the reason when it is not known.
std::string fileMessage(const char* what, const QString& path, const std::string& reason) {
  std::string text = what + nativePath(path);
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

// Why the system does not let a file be written, "" when it does.
std::string openFailure(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return fileErrorText(errno);
  ::close(fd);
  return {};
}

// The file a path names once links and "..": the link's target when it exists.
QString resolvedPath(const QString& path) {
  const QFileInfo info(path);
  if (info.exists()) return info.canonicalFilePath();
  const QString dir = info.absoluteDir().canonicalPath();
  return dir.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : QDir(dir).filePath(info.fileName());
}

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

std::optional<FileId> fileId(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

// The files that exist under one of the program's names in `folder`: `name` itself and
// its backups and temporary files ("<name>.<anything>").
void collectOwnFiles(const std::filesystem::path& folder, const std::string& name, std::vector<FileId>& out) {
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) return;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return;
    const std::string entry = it->path().filename().string();
    if (entry != name && entry.compare(0, name.size() + 1, name + '.') != 0) continue;
    if (const auto id = fileId(it->path())) out.push_back(*id);
  }
}

// Hands a finished PDF to the print system; "" when it took the job, else what the
// user is told.
std::string submitToPrintSystem(const QPrinter& printer, const QString& file, bool landscape) {
  // The queue without an instance name, as the print system knows it.
  const QByteArray queue = printer.printerName().section(u'/', 0, 0).toUtf8();
  const QByteArray media = printer.pageLayout().pageSize().key().toUtf8();
  const char* sides = "one-sided";
  switch (printer.duplex()) {
    case QPrinter::DuplexAuto:
      sides = landscape ? "two-sided-short-edge" : "two-sided-long-edge";
      break;
    case QPrinter::DuplexLongSide: sides = "two-sided-long-edge"; break;
    case QPrinter::DuplexShortSide: sides = "two-sided-short-edge"; break;
    case QPrinter::DuplexNone: break;
  }
  cups_option_t* options = nullptr;
  int count = 0;
  if (!media.isEmpty()) count = cupsAddOption("media", media.constData(), count, &options);
  count = cupsAddOption("sides", sides, count, &options);
  const int job = cupsPrintFile(queue.constData(), QFile::encodeName(file).constData(), kJobTitle, count, options);
  cupsFreeOptions(count, options);
  if (job > 0) return {};
  const std::string name = str(printer.printerName());
  const ipp_status_t status = cupsLastError();
  const std::string why = cupsLastErrorString() && *cupsLastErrorString() ? cupsLastErrorString() : "no job";
  // No service to talk to (stopped, its socket gone) is not a queue that said no; the
  // library gives only the system's error for it.
  if (status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL) {
    http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
    if (!http) return "Tiskalnik " + name + " ni dosegljiv.";
    httpClose(http);
  }
  return "Tiskalnik " + name + " ni sprejel tiskanja: " + oneLine(why);
}

}  // namespace

bool isProgramFile(const std::string& path, const std::string& workingFolder) {
  // A link that points at nothing yet is judged by the file a write through it creates.
  const QString target = resolvedPath(QFile::decodeName(linkEnd(std::filesystem::path(path)).c_str()));
  const QDir folder(qs(workingFolder));
  // The settings and the printer choice, their backups and temporary files.
  static const char* const kOwnNames[] = {"podatki.DAT", "tiskalnik.DAT"};
  for (const char* name : kOwnNames) {
    for (const QString& own : {resolvedPath(folder.absoluteFilePath(QString::fromLatin1(name))),
                               QDir::cleanPath(folder.absoluteFilePath(QString::fromLatin1(name)))}) {
      if (target == own || target.startsWith(own + u'.')) return true;
    }
  }
  // Any other name of the same file, such as a hard link: the same device and inode.
  const std::optional<FileId> id = fileId(path);
  if (!id) return false;
  std::vector<FileId> own;
  try {
    const std::filesystem::path dir(workingFolder);
    for (const char* name : kOwnNames) {
      collectOwnFiles(dir, name, own);
      // A settings file that is a link is saved at its target, with its temporary files
      // beside it.
      const std::filesystem::path end = linkEnd(dir / name);
      if (end != dir / name) collectOwnFiles(end.parent_path(), end.filename().string(), own);
    }
  } catch (...) {
    return true;  // not known to be another file: refused
  }
  return std::find(own.begin(), own.end(), *id) != own.end();
}

QRectF printableArea(QSizeF paperMm, QMarginsF m, bool landscape) {
  if (landscape) {
    paperMm.transpose();
    m = QMarginsF(m.bottom(), m.left(), m.top(), m.right());
  }
  const double w = std::max(0.0, paperMm.width() - m.left() - m.right());
  const double h = std::max(0.0, paperMm.height() - m.top() - m.bottom());
  return {m.left(), m.top(), w, h};
}

std::string printerChoicePath(const std::string& workingFolder) {
  return str(QDir(qs(workingFolder)).filePath(QStringLiteral("tiskalnik.DAT")));
}

std::optional<PrinterChoice> readPrinterChoice(const std::string& path) {
  const QFileInfo info(qs(path));
  if (!info.isFile() || info.size() > maxChoiceFileSize) return std::nullopt;
  QFile f(info.filePath());
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray all = f.readAll();
  PrinterChoice c;
  bool hasPrinter = false;
  for (const QByteArray& raw : all.split('\n')) {
    const QString line = QString::fromUtf8(raw).trimmed();
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0) continue;
    const QString key = line.left(eq).trimmed();
    const std::string value = str(line.mid(eq + 1).trimmed());
    if (key == u"printer") {
      c.printer = value;
      hasPrinter = true;
    } else if (key == u"output") {
      c.output = value;
    } else if (key == u"paper") {
      c.paper = value;
    }
  }
  if (!hasPrinter) return std::nullopt;
  return c;
}

bool writePrinterChoice(const std::string& path, const PrinterChoice& choice, std::string* error) {
  const std::string text = "printer=" + oneLine(choice.printer) + "\noutput=" + oneLine(choice.output) +
                           "\npaper=" + oneLine(choice.paper) + "\n";
  // Not QSaveFile: it takes a failed flush of its buffer at the commit for success and
  // puts a short file in place.
  std::string why;
  const bool ok = replaceFile(std::filesystem::path(path), text, &why);
  if (!ok) {
    // Without the file the next start knows nothing of the choice.
    if (error)
      *error = fileMessage("Nastavitev tiskalnika ni bilo mogoče shraniti v datoteko: ", qs(path), why) +
               "\nIzbira tiskalnika ni ohranjena.";
  }
  return ok;
}

QFont qtFont(const Font& font) {
  const QString name = qs(font.name).trimmed().toLower();
  QFont f;
  if (name == u"arial" || name == u"arial ce") {
    f.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  } else if (name == u"ms sans serif") {
    f.setFamilies({QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(),
                   QStringLiteral("DejaVu Sans")});
  } else {
    f.setFamilies({qs(font.name), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  }
  const double size = std::isfinite(font.size) && font.size > 0 ? std::min(font.size, 500.0) : 8.25;
  f.setPointSizeF(size);
  f.setBold(font.bold);
  return f;
}

QtPrinter::QtPrinter(std::string workingFolder)
    : folder_(std::move(workingFolder)), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  applyChoice(readPrinterChoice(printerChoicePath(folder_)));
  // A print killed before its rename leaves its temporary file; no job of this run has
  // begun yet.
  if (printsToFile() && !printer_->outputFileName().isEmpty()) {
    const std::filesystem::path out(QFile::encodeName(printer_->outputFileName()).toStdString());
    removeStaleTemporaryFiles(out.parent_path().empty() ? std::filesystem::path(".") : out.parent_path(),
                              {out.filename().string()});
  }
  printer_->setDocName(QString::fromUtf8(kJobTitle));
  printer_->setCreator(QStringLiteral("Durazid"));
  font_ = qtFont(Font{});
}

QtPrinter::~QtPrinter() {
  if (painter_ && painter_->isActive()) painter_->end();
  painter_.reset();
  writer_.reset();
  if (sink_) sink_->finish(false);
}

void QtPrinter::usePdf(const std::string& path) {
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setOutputFileName(qs(path));
  printer_->setResolution(600);
  printer_->setPageSize(QPageSize(QPageSize::A4));
  printer_->setFullPage(true);
  printer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

void QtPrinter::applyChoice(const std::optional<PrinterChoice>& choice) {
  const QDir dir(qs(folder_));
  if (choice) {
    bool used = false;
    if (choice->printer.empty()) {
      usePdf(str(dir.absoluteFilePath(choice->output.empty() ? QStringLiteral("kvorela.pdf")
                                                             : qs(choice->output))));
      used = true;
    } else if (!QPrinterInfo::printerInfo(qs(choice->printer)).isNull()) {
      printer_->setOutputFormat(QPrinter::NativeFormat);
      printer_->setPrinterName(qs(choice->printer));
      used = true;
    }
    if (used) {
      if (auto size = pageSizeNamed(choice->paper, choice->printer.empty() ? QString() : qs(choice->printer))) {
        printer_->setPageSize(*size);
        // A system printer's unprintable edges are those of the paper (none on a
        // borderless one), not those of the paper it had before.
        if (!choice->printer.empty()) {
          const QPageLayout layout = printer_->pageLayout();
          printer_->setPageMargins(layout.minimumMargins(), layout.units());
        }
      }
      return;
    }
  }
  // No usable stored choice: the system's printer if there is one, else PDF.
  if (!QPrinterInfo::availablePrinters().isEmpty()) {
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) info = QPrinterInfo::availablePrinters().constFirst();
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(info.printerName());
    return;
  }
  usePdf(str(dir.absoluteFilePath(QStringLiteral("kvorela.pdf"))));
}

bool QtPrinter::printsToFile() const { return printer_->outputFormat() == QPrinter::PdfFormat; }

PrinterChoice QtPrinter::currentChoice() const {
  PrinterChoice c;
  if (printsToFile())
    c.output = str(printer_->outputFileName());
  else
    c.printer = str(printer_->printerName());
  c.paper = str(printer_->pageLayout().pageSize().key());
  return c;
}

double QtPrinter::devicePerTwip() const {
  return printer_->resolution() / (twipsPerMm * 25.4);
}

QPen QtPrinter::pen() const {
  QPen p(Qt::black);
  p.setCosmetic(false);
  p.setWidthF(lineWidth_);  // device pixels: the painter draws untransformed
  p.setCapStyle(Qt::RoundCap);
  p.setJoinStyle(Qt::RoundJoin);
  return p;
}

void QtPrinter::setLineWidth(int multiple) { lineWidth_ = std::clamp(multiple, 1, 10); }

void QtPrinter::line(double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
  if (style_ == LineStyle::Invisible) {
    writesHold();
    return;
  }
  if (!beginDrawing()) return;
  const double k = devicePerTwip();
  painter_->setPen(pen());
  painter_->drawLine(QPointF(x1 * k, y1 * k), QPointF(x2 * k, y2 * k));
}

void QtPrinter::setFont(const Font& font) { font_ = qtFont(font); }

double QtPrinter::text(double x, double y, std::string_view s) {
  const double next = (std::isfinite(y) ? y : 0) + lineHeight();
  if (s.empty() || !std::isfinite(x) || !std::isfinite(y)) return next;
  if (!beginDrawing()) return next;
  const double k = devicePerTwip();
  painter_->setFont(font_);
  painter_->setPen(QPen(Qt::black));
  const QFontMetricsF fm(font_, printer_.get());
  painter_->drawText(QPointF(x * k, y * k + fm.ascent()), qs(s));
  return next;
}

double QtPrinter::lineHeight() const {
  return QFontMetricsF(font_, printer_.get()).lineSpacing() / devicePerTwip();
}

double QtPrinter::textWidth(std::string_view s) const {
  return QFontMetricsF(font_, printer_.get()).horizontalAdvance(qs(s)) / devicePerTwip();
}

void QtPrinter::setOrientation(int orientation) { orientation_ = orientation == 1 ? 1 : 2; }

int QtPrinter::orientation() const { return orientation_; }

QRectF QtPrinter::printableRect() const {
  if (job_ == Job::Drawing) return jobRect_;
  // The device stands upright between jobs: its margins are the paper's upright ones.
  // It keeps them unturned when the page is turned, so they are turned here.
  const QPageLayout layout = printer_->pageLayout();
  return printableArea(layout.pageSize().size(QPageSize::Millimeter), layout.margins(QPageLayout::Millimeter),
                       orientation_ != 1);
}

double QtPrinter::printableWidth() const { return printableRect().width() * twipsPerMm; }

double QtPrinter::printableHeight() const { return printableRect().height() * twipsPerMm; }

void QtPrinter::newPage() {
  if (job_ == Job::Drawing && writesHold()) pagePending_ = true;
}

void QtPrinter::fail(std::string text) {
  failure_ = std::move(text);
  job_ = Job::Failed;
}

bool QtPrinter::beginDrawing() {
  if (job_ == Job::Failed) return false;
  if (job_ == Job::Idle) {
    failure_.clear();
    lastOutput_.clear();
    pagePending_ = false;
    pagesBegun_ = delivered_ = 0;
    if (printsToFile()) {
      const QString final = printer_->outputFileName();
      bool own = true;
      try {
        own = programFileCheck_(str(final), folder_);
      } catch (...) {
      }
      if (own) {
        fail(kOwnFileRefusal + nativePath(final));
        return false;
      }
      // The old file stays whole until the new one is: the device writes a temporary
      // file beside it, which takes its place at the end.
      replacement_ = std::make_unique<FileReplacement>();
      if (!replacement_->begin(std::filesystem::path(QFile::encodeName(final).toStdString()))) {
        fail(fileMessage(kFileFailure, final, replacement_->error()));
        replacement_.reset();
        return false;
      }
      finalOutput_ = final;
    }
    // The whole page as it lies, the printable rectangle placed by hand.
    jobRect_ = printableRect();
    const QPageLayout::Orientation turn = orientation_ == 1 ? QPageLayout::Portrait : QPageLayout::Landscape;
    painter_ = std::make_unique<QPainter>();
    bool begun = false;
    if (printsToFile()) {
      // Written through the replacement only: its temporary file is never opened again
      // by name, so nothing put at that name meanwhile can take the print.
      makeWriter(std::make_unique<PdfFileSink>(*replacement_), turn);
      begun = painter_->begin(writer_.get());
      if (!begun) fail(fileMessage(kFileFailure, finalOutput_, sink_->error() ? fileErrorText(sink_->error()) : ""));
    } else {
      const QString folder = QDir::tempPath();
      QByteArray name = QFile::encodeName(QDir(folder).filePath(QStringLiteral("durazid-XXXXXX.pdf")));
      // Qt gives no folder for a temporary folder that does not exist.
      const int fd = folder.isEmpty() ? -1 : ::mkostemps(name.data(), 4, O_CLOEXEC);
      if (fd < 0) {
        const QString named = folder.isEmpty() ? qEnvironmentVariable("TMPDIR") : folder;
        fail(fileMessage(kSpoolCreateFailure, named, fileErrorText(folder.isEmpty() ? ENOENT : errno)));
      } else {
        spoolPath_ = name.toStdString();
        makeWriter(std::make_unique<PdfFileSink>(fd), turn);
        begun = painter_->begin(writer_.get());
        if (!begun) fail(fileMessage(kSpoolWriteFailure, QFile::decodeName(name), openFailure(QFile::decodeName(name))));
      }
    }
    if (!begun) {
      painter_.reset();
      dropSpool();
      replacement_.reset();
      return false;
    }
    const double k = printer_->resolution() / 25.4;
    painter_->translate(jobRect_.x() * k, jobRect_.y() * k);
    job_ = Job::Drawing;
    pagesBegun_ = 1;
    return true;
  }
  if (!writesHold()) return false;
  if (pagePending_) {
    pagePending_ = false;
    const bool begunPage = writer_->newPage();
    // The page before went out with this: a failed write ends the print here.
    if (!writesHold()) return false;
    if (!begunPage) {
      fail("Nove strani ni bilo mogoče začeti.");
      return false;
    }
    ++pagesBegun_;
  }
  return true;
}

bool QtPrinter::writesHold() {
  if (job_ != Job::Drawing || !sink_) return job_ != Job::Failed;
  const int err = sink_->error();
  if (err == 0) return true;
  fail(printsToFile() ? fileMessage(kFileFailure, finalOutput_, fileErrorText(err))
                      : fileMessage(kSpoolWriteFailure, QFile::decodeName(spoolPath_.c_str()), fileErrorText(err)));
  return false;
}

void QtPrinter::makeWriter(std::unique_ptr<PdfFileSink> sink, QPageLayout::Orientation turn) {
  sink_ = std::move(sink);
  writer_ = std::make_unique<QPdfWriter>(sink_.get());
  writer_->setResolution(printer_->resolution());
  writer_->setTitle(QString::fromUtf8(kJobTitle));
  writer_->setCreator(QStringLiteral("Durazid"));
  // The whole paper as it lies; the printable rectangle is placed by hand.
  writer_->setPageLayout(QPageLayout(printer_->pageLayout().pageSize(), turn, QMarginsF()));
}

int QtPrinter::finishFile() {
  writer_.reset();
  const int err = sink_ ? sink_->finish() : 0;
  fileWhole_ = sink_ && sink_->endsWithTrailer();
  sink_.reset();
  return err;
}

void QtPrinter::dropSpool() {
  writer_.reset();
  if (sink_) sink_->finish(false);
  sink_.reset();
  if (!spoolPath_.empty()) ::unlink(spoolPath_.c_str());
  spoolPath_.clear();
}

void QtPrinter::endDoc() {
  pagePending_ = false;
  if (job_ == Job::Idle) {
    // Nothing was drawn: no document, and no failure.
    failure_.clear();
    lastOutput_.clear();
    delivered_ = 0;
    return;
  }
  const bool begun = painter_ != nullptr;
  // A job that failed on the way is discarded whole, even where its file could be ended.
  bool ok = job_ != Job::Failed;
  if (painter_) {
    if (painter_->isActive() && !painter_->end()) ok = false;
    painter_.reset();
  }
  // Every write of the file, its sync and its close, before anything else looks at it.
  const int err = begun ? finishFile() : 0;
  std::string why;
  if (printsToFile()) {
    if (err != 0) {
      ok = false;
      why = fileErrorText(err);
    }
    if (ok && begun && replacement_) {
      // Only a whole file takes the old one's place.
      if (!fileWhole_) {
        ok = false;
        why = kNotWrittenWholeText;
      } else if (!replacement_->commit()) {
        ok = false;
        why = replacement_->error();
      }
    }
    replacement_.reset();  // an uncommitted temporary file goes
  } else if (begun && job_ != Job::Failed) {
    const QString spool = QFile::decodeName(spoolPath_.c_str());
    if (err != 0) {
      ok = false;
      fail(fileMessage(kSpoolWriteFailure, spool, fileErrorText(err)));
    } else if (!ok || spoolPath_.empty() || !fileWhole_) {
      ok = false;
      fail(fileMessage(kSpoolWriteFailure, spool, kNotWrittenWholeText));
    } else {
      // The job counts as printed only once the print system has taken it.
      std::string refused = submitToPrintSystem(*printer_, spool, orientation_ != 1);
      if (!refused.empty()) {
        ok = false;
        fail(std::move(refused));
      }
    }
  }
  dropSpool();
  if (!ok && job_ != Job::Failed) fail(fileMessage(kFileFailure, finalOutput_, why));
  lastOutput_ = begun && ok && printsToFile() ? nativePath(finalOutput_) : std::string();
  delivered_ = begun && ok ? pagesBegun_ : 0;
  finalOutput_.clear();
  job_ = Job::Idle;
}

void QtPrinter::abortDoc() {
  pagePending_ = false;
  if (painter_) {
    if (painter_->isActive()) painter_->end();
    painter_.reset();
  }
  // The old file stays as it was; nothing reaches the print system.
  replacement_.reset();
  finalOutput_.clear();
  dropSpool();
  lastOutput_.clear();
  delivered_ = 0;
  job_ = Job::Idle;
}

}  // namespace durazid::platform::qt
