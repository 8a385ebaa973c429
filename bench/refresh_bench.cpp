// One full refresh: the development, the sheet layout and the preview's display list, as
// "Osveži sliko" runs them, for the default branch, a large one that spreads over many
// sheets, and the default branch with reducer as its pattern and its hole.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/branch.h"
#include "geometry/branch_reducer.h"
#include "model/numbers.h"
#include "model/parameters.h"
#include "model/refresh_cycle.h"
#include "output/preview.h"
#include "platform/form.h"
#include "platform/picture_box.h"
#include "platform/services.h"
#include "support/recording_printer.h"

namespace durazid {
namespace {

class QuietRefresh : public RefreshCycle {
 public:
  void beginBusy() override {}
  void endBusy() override {}
  void refreshPicture() override {}
  void recomputePattern() override {}
};

class QuietMessages : public platform::MessageBox {
 public:
  void show(const std::string&, const std::string&) override {}
};

std::unique_ptr<platform::Form> previewForm() {
  using platform::ControlKind;
  auto f = std::make_unique<platform::Form>("durazid", "Durazid", 9645, 6585);
  auto add = [&](const char* name, ControlKind kind, const char* container) {
    platform::ControlSpec s;
    s.name = name;
    s.kind = kind;
    s.container = container;
    s.userScalePlace = std::string(name) == "Shape1" || std::string(name) == "Label16";
    f->add(s);
  };
  add("pomoc", ControlKind::CommandButton, "");
  add("Picture1", ControlKind::PictureBox, "");
  add("Label48", ControlKind::Label, "Picture1");
  add("Label47", ControlKind::Label, "Picture1");
  add("Shape1", ControlKind::Shape, "Picture1");
  add("Label16", ControlKind::Label, "Picture1");
  return f;
}

struct Refresh {
  PatternType type = PatternType::Branch;
  BranchInput input;
  BranchReducerInput reducerInput;
  PatternOutline shown, scratch;
  SheetLayout layout;
  LayoutExtent extent;
  DataBoxPosition dataBox;
  ViewColors colors;
  RefreshFlags flags;
  ProgramSettings settings;
  test::RecordingPrinter printer;  // A4, whole page printable
  platform::PictureBox picture{7035, 3600};
  std::unique_ptr<platform::Form> form = previewForm();
  QuietRefresh cycle;
  QuietMessages messages;

  // The settings' defaults: landscape, margins of 0.5 mm, no tabs.
  explicit Refresh(double mainCircumference, double branchCircumference, double length) {
    setDecimalMark(',');
    BranchParameters& p = input.parameters;
    p.branchMainCircumference = mainCircumference;
    p.branchCircumference = branchCircumference;
    p.branchLength = length;
    p.branchSlope = 45;
    input.tabInnerSetting = 10;
    settings.print.marginLeft = settings.print.marginRight = settings.print.marginTop = 28.35;
    settings.print.marginBottom = 28.35f;
    layout.pageOrientation = 0;
    flags.resetLayoutView = 1;
  }

  bool run() {
    picture.clear();
    scratch = shown;
    if (type == PatternType::BranchReducer) {
      const BranchReducerResult r = buildBranchReducer(reducerInput, scratch);
      benchmark::DoNotOptimize(r);
    } else {
      const BranchResult r = buildBranch(input, scratch);
      benchmark::DoNotOptimize(r);
    }
    if (scratch.allFinite()) shown = scratch;
    PreviewContext ctx{shown,    layout,  extent,  dataBox, colors, flags,    settings,
                       printer,  picture, *form,   cycle,   messages, PreviewFacts{type, reducerInput.options.hole}};
    return drawPreview(ctx) == PreviewResult::Drawn;
  }
};

void refresh(benchmark::State& state, double mainCircumference, double branchCircumference,
             double length) {
  Refresh r(mainCircumference, branchCircumference, length);
  if (!r.run()) {
    state.SkipWithError("the drawing was refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(r.run());
  state.counters["sheets"] = sheetCount(r.layout);
  state.counters["items"] = static_cast<double>(r.picture.items().size());
}

void BM_RefreshDefaultBranch(benchmark::State& state) { refresh(state, 300, 300, 150); }
void BM_RefreshLargeBranch(benchmark::State& state) { refresh(state, 3000, 3000, 3000); }

// The branch with reducer's default boxes, as its pattern and as its hole in a frame.
void refreshBranchReducer(benchmark::State& state, bool hole) {
  Refresh r(0, 0, 0);
  r.type = PatternType::BranchReducer;
  r.reducerInput.boxes = {"300", "250", "200", "150", "30", "0", "0", "0", "0"};
  r.reducerInput.options.hole = hole;
  r.reducerInput.options.frame = hole;
  r.reducerInput.options.centreInFrame = hole;
  if (!r.run()) {
    state.SkipWithError("the drawing was refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(r.run());
  state.counters["sheets"] = sheetCount(r.layout);
}
void BM_RefreshBranchReducer(benchmark::State& state) { refreshBranchReducer(state, false); }
void BM_RefreshBranchReducerHole(benchmark::State& state) { refreshBranchReducer(state, true); }

BENCHMARK(BM_RefreshDefaultBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshLargeBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshBranchReducer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshBranchReducerHole)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace durazid

BENCHMARK_MAIN();
