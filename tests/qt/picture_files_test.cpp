// Picture look-up: the working folder first, exact case, then the embedded drawing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/qt/qt_picture_files.h"

namespace durazid::platform::qt {
namespace {

// A valid 20 x 10 drawing, used wherever a case needs an SVG that decodes; its bytes are also what
// the folder copy must return in the embedded test.
const QByteArray tinySvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10'/></svg>";

// Each Folder is a fresh temporary directory, removed with the object, so no case sees another's
// files.
struct Folder {
  QTemporaryDir dir;
  void put(const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    // An ASSERT in this void helper returns only from the helper; the test itself goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void putImage(const QString& name, const char* format) {
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    // The format is given explicitly, so a file's content can differ from its extension, as in
    // "x.png" saved as BMP.
    ASSERT_TRUE(img.save(dir.filePath(name), format));
  }
  std::string path() const { return dir.path().toStdString(); }
};

// Copies the loaded bytes for comparison with file contents; p must not be null.
QByteArray bytesOf(const std::shared_ptr<const PictureData>& p) {
  return QByteArray(reinterpret_cast<const char*>(p->bytes.data()), static_cast<qsizetype>(p->bytes.size()));
}

TEST(PictureFiles, WorkingFolderInTheOrderSvgPngBmp) {
  struct Case {
    const char* what;
    std::vector<std::pair<QString, const char*>> files;  // name, format ("svg" = tinySvg)
    std::string request;
    std::string expected;  // format found, "" = none
  } cases[] = {
      {"svg in place of wmf", {{"Slika.svg", "svg"}}, "Slika.wmf", "svg"},
      {"png in place of wmf", {{"Slika.png", "png"}}, "Slika.wmf", "png"},
      {"svg before png", {{"Slika.png", "png"}, {"Slika.svg", "svg"}}, "Slika.wmf", "svg"},
      {"bmp as named", {{"portrait.bmp", "bmp"}}, "portrait.bmp", "bmp"},
      {"png before the bmp named", {{"portrait.bmp", "bmp"}, {"portrait.png", "png"}}, "portrait.bmp", "png"},
      {"a bmp is not tried for a wmf name", {{"Slika.bmp", "bmp"}}, "Slika.wmf", ""},
      {"exact case only", {{"slika.svg", "svg"}, {"SLIKA.png", "png"}}, "Slika.wmf", ""},
      {"the content decides png or bmp", {{"x.png", "bmp"}}, "x.wmf", "bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    for (const auto& [name, format] : c.files) {
      if (std::string(format) == "svg")
        folder.put(name, tinySvg);
      else
        folder.putImage(name, format);
    }
    // Built after the files are written, on the case's own folder.
    QtPictureFiles files(folder.path());
    const auto picture = files.load(c.request);
    if (c.expected.empty()) {
      EXPECT_EQ(picture, nullptr);
    } else {
      ASSERT_NE(picture, nullptr);
      EXPECT_EQ(picture->format, c.expected);
      EXPECT_FALSE(picture->bytes.empty());
    }
  }
}

TEST(PictureFiles, UnusableFilesArePassedOver) {
  Folder folder;
  folder.put("Slika.svg", "this is not a drawing");
  folder.putImage("Slika.png", "png");
  // A directory bearing a picture's name must be passed over, so the BMP requested by name is
  // found.
  QDir(folder.dir.path()).mkdir("portrait.svg");  // a folder in a picture's place
  folder.putImage("portrait.bmp", "bmp");
  {
    QFile big(folder.dir.filePath("big.svg"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(tinySvg);
    // Grows the valid drawing to one byte over the limit, padding it with zero bytes, so only its
    // size makes it unusable.
    ASSERT_TRUE(big.resize(QtPictureFiles::maxFileSize + 1));
  }
  folder.put("empty.svg", "");
  QtPictureFiles files(folder.path());

  // The SVG does not decode, so the next candidate in order, the PNG, is returned.
  auto logo = files.load("Slika.wmf");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->format, "png");
  auto portrait = files.load("portrait.bmp");
  ASSERT_NE(portrait, nullptr);
  EXPECT_EQ(portrait->format, "bmp");
  EXPECT_EQ(files.load("big.wmf"), nullptr);
  EXPECT_EQ(files.load("empty.wmf"), nullptr);
  // "a\0b" reaches load as "a", since a const char* ends at its first null character.
  for (const char* odd : {"", ".wmf", "/", "no-extension", "../../etc/passwd", "a\0b"})
    EXPECT_EQ(files.load(odd), nullptr) << odd;
}

TEST(PictureFiles, EmbeddedDrawingWhenTheFolderHasNone) {
  // The embedded drawing exists only when the resource is compiled in.
  if (!QFile::exists(":/pictures/priklj.svg")) GTEST_SKIP() << "priklj.svg is not embedded";
  Folder folder;
  QtPictureFiles files(folder.path());
  const auto embedded = files.load("priklj.wmf");
  ASSERT_NE(embedded, nullptr);
  EXPECT_EQ(embedded->format, "svg");
  QFile resource(":/pictures/priklj.svg");
  ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
  EXPECT_EQ(bytesOf(embedded), resource.readAll());

  // A picture of the same name in the folder wins.
  folder.put("priklj.svg", tinySvg);
  // The same object, after the folder copy appears, returns the folder's bytes, so the earlier
  // embedded result is not kept.
  EXPECT_EQ(bytesOf(files.load("priklj.wmf")), tinySvg);
  // Embedded names are exact in case too.
  EXPECT_EQ(files.load("PRIKLJ.wmf"), nullptr);
  // A missing folder still finds the embedded one.
  QtPictureFiles nowhere("/nonexistent/folder/for/pictures");
  // A folder that does not exist still falls through to the embedded drawing.
  EXPECT_NE(nowhere.load("priklj.wmf"), nullptr);
}

}  // namespace
}  // namespace durazid::platform::qt
