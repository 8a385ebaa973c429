/*
 * Sets up the Slovenian texts of Qt's dialogs and implements three of the window-system services:
 * a plain message box, a timer whose ticks never run inside another handler, and an event pump
 * that lets repaints through. The timer pairs a periodic QTimer with a single-shot retry timer,
 * and both go through fire(), which checks handlersRunning() before running the tick.
 */
#include "platform/qt/qt_services.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>
#include <algorithm>
#include <exception>

#include "platform/form.h"

namespace durazid::platform::qt {

namespace {

// The first of "qt" and "qtbase" that both loads and installs wins, so at most one Qt catalogue is
// ever installed.
bool installQtCatalogue(const QString& folder) {
  const QString dir = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
  // "qt" gathers the catalogues of every module; "qtbase" alone where it is missing.
  for (const QString& name : {QStringLiteral("qt"), QStringLiteral("qtbase")}) {
    // Parented to the application so an installed translator lives as long as it does; one that
    // fails to load or install is deleted at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(QLocale(QLocale::Slovenian), name, QStringLiteral("_"), dir) &&
        QCoreApplication::installTranslator(translator))
      return true;
    delete translator;
  }
  return false;
}

}  // namespace

SlovenianTexts installSlovenianTexts(const QString& qtFolder) {
  SlovenianTexts installed;
  installed.qt = installQtCatalogue(qtFolder);
  // Installed last, so it is consulted before Qt's.
  auto* own = new QTranslator(QCoreApplication::instance());
  // Qt searches the most recently installed translator first, so this catalogue overrides Qt's
  // wherever both translate the same text.
  if (own->load(QStringLiteral(":/translations/durazid_sl.qm")) && QCoreApplication::installTranslator(own))
    installed.own = true;
  else
    delete own;
  return installed;
}

void QtMessageBox::show(const std::string& caption, const std::string& text) {
  // QPointer turns null when its widget is destroyed, so a parent that is gone falls back to the
  // active window.
  QWidget* parent = parent_ ? parent_.data() : QApplication::activeWindow();
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(caption),
                  QString::fromStdString(text), QMessageBox::Ok, parent);
  // Any '<' in a path or a reason then shows as itself instead of being taken as markup.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

QtTimer::QtTimer() {
  // Both timers call fire(): timer_ is the periodic tick, and retry_ is a single shot
  // kRetryMilliseconds later for a tick that was held back.
  QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { fire(); });
  retry_.setSingleShot(true);
  retry_.setInterval(kRetryMilliseconds);
  QObject::connect(&retry_, &QTimer::timeout, &retry_, [this] { fire(); });
}

// Zero or a negative value becomes 1 ms.
void QtTimer::setInterval(int milliseconds) { timer_.setInterval(std::max(1, milliseconds)); }

void QtTimer::setEnabled(bool on) {
  if (on) {
    // Enabling a timer that already runs does not restart it, so the next tick keeps its time.
    if (!timer_.isActive()) timer_.start();
  } else {
    timer_.stop();
    // A held-back tick is dropped as well; a retry already queued is caught by the isActive check
    // in fire().
    retry_.stop();
  }
}

bool QtTimer::enabled() const { return timer_.isActive(); }

void QtTimer::fire() {
  if (!timer_.isActive()) return;  // disabled while the tick waited
  if (handlersRunning() > 0) {
    // Ticks held back while retry_ is already running do not restart it, so they merge into one
    // run about 20 ms later. If a handler is still running then, the tick waits again.
    if (!retry_.isActive()) retry_.start();
    return;
  }
  // A regular tick stands in for a pending retry, so a held tick does not run twice.
  retry_.stop();
  if (!tick_) return;
  auto run = tick_;  // the tick may replace its own handler
  // The tick runs within a HandlerScope, the handler bookkeeping that the handlersRunning() check
  // above reads.
  HandlerScope scope;
  try {
    run();
  } catch (const std::exception& e) {  // Qt must not see it
    qCritical("durazid: timer handler failed: %s", e.what());
  }
}

void QtEventPump::processPending() {
  // Clicks and keystrokes stay queued until the handler returns, so no second action can start in
  // the middle of one.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtEventPump::repaintNow() {
  // repaint() paints at once, unlike update(), and hidden windows are skipped.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->repaint();
}

}  // namespace durazid::platform::qt
