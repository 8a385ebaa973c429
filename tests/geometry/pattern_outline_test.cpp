/*
 * Checks that a fresh outline is all zeros and that one NaN point makes allFinite fail.
 */
#include <gtest/gtest.h>

#include "geometry/pattern_outline.h"

TEST(PatternOutline, StartsAllZeroAndFinite) {
  durazid::PatternOutline o;
  EXPECT_TRUE(o.allFinite());
  EXPECT_EQ(o.topEdgeX[400], 0.0);
  o.topEdgeY[3] = 1.0 / 0.0 * 0.0;
  EXPECT_FALSE(o.allFinite());
}
