/*
 * Copies the settings record into the running program and back. applyStoredSettings walks the
 * record section by section, setting ProgramSettings, the shape structs inside MainState and the
 * panel boxes, and derives each diameter as circumference divided by MainState::pi; for the
 * branch-with-reducer section it fills boxes only. collectStoredSettings goes the other way: it
 * takes options and a few flags from the structs, but most shape values come from the boxes' text
 * through parseDecimalComma, so what is stored is what the boxes show. marksFrom folds a pair of
 * flags into one SheetMarks, which collect splits back, and toSingle keeps the three hole Y shifts
 * within float range.
 */
#include "shell/settings_glue.h"

#include <cfloat>

#include "model/numbers.h"

namespace durazid {

namespace {

// Single precision without leaving its range.
float toSingle(double v) {
  // Values beyond float range saturate instead of becoming infinity: 1e39 gives FLT_MAX and -1e39
  // gives -FLT_MAX; a NaN fails both comparisons and stays NaN through the cast.
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

// A circumference item: the variable, its box, the diameter and its box.
void fillCircumference(platform::Form& f, double pi, double value, double& circumference,
                       const char* box, double& diameter, const char* diameterBox) {
  // Variable and box get the same value, and the diameter is computed from it rather than read
  // back, so with pi 3.1416 a circumference of 314.16 gives diameter 100 in the variable and in
  // the box to one decimal.
  circumference = value;
  f.setText(box, format1(value));
  diameter = value / pi;
  f.setText(diameterBox, format1(value / pi));
}

// A box-only pair (value and value / pi).
void fillBoxes(platform::Form& f, double pi, double value, const char* box, const char* partnerBox) {
  // Only boxes change here; callers that keep a variable set it themselves, and the
  // branch-with-reducer section relies on the boxes alone.
  f.setText(box, format1(value));
  f.setText(partnerBox, format1(value / pi));
}

// A box item is stored as whatever parseDecimalComma yields for the box's current text, not the
// variable behind it.
double boxValue(const platform::Form& f, const char* box) {
  std::string text = f.text(box);  // the parser works on a copy
  return parseDecimalComma(text);
}

SheetMarks marksFrom(bool atJoints, bool all) {
  // The later item wins when both are 1; two 0s leave "brez".
  if (all) return SheetMarks::All;
  // Flags (1,0) give AtJoints, while (0,1) and (1,1) give All, so applying and then collecting
  // turns (1,1) into (0,1).
  if (atJoints) return SheetMarks::AtJoints;
  return SheetMarks::None;
}

}  // namespace

void applyStoredSettings(const StoredSettings& s, MainState& st, ProgramSettings& ps,
                         platform::Form& f) {
  // Every diameter below divides by st.pi, so MainState must already hold pi when this runs.
  const double pi = st.pi;

  // 0 to 23: program-wide settings and main-window options.
  ps.patternTypeKey = s.patternTypeKey;
  ps.print.printCorrectionX = s.printCorrectionX;
  ps.print.printCorrectionY = s.printCorrectionY;
  ps.print.lineWidthMultiple = s.lineWidthMultiple;
  st.layout.pageOrientation = s.pageOrientation;
  f.setChecked("Check3", s.tabsOn);
  f.setChecked("zasuk", s.cutTurned);
  ps.options.calibrationMarks = s.calibrationMarks;
  // Each mark kind keeps one SheetMarks value built from its two record flags; the flags
  // themselves are not kept.
  ps.options.sheetCorners = marksFrom(s.sheetCornersAtJoints, s.sheetCornersAll);
  ps.options.sheetEdges = marksFrom(s.sheetEdgesAtJoints, s.sheetEdgesAll);
  ps.options.dataAsCircumferences = s.dataAsCircumferences;
  ps.tabs.tabLeftSetting = s.tabLeftSetting;
  ps.tabs.tabRightSetting = s.tabRightSetting;
  ps.tabs.tabTopSetting = s.tabTopSetting;
  ps.tabs.tabBottomSetting = s.tabBottomSetting;
  ps.tabs.tabInnerSetting = s.tabInnerSetting;
  ps.print.marginLeft = s.marginLeft;
  ps.print.marginRight = s.marginRight;
  ps.print.marginTop = s.marginTop;
  ps.print.marginBottom = s.marginBottom;

  // 24 to 34: branch.
  BranchParameters& b = st.branch;
  // Branch circumferences and stretches go through fillCircumference, which sets variable, box and
  // diameter together; length, offset and slope are copied and shown as they are.
  fillCircumference(f, pi, s.branchCircumference, b.branchCircumference, "o1", b.branchDiameter, "d1");
  fillCircumference(f, pi, s.branchMainCircumference, b.branchMainCircumference, "ooo1",
                    b.branchMainDiameter, "ddd1");
  b.branchLength = s.branchLength;
  f.setText("l1", format1(s.branchLength));
  b.branchOffset = s.branchOffset;
  f.setText("zamik1", format1(s.branchOffset));
  b.branchSlope = s.branchSlope;
  f.setText("gama1", format1(s.branchSlope));
  fillCircumference(f, pi, s.branchStretch, b.branchStretch, "raztegx1", b.branchStretchDiameter, "dx1");
  f.setChecked("Check11", s.branchHoleFrame);
  fillCircumference(f, pi, s.branchHoleStretch, b.branchHoleStretch, "raztegx11",
                    b.branchHoleStretchDiameter, "dx11");
  f.setChecked("Check12", s.branchHoleCentred);
  b.branchHoleShiftX = s.branchHoleShiftX;
  f.setText("levi11", format1(s.branchHoleShiftX));
  b.branchHoleShiftY = s.branchHoleShiftY;
  f.setText("spodnji11", format1(s.branchHoleShiftY));

  // 35 to 43: elbow.
  ElbowParameters& e = st.elbow;
  // d2 shows the quotient to one decimal while elbowDiameter keeps it in full, so the box and the
  // variable can differ in later digits.
  f.setText("o2", format1(s.elbowCircumference));
  f.setText("d2", format1(s.elbowCircumference / pi));
  e.elbowCircumference = s.elbowCircumference;
  e.elbowDiameter = s.elbowCircumference / pi;
  f.setText("l2", format1(s.elbowSegmentLength));
  e.elbowSegmentLength = s.elbowSegmentLength;
  e.elbowTurnAngle = s.elbowTurnAngle;
  f.setText("zasukKolena2", format1(s.elbowTurnAngle));
  // Reading leaves the count at 2 or more, so the divisor is at least 2.
  const double n = s.elbowSegmentCount < 2 ? 2 : s.elbowSegmentCount;
  f.setText("segmenti2", format0(n));
  // The variable takes the raised count, so state and box agree even when the record held less
  // than 2.
  e.elbowSegmentCount = n;
  // The cut angle is the turn angle over 2n − 2: a 90 degree turn in 4 segments gives 90 / 6 = 15,
  // and a count of 0 or 1, raised to 2, gives 90 / 2 = 45.
  e.elbowCutAngle = e.elbowTurnAngle / (2 * n - 2);
  f.setText("gama2", format1(e.elbowCutAngle));
  e.elbowEdgeSegment = s.elbowEdgeSegment;
  f.setChecked("izgled2", s.elbowSideView);
  e.elbowStretch = s.elbowStretch;
  // The elbow stretch sets only its variable and the raztegx2 and dx2 boxes; no stretch diameter
  // variable is set for the elbow.
  fillBoxes(f, pi, s.elbowStretch, "raztegx2", "dx2");
  e.elbowHoleShiftX = s.elbowHoleShiftX;
  f.setText("levi22", format1(s.elbowHoleShiftX));
  e.elbowHoleShiftY = s.elbowHoleShiftY;
  f.setText("spodnji22", format1(s.elbowHoleShiftY));

  // 44 to 48: reducer.
  ReducerParameters& r = st.reducer;
  fillBoxes(f, pi, s.reducerCircumference1, "o3", "d3");
  r.reducerCircumference1 = s.reducerCircumference1;
  // Reducer diameters are computed from the record, not from the one-decimal d3 and dd3 text.
  r.reducerDiameter1 = s.reducerCircumference1 / pi;
  fillBoxes(f, pi, s.reducerCircumference2, "oo3", "dd3");
  r.reducerCircumference2 = s.reducerCircumference2;
  r.reducerDiameter2 = s.reducerCircumference2 / pi;
  f.setText("l3", format1(s.reducerLength));
  r.reducerLength = s.reducerLength;
  // Kept as stored; collectStoredSettings does not read this field back but derives the option
  // from the Option31 and Option32 buttons.
  st.reducerSlopeOption = s.reducerSlopeOption;
  // The reducer stretch reaches only the boxes: buildReducerPattern reads it from the raztegx3
  // text on each build.
  fillBoxes(f, pi, s.reducerStretch, "raztegx3", "dx3");

  // 49 to 58: truncated cone.
  TruncatedConeParameters& t = st.truncatedCone;
  fillCircumference(f, pi, s.truncatedConeCircumference1, t.truncatedConeCircumference1, "o4",
                    t.truncatedConeDiameter1, "d4");
  fillCircumference(f, pi, s.truncatedConeCircumference2, t.truncatedConeCircumference2, "oo4",
                    t.truncatedConeDiameter2, "dd4");
  t.truncatedConeLength = s.truncatedConeLength;
  f.setText("l4", format1(s.truncatedConeLength));
  t.truncatedConeTopSlope = s.truncatedConeTopSlope;
  f.setText("gama4a", format1(s.truncatedConeTopSlope));
  t.truncatedConeBottomSlope = s.truncatedConeBottomSlope;
  f.setText("gama4b", format1(s.truncatedConeBottomSlope));
  t.truncatedConeTopCutRotation = s.truncatedConeTopCutRotation;
  f.setText("zasuk4", format1(s.truncatedConeTopCutRotation));
  fillCircumference(f, pi, s.truncatedConeStretch, t.truncatedConeStretch, "raztegx4",
                    t.truncatedConeStretchDiameter, "dx4");
  // Stored in state only, with no box or check box; collectStoredSettings reads it back from
  // state.
  t.truncatedConeHoleUsesTopCut = s.truncatedConeHoleUsesTopCut;
  t.truncatedConeHoleShiftX = s.truncatedConeHoleShiftX;
  f.setText("levi44", format1(s.truncatedConeHoleShiftX));
  t.truncatedConeHoleShiftY = s.truncatedConeHoleShiftY;
  f.setText("spodnji44", format1(s.truncatedConeHoleShiftY));

  // 59 to 67: notched cone.
  NotchedConeParameters& c = st.notchedCone;
  fillCircumference(f, pi, s.notchedConeCircumference1, c.notchedConeCircumference1, "o6",
                    c.notchedConeDiameter1, "d6");
  fillCircumference(f, pi, s.notchedConeCircumference2, c.notchedConeCircumference2, "oo6",
                    c.notchedConeDiameter2, "dd6");
  c.notchedConeLength = s.notchedConeLength;
  f.setText("l6", format1(s.notchedConeLength));
  c.notchedConeRidgeOffset = s.notchedConeRidgeOffset;
  f.setText("zamik6", format1(s.notchedConeRidgeOffset));
  c.notchedConeSlopeA = s.notchedConeSlopeA;
  f.setText("gama6a", format1(s.notchedConeSlopeA));
  c.notchedConeSlopeB = s.notchedConeSlopeB;
  f.setText("gama6b", format1(s.notchedConeSlopeB));
  fillCircumference(f, pi, s.notchedConeStretch, c.notchedConeStretch, "raztegx6",
                    c.notchedConeStretchDiameter, "dx6");
  c.notchedConeHoleShiftX = s.notchedConeHoleShiftX;
  f.setText("levi66", format1(s.notchedConeHoleShiftX));
  c.notchedConeHoleShiftY = s.notchedConeHoleShiftY;
  f.setText("spodnji66", format1(s.notchedConeHoleShiftY));

  // 68 to 78: branch with reducer; its build reads the boxes.
  fillBoxes(f, pi, s.branchReducerMainCircumference, "ooo5", "ddd5");
  fillBoxes(f, pi, s.branchReducerCircumference2, "oo5", "dd5");
  fillBoxes(f, pi, s.branchReducerCircumference1, "o5", "d5");
  f.setText("l5", format1(s.branchReducerLength));
  f.setText("gama5", format1(s.branchReducerSlope));
  fillBoxes(f, pi, s.branchReducerStretch, "raztegx5", "dx5");
  f.setChecked("Check51", s.branchReducerHoleFrame);
  fillBoxes(f, pi, s.branchReducerHoleStretch, "raztegx55", "dx55");
  f.setChecked("Check52", s.branchReducerHoleCentred);
  f.setText("levi55", format1(s.branchReducerHoleShiftX));
  f.setText("spodnji55", format1(s.branchReducerHoleShiftY));
}

StoredSettings collectStoredSettings(const MainState& st, const ProgramSettings& ps,
                                     const platform::Form& f) {
  StoredSettings s;
  s.patternTypeKey = ps.patternTypeKey;
  s.printCorrectionX = ps.print.printCorrectionX;
  s.printCorrectionY = ps.print.printCorrectionY;
  s.lineWidthMultiple = ps.print.lineWidthMultiple;
  // Any value other than 1 means landscape, which the program itself keeps as 2.
  s.pageOrientation = st.layout.pageOrientation == 1 ? 1 : 2;
  s.holeMode = f.checked("Check2");
  s.tabsOn = f.checked("Check3");
  s.cutTurned = f.checked("zasuk");
  s.reserved = 0;
  s.calibrationMarks = ps.options.calibrationMarks;
  // At most one flag of each pair is written: None stores 0 and 0, AtJoints 1 and 0, All 0 and 1.
  s.sheetCornersAtJoints = ps.options.sheetCorners == SheetMarks::AtJoints;
  s.sheetCornersAll = ps.options.sheetCorners == SheetMarks::All;
  s.sheetEdgesAtJoints = ps.options.sheetEdges == SheetMarks::AtJoints;
  s.sheetEdgesAll = ps.options.sheetEdges == SheetMarks::All;
  s.dataAsCircumferences = ps.options.dataAsCircumferences;
  s.tabLeftSetting = ps.tabs.tabLeftSetting;
  s.tabRightSetting = ps.tabs.tabRightSetting;
  s.tabTopSetting = ps.tabs.tabTopSetting;
  s.tabBottomSetting = ps.tabs.tabBottomSetting;
  s.tabInnerSetting = ps.tabs.tabInnerSetting;
  s.marginLeft = ps.print.marginLeft;
  s.marginRight = ps.print.marginRight;
  s.marginTop = ps.print.marginTop;
  s.marginBottom = ps.print.marginBottom;

  // Because these come from the boxes, a value typed but not yet developed is still stored, and a
  // box the parser cannot read stores whatever parseDecimalComma returns for it.
  s.branchCircumference = boxValue(f, "o1");
  s.branchMainCircumference = boxValue(f, "ooo1");
  s.branchLength = boxValue(f, "l1");
  s.branchOffset = boxValue(f, "zamik1");
  s.branchSlope = boxValue(f, "gama1");
  s.branchStretch = boxValue(f, "raztegx1");
  s.branchHoleFrame = f.checked("Check11");
  s.branchHoleStretch = boxValue(f, "raztegx11");
  s.branchHoleCentred = f.checked("Check12");
  s.branchHoleShiftX = boxValue(f, "levi11");
  s.branchHoleShiftY = boxValue(f, "spodnji11");

  s.elbowCircumference = boxValue(f, "o2");
  s.elbowSegmentLength = boxValue(f, "l2");
  s.elbowTurnAngle = boxValue(f, "zasukKolena2");
  s.elbowSegmentCount = boxValue(f, "segmenti2");
  // No box holds the edge segment, so it comes from state, as the truncated cone's top-cut flag
  // does further down.
  s.elbowEdgeSegment = st.elbow.elbowEdgeSegment;
  s.elbowSideView = f.checked("izgled2");
  s.elbowStretch = boxValue(f, "raztegx2");
  s.elbowHoleShiftX = boxValue(f, "levi22");
  // Only the three hole Y shifts pass through toSingle, so a box holding 1e40 stores FLT_MAX
  // rather than infinity.
  s.elbowHoleShiftY = toSingle(boxValue(f, "spodnji22"));

  s.reducerCircumference1 = boxValue(f, "o3");
  s.reducerCircumference2 = boxValue(f, "oo3");
  s.reducerLength = boxValue(f, "l3");
  // Option31 wins over Option32; with neither checked the option is 3.
  s.reducerSlopeOption = f.checked("Option31") ? 1 : (f.checked("Option32") ? 2 : 3);
  s.reducerStretch = boxValue(f, "raztegx3");

  s.truncatedConeCircumference1 = boxValue(f, "o4");
  s.truncatedConeCircumference2 = boxValue(f, "oo4");
  s.truncatedConeLength = boxValue(f, "l4");
  s.truncatedConeTopSlope = boxValue(f, "gama4a");
  s.truncatedConeBottomSlope = boxValue(f, "gama4b");
  s.truncatedConeTopCutRotation = boxValue(f, "zasuk4");
  s.truncatedConeStretch = boxValue(f, "raztegx4");
  s.truncatedConeHoleUsesTopCut = st.truncatedCone.truncatedConeHoleUsesTopCut;
  s.truncatedConeHoleShiftX = boxValue(f, "levi44");
  s.truncatedConeHoleShiftY = toSingle(boxValue(f, "spodnji44"));

  s.notchedConeCircumference1 = boxValue(f, "o6");
  s.notchedConeCircumference2 = boxValue(f, "oo6");
  s.notchedConeLength = boxValue(f, "l6");
  s.notchedConeRidgeOffset = boxValue(f, "zamik6");
  s.notchedConeSlopeA = boxValue(f, "gama6a");
  s.notchedConeSlopeB = boxValue(f, "gama6b");
  s.notchedConeStretch = boxValue(f, "raztegx6");
  s.notchedConeHoleShiftX = boxValue(f, "levi66");
  s.notchedConeHoleShiftY = toSingle(boxValue(f, "spodnji66"));

  // Branch-with-reducer items are read in the same order applyStoredSettings writes them, and its
  // two check boxes come straight from the form.
  s.branchReducerMainCircumference = boxValue(f, "ooo5");
  s.branchReducerCircumference2 = boxValue(f, "oo5");
  s.branchReducerCircumference1 = boxValue(f, "o5");
  s.branchReducerLength = boxValue(f, "l5");
  s.branchReducerSlope = boxValue(f, "gama5");
  s.branchReducerStretch = boxValue(f, "raztegx5");
  s.branchReducerHoleFrame = f.checked("Check51");
  s.branchReducerHoleStretch = boxValue(f, "raztegx55");
  s.branchReducerHoleCentred = f.checked("Check52");
  s.branchReducerHoleShiftX = boxValue(f, "levi55");
  s.branchReducerHoleShiftY = boxValue(f, "spodnji55");
  return s;
}

}  // namespace durazid
