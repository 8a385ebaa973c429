// The print-settings dialog `kortisk`: its controls, what it loads and stores, the
// calibration, and that what it stores reaches the layout and the paper.

#include <gtest/gtest.h>

#include "model/numbers.h"
#include "output/print_job.h"
#include "output/sheet_layout.h"
#include "panels/print_settings_dialog.h"
#include "support/recording_printer.h"

namespace durazid::test {
namespace {

using platform::ControlKind;
using platform::Input;

// Tests the print-settings dialog over a ProgramSettings it edits in place: the layout of its form
// kortisk, what open loads, how measured lengths in Text1 and Text2 become correction factors, how
// line width and margins are clamped, and that each way of closing stores. Most tests open, type,
// close, then read settings; open reloads the form from settings. The last test runs the stored
// settings through computeSheetLayout and printSheets with a RecordingPrinter. The fixture sets a
// comma decimal mark and puts the main window at 1000,500, so centring can be checked.
class PrintSettingsDialogTest : public ::testing::Test {
 protected:
  PrintSettingsDialogTest() : dialog(settings) {
    setDecimalMark(',');
    mainWindow.move(1000, 500);
  }
  ~PrintSettingsDialogTest() override { setDecimalMark('.'); }

  platform::Form& form() { return dialog.form(); }
  void type(const std::string& box, const std::string& text) { form().userEdit(box, text); }

  ProgramSettings settings;
  PrintSettingsDialog dialog;
  platform::Form mainWindow{"durazid", "Durazid", 9645, 6585};
};

TEST_F(PrintSettingsDialogTest, ControlsStandWhereTheFormPutsThem) {
  // A width of 0 leaves the size unchecked, and a null caption leaves the text unchecked, for
  // controls whose size or text the form does not fix.
  struct Row {
    const char* name;
    ControlKind kind;
    const char* container;
    const char* caption;
    int left, top, width, height;  // width 0: not fixed by the form
  };
  const Row rows[] = {
      {"Frame2", ControlKind::Frame, "", "Podatki:", 120, 120, 1455, 975},
      {"obsegi", ControlKind::OptionButton, "Frame2", "obsegi", 120, 300, 0, 0},
      {"premeri", ControlKind::OptionButton, "Frame2", "premeri", 120, 600, 0, 0},
      {"Frame7", ControlKind::Frame, "", "Ogljišča listov:", 120, 1200, 1455, 1455},
      {"ogljiscalistovbrez", ControlKind::OptionButton, "Frame7", "brez", 120, 360, 0, 0},
      {"ogljiscalistovsticisca", ControlKind::OptionButton, "Frame7", "na stičiščih", 120, 720, 0, 0},
      {"ogljiscalistovvsi", ControlKind::OptionButton, "Frame7", "vsa", 120, 1080, 0, 0},
      {"Frame4", ControlKind::Frame, "", "Robovi listov", 120, 2760, 1455, 1455},
      {"robovilistovbrez", ControlKind::OptionButton, "Frame4", "brez", 120, 360, 0, 0},
      {"robovilistovsticisca", ControlKind::OptionButton, "Frame4", "na stičiščih", 120, 720, 0, 0},
      {"robovilistovvsi", ControlKind::OptionButton, "Frame4", "vsi", 120, 1080, 0, 0},
      {"Frame3", ControlKind::Frame, "", "Nenatisljivo področje", 1680, 120, 2055, 2775},
      {"levo", ControlKind::TextBox, "Frame3", nullptr, 960, 480, 615, 285},
      {"desno", ControlKind::TextBox, "Frame3", nullptr, 960, 960, 615, 285},
      {"zgoraj", ControlKind::TextBox, "Frame3", nullptr, 960, 1440, 615, 285},
      {"spodaj", ControlKind::TextBox, "Frame3", nullptr, 960, 1920, 615, 285},
      {"Command2", ControlKind::CommandButton, "Frame3", "Privzeto", 840, 2400, 0, 0},
      {"Label7", ControlKind::Label, "",
       "Debelina črt kot večkratnik najmanjše debeline črte tiskalnika:", 1680, 3120, 1935, 615},
      {"Text3", ControlKind::TextBox, "", nullptr, 2400, 3840, 495, 285},
      {"Frame5", ControlKind::Frame, "", "Korekcija tiska:", 3840, 120, 1695, 4095},
      {"ogljiscazakorekcijo", ControlKind::CheckBox, "Frame5", "Natisni ogljišča za korekcijo", 240, 240, 0, 0},
      {"reset", ControlKind::CommandButton, "Frame5", "Reset", 240, 960, 0, 0},
      {"Text1", ControlKind::TextBox, "Frame5", nullptr, 240, 1680, 975, 285},
      {"Label1", ControlKind::Label, "Frame5", nullptr, 240, 2280, 0, 0},
      {"Text2", ControlKind::TextBox, "Frame5", nullptr, 240, 3000, 0, 0},
      {"Label2", ControlKind::Label, "Frame5", nullptr, 240, 3600, 0, 0},
      {"shrani", ControlKind::CommandButton, "", "Zapri", 6120, 480, 1215, 375},
  };
  EXPECT_EQ(form().name(), "kortisk");
  EXPECT_EQ(form().caption(), "Dodatne nastavitve za tiskanje");
  EXPECT_EQ(form().width(), 8070);
  EXPECT_EQ(form().height(), 4290);
  for (const Row& r : rows) {
    ASSERT_TRUE(form().has(r.name)) << r.name;
    const auto& s = form().spec(r.name);
    EXPECT_EQ(s.kind, r.kind) << r.name;
    EXPECT_EQ(s.container, r.container) << r.name;
    if (r.caption) {
      EXPECT_EQ(s.text, r.caption) << r.name;
    }
    EXPECT_EQ(s.place.left, r.left) << r.name;
    EXPECT_EQ(s.place.top, r.top) << r.name;
    if (r.width) {
      EXPECT_EQ(s.place.width, r.width) << r.name;
      EXPECT_EQ(s.place.height, r.height) << r.name;
    }
    EXPECT_TRUE(s.font.bold) << r.name;
  }
  // Four characters fit the largest margin, 50,0; three fit the largest line width, 10.
  for (const char* m : {"levo", "desno", "zgoraj", "spodaj"}) EXPECT_EQ(form().spec(m).maxLength, 4);
  EXPECT_EQ(form().spec("Text3").maxLength, 3);
  EXPECT_EQ(form().spec("Label1").backColor, platform::Rgb{0xFF0000});
  EXPECT_EQ(form().spec("Label2").backColor, platform::Rgb{0xFF0000});
  EXPECT_EQ(form().spec("Frame5").backColor, platform::Rgb{0x00FFFF});
  EXPECT_EQ(form().spec("obsegi").backColor, platform::Rgb{0x00FFFF});
  EXPECT_TRUE(form().spec("shrani").isDefault);
  EXPECT_EQ(form().spec("Label7").align, platform::Align::Center);
  // The form's defaults: diameters, no corners, no edges, calibration marks on.
  EXPECT_TRUE(form().checked("premeri"));
  EXPECT_TRUE(form().checked("ogljiscalistovbrez"));
  EXPECT_TRUE(form().checked("robovilistovbrez"));
  EXPECT_TRUE(form().checked("ogljiscazakorekcijo"));
}

TEST_F(PrintSettingsDialogTest, OpeningLoadsTheSettingsInForce) {
  // The fields in order are correction X and Y, then the left, right, top and bottom margins in
  // twips at 56.7 per millimetre, then the line width multiple; so 28.35 is 0,5 mm and 56.7 × 50
  // is 50,0 mm.
  settings.print = {1.0123, 0.9876f, 28.35, 56.7 * 12.3, 0, static_cast<float>(56.7 * 50), 4};
  settings.options = {true, SheetMarks::AtJoints, SheetMarks::All, false};
  dialog.open(mainWindow);
  EXPECT_TRUE(form().shown());
  // open centres the dialog horizontally on the main window and aligns the two tops: 1000 + (9645
  // − 8070) / 2 = 1787 in integer arithmetic.
  EXPECT_EQ(form().left(), 1000 + (9645 - 8070) / 2);
  EXPECT_EQ(form().top(), 500);
  // Text1 and Text2 show the reference lengths 180,0 and 250,0. The factors show with four
  // decimals, and the margins show in millimetres with one.
  const std::pair<const char*, const char*> shown[] = {
      {"Text3", "4"},      {"Text1", "180,0"}, {"Text2", "250,0"}, {"Label1", "1,0123"},
      {"Label2", "0,9876"}, {"levo", "0,5"},    {"desno", "12,3"},  {"zgoraj", "0,0"},
      {"spodaj", "50,0"}};
  for (auto [box, text] : shown) EXPECT_EQ(form().text(box), text) << box;
  EXPECT_TRUE(form().checked("obsegi"));
  EXPECT_FALSE(form().checked("premeri"));
  EXPECT_TRUE(form().checked("ogljiscalistovsticisca"));
  EXPECT_FALSE(form().checked("ogljiscalistovbrez"));
  EXPECT_TRUE(form().checked("robovilistovvsi"));
  EXPECT_FALSE(form().checked("ogljiscazakorekcijo"));
  EXPECT_DOUBLE_EQ(dialog.dialogCorrectionX(), 1.0123);
  EXPECT_EQ(dialog.dialogCorrectionY(), 0.9876f);
}

// Typed in order on one open dialog; each row shows the factor label afterwards.
struct MeasureStep {
  const char* box;
  const char* typed;
  const char* label;  // Label1 for Text1, Label2 for Text2
};

// Each factor is the reference length over the measured one, times the factor the dialog opened
// with (1 here): 180 / 179,5 = 1,0028 and 250 / 245 = 1,0204. A dot is accepted as well as a
// comma. Empty, zero, negative or out-of-band input leaves the label as it was. For Text1 the band
// runs from 90 to 360 (factors 2 to 0,5), so 89,9 and 360,5 are refused.
TEST_F(PrintSettingsDialogTest, MeasuredLengthsGiveFactorsFromTheOnesInForce) {
  dialog.open(mainWindow);
  const MeasureStep steps[] = {
      {"Text1", "179,5", "1,0028"},
      {"Text1", "181", "0,9945"},  // from 1 again, not from 1,0028
      {"Text1", "179.5", "1,0028"},
      {"Text1", "", "1,0028"},     // nothing measured: label stays
      {"Text1", "0", "1,0028"},
      {"Text1", "-3", "1,0028"},
      {"Text1", "1", "1,0028"},    // factor 180: refused
      {"Text1", "90", "2,0000"},   // the band's ends are accepted
      {"Text1", "89,9", "2,0000"},
      {"Text1", "360", "0,5000"},
      {"Text1", "360,5", "0,5000"},
      {"Text2", "245", "1,0204"},
      {"Text2", "", "1,0204"},
      {"Text2", "10", "1,0204"},
      {"Text2", "250,0", "1,0000"},
  };
  for (const MeasureStep& s : steps) {
    type(s.box, s.typed);
    const char* label = std::string(s.box) == "Text1" ? "Label1" : "Label2";
    EXPECT_EQ(form().text(label), s.label) << s.box << " <- \"" << s.typed << "\"";
  }
}

// The printout already carried 1,02, so a measure of 183,6 is 180 × 1,02, and 180 / 183,6 × 1,02 =
// 1,0000; likewise 250 / 245 × 0,98 = 1,0000.
TEST_F(PrintSettingsDialogTest, MeasuringStartsFromTheFactorOpenedWith) {
  settings.print.printCorrectionX = 1.02;
  settings.print.printCorrectionY = 0.98f;
  dialog.open(mainWindow);
  type("Text1", "183,6");  // the rectangle printed 1.02 too long measures 183.6
  EXPECT_EQ(form().text("Label1"), "1,0000");
  type("Text2", "245");
  EXPECT_EQ(form().text("Label2"), "1,0000");
}

TEST_F(PrintSettingsDialogTest, TypingAMeasureTurnsTheCalibrationMarksOn) {
  settings.options.calibrationMarks = false;
  dialog.open(mainWindow);
  ASSERT_FALSE(form().checked("ogljiscazakorekcijo"));
  type("Text2", "249");
  EXPECT_TRUE(form().checked("ogljiscazakorekcijo"));
}

TEST_F(PrintSettingsDialogTest, ClosingStoresTheFactorsAsShown) {
  dialog.open(mainWindow);
  type("Text1", "179,5");
  type("Text2", "251");
  form().userPress("shrani");
  EXPECT_FALSE(form().shown());
  EXPECT_DOUBLE_EQ(settings.print.printCorrectionX, 1.0028);
  // 250 / 251 = 0,99602 shows as 0,9960, and the stored value is the shown one, 0.996f, not the
  // unrounded quotient.
  EXPECT_EQ(settings.print.printCorrectionY, 0.996f);
  // After closing, the measurement boxes show the reference lengths again, while the reopened
  // Label1 shows the stored factor.
  EXPECT_EQ(form().text("Text1"), "180,0");
  EXPECT_EQ(form().text("Text2"), "250,0");

  dialog.open(mainWindow);
  EXPECT_EQ(form().text("Label1"), "1,0028");
  form().userPress("reset");
  EXPECT_EQ(form().text("Label1"), "1,0000");
  EXPECT_EQ(form().text("Label2"), "1,0000");
  form().userPress("shrani");
  EXPECT_EQ(settings.print.printCorrectionX, 1.0);
  EXPECT_EQ(settings.print.printCorrectionY, 1.0f);
  EXPECT_TRUE(settings.options.calibrationMarks);
}

// Line width keeps the whole part, so 2,7 gives 2, and is clamped to 1..10. Empty, negative or
// non-numeric input gives 1, and the box is rewritten with the stored value.
TEST_F(PrintSettingsDialogTest, LineWidthIsAWholeMultipleFromOneToTen) {
  struct Case {
    const char* typed;
    int stored;
    const char* shown;
  };
  const Case cases[] = {{"2,7", 2, "2"}, {"0", 1, "1"},  {"25", 10, "10"}, {"", 1, "1"},
                        {"-3", 1, "1"},  {"abc", 1, "1"}, {"10", 10, "10"}, {"999", 10, "10"}};
  for (const Case& c : cases) {
    dialog.open(mainWindow);
    type("Text3", c.typed);
    form().userPress("shrani");
    EXPECT_EQ(settings.print.lineWidthMultiple, c.stored) << c.typed;
    EXPECT_EQ(form().text("Text3"), c.shown) << c.typed;
  }
}

TEST_F(PrintSettingsDialogTest, MarginsAreClampedShownAndStoredInTwips) {
  struct Case {
    const char* box;
    const char* typed;
    const char* shown;
    double twips;
  };
  // Left and right margins have a floor of 0,5 mm, top and bottom a floor of 0,0, and all are
  // capped at 50,0. The stored twips are the shown millimetres × 56.7, e.g. 12,3 gives 697.41, and
  // 0,25, shown as 0,3, gives 17.01.
  const Case cases[] = {
      {"levo", "0", "0,5", 28.35},      {"desno", "-1", "0,5", 28.35},
      {"zgoraj", "-3", "0,0", 0},       {"spodaj", "", "0,0", 0},
      {"levo", "75", "50,0", 2835},     {"spodaj", "51", "50,0", 2835},
      {"zgoraj", "12,3", "12,3", 697.41}, {"desno", "5.5", "5,5", 311.85},
      {"zgoraj", "0,25", "0,3", 17.01},  // stored as shown
  };
  auto stored = [this](const std::string& box) {
    const PrintSettings& p = settings.print;
    if (box == "levo") return p.marginLeft;
    if (box == "desno") return p.marginRight;
    if (box == "zgoraj") return p.marginTop;
    // marginBottom is a float, widened here so all four compare as doubles; the 1e-3 tolerance
    // covers its rounding.
    return static_cast<double>(p.marginBottom);
  };
  for (const Case& c : cases) {
    dialog.open(mainWindow);
    type(c.box, c.typed);
    form().userPress("shrani");
    EXPECT_EQ(form().text(c.box), c.shown) << c.box << " <- " << c.typed;
    EXPECT_NEAR(stored(c.box), c.twips, 1e-3) << c.box << " <- " << c.typed;
  }
}

TEST_F(PrintSettingsDialogTest, DefaultMarginsAreHalfAMillimetreOnEverySide) {
  settings.print.marginTop = 567;
  dialog.open(mainWindow);
  form().userPress("Command2");
  for (const char* m : {"levo", "desno", "zgoraj", "spodaj"}) EXPECT_EQ(form().text(m), "0,5");
  EXPECT_EQ(settings.print.marginTop, 567) << "nothing is stored before Zapri";
  form().userPress("shrani");
  EXPECT_NEAR(settings.print.marginLeft, 28.35, 1e-9);
  EXPECT_NEAR(settings.print.marginRight, 28.35, 1e-9);
  EXPECT_NEAR(settings.print.marginTop, 28.35, 1e-9);
  // marginBottom is a float, so 28.35 only holds to about 1e-4.
  EXPECT_NEAR(settings.print.marginBottom, 28.35, 1e-4);
}

TEST_F(PrintSettingsDialogTest, EnterEscAndTheCloseButtonAllStore) {
  const std::function<void(platform::Form&)> ways[] = {
      [](platform::Form& f) { f.userEnter(); }, [](platform::Form& f) { f.userEscape(); },
      [](platform::Form& f) { f.userClose(); }};
  // The margin differs for each way, 1, 2 and 3 mm, so each check proves that this close stored
  // and not an earlier one: 56.7, 113.4 and 170.1 twips.
  double margin = 1;
  for (const auto& way : ways) {
    dialog.open(mainWindow);
    type("levo", format1(margin));
    way(form());
    EXPECT_FALSE(form().shown());
    EXPECT_NEAR(settings.print.marginLeft, margin * 56.7, 1e-9);
    margin += 1;
  }
}

TEST_F(PrintSettingsDialogTest, OptionsAreStoredOnCloseAndShownAgain) {
  dialog.open(mainWindow);
  form().userToggle("obsegi", Input::Mouse);
  form().userToggle("ogljiscalistovvsi", Input::Mouse);
  form().userToggle("robovilistovsticisca", Input::Keyboard);
  form().userToggle("ogljiscazakorekcijo", Input::Mouse);
  // Option buttons in one frame exclude each other: ticking ogljiscalistovvsi unticks the default
  // brez.
  EXPECT_FALSE(form().checked("ogljiscalistovbrez")) << "one button per group";
  form().userPress("shrani");
  EXPECT_TRUE(settings.options.dataAsCircumferences);
  EXPECT_EQ(settings.options.sheetCorners, SheetMarks::All);
  EXPECT_EQ(settings.options.sheetEdges, SheetMarks::AtJoints);
  EXPECT_FALSE(settings.options.calibrationMarks);

  settings.options.sheetEdges = SheetMarks::None;  // e.g. read from the settings file
  // open reloads every option from settings, so the changed sheetEdges shows as robovilistovbrez
  // instead of the robovilistovsticisca pick stored before.
  dialog.open(mainWindow);
  EXPECT_TRUE(form().checked("obsegi"));
  EXPECT_TRUE(form().checked("ogljiscalistovvsi"));
  EXPECT_TRUE(form().checked("robovilistovbrez"));
  EXPECT_FALSE(form().checked("ogljiscazakorekcijo"));
}

// What the dialog stores is what the next layout and the printout use.
TEST_F(PrintSettingsDialogTest, StoredValuesReachTheLayoutAndThePaper) {
  dialog.open(mainWindow);
  type("levo", "10");
  type("desno", "5");
  type("zgoraj", "20");
  type("spodaj", "0");
  type("Text3", "3");
  type("Text1", "179,5");
  form().userToggle("robovilistovvsi", Input::Mouse);
  form().userToggle("ogljiscazakorekcijo", Input::Mouse);  // off
  form().userPress("shrani");

  // On an 11907 by 16839.9 twip page, the 10 and 5 mm margins take 567 and 283.5 twips off the
  // width, and the 20 and 0 mm margins take 1134 off the height.
  RecordingPrinter printer(11907, 16839.9);
  SheetLayout layout;
  LayoutExtent extent;
  PatternOutline outline;
  const LayoutResult lr = computeSheetLayout(layout, extent, outline, settings.print, printer, {});
  ASSERT_TRUE(lr.ok());
  EXPECT_NEAR(layout.sheetWidth, 11907 - 567 - 283.5, 1e-3);
  EXPECT_NEAR(layout.sheetHeight, 16839.9 - 1134, 1e-3);
  // The factor 1,0028, from 179,5 measured against 180, reaches the layout unchanged.
  EXPECT_DOUBLE_EQ(layout.layoutCorrectionX, 1.0028);
  layout.layoutBottomY = layout.sheetHeight;

  DataBoxPosition box{1650, layout.layoutBottomY - 1150};
  PrintJobCursor cursor;
  PrintContext ctx{printer, layout, box, outline, cursor, settings, {}};
  const PrintResult r = printSheets(ctx);
  ASSERT_FALSE(r.failed) << r.message;
  ASSERT_EQ(printer.pages().size(), 1u);
  const RecordedPage& page = printer.pages()[0];
  // robovilistovvsi asks for every sheet edge and the calibration marks were switched off, so the
  // one sheet has only its four edges, the top one along y 1134 from the left margin, each drawn
  // at the multiple 3 typed into Text3.
  EXPECT_EQ(page.lines().size(), 4u) << "the sheet's edges, no calibration marks";
  EXPECT_TRUE(page.hasLine(567, 1134, 567 + layout.sheetWidth, 1134, 1e-3));
  for (const auto& op : page.lines()) EXPECT_EQ(op.lineWidth, 3);
}

}  // namespace
}  // namespace durazid::test
