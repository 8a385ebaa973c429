#pragma once
// The reducer's derived values: the mantle slope and slant length that the comment panel
// shows, and the slope solver behind `nagib3`, which changes one dimension to fit a typed
// slope.

#include <string>
#include <vector>

#include "model/parameters.h"
#include "panels/main_state.h"
#include "platform/form.h"

namespace durazid {

// What follows a typed slope; numbered as the settings file stores the choice.
enum class ReducerSlopeMode {
  TopEnd = 1,     // Option31 "o2 oz. d2"
  BottomEnd = 2,  // Option32 "o1 oz. d1"
  Length = 3,     // Option33 "l"
};

// Option31, Option32, else the length (as the settings file reads any other choice).
ReducerSlopeMode reducerSlopeModeOf(const platform::Form& durazid);

struct ReducerComment {
  ReducerParameters reducer;  // the ends clamped, o = pi * d, the length read, the slope
  double slant = 0;           // mm, the slant length of the frustum
  std::string comment;        // komentar
  std::string slopeText;      // nagib3
  std::string heightText;     // ll1
};

// The slope from the two diameters and the length (the text of `l3`, read, not clamped).
// A bottom diameter below 0 and a top one of 0 or less count as 0; equal ends are
// parted by 0.01 mm. The slope is signed: positive when the cone narrows towards d2.
ReducerComment reducerComment(const ReducerParameters& reducer, double length, double pi);

// A number the solver writes into a box, shown with one decimal.
struct ReducerBoxValue {
  const char* box;
  double value;
};

struct ReducerSlopeSolution {
  ReducerParameters reducer;
  std::vector<ReducerBoxValue> writes;  // in the order they are written
  std::string comment;                  // komentar; empty when it is left as it is
};

// Keeps the typed slope (held to +-89.99 degrees) and fits the end or the length that
// `mode` names. The two ends are fitted over the length held to 1..5000 mm, the
// development's own range; a slope that would close an end takes the limit slope of that
// end, and the closed end gets 0.001 mm. The length is fitted without a clamp; a slope of
// 0 on a cone with unequal ends asks for the longest length, 5000 mm. A fit that would
// give a non-finite number changes nothing.
ReducerSlopeSolution solveReducerSlope(const ReducerParameters& reducer, ReducerSlopeMode mode,
                                       double typedSlope, double pi);

// "Nagib plašča stožca = ..." of the comment and "Nagib stranice stožca = ..." of the solver.
std::string reducerMantleSlopeText(double slope);
std::string reducerSideSlopeText(double slope);

// The glue on the main window: reads the boxes, stores, writes the boxes and captions.
void showReducerComment(platform::Form& durazid, MainState& state);
void solveReducerSlopeFromBox(platform::Form& durazid, MainState& state);

}  // namespace durazid
