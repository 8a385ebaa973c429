// One full refresh: a development, the sheet layout and the preview's display list, as
// "Osveži sliko" runs them, for each pattern type, with a floor to read them against.

#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <memory>

#include "geometry/branch.h"
#include "geometry/branch_reducer.h"
#include "geometry/elbow.h"
#include "geometry/notched_cone.h"
#include "geometry/reducer.h"
#include "geometry/truncated_cone.h"
#include "output/sheet_layout.h"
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

// Every callback drawPreview makes into the cycle does nothing, so a timed refresh never sets busy
// state, repaints or starts another recompute.
class QuietRefresh : public RefreshCycle {
 public:
  void beginBusy() override {}
  void endBusy() override {}
  void refreshPicture() override {}
  void recomputePattern() override {}
};

// Swallows every message, so a warning from the preview never stops the bench on a dialog.
class QuietMessages : public platform::MessageBox {
 public:
  void show(const std::string&, const std::string&) override {}
};

// A form with just the controls the preview is given: a button, the picture box Picture1 and four
// controls placed inside it.
std::unique_ptr<platform::Form> previewForm() {
  using platform::ControlKind;
  auto f = std::make_unique<platform::Form>("durazid", "Durazid", 9645, 6585);
  // An empty container places the control on the form itself.
  auto add = [&](const char* name, ControlKind kind, const char* container) {
    platform::ControlSpec s;
    s.name = name;
    s.kind = kind;
    s.container = container;
    // Only Shape1 and Label16 get userScalePlace.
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

// Tabs of 10 mm on every edge and in the hole, as "Zavihki" turns them on.
template <class Input>
void tabsOn(Input& in, bool on) {
  // With tabs off the input keeps its own tab fields, so the plain builds run on the inputs'
  // defaults.
  if (!on) return;
  in.tabs = TabWidths{10, 10, 10, 10.0f};
  // The requires-checks let one template serve every input type: fields a type lacks are skipped
  // at compile time.
  if constexpr (requires { in.tabInnerSetting; }) in.tabInnerSetting = 10;
  if constexpr (requires { in.options.tabs; }) in.options.tabs = true;
}

// One development into a scratch outline; false when nothing finite came out.
using Build = std::function<void(PatternOutline& scratch)>;

// Holds all state of one preview refresh and keeps it between runs, so each run starts from the
// previous shown outline, layout and flags, as a repeated refresh in the program does.
struct Refresh {
  Build build;
  PatternType type = PatternType::Branch;
  // The preview draws shown; each build writes into scratch, which replaces shown only when it is
  // all finite.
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
  ElbowSideView sideView;
  int sideViewSegments = 0;  // > 0: the elbow's side view is drawn under the sheets
  // Passed to the preview; only branchReducerRefresh sets it.
  bool holeMode = false;

  // The settings' defaults: landscape, margins of 0.5 mm, no tabs.
  Refresh(PatternType t, Build b) : build(std::move(b)), type(t) {
    // Set before the first run, since the builds and the preview run after it.
    setDecimalMark(',');
    settings.print.marginLeft = settings.print.marginRight = settings.print.marginTop = 28.35;
    settings.print.marginBottom = 28.35f;
    layout.pageOrientation = 0;
    // Asks the first drawPreview to reset the layout view.
    flags.resetLayoutView = 1;
  }

  // Clears the display list, builds from a copy of shown, adopts the result only when finite and
  // draws; true only when drawPreview reports Drawn.
  bool run() {
    picture.clear();
    // The copy matters: the branch build never writes lineMark1 and lineMark2, so they must come
    // from the shown outline.
    scratch = shown;
    build(scratch);
    // A non-finite build leaves shown as it was, and the previous outline is drawn again.
    if (scratch.allFinite()) shown = scratch;
    PreviewContext ctx{shown,   layout,  extent, dataBox, colors,   flags,
                       settings, printer, picture, *form,  cycle,    messages,
                       PreviewFacts{type, holeMode}};
    // Only the elbow refreshes set sideViewSegments, and their build fills sideView before this
    // point.
    if (sideViewSegments > 0) {
      ctx.sideView = &sideView;
      ctx.elbowSegmentCount = sideViewSegments;
    }
    return drawPreview(ctx) == PreviewResult::Drawn;
  }
};

// One untimed run first: a refused drawing skips the benchmark, and the layout and shown outline
// are settled before timing starts.
void runRefresh(benchmark::State& state, Refresh& r) {
  if (!r.run()) {
    state.SkipWithError("the drawing was refused");
    return;
  }
  // DoNotOptimize on the result keeps each run from being dropped.
  for (auto _ : state) benchmark::DoNotOptimize(r.run());
  // Both counters come from the last timed run.
  state.counters["sheets"] = sheetCount(r.layout);
  state.counters["items"] = static_cast<double>(r.picture.items().size());
}

std::unique_ptr<Refresh> branchRefresh(double mainCircumference, double branchCircumference,
                                       double length, bool tabs = false) {
  // The shared input is captured by the build, so it outlives this function; buildBranch takes it
  // as const and clamps a copy, so every run builds from the same values.
  auto input = std::make_shared<BranchInput>();
  BranchParameters& p = input->parameters;
  p.branchMainCircumference = mainCircumference;
  p.branchCircumference = branchCircumference;
  p.branchLength = length;
  p.branchSlope = 45;
  // Set whether or not tabs are on, so only tabsOn varies between the plain and tab runs.
  input->tabInnerSetting = 10;
  tabsOn(*input, tabs);
  return std::make_unique<Refresh>(PatternType::Branch, [input](PatternOutline& o) {
    // The result is discarded: no write-backs and no raised length go back into the input.
    benchmark::DoNotOptimize(buildBranch(*input, o));
  });
}

void BM_RefreshDefaultBranch(benchmark::State& state) {
  runRefresh(state, *branchRefresh(300, 300, 150));
}
void BM_RefreshLargeBranch(benchmark::State& state) {
  runRefresh(state, *branchRefresh(3000, 3000, 3000));
}

// The elbow with "Izgled" and "daljše pomožne črte" on: the side view under the sheets
// and the long lines, which measure the sheet grid once more inside the development.
std::unique_ptr<Refresh> elbowRefresh(int segments, bool tabs = false) {
  // Made before its build, because the build and gridHeight need the Refresh's address.
  auto r = std::make_unique<Refresh>(PatternType::Elbow, nullptr);
  auto input = std::make_shared<ElbowInput>();
  ElbowParameters& p = input->parameters;
  p.elbowCircumference = 500;
  p.elbowSegmentLength = 100;
  p.elbowTurnAngle = 90;
  p.elbowSegmentCount = segments;
  p.elbowEdgeSegment = 1;
  input->options.longLines = true;
  input->tabInnerSetting = 10;
  tabsOn(*input, tabs);
  // A raw pointer into the heap Refresh; the lambdas holding it stay valid as long as the returned
  // unique_ptr keeps the Refresh in place.
  Refresh* self = r.get();
  // Measures the grid with the Refresh's own layout, print settings and printer, the same ones the
  // preview lays the sheets out with.
  input->gridHeight = [self](const PatternOutline& o) {
    return sheetGridHeight(o, self->layout, self->settings.print, self->printer, {false, false});
  };
  // Copies the side view out of each build's result, where run hands it to the preview.
  r->build = [input, self](PatternOutline& o) {
    const ElbowResult result = buildElbow(*input, o);
    self->sideView = result.sideView;
  };
  // Turns the side view on, with as many segments as the development.
  r->sideViewSegments = segments;
  return r;
}

void BM_RefreshDefaultElbow(benchmark::State& state) { runRefresh(state, *elbowRefresh(3)); }
void BM_RefreshElbow25Segments(benchmark::State& state) { runRefresh(state, *elbowRefresh(25)); }

// The floor of an elbow refresh: the same number of line segments appended to a cleared
// display list, and nothing else. Each refresh above reads as a ratio to this.
void BM_FloorAppendSegments(benchmark::State& state) {
  // Built only to learn how many items the matching elbow refresh puts in its display list.
  std::unique_ptr<Refresh> r = elbowRefresh(static_cast<int>(state.range(0)));
  if (!r->run()) {
    state.SkipWithError("the drawing was refused");
    return;
  }
  const std::size_t items = r->picture.items().size();
  // A separate picture box of the same size, so r's display list is not touched.
  platform::PictureBox picture{7035, 3600};
  for (auto _ : state) {
    picture.clear();
    // One short vertical line per item, one unit apart.
    for (std::size_t i = 0; i < items; ++i)
      picture.line(static_cast<float>(i), 0.0f, static_cast<float>(i), 100.0f, 9);
    // Keeps the appended items from being optimised away.
    benchmark::DoNotOptimize(picture.items().data());
  }
  state.counters["items"] = static_cast<double>(items);
}

std::unique_ptr<Refresh> reducerRefresh(bool tabs = false) {
  auto input = std::make_shared<ReducerInput>();
  ReducerParameters& p = input->parameters;
  p.reducerCircumference1 = 300;
  p.reducerCircumference2 = 600;
  // The diameters come from the same pi the input carries, so they agree with the circumferences.
  p.reducerDiameter1 = 300 / input->pi;
  p.reducerDiameter2 = 600 / input->pi;
  p.reducerLength = 200;
  input->stretchText = "0";
  tabsOn(*input, tabs);
  return std::make_unique<Refresh>(PatternType::Reducer, [input](PatternOutline& o) {
    benchmark::DoNotOptimize(buildReducer(*input, o));
  });
}

void BM_RefreshDefaultReducer(benchmark::State& state) { runRefresh(state, *reducerRefresh()); }

// The settings' default truncated cone: o1 = 200, o2 = 300, l = 100, top cut 45°.
std::unique_ptr<Refresh> truncatedConeRefresh(bool tabs = false) {
  auto input = std::make_shared<TruncatedConeInput>();
  TruncatedConeParameters& p = input->parameters;
  p.truncatedConeCircumference1 = 200;
  p.truncatedConeCircumference2 = 300;
  // As for the reducer, the diameters follow from the circumferences and the input's pi.
  p.truncatedConeDiameter1 = 200 / input->pi;
  p.truncatedConeDiameter2 = 300 / input->pi;
  p.truncatedConeLength = 100;
  p.truncatedConeTopSlope = 45;
  input->tabInnerSetting = 10;
  tabsOn(*input, tabs);
  return std::make_unique<Refresh>(PatternType::TruncatedCone, [input](PatternOutline& o) {
    benchmark::DoNotOptimize(buildTruncatedCone(*input, o));
  });
}

void BM_RefreshDefaultTruncatedCone(benchmark::State& state) {
  runRefresh(state, *truncatedConeRefresh());
}

// The notched cone of the settings' defaults: o1 = 200, o2 = 300, l = 100, a = 30, b = −30.
std::unique_ptr<Refresh> notchedConeRefresh(bool tabs = false) {
  // Only circumferences, length and slopes are set, no diameters.
  auto input = std::make_shared<NotchedConeInput>();
  NotchedConeParameters& p = input->parameters;
  p.notchedConeCircumference1 = 200;
  p.notchedConeCircumference2 = 300;
  p.notchedConeLength = 100;
  p.notchedConeSlopeA = 30;
  p.notchedConeSlopeB = -30;
  input->tabInnerSetting = 10;
  tabsOn(*input, tabs);
  return std::make_unique<Refresh>(PatternType::NotchedCone, [input](PatternOutline& o) {
    benchmark::DoNotOptimize(buildNotchedCone(*input, o));
  });
}

void BM_RefreshDefaultNotchedCone(benchmark::State& state) {
  runRefresh(state, *notchedConeRefresh());
}

// The branch with reducer's default boxes, as its pattern and as its hole in a frame.
std::unique_ptr<Refresh> branchReducerRefresh(bool hole, bool tabs = false) {
  auto input = std::make_shared<BranchReducerInput>();
  // The parameters go in as box texts, in the order of the panel's boxes.
  input->boxes = {"300", "250", "200", "150", "30", "0", "0", "0", "0"};
  // Frame and centring follow the hole flag, so the hole run is always framed and centred.
  input->options.hole = hole;
  input->options.frame = hole;
  input->options.centreInFrame = hole;
  tabsOn(*input, tabs);
  auto r = std::make_unique<Refresh>(PatternType::BranchReducer, [input](PatternOutline& o) {
    benchmark::DoNotOptimize(buildBranchReducer(*input, o));
  });
  r->holeMode = hole;
  return r;
}

void BM_RefreshBranchReducer(benchmark::State& state) {
  runRefresh(state, *branchReducerRefresh(false));
}
void BM_RefreshBranchReducerHole(benchmark::State& state) {
  runRefresh(state, *branchReducerRefresh(true));
}

// The same refreshes with tabs on, where the tab lines are settled.
void BM_RefreshBranchWithTabs(benchmark::State& state) {
  runRefresh(state, *branchRefresh(300, 300, 150, true));
}
void BM_RefreshElbowWithTabs(benchmark::State& state) { runRefresh(state, *elbowRefresh(3, true)); }
void BM_RefreshReducerWithTabs(benchmark::State& state) { runRefresh(state, *reducerRefresh(true)); }
void BM_RefreshTruncatedConeWithTabs(benchmark::State& state) {
  runRefresh(state, *truncatedConeRefresh(true));
}
void BM_RefreshNotchedConeWithTabs(benchmark::State& state) {
  runRefresh(state, *notchedConeRefresh(true));
}
void BM_RefreshBranchReducerWithTabs(benchmark::State& state) {
  runRefresh(state, *branchReducerRefresh(false, true));
}
void BM_RefreshBranchReducerHoleWithTabs(benchmark::State& state) {
  runRefresh(state, *branchReducerRefresh(true, true));
}

BENCHMARK(BM_RefreshDefaultBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshLargeBranch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshDefaultElbow)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshElbow25Segments)->Unit(benchmark::kMicrosecond);
// The arguments 3 and 25 match the segment counts of the two elbow refreshes, so each has its
// floor.
BENCHMARK(BM_FloorAppendSegments)->Arg(3)->Arg(25)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshDefaultReducer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshDefaultTruncatedCone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshDefaultNotchedCone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshBranchReducer)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshBranchReducerHole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshBranchWithTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshElbowWithTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshReducerWithTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshTruncatedConeWithTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshNotchedConeWithTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshBranchReducerWithTabs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RefreshBranchReducerHoleWithTabs)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace durazid

BENCHMARK_MAIN();
