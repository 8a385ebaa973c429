/*
 * Shows a PictureBox on screen: a decoded background picture with the box's drawn items painted
 * over it at a fixed scale, and passes mouse presses, moves and releases to the box in its user
 * coordinates. The widget registers as the box's observer on construction and unregisters on
 * destruction. pictureChanged decodes again only when the box holds a different picture object,
 * then repaints. renderPicture keeps the decoded QImage so that paintEvent only draws it. Calls
 * into the box from mouse handlers run inside guarded, so an exception is logged instead of
 * reaching Qt.
 */
#include "platform/qt/preview_widget.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <exception>

#include "platform/qt/qt_printer.h"

namespace durazid::platform::qt {

namespace {

// A box 3000 twips wide gets a size hint 200 pixels wide, and a click at pixel 10 maps to 150
// twips.
constexpr double twipsPerPixel = 15.0;
// An SVG's default size is capped to this on each side, while a raster image with a larger side is
// not shown at all.
constexpr int maxPictureSide = 4096;

QColor color(int index) { return QColor::fromRgb(paletteColor(index)); }

// Qt must not see an exception from a handler: it would end the program.
template <class F>
void guarded(F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    qCritical("durazid: preview: mouse handler failed: %s", e.what());
  } catch (...) {
    qCritical("durazid: preview: mouse handler failed");
  }
}

}  // namespace

PreviewWidget::PreviewWidget(PictureBox& box, QWidget* parent) : QWidget(parent), box_(box) {
  // Move events then arrive with no button held, and reach the box with held 0.
  setMouseTracking(true);
  // Allowed because paintEvent fills the whole rectangle with white first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  resize(sizeHint());
  box_.addObserver(this);
  renderPicture();
}

PreviewWidget::~PreviewWidget() { box_.removeObserver(this); }

QSize PreviewWidget::sizeHint() const {
  return QSize(qRound(box_.widthTwips() / twipsPerPixel), qRound(box_.heightTwips() / twipsPerPixel));
}

void PreviewWidget::pictureChanged() {
  // The picture pointer is compared, not its bytes, so a change to the items alone repaints
  // without decoding again.
  if (box_.picture() != renderedFrom_) renderPicture();
  update();
}

void PreviewWidget::renderPicture() {
  renderedFrom_ = box_.picture();
  // Cleared first, so any failed decode leaves a white background; renderedFrom_ stays set, so the
  // same bad data is not tried again on the next change.
  picture_ = QImage();
  if (!renderedFrom_ || renderedFrom_->bytes.empty()) return;
  const QByteArray bytes(reinterpret_cast<const char*>(renderedFrom_->bytes.data()),
                         static_cast<qsizetype>(renderedFrom_->bytes.size()));
  if (renderedFrom_->format == "svg") {
    QSvgRenderer svg(bytes);
    // Each side is capped on its own and the drawing is rendered into the full rectangle, so an
    // 8000x1000 default size becomes 4096x1000 and is squeezed sideways.
    const QSize size = svg.defaultSize().boundedTo(QSize(maxPictureSide, maxPictureSide));
    if (!svg.isValid() || size.isEmpty()) return;
    picture_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    picture_.fill(Qt::transparent);
    QPainter p(&picture_);
    svg.render(&p, QRectF(QPointF(0, 0), QSizeF(size)));
  } else {
    QImage img = QImage::fromData(bytes);
    if (img.isNull() || img.width() > maxPictureSide || img.height() > maxPictureSide) return;
    picture_ = std::move(img);
  }
}

QPointF PreviewWidget::toPixels(double x, double y) const {
  return QPointF(box_.toTwipsX(x) / twipsPerPixel, box_.toTwipsY(y) / twipsPerPixel);
}

QPointF PreviewWidget::toUser(QPointF pixel) const {
  return QPointF(box_.fromTwipsX(pixel.x() * twipsPerPixel), box_.fromTwipsY(pixel.y() * twipsPerPixel));
}

void PreviewWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  // Drawn at its own pixel size from the top-left corner, not scaled to the widget.
  if (!picture_.isNull()) p.drawImage(QPointF(0, 0), picture_);

  // Each item where the scale of its own drawing put it.
  auto pixels = [](double tx, double ty) { return QPointF(tx / twipsPerPixel, ty / twipsPerPixel); };
  for (const DrawItem& it : box_.items()) {
    const QPointF a = pixels(it.tx1, it.ty1);
    // Only a solid style draws lines and rectangle outlines; a rectangle's fill and text are drawn
    // whatever the style.
    const bool outline = it.style == LineStyle::Solid;
    switch (it.kind) {
      case DrawItem::Kind::Line:
        if (!outline) break;
        // Width 0 gives a one-pixel cosmetic pen.
        p.setPen(QPen(color(it.color), 0));
        p.drawLine(a, pixels(it.tx2, it.ty2));
        break;
      case DrawItem::Kind::Rectangle: {
        // Corners may come in any order, so (30,20)-(10,5) still gives a rectangle with positive
        // width and height.
        const QRectF r = QRectF(a, pixels(it.tx2, it.ty2)).normalized();
        if (it.filled) p.fillRect(r, QColor(192, 192, 192));
        if (!outline) break;
        p.setPen(QPen(color(it.color), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        break;
      }
      case DrawItem::Kind::Text: {
        // Text always uses the Arial mapping at the item's size, never bold.
        const QFont font = qtFont(Font{"Arial", it.fontSize, false});
        p.setFont(font);
        p.setPen(color(it.color));
        // The item's y is the top of the text, and drawText takes the baseline, so the ascent is
        // added.
        p.drawText(QPointF(a.x(), a.y() + QFontMetricsF(font, this).ascent()), QString::fromStdString(it.text));
        break;
      }
    }
  }
}

void PreviewWidget::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to QWidget's default handling and never reach the box.
  const MouseButton b = event->button() == Qt::LeftButton    ? MouseButton::Left
                        : event->button() == Qt::RightButton ? MouseButton::Right
                                                             : MouseButton::None;
  if (b == MouseButton::None) return QWidget::mousePressEvent(event);
  const QPointF u = toUser(event->position());
  guarded([&] { box_.userMouseDown(b, u.x(), u.y()); });
}

void PreviewWidget::mouseMoveEvent(QMouseEvent* event) {
  // 1 for left, 2 for right, 3 for both, 0 for none.
  const int held = (event->buttons() & Qt::LeftButton ? 1 : 0) | (event->buttons() & Qt::RightButton ? 2 : 0);
  const QPointF u = toUser(event->position());
  guarded([&] { box_.userMouseMove(held, u.x(), u.y()); });
}

void PreviewWidget::mouseReleaseEvent(QMouseEvent* event) {
  const MouseButton b = event->button() == Qt::LeftButton    ? MouseButton::Left
                        : event->button() == Qt::RightButton ? MouseButton::Right
                                                             : MouseButton::None;
  if (b == MouseButton::None) return QWidget::mouseReleaseEvent(event);
  const QPointF u = toUser(event->position());
  guarded([&] { box_.userMouseUp(b, u.x(), u.y()); });
}

}  // namespace durazid::platform::qt
