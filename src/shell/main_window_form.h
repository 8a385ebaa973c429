#pragma once
#include "platform/form.h"

namespace durazid {

inline constexpr int kMainWindowWidth = 9645;
inline constexpr int kMainWindowHeight = 6585;

// The main window's own controls (frame, commands, preview and its overlays). The
// parameter panels and the type options are added by the panels.
void addShellControls(platform::Form& durazid);

}  // namespace durazid
