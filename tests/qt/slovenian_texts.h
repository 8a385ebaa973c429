#pragma once
// The Slovenian texts installed for one test only: every translator goes again at its end,
// so the tests that follow in the same run meet Qt's English source texts.

#include <QCoreApplication>
#include <QTranslator>

#include "platform/qt/qt_services.h"

namespace durazid::platform::qt::test_texts {

class SlovenianTextsScope {
 public:
  explicit SlovenianTextsScope(const QString& qtFolder = {}) : installed(installSlovenianTexts(qtFolder)) {}
  ~SlovenianTextsScope() {
    for (auto* t : QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
  SlovenianTextsScope(const SlovenianTextsScope&) = delete;
  SlovenianTextsScope& operator=(const SlovenianTextsScope&) = delete;

  const SlovenianTexts installed;
};

}  // namespace durazid::platform::qt::test_texts
