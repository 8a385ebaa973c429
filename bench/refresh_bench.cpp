// One full refresh: the development, the sheet layout and the preview's display list, as
// "Osveži sliko" runs them, for the default branch, for a large one that spreads over
// many sheets, and for the default truncated cone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/branch.h"
#include "geometry/truncated_cone.h"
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
  BranchInput input;
  TruncatedConeInput cone;
  bool isCone = false;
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

  // The settings' default truncated cone: o1 = 200, o2 = 300, l = 100, top cut 45°.
  Refresh() : Refresh(0, 0, 0) {
    isCone = true;
    TruncatedConeParameters& p = cone.parameters;
    p.truncatedConeCircumference1 = 200;
    p.truncatedConeCircumference2 = 300;
    p.truncatedConeDiameter1 = 200 / cone.pi;
    p.truncatedConeDiameter2 = 300 / cone.pi;
    p.truncatedConeLength = 100;
    p.truncatedConeTopSlope = 45;
    cone.tabInnerSetting = 10;
  }

  bool run() {
    picture.clear();
    scratch = shown;
    if (isCone) {
      const TruncatedConeResult r = buildTruncatedCone(cone, scratch);
      benchmark::DoNotOptimize(r);
    } else {
      const BranchResult r = buildBranch(input, scratch);
      benchmark::DoNotOptimize(r);
    }
    if (scratch.allFinite()) shown = scratch;
    PreviewFacts facts{isCone ? PatternType::TruncatedCone : PatternType::Branch};
    PreviewContext ctx{shown,    layout,  extent,  dataBox, colors, flags,    settings,
                       printer,  picture, *form,   cycle,   messages, facts};
    return drawPreview(ctx) == PreviewResult::Drawn;
  }
};

void measure(benchmark::State& state, Refresh& r) {
  if (!r.run()) {
    state.SkipWithError("the drawing was refused");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(r.run());
  state.counters["sheets"] = sheetCount(r.layout);
  state.counters["items"] = static_cast<double>(r.picture.items().size());
}

void refresh(benchmark::State& state, double mainCircumference, double branchCircumference,
             double length) {
  Refresh r(mainCircumference, branchCircumference, length);
  measure(state, r);
}

void BM_RefreshDefaultBranch(benchmark::State& state) { refresh(state, 300, 300, 150); }
void BM_RefreshLargeBranch(benchmark::State& state) { refresh(state, 3000, 3000, 3000); }
void BM_RefreshDefaultTruncatedCone(benchmark::State& state) {
  Refresh r;
  measure(state, r);
}

BENCHMARK(BM_RefreshDefaultBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshLargeBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshDefaultTruncatedCone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace durazid

BENCHMARK_MAIN();
