/*
 * Clamps the reducer's inputs and develops its sector into the outline. buildReducer parses the
 * stretch from the raztegx3 text, clamps everything through clampReducerParameters, records the
 * seven box values, then adds the stretch to both circumferences before developReducer lays out
 * the arcs. developReducer fills the four arcs first, then removes tab loops, places the pattern
 * and fills its lines, in that order.
 */
#include "geometry/reducer.h"

#include <algorithm>

#include "geometry/geometry_routines.h"
#include "model/numbers.h"

namespace durazid {

namespace {

void clampEnd(double& o, double& d, double pi) {
  // The negated test also catches NaN and sets it to 0; above 1000π the diameter is forced to 1000
  // and o recomputed, below it the diameter is left alone.
  if (!(o >= 0)) o = 0;
  if (o > 1000 * pi) {
    d = 1000;
    o = pi * d;
  }
}

}  // namespace

void clampReducerParameters(ReducerParameters& p, double& stretch, double pi) {
  clampEnd(p.reducerCircumference2, p.reducerDiameter2, pi);
  clampEnd(p.reducerCircumference1, p.reducerDiameter1, pi);
  if (!(p.reducerLength > 1)) p.reducerLength = 1;
  if (p.reducerLength > 5000) p.reducerLength = 5000;
  clampTo(stretch, -100, 100);
  // A stretch shorter than an end's circumference would carry that arc through the apex.
  const double least = -std::min(p.reducerCircumference1, p.reducerCircumference2) + 0.0;
  // Example: ends of 300 and 500 give least = −300; clampTo has already held the stretch to
  // −100..100, so this limit bites only for an end under 100.
  if (stretch < least) stretch = least;
}

ReducerResult buildReducer(const ReducerInput& in, PatternOutline& outline) {
  ReducerResult r;
  r.parameters = in.parameters;
  ReducerParameters& p = r.parameters;
  const double pi = in.pi;
  std::string text = in.stretchText;
  r.stretch = parseDecimalComma(text);
  clampReducerParameters(p, r.stretch, pi);

  r.writeBacks = {{{"oo3", p.reducerCircumference2},
                   {"dd3", p.reducerCircumference2 / pi},
                   {"o3", p.reducerCircumference1},
                   {"d3", p.reducerCircumference1 / pi},
                   {"l3", p.reducerLength},
                   {"raztegx3", r.stretch},
                   {"dx3", r.stretch / pi}}};

  const double o1 = p.reducerCircumference1 + r.stretch;
  double o2 = p.reducerCircumference2 + r.stretch;
  // Equal working ends, such as 300 and 300, become 300 and 300.01, since developReducer needs
  // them to differ.
  if (o2 - o1 == 0) o2 += 0.01;
  r.sector = coneSector(o1, o2, p.reducerLength, pi);
  developReducer(o1, o2, p.reducerLength, in.tabs, pi, outline, r.radius1, r.radius2);
  return r;
}

void developReducer(double o1, double o2, double l, const TabWidths& tabs, double pi,
                    PatternOutline& out, double& radius1, double& radius2) {
  const ConeSector c = coneSector(o1, o2, l, pi);
  const double top = tabs.tabWidthTop;
  const double bottom = tabs.tabWidthBottom;

  // Each tab arc is drawn from its edge radius after the apex clamp and nudge: the top tab at R2 +
  // top, the bottom tab at R1 − bottom.
  double R2 = clampAtApex(c.radius2, c.delta);
  double R1 = clampAtApex(c.radius1, c.delta);
  nudgeOffApex(R2, top);
  fillArc(out.topEdgeX, out.topEdgeY, 0, 400, R2, c.angle, tabs, pi);
  fillArc(out.topTabEdgeX, out.topTabEdgeY, 0, 400, R2 + top, c.angle, tabs, pi);
  nudgeOffApex(R1, -bottom);
  fillArc(out.bottomEdgeX, out.bottomEdgeY, 0, 400, R1, c.angle, tabs, pi);
  fillArc(out.bottomTabEdgeX, out.bottomTabEdgeY, 0, 400, R1 - bottom, c.angle, tabs, pi);

  takeOutPatternTabLoops(out);
  placePattern(out);
  fillPatternLines(out);
  // The radii handed back are the clamped and nudged ones, not the raw sector radii.
  radius1 = R1;
  radius2 = R2;
}

}  // namespace durazid
