/*
 * Holds the preview drawing state: a corner-defined user scale, a display list, a picture layer
 * and mouse handlers. Each drawing call checks its numbers are finite, stores the points both as
 * given and in twips under the scale in force, and then calls changed(). changed() tells every
 * observer once per change and afterwards drops observers that were removed while it ran. Mouse
 * events run a copy of the handler inside a HandlerScope, so the running-handler count covers
 * them.
 */
#include "platform/picture_box.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/form.h"

namespace durazid::platform {

std::uint32_t paletteColor(int index) {
  static constexpr std::array<std::uint32_t, 16> palette = {
      0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
      0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
  };
  // Out-of-range indices are clamped rather than rejected: -3 gives entry 0 and 20 gives entry 15.
  return palette[static_cast<std::size_t>(std::clamp(index, 0, 15))];
}

namespace {

bool finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// A box of no size still needs a usable default scale.
double span(int twips) { return twips > 0 ? twips : 1; }

}  // namespace

PictureBox::PictureBox(int widthTwips, int heightTwips)
    : width_(std::max(0, widthTwips)),
      height_(std::max(0, heightTwips)),
      right_(span(width_)),
      bottom_(span(height_)) {}

void PictureBox::setScale(double left, double top, double right, double bottom) {
  // A degenerate or non-finite scale cannot map anything: keep the one in use.
  if (!finite(left, top, right, bottom)) return;
  // Finite corners can still have a span that overflows, e.g. left -1e308 and right 1e308 give an
  // infinite width, which would turn every mapping into NaN or zero.
  if (!std::isfinite(right - left) || !std::isfinite(bottom - top)) return;
  if (right == left || bottom == top) return;
  // Setting the scale already in use does not notify observers, so repeated calls cause no
  // repaints.
  if (left == left_ && top == top_ && right == right_ && bottom == bottom_) return;
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
  changed();
}

// Rebuilds the default from the constructor: corners 0,0 to the box size, with a zero size treated
// as 1.
void PictureBox::resetScale() { setScale(0, 0, span(width_), span(height_)); }

// Linear map from the corners to the box width. With scale 0..100 and width 1440, x = 50 gives 50
// / 100 * 1440 = 720. A reversed scale (right < left) mirrors the axis.
double PictureBox::toTwipsX(double x) const { return (x - left_) / (right_ - left_) * span(width_); }

double PictureBox::toTwipsY(double y) const { return (y - top_) / (bottom_ - top_) * span(height_); }

double PictureBox::fromTwipsX(double tx) const {
  // Inverse of toTwipsX: tx = 720 under the same scale gives 0 + 720 / 1440 * 100 = 50.
  return left_ + tx / span(width_) * (right_ - left_);
}

double PictureBox::fromTwipsY(double ty) const {
  return top_ + ty / span(height_) * (bottom_ - top_);
}

void PictureBox::clear() {
  if (items_.empty()) return;
  items_.clear();  // keeps the capacity: a refresh redraws into the same storage
  changed();
}

void PictureBox::line(double x1, double y1, double x2, double y2, int color) {
  addShape(DrawItem::Kind::Line, x1, y1, x2, y2, color, false);
}

void PictureBox::rectangle(double x1, double y1, double x2, double y2, int color, bool filled) {
  addShape(DrawItem::Kind::Rectangle, x1, y1, x2, y2, color, filled);
}

void PictureBox::addShape(DrawItem::Kind kind, double x1, double y1, double x2, double y2,
                          int color, bool filled) {
  if (!finite(x1, y1, x2, y2)) return;
  DrawItem& it = items_.emplace_back();
  it.kind = kind;
  it.x1 = x1;
  it.y1 = y1;
  it.x2 = x2;
  it.y2 = y2;
  // Twips are fixed here, so a later setScale leaves this item where it was drawn.
  it.tx1 = toTwipsX(x1);
  it.ty1 = toTwipsY(y1);
  it.tx2 = toTwipsX(x2);
  it.ty2 = toTwipsY(y2);
  it.color = color;
  it.style = style_;
  it.filled = filled;
  changed();
}

void PictureBox::text(double x, double y, const std::string& s, int color) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  DrawItem& it = items_.emplace_back();
  it.kind = DrawItem::Kind::Text;
  it.x1 = it.x2 = x;
  it.y1 = it.y2 = y;
  it.tx1 = it.tx2 = toTwipsX(x);
  it.ty1 = it.ty2 = toTwipsY(y);
  it.color = color;
  it.style = style_;
  it.text = s;
  it.fontSize = fontSize_;
  changed();
}

void PictureBox::setPicture(std::string name, std::shared_ptr<const PictureData> data) {
  pictureName_ = std::move(name);
  picture_ = std::move(data);
  // The drawing is dropped and observers are told even when the same picture is set again.
  items_.clear();
  changed();
}

void PictureBox::removePicture() {
  if (pictureName_.empty() && !picture_) return;
  pictureName_.clear();
  picture_.reset();
  changed();
}

// Mouse handlers are handlers like a control's: counted while they run, so a timer
// tick that arrives while one lets pending events run waits for it.
void PictureBox::userMouseDown(MouseButton b, double x, double y) {
  if (!mouseDown_) return;
  // The handler is copied first so that it keeps running even if it replaces itself through
  // onMouseDown.
  MouseHandler run = mouseDown_;
  HandlerScope scope;
  // The pressed button also serves as buttonsHeld, so Left is reported as 1.
  run(b, static_cast<int>(b), x, y);
}

void PictureBox::userMouseMove(int buttonsHeld, double x, double y) {
  if (!mouseMove_) return;
  MouseHandler run = mouseMove_;
  HandlerScope scope;
  run(MouseButton::None, buttonsHeld, x, y);
}

void PictureBox::userMouseUp(MouseButton b, double x, double y) {
  if (!mouseUp_) return;
  MouseHandler run = mouseUp_;
  HandlerScope scope;
  run(b, static_cast<int>(b), x, y);
}

void PictureBox::addObserver(PictureBoxObserver* o) {
  // Null pointers and observers already listed are ignored, so each observer hears a change once.
  if (o && std::find(observers_.begin(), observers_.end(), o) == observers_.end())
    observers_.push_back(o);
}

void PictureBox::removeObserver(PictureBoxObserver* o) {
  // Null out rather than erase, so a removal during a notification is safe.
  auto it = std::find(observers_.begin(), observers_.end(), o);
  if (it != observers_.end()) *it = nullptr;
}

void PictureBox::changed() {
  // The index loop re-reads size() on each pass, so an observer added during a notification is
  // also reached and no iterator is invalidated.
  for (std::size_t i = 0; i < observers_.size(); ++i)
    if (observers_[i]) observers_[i]->pictureChanged();
  std::erase(observers_, nullptr);
}

}  // namespace durazid::platform
