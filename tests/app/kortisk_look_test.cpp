// The print-settings dialog as it shows: its colours and its captions.

#include <QCheckBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>

#include "app/app_fixture.h"

namespace durazid::test {
namespace {

class KortiskLook : public AppFixture {
 protected:
  platform::Form& dialog() { return window_->printSettingsDialog().form(); }
  QImage shot() {
    QWidget* w = printSettingsView_->window();
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
    return w->grab().toImage();
  }
  // A point of a control in the dialog's picture.
  QPoint at(const std::string& name, QPoint inControl) {
    QWidget* w = printSettingsView_->widget(name);
    return w->mapTo(printSettingsView_->window(), inControl);
  }
};

// The form, its frames and its option buttons are cyan where nothing is drawn on them.
TEST_F(KortiskLook, FramesAndOptionButtonsShowTheirBackColour) {
  const QImage image = shot();
  const QColor cyan(0, 255, 255);
  int probed = 0;
  for (const std::string& name : dialog().order()) {
    const auto& s = dialog().spec(name);
    if (s.kind != platform::ControlKind::Frame && s.kind != platform::ControlKind::OptionButton)
      continue;
    QWidget* w = printSettingsView_->widget(name);
    // The right end of an option's box and a frame's lower right inside hold no text.
    const QPoint inside = s.kind == platform::ControlKind::Frame
                              ? QPoint(w->width() - 6, w->height() - 6)
                              : QPoint(w->width() - 2, 1);
    const QColor c = image.pixelColor(at(name, inside));
    EXPECT_EQ(c, cyan) << name << " shows " << c.name().toStdString();
    ++probed;
  }
  EXPECT_EQ(probed, 13);
}

}  // namespace
}  // namespace durazid::test

namespace durazid::test {
namespace {

// "Natisni ogljišča za korekcijo" stands in a control two lines high: it wraps onto both
// lines instead of being cut after "Natisni ogljišča".
TEST_F(KortiskLook, TheCalibrationCheckBoxWrapsItsCaptionOverItsTwoLines) {
  shot();
  QWidget* box = printSettingsView_->widget("ogljiscazakorekcijo");
  ASSERT_GE(box->height(), 2 * QFontMetrics(box->font()).height());
  const QImage image = box->grab().toImage();
  const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                        box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
  auto inkRows = [&](int fromY, int toY) {
    int ink = 0;
    for (int y = fromY; y < toY; ++y)
      for (int x = indicator + 1; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 110) ++ink;
    return ink;
  };
  const int h = image.height();
  EXPECT_GT(inkRows(0, h / 3), 10) << "nothing written on the first line";
  EXPECT_GT(inkRows(h - h / 3, h), 10) << "nothing written on the second line";
  // The whole caption fits the room beside the indicator when wrapped.
  const QFontMetrics fm(box->font());
  const QRect need = fm.boundingRect(QRect(0, 0, box->width() - indicator, 1000), Qt::TextWordWrap,
                                     QString::fromUtf8("Natisni ogljišča za korekcijo"));
  EXPECT_LE(need.height(), box->height());
  EXPECT_GT(need.height(), fm.height()) << "it takes two lines";
}

}  // namespace
}  // namespace durazid::test
