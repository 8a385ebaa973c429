#pragma once
// The derived values that the comment panel shows for the branch and the two cones.

#include <string>

#include "panels/main_state.h"
#include "platform/form.h"

namespace durazid {

// The largest offset of the branch towards the edge of the main pipe, |D - d| / 2.
std::string branchCommentText(double mainCircumference, double branchCircumference, double pi);

// The slope of a cone's side from the horizontal and from the axis. Clamps the top
// diameter d2 to above 0 and the bottom diameter d1 to 0 or more in place and
// recomputes both circumferences from them. A cone of no length and equal diameters
// counts as a cylinder.
std::string coneSlopeCommentText(double& d1, double& d2, double& o1, double& o2, double length,
                                 double pi);

// Write the comment label `komentar` of the main window.
void showBranchComment(platform::Form& durazid, const MainState& state);
void showTruncatedConeComment(platform::Form& durazid, MainState& state);
void showNotchedConeComment(platform::Form& durazid, MainState& state);

}  // namespace durazid
