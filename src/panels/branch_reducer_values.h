#pragma once
// The branch with reducer's derived values: the inclination of the reducer's mantle and
// the heights of its flat pattern at the seam and in the middle, shown while the user
// types. They are read from the diameter boxes as shown, and the slope as typed: the
// build clamps it only at the next refresh.

#include <string>

#include "model/parameters.h"
#include "panels/main_state.h"
#include "platform/form.h"

namespace durazid {

struct BranchReducerComment {
  // O = π·D, o2 = π·d2, o1 = π·d1, l and γ as this comment takes them; the other four
  // working values as they were.
  BranchReducerParameters parameters;
  std::string comment;     // komentar
  std::string seamText;    // ll1: "l1= <h> mm", the seam's height (the middle's when turned)
  std::string middleText;  // ll2
  bool heightsFound = false;  // false: the slope leaves no finite height; the bare labels show
  double seamHeight = 0;      // mm, at the seam (edge index 20) for the slope as typed
  double middleHeight = 0;    // mm, in the middle (index 200)
};

// From the diameters D, d2, d1, the length and the slope as read from their boxes. D of 0
// or less counts as 0, d2 of 0 or less as 0.01, d1 below 0 as 0; equal ends are parted
// by 0.01 mm; a length of R or less becomes R + 0.01 and one above 5000 becomes 5000.
// "zasuk 0°/180°" swaps the two heights' places.
BranchReducerComment branchReducerComment(const BranchReducerParameters& current, double D,
                                          double d2, double d1, double length, double slope,
                                          bool turned, double pi);

// The glue: reads ddd5, dd5, d5, l5, gama5 and zasuk, stores the five working values and
// writes komentar, Label74, ll1 and ll2.
void showBranchReducerComment(platform::Form& durazid, MainState& state);

}  // namespace durazid
