// The reducer reaches the window through its glue: the developed sector, the clamped
// boxes and the comment, and a failed build that leaves everything as it was.

#include <cmath>

#include "shell/main_window_fixture.h"

namespace durazid::test {
namespace {

using platform::Input;

double widthOf(const PatternOutline& o) {
  double lo = INFINITY, hi = -INFINITY;
  for (const PolylineRef& p : drawnPolylines(o))
    for (int i = 0; i < p.count; ++i) {
      lo = std::min(lo, p.x[i]);
      hi = std::max(hi, p.x[i]);
    }
  return hi - lo;
}

double arcLength(const PatternOutline::Edge& x, const PatternOutline::Edge& y, int from, int to) {
  double s = 0;
  for (int i = from; i < to; ++i) s += std::hypot(x[i + 1] - x[i], y[i + 1] - y[i]);
  return s;
}

TEST_F(MainWindowTest, ReducerDevelopsItsSectorAndShowsItsComment) {
  startAndDevelop();
  form().userToggle("Option3", Input::Mouse);
  ASSERT_EQ(window->patternTypeKey(), "reducirka");
  form().userEdit("o3", "300");
  form().userEdit("oo3", "600");
  form().userEdit("l3", "200");
  form().userEnter();
  EXPECT_EQ(st().flags.parametersStale, 0);
  ASSERT_FALSE(allZero(st().outline));
  // The edges are the two circumferences, unrolled (twips, 56.7 per mm).
  const PatternOutline& o = st().outline;
  EXPECT_NEAR(arcLength(o.bottomEdgeX, o.bottomEdgeY, 20, 380) / 56.7, 300, 0.03);
  EXPECT_NEAR(arcLength(o.topEdgeX, o.topEdgeY, 20, 380) / 56.7, 600, 0.06);
  EXPECT_GT(widthOf(o), 0);
  EXPECT_FALSE(form().text("komentar").empty());
  EXPECT_FALSE(form().text("ll1").empty());
}

TEST_F(MainWindowTest, ReducerShowsItsClampedInputs) {
  startAndDevelop();
  form().userToggle("Option3", Input::Mouse);
  form().userEdit("l3", "0");
  form().userEdit("o3", "-50");
  form().userEnter();
  EXPECT_EQ(form().text("l3"), "1,0");
  EXPECT_EQ(form().text("o3"), "0,0");
  EXPECT_EQ(st().reducer.reducerLength, 1);
  EXPECT_TRUE(st().outline.allFinite());
  EXPECT_EQ(st().flags.parametersStale, 0);
}

}  // namespace
}  // namespace durazid::test
