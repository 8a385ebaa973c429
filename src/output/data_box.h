#pragma once
// The movable DATA box of the preview (`Shape1` with its title `Label16`): where the
// block of input values is printed. It always lies whole inside one sheet.

#include <functional>

#include "model/parameters.h"
#include "output/layout_types.h"
#include "platform/form.h"
#include "platform/picture_box.h"

namespace durazid {

// Clamps (x, y), preview coordinates, into the grid and into the sheet that holds it,
// stores the centre and moves `Shape1` and `Label16` of `form` (placed in the
// preview's user scale). Half of `Shape1`'s current size is the distance kept from the
// sheet's edges. A point on a vertical joint belongs to the column on its left, on a
// horizontal joint to the sheet above.
void placeDataBox(DataBoxPosition& box, const SheetLayout& layout, platform::Form& form,
                  double x, double y);

// The preview's mouse protocol: the left button drags the box, the right button
// toggles the help picture, and a left release while the help picture is shown
// closes it; any left release then refreshes a stale drawing.
class DataBoxMouse {
 public:
  struct Hooks {
    std::function<void()> toggleHelpPicture;
    std::function<void()> drawPreview;
    std::function<void()> refreshPicture;
  };

  // `form` is the main window (`Shape1`, `Label16`, `koment`, `Option2`, `Option3`,
  // `Check2`); `picture` is `Picture1`. All references must outlive this object.
  DataBoxMouse(DataBoxPosition& box, const SheetLayout& layout, RefreshFlags& flags,
               platform::Form& form, platform::PictureBox& picture, Hooks hooks);
  DataBoxMouse(const DataBoxMouse&) = delete;
  DataBoxMouse& operator=(const DataBoxMouse&) = delete;

  // Installs the three handlers on the picture.
  void attach();

  void mouseDown(platform::MouseButton button, double x, double y);
  void mouseMove(int buttonsHeld, double x, double y);
  void mouseUp(platform::MouseButton button, double x, double y);

 private:
  void closeHelpPicture();

  DataBoxPosition& box_;
  const SheetLayout& layout_;
  RefreshFlags& flags_;
  platform::Form& form_;
  platform::PictureBox& picture_;
  Hooks hooks_;
};

}  // namespace durazid
