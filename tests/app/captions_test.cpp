// Every caption of every form fits its control in the one font the program uses for
// the font its table names, measured with the font's own metrics: on one line, or wrapped
// where the control is two or more lines high.

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <map>
#include <tuple>

#include "app/app_fixture.h"

namespace durazid::test {
namespace {

using platform::ControlKind;

// What a caption shows: "&&" is "&", a lone "&" marks a mnemonic.
QString shown(const std::string& caption) {
  QString in = QString::fromStdString(caption), out;
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] != u'&') {
      out += in[i];
    } else if (i + 1 < in.size() && in[i + 1] == u'&') {
      out += u'&';
      ++i;
    }
  }
  return out;
}

class Captions : public AppFixture {
 protected:
  // Problems of one form, as "name: caption" lines.
  std::vector<std::string> misfits(platform::Form& form, pq::FormView& view) {
    std::vector<std::string> bad;
    for (const std::string& name : form.order()) {
      const platform::ControlSpec& s = form.spec(name);
      const QString text = shown(s.text);
      if (text.isEmpty()) continue;
      QWidget* w = view.widget(name);
      const QFontMetrics fm(w->font());
      const QRect box = w->geometry();
      const bool multiLine = box.height() >= 2 * fm.height();
      QStyle* st = w->style();
      int indicator = 0;  // what stands beside the caption in the box
      switch (s.kind) {
        case ControlKind::OptionButton:
          indicator = st->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, w) +
                      st->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, w);
          break;
        case ControlKind::CheckBox:
          indicator = st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w) +
                      st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
          break;
        case ControlKind::CommandButton:
          indicator = 2 * st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 2;
          break;
        case ControlKind::Frame:
          indicator = fm.averageCharWidth() + 4;  // the caption stands in from the border
          break;
        case ControlKind::Label:
          break;
        default:
          continue;
      }
      const int room = box.width() - indicator;
      bool fits;
      if (multiLine && (s.kind == ControlKind::Label || s.kind == ControlKind::OptionButton ||
                        s.kind == ControlKind::CheckBox)) {
        const QRect need = fm.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text);
        fits = need.width() <= room && need.height() <= box.height();
      } else {
        fits = fm.horizontalAdvance(text) <= room && fm.height() <= box.height() + 2;
      }
      if (!fits)
        bad.push_back(form.name() + "." + name + ": \"" + text.toStdString() + "\" needs " +
                      std::to_string(fm.horizontalAdvance(text)) + " of " + std::to_string(room));
    }
    return bad;
  }
};

TEST_F(Captions, EveryCaptionOfEveryFormFitsItsControl) {
  ASSERT_TRUE(waitForDrawing());
  // Each type's panel and comment once developed, so the captions set at run time count too.
  std::vector<std::string> bad;
  for (const char* type : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"}) {
    clickButton(type);
    ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
    for (const std::string& b : misfits(window_->form(), *view_)) bad.push_back(b);
  }
  for (const std::string& b : misfits(window_->printSettingsDialog().form(), *printSettingsView_))
    bad.push_back(b);
  for (const std::string& b : misfits(window_->panels().tabsDialog().form(), *tabsView_))
    bad.push_back(b);
  std::sort(bad.begin(), bad.end());
  bad.erase(std::unique(bad.begin(), bad.end()), bad.end());
  EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

// A blank of the caption font, in pixels; a text box brings its own frame and margin.
constexpr int kBlank = 3;
constexpr int kBeforeABox = 1;

// Where a shown label's text stands in the window, and the visible text boxes.
struct Ink {
  std::string name;
  QRect rect;
  bool box;
};

std::vector<Ink> inkOf(platform::Form& form, pq::FormView& view) {
  std::vector<Ink> out;
  QWidget* top = view.window();
  for (const std::string& name : form.order()) {
    const platform::ControlSpec& s = form.spec(name);
    QWidget* w = view.widget(name);
    if (!w || !w->isVisibleTo(top)) continue;
    const QPoint origin = w->mapTo(top, QPoint(0, 0));
    if (s.kind == ControlKind::TextBox) {
      out.push_back({name, QRect(origin, w->size()), true});
      continue;
    }
    auto* l = qobject_cast<QLabel*>(w);
    if (s.kind != ControlKind::Label || !l || l->text().isEmpty()) continue;
    const QFontMetrics fm(l->font());
    const QRect r = fm.boundingRect(l->contentsRect(), int(l->alignment()) | Qt::TextWordWrap, l->text());
    out.push_back({name, r.translated(origin), false});
  }
  return out;
}

// Texts of labels that stand side by side, and a label's text and a text box, keep at
// least the width of a blank apart: "mm" never runs into the value beside it.
std::vector<std::string> touching(platform::Form& form, pq::FormView& view) {
  std::vector<std::string> bad;
  const std::vector<Ink> inks = inkOf(form, view);
  for (std::size_t i = 0; i < inks.size(); ++i)
    for (std::size_t j = i + 1; j < inks.size(); ++j) {
      const Ink& a = inks[i];
      const Ink& b = inks[j];
      if (a.box && b.box) continue;
      // Side by side: they share rows; touching: less than a blank between them.
      const int shared = std::min(a.rect.bottom(), b.rect.bottom()) - std::max(a.rect.top(), b.rect.top());
      if (shared < 3) continue;
      const int gap = std::max(a.rect.left(), b.rect.left()) - std::min(a.rect.right(), b.rect.right()) - 1;
      if (gap < (a.box || b.box ? kBeforeABox : kBlank))
        bad.push_back(form.name() + "." + a.name + " / " + b.name + " gap " + std::to_string(gap));
    }
  return bad;
}

TEST_F(Captions, SideBySideTextsNeverTouch) {
  ASSERT_TRUE(waitForDrawing());
  std::vector<std::string> bad;
  auto collect = [&] {
    for (const std::string& b : touching(window_->form(), *view_)) bad.push_back(b);
  };
  for (const char* type : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"}) {
    clickButton(type);
    ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
    collect();
  }
  // The elbow's radius rows with their tolerances: three segments and more.
  clickButton("Option2");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  typeInto("segmenti2", "5");
  clickButton("osvezi");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  ASSERT_TRUE(view_->widget("dr_n2")->isVisibleTo(view_->window()));
  ASSERT_FALSE(window_->form().text("dr_n2").empty());
  collect();
  for (const std::string& b : touching(window_->printSettingsDialog().form(), *printSettingsView_))
    bad.push_back(b);
  for (const std::string& b : touching(window_->panels().tabsDialog().form(), *tabsView_))
    bad.push_back(b);
  std::sort(bad.begin(), bad.end());
  bad.erase(std::unique(bad.begin(), bad.end()), bad.end());
  EXPECT_TRUE(bad.empty()) << ::testing::PrintToString(bad);
}

// One font per table font: controls whose table gives the same font show the same.
TEST_F(Captions, OneQtFontPerTableFont) {
  std::map<std::tuple<std::string, double, bool>, QFont> seen;
  int controls = 0;
  auto check = [&](platform::Form& form, pq::FormView& view) {
    for (const std::string& name : form.order()) {
      platform::Font f = form.spec(name).font;
      if (form.spec(name).kind == ControlKind::Frame && form.spec(name).boldCaption) f.bold = true;
      const QFont q = view.widget(name)->font();
      const auto key = std::make_tuple(f.name, f.size, f.bold);
      auto [it, fresh] = seen.emplace(key, q);
      EXPECT_EQ(it->second, q) << form.name() << "." << name;
      ++controls;
    }
  };
  check(window_->form(), *view_);
  check(window_->printSettingsDialog().form(), *printSettingsView_);
  check(window_->panels().tabsDialog().form(), *tabsView_);
  EXPECT_GT(controls, 200);
  // "MS Sans Serif" and "Arial" of one size are one face.
  EXPECT_EQ(pq::FormView::toQFont({"MS Sans Serif", 8.25, false}).family(),
            pq::FormView::toQFont({"Arial", 8.25, false}).family());
}

}  // namespace
}  // namespace durazid::test
