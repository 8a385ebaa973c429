/*
 * Builds the tab-width form from the kBoxes table and moves the five widths between its text boxes
 * and the referenced TabSettings through pointers to members. open fills each box from its member.
 * close reads each box, clamps it, writes it back and stores it. Because each table entry carries
 * its member pointer, adding a box needs only a new row here.
 */
#include "panels/tabs_dialog.h"

#include <string>

#include "model/numbers.h"

namespace durazid {

using platform::control;
using platform::Align;
using platform::ControlKind;
using platform::ControlSpec;
using platform::Rect;

namespace {

// setting points at the TabSettings member that the box edits, so open and close need no per-box
// code. centredCaption is set only for the inner box's caption.
struct TabBox {
  const char* name;
  double TabSettings::*setting;
  const char* caption;
  Rect captionPlace;
  Rect boxPlace;
  bool centredCaption;
};

// Laid out like the sides of a pattern; listed top to bottom (the tab order).
const TabBox kBoxes[] = {
    {"zavihekzgornji", &TabSettings::tabTopSetting, "Zgornji:", {1320, 240, 1095, 195},
     {1320, 480, 615, 285}, false},
    {"zaviheklevi", &TabSettings::tabLeftSetting, "Levi:", {120, 1200, 735, 195},
     {120, 1440, 615, 285}, false},
    {"zavihekNotranji", &TabSettings::tabInnerSetting, "        Srednji        (samo pri luknji):",
     {960, 960, 1335, 495}, {1320, 1440, 615, 285}, true},
    {"zavihekdesni", &TabSettings::tabRightSetting, "Desni:", {2520, 1200, 735, 195},
     {2520, 1440, 615, 285}, false},
    {"zavihekspodnji", &TabSettings::tabBottomSetting, "Spodnji:", {1320, 1920, 1095, 195},
     {1320, 2160, 615, 285}, false},
};

// The order in which "Zapri" stores them.
const char* const kStoreOrder[] = {"zaviheklevi", "zavihekdesni", "zavihekzgornji",
                                   "zavihekspodnji", "zavihekNotranji"};

// Linear lookup by box name; a name not in kBoxes gets the first entry.
const TabBox& boxNamed(const std::string& name) {
  for (const TabBox& b : kBoxes)
    if (name == b.name) return b;
  return kBoxes[0];
}

}  // namespace

TabsDialog::TabsDialog(TabSettings& tabs) : form_("zavihki", "Zavihki", 5055, 2730), tabs_(tabs) {
  form_.add(control("Frame1", ControlKind::Frame, "", "", {80, 0, 3615, 2655}));
  for (const TabBox& b : kBoxes) {
    auto caption = control(std::string("caption_") + b.name, ControlKind::Label, "Frame1",
                           b.caption, b.captionPlace);
    if (b.centredCaption) caption.align = Align::Center;
    form_.add(caption);
    auto box = control(b.name, ControlKind::TextBox, "Frame1", "", b.boxPlace);
    box.maxLength = 4;
    form_.add(box);
    // The unit label sits 45 twips right of the box's right edge and 45 twips down, in line with
    // the text.
    const Rect& p = b.boxPlace;
    form_.add(control(std::string("unit_") + b.name, ControlKind::Label, "Frame1", "mm",
                      {p.left + p.width + 45, p.top + 45, 255, 195}));
  }
  auto zapri = control("Command1", ControlKind::CommandButton, "", "Zapri", {3840, 1080, 1095, 375});
  zapri.isDefault = true;
  // The dialog has no way out but "Zapri": Esc and the close button store too.
  zapri.isCancel = true;
  form_.add(zapri);
  form_.onClick("Command1", [this] { close(); });
  form_.onClose([this] { close(); });
}

void TabsDialog::open(const platform::Form& mainWindow) {
  form_.move(mainWindow.left() + (mainWindow.width() - form_.width()) / 2, mainWindow.top());
  for (const TabBox& b : kBoxes) form_.setText(b.name, format1(tabs_.*b.setting));
  form_.showModal();
}

void TabsDialog::close() {
  // kStoreOrder fixes only the order of writing; each name finds its member through boxNamed.
  for (const char* name : kStoreOrder) {
    std::string text = form_.text(name);
    double v = parseDecimalComma(text);
    // NaN fails this test and becomes 0. Example: "123" gives 100, "-2" gives 0, and "4,56" is
    // stored as 4.6 after roundDecimals, matching the one-decimal text.
    if (!(v >= 0)) v = 0;
    if (v > 100) v = 100;
    const std::string shown = format1(v);
    form_.setText(name, shown);
    tabs_.*boxNamed(name).setting = roundDecimals(v, 1);
  }
  form_.hide();
}

}  // namespace durazid
