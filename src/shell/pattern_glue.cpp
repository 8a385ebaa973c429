/*
 * Holds the helpers every per-type glue shares and the table that pairs each of six pattern types
 * with its build function, which glueOf searches in order.
 */
#include "shell/pattern_glue.h"

#include <array>
#include <cmath>

#include "model/numbers.h"

namespace durazid {

namespace {

// A type missing here makes glueOf return nullptr, and runSelectedBuild then treats the build as
// done.
constexpr std::array kGlue = {
    PatternGlue{PatternType::Branch, buildBranchPattern},
    PatternGlue{PatternType::Elbow, buildElbowPattern},
    PatternGlue{PatternType::Reducer, buildReducerPattern},
    PatternGlue{PatternType::TruncatedCone, buildTruncatedConePattern},
    PatternGlue{PatternType::BranchReducer, buildBranchReducerPattern},
    PatternGlue{PatternType::NotchedCone, buildNotchedConePattern},
};

}  // namespace

bool allFinite(std::span<const double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

bool allFinite(std::span<const BoxWrite> writes) {
  for (const BoxWrite& w : writes)
    if (!std::isfinite(w.value)) return false;
  return true;
}

void writeBoxes(platform::Form& form, std::span<const BoxWrite> writes) {
  // Writes in list order, so a box listed twice keeps its last value.
  for (const BoxWrite& w : writes) form.setText(w.box, formatNumber(w.value, w.decimals));
}

void showHolePanel(platform::Form& form, const char* holePanel, bool hole,
                   std::span<const char* const> stretchControls) {
  form.setVisible(holePanel, hole);
  form.setVisible("koment", !hole);
  for (const char* name : stretchControls) form.setEnabled(name, !hole);
}

BuildGlue glueOf(PatternType type) {
  for (const PatternGlue& g : kGlue)
    if (g.type == type) return g.build;
  return nullptr;
}


}  // namespace durazid
