// The standard dialogs' texts: Qt's Slovenian catalogue, then the program's own over it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTranslator>

#include "qt/slovenian_texts.h"

namespace durazid::platform::qt {
namespace {

using test_texts::SlovenianTextsScope;

// Qt's Slovenian catalogue may be installed as qt_sl.qm or as qtbase_sl.qm in Qt's translations
// folder. Either one counts, and the tests that need it skip when neither exists.
bool qtCatalogueInstalled() {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  return QFileInfo::exists(folder + "/qt_sl.qm") || QFileInfo::exists(folder + "/qtbase_sl.qm");
}

// Looks the text up through every translator installed on the application, as a dialog of that
// context would. With no match, the source text comes back unchanged, which the last test relies
// on for "Print".
QString tr(const char* context, const char* text) { return QCoreApplication::translate(context, text); }

TEST(SlovenianTexts, QtCatalogueAndTheProgramsOwnTogether) {
  if (!qtCatalogueInstalled()) GTEST_SKIP() << "Qt's Slovenian texts are not installed (qt6-translations-l10n)";
  SlovenianTextsScope texts;
  // Both installs must have succeeded before the lookups mean anything; otherwise every case would
  // compare against a source text instead of a translation.
  ASSERT_TRUE(texts.installed.qt);
  ASSERT_TRUE(texts.installed.own);
  struct Case {
    const char* context;
    const char* text;
    const char* shown;
  } cases[] = {
      // Qt's own catalogue
      {"QPrintDialog", "Print", "Natisni"},
      {"QPrintDialog", "Print To File ...", "Natisni v datoteko ..."},
      {"QPageSetupWidget", "Portrait", "Pokončno"},
      {"QFileDialog", "Look in:", "Išči v:"},
      // the program's, for what Qt's lacks
      {"QPlatformTheme", "OK", "V redu"},
      {"QPlatformTheme", "Cancel", "Prekliči"},
      {"QPrintDialog", "Write PDF file", "Zapiši datoteko PDF"},
      {"QPrintPropertiesDialog", "Printer Properties", "Lastnosti tiskalnika"},
      {"QGnomeTheme", "&Cancel", "&Prekliči"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The expected texts hold letters such as č and š, so they are read as UTF-8 before the
    // comparison.
    EXPECT_EQ(tr(c.context, c.text), QString::fromUtf8(c.shown));
  }
}

TEST(SlovenianTexts, TheProgramsOwnIsConsultedBeforeQts) {
  if (!qtCatalogueInstalled()) GTEST_SKIP() << "Qt's Slovenian texts are not installed (qt6-translations-l10n)";
  // A text both catalogues hold, worded differently: whichever was installed last wins.
  QTranslator qtOnly;
  // Loaded here but never installed, so it cannot change what tr() returns. It is not a child of
  // the application either, so the scope's destructor does not delete it. The two file names are
  // tried in the same order as qtCatalogueInstalled.
  ASSERT_TRUE(qtOnly.load(QLocale(QLocale::Slovenian), "qt", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
              qtOnly.load(QLocale(QLocale::Slovenian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  const QString qtWording = qtOnly.translate("QFileDialog", "Files of type:");
  ASSERT_FALSE(qtWording.isEmpty());
  // The check only means something if Qt's wording differs from the program's; otherwise the
  // lookup below would pass whichever catalogue answered.
  ASSERT_NE(qtWording, "Vrsta datotek:");

  SlovenianTextsScope texts;
  EXPECT_EQ(tr("QFileDialog", "Files of type:"), "Vrsta datotek:");
}

TEST(SlovenianTexts, TheProgramsOwnLoadsWithoutQts) {
  // An empty folder given as Qt's makes Qt's catalogue fail to load, so only the program's own is
  // installed and Qt-only texts fall back to the source.
  QTemporaryDir empty;
  SlovenianTextsScope texts(empty.path());
  EXPECT_FALSE(texts.installed.qt);
  EXPECT_TRUE(texts.installed.own);
  EXPECT_EQ(tr("QPlatformTheme", "Cancel"), "Prekliči");
  EXPECT_EQ(tr("QPrintPropertiesDialog", "Printer Properties"), "Lastnosti tiskalnika");
  // What only Qt's catalogue holds stays as Qt wrote it.
  EXPECT_EQ(tr("QPrintDialog", "Print"), "Print");
}

}  // namespace
}  // namespace durazid::platform::qt
