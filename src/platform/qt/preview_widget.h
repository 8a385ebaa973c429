#pragma once
// The preview picture box on screen: paints what a PictureBox holds at 15 twips per
// pixel and hands the mouse back to it in user coordinates.

#include <QImage>
#include <QWidget>
#include <memory>

#include "platform/picture_box.h"

namespace durazid::platform::qt {

class PreviewWidget : public QWidget, public PictureBoxObserver {
  Q_OBJECT

 public:
  explicit PreviewWidget(PictureBox& box, QWidget* parent = nullptr);
  ~PreviewWidget() override;

  QSize sizeHint() const override;
  void pictureChanged() override;

  // Pixel position inside the widget to user coordinates and back.
  QPointF toUser(QPointF pixel) const;
  QPointF toPixels(double x, double y) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void renderPicture();

  PictureBox& box_;
  std::shared_ptr<const PictureData> renderedFrom_;
  QImage picture_;  // the picture layer, decoded once per picture
};

}  // namespace durazid::platform::qt
