// One full refresh: a development, the sheet layout and the preview's display list, as
// "Osveži sliko" runs them, for the default branch, for a large one that spreads over
// many sheets and for the default notched cone.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "geometry/branch.h"
#include "geometry/notched_cone.h"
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
  NotchedConeInput cone;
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

  // The notched cone of the settings' defaults: o1 = 200, o2 = 300, l = 100, a = 30, b = −30.
  void useNotchedCone() {
    type = PatternType::NotchedCone;
    NotchedConeParameters& p = cone.parameters;
    p.notchedConeCircumference1 = 200;
    p.notchedConeCircumference2 = 300;
    p.notchedConeLength = 100;
    p.notchedConeSlopeA = 30;
    p.notchedConeSlopeB = -30;
    cone.tabInnerSetting = 10;
  }

  bool run() {
    picture.clear();
    scratch = shown;
    if (type == PatternType::NotchedCone) {
      const NotchedConeResult r = buildNotchedCone(cone, scratch);
      benchmark::DoNotOptimize(r);
    } else {
      const BranchResult r = buildBranch(input, scratch);
      benchmark::DoNotOptimize(r);
    }
    if (scratch.allFinite()) shown = scratch;
    PreviewContext ctx{shown,    layout,  extent,  dataBox, colors, flags,    settings,
                       printer,  picture, *form,   cycle,   messages, PreviewFacts{type}};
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
void BM_RefreshDefaultNotchedCone(benchmark::State& state) {
  Refresh r(300, 300, 150);
  r.useNotchedCone();
  measure(state, r);
}

BENCHMARK(BM_RefreshDefaultBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshLargeBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshDefaultNotchedCone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace durazid

BENCHMARK_MAIN();
