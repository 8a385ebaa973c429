/*
 * Finds picture data for a name by trying candidate files in order, in the working folder and then
 * in the embedded resources, and returning the first one that reads within the size limit and
 * decodes. readSmallFile keeps oversized, empty and unreadable files out. decode checks the
 * content only, and keeps the raw bytes with their format for PreviewWidget to decode again. Any
 * exception yields null, the same result as no match.
 */
#include "platform/qt/qt_picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSvgRenderer>
#include <exception>
#include <optional>
#include <vector>

namespace durazid::platform::qt {

namespace {

// The bytes of a regular file of sane size, or nothing.
std::optional<QByteArray> readSmallFile(const QString& path) {
  const QFileInfo info(path);
  // The size is checked before opening the file.
  if (!info.exists() || info.isDir() || info.size() > QtPictureFiles::maxFileSize) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  // Reading one byte past the limit catches a file that grew after the size check.
  QByteArray bytes = f.read(QtPictureFiles::maxFileSize + 1);
  if (bytes.isEmpty() || bytes.size() > QtPictureFiles::maxFileSize) return std::nullopt;
  return bytes;
}

// The picture when the bytes decode as what the file claims to be.
std::shared_ptr<const PictureData> decode(const QByteArray& bytes, bool svg) {
  std::string format;
  if (svg) {
    QSvgRenderer renderer(bytes);
    if (!renderer.isValid()) return nullptr;
    format = "svg";
  } else {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    const QByteArray kind = reader.format();
    // The format comes from the content, not the extension, so a file named .png that holds
    // another format is passed over.
    if (kind != "png" && kind != "bmp") return nullptr;
    if (!reader.canRead()) return nullptr;
    format = kind.toStdString();
  }
  auto data = std::make_shared<PictureData>();
  data->format = std::move(format);
  data->bytes.assign(bytes.begin(), bytes.end());
  return data;
}

}  // namespace

QtPictureFiles::QtPictureFiles(std::string workingFolder) : folder_(std::move(workingFolder)) {}

std::shared_ptr<const PictureData> QtPictureFiles::load(const std::string& name) {
  try {
    // Any folder part of the name is dropped, so "a/b/x.bmp" is looked for only as x in the
    // working folder.
    const QString file = QFileInfo(QString::fromStdString(name)).fileName();
    if (file.isEmpty()) return nullptr;
    const qsizetype dot = file.lastIndexOf(u'.');
    // dot > 0 keeps a leading dot in the base, so ".svg" is a base with no extension, and
    // "x.tar.bmp" has base "x.tar".
    const QString base = dot > 0 ? file.left(dot) : file;
    const QString ext = dot > 0 ? file.mid(dot + 1) : QString();
    if (base.isEmpty()) return nullptr;

    struct Candidate {
      QString path;
      bool svg;
    };
    const QDir dir(QString::fromStdString(folder_));
    std::vector<Candidate> candidates = {
        {dir.filePath(base + ".svg"), true},
        {dir.filePath(base + ".png"), false},
    };
    // A .bmp is tried only under the exact name given, and only when its extension is bmp in any
    // case.
    if (ext.compare(u"bmp", Qt::CaseInsensitive) == 0) candidates.push_back({dir.filePath(file), false});
    candidates.push_back({":/pictures/" + base + ".svg", true});

    // A candidate that reads but does not decode falls through to the next, so a broken .svg still
    // lets a good .png be used.
    for (const auto& c : candidates)
      if (auto bytes = readSmallFile(c.path))
        if (auto picture = decode(*bytes, c.svg)) return picture;
  } catch (const std::exception&) {
    // Out of memory on a huge name or file: no picture, as for a missing one.
  }
  return nullptr;
}

}  // namespace durazid::platform::qt
