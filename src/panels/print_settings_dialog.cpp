/*
 * Builds the print-settings form once in the constructor, then moves data between it and the
 * shared ProgramSettings. activate copies the settings into the controls. close reads them back,
 * clamps them and stores them. In between, the buttons and key-up handlers edit only the screen.
 * While the dialog is open, the calibration factors live in dialogCorrectionX_ and
 * dialogCorrectionY_: activate and reset set them, measured derives a shown factor from them and a
 * typed length, and close takes the shown factor as the new one.
 */
#include "panels/print_settings_dialog.h"

#include <cmath>
#include <string>

#include "geometry/pattern_outline.h"
#include "model/numbers.h"

namespace durazid {

using platform::Align;
using platform::ControlKind;
using platform::ControlSpec;
using platform::Rect;

namespace {

constexpr platform::Rgb kCyan = 0x00FFFF;
constexpr platform::Rgb kRed = 0xFF0000;

// Nominal sides of the calibration rectangle, mm.
constexpr double kNominalX = 180;
constexpr double kNominalY = 250;
// A measured length is taken only when the factor it gives lies in this band.
constexpr double kMinFactor = 0.5;
// Both ends of the band are inclusive. With factor 1, an x reading of 90 mm gives exactly 2 and is
// shown, while 89 mm gives 2.022 and is ignored.
constexpr double kMaxFactor = 2;

// Written into the measurement boxes by activate, reset and close, so each opening starts from the
// nominal lengths and not from the last reading.
const char* const kPresetX = "180,0";
const char* const kPresetY = "250,0";

// Every control of this form: bold font, frames and options on the form colour.
ControlSpec dialogControl(std::string name, ControlKind kind, std::string container, std::string text,
                    Rect place) {
  // Starts from platform::control and changes only the style. Frames and option buttons take the
  // form's back colour, and labels are drawn transparent so that colour shows through. Callers may
  // still override this, as Label1 and Label2 do.
  ControlSpec c = platform::control(std::move(name), kind, std::move(container), std::move(text), place);
  c.font = platform::Font{"MS Sans Serif", 8.25, true};  // the form's font is bold
  if (kind == ControlKind::Frame || kind == ControlKind::OptionButton) c.backColor = kCyan;
  if (kind == ControlKind::Label) c.transparent = true;
  return c;
}

// One row of the margin frame: the caption label, the text box that close reads, its unit label,
// and the row's top in twips. Both labels sit 45 twips lower than the box.
struct MarginBox {
  const char* caption;
  const char* captionName;
  const char* box;
  const char* unitName;
  int top;
};

// Listed in on-screen order, which is also the order the rows join the form and so their tab
// order. defaults iterates this table to reach all four boxes.
const MarginBox kMargins[] = {
    {"Levo:", "Label3", "levo", "Label8", 480},
    {"Desno:", "Label4", "desno", "Label9", 960},
    {"Zgoraj:", "Label5", "zgoraj", "Label10", 1440},
    {"Spodaj:", "Label6", "spodaj", "Label11", 1920},
};

// Names one frame of three mutually exclusive option buttons. activate maps a SheetMarks value to
// one of them and close maps the checked one back, so the three names must stay distinct within a
// group.
struct MarkGroup {
  const char* frame;
  const char* caption;
  int top;
  const char* none;
  const char* joints;
  const char* all;
  const char* allCaption;
};

const MarkGroup kCornerGroup{"Frame7", "Ogljišča listov:", 1200, "ogljiscalistovbrez",
                             "ogljiscalistovsticisca", "ogljiscalistovvsi", "vsa"};
const MarkGroup kEdgeGroup{"Frame4", "Robovi listov", 2760, "robovilistovbrez",
                           "robovilistovsticisca", "robovilistovvsi", "vsi"};

// close tests the line width and the margins with comparisons written as !(v >= low), so an
// unreadable value that comes back as NaN also falls to the low bound.
double readBox(const platform::Form& form, const char* name) {
  std::string text = form.text(name);
  return parseDecimalComma(text);
}

// "0.0" on screen, and the value that shows.
double clampShown(double v, double low, double high) {
  // A NaN fails this test and becomes low. Example with 0.5..50: 0.2 becomes 0.5, 75 becomes 50,
  // and 12.34 becomes 12.3. Rounding here makes the stored margin equal the one-decimal text that
  // close writes back.
  if (!(v >= low)) v = low;
  if (v > high) v = high;
  return roundDecimals(v, 1);
}

}  // namespace

// Controls are added in on-screen order, each frame before its children, because Form::add rejects
// a child whose container is not yet on the form. This order also becomes the tab order and the
// order in which Enter and Esc look for their buttons.
PrintSettingsDialog::PrintSettingsDialog(ProgramSettings& settings)
    : form_("kortisk", "Dodatne nastavitve za tiskanje", 8070, 4290), settings_(settings) {
  form_.setBackColor(kCyan);

  form_.add(dialogControl("Frame2", ControlKind::Frame, "", "Podatki:", {120, 120, 1455, 975}));
  form_.add(dialogControl("obsegi", ControlKind::OptionButton, "Frame2", "obsegi", {120, 300, 1215, 255}));
  auto premeri = dialogControl("premeri", ControlKind::OptionButton, "Frame2", "premeri", {120, 600, 1215, 255});
  premeri.checked = true;
  form_.add(premeri);

  // Both mark groups get the same three options at the same offsets inside their frame; only the
  // frame's top and the last caption differ.
  for (const MarkGroup* g : {&kCornerGroup, &kEdgeGroup}) {
    form_.add(dialogControl(g->frame, ControlKind::Frame, "", g->caption, {120, g->top, 1455, 1455}));
    auto none = dialogControl(g->none, ControlKind::OptionButton, g->frame, "brez", {120, 360, 1215, 255});
    // Starting with the first option selected gives each group one checked button before activate
    // selects the stored one.
    none.checked = true;
    form_.add(none);
    form_.add(dialogControl(g->joints, ControlKind::OptionButton, g->frame, "na stičiščih",
                      {120, 720, 1215, 255}));
    form_.add(dialogControl(g->all, ControlKind::OptionButton, g->frame, g->allCaption, {120, 1080, 1215, 255}));
  }

  form_.add(dialogControl("Frame3", ControlKind::Frame, "", "Nenatisljivo področje", {1680, 120, 2055, 2775}));
  for (const MarginBox& m : kMargins) {
    form_.add(dialogControl(m.captionName, ControlKind::Label, "Frame3", m.caption, {120, m.top + 45, 795, 255}));
    auto box = dialogControl(m.box, ControlKind::TextBox, "Frame3", "", {960, m.top, 615, 285});
    // maxLength limits only what the user types; the one-decimal texts that activate and close
    // write go through setText and are not cut.
    box.maxLength = 4;
    form_.add(box);
    form_.add(dialogControl(m.unitName, ControlKind::Label, "Frame3", "mm", {1620, m.top + 45, 315, 255}));
  }
  form_.add(dialogControl("Command2", ControlKind::CommandButton, "Frame3", "Privzeto", {840, 2400, 1095, 315}));

  auto label7 = dialogControl("Label7", ControlKind::Label, "",
                        "Debelina črt kot večkratnik najmanjše debeline črte tiskalnika:",
                        {1680, 3120, 1935, 615});
  label7.align = Align::Center;
  form_.add(label7);
  auto text3 = dialogControl("Text3", ControlKind::TextBox, "", "", {2400, 3840, 495, 285});
  text3.maxLength = 3;
  form_.add(text3);

  form_.add(dialogControl("Frame5", ControlKind::Frame, "", "Korekcija tiska:", {3840, 120, 1695, 4095}));
  auto calibration = dialogControl("ogljiscazakorekcijo", ControlKind::CheckBox, "Frame5",
                             "Natisni ogljišča za korekcijo", {240, 240, 1335, 615});
  calibration.checked = true;
  form_.add(calibration);
  form_.add(dialogControl("reset", ControlKind::CommandButton, "Frame5", "Reset", {240, 960, 975, 375}));
  form_.add(dialogControl("Label12", ControlKind::Label, "Frame5", "x - vrednost", {240, 1440, 1335, 255}));
  form_.add(dialogControl("Text1", ControlKind::TextBox, "Frame5", kPresetX, {240, 1680, 975, 285}));
  form_.add(dialogControl("Label13", ControlKind::Label, "Frame5", "mm", {1260, 1725, 315, 255}));
  form_.add(dialogControl("Label14", ControlKind::Label, "Frame5", "x - korekcija", {240, 2040, 1335, 255}));
  // Label1 and Label2 show the x and y factors, and close reads them back, so their text is the
  // factor that gets stored.
  auto label1 = dialogControl("Label1", ControlKind::Label, "Frame5", format4(1), {240, 2280, 975, 285});
  label1.transparent = false;
  label1.backColor = kRed;
  form_.add(label1);
  form_.add(dialogControl("Label15", ControlKind::Label, "Frame5", "y - vrednost", {240, 2760, 1335, 255}));
  form_.add(dialogControl("Text2", ControlKind::TextBox, "Frame5", kPresetY, {240, 3000, 975, 285}));
  form_.add(dialogControl("Label17", ControlKind::Label, "Frame5", "mm", {1260, 3045, 315, 255}));
  form_.add(dialogControl("Label18", ControlKind::Label, "Frame5", "y - korekcija", {240, 3360, 1335, 255}));
  auto label2 = dialogControl("Label2", ControlKind::Label, "Frame5", format4(1), {240, 3600, 975, 285});
  label2.transparent = false;
  label2.backColor = kRed;
  form_.add(label2);

  auto zapri = dialogControl("shrani", ControlKind::CommandButton, "", "Zapri", {6120, 480, 1215, 375});
  zapri.isDefault = true;
  // The dialog has no way out but "Zapri": Esc and the close button store too.
  zapri.isCancel = true;
  form_.add(zapri);

  // Only key-up is hooked on Text1 and Text2. setText raises change handlers and not key-up, so
  // the presets written by activate, reset and close never rerun measured.
  form_.onClick("Command2", [this] { defaults(); });
  form_.onClick("reset", [this] { reset(); });
  // Both the button and the window's close run close, so every way out stores what is on screen.
  form_.onClick("shrani", [this] { close(); });
  form_.onKeyUp("Text1", [this] { measured(true); });
  form_.onKeyUp("Text2", [this] { measured(false); });
  form_.onClose([this] { close(); });
}

void PrintSettingsDialog::open(const platform::Form& mainWindow) {
  // Centres horizontally only. For example, a 12000-twip main window at left 500 puts this
  // 8070-twip form at 500 + 1965 = 2465, level with the main window's top.
  form_.move(mainWindow.left() + (mainWindow.width() - form_.width()) / 2, mainWindow.top());
  // activate runs before showModal, so the controls show the settings in force and not what the
  // last session left on screen.
  activate();
  form_.showModal();
}

void PrintSettingsDialog::activate() {
  const PrintSettings& p = settings_.print;
  form_.setText("Text3", format0(p.lineWidthMultiple));
  form_.setText("Text1", kPresetX);
  form_.setText("Text2", kPresetY);
  form_.setText("Label1", format4(p.printCorrectionX));
  dialogCorrectionX_ = p.printCorrectionX;
  form_.setText("Label2", format4(p.printCorrectionY));
  dialogCorrectionY_ = p.printCorrectionY;
  // Margins are stored in twips and shown in mm with one decimal; close converts back with the
  // same kTwipsPerMm.
  form_.setText("levo", format1(p.marginLeft / kTwipsPerMm));
  form_.setText("desno", format1(p.marginRight / kTwipsPerMm));
  form_.setText("zgoraj", format1(p.marginTop / kTwipsPerMm));
  form_.setText("spodaj", format1(p.marginBottom / kTwipsPerMm));

  const PrintOptions& o = settings_.options;
  // Only the option to switch on is set; setChecked clears the other checked option of the same
  // frame.
  form_.setChecked(o.dataAsCircumferences ? "obsegi" : "premeri", true);
  for (const auto& [group, marks] : {std::pair{&kCornerGroup, o.sheetCorners},
                                     std::pair{&kEdgeGroup, o.sheetEdges}}) {
    const char* on = marks == SheetMarks::All        ? group->all
                     : marks == SheetMarks::AtJoints ? group->joints
                                                     : group->none;
    form_.setChecked(on, true);
  }
  form_.setChecked("ogljiscazakorekcijo", o.calibrationMarks);
}

// Writes the screen only; nothing reaches the settings until close reads and clamps the boxes.
void PrintSettingsDialog::defaults() {
  for (const MarginBox& m : kMargins) form_.setText(m.box, "0,5");
}

// Resets both the remembered factors and the labels. Later readings in this session then compute
// from 1, and close stores 1 unless a new reading changes a label.
void PrintSettingsDialog::reset() {
  form_.setChecked("ogljiscazakorekcijo", true);
  dialogCorrectionX_ = 1;
  dialogCorrectionY_ = 1;
  form_.setText("Label1", format4(1));
  form_.setText("Label2", format4(1));
  form_.setText("Text1", kPresetX);
  form_.setText("Text2", kPresetY);
}

void PrintSettingsDialog::measured(bool xAxis) {
  // The calibration check box is switched on before the reading is checked, so even a rejected
  // reading turns it on.
  form_.setChecked("ogljiscazakorekcijo", true);
  const double m = readBox(form_, xAxis ? "Text1" : "Text2");
  // A reading that is not above zero, NaN included, leaves the label as it was.
  if (!(m > 0)) return;
  // Always from the factor in force when the dialog opened, so typing never compounds.
  const double factor = xAxis ? kNominalX * dialogCorrectionX_ / m
                              : static_cast<float>(kNominalY * dialogCorrectionY_) / m;
  // A factor far from 1 is a typing slip, not a printer: it would blow the grid up.
  if (!std::isfinite(factor) || factor < kMinFactor || factor > kMaxFactor) return;
  // Example: the factor is 1 at opening and x is measured as 181, giving 180 × 1 / 181 = 0.9945 on
  // screen. Typing 182 next recomputes from 1 and gives 0.9890, not 0.9945 × 180 / 182.
  form_.setText(xAxis ? "Label1" : "Label2", format4(factor));
}

void PrintSettingsDialog::close() {
  // The measurement boxes go back to the nominal lengths so the next opening starts fresh; the
  // factors themselves come from the labels below.
  form_.setText("Text1", kPresetX);
  form_.setText("Text2", kPresetY);

  PrintSettings& p = settings_.print;
  // The factors in force are the ones shown, four decimals.
  dialogCorrectionX_ = readBox(form_, "Label1");
  p.printCorrectionX = dialogCorrectionX_;
  dialogCorrectionY_ = static_cast<float>(readBox(form_, "Label2"));
  p.printCorrectionY = dialogCorrectionY_;

  // Example: "3,7" gives 3, "0" or an unreadable text gives 1, and "15" gives 10. The clamped
  // value is written back, so the box shows what was stored.
  double width = std::floor(readBox(form_, "Text3"));
  if (!(width >= 1)) width = 1;
  if (width > 10) width = 10;
  p.lineWidthMultiple = static_cast<std::int16_t>(width);
  form_.setText("Text3", format0(width));

  // Left and right at least 0.5 mm, top and bottom at least 0; none above 50 mm.
  const double left = clampShown(readBox(form_, "levo"), 0.5, 50);
  const double right = clampShown(readBox(form_, "desno"), 0.5, 50);
  const double top = clampShown(readBox(form_, "zgoraj"), 0, 50);
  const double bottom = clampShown(readBox(form_, "spodaj"), 0, 50);
  form_.setText("levo", format1(left));
  form_.setText("desno", format1(right));
  form_.setText("zgoraj", format1(top));
  form_.setText("spodaj", format1(bottom));
  // Stored in twips from the rounded mm value, so reopening shows the same one-decimal text.
  p.marginLeft = left * kTwipsPerMm;
  p.marginRight = right * kTwipsPerMm;
  p.marginTop = top * kTwipsPerMm;
  p.marginBottom = static_cast<float>(bottom * kTwipsPerMm);

  PrintOptions& o = settings_.options;
  o.dataAsCircumferences = form_.checked("obsegi");
  // All is tested before joints and None is the fallback, so a group with no checked option stores
  // None.
  auto marks = [this](const MarkGroup& g) {
    if (form_.checked(g.all)) return SheetMarks::All;
    if (form_.checked(g.joints)) return SheetMarks::AtJoints;
    return SheetMarks::None;
  };
  o.sheetCorners = marks(kCornerGroup);
  o.sheetEdges = marks(kEdgeGroup);
  o.calibrationMarks = form_.checked("ogljiscazakorekcijo");

  // Hiding comes after every value is stored; Form::hide also runs its hide runner, if one is set.
  form_.hide();
}

}  // namespace durazid
