// What a user reads in the standard dialogs the program shows is Slovenian: the message
// box, the print dialog of "Tiskalnik", its properties, the file chooser behind "..." and
// the question before an existing PDF file is overwritten.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include "platform/qt/qt_printer_setup.h"
#include "qt/slovenian_texts.h"

namespace durazid::platform::qt {
namespace {

// English words of these dialogs that are no Slovenian word too ("in", "to", "list" are)
// and no name of a paper size or unit.
const QSet<QString> kEnglish = {
    "ok",      "cancel", "print",   "printer", "properties", "write",  "file",    "files",
    "name",    "size",   "type",    "date",    "modified",   "options", "option", "page",
    "pages",   "paper",  "close",   "open",    "save",       "look",   "detail",  "view",
    "back",    "forward", "parent", "create",  "folder",     "new",    "directory", "yes",
    "no",      "apply",  "computer", "local",  "location",   "envelope", "custom", "postcard",
    "architect", "width", "height", "source",  "small",      "all",    "of",      "delete",
    "rename",  "show",   "hidden",  "job",     "layout",     "order",  "sheet",   "conflicts",
};

// Every text the window shows: title, buttons, labels, group and tab titles, list and
// combo entries, column headings, menu entries and tooltips. Names from the file system
// (paths, the home folder) are the user's own and left out.
QStringList textsOf(QWidget* window) {
  QStringList texts{window->windowTitle()};
  const QString home = QDir::home().dirName();
  auto entry = [&](const QString& s) {
    if (!s.startsWith('/') && s != home) texts << s;
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(window)) continue;
    texts << w->toolTip();
    for (QAction* a : w->actions()) texts << a->text() << a->toolTip();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
    if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
    if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
    if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->placeholderText();
    if (auto* t = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < t->count(); ++i)
        if (t->isTabVisible(i)) texts << t->tabText(i) << t->tabToolTip(i);
    if (auto* c = qobject_cast<QComboBox*>(w))
      for (int i = 0; i < c->count(); ++i) entry(c->itemText(i));
    if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model()) {
      const QAbstractItemModel* m = v->model();
      for (int i = 0; i < m->columnCount(v->rootIndex()); ++i)
        texts << m->headerData(i, Qt::Horizontal).toString();
      for (int r = 0; r < m->rowCount(v->rootIndex()); ++r) entry(m->index(r, 0, v->rootIndex()).data().toString());
    }
  }
  return texts;
}

// The texts of `window` that hold an English word, each with the word.
QStringList englishIn(QWidget* window) {
  static const QRegularExpression word(QStringLiteral("\\p{L}+"));
  QStringList found;
  for (QString text : textsOf(window)) {
    text.remove('&');  // mnemonics split words
    for (const auto& m : word.globalMatch(text))
      if (kEnglish.contains(m.captured().toLower())) found << QStringLiteral("%1: \"%2\"").arg(m.captured(), text);
  }
  return found;
}

// Runs `then` on the first modal window of type T other than `besides`, once it has shown
// and settled, polling the event loop for up to five seconds.
template <typename T>
void whenShown(QWidget* besides, std::function<void(T*)> then) {
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [=] {
    auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
    if (w && w != besides && w->isVisible()) {
      QTimer::singleShot(50, w, [w, then] { then(w); });
    } else if (clock->elapsed() < 5000) {
      QTimer::singleShot(20, *poll);
    } else {
      ADD_FAILURE() << "no " << T::staticMetaObject.className() << " shown";
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->reject();
    }
  };
  QTimer::singleShot(0, *poll);
}

class DialogTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!QFileInfo::exists(folder + "/qt_sl.qm") && !QFileInfo::exists(folder + "/qtbase_sl.qm"))
      GTEST_SKIP() << "Qt's Slovenian texts are not installed (qt6-translations-l10n)";
    texts_ = std::make_unique<test_texts::SlovenianTextsScope>();
  }
  std::unique_ptr<test_texts::SlovenianTextsScope> texts_;
};

TEST_F(DialogTexts, MessageBoxIsSlovenian) {
  QStringList english;
  bool seen = false;
  whenShown<QMessageBox>(nullptr, [&](QMessageBox* box) {
    seen = true;
    english = englishIn(box);
    box->accept();
  });
  QtMessageBox().show("Durazid", "Kvorela je shranjena.");
  EXPECT_TRUE(seen);
  EXPECT_TRUE(english.isEmpty()) << english.join('\n').toStdString();
}

TEST_F(DialogTexts, PrintDialogItsPropertiesAndTheFileChooserAreSlovenian) {
  QTemporaryDir dir;
  QtPrinter printer(dir.path().toStdString());
  QtPrinterSetup setup(printer);
  QStringList seen, english;
  auto look = [&](const char* name, QWidget* w) {
    seen << name;
    for (const QString& e : englishIn(w)) english << QStringLiteral("%1 - %2").arg(name, e);
  };

  whenShown<QPrintDialog>(nullptr, [&](QPrintDialog* dialog) {
    look("print dialog", dialog);
    whenShown<QDialog>(dialog, [&, dialog](QDialog* properties) {
      look("properties", properties);
      properties->reject();
      QAbstractButton* browse = nullptr;
      for (auto* b : dialog->findChildren<QAbstractButton*>())
        if (b->text() == "..." && b->isVisible()) browse = b;
      ASSERT_TRUE(browse);
      whenShown<QFileDialog>(dialog, [&, dialog](QFileDialog* chooser) {
        look("file chooser", chooser);
        chooser->reject();
        // The file offered exists: the dialog asks before it is written over.
        auto* file = dialog->findChild<QLineEdit*>("filename");
        ASSERT_TRUE(file);
        QFile existing(file->text());
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
        existing.close();
        whenShown<QMessageBox>(dialog, [&, dialog](QMessageBox* question) {
          look("overwrite question", question);
          ASSERT_TRUE(question->button(QMessageBox::No));
          question->button(QMessageBox::No)->click();
          QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        });
        QTimer::singleShot(0, dialog, [dialog] {
          for (auto* box : dialog->findChildren<QDialogButtonBox*>())
            for (QAbstractButton* b : box->buttons())
              if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
        });
      });
      browse->click();
    });
    auto* properties = dialog->findChild<QAbstractButton*>("properties");
    ASSERT_TRUE(properties);
    properties->click();
  });
  EXPECT_EQ(setup.run(), PrinterSetup::Outcome::Cancelled);
  EXPECT_EQ(seen.join(", ").toStdString(), "print dialog, properties, file chooser, overwrite question");
  EXPECT_TRUE(english.isEmpty()) << english.join('\n').toStdString();
}

}  // namespace
}  // namespace durazid::platform::qt
