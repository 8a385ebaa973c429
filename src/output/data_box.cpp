#include "output/data_box.h"

#include <algorithm>
#include <cmath>

namespace durazid {

namespace {

// Control places are whole units; keep far-off values inside int.
int toPlace(double v) {
  constexpr double kLimit = 1e9;
  if (!std::isfinite(v)) return 0;
  return static_cast<int>(std::lround(std::clamp(v, -kLimit, kLimit)));
}

bool isChecked(const platform::Form& form, const char* name) {
  return form.has(name) && form.checked(name);
}

}  // namespace

void placeDataBox(DataBoxPosition& box, const SheetLayout& layout, platform::Form& form,
                  double x, double y) {
  const platform::Rect shape = form.spec("Shape1").place;
  const double hw = shape.width / 2.0, hh = shape.height / 2.0;
  if (!std::isfinite(x)) x = hw;
  if (!std::isfinite(y)) y = layout.layoutBottomY - hh;

  // Across: into the grid, then into the column that holds x. Both column tests use
  // the grid-clamped x, so in a column narrower than the box the right edge wins.
  if (x < hw)
    x = hw;
  else if (x > layout.layoutWidth - hw)
    x = layout.layoutWidth - hw;
  box.x = x;
  for (int i = 1; i <= layout.sheetColumns; ++i) {
    const double a = (i - 1) * layout.sheetWidth, b = i * layout.sheetWidth;
    if (a < x && x <= b) {
      if (x < a + hw) box.x = a + hw;
      if (x > b - hw) box.x = b - hw;
      break;
    }
  }

  // Down: y grows downward from the picture's top; the grid's bottom is layoutBottomY.
  const double bottom = layout.layoutBottomY;
  const double top = bottom - layout.layoutHeight;
  if (y < top + hh)
    y = top + hh;
  else if (y > bottom - hh)
    y = bottom - hh;
  box.y = y;
  for (int i = 1; i <= layout.sheetRows; ++i) {
    const double t = bottom - layout.sheetHeight * (layout.sheetRows - i + 1);
    const double u = bottom - layout.sheetHeight * (layout.sheetRows - i);
    if (t < y && y <= u) {
      if (y < t + hh) box.y = t + hh;
      if (y > u - hh) box.y = u - hh;
      break;
    }
  }

  platform::Rect place = shape;
  place.left = toPlace(box.x - hw);
  place.top = toPlace(box.y - hh);
  form.setPlace("Shape1", place);
  // The title's top-left corner sits on the frame's; it spans the frame so that its
  // text is never cut.
  form.setPlace("Label16", place);
}

DataBoxMouse::DataBoxMouse(DataBoxPosition& box, const SheetLayout& layout, RefreshFlags& flags,
                           platform::Form& form, platform::PictureBox& picture, Hooks hooks)
    : box_(box),
      layout_(layout),
      flags_(flags),
      form_(form),
      picture_(picture),
      hooks_(std::move(hooks)) {}

void DataBoxMouse::attach() {
  using platform::MouseButton;
  picture_.onMouseDown([this](MouseButton b, int, double x, double y) { mouseDown(b, x, y); });
  picture_.onMouseMove([this](MouseButton, int held, double x, double y) { mouseMove(held, x, y); });
  picture_.onMouseUp([this](MouseButton b, int, double x, double y) { mouseUp(b, x, y); });
}

void DataBoxMouse::mouseDown(platform::MouseButton button, double x, double y) {
  if (flags_.helpPictureShown == 0 && button == platform::MouseButton::Left)
    placeDataBox(box_, layout_, form_, x, y);
  if (button == platform::MouseButton::Right && hooks_.toggleHelpPicture)
    hooks_.toggleHelpPicture();
}

void DataBoxMouse::mouseMove(int buttonsHeld, double x, double y) {
  if (flags_.helpPictureShown == 0 && buttonsHeld == static_cast<int>(platform::MouseButton::Left))
    placeDataBox(box_, layout_, form_, x, y);
}

void DataBoxMouse::mouseUp(platform::MouseButton button, double x, double y) {
  if (button != platform::MouseButton::Left) return;
  if (flags_.helpPictureShown == 0)
    placeDataBox(box_, layout_, form_, x, y);
  else
    closeHelpPicture();
  if (flags_.parametersStale == 1 && hooks_.refreshPicture) hooks_.refreshPicture();
}

void DataBoxMouse::closeHelpPicture() {
  flags_.helpPictureShown = 0;
  picture_.removePicture();
  if (hooks_.drawPreview) hooks_.drawPreview();
  if (form_.has("koment"))
    form_.setVisible("koment", isChecked(form_, "Option3") || isChecked(form_, "Option2") ||
                                   !isChecked(form_, "Check2"));
}

}  // namespace durazid
