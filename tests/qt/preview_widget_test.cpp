// The preview widget paints the box's display list through its user scale and maps
// the mouse back into it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/form.h"
#include "platform/qt/preview_widget.h"

namespace durazid::platform::qt {
namespace {

// 6000 x 3000 twips = 400 x 200 px; y upward from 300 at the top to 0 at the bottom.
struct Preview {
  PictureBox box{6000, 3000};
  std::unique_ptr<PreviewWidget> widget;
  Preview() {
    box.setScale(0, 300, 600, 0);
    widget = std::make_unique<PreviewWidget>(box);
  }
  QImage grab() { return widget->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QRgb rgb(std::uint32_t c) { return qRgb((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

// Columns of a row that hold the colour.
std::vector<int> columnsOf(const QImage& img, int row, QRgb c) {
  std::vector<int> out;
  for (int x = 0; x < img.width(); ++x)
    if (img.pixel(x, row) == c) out.push_back(x);
  return out;
}

TEST(PreviewWidget, SizeIsFifteenTwipsPerPixel) {
  Preview p;
  EXPECT_EQ(p.widget->sizeHint(), QSize(400, 200));
  EXPECT_EQ(p.widget->size(), QSize(400, 200));
}

TEST(PreviewWidget, LineLandsWhereTheScalePutsIt) {
  Preview p;
  // User (150, 75) is twips (1500, 2250): pixel (100, 150); (450, 75) is pixel (300, 150).
  p.box.line(150, 75, 450, 75, 12);
  // A vertical line at user x = 540 (pixel 360) from user y 300 to 150 (pixels 0 to 100).
  p.box.line(540, 300, 540, 150, 9);
  const QImage img = p.grab();
  const QRgb red = rgb(paletteColor(12)), blue = rgb(paletteColor(9));

  const auto redCols = columnsOf(img, 150, red);
  ASSERT_FALSE(redCols.empty());
  EXPECT_NEAR(redCols.front(), 100, 1);
  EXPECT_NEAR(redCols.back(), 300, 1);
  EXPECT_TRUE(columnsOf(img, 145, red).empty());
  EXPECT_TRUE(columnsOf(img, 155, red).empty());

  int top = -1, bottom = -1;
  for (int y = 0; y < img.height(); ++y)
    if (img.pixel(360, y) == blue) {
      if (top < 0) top = y;
      bottom = y;
    }
  EXPECT_NEAR(top, 0, 1);
  EXPECT_NEAR(bottom, 100, 1);
  EXPECT_EQ(img.pixel(200, 50), qRgb(255, 255, 255));  // background
}

// A drawing keeps the place that the scale of its own drawing gave it, as a persistent
// picture does: a later drawing at another scale (the elbow's side view, then the
// sheets) moves nothing already drawn.
TEST(PreviewWidget, EachDrawingStaysWhereItsOwnScalePutIt) {
  struct Case {
    double left, top, right, bottom;  // the second scale
  };
  const Case cases[] = {{0, 0, 60, 30}, {0, 3000, 6000, 0}, {-600, 0, 600, 600}};
  const QRgb red = rgb(paletteColor(12)), blue = rgb(paletteColor(9));
  for (const Case& c : cases) {
    Preview p;
    p.box.line(150, 75, 450, 75, 12);  // pixel row 150, columns 100 to 300 at the first scale
    p.box.text(300, 150, "HHH", 12);   // top-left at pixel (200, 100)
    p.box.setScale(c.left, c.top, c.right, c.bottom);
    // Pixel column 40, rows 20 to 180, at the second scale.
    const double x = c.left + 40.0 / 400 * (c.right - c.left);
    p.box.line(x, c.top + 0.1 * (c.bottom - c.top), x, c.top + 0.9 * (c.bottom - c.top), 9);
    const QImage img = p.grab();

    const auto redCols = columnsOf(img, 150, red);
    ASSERT_FALSE(redCols.empty()) << c.right;
    EXPECT_NEAR(redCols.front(), 100, 1) << c.right;
    EXPECT_NEAR(redCols.back(), 300, 1) << c.right;
    int ink = 0;
    for (int y = 100; y < 115; ++y)
      for (int px = 200; px < 240; ++px) {
        const QRgb v = img.pixel(px, y);  // smoothed text: reddish, not only pure red
        ink += qRed(v) > 150 && qGreen(v) < 150 && qBlue(v) < 150;
      }
    EXPECT_GT(ink, 10) << "the text moved, " << c.right;
    int top = -1, bottom = -1;
    for (int y = 0; y < img.height(); ++y)
      if (img.pixel(40, y) == blue) {
        if (top < 0) top = y;
        bottom = y;
      }
    EXPECT_NEAR(top, 20, 1) << c.right;
    EXPECT_NEAR(bottom, 180, 1) << c.right;
  }
}

TEST(PreviewWidget, StylesFillAndText) {
  Preview p;
  p.box.setLineStyle(LineStyle::Invisible);
  p.box.line(0, 150, 600, 150, 0);  // pixel row 100: nothing drawn
  p.box.setLineStyle(LineStyle::Solid);
  p.box.rectangle(30, 270, 120, 210, 0, true);  // pixels (20, 20) to (80, 60), silver inside
  p.box.setFontSize(20);
  p.box.text(300, 150, "HHH", 0);  // top-left at pixel (200, 100)
  const QImage img = p.grab();

  EXPECT_TRUE(columnsOf(img, 100, qRgb(0, 0, 0)).size() < 60u);  // only the text's own pixels
  EXPECT_EQ(img.pixel(50, 40), qRgb(192, 192, 192));
  EXPECT_EQ(img.pixel(20, 40), qRgb(0, 0, 0));  // outline
  EXPECT_EQ(img.pixel(10, 40), qRgb(255, 255, 255));

  // Text ink lies right of and below its anchor, within about one line.
  int left = img.width(), top = img.height();
  for (int y = 90; y < 150; ++y)
    for (int x = 190; x < 300; ++x)
      if (qGray(img.pixel(x, y)) < 100) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
  EXPECT_GE(left, 200);
  EXPECT_LT(left, 206);
  EXPECT_GE(top, 100);
  EXPECT_LT(top, 112);
}

TEST(PreviewWidget, PictureLayerUnderTheDrawingAndClearKeepsIt) {
  Preview p;
  auto svg = std::make_shared<PictureData>();
  svg->format = "svg";
  const std::string text =
      "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
      "<rect width='40' height='30' fill='#00ff00'/></svg>";
  svg->bytes.assign(text.begin(), text.end());
  p.box.setPicture("Logo.wmf", svg);
  p.box.line(0, 285, 600, 285, 12);  // pixel row 10, over the picture
  QImage img = p.grab();
  EXPECT_EQ(img.pixel(20, 20), qRgb(0, 255, 0));
  EXPECT_EQ(img.pixel(50, 20), qRgb(255, 255, 255));  // natural size: 40 x 30 px
  EXPECT_EQ(img.pixel(20, 10), rgb(paletteColor(12)));

  p.box.clear();
  img = p.grab();
  EXPECT_EQ(img.pixel(20, 10), qRgb(0, 255, 0));
  p.box.removePicture();
  img = p.grab();
  EXPECT_EQ(img.pixel(20, 20), qRgb(255, 255, 255));

  // Bytes that do not decode leave the layer empty.
  auto broken = std::make_shared<PictureData>();
  broken->format = "png";
  broken->bytes = {1, 2, 3};
  p.box.setPicture("x.bmp", broken);
  img = p.grab();
  EXPECT_EQ(img.pixel(20, 20), qRgb(255, 255, 255));
}

TEST(PreviewWidget, MouseMapsBackToTheUserScale) {
  Preview p;
  struct Event {
    char kind;
    MouseButton button;
    int held;
    double x, y;
  };
  std::vector<Event> seen;
  p.box.onMouseDown([&](MouseButton b, int h, double x, double y) { seen.push_back({'d', b, h, x, y}); });
  p.box.onMouseMove([&](MouseButton b, int h, double x, double y) { seen.push_back({'m', b, h, x, y}); });
  p.box.onMouseUp([&](MouseButton b, int h, double x, double y) { seen.push_back({'u', b, h, x, y}); });

  auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, pos, p.widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(p.widget.get(), &e);
  };
  send(QEvent::MouseButtonPress, {100, 150}, Qt::LeftButton, Qt::LeftButton);
  send(QEvent::MouseMove, {200, 50}, Qt::NoButton, Qt::LeftButton | Qt::RightButton);
  send(QEvent::MouseMove, {0, 200}, Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonRelease, {300, 0}, Qt::RightButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, {10, 10}, Qt::MiddleButton, Qt::MiddleButton);  // ignored

  ASSERT_EQ(seen.size(), 4u);
  const struct {
    char kind;
    MouseButton button;
    int held;
    double x, y;
  } expected[] = {
      {'d', MouseButton::Left, 1, 150, 75},
      {'m', MouseButton::None, 3, 300, 225},
      {'m', MouseButton::None, 0, 0, 0},
      {'u', MouseButton::Right, 2, 450, 300},
  };
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].button, expected[i].button);
    EXPECT_EQ(seen[i].held, expected[i].held);
    EXPECT_NEAR(seen[i].x, expected[i].x, 1e-9);
    EXPECT_NEAR(seen[i].y, expected[i].y, 1e-9);
  }
  EXPECT_TRUE(p.widget->hasMouseTracking());
}

// A mouse handler that fails must not take Qt's event loop with it.
TEST(PreviewWidget, AFailingMouseHandlerStaysInsideTheWidget) {
  Preview p;
  int calls = 0;
  auto fail = [&](MouseButton, int, double, double) {
    ++calls;
    throw std::runtime_error("boom");
  };
  p.box.onMouseDown(fail);
  p.box.onMouseMove(fail);
  p.box.onMouseUp(fail);
  auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPointF pos(100, 100);
    QMouseEvent e(type, pos, p.widget->mapToGlobal(pos), button, held, Qt::NoModifier);
    QApplication::sendEvent(p.widget.get(), &e);
  };
  EXPECT_NO_THROW(send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton));
  EXPECT_NO_THROW(send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton));
  EXPECT_NO_THROW(send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton));
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(handlersRunning(), 0);
}

}  // namespace
}  // namespace durazid::platform::qt
