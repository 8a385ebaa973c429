#include "platform/qt/form_view.h"

#include <QCheckBox>
#include <QApplication>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QValidator>
#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace durazid::platform::qt {

namespace {

QColor toQColor(Rgb rgb) {
  return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                static_cast<int>(rgb & 0xFF));
}

QString toQString(const std::string& s) { return QString::fromStdString(s); }

// A label shows "&&" as "&" and takes a lone "&" as a mnemonic mark, not as text.
QString labelText(const std::string& caption) {
  const QString in = toQString(caption);
  QString out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == u'&') {
      if (i + 1 < in.size() && in[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

Qt::Alignment toQtAlign(Align a) {
  switch (a) {
    case Align::Right:
      return Qt::AlignRight;
    case Align::Center:
      return Qt::AlignHCenter;
    case Align::Left:
      break;
  }
  return Qt::AlignLeft;
}

// The main window and dialogs: fixed size, Enter and Esc for the default and cancel
// buttons, the close button handed to the form.
class FormWindow : public QWidget {
 public:
  FormWindow(FormView& view, QWidget* parent, Qt::WindowFlags flags)
      : QWidget(parent, flags), view_(view) {}

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the form decides; its close handler hides or ends
    view_.userCloseButton();
  }
  void keyPressEvent(QKeyEvent* e) override {
    switch (e->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        view_.userEnterKey();
        return;
      case Qt::Key_Escape:
        view_.userEscapeKey();
        return;
      default:
        QWidget::keyPressEvent(e);
    }
  }
  // Tab, Backtab, the arrows of check boxes and buttons, and Qt's own moves all come
  // here; the Form decides where the focus goes.
  bool focusNextPrevChild(bool next) override {
    view_.userTab(next);
    return true;
  }

 private:
  FormView& view_;
};

// Qt never changes a button's state on its own: the click reaches the Form, which sets
// the state by its rules and the view mirrors it. `source_` tells the Form how the user
// toggled: it is Mouse only while the base class handles a mouse release.
template <class Base>
class ToggleWidget : public Base {
 public:
  ToggleWidget(FormView& view, std::string name, QWidget* parent)
      : Base(parent), view_(view), name_(std::move(name)) {
    this->setAutoExclusive(false);
  }
  // A control two or more lines high wraps its caption inside its box.
  void setWrapping(bool on) {
    if (wrap_ == on) return;
    wrap_ = on;
    this->update();
  }
  bool wrapping() const { return wrap_; }
  // Where the caption goes, beside the indicator.
  QRect captionRect() {
    QStyleOptionButton opt;
    this->initStyleOption(&opt);
    const QStyle::SubElement e = isOption() ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents;
    return this->style()->subElementRect(e, &opt, this);
  }

 protected:
  // The whole box takes the click, as the toolkit's check boxes and options do.
  bool hitButton(const QPoint& pos) const override { return this->rect().contains(pos); }
  void paintEvent(QPaintEvent* e) override {
    if (!wrap_) return Base::paintEvent(e);
    QStylePainter p(this);
    QStyleOptionButton opt;
    this->initStyleOption(&opt);
    const QString caption = opt.text;
    opt.text.clear();
    p.drawControl(isOption() ? QStyle::CE_RadioButton : QStyle::CE_CheckBox, opt);
    const QRect r = captionRect();
    p.setPen(this->palette().color(this->foregroundRole()));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
  }
  void nextCheckState() override { view_.userToggled(name_, source_); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    source_ = Input::Mouse;
    Base::mouseReleaseEvent(e);
    source_ = Input::Keyboard;
  }
  void keyPressEvent(QKeyEvent* e) override {
    // The number pad's arrows carry the keypad modifier; they count as plain arrows.
    if (isOption() && !(e->modifiers() & ~Qt::KeypadModifier)) {
      switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Left:
          view_.userArrow(name_, false);
          return;
        case Qt::Key_Down:
        case Qt::Key_Right:
          view_.userArrow(name_, true);
          return;
        default:
          break;
      }
    }
    Base::keyPressEvent(e);
  }

 private:
  static constexpr bool isOption() { return std::is_same_v<Base, QRadioButton>; }
  FormView& view_;
  std::string name_;
  Input source_ = Input::Keyboard;
  bool wrap_ = false;
};

// A frame drawn flat in its own back colour: an etched border through the middle of
// its caption, which stands on the frame's colour.
class FrameWidget : public QGroupBox {
 public:
  explicit FrameWidget(QWidget* parent) : QGroupBox(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QFontMetrics fm(font());
    const int lineY = fm.height() / 2;
    const QRect border = rect().adjusted(0, lineY, -1, -1);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(border.adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::Light));
    p.drawRect(border.adjusted(1, 1, 0, 0));
    QString caption = title();
    caption.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    if (caption.isEmpty()) return;
    const QRect text(fm.averageCharWidth(), 0, fm.horizontalAdvance(caption) + 4, fm.height());
    p.fillRect(text, palette().color(backgroundRole()));
    p.setPen(palette().color(foregroundRole()));
    p.drawText(text, Qt::AlignCenter, caption);
  }
};

using OptionWidget = ToggleWidget<QRadioButton>;

using CheckWidget = ToggleWidget<QCheckBox>;

// The typing limit of a text box, by the Form's own rule. Texts set from code do not
// pass through a validator, so they are never cut.
class LengthLimit : public QValidator {
 public:
  LengthLimit(Form& form, std::string name, QObject* parent)
      : QValidator(parent), form_(form), name_(std::move(name)) {}
  State validate(QString& input, int& pos) const override {
    const spec_t& s = form_.spec(name_);
    if (s.maxLength > 0) {
      const std::string kept = Form::limitTyped(s.text, input.toStdString(), s.maxLength);
      if (kept.size() != static_cast<std::size_t>(input.toUtf8().size())) {
        input = toQString(kept);
        pos = std::min(pos, static_cast<int>(input.size()));
      }
    }
    return Acceptable;
  }

 private:
  using spec_t = ControlSpec;
  Form& form_;
  std::string name_;
};

// A rectangle shape: a border in its fore colour, filled with its back colour if it
// has one. It takes no mouse input.
class ShapeWidget : public QWidget {
 public:
  explicit ShapeWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  void setColors(QColor border, std::optional<QColor> fill) {
    border_ = border;
    fill_ = fill;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (fill_) p.fillRect(rect(), *fill_);
    p.setPen(border_);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QColor border_ = Qt::black;
  std::optional<QColor> fill_;
};


}  // namespace

// Tells the view when one of its widgets, or the window, takes the focus.
class FormView::FocusWatch : public QObject {
 public:
  explicit FocusWatch(FormView& view) : view_(view) {}
  void watch(QWidget* w, std::string name) {
    names_[w] = std::move(name);
    w->installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::FocusIn) {
      auto it = names_.find(watched);
      if (it != names_.end())
        view_.widgetFocused(it->second, static_cast<QFocusEvent*>(e)->reason());
    }
    return false;
  }

 private:
  FormView& view_;
  std::map<QObject*, std::string> names_;
};

// Every drawn line tells the box's observers; the children move only when the scale did.
class FormView::BoxWatch : public PictureBoxObserver {
 public:
  BoxWatch(FormView& view, std::string name, PictureBox* box)
      : view_(view), name_(std::move(name)), box_(box), scale_(current()) {
    box_->addObserver(this);
  }
  ~BoxWatch() override { box_->removeObserver(this); }
  void pictureChanged() override {
    const std::array<double, 4> now = current();
    if (now == scale_) return;
    scale_ = now;
    view_.placePictureChildren(name_);
  }

 private:
  std::array<double, 4> current() const {
    return {box_->scaleLeft(), box_->scaleTop(), box_->scaleRight(), box_->scaleBottom()};
  }
  FormView& view_;
  std::string name_;
  PictureBox* box_;
  std::array<double, 4> scale_;
};

FormView::FormView(Form& form, QWidget* parent) : form_(form), parent_(parent) {}

FormView::~FormView() {
  form_.removeObserver(this);
  if (built_) {
    form_.setModalRunner(nullptr);
    form_.setHideRunner(nullptr);
  }
  watches_.clear();
  if (window_ && focusWatch_) window_->removeEventFilter(focusWatch_.get());
  for (auto& [name, w] : widgets_)
    if (w && focusWatch_) w->removeEventFilter(focusWatch_.get());
  if (modalLoop_) modalLoop_->quit();
  delete window_.data();
}

void FormView::attachPictureBox(const std::string& name, PictureBox* box,
                                PictureWidgetFactory makeWidget) {
  if (!form_.has(name)) throw std::out_of_range("form " + form_.name() + " has no control " + name);
  if (built_) throw std::logic_error("picture box " + name + " attached after build");
  pictures_[name] = {box, std::move(makeWidget)};
}

int FormView::toPixels(double twips) {
  if (!std::isfinite(twips)) return 0;
  const double px = std::round(twips / kTwipsPerPixel);
  constexpr double limit = 1 << 24;  // far beyond any screen; keeps the cast defined
  return static_cast<int>(std::clamp(px, -limit, limit));
}

QString FormView::captionFamily() {
  for (const char* family : {"Liberation Sans", "DejaVu Sans"})
    if (QFontDatabase::hasFamily(QString::fromLatin1(family))) return QString::fromLatin1(family);
  return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

int FormView::captionPixels(double points) {
  if (!std::isfinite(points) || points <= 0) points = Font{}.size;
  return std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0 * kCaptionScale)));
}

// One font for the whole program per font the tables name: the tables' boxes were laid out for
// a narrow bitmap font, so the sans faces take a size at which every caption fits.
QFont FormView::toQFont(const Font& font) {
  const QString name = toQString(font.name).trimmed();
  QFont f;
  if (name.compare(u"MS Sans Serif", Qt::CaseInsensitive) == 0 ||
      name.startsWith(u"arial", Qt::CaseInsensitive)) {
    f = QFont(captionFamily());
  } else {
    f = QFont(name);
  }
  f.setPixelSize(captionPixels(font.size));
  f.setBold(font.bold);
  return f;
}

QWidget* FormView::widget(const std::string& controlName) const {
  auto it = widgets_.find(controlName);
  if (it == widgets_.end()) {
    if (!form_.has(controlName))
      throw std::out_of_range("form " + form_.name() + " has no control " + controlName);
    return nullptr;  // not built yet
  }
  return it->second;
}

void FormView::build() {
  if (built_) return;
  built_ = true;
  Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
  if (parent_) flags |= Qt::Dialog;
  else flags |= Qt::WindowMinimizeButtonHint;
  window_ = new FormWindow(*this, parent_, flags);
  window_->setFont(toQFont(Font{}));
  focusWatch_ = std::make_unique<FocusWatch>(*this);
  focusWatch_->watch(window_, "");

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QSize size = screen->geometry().size();
    form_.setScreenSize(static_cast<int>(size.width() * kTwipsPerPixel),
                        static_cast<int>(size.height() * kTwipsPerPixel));
  }

  QWidget* previous = nullptr;
  for (const std::string& name : form_.order()) {
    const ControlSpec& spec = form_.spec(name);
    QWidget* w = createWidget(spec, containerWidget(spec.container));
    w->setObjectName(toQString(name));
    widgets_[name] = w;
    if (Form::takesFocus(spec.kind)) focusWatch_->watch(w, name);
    applyAll(name);
    if (w->focusPolicy() & Qt::TabFocus) {
      if (previous) QWidget::setTabOrder(previous, w);
      previous = w;
    }
  }
  for (auto& [name, attachment] : pictures_) {
    if (!attachment.box) continue;
    watches_.push_back(std::make_unique<BoxWatch>(*this, name, attachment.box));
    placePictureChildren(name);
  }
  applyForm();
  form_.addObserver(this);
  form_.setModalRunner([this](Form&) { runModal(); });
  form_.setHideRunner([this](Form&) { hideWindow(); });
}

QWidget* FormView::containerWidget(const std::string& container) const {
  if (container.empty()) return window_;
  auto it = widgets_.find(container);
  return it == widgets_.end() ? window_.data() : it->second.data();
}

QWidget* FormView::createWidget(const ControlSpec& spec, QWidget* parent) {
  const std::string& name = spec.name;
  switch (spec.kind) {
    case ControlKind::Frame:
      return new FrameWidget(parent);
    case ControlKind::Label: {
      auto* l = new QLabel(parent);
      l->setTextFormat(Qt::PlainText);
      l->setWordWrap(true);
      return l;
    }
    case ControlKind::TextBox: {
      auto* e = new QLineEdit(parent);
      e->setValidator(new LengthLimit(form_, name, e));
      QObject::connect(e, &QLineEdit::textEdited, e,
                       [this, name](const QString& text) { userEdited(name, text); });
      return e;
    }
    case ControlKind::OptionButton:
      return new OptionWidget(*this, name, parent);
    case ControlKind::CheckBox:
      return new CheckWidget(*this, name, parent);
    case ControlKind::CommandButton: {
      auto* b = new QPushButton(parent);
      // Enter belongs to the window (its default button); a focused button takes a click
      // or Space only.
      b->setAutoDefault(false);
      QObject::connect(b, &QPushButton::clicked, b, [this, name] { userPressed(name); });
      return b;
    }
    case ControlKind::PictureBox: {
      auto it = pictures_.find(name);
      if (it != pictures_.end() && it->second.box && it->second.makeWidget) {
        if (QWidget* w = it->second.makeWidget(*it->second.box, parent)) {
          w->setParent(parent);
          return w;
        }
      }
      return new QWidget(parent);  // no preview attached: a plain surface
    }
    case ControlKind::Shape:
      return new ShapeWidget(parent);
  }
  return new QWidget(parent);
}

void FormView::applyAll(const std::string& name) {
  applyFont(name);
  applyColors(name);
  applyText(name);
  applyChecked(name);
  applyEnabled(name);
  applyPlace(name);
  applyWrap(name);
  QWidget* w = widgets_.at(name);
  w->setVisible(form_.spec(name).visible);
}

void FormView::applyText(const std::string& name) {
  QWidget* w = widgets_.at(name);
  const ControlSpec& s = form_.spec(name);
  const QSignalBlocker block(w);
  switch (s.kind) {
    case ControlKind::Frame: {
      auto* g = static_cast<QGroupBox*>(w);
      g->setTitle(toQString(s.text));
      break;
    }
    case ControlKind::Label:
      static_cast<QLabel*>(w)->setText(labelText(s.text));
      break;
    case ControlKind::TextBox: {
      auto* e = static_cast<QLineEdit*>(w);
      const QString text = toQString(s.text);
      if (e->text() != text) {  // only when it differs: keeps undo
        // A box the user is in keeps its cursor; any other shows its text from the first
        // character, as a long value set from code must.
        const bool typing = form_.focused() == name;
        const int cursor = e->cursorPosition();
        e->setText(text);
        e->setCursorPosition(typing ? std::min(cursor, static_cast<int>(text.size())) : 0);
      }
      break;
    }
    case ControlKind::OptionButton:
    case ControlKind::CheckBox:
    case ControlKind::CommandButton:
      static_cast<QAbstractButton*>(w)->setText(toQString(s.text));
      break;
    default:
      break;
  }
}

void FormView::applyChecked(const std::string& name) {
  QWidget* w = widgets_.at(name);
  const ControlSpec& s = form_.spec(name);
  if (s.kind != ControlKind::OptionButton && s.kind != ControlKind::CheckBox) return;
  auto* b = static_cast<QAbstractButton*>(w);
  const QSignalBlocker block(b);
  b->setCheckable(true);
  if (b->isChecked() != s.checked) b->setChecked(s.checked);
}

void FormView::applyEnabled(const std::string& name) {
  QWidget* w = widgets_.at(name);
  const ControlSpec& s = form_.spec(name);
  w->setEnabled(s.enabled);
  // A disabled label lets the mouse through to what lies under it.
  if (s.kind == ControlKind::Label) w->setAttribute(Qt::WA_TransparentForMouseEvents, !s.enabled);
}

void FormView::applyPlace(const std::string& name) {
  widgets_.at(name)->setGeometry(placeRect(name));
}

QRect FormView::placeRect(const std::string& name) const {
  const ControlSpec& s = form_.spec(name);
  const Rect& r = s.place;
  double left = r.left, top = r.top, right = double(r.left) + r.width,
         bottom = double(r.top) + r.height;
  if (s.userScalePlace) {
    // The top-left corner goes through the box's scale; the size keeps its extent in
    // twips and runs right and down, whichever way the scale's axes point.
    auto it = pictures_.find(s.container);
    if (it != pictures_.end() && it->second.box) {
      const PictureBox& box = *it->second.box;
      left = box.toTwipsX(r.left);
      top = box.toTwipsY(r.top);
      right = left + std::abs(box.toTwipsX(double(r.left) + r.width) - left);
      bottom = top + std::abs(box.toTwipsY(double(r.top) + r.height) - top);
    }
  }
  const int x = toPixels(left), y = toPixels(top);
  return QRect(x, y, std::max(0, toPixels(right) - x), std::max(0, toPixels(bottom) - y));
}

// A check box or option button two or more lines high wraps its caption in its box, as
// a label of that height does.
void FormView::applyWrap(const std::string& name) {
  const ControlSpec& s = form_.spec(name);
  if (s.kind != ControlKind::OptionButton && s.kind != ControlKind::CheckBox) return;
  QWidget* w = widgets_.at(name);
  const bool wrap = placeRect(name).height() >= 2 * QFontMetrics(w->font()).height();
  if (s.kind == ControlKind::OptionButton)
    static_cast<OptionWidget*>(w)->setWrapping(wrap);
  else
    static_cast<CheckWidget*>(w)->setWrapping(wrap);
}

void FormView::applyFont(const std::string& name) {
  const ControlSpec& s = form_.spec(name);
  Font f = s.font;
  if (s.kind == ControlKind::Frame && s.boldCaption) f.bold = true;
  widgets_.at(name)->setFont(toQFont(f));
}

void FormView::applyColors(const std::string& name) {
  QWidget* w = widgets_.at(name);
  const ControlSpec& s = form_.spec(name);
  if (s.kind == ControlKind::Shape) {
    static_cast<ShapeWidget*>(w)->setColors(
        s.foreColor ? toQColor(*s.foreColor) : QColor(Qt::black),
        s.backColor ? std::optional<QColor>(toQColor(*s.backColor)) : std::nullopt);
    return;
  }
  QPalette pal = w->palette();
  QPalette::ColorRole fore = QPalette::WindowText, back = QPalette::Window;
  switch (s.kind) {
    case ControlKind::TextBox:
      fore = QPalette::Text;
      back = QPalette::Base;
      break;
    case ControlKind::CommandButton:
      fore = QPalette::ButtonText;
      back = QPalette::Button;
      break;
    default:
      // Buttons paint on their own role; the frame's and the form's colour on Window.
      back = w->backgroundRole();
      break;
  }
  // The colour a table names is shown whatever the state (a disabled red label stays red).
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    if (s.foreColor) pal.setColor(g, fore, toQColor(*s.foreColor));
    if (s.backColor) {
      pal.setColor(g, back, toQColor(*s.backColor));
      if (back != QPalette::Window && s.kind != ControlKind::TextBox &&
          s.kind != ControlKind::CommandButton)
        pal.setColor(g, QPalette::Window, toQColor(*s.backColor));
    }
  }
  w->setPalette(pal);
  const bool fill = s.backColor && !s.transparent && s.kind != ControlKind::TextBox &&
                    s.kind != ControlKind::CommandButton;
  w->setAutoFillBackground(fill);
  if (s.kind == ControlKind::Label) static_cast<QLabel*>(w)->setAlignment(toQtAlign(s.align) | Qt::AlignTop);
  if (s.kind == ControlKind::TextBox)
    static_cast<QLineEdit*>(w)->setAlignment(toQtAlign(s.align) | Qt::AlignVCenter);
}

void FormView::placePictureChildren(const std::string& boxName) {
  for (const std::string& name : form_.order()) {
    const ControlSpec& s = form_.spec(name);
    if (s.container == boxName && s.userScalePlace && widgets_.count(name)) {
      applyPlace(name);
      applyWrap(name);
    }
  }
}

void FormView::applyForm() {
  if (!window_) return;
  window_->setWindowTitle(toQString(form_.caption()));
  window_->setFixedSize(std::max(1, toPixels(form_.width())), std::max(1, toPixels(form_.height())));
  window_->move(toPixels(form_.left()), toPixels(form_.top()));
  if (form_.backColor()) {
    QPalette pal = window_->palette();
    pal.setColor(QPalette::Window, toQColor(*form_.backColor()));
    window_->setPalette(pal);
    window_->setAutoFillBackground(true);
  }
}

void FormView::controlChanged(const std::string& name, Property what) {
  if (!widgets_.count(name) || !widgets_.at(name)) return;
  const bool wasApplying = applying_;
  applying_ = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{applying_, wasApplying};
  switch (what) {
    case Property::Text:
      applyText(name);
      applyWrap(name);
      break;
    case Property::Checked:
      applyChecked(name);
      break;
    case Property::Visible:
      widgets_.at(name)->setVisible(form_.spec(name).visible);
      break;
    case Property::Enabled:
      applyEnabled(name);
      break;
    case Property::Place:
      applyPlace(name);
      applyWrap(name);
      break;
    case Property::Font:
      applyFont(name);
      applyWrap(name);
      break;
    case Property::ForeColor:
    case Property::BackColor:
      applyColors(name);
      break;
  }
}

void FormView::formChanged() { applyForm(); }

void FormView::focusChanged() { syncFocus(); }

// Qt's focus follows the Form's.
void FormView::syncFocus() {
  if (!window_) return;
  const std::string& name = form_.focused();
  QWidget* target = window_;
  if (!name.empty()) {
    auto it = widgets_.find(name);
    if (it == widgets_.end() || !it->second) return;
    target = it->second;
  }
  if (window_->focusWidget() == target &&
      (!window_->isActiveWindow() || QApplication::focusWidget() == target))
    return;
  const bool was = syncing_;
  syncing_ = true;
  target->setFocus(focusReason_);
  syncing_ = was;
}

void FormView::userTab(bool forward) {
  if (applying_ || syncing_) {
    syncFocus();
    return;
  }
  // With Qt's own reason, so that a line edit reached by Tab selects its text and the
  // first key typed replaces the value.
  const Qt::FocusReason was = focusReason_;
  focusReason_ = forward ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  guarded([&] { form_.userTab(forward); });
  syncFocus();
  focusReason_ = was;
}

void FormView::widgetFocused(const std::string& name, Qt::FocusReason reason) {
  if (syncing_) return;
  // The window coming up again gives the focus back where the Form has it.
  if (applying_ || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
    syncFocus();
    return;
  }
  guarded([&] { form_.userFocus(name); });
  if (form_.focused() != name) syncFocus();
}

void FormView::show() {
  if (!window_) build();
  applyForm();
  // Shown with the focus nowhere: the first tab stop takes it, as the toolkit does.
  if (form_.focused().empty()) form_.userTab(true);
  window_->show();
}

// Shows the window modally and returns once the Form hides it.
void FormView::runModal() {
  if (!window_) return;
  applyForm();
  if (modalLoop_) {  // already up: bring it forward
    window_->raise();
    window_->activateWindow();
    return;
  }
  window_->setWindowModality(Qt::ApplicationModal);
  if (form_.focused().empty()) form_.userTab(true);
  window_->show();
  window_->raise();
  window_->activateWindow();
  QEventLoop loop;
  modalLoop_ = &loop;
  if (form_.shown()) loop.exec(QEventLoop::DialogExec);
  modalLoop_ = nullptr;
}

void FormView::hideWindow() {
  if (window_) window_->hide();
  if (modalLoop_) modalLoop_->quit();
}

// Qt must not see an exception from a handler: it would end the program.
void FormView::guarded(const std::function<void()>& call) {
  try {
    call();
  } catch (const std::exception& e) {
    qCritical("durazid: form %s: handler failed: %s", form_.name().c_str(), e.what());
  } catch (...) {
    qCritical("durazid: form %s: handler failed", form_.name().c_str());
  }
}

void FormView::userEdited(const std::string& name, const QString& text) {
  guarded([&] { form_.userEdit(name, text.toStdString()); });
  // The Form may have kept less, or a handler may have rewritten the box.
  applyText(name);
}

void FormView::userToggled(const std::string& name, Input how) {
  guarded([&] { form_.userToggle(name, how); });
  if (widgets_.count(name)) applyChecked(name);
}

void FormView::userArrow(const std::string& name, bool forward) {
  guarded([&] { form_.userArrow(name, forward); });
  for (const std::string& n : form_.order())
    if (form_.spec(n).kind == ControlKind::OptionButton && widgets_.count(n)) applyChecked(n);
  syncFocus();
}

void FormView::userPressed(const std::string& name) {
  guarded([&] { form_.userPress(name); });
}

void FormView::userEnterKey() {
  guarded([&] { form_.userEnter(); });
}

void FormView::userEscapeKey() {
  guarded([&] { form_.userEscape(); });
}

void FormView::userCloseButton() {
  guarded([&] { form_.userClose(); });
}

}  // namespace durazid::platform::qt
