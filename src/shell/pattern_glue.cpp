#include "shell/pattern_glue.h"

#include <array>

namespace durazid {

namespace {

constexpr std::array kGlue = {
    PatternGlue{PatternType::Branch, buildBranchPattern},
    PatternGlue{PatternType::Elbow, buildNothing},
    PatternGlue{PatternType::Reducer, buildNothing},
    PatternGlue{PatternType::TruncatedCone, buildNothing},
    PatternGlue{PatternType::BranchReducer, buildBranchReducerPattern},
    PatternGlue{PatternType::NotchedCone, buildNothing},
};

}  // namespace

BuildGlue glueOf(PatternType type) {
  for (const PatternGlue& g : kGlue)
    if (g.type == type) return g.build;
  return nullptr;
}

bool buildNothing(BuildContext& ctx) {
  ctx.state.outline = PatternOutline{};
  for (const char* name : {"komentar", "Label74", "ll1", "ll2"}) ctx.form.setText(name, "");
  return true;
}

}  // namespace durazid
