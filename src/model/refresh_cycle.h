#pragma once
// Calls that go up to the main window: the busy state, the refresh and the recompute.
// The main window implements it and hands it to panels, dialogs and the preview.

namespace durazid {

class RefreshCycle {
 public:
  virtual ~RefreshCycle() = default;
  virtual void beginBusy() = 0;
  virtual void endBusy() = 0;
  virtual void refreshPicture() = 0;
  virtual void recomputePattern() = 0;
};

}  // namespace durazid
