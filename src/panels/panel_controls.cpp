/*
 * Declares every input box of the six type panels and their hole panels as one table, then builds
 * the main window's controls from it together with the type options and the comment panel.
 * buildTable chains Row setters into BoxSpec entries whose MemberRef pairs, made by
 * DURAZID_MEMBER, read and write MainState members. panelBoxes builds that table once, and findBox
 * looks names up in it. Each panel builder adds its frame, looks up its boxes by name and lets
 * addBox place caption, box and unit from the box's rectangle and caption placement.
 * addPanelControls runs the builders in a fixed order, adding each container before the controls
 * inside it.
 */
#include "panels/panel_controls.h"

#include <algorithm>
#include <cfloat>
#include <string>
#include <type_traits>

#include "geometry/box_write.h"

namespace durazid {

using platform::control;
using platform::Align;
using platform::ControlKind;
using platform::ControlSpec;
using platform::Font;
using platform::Rect;

namespace {
// A value beyond the range of a single-precision member stops at its largest value.
template <class T>
T narrowed(double v) {
  // Only a float member is clamped, and for a double member the cast changes nothing. NaN fails
  // both tests and is cast as it is. Example: 1e40 stored into a float member becomes FLT_MAX.
  if constexpr (std::is_same_v<T, float>) {
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
  }
  return static_cast<T>(v);
}
}  // namespace

// Expands to a MemberRef of a setter and a getter for s.group.field. The setter narrows the double
// to the member's own type, found by decltype, and the getter widens the member back to double.
// Example: DURAZID_MEMBER(elbow, elbowStretch) reads and writes s.elbow.elbowStretch.
#define DURAZID_MEMBER(group, field)                                                  \
  MemberRef {                                                                         \
    [](MainState& s, double v) { s.group.field = narrowed<std::remove_reference_t<decltype(s.group.field)>>(v); }, \
        [](const MainState& s) -> double { return s.group.field; }                    \
  }

namespace {

using F = BoxFamily;
using C = CommentProcedure;

// Every box is 285 high. The five rows of a type panel start 720 apart, from 600 down to 3480.
constexpr int kBoxHeight = 285;
constexpr int kRowTop[] = {600, 1320, 2040, 2760, 3480};

// Circumference boxes take the left of a row (120..855), diameter boxes its right (1260..1875),
// and single values the middle at 720. The row index must lie in 0..4, the size of kRowTop.
// Example: diameterAt(1) is {1260, 1320, 615, 285}.
Rect circumferenceAt(int row) { return {120, kRowTop[row], 735, kBoxHeight}; }
Rect diameterAt(int row) { return {1260, kRowTop[row], 615, kBoxHeight}; }
Rect singleAt(int row) { return {720, kRowTop[row], 615, kBoxHeight}; }
// A box at any place with the common height, 615 wide unless a width is given. The elbow's three
// turn boxes share the row at 1320 with widths 615, 375 and 495.
Rect at(int left, int top, int width = 615) { return {left, top, width, kBoxHeight}; }
// The stretch pair at the foot of each type panel, at 5640. Their captions land 240 higher, at
// 5400, below the label that stretchRow puts at 5160.
const Rect kStretchBox{360, 5640, 495, kBoxHeight};
const Rect kStretchDiameterBox{1320, 5640, 495, kBoxHeight};
// Hole panels: stretch pair, then the x and y shifts.
const Rect kHoleStretchBox{240, 1080, 495, kBoxHeight};
const Rect kHoleStretchDiameterBox{1320, 1080, 495, kBoxHeight};
// The shift pair shares the row at 1920, x at 240 and y at 1200, under the separator the hole
// panels draw at 1440.
const Rect kHoleShiftXBox{240, 1920, 495, kBoxHeight};
const Rect kHoleShiftYBox{1200, 1920, 495, kBoxHeight};

// Builder for one BoxSpec. The constructor fills the fields every box has, and each chained setter
// sets one optional field and returns the same Row. The conversion operator lets a braced list of
// Rows initialise the vector<BoxSpec> that buildTable returns. Fields that no setter touches keep
// BoxSpec's defaults.
struct Row {
  BoxSpec b;
  Row(const char* name, const char* panel, const char* caption, const char* unit, int maxLength,
      BoxFamily family, Rect place) {
    b.name = name;
    b.panel = panel;
    b.caption = caption;
    b.unit = unit;
    b.maxLength = maxLength;
    b.family = family;
    b.place = place;
  }
  // An empty secondary means the box names only one member. An empty primary, as for dx2, leaves
  // the box with no member of its own and only its partner's.
  Row& stores(MemberRef primary, MemberRef secondary = {}) {
    b.primary = primary;
    b.secondary = secondary;
    return *this;
  }
  // Names the box that shows the same quantity the other way: circumference and diameter, or
  // stretch and stretch diameter. The table's entries name each other in pairs.
  Row& partner(const char* p) {
    b.partner = p;
    return *this;
  }
  // The comment procedure that belongs to the box. Rows that never call this keep BoxSpec's
  // default.
  Row& comment(CommentProcedure c) {
    b.comment = c;
    return *this;
  }
  Row& centred() {
    b.align = Align::Center;
    return *this;
  }
  // Only l1 and levi11 set this.
  Row& tenth() {
    b.roundedToTenth = true;
    return *this;
  }
  // Puts the caption at the box's left, right-aligned. l2 and the three bend radius rows use it,
  // stacked 360 apart from 3360.
  Row& captionLeft() {
    b.captionPlace = CaptionPlace::LeftOf;
    return *this;
  }
  // A centred caption across the panel's width, for long texts. Only nagib3, zasuk4 and zamik6 use
  // it.
  Row& wideCaption() {
    b.captionPlace = CaptionPlace::WideAbove;
    return *this;
  }
  // Fixed names for the caption and unit labels instead of the caption_ and unit_ names that
  // addBox makes up. The stretch rows use them so that their labels form the LabelN array, e.g.
  // Label1(1) and Label1(3) for raztegx1.
  Row& named(const char* caption, const char* unit) {
    b.captionName = caption;
    b.unitName = unit;
    return *this;
  }
  operator BoxSpec() const { return b; }
};

// Holds one entry per box, grouped by panel. Each circumference row and its diameter partner name
// the same two members with primary and secondary swapped, so either box of a pair reaches both.
// The branch with reducer's boxes and the reducer's stretch pair use the ShowOnly families and
// store nothing: circumference-side boxes are ShowOnlyDivide and diameter-side boxes
// ShowOnlyMultiply. l3, l5 and gama5 are CommentOnly, and levi55 and spodnji55 are NoKeyUp.
std::vector<BoxSpec> buildTable() {
  // No Solver row stores a member. The six Solver rows of Frame2 are the boxes that elbowSolvers
  // pairs with their key handlers.
  return {
      // Branch.
      Row("ooo1", "Frame1", "O:", "mm", 8, F::Circumference, circumferenceAt(0))
          .stores(DURAZID_MEMBER(branch, branchMainCircumference),
                  DURAZID_MEMBER(branch, branchMainDiameter))
          .partner("ddd1").comment(C::Branch),
      Row("ddd1", "Frame1", "D:", "mm", 7, F::Diameter, diameterAt(0))
          .stores(DURAZID_MEMBER(branch, branchMainDiameter),
                  DURAZID_MEMBER(branch, branchMainCircumference))
          .partner("ooo1").comment(C::Branch),
      Row("o1", "Frame1", "o:", "mm", 8, F::Circumference, circumferenceAt(1))
          .stores(DURAZID_MEMBER(branch, branchCircumference), DURAZID_MEMBER(branch, branchDiameter))
          .partner("d1").comment(C::Branch),
      Row("d1", "Frame1", "d:", "mm", 7, F::Diameter, diameterAt(1))
          .stores(DURAZID_MEMBER(branch, branchDiameter), DURAZID_MEMBER(branch, branchCircumference))
          .partner("o1").comment(C::Branch),
      Row("l1", "Frame1", "l:", "mm", 7, F::Value, singleAt(2))
          .stores(DURAZID_MEMBER(branch, branchLength)).tenth(),
      Row("zamik1", "Frame1", "Zamik:", "mm", 7, F::Value, singleAt(3))
          .stores(DURAZID_MEMBER(branch, branchOffset)).comment(C::Branch),
      Row("gama1", "Frame1", "Nagib:", "o", 7, F::Value, singleAt(4))
          .stores(DURAZID_MEMBER(branch, branchSlope)).centred(),
      Row("raztegx1", "Frame1", "obsegu:", "mm", 6, F::Stretch, kStretchBox)
          .stores(DURAZID_MEMBER(branch, branchStretch), DURAZID_MEMBER(branch, branchStretchDiameter))
          .partner("dx1").named("Label1(1)", "Label1(3)"),
      Row("dx1", "Frame1", "premeru:", "mm", 6, F::StretchDiameter, kStretchDiameterBox)
          .stores(DURAZID_MEMBER(branch, branchStretchDiameter), DURAZID_MEMBER(branch, branchStretch))
          .partner("raztegx1").named("Label1(2)", "Label1(4)"),
      // Branch hole.
      Row("raztegx11", "Frame11", "obsegu", "mm", 6, F::Stretch, kHoleStretchBox)
          .stores(DURAZID_MEMBER(branch, branchHoleStretch),
                  DURAZID_MEMBER(branch, branchHoleStretchDiameter))
          .partner("dx11"),
      Row("dx11", "Frame11", "premeru", "mm", 6, F::StretchDiameter, kHoleStretchDiameterBox)
          .stores(DURAZID_MEMBER(branch, branchHoleStretchDiameter),
                  DURAZID_MEMBER(branch, branchHoleStretch))
          .partner("raztegx11"),
      Row("levi11", "Frame11", "x", "mm", 6, F::Value, kHoleShiftXBox)
          .stores(DURAZID_MEMBER(branch, branchHoleShiftX)).tenth(),
      Row("spodnji11", "Frame11", "y", "mm", 6, F::Value, kHoleShiftYBox)
          .stores(DURAZID_MEMBER(branch, branchHoleShiftY)),
      // Elbow.
      Row("o2", "Frame2", "o:", "mm", 8, F::Circumference, circumferenceAt(0))
          .stores(DURAZID_MEMBER(elbow, elbowCircumference), DURAZID_MEMBER(elbow, elbowDiameter))
          .partner("d2").comment(C::Elbow),
      Row("d2", "Frame2", "d:", "mm", 7, F::Diameter, diameterAt(0))
          .stores(DURAZID_MEMBER(elbow, elbowDiameter), DURAZID_MEMBER(elbow, elbowCircumference))
          .partner("o2").comment(C::Elbow),
      Row("zasukKolena2", "Frame2", "Zasuk:", "o", 5, F::Solver, at(120, 1320)),
      Row("segmenti2", "Frame2", "Segm.:", "", 2, F::Solver, at(960, 1320, 375)).centred(),
      Row("gama2", "Frame2", "Nagib:", "o", 4, F::Solver, at(1560, 1320, 495)),
      Row("l2", "Frame2", "l:", "mm", 7, F::Value, at(720, 3360))
          .stores(DURAZID_MEMBER(elbow, elbowSegmentLength)).comment(C::Elbow).captionLeft(),
      Row("r_n2", "Frame2", "R_not.:", "mm", 0, F::Solver, at(720, 3720))
          .captionLeft().named("Label23", "Label51(41)"),
      Row("r_s2", "Frame2", "R_sred.:", "mm", 0, F::Solver, at(720, 4080))
          .captionLeft().named("Label30", "Label51(42)"),
      Row("r_z2", "Frame2", "R_zun.:", "mm", 0, F::Solver, at(720, 4440))
          .captionLeft().named("Label32", "Label51(43)"),
      // The elbow keeps no stretch diameter: dx2 only shows it.
      Row("raztegx2", "Frame2", "obsegu:", "mm", 6, F::Stretch, kStretchBox)
          .stores(DURAZID_MEMBER(elbow, elbowStretch))
          .partner("dx2").named("Label2(1)", "Label2(3)"),
      Row("dx2", "Frame2", "premeru:", "mm", 6, F::StretchDiameter, kStretchDiameterBox)
          .stores({}, DURAZID_MEMBER(elbow, elbowStretch))
          .partner("raztegx2").named("Label2(2)", "Label2(4)"),
      // Elbow hole.
      Row("levi22", "Frame22", "x:", "mm", 6, F::Value, kHoleShiftXBox)
          .stores(DURAZID_MEMBER(elbow, elbowHoleShiftX)),
      Row("spodnji22", "Frame22", "y:", "mm", 6, F::Value, kHoleShiftYBox)
          .stores(DURAZID_MEMBER(elbow, elbowHoleShiftY)),
      // Reducer.
      Row("oo3", "Frame3", "o2:", "mm", 8, F::Circumference, circumferenceAt(0))
          .stores(DURAZID_MEMBER(reducer, reducerCircumference2),
                  DURAZID_MEMBER(reducer, reducerDiameter2))
          .partner("dd3").comment(C::Reducer),
      Row("dd3", "Frame3", "d2:", "mm", 7, F::Diameter, diameterAt(0))
          .stores(DURAZID_MEMBER(reducer, reducerDiameter2),
                  DURAZID_MEMBER(reducer, reducerCircumference2))
          .partner("oo3").comment(C::Reducer),
      Row("o3", "Frame3", "o1:", "mm", 8, F::Circumference, circumferenceAt(1))
          .stores(DURAZID_MEMBER(reducer, reducerCircumference1),
                  DURAZID_MEMBER(reducer, reducerDiameter1))
          .partner("d3").comment(C::Reducer),
      Row("d3", "Frame3", "d1:", "mm", 7, F::Diameter, diameterAt(1))
          .stores(DURAZID_MEMBER(reducer, reducerDiameter1),
                  DURAZID_MEMBER(reducer, reducerCircumference1))
          .partner("o3").comment(C::Reducer),
      Row("l3", "Frame3", "l:", "mm", 7, F::CommentOnly, singleAt(2)).comment(C::Reducer),
      Row("nagib3", "Frame3", "Nagib plašča stožca:", "o", 7, F::Solver, at(720, 4560))
          .centred().wideCaption(),
      Row("raztegx3", "Frame3", "obsegu:", "mm", 6, F::ShowOnlyDivide, kStretchBox)
          .partner("dx3").comment(C::Reducer).named("Label3(1)", "Label3(3)"),
      Row("dx3", "Frame3", "premeru:", "mm", 6, F::ShowOnlyMultiply, kStretchDiameterBox)
          .partner("raztegx3").comment(C::Reducer).named("Label3(2)", "Label3(4)"),
      // Truncated cone.
      Row("oo4", "Frame4", "o2:", "mm", 8, F::Circumference, circumferenceAt(0))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeCircumference2),
                  DURAZID_MEMBER(truncatedCone, truncatedConeDiameter2))
          .partner("dd4").comment(C::TruncatedCone),
      Row("dd4", "Frame4", "d2:", "mm", 7, F::Diameter, diameterAt(0))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeDiameter2),
                  DURAZID_MEMBER(truncatedCone, truncatedConeCircumference2))
          .partner("oo4").comment(C::TruncatedCone),
      Row("o4", "Frame4", "o1:", "mm", 8, F::Circumference, circumferenceAt(1))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeCircumference1),
                  DURAZID_MEMBER(truncatedCone, truncatedConeDiameter1))
          .partner("d4").comment(C::TruncatedCone),
      Row("d4", "Frame4", "d1:", "mm", 7, F::Diameter, diameterAt(1))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeDiameter1),
                  DURAZID_MEMBER(truncatedCone, truncatedConeCircumference1))
          .partner("o4").comment(C::TruncatedCone),
      Row("l4", "Frame4", "l:", "mm", 7, F::Value, singleAt(2))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeLength)).comment(C::TruncatedCone),
      Row("gama4a", "Frame4", "Nagib zgoraj:", "o", 7, F::Value, at(240, 2880))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeTopSlope))
          .comment(C::TruncatedCone).centred(),
      Row("gama4b", "Frame4", "Nagib spodaj:", "o", 7, F::Value, at(1320, 2880))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeBottomSlope))
          .comment(C::TruncatedCone).centred(),
      Row("zasuk4", "Frame4", "Zasuk zgornjega prireza:", "o", 4, F::Value, at(780, 3960, 495))
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeTopCutRotation))
          .comment(C::TruncatedCone).wideCaption(),
      Row("raztegx4", "Frame4", "obsegu:", "mm", 6, F::Stretch, kStretchBox)
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeStretch),
                  DURAZID_MEMBER(truncatedCone, truncatedConeStretchDiameter))
          .partner("dx4").comment(C::TruncatedCone).named("Label4(1)", "Label4(3)"),
      Row("dx4", "Frame4", "premeru:", "mm", 6, F::StretchDiameter, kStretchDiameterBox)
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeStretchDiameter),
                  DURAZID_MEMBER(truncatedCone, truncatedConeStretch))
          .partner("raztegx4").comment(C::TruncatedCone).named("Label4(2)", "Label4(4)"),
      // Truncated cone hole.
      Row("levi44", "Frame44", "x:", "mm", 6, F::Value, kHoleShiftXBox)
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeHoleShiftX)),
      Row("spodnji44", "Frame44", "y:", "mm", 6, F::Value, kHoleShiftYBox)
          .stores(DURAZID_MEMBER(truncatedCone, truncatedConeHoleShiftY)),
      // Branch with reducer: its build reads the boxes, the edits store nothing.
      Row("ooo5", "Frame5", "O:", "mm", 8, F::ShowOnlyDivide, circumferenceAt(0))
          .partner("ddd5").comment(C::BranchReducer),
      Row("ddd5", "Frame5", "D:", "mm", 7, F::ShowOnlyMultiply, diameterAt(0))
          .partner("ooo5").comment(C::BranchReducer),
      Row("oo5", "Frame5", "o2:", "mm", 8, F::ShowOnlyDivide, circumferenceAt(1))
          .partner("dd5").comment(C::BranchReducer),
      Row("dd5", "Frame5", "d2:", "mm", 7, F::ShowOnlyMultiply, diameterAt(1))
          .partner("oo5").comment(C::BranchReducer),
      Row("o5", "Frame5", "o1:", "mm", 8, F::ShowOnlyDivide, circumferenceAt(2))
          .partner("d5").comment(C::BranchReducer),
      Row("d5", "Frame5", "d1:", "mm", 7, F::ShowOnlyMultiply, diameterAt(2))
          .partner("o5").comment(C::BranchReducer),
      Row("l5", "Frame5", "l:", "mm", 7, F::CommentOnly, singleAt(3)).comment(C::BranchReducer),
      Row("gama5", "Frame5", "Nagib:", "o", 7, F::CommentOnly, singleAt(4))
          .comment(C::BranchReducer).centred(),
      Row("raztegx5", "Frame5", "obsegu:", "mm", 6, F::ShowOnlyDivide, kStretchBox)
          .partner("dx5").named("Label5(1)", "Label5(3)"),
      Row("dx5", "Frame5", "premeru:", "mm", 6, F::ShowOnlyMultiply, kStretchDiameterBox)
          .partner("raztegx5").named("Label5(2)", "Label5(4)"),
      // Branch with reducer hole.
      Row("raztegx55", "Frame55", "obsegu", "mm", 6, F::ShowOnlyDivide, kHoleStretchBox)
          .partner("dx55"),
      Row("dx55", "Frame55", "premeru", "mm", 6, F::ShowOnlyMultiply, kHoleStretchDiameterBox)
          .partner("raztegx55"),
      Row("levi55", "Frame55", "x", "mm", 6, F::NoKeyUp, kHoleShiftXBox),
      Row("spodnji55", "Frame55", "y", "mm", 6, F::NoKeyUp, kHoleShiftYBox),
      // Notched cone.
      Row("oo6", "Frame6", "o2:", "mm", 8, F::Circumference, circumferenceAt(0))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeCircumference2),
                  DURAZID_MEMBER(notchedCone, notchedConeDiameter2))
          .partner("dd6").comment(C::NotchedCone),
      Row("dd6", "Frame6", "d2:", "mm", 7, F::Diameter, diameterAt(0))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeDiameter2),
                  DURAZID_MEMBER(notchedCone, notchedConeCircumference2))
          .partner("oo6").comment(C::NotchedCone),
      Row("o6", "Frame6", "o1:", "mm", 8, F::Circumference, circumferenceAt(1))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeCircumference1),
                  DURAZID_MEMBER(notchedCone, notchedConeDiameter1))
          .partner("d6").comment(C::NotchedCone),
      Row("d6", "Frame6", "d1:", "mm", 7, F::Diameter, diameterAt(1))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeDiameter1),
                  DURAZID_MEMBER(notchedCone, notchedConeCircumference1))
          .partner("o6").comment(C::NotchedCone),
      Row("l6", "Frame6", "l:", "mm", 7, F::Value, singleAt(2))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeLength)).comment(C::NotchedCone),
      Row("gama6a", "Frame6", "Nagib a:", "o", 7, F::Value, at(240, 2880))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeSlopeA)).comment(C::NotchedCone).centred(),
      Row("gama6b", "Frame6", "Nagib b:", "o", 7, F::Value, at(1320, 2880))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeSlopeB)).comment(C::NotchedCone).centred(),
      Row("zamik6", "Frame6", "Zamik med nagibom a in nagibom b:", "mm", 7, F::Value, at(720, 3960))
          .stores(DURAZID_MEMBER(notchedCone, notchedConeRidgeOffset))
          .comment(C::NotchedCone).wideCaption(),
      Row("raztegx6", "Frame6", "obsegu:", "mm", 6, F::Stretch, kStretchBox)
          .stores(DURAZID_MEMBER(notchedCone, notchedConeStretch),
                  DURAZID_MEMBER(notchedCone, notchedConeStretchDiameter))
          .partner("dx6").comment(C::NotchedCone).named("Label6(1)", "Label6(3)"),
      Row("dx6", "Frame6", "premeru:", "mm", 6, F::StretchDiameter, kStretchDiameterBox)
          .stores(DURAZID_MEMBER(notchedCone, notchedConeStretchDiameter),
                  DURAZID_MEMBER(notchedCone, notchedConeStretch))
          .partner("raztegx6").comment(C::NotchedCone).named("Label6(2)", "Label6(4)"),
      // Notched cone hole.
      Row("levi66", "Frame66", "x:", "mm", 6, F::Value, kHoleShiftXBox)
          .stores(DURAZID_MEMBER(notchedCone, notchedConeHoleShiftX)).comment(C::NotchedCone),
      Row("spodnji66", "Frame66", "y:", "mm", 6, F::Value, kHoleShiftYBox)
          .stores(DURAZID_MEMBER(notchedCone, notchedConeHoleShiftY)).comment(C::NotchedCone),
  };
}

// kBlue colours the result labels and the Label74 heading, and kGrey colours the separators.
constexpr platform::Rgb kBlue = 0x0000FF;
constexpr platform::Rgb kGrey = 0x808080;
// The font of every text box that addBox creates.
const Font kBoxFont{"MS Sans Serif", 8.25, true};

void label(platform::Form& f, std::string name, std::string container, std::string text, Rect place) {
  f.add(control(std::move(name), ControlKind::Label, std::move(container), std::move(text), place));
}

// Like label but coloured kBlue. These are the labels that the comment procedures write, such as
// komentar, ll1, ll2, p21, p22 and the dr_ tolerances.
void resultLabel(platform::Form& f, std::string name, std::string container, std::string text,
                 Rect place) {
  auto c = control(std::move(name), ControlKind::Label, std::move(container), std::move(text), place);
  c.foreColor = kBlue;
  f.add(c);
}

// The hole panels are 2175 wide: their separators keep clear of the right border.
constexpr int kHoleSeparatorWidth = 1935;

void separator(platform::Form& f, std::string name, std::string container, int top,
               int left = 120, int width = 2055) {
  auto c = control(std::move(name), ControlKind::Shape, std::move(container), "", {left, top, width, 15});
  c.foreColor = kGrey;
  f.add(c);
}

// A top-level panel: its container is the form itself, and it is added hidden. koment, Frame7 and
// Frame60 are added directly instead, without this step.
void frame(platform::Form& f, std::string name, std::string caption, Rect place, bool bold = false) {
  auto c = control(std::move(name), ControlKind::Frame, "", std::move(caption), place);
  c.visible = false;
  c.boldCaption = bold;
  f.add(c);
}

// A check box or option button, unchecked and visible unless told otherwise. pomozne2 and the two
// hole panels' position boxes are the only toggles added hidden.
void toggle(platform::Form& f, std::string name, ControlKind kind, std::string container,
            std::string caption, Rect place, bool checked = false, bool visible = true) {
  auto c = control(std::move(name), kind, std::move(container), std::move(caption), place);
  c.checked = checked;
  c.visible = visible;
  f.add(c);
}

// A box with its caption and its unit label.
void addBox(platform::Form& f, const BoxSpec& b) {
  // b.captionName and b.unit must not be null, since their first character is read. An empty name
  // gives a made-up one, such as caption_ddd1 or unit_ddd1.
  std::string captionName = *b.captionName ? b.captionName : std::string("caption_") + b.name;
  std::string unitName = *b.unitName ? b.unitName : std::string("unit_") + b.name;
  const Rect& p = b.place;
  // Hole panels (Frame11 ...) are narrower than the type panels.
  const int panelWidth = std::string_view(b.panel).size() > 6 ? 2175 : 2295;
  Rect captionRect;
  Align captionAlign = Align::Left;
  switch (b.captionPlace) {
    case CaptionPlace::Above:
      // The caption starts at the box's left edge, 240 higher, at most 1035 wide and always ending
      // 60 short of the panel border. Example: ddd1 at 1260 gets min(1035, 2295 - 60 - 1260) =
      // 975.
      captionRect = {p.left, p.top - 240, std::min(1035, panelWidth - 60 - p.left), 195};
      break;
    case CaptionPlace::WideAbove:
      // Example: nagib3 at top 4560 gets its caption over 4080..4515, across the panel's width.
      captionRect = {120, p.top - 480, 2055, 435};
      captionAlign = Align::Center;
      break;
    case CaptionPlace::LeftOf:
      // The caption runs from 120 to 30 short of the box and 45 lower, so its text lines up with
      // the box's. Example: r_n2 at left 720 gets width 570, ending at 690.
      captionRect = {120, p.top + 45, p.left - 150, 195};
      captionAlign = Align::Right;
      break;
  }
  auto caption = control(captionName, ControlKind::Label, b.panel, b.caption, captionRect);
  caption.align = captionAlign;
  f.add(caption);

  // The text box takes the table name, which is also the name the handlers read it by, e.g.
  // boxValue(f, "gama2").
  auto box = control(b.name, ControlKind::TextBox, b.panel, "", p);
  box.font = kBoxFont;
  box.align = b.align;
  box.maxLength = b.maxLength;
  f.add(box);

  // An empty unit, as for segmenti2, gets no unit label.
  if (*b.unit) {
    // "mm" gets 240 and any other unit 135, starting 45 right of the box. Example: r_n2 ends at
    // 1335, so its mm label spans 1380..1620.
    int width = std::string(b.unit) == "mm" ? 240 : 135;
    label(f, unitName, b.panel, b.unit, {p.left + p.width + 45, p.top + 45, width, 195});
  }
}

// Each name must be a table entry, since the result of findBox is dereferenced. The boxes are
// added in the order given.
void addBoxes(platform::Form& f, std::initializer_list<const char*> names) {
  for (const char* n : names) addBox(f, *findBox(n));
}

// Separator, "Razteg kvorele po" and the stretch pair of a type panel; the five labels
// form the array LabelN(0..4) that the builds enable and disable together.
void stretchRow(platform::Form& f, const std::string& panel, const std::string& array,
                const char* stretch, const char* stretchDiameter) {
  // The separator at 5040 and the label at 5160 sit above the stretch pair's captions, which
  // addBox places at 5400 over the boxes at 5640.
  separator(f, "line_" + panel, panel, 5040);
  label(f, array + "(0)", panel, "Razteg kvorele po", {360, 5160, 1575, 195});
  addBoxes(f, {stretch, stretchDiameter});
}

// Adds the six type options to Frame10 in two columns, left 180 and 1680, with rows 240 apart.
// Frame60 at 1320, 720 holds the Luknja and Zavihki check boxes.
void typeOptions(platform::Form& f) {
  auto option = [&](const char* name, const char* caption, int left, int top) {
    toggle(f, name, ControlKind::OptionButton, "Frame10", caption, {left, top, 1455, 255});
  };
  option("Option1", "Priključek", 180, 240);
  option("Option5", "Priklj.&& reducirka", 180, 480);
  option("Option3", "Reducirka", 180, 720);
  option("Option2", "Koleno", 180, 960);
  option("Option4", "Prirezan stožec", 1680, 240);
  option("Option6", "Zarezan stožec", 1680, 480);
  f.add(control("Frame60", ControlKind::Frame, "Frame10", "", {1320, 720, 1815, 495}));
  toggle(f, "Check2", ControlKind::CheckBox, "Frame60", "Luknja", {120, 180, 855, 255});
  toggle(f, "Check3", ControlKind::CheckBox, "Frame60", "Zavihki", {960, 180, 795, 255});
}

// The comment panel at 4920, 0 has the same rectangle as kHolePanel, so a hole panel takes the
// comment panel's place on screen. komentar, Label74, ll1 and ll2 are the labels the comment
// procedures write.
void commentPanel(platform::Form& f) {
  auto koment = control("koment", ControlKind::Frame, "", "", {4920, 0, 2175, 2415});
  koment.boldCaption = true;
  f.add(koment);
  f.add(control("Frame7", ControlKind::Frame, "koment", "KOMENTAR", {60, 60, 2055, 1260}));
  resultLabel(f, "komentar", "Frame7", "", {120, 240, 1815, 915});
  toggle(f, "pomozne2", ControlKind::CheckBox, "koment", "daljše pomožne črte",
         {120, 1350, 1935, 255}, true, false);
  // Starts with kHeightCaption, the text that showElbowComment writes back into it on each call.
  auto heading =
      control("Label74", ControlKind::Label, "koment", kHeightCaption, {120, 1620, 1935, 390});
  heading.foreColor = kBlue;
  heading.font.bold = true;
  f.add(heading);
  // ll1 and ll2 stack directly under the heading, at 1995 and 2190.
  resultLabel(f, "ll1", "koment", "", {120, 1995, 1935, 195});
  resultLabel(f, "ll2", "koment", "", {120, 2190, 1935, 195});
}

// kTypePanel starts at 7200, right of the comment panel's edge at 7095. It is 6135 high, enough
// for the stretch row at 5640.
const Rect kTypePanel{7200, 0, 2295, 6135};
const Rect kHolePanel{4920, 0, 2175, 2415};

void branchPanels(platform::Form& f) {
  frame(f, "Frame1", "Priključek", kTypePanel);
  // Two circumference and diameter pairs on rows 0 and 1, then l, the offset and the slope on rows
  // 2..4.
  addBoxes(f, {"ooo1", "ddd1", "o1", "d1", "l1", "zamik1", "gama1"});
  stretchRow(f, "Frame1", "Label1", "raztegx1", "dx1");
}

// The hole panels of the two branch types share one layout.
void framedHolePanel(platform::Form& f, const std::string& panel, const char* okvir,
                     const char* position, const char* stretch, const char* stretchDiameter,
                     const char* shiftX, const char* shiftY) {
  // Shared by Frame11 and Frame55. Each gets the Okvir check box, the stretch pair with "oz."
  // between, a separator at 1440, the shift pair, and at the foot the hidden, unchecked check box
  // named by position.
  frame(f, panel, "Dodatne nastavitve", kHolePanel);
  toggle(f, okvir, ControlKind::CheckBox, panel, "Okvir", {240, 240, 1095, 255});
  label(f, "stretchCaption_" + panel, panel, "Razteg kvorele po:", {240, 600, 1695, 195});
  addBoxes(f, {stretch, stretchDiameter});
  label(f, "or_" + panel, panel, "oz.", {1050, 840, 255, 195});
  separator(f, "line_" + panel, panel, 1440, 120, kHoleSeparatorWidth);
  label(f, "shiftCaption_" + panel, panel, "Premik kvorele", {240, 1500, 1695, 195});
  addBoxes(f, {shiftX, shiftY});
  toggle(f, position, ControlKind::CheckBox, panel, "", {240, 1860, 255, 255}, false, false);
}

void elbowPanels(platform::Form& f) {
  frame(f, "Frame2", "Koleno", kTypePanel);
  addBoxes(f, {"o2", "d2", "zasukKolena2", "segmenti2", "gama2"});
  label(f, "segmentCaption", "Frame2", "Vrsta segmenta:", {120, 1740, 1335, 195});
  // robni2 starts checked. showElbowComment takes the segment kind from the stored
  // elbowEdgeSegment.
  toggle(f, "robni2", ControlKind::OptionButton, "Frame2", "robni", {120, 1980, 915, 255}, true);
  toggle(f, "vmesni2", ControlKind::OptionButton, "Frame2", "vmesni", {1080, 1980, 975, 255});
  toggle(f, "zasuk2", ControlKind::CheckBox, "Frame2", "Zasuk 90°", {120, 2280, 1095, 255});
  toggle(f, "izgled2", ControlKind::CheckBox, "Frame2", "Izgled", {1320, 2280, 855, 255});
  separator(f, "line_Frame2_radii", "Frame2", 2640);
  label(f, "Label39", "Frame2", "Izberi eno od spodnjih možnostih!", {120, 2760, 2055, 435});
  // l2 and the three radii stack 360 apart from 3360. Each dr_ label sits on its radius row, 45
  // lower.
  addBox(f, *findBox("l2"));
  addBox(f, *findBox("r_n2"));
  // The tolerances stand clear of the "mm" that ends at 1620.
  resultLabel(f, "dr_n2", "Frame2", "", {1665, 3765, 600, 195});
  addBox(f, *findBox("r_s2"));
  resultLabel(f, "dr_s2", "Frame2", "", {1665, 4125, 600, 195});
  addBox(f, *findBox("r_z2"));
  resultLabel(f, "dr_z2", "Frame2", "", {1665, 4485, 600, 195});
  stretchRow(f, "Frame2", "Label2", "raztegx2", "dx2");

  // Frame22 shows the cut ellipse's axes in p21 and p22, which showElbowComment fills from
  // axisMinor and axisMajor.
  frame(f, "Frame22", "Dodatne nastavitve", kHolePanel);
  label(f, "axesCaption_Frame22", "Frame22", "Premeri elipse:", {240, 240, 1695, 195});
  resultLabel(f, "p21", "Frame22", "p1=", {240, 480, 1695, 195});
  resultLabel(f, "p22", "Frame22", "p2=", {240, 720, 1695, 195});
  separator(f, "line_Frame22", "Frame22", 1440, 120, kHoleSeparatorWidth);
  label(f, "shiftCaption_Frame22", "Frame22", "Premik elipse", {240, 1500, 1695, 195});
  addBoxes(f, {"levi22", "spodnji22"});
}

void reducerPanel(platform::Form& f) {
  frame(f, "Frame3", "Reducirka", kTypePanel);
  addBoxes(f, {"oo3", "dd3", "o3", "d3", "l3"});
  separator(f, "line_Frame3_options", "Frame3", 2460);
  label(f, "optionsCaption", "Frame3", "Opcijske nastavitve", {120, 2520, 2055, 195});
  label(f, "optionsText", "Frame3", "Pri spremembi nagiba plašča stožca se naj spreminja:",
        {120, 2760, 2055, 390});
  // Three option buttons 240 apart, from 3180 to 3660.
  toggle(f, "Option31", ControlKind::OptionButton, "Frame3", "o2 oz. d2", {240, 3180, 1815, 255});
  toggle(f, "Option32", ControlKind::OptionButton, "Frame3", "o1 oz. d1", {240, 3420, 1815, 255});
  // Option33 starts checked, matching reducerSlopeOption's default of 3 in MainState.
  toggle(f, "Option33", ControlKind::OptionButton, "Frame3", "l", {240, 3660, 1815, 255}, true);
  addBox(f, *findBox("nagib3"));
  stretchRow(f, "Frame3", "Label3", "raztegx3", "dx3");
}

void truncatedConePanels(platform::Form& f) {
  frame(f, "Frame4", "Prirezan stožec", kTypePanel);
  addBoxes(f, {"oo4", "dd4", "o4", "d4", "l4", "gama4a", "gama4b", "zasuk4"});
  stretchRow(f, "Frame4", "Label4", "raztegx4", "dx4");

  frame(f, "Frame44", "Dodatne nastavitve", kHolePanel);
  label(f, "axesCaption_Frame44", "Frame44", "Premeri elipse:", {240, 240, 1695, 195});
  // Of the two ellipse options, spodnja44 starts checked.
  toggle(f, "zgornja44", ControlKind::OptionButton, "Frame44", "zgornje", {240, 480, 915, 255});
  toggle(f, "spodnja44", ControlKind::OptionButton, "Frame44", "spodnje", {1200, 480, 915, 255},
         true);
  resultLabel(f, "p41", "Frame44", "p1=", {240, 840, 1695, 195});
  resultLabel(f, "p42", "Frame44", "p2=", {240, 1080, 1695, 195});
  separator(f, "line_Frame44", "Frame44", 1440, 120, kHoleSeparatorWidth);
  label(f, "shiftCaption_Frame44", "Frame44", "Premik elipse", {240, 1500, 1695, 195});
  addBoxes(f, {"levi44", "spodnji44"});
}

void branchReducerPanel(platform::Form& f) {
  frame(f, "Frame5", "Priključek && reducirka", kTypePanel);
  // Three circumference and diameter pairs take rows 0..2, so l5 and gama5 move down to rows 3 and
  // 4.
  addBoxes(f, {"ooo5", "ddd5", "oo5", "dd5", "o5", "d5", "l5", "gama5"});
  stretchRow(f, "Frame5", "Label5", "raztegx5", "dx5");
}

void notchedConePanels(platform::Form& f) {
  frame(f, "Frame6", "Zarezan stožec", kTypePanel);
  addBoxes(f, {"oo6", "dd6", "o6", "d6", "l6", "gama6a", "gama6b", "zamik6"});
  stretchRow(f, "Frame6", "Label6", "raztegx6", "dx6");

  frame(f, "Frame66", "Dodatne nastavitve", kHolePanel);
  // Unlike the ellipse panels, Frame66 shows three hole measures, p61..p63.
  label(f, "axesCaption_Frame66", "Frame66", "Premeri luknje:", {240, 240, 1695, 195});
  resultLabel(f, "p61", "Frame66", "navpični=", {240, 480, 1695, 195});
  resultLabel(f, "p62", "Frame66", "vodoravni=", {240, 720, 1695, 195});
  resultLabel(f, "p63", "Frame66", "zarezni=", {240, 960, 1695, 195});
  separator(f, "line_Frame66", "Frame66", 1440, 120, kHoleSeparatorWidth);
  label(f, "shiftCaption_Frame66", "Frame66", "Premik luknje", {240, 1500, 1695, 195});
  addBoxes(f, {"levi66", "spodnji66"});
}

}  // namespace

#undef DURAZID_MEMBER

// Built on the first call and kept for the program's lifetime. The table never changes after that,
// so pointers returned by findBox stay valid.
const std::vector<BoxSpec>& panelBoxes() {
  static const std::vector<BoxSpec> table = buildTable();
  return table;
}

// A linear search in table order. The first entry with that name wins, and an unknown name gives
// nullptr.
const BoxSpec* findBox(std::string_view name) {
  for (const BoxSpec& b : panelBoxes())
    if (name == b.name) return &b;
  return nullptr;
}

// Runs the type options, then the comment panel, then each type panel followed by its hole panel.
// The reducer is the exception and has no hole panel.
void addPanelControls(platform::Form& f) {
  typeOptions(f);
  commentPanel(f);
  branchPanels(f);
  // Check11 becomes the Okvir box and Check12 the hidden position box of Frame11.
  framedHolePanel(f, "Frame11", "Check11", "Check12", "raztegx11", "dx11", "levi11", "spodnji11");
  elbowPanels(f);
  reducerPanel(f);
  truncatedConePanels(f);
  branchReducerPanel(f);
  // Check51 and Check52 play the same two roles in Frame55.
  framedHolePanel(f, "Frame55", "Check51", "Check52", "raztegx55", "dx55", "levi55", "spodnji55");
  notchedConePanels(f);
}

}  // namespace durazid
