#pragma once
// The preview surface: a user scale set by its corners, a persistent drawing kept as
// a display list, a picture layer and mouse events in user coordinates. Headless;
// the Qt preview widget paints what it holds.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/picture_files.h"

namespace durazid::platform {

// Line style: solid (0) or invisible (5), as the drawing code names them.
enum class LineStyle { Solid = 0, Invisible = 5 };

// Classic 16-colour palette, index 0..15.
std::uint32_t paletteColor(int index);

struct DrawItem {
  enum class Kind { Line, Rectangle, Text } kind = Kind::Line;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // user scale; text at (x1, y1), top-left anchored
  // The same points in twips inside the box, by the scale in force when it was drawn: a
  // drawing stays where it was drawn when a later drawing sets another scale.
  double tx1 = 0, ty1 = 0, tx2 = 0, ty2 = 0;
  int color = 0;                           // palette index
  LineStyle style = LineStyle::Solid;
  bool filled = false;  // rectangle filled with the fill colour
  std::string text;
  double fontSize = 8.25;  // points
};

enum class MouseButton { None = 0, Left = 1, Right = 2 };

class PictureBoxObserver {
 public:
  virtual ~PictureBoxObserver() = default;
  virtual void pictureChanged() = 0;  // display list, scale or picture changed
};

class PictureBox {
 public:
  // widthTwips/heightTwips: the inner size of the box in twips.
  PictureBox(int widthTwips, int heightTwips);

  int widthTwips() const { return width_; }
  int heightTwips() const { return height_; }

  // User scale by the corners: (left, top) is the top-left corner, (right, bottom) the
  // bottom-right, y downward when bottom > top.
  void setScale(double left, double top, double right, double bottom);
  double scaleLeft() const { return left_; }
  double scaleTop() const { return top_; }
  double scaleRight() const { return right_; }
  double scaleBottom() const { return bottom_; }
  void resetScale();  // back to twips, origin at the top-left
  // User coordinates to twips inside the box and back.
  double toTwipsX(double x) const;
  double toTwipsY(double y) const;
  double fromTwipsX(double tx) const;
  double fromTwipsY(double ty) const;

  void clear();  // removes the drawing, keeps the picture
  void setLineStyle(LineStyle s) { style_ = s; }
  LineStyle lineStyle() const { return style_; }
  void setFontSize(double points) { fontSize_ = points; }
  void line(double x1, double y1, double x2, double y2, int color);
  void rectangle(double x1, double y1, double x2, double y2, int color, bool filled = false);
  void text(double x, double y, const std::string& s, int color);
  const std::vector<DrawItem>& items() const { return items_; }

  // The picture layer, drawn under the display list; an empty picture leaves nothing.
  // Loading a picture replaces the drawing: what was drawn goes with it.
  void setPicture(std::string name, std::shared_ptr<const PictureData> data);
  void removePicture();
  const std::string& pictureName() const { return pictureName_; }
  const std::shared_ptr<const PictureData>& picture() const { return picture_; }

  // Mouse, in user coordinates. The view maps the pixel position through the scale.
  using MouseHandler = std::function<void(MouseButton button, int buttonsHeld, double x, double y)>;
  void onMouseDown(MouseHandler h) { mouseDown_ = std::move(h); }
  void onMouseMove(MouseHandler h) { mouseMove_ = std::move(h); }
  void onMouseUp(MouseHandler h) { mouseUp_ = std::move(h); }
  void userMouseDown(MouseButton b, double x, double y);
  void userMouseMove(int buttonsHeld, double x, double y);
  void userMouseUp(MouseButton b, double x, double y);

  void addObserver(PictureBoxObserver* o);
  void removeObserver(PictureBoxObserver* o);

 private:
  void changed();
  void addShape(DrawItem::Kind kind, double x1, double y1, double x2, double y2, int color,
                bool filled);
  int width_, height_;
  double left_ = 0, top_ = 0, right_, bottom_;
  LineStyle style_ = LineStyle::Solid;
  double fontSize_ = 8.25;
  std::vector<DrawItem> items_;
  std::string pictureName_;
  std::shared_ptr<const PictureData> picture_;
  MouseHandler mouseDown_, mouseMove_, mouseUp_;
  std::vector<PictureBoxObserver*> observers_;
};

}  // namespace durazid::platform
