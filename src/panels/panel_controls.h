#pragma once
// The parameter panels of the main window: the table of the numeric boxes (what each
// stores, which box it links to, which comment it runs) and the controls built from it.

#include <string_view>
#include <vector>

#include "panels/main_state.h"
#include "platform/form.h"

namespace durazid {

// What a user edit in a box does once the box has been read.
enum class BoxFamily {
  Circumference,     // stores it and its diameter; the partner shows the diameter
  Diameter,          // stores it and its circumference; the partner shows the circumference
  Stretch,           // stores it (and its diameter value); the partner shows it / pi
  StretchDiameter,   // stores it (if the type keeps it) and the stretch; partner shows pi * it
  Value,             // stores it
  ShowOnlyDivide,    // stores nothing; the partner shows it / pi
  ShowOnlyMultiply,  // stores nothing; the partner shows pi * it
  CommentOnly,       // the comment procedure reads the box itself
  Solver,            // the elbow's and the reducer's solvers
  NoKeyUp,           // read only by the build
};

// The derived values a box refreshes after its edit.
enum class CommentProcedure { None, Branch, Elbow, Reducer, TruncatedCone, BranchReducer, NotchedCone };

// A double or float member of MainState, reached through two plain functions.
struct MemberRef {
  void (*set)(MainState&, double) = nullptr;
  double (*get)(const MainState&) = nullptr;
  explicit operator bool() const { return set != nullptr; }
};

enum class CaptionPlace { Above, LeftOf, WideAbove };

struct BoxSpec {
  const char* name = "";
  const char* panel = "";
  const char* caption = "";
  const char* unit = "";  // "mm", "o" (degrees) or none
  int maxLength = 0;      // typing limit; 0 = none
  BoxFamily family = BoxFamily::Value;
  MemberRef primary;      // the member the box's value goes to
  MemberRef secondary;    // the linked member (the diameter of a circumference, ...)
  const char* partner = "";
  CommentProcedure comment = CommentProcedure::None;
  platform::Rect place;
  platform::Align align = platform::Align::Right;
  bool roundedToTenth = false;  // stored as the one-decimal display rounds it
  CaptionPlace captionPlace = CaptionPlace::Above;
  const char* captionName = "";  // "" gives "caption_<box>"
  const char* unitName = "";     // "" gives "unit_<box>"
};

// All numeric boxes of the six type panels and the five hole panels, in tab order.
const std::vector<BoxSpec>& panelBoxes();
const BoxSpec* findBox(std::string_view name);

// Adds the controls inside Frame10 (type options, Frame60 with "Luknja" and "Zavihki"),
// the comment panel koment, the six type panels Frame1..Frame6 and the five hole panels.
// The shell's rows (Frame10 itself among them) must be on the form already.
void addPanelControls(platform::Form& durazid);

}  // namespace durazid
