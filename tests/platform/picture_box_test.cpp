/*
 * Tests PictureBox, the drawing surface: a user scale that maps coordinates to twips and back, a
 * 16-colour palette, a display list of lines, rectangles and texts kept until clear, a separate
 * picture layer, observers told of changes, and mouse events passed to handlers. Each drawn item
 * keeps its user coordinates and also the twip position worked out with the scale in force when it
 * was drawn, so a later setScale moves only items drawn after it. Mouse handlers count as running
 * handlers, and they still end that count when they throw.
 */
#include "platform/picture_box.h"

#include "platform/form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <limits>
#include <vector>

namespace durazid::platform {
namespace {

// Each case gives the scale corners, one user point and where that point lands in a 6000 x 3000
// box.
struct ScaleCase {
  const char* what;
  double left, top, right, bottom;
  double ux, uy;        // a user point
  double twx, twy;      // where it lands in twips, worked out by hand
};

// Box of 6000 x 3000 twips throughout.
const ScaleCase scaleCases[] = {
    {"twips, y down", 0, 0, 6000, 3000, 1500, 750, 1500, 750},
    {"mm, y down", 0, 0, 600, 300, 150, 75, 1500, 750},
    {"y up, origin bottom-left", 0, 300, 600, 0, 150, 75, 1500, 2250},
    {"shifted origin", -100, -50, 500, 250, 0, 0, 1000, 500},
    {"non-square: x 10 per twip, y 1 per 10 twips", 0, 0, 60000, 300, 30000, 150, 3000, 1500},
    {"x reversed", 600, 0, 0, 300, 600, 0, 0, 0},
    {"corner bottom-right", 0, 0, 600, 300, 600, 300, 6000, 3000},
};

// Every case fits a linear map through the corners. With left 0 and right 600 over 6000, x 150
// lands at 1500. A top above the bottom flips y, so with top 300 and bottom 0, y 75 lands at (75 -
// 300) / (0 - 300) × 3000 = 2250.
TEST(PictureBoxScale, MapsUserPointsToTwipsAndBack) {
  for (const auto& c : scaleCases) {
    SCOPED_TRACE(c.what);
    PictureBox box(6000, 3000);
    box.setScale(c.left, c.top, c.right, c.bottom);
    EXPECT_NEAR(box.toTwipsX(c.ux), c.twx, 1e-9);
    EXPECT_NEAR(box.toTwipsY(c.uy), c.twy, 1e-9);
    EXPECT_NEAR(box.fromTwipsX(c.twx), c.ux, 1e-9);
    EXPECT_NEAR(box.fromTwipsY(c.twy), c.uy, 1e-9);
    // The corners given are the corners of the box.
    EXPECT_NEAR(box.toTwipsX(c.left), 0, 1e-9);
    EXPECT_NEAR(box.toTwipsY(c.top), 0, 1e-9);
    EXPECT_NEAR(box.toTwipsX(c.right), 6000, 1e-9);
    EXPECT_NEAR(box.toTwipsY(c.bottom), 3000, 1e-9);
  }
}

// setScale rejects a zero width or height, NaN or infinite corners, and a span that overflows a
// double, as 1e308 - (-1e308) does. It keeps the last good scale, so conversions stay finite.
TEST(PictureBoxScale, DegenerateOrNonFiniteScaleKeepsThePreviousOne) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double bad[][4] = {
      {0, 0, 0, 300},       // no width
      {0, 5, 600, 5},       // no height
      {nan, 0, 600, 300},   //
      {0, 0, inf, 300},     //
      {-1e308, 0, 1e308, 300},  // span overflows
  };
  for (const auto& b : bad) {
    PictureBox box(6000, 3000);
    box.setScale(0, 0, 600, 300);
    box.setScale(b[0], b[1], b[2], b[3]);
    EXPECT_EQ(box.scaleLeft(), 0);
    EXPECT_EQ(box.scaleTop(), 0);
    EXPECT_EQ(box.scaleRight(), 600);
    EXPECT_EQ(box.scaleBottom(), 300);
    EXPECT_TRUE(std::isfinite(box.toTwipsX(100)));
    EXPECT_TRUE(std::isfinite(box.toTwipsY(100)));
  }
}

// resetScale maps one unit to one twip, and even a 0 x 0 box gives finite conversions.
TEST(PictureBoxScale, ResetReturnsToTwipsAndEmptyBoxStaysFinite) {
  PictureBox box(6000, 3000);
  box.setScale(10, 20, 30, 40);
  box.resetScale();
  EXPECT_DOUBLE_EQ(box.toTwipsX(1234), 1234);
  EXPECT_DOUBLE_EQ(box.toTwipsY(567), 567);

  PictureBox empty(0, 0);
  EXPECT_TRUE(std::isfinite(empty.toTwipsX(5)));
  EXPECT_TRUE(std::isfinite(empty.fromTwipsY(5)));
}

// Indexes below 0 clamp to colour 0 and those above 15 clamp to colour 15.
TEST(PictureBoxPalette, ClassicSixteenColoursClampOutside) {
  EXPECT_EQ(paletteColor(0), 0x000000u);
  EXPECT_EQ(paletteColor(1), 0x000080u);
  EXPECT_EQ(paletteColor(6), 0x808000u);
  EXPECT_EQ(paletteColor(7), 0xC0C0C0u);
  EXPECT_EQ(paletteColor(8), 0x808080u);
  EXPECT_EQ(paletteColor(9), 0x0000FFu);
  EXPECT_EQ(paletteColor(12), 0xFF0000u);
  EXPECT_EQ(paletteColor(14), 0xFFFF00u);
  EXPECT_EQ(paletteColor(15), 0xFFFFFFu);
  EXPECT_EQ(paletteColor(-3), paletteColor(0));
  EXPECT_EQ(paletteColor(99), paletteColor(15));
  // Dark and bright halves: each bright colour doubles a dark one's channels.
  for (int i = 1; i <= 6; ++i) {
    const auto dark = paletteColor(i), bright = paletteColor(i + 8);
    for (int shift : {0, 8, 16}) {
      const unsigned d = (dark >> shift) & 0xFF, b = (bright >> shift) & 0xFF;
      EXPECT_EQ(b, d ? 0xFFu : 0u) << i;
    }
  }
}

struct CountingObserver : PictureBoxObserver {
  int calls = 0;
  void pictureChanged() override { ++calls; }
};

// Each drawing call appends one item that carries the colour, line style and font size in force at
// that call.
TEST(PictureBoxDrawing, DisplayListKeepsItemsUntilClearAndReusesStorage) {
  PictureBox box(6000, 3000);
  CountingObserver obs;
  box.addObserver(&obs);
  box.setScale(0, 0, 600, 300);

  box.line(1, 2, 3, 4, 12);
  // A style applies only to items drawn after it: the rectangle gets Invisible, while the line
  // before it keeps Solid.
  box.setLineStyle(LineStyle::Invisible);
  box.rectangle(10, 20, 30, 40, 0, true);
  box.setLineStyle(LineStyle::Solid);
  box.setFontSize(12);
  box.text(5, 6, "Lista 1", 9);
  ASSERT_EQ(box.items().size(), 3u);

  const auto& l = box.items()[0];
  EXPECT_EQ(l.kind, DrawItem::Kind::Line);
  EXPECT_EQ(l.x1, 1);
  EXPECT_EQ(l.y2, 4);
  EXPECT_EQ(l.color, 12);
  EXPECT_EQ(l.style, LineStyle::Solid);
  const auto& r = box.items()[1];
  EXPECT_EQ(r.kind, DrawItem::Kind::Rectangle);
  EXPECT_TRUE(r.filled);
  EXPECT_EQ(r.style, LineStyle::Invisible);
  const auto& t = box.items()[2];
  EXPECT_EQ(t.kind, DrawItem::Kind::Text);
  EXPECT_EQ(t.text, "Lista 1");
  EXPECT_EQ(t.fontSize, 12);
  EXPECT_EQ(t.x1, 5);
  EXPECT_EQ(t.y1, 6);
  EXPECT_GT(obs.calls, 0);

  // Where each item lands in the box, by the scale of its drawing: 10 twips per unit.
  EXPECT_EQ(l.tx1, 10);
  EXPECT_EQ(l.ty2, 40);
  EXPECT_EQ(r.tx2, 300);
  EXPECT_EQ(r.ty1, 200);
  EXPECT_EQ(t.tx1, 50);
  EXPECT_EQ(t.ty1, 60);

  // A scale change does not touch the drawing, nor where it lies.
  box.setScale(0, 0, 60, 30);
  EXPECT_EQ(box.items().size(), 3u);
  EXPECT_EQ(box.items()[0].tx1, 10);
  EXPECT_EQ(box.items()[2].ty1, 60);
  // The new scale of 0..60 gives 100 twips per unit, so this line lands at x 100 and y 400, while
  // the earlier items stay where they were.
  box.line(1, 2, 3, 4, 12);
  EXPECT_EQ(box.items()[3].tx1, 100);
  EXPECT_EQ(box.items()[3].ty2, 400);

  // Refreshes redraw into the same storage.
  const auto* storage = box.items().data();
  for (int refresh = 0; refresh < 5; ++refresh) {
    box.clear();
    EXPECT_TRUE(box.items().empty());
    box.line(0, 0, 1, 1, 0);
    box.line(0, 0, 1, 1, 0);
    box.line(0, 0, 1, 1, 0);
  }
  EXPECT_EQ(box.items().data(), storage);

  // A removed observer is no longer told when the box is cleared.
  box.removeObserver(&obs);
  const int before = obs.calls;
  box.clear();
  EXPECT_EQ(obs.calls, before);
}

// Items with a NaN or infinite coordinate are left out, and nothing is thrown.
TEST(PictureBoxDrawing, NonFiniteCoordinatesAreNotDrawn) {
  PictureBox box(6000, 3000);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  box.line(nan, 0, 1, 1, 0);
  box.rectangle(0, 0, std::numeric_limits<double>::infinity(), 1, 0);
  box.text(0, nan, "x", 0);
  EXPECT_TRUE(box.items().empty());
}

// setPicture empties the display list, but items drawn afterwards stay. clear empties only the
// list, and the picture remains until removePicture.
TEST(PictureBoxDrawing, PictureLayerIsSeparateFromTheDrawing) {
  PictureBox box(6000, 3000);
  auto pic = std::make_shared<PictureData>();
  pic->format = "svg";
  box.line(0, 0, 1, 1, 0);
  box.setPicture("priklj.bmp", pic);
  EXPECT_TRUE(box.items().empty()) << "the picture replaces the drawing";
  box.line(0, 0, 1, 1, 0);  // drawn over it afterwards: kept
  EXPECT_EQ(box.items().size(), 1u);
  box.clear();
  EXPECT_TRUE(box.items().empty());
  EXPECT_EQ(box.pictureName(), "priklj.bmp");
  // The box holds the same shared pointer it was given.
  EXPECT_EQ(box.picture(), pic);
  box.removePicture();
  EXPECT_EQ(box.picture(), nullptr);
  EXPECT_EQ(box.pictureName(), "");
}

// An observer may remove itself while being told; those after it are still told, so second counts
// both lines.
TEST(PictureBoxDrawing, ObserverMayRemoveItselfWhileNotified) {
  PictureBox box(100, 100);
  struct SelfRemoving : PictureBoxObserver {
    PictureBox* box = nullptr;
    int calls = 0;
    void pictureChanged() override {
      ++calls;
      box->removeObserver(this);
    }
  } first;
  CountingObserver second;
  first.box = &box;
  box.addObserver(&first);
  box.addObserver(&second);
  box.line(0, 0, 1, 1, 0);
  box.line(0, 0, 1, 1, 0);
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(second.calls, 2);
}

// With no handlers set, the user calls do nothing. Once handlers are set, each call reaches its
// matching handler with the button, the second argument and the coordinates passed unchanged.
TEST(PictureBoxMouse, ForwardsUserEventsToTheHandlersSet) {
  PictureBox box(6000, 3000);
  struct Event {
    char kind;
    MouseButton button;
    int held;
    double x, y;
  };
  std::vector<Event> seen;
  // Without handlers nothing happens.
  box.userMouseDown(MouseButton::Left, 1, 2);
  box.userMouseMove(1, 1, 2);
  box.userMouseUp(MouseButton::Left, 1, 2);

  box.onMouseDown([&](MouseButton b, int h, double x, double y) { seen.push_back({'d', b, h, x, y}); });
  box.onMouseMove([&](MouseButton b, int h, double x, double y) { seen.push_back({'m', b, h, x, y}); });
  box.onMouseUp([&](MouseButton b, int h, double x, double y) { seen.push_back({'u', b, h, x, y}); });
  box.userMouseDown(MouseButton::Right, 10.5, -3);
  box.userMouseMove(3, 11, -4);
  box.userMouseUp(MouseButton::Right, 12, -5);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, 'd');
  EXPECT_EQ(seen[0].button, MouseButton::Right);
  EXPECT_EQ(seen[0].held, 2);
  EXPECT_EQ(seen[0].x, 10.5);
  EXPECT_EQ(seen[0].y, -3);
  EXPECT_EQ(seen[1].kind, 'm');
  EXPECT_EQ(seen[1].held, 3);
  EXPECT_EQ(seen[1].x, 11);
  EXPECT_EQ(seen[2].kind, 'u');
  EXPECT_EQ(seen[2].button, MouseButton::Right);
  EXPECT_EQ(seen[2].y, -5);
}

// Preview mouse handlers refresh and let pending events run; they count as running
// handlers like any control's, so a timer tick waits for them.
TEST(PictureBoxMouse, HandlersCountAsRunning) {
  PictureBox box(6000, 3000);
  std::vector<int> depth;
  box.onMouseDown([&](MouseButton, int, double, double) { depth.push_back(handlersRunning()); });
  box.onMouseMove([&](MouseButton, int, double, double) { depth.push_back(handlersRunning()); });
  box.onMouseUp([&](MouseButton, int, double, double) { depth.push_back(handlersRunning()); });
  box.userMouseDown(MouseButton::Left, 1, 2);
  box.userMouseMove(1, 1, 2);
  box.userMouseUp(MouseButton::Left, 1, 2);
  EXPECT_EQ(depth, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(handlersRunning(), 0);

  // An exception from a mouse handler propagates out of userMouseUp.
  box.onMouseUp([](MouseButton, int, double, double) { throw std::runtime_error("boom"); });
  EXPECT_THROW(box.userMouseUp(MouseButton::Left, 1, 2), std::runtime_error);
  EXPECT_EQ(handlersRunning(), 0) << "a failed handler still ends its count";
}

}  // namespace
}  // namespace durazid::platform
