/*
 * Describes the main window's own controls as ControlSpec values and adds them to the form in a
 * fixed order: the type frame and zasuk box, the orientation frame with its icon and options, the
 * commands with the page list, then the preview Picture1 and the labels and shape that overlay it.
 * The third argument of control names the containing control, so the overlays belong to Picture1
 * and the orientation parts to Usmerjenost. Later additions stack over earlier ones, which is why
 * pomoc comes last.
 */
#include "shell/main_window_form.h"

namespace durazid {

using platform::control;
using platform::ControlKind;
using platform::ControlSpec;
using platform::Font;
using platform::Rect;

namespace {

constexpr platform::Rgb kRed = 0xFF0000;
constexpr platform::Rgb kBlue = 0x0000FF;
constexpr platform::Rgb kSilver = 0xC0C0C0;

}  // namespace

void addShellControls(platform::Form& f) {
  auto frame10 = control("Frame10", ControlKind::Frame, "", "Izberi tip kvorele!", {60, 0, 3255, 1335});
  frame10.boldCaption = true;
  f.add(frame10);

  f.add(control("zasuk", ControlKind::CheckBox, "", "zasuk 0°/180°", {2160, 1440, 1395, 240}));

  auto orientation = control("Usmerjenost", ControlKind::Frame, "", "Usmerjenost", {60, 1440, 1875, 975});
  orientation.boldCaption = true;
  f.add(orientation);
  f.add(control("Picture2", ControlKind::PictureBox, "Usmerjenost", "", {120, 360, 495, 495}));
  f.add(control("Pokoncno", ControlKind::OptionButton, "Usmerjenost", "Pokončno", {720, 300, 1095, 255}));
  f.add(control("Lezece", ControlKind::OptionButton, "Usmerjenost", "Ležeče", {720, 600, 975, 255}));

  auto refresh = control("osvezi", ControlKind::CommandButton, "", "Osveži sliko", {2160, 1860, 1095, 555});
  // osvezi is marked as the form's default button, and Izhod below as its cancel button.
  refresh.isDefault = true;
  f.add(refresh);

  auto exit = control("Izhod", ControlKind::CommandButton, "", "Izhod", {3600, 120, 1095, 315});
  exit.font.bold = true;
  exit.isCancel = true;
  f.add(exit);
  f.add(control("Natisni", ControlKind::CommandButton, "", "Tiskaj", {3600, 540, 1095, 315}));
  f.add(control("Label70", ControlKind::Label, "", "Strani:", {3600, 885, 975, 255}));
  auto pages = control("Text1", ControlKind::TextBox, "", "", {3600, 1080, 1095, 285});
  pages.font.bold = true;
  pages.backColor = 0xFFFF80;
  f.add(pages);
  f.add(control("Label71", ControlKind::Label, "", "Npr.: 1,4,5", {3600, 1365, 1095, 255}));
  f.add(control("Command1", ControlKind::CommandButton, "", "Tiskalnik", {3600, 1800, 1095, 255}));
  f.add(control("nastavitve", ControlKind::CommandButton, "", "Nastavitve", {3600, 2160, 1095, 255}));

  // Its place matches kPreviewWidth by kPreviewHeight, on which placeSizeLine relies to keep a
  // grown Label47 inside.
  auto preview = control("Picture1", ControlKind::PictureBox, "", "", {60, 2520, 7035, 3600});
  preview.backColor = 0xFFFFFF;
  preview.font = Font{"Arial", 8.25, false};
  f.add(preview);

  // Starts hidden; beginBusy shows it and endBusy hides it again.
  auto busy = control("Label53", ControlKind::Label, "Picture1", "Prosim, počakajte trenutek...",
                  {1200, 1560, 5295, 495});
  busy.foreColor = kRed;
  busy.transparent = true;
  busy.font = Font{"MS Sans Serif", 17.25, true};
  busy.visible = false;
  f.add(busy);

  // Label48 and Label47 carry the size caption and value; Label47's place here is what
  // placeSizeLine restores.
  auto size1 = control("Label48", ControlKind::Label, "Picture1", "", {4680, 720, 3075, 195});
  size1.foreColor = kBlue;
  size1.transparent = true;
  f.add(size1);
  auto size2 = control("Label47", ControlKind::Label, "Picture1", "", {4680, 1020, 2595, 195});
  size2.foreColor = kBlue;
  size2.transparent = true;
  f.add(size2);

  // Shape1 and Label16 share the corner 480,2760 and start hidden; beginBusy hides them and
  // endBusy shows them.
  auto box = control("Shape1", ControlKind::Shape, "Picture1", "", {480, 2760, 1335, 555});
  box.foreColor = kSilver;
  box.visible = false;
  box.userScalePlace = true;
  f.add(box);
  auto title = control("Label16", ControlKind::Label, "Picture1", "DATA", {480, 2760, 1335, 495});
  title.foreColor = kRed;
  title.transparent = true;
  title.font = Font{"Arial", 24, false};
  title.enabled = false;
  title.visible = false;
  title.userScalePlace = true;
  f.add(title);

  // Stacked over the preview, so it comes after the preview and its overlays.
  auto help = control("pomoc", ControlKind::CommandButton, "", "Pomoč", {6240, 2640, 735, 375});
  help.backColor = 0x8080FF;
  help.visible = false;
  f.add(help);
}

}  // namespace durazid
