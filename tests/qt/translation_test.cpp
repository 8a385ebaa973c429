// The standard dialogs speak Slovenian when Qt's own Slovenian texts are installed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include "platform/qt/qt_services.h"

namespace durazid::platform::qt {
namespace {

TEST(QtTexts, StandardDialogTextsAreSlovenianAndAMissingCatalogueStopsNothing) {
  // No catalogue in the folder: nothing installed, the texts stay as they are.
  QTemporaryDir empty;
  EXPECT_FALSE(installSlovenianQtTexts(empty.path()));
  EXPECT_EQ(QCoreApplication::translate("QPrintDialog", "Print"), "Print");

  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(folder + "/qt_sl.qm") && !QFileInfo::exists(folder + "/qtbase_sl.qm"))
    GTEST_SKIP() << "Qt's Slovenian texts are not installed (qt6-translations-l10n)";
  ASSERT_TRUE(installSlovenianQtTexts());
  struct Case {
    const char* context;
    const char* text;
  } cases[] = {
      {"QPrintDialog", "Print"},
      {"QPrintDialog", "Print To File ..."},
      {"QPrintDialog", "Print all"},
      {"QPageSetupWidget", "Portrait"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const QString shown = QCoreApplication::translate(c.context, c.text);
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_NE(shown, QString::fromUtf8(c.text));
  }
}

}  // namespace
}  // namespace durazid::platform::qt
