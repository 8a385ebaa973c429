#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "cone_test_support.h"
#include "geometry/notched_cone.h"
#include "tab_test_support.h"
#include "model/numbers.h"
#include "support/decimal_mark.h"

using namespace durazid;
using namespace durazid::conetest;

namespace {

NotchedConeInput defaults() { return notchedConeInput(200, 300, 100, 0, 30, -30); }

class DecimalComma : public ::testing::Test {
 protected:
  durazid::test::ScopedDecimalMark comma_{','};
};

// The solid, independently of the development: z up from the bottom circle, radius
// linear in z; plane p through the ridge line (z = l, x = e).
struct Solid {
  double o1, o2, l, e, a, b;  // slopes in degrees
  double r1() const { return o1 / 2 / kPi; }
  double r2() const { return o2 / 2 / kPi; }
  double radiusAt(double z) const { return r1() + (r2() - r1()) * z / l; }
  double slant() const { return std::hypot(r2() - r1(), l); }
  // The plane of the generator at φ (radians), chosen on the top circle.
  double slopeAt(double phi) const {
    return (-r2() * std::cos(phi) >= e ? a : b) * kPi / 180;
  }
  double planeZ(double x, double phi) const { return l + (x - e) * std::tan(slopeAt(phi)); }
  // Height of the plane's cut on generator φ, from the bottom, negative where the plane
  // meets the generator under the bottom.
  double planeCutZ(double phi) const { return planeCutZ(phi, slopeAt(phi)); }
  double planeCutZ(double phi, double slopeRad) const {
    const double t = std::tan(slopeRad);
    const double k = (r2() - r1()) / l;
    return (l - (r1() * std::cos(phi) + e) * t) / (1 + k * std::cos(phi) * t);
  }
  // Height of the cut on generator φ, from the bottom; 0 where the plane is below it.
  double cutZ(double phi) const { return std::max(planeCutZ(phi), 0.0); }
  // Length of the cut curve in 3-D, finely sampled.
  double cutLength() const {
    const int n = 360000;
    double len = 0, px = 0, py = 0, pz = 0;
    for (int i = 0; i <= n; ++i) {
      const double phi = 2 * kPi * i / n;
      const double z = cutZ(phi), r = radiusAt(z);
      const double x = -r * std::cos(phi), y = r * std::sin(phi);
      if (i > 0) len += std::hypot(x - px, y - py, z - pz);
      px = x, py = y, pz = z;
    }
    return len;
  }
};

Solid solidOf(const NotchedConeParameters& p, bool turned) {
  Solid s{p.notchedConeCircumference1, p.notchedConeCircumference2, p.notchedConeLength,
          p.notchedConeRidgeOffset,    p.notchedConeSlopeA,         p.notchedConeSlopeB};
  if (turned) s = {s.o1, s.o2, s.l, -s.e, -s.b, -s.a};
  return s;
}

// The developed top edge point k taken back onto the solid: its apex distance and polar
// angle about the apex (the bottom arc's centre) give the generator and the height.
struct BackOnSolid {
  double phi, z, x, y;
};
// Any placed point (twips) of a pattern with the given stretch, which moves every radius
// of the development by stretch·s/Δo and leaves its angles.
BackOnSolid mapBackPoint(const PatternOutline& out, const Solid& s, double px, double py,
                         double stretch = 0) {
  const double delta = s.o2 - s.o1;
  const double theta = delta / s.slant();
  const double R1 = s.o1 * s.slant() / delta;  // bottom circle's distance from the apex
  const double shift = stretch * s.slant() / delta;
  // A cone to a point at the bottom still draws its bottom arc, 0.01 mm out.
  const double drawnR1 = delta > 0 && R1 + shift < 0.01 ? 0.01 : R1 + shift;
  const double ax = out.bottomEdgeX[200] / kT;  // the middle generator is upright
  const double ay = out.bottomEdgeY[200] / kT - drawnR1;
  const double dx = px / kT - ax, dy = py / kT - ay;
  const double sign = delta > 0 ? 1 : -1;
  const double R = sign * std::hypot(dx, dy) - shift;
  const double psi = std::atan2(sign * dx, sign * dy);
  BackOnSolid b;
  b.phi = psi * 2 * kPi / theta + kPi;
  b.z = (R - R1) * s.l / s.slant();
  const double r = s.radiusAt(b.z);
  b.x = -r * std::cos(b.phi);
  b.y = r * std::sin(b.phi);
  return b;
}
BackOnSolid mapBack(const PatternOutline& out, const Solid& s, int k) {
  return mapBackPoint(out, s, out.topEdgeX[k], out.topEdgeY[k]);
}

// The ridge's end on the seam side: the top-circle point at x = e, φ* in degrees.
double ridgeEndDeg(const Solid& s) { return std::acos(-s.e / s.r2()) * 180 / kPi; }

// The generator (degrees) pattern point k stands on: the notch samples lie on the ridge's
// ends, except the seam and the middle generator, which keep their whole degree.
double generatorDeg(int k, const NotchedConePattern& p, const Solid& s) {
  const bool fixed = k == 20 || k == 200 || k == 380;
  if (!fixed && k == p.notchLeft) return ridgeEndDeg(s);
  if (!fixed && k == p.notchRight) return 360 - ridgeEndDeg(s);
  return k - 20;
}

// Where the generator at φ (degrees) of the solid lies in the placed pattern: the bottom
// and top circles' points, about the apex (the bottom arc's centre), in twips.
struct PlacedGenerator {
  double bottomX, bottomY, topX, topY;
};
PlacedGenerator placedGenerator(const PatternOutline& out, const Solid& s, double phiDeg) {
  const double delta = s.o2 - s.o1;
  const double R1 = s.o1 * s.slant() / delta, R2 = s.o2 * s.slant() / delta;
  const double theta = delta / s.slant();
  const double ax = out.bottomEdgeX[200], ay = out.bottomEdgeY[200] - R1 * kT;
  const double psi = (phiDeg - 180) / 360 * theta;  // arc length r·φ kept as R·ψ
  return {ax + R1 * std::sin(psi) * kT, ay + R1 * std::cos(psi) * kT,
          ax + R2 * std::sin(psi) * kT, ay + R2 * std::cos(psi) * kT};
}


// ---- The cut edge between the samples, in 3-D.

struct Point3 {
  double x, y, z;
};
Point3 mantlePoint(const Solid& s, double phi, double z) {
  const double r = s.radiusAt(z);
  return {-r * std::cos(phi), r * std::sin(phi), z};
}
double distance3(const Point3& a, const Point3& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}
double distanceFromSegment(const Point3& p, const Point3& a, const Point3& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  const double len2 = dx * dx + dy * dy + dz * dz;
  const double along = (p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz;
  const double t = len2 > 0 ? std::clamp(along / len2, 0.0, 1.0) : 0.0;
  return distance3(p, {a.x + t * dx, a.y + t * dy, a.z + t * dz});
}

// Where the cut edge reaches the bottom circle, found on the solid: the generator
// (radians, 0..2π) and the plane that runs under the bottom beside it. Between two
// generators of one plane its cut changes sides of the bottom (halving closes in on it);
// across a ridge's end, where the other plane takes over, the edge drops along that
// generator when one side is above the bottom and the other under it.
struct SolidCorner {
  double phi;
  double slope;  // radians
  bool atRidgeEnd;
};
std::vector<SolidCorner> bottomCorners(const Solid& s) {
  std::vector<SolidCorner> corners;
  const int n = 36000;
  const double star = ridgeEndDeg(s) * kPi / 180;
  for (int i = 0; i < n; ++i) {
    double lo = 2 * kPi * i / n, hi = 2 * kPi * (i + 1) / n;
    const double zLo = s.planeCutZ(lo), zHi = s.planeCutZ(hi);
    if (std::fabs(zLo) > 1e6 || std::fabs(zHi) > 1e6) continue;  // along a generator
    const bool lowBelow = zLo < 0;
    if (lowBelow == (zHi < 0)) continue;
    if (s.slopeAt(lo) != s.slopeAt(hi)) {
      const double end = lo < kPi ? star : 2 * kPi - star;
      corners.push_back({end, s.slopeAt(lowBelow ? lo : hi), true});
      continue;
    }
    for (int j = 0; j < 200; ++j) {
      const double mid = (lo + hi) / 2;
      if (mid <= lo || mid >= hi) break;
      ((s.planeCutZ(mid) < 0) == lowBelow ? lo : hi) = mid;
    }
    corners.push_back({(lo + hi) / 2, s.slopeAt(lo), false});
  }
  return corners;
}

// The points that the drawn edge must pass through: the corners on the bottom circle and
// the ridge's two ends on the top circle.
std::vector<Point3> cornerPoints(const Solid& s, const std::vector<SolidCorner>& corners) {
  std::vector<Point3> points;
  for (const SolidCorner& corner : corners) points.push_back(mantlePoint(s, corner.phi, 0));
  for (double deg : {ridgeEndDeg(s), 360 - ridgeEndDeg(s)})
    points.push_back(mantlePoint(s, deg * kPi / 180, s.l));
  return points;
}

// Where the edge drops along a generator at a ridge's end: from the top circle down to
// the bottom circle.
std::vector<std::pair<Point3, Point3>> generatorDrops(const Solid& s,
                                                      const std::vector<SolidCorner>& corners) {
  std::vector<std::pair<Point3, Point3>> drops;
  for (const SolidCorner& c : corners)
    if (c.atRidgeEnd) drops.push_back({mantlePoint(s, c.phi, s.l), mantlePoint(s, c.phi, 0)});
  return drops;
}

// The true cut edge, finely sampled (every 0.005°, a little past the seam on both sides)
// and at its corners: the ridge's ends and the given corners on the bottom circle.
struct TrueEdge {
  std::vector<double> phi;
  std::vector<Point3> point;  // the cut, held at the bottom circle where it falls under it
  std::vector<bool> onCut;    // false where it is held there
};
TrueEdge trueEdge(const Solid& s, const std::vector<SolidCorner>& corners) {
  // Each generator with its height on the edge; the ridge's ends are on the top circle.
  std::vector<std::pair<double, double>> samples;
  const int n = 72000;
  for (int i = -400; i <= n + 400; ++i) {
    const double phi = 2 * kPi * i / n;
    samples.push_back({phi, s.planeCutZ(phi)});
  }
  const double star = ridgeEndDeg(s) * kPi / 180;
  for (double base : {-2 * kPi, 0.0, 2 * kPi}) {
    samples.push_back({base + star, s.l});
    samples.push_back({base + 2 * kPi - star, s.l});
    for (const SolidCorner& c : corners)
      if (!c.atRidgeEnd) samples.push_back({base + c.phi, 0.0});
  }
  std::sort(samples.begin(), samples.end());
  TrueEdge t;
  for (const auto& [phi, z] : samples) {
    if (phi < -2 * kPi * 400 / n || phi > 2 * kPi * (n + 400) / n) continue;
    t.phi.push_back(phi);
    t.point.push_back(mantlePoint(s, phi, std::max(z, 0.0)));
    t.onCut.push_back(z > -1e-9);
  }
  return t;
}

// Distance of q, a point near generator φ, from the true edge: its pieces within 1.5°
// of φ (only those on the cut with cutOnly), and the given straight pieces.
double distanceFromEdge(const TrueEdge& t, const Point3& q, double phi, bool cutOnly,
                        const std::vector<std::pair<Point3, Point3>>& straight = {}) {
  phi = std::fmod(std::fmod(phi, 2 * kPi) + 2 * kPi, 2 * kPi);
  const double w = 1.5 * kPi / 180;
  const auto from = std::lower_bound(t.phi.begin(), t.phi.end(), phi - w) - t.phi.begin();
  const auto to = std::upper_bound(t.phi.begin(), t.phi.end(), phi + w) - t.phi.begin();
  double d = std::numeric_limits<double>::infinity();
  for (auto i = from; i < to && i + 1 < static_cast<long>(t.phi.size()); ++i)
    if (!cutOnly || (t.onCut[i] && t.onCut[i + 1]))
      d = std::min(d, distanceFromSegment(q, t.point[i], t.point[i + 1]));
  for (const auto& [a, b] : straight) d = std::min(d, distanceFromSegment(q, a, b));
  return d;
}

struct Worst {
  double distance = 0;
  double phiDeg = 0;  // where
  void take(double d, double phi) {
    if (d > distance) distance = d, phiDeg = phi * 180 / kPi;
  }
};

// The drawn top edge of a pattern, densely along each straight piece (40 points a piece),
// taken back onto the solid: its largest distance from the true edge.
Worst topEdgeError(const PatternOutline& out, const Solid& s, const TrueEdge& t,
                   double stretch, const std::vector<std::pair<Point3, Point3>>& drops) {
  Worst w;
  const int pieces = 40;
  for (int k = 20; k <= 380; ++k) {
    for (int j = 0; j < (k < 380 ? pieces : 1); ++j) {
      const double f = static_cast<double>(j) / pieces;
      const double px = out.topEdgeX[k] + f * (out.topEdgeX[k + 1] - out.topEdgeX[k]);
      const double py = out.topEdgeY[k] + f * (out.topEdgeY[k + 1] - out.topEdgeY[k]);
      const BackOnSolid b = mapBackPoint(out, s, px, py, stretch);
      w.take(distanceFromEdge(t, {b.x, b.y, b.z}, b.phi, false, drops), b.phi);
    }
  }
  return w;
}

// A point of the drawn opening (twips) as the point of its plane in 3-D: u along the
// ridge line from its middle, v across it from the ridge line (mirrored when turned).
Point3 openingPoint(const PatternOutline& out, const Solid& s, bool turned, double px,
                    double py, double slopeRad) {
  const double u = (px - (out.lineMark1X[0] + out.lineMark1X[30]) / 2) / kT;
  const double v = (py - out.lineMark1Y[0]) / kT * (turned ? -1 : 1);
  return {s.e + v * std::cos(slopeRad), -u, s.l + v * std::sin(slopeRad)};
}

// The straight lines along which each plane leaves the cone through the bottom disc:
// from one of its corners to the other.
std::vector<std::pair<Point3, Point3>> bottomChords(const Solid& s,
                                                    const std::vector<SolidCorner>& corners) {
  std::vector<std::pair<Point3, Point3>> chords;
  for (std::size_t i = 0; i < corners.size(); ++i)
    for (std::size_t j = i + 1; j < corners.size(); ++j)
      if (corners[i].slope == corners[j].slope)
        chords.push_back({mantlePoint(s, corners[i].phi, 0), mantlePoint(s, corners[j].phi, 0)});
  return chords;
}

// Outline point i of the drawn opening in 3-D; the plane is that of its generator.
Point3 openingVertex(const PatternOutline& out, const Solid& s, bool turned, int i) {
  return openingPoint(out, s, turned, out.topEdgeX[i], out.topEdgeY[i],
                      s.slopeAt((i % 360) * kPi / 180));
}

// How far the section of a plane bows off the straight line between its points on the
// generators at i and i + 1 degrees: what one-degree samples cannot follow.
double sectionBow(const Solid& s, int i, double slopeRad) {
  auto at = [&](double deg) {
    const double phi = deg * kPi / 180;
    return mantlePoint(s, phi, s.planeCutZ(phi, slopeRad));
  };
  const Point3 a = at(i), b = at(i + 1);
  double bow = 0;
  for (int j = 1; j < 40; ++j) bow = std::max(bow, distanceFromSegment(at(i + j / 40.0), a, b));
  return bow;
}

// The drawn opening, densely along each straight piece, against the true cut face's edge:
// the cut on the cone where it lies above the bottom, the chords where it does not. The
// worst distance beyond the bow of the piece's own plane section over its degree (the
// opening's section curves more than the developed edge: on large cones its one-degree
// chords stand up to 0.013 mm off it, far from any corner).
Worst openingError(const PatternOutline& out, const Solid& s, bool turned, const TrueEdge& t,
                   const std::vector<std::pair<Point3, Point3>>& chords) {
  Worst w;
  const int pieces = 40;
  const double ridgeY = out.lineMark1Y[0];
  for (int i = 0; i < 360; ++i) {
    // A piece lies in the plane of its end off the ridge line (a point on the ridge line
    // is in both).
    const int far = std::fabs(out.topEdgeY[i + 1] - ridgeY) > std::fabs(out.topEdgeY[i] - ridgeY)
                        ? i + 1 : i;
    const double slope = s.slopeAt((far % 360) * kPi / 180);
    const double bow = sectionBow(s, i, slope);
    for (int j = 0; j < pieces; ++j) {
      const double f = static_cast<double>(j) / pieces;
      const Point3 q = openingPoint(out, s, turned,
                                    out.topEdgeX[i] + f * (out.topEdgeX[i + 1] - out.topEdgeX[i]),
                                    out.topEdgeY[i] + f * (out.topEdgeY[i + 1] - out.topEdgeY[i]),
                                    slope);
      const double phi = std::atan2(q.y, -q.x);
      w.take(distanceFromEdge(t, q, phi, true, chords) - bow, phi);
    }
  }
  return w;
}

// Cases where a cut runs down onto the bottom circle, and two where none does.
struct CornerCase {
  const char* name;
  double o1, o2, l, e, a, b;
  bool turned;
  double stretch;
  bool tabs;
  int corners;         // on the bottom circle, as the solid has them
  double nearDeg;      // one of them, as measured from outside (or −1)
  bool wholeDegrees;   // every sample but the ridge's ends stays on its whole degree
  bool atApexLimit = false;  // a is held where its plane passes through the apex
};
// e for which plane a (−75°) meets the bottom circle of o1 = 200 exactly at 70°.
const double kWholeDegreeE =
    100 / std::tan(-75 * kPi / 180) - 100 / kPi * std::cos(70 * kPi / 180);
// Plane a through the ridge on the axis (e = 0) that meets the bottom circle of o1 = 200
// at 180° ± 0.4°.
const double kShortChordA =
    -std::atan(100 / (100 / kPi * std::cos(0.4 * kPi / 180))) * 180 / kPi;
const CornerCase kCornerCases[] = {
    {"a dips opposite the seam", 200, 300, 100, -40, -75, -30, false, 0, false, 2, 65.5, false},
    {"a roof", 300, 400, 100, 0, -70, 70, false, 0, false, 4, 220.4, false},
    {"a large cone", 805.8, 1299.1, 85.2, -106.01, -59.5, -13.6, false, 0, false, 2, 64.2, false},
    {"turned over, zasuk", 735.8, 436.7, 138.7, 44.24, 25.5, 68.2, true, 0, false, 2, -1, false},
    {"turned over", 300, 200, 100, 0, -70, -20, false, 0, false, 2, -1, false},
    {"zasuk", 200, 300, 100, 40, 30, 75, true, 0, false, 2, 65.5, false},
    {"stretched, with tabs", 200, 300, 100, -40, -75, -30, false, 10, true, 2, 65.5, false},
    // Plane a just reaches the bottom around the far generator: corners at 180 ± 0.4°.
    {"a short chord at the middle", 200, 300, 100, 0, kShortChordA, -30, false, 0, false, 2, 179.6,
     false},
    {"a corner on a whole degree", 200, 300, 100, kWholeDegreeE, -75, -30, false, 0, false, 2, 70,
     true},
    // Steeper than the apex: plane a held through it drops along the generators through
    // the ridge's ends, onto the bottom circle.
    {"a at the apex limit", 200, 300, 100, -10, -89, -30, false, 0, false, 2, -1, false, true},
    {"a at the apex limit, large", 819.9, 2419.3, 543.6, -299.8, -89, 30, false, 0, true, 2, -1,
     false, true},
    {"no corner", 200, 300, 100, 0, 30, -30, false, 0, false, 0, -1, true},
    {"no corner, off the axis", 600, 1500, 400, -100, 10, 60, false, 0, true, 0, -1, true},
};
}  // namespace

// ---------------------------------------------------------------------------------------
// Inputs and slope limits

TEST(NotchedConeBuild, ClampsAndWritesBackInOrder) {
  struct Case {
    double o1, o2, l, e;
    double wantO1, wantO2, shownO2, wantL, wantE;
  };
  const Case cases[] = {
      {300, 300, 100, 0, 300, 300.01, 300, 100, 0},         // equal ends kept apart
      {-5, 0, 100, 0, 0.001, 0.01, 0.01, 100, 0.0084},      // both ends to their least
      {0, 300, 0.5, 0, 0, 300, 300, 1, 0},                  // o1 = 0 stays, l at least 1
      {200, 100 * kPi, 6000, 60, 200, 100 * kPi, 100 * kPi, 5000, 49.99},
      {200, 100 * kPi, 100, -60, 200, 100 * kPi, 100 * kPi, 100, -49.99},
      {5000, 4000, 100, 0, 1000 * kPi, 1000 * kPi + 0.01, 1000 * kPi, 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " e " << c.e);
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(notchedConeInput(c.o1, c.o2, c.l, c.e, 0, 0), out);
    const NotchedConeParameters& p = r.parameters;
    EXPECT_NEAR(p.notchedConeCircumference1, c.wantO1, 1e-9);
    EXPECT_NEAR(p.notchedConeCircumference2, c.wantO2, 1e-9);
    EXPECT_NEAR(p.notchedConeDiameter1, c.wantO1 / kPi, 1e-9);
    EXPECT_NEAR(p.notchedConeDiameter2, c.wantO2 / kPi, 1e-9);
    EXPECT_NEAR(p.notchedConeLength, c.wantL, 1e-12);
    EXPECT_NEAR(p.notchedConeRidgeOffset, c.wantE, 1e-4);
    const char* order[] = {"oo6",      "dd6", "o6",     "d6",     "l6",     "zamik6",
                           "raztegx6", "dx6", "gama6a", "gama6b", "levi66", "spodnji66"};
    for (int i = 0; i < 12; ++i) EXPECT_STREQ(r.writeBacks[i].box, order[i]);
    EXPECT_NEAR(r.writeBacks[0].value, c.shownO2, 1e-9);
    EXPECT_NEAR(r.writeBacks[1].value, c.shownO2 / kPi, 1e-9);
    EXPECT_NEAR(r.writeBacks[2].value, c.wantO1, 1e-9);
    EXPECT_NEAR(r.writeBacks[5].value, p.notchedConeRidgeOffset, 0);
    EXPECT_TRUE(out.allFinite());
  }
}

TEST(NotchedConeBuild, StretchAndShiftsAreClampedInEitherMode) {
  struct Case {
    double stretch, shiftX;
    float shiftY;
    double o1;
    double wantStretch, wantX;
    float wantY;
  };
  const Case cases[] = {
      {150, -3, -1, 200, 100, 0, 0},
      {-150, 120, 130, 200, -100, 100, 100},
      {-80, 10, 5, 50, -50, 10, 5},  // no arc shorter than zero: o1 = 50
      {-10, 0, 0, 0, 0, 0, 0},       // a cone to a point at the bottom
      {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN(),
       std::numeric_limits<float>::quiet_NaN(), 200, -100, 0, 0},
  };
  for (bool hole : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "hole " << hole << " stretch " << c.stretch);
      NotchedConeInput in = notchedConeInput(c.o1, 300, 100, 0, 0, 0);
      in.parameters.notchedConeStretch = c.stretch;
      in.parameters.notchedConeHoleShiftX = c.shiftX;
      in.parameters.notchedConeHoleShiftY = c.shiftY;
      in.options.hole = hole;
      PatternOutline out;
      const NotchedConeResult r = buildNotchedCone(in, out);
      EXPECT_EQ(r.holePanel, hole);
      EXPECT_DOUBLE_EQ(r.parameters.notchedConeStretch, c.wantStretch);
      EXPECT_DOUBLE_EQ(r.parameters.notchedConeStretchDiameter, c.wantStretch / kPi);
      EXPECT_DOUBLE_EQ(r.writeBacks[6].value, c.wantStretch);
      EXPECT_DOUBLE_EQ(r.writeBacks[7].value, c.wantStretch / kPi);
      EXPECT_DOUBLE_EQ(r.writeBacks[10].value, c.wantX);
      EXPECT_FLOAT_EQ(static_cast<float>(r.writeBacks[11].value), c.wantY);
      EXPECT_TRUE(out.allFinite());
    }
  }
}

TEST(NotchedConeSlopes, LimitTable) {
  // o1 = 200, o2 = 300, l = 100: β = atan(2π·100/100) = 80.957°; h_apex = 300.
  const double beta = std::atan(2 * kPi) * 180 / kPi;
  struct Case {
    double o1, o2, e, a, b, wantA, wantB;
  };
  const Case cases[] = {
      // Widening: a ≥ 0 and b ≤ 0 by the base angle.
      {200, 300, 0, 85, -85, beta - 2, -beta + 2},
      {200, 300, 0, 30, -30, 30, -30},
      {200, 300, 0, 0, 0, 0, 0},
      // a < 0: the apex limit with e < 0, else −89.99; b > 0 the same with e > 0.
      {200, 300, -10, -89, 89, std::atan(300 / -10.0) * 180 / kPi, 89},
      {200, 300, 10, -89, 89, -89, std::atan(300 / 10.0) * 180 / kPi},
      {200, 300, 10, -95, 95, -89.99, std::atan(300 / 10.0) * 180 / kPi},
      {200, 300, 0, -95, 95, -89.99, 89.99},
      // Narrowing: mirrored.
      {300, 200, 0, -85, 85, -beta + 2, beta - 2},
      {300, 200, 0, 85, -85, 85, -85},
      {300, 200, -10, 89, -89, std::atan(-200 / -10.0) * 180 / kPi, -89},
      {300, 200, 10, 89, -89, 89, std::atan(-200 / 10.0) * 180 / kPi},
      {300, 200, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " e " << c.e << " a " << c.a << " b "
                                    << c.b);
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(notchedConeInput(c.o1, c.o2, 100, c.e, c.a, c.b), out);
    EXPECT_NEAR(r.parameters.notchedConeSlopeA, c.wantA, 1e-9);
    EXPECT_NEAR(r.parameters.notchedConeSlopeB, c.wantB, 1e-9);
    EXPECT_DOUBLE_EQ(r.writeBacks[8].value, r.parameters.notchedConeSlopeA);
    EXPECT_DOUBLE_EQ(r.writeBacks[9].value, r.parameters.notchedConeSlopeB);
  }
  // The numbers of the examples, as shown.
  PatternOutline out;
  EXPECT_NEAR(buildNotchedCone(notchedConeInput(200, 300, 100, 0, 85, -85), out)
                  .parameters.notchedConeSlopeA, 78.96, 0.005);
  EXPECT_NEAR(buildNotchedCone(notchedConeInput(200, 300, 100, -10, -89, 0), out)
                  .parameters.notchedConeSlopeA, -88.09, 0.005);
}

TEST(NotchedConeSlopes, AConeFlatterThanTwoDegreesGetsLevelCuts) {
  struct Case {
    double o1, o2, l, e, a, b;
  };
  const Case cases[] = {{76.3, 2884.6, 6.9, -431.27, -1.12, 30.01},
                        {2884.6, 76.3, 6.9, 10, 20, -20},
                        {0, 3141.5, 1, 0, 45, -45}};
  for (const Case& c : cases) {
    for (bool hole : {false, true}) {
      SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " hole " << hole);
      NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
      in.options.hole = hole;
      in.options.tabs = true;
      in.tabInnerSetting = 5;
      in.tabs = tabWidths(10, 10, 10, 10);
      PatternOutline out;
      const NotchedConeResult r = buildNotchedCone(in, out);
      EXPECT_EQ(r.parameters.notchedConeSlopeA, 0);
      EXPECT_EQ(r.parameters.notchedConeSlopeB, 0);
      EXPECT_TRUE(out.allFinite());
    }
  }
}

// ---------------------------------------------------------------------------------------
// The pattern

TEST_F(DecimalComma, NotchedConePatternDefaultTable) {
  PatternOutline out;
  const NotchedConeResult r = buildNotchedCone(defaults(), out);
  const NotchedConePattern& p = r.pattern;
  EXPECT_FALSE(r.holePanel);
  EXPECT_NEAR(p.slant, 101.259, 5e-4);
  EXPECT_NEAR(p.angle, 0.98757, 5e-6);
  EXPECT_NEAR(p.radius1, 202.517, 5e-4);
  EXPECT_EQ(p.notchLeft, 110);
  EXPECT_EQ(p.notchRight, 290);
  // At the ridge's ends the cut is on the top circle: radius o2·s/Δo from the apex.
  const Solid s = solidOf(r.parameters, false);
  const double apexX = out.bottomEdgeX[200], apexY = out.bottomEdgeY[200] - 202.5171 * kT;
  for (int k : {110, 290})
    EXPECT_NEAR(std::hypot(out.topEdgeX[k] - apexX, out.topEdgeY[k] - apexY) / kT,
                300 * s.slant() / 100, 1e-3);
  EXPECT_EQ(notchedConeSeamHeightText(p), "l1= 132,0  :  101,3 mm");
  EXPECT_EQ(notchedConeMiddleHeightText(p), "l2= 132,0  :  101,3 mm");
  EXPECT_STREQ(kHeightCaption, "Višina kvorele na konceh in na sredini:");
  // The heights are the cut's along the generators at 0° and 180°.
  EXPECT_NEAR(p.seamHeight, s.cutZ(0) * s.slant() / s.l, 1e-9);
  EXPECT_NEAR(p.middleHeight, s.cutZ(kPi) * s.slant() / s.l, 1e-9);
}

TEST(NotchedConePattern, TurnedOverConeKeepsSeamLeftAndBottomBelow) {
  PatternOutline out;
  const NotchedConeResult r = buildNotchedCone(notchedConeInput(300, 200, 100, 0, 30, -30), out);
  const NotchedConePattern& p = r.pattern;
  EXPECT_LT(p.angle, 0);
  EXPECT_NEAR(p.radius1, -303.776, 5e-4);
  EXPECT_NEAR(p.seamHeight, 118.3, 0.05);
  EXPECT_NEAR(p.middleHeight, 118.3, 0.05);
  const Solid s = solidOf(r.parameters, false);
  EXPECT_NEAR(p.seamHeight, s.cutZ(0) * s.slant() / s.l, 1e-9);
  for (int k = 20; k < 380; ++k) {
    EXPECT_LT(out.topEdgeX[k], out.topEdgeX[k + 1]) << k;
    EXPECT_LT(out.bottomEdgeX[k], out.bottomEdgeX[k + 1]) << k;
    EXPECT_GT(out.topEdgeY[k], out.bottomEdgeY[k]) << k;
  }
}

TEST(NotchedConePattern, LevelCutsGiveThePlainFrustum) {
  for (const auto& [o1, o2] : {std::pair{200.0, 300.0}, std::pair{300.0, 200.0}}) {
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(notchedConeInput(o1, o2, 100, 0, 0, 0), out);
    const double s = std::hypot((o2 - o1) / 2 / kPi, 100.0);
    const double R1 = o1 * s / (o2 - o1), R2 = o2 * s / (o2 - o1);
    const double apexX = out.bottomEdgeX[200], apexY = out.bottomEdgeY[200] - R1 * kT;
    for (int k = 20; k <= 380; ++k) {
      EXPECT_NEAR(std::hypot(out.topEdgeX[k] - apexX, out.topEdgeY[k] - apexY) / kT,
                  std::fabs(R2), 1e-9) << k;
      EXPECT_NEAR(std::hypot(out.bottomEdgeX[k] - apexX, out.bottomEdgeY[k] - apexY) / kT,
                  std::fabs(R1), 1e-9) << k;
    }
    EXPECT_NEAR(polylineLength(out.topEdgeX, out.topEdgeY, 20, 380) / kT, o2, 1e-3 * o2 / 300);
    EXPECT_EQ(r.pattern.notchLeft, 110);
    EXPECT_EQ(r.pattern.notchRight, 290);
    EXPECT_NEAR(r.pattern.seamHeight, s, 1e-9);
  }
}

TEST(NotchedConePattern, EveryCutPointLiesOnItsPlaneAndGenerator) {
  struct Case {
    double o1, o2, l, e, a, b;
    bool turned;
  };
  const Case cases[] = {
      {200, 300, 100, 0, 30, -30, false},   {300, 200, 100, 0, 30, -30, false},
      {200, 300, 100, 10, 20, -40, false},  {200, 300, 100, 10, 20, -40, true},
      {300, 200, 100, -12, -15, 25, false}, {300, 200, 100, 12, 45, 10, true},
      {200, 300, 100, 0, -80, -30, false},  {200, 350, 50, 50, 45, -30, false},
      {600, 1500, 400, -100, 10, 60, false}, {1500, 600, 40, 30, 0, 0, false},
      {0, 600, 400, 20, 30, -30, false},    {600, 0.01, 400, 0, 20, -20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " e " << c.e << " a "
                                    << c.a << " b " << c.b << " turned " << c.turned);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
    in.options.turned = c.turned;
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    const Solid s = solidOf(r.parameters, c.turned);
    const std::vector<SolidCorner> corners = bottomCorners(s);
    int onPlane = 0;
    for (int k = 20; k <= 380; ++k) {
      const BackOnSolid b = mapBack(out, s, k);
      // Its generator: or, within a degree of it, one where a cut meets the bottom circle.
      double phi = generatorDeg(k, r.pattern, s) * kPi / 180;
      for (const SolidCorner& corner : corners)
        if (std::fabs(corner.phi - (k - 20) * kPi / 180) < kPi / 180 &&
            std::fabs(corner.phi - b.phi) < 1e-9)
          phi = corner.phi;
      EXPECT_NEAR(b.phi, phi, 1e-9) << k;
      EXPECT_GE(b.z, -1e-9) << k;
      if (b.z > 1e-9) {
        EXPECT_NEAR(b.z, s.planeZ(b.x, b.phi), 1e-9) << k;
        ++onPlane;
      } else {
        EXPECT_LE(s.planeZ(-s.r1() * std::cos(b.phi), b.phi), 1e-9) << k;  // plane below
      }
    }
    EXPECT_GT(onPlane, 200);
  }
}

TEST(NotchedConePattern, NotchTipAndMarksStandOnTheRidgeEnds) {
  struct Case {
    double o1, o2, l, e, a, b;
    bool turned, tabs;
  };
  const double r2 = 300 / 2 / kPi;
  const Case cases[] = {
      {200, 300, 100, 8.7, 60, -60, false, false},   // φ* ≈ 100.5°
      {200, 300, 100, 8.7, 60, -60, true, false},    // the same notch a half turn round
      {200, 300, 100, 8.7, 60, -60, false, true},    // tabs on every side
      {200, 300, 100, -17.3, 25, -45, false, false}, // the ridge on the seam's side
      {200, 300, 100, r2 / 2, 30, -30, false, false},  // φ* = 120°, a whole degree
      {600, 300, 200, 20, 50, -40, false, false},    // turned over: o1 > o2
      {600, 300, 200, -20, 35, -50, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " e " << c.e
                                    << " turned " << c.turned << " tabs " << c.tabs);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
    in.options.turned = c.turned;
    if (c.tabs) in.tabs = tabWidths(10, 10, 10, 10);
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    ASSERT_DOUBLE_EQ(r.parameters.notchedConeSlopeA, c.a);  // within the limits
    ASSERT_DOUBLE_EQ(r.parameters.notchedConeSlopeB, c.b);
    const Solid s = solidOf(r.parameters, c.turned);
    // The apex on the axis, and from it the distance to any point of the top circle.
    const double apexZ = -s.r1() * s.l / (s.r2() - s.r1());
    const double apexToTop = std::hypot(s.l - apexZ, s.r2());
    const double ax = out.bottomEdgeX[200];
    const double ay = out.bottomEdgeY[200] - s.o1 * s.slant() / (s.o2 - s.o1) * kT;
    const PatternOutline::Line* marks[][2] = {{&out.lineMark1X, &out.lineMark1Y},
                                              {&out.lineMark2X, &out.lineMark2Y}};
    int side = 0;
    for (const auto& [k, phi] : {std::pair{r.pattern.notchLeft, ridgeEndDeg(s)},
                                 std::pair{r.pattern.notchRight, 360 - ridgeEndDeg(s)}}) {
      SCOPED_TRACE(k);
      // On the top circle at the ridge's end, as far from the apex as on the solid.
      const BackOnSolid back = mapBack(out, s, k);
      EXPECT_NEAR((back.phi - phi * kPi / 180) * s.r2(), 0, 0.01);
      EXPECT_NEAR(back.z, s.l, 0.01);
      EXPECT_NEAR(std::hypot(out.topEdgeX[k] - ax, out.topEdgeY[k] - ay) / kT, apexToTop, 0.01);
      // Its generator, bottom circle to top circle, is the slant, and runs through the apex.
      EXPECT_NEAR(std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k],
                             out.topEdgeY[k] - out.bottomEdgeY[k]) / kT, s.slant(), 0.01);
      EXPECT_NEAR(distanceFromLine(ax, ay, out.bottomEdgeX[k], out.bottomEdgeY[k], out.topEdgeX[k],
                                   out.topEdgeY[k]) / kT, 0, 0.01);
      const PlacedGenerator g = placedGenerator(out, s, phi);
      EXPECT_NEAR(std::hypot(out.topEdgeX[k] - g.topX, out.topEdgeY[k] - g.topY) / kT, 0, 0.01);
      EXPECT_NEAR(std::hypot(out.bottomEdgeX[k] - g.bottomX, out.bottomEdgeY[k] - g.bottomY) / kT,
                  0, 0.01);
      // The dashed mark from edge to edge along it.
      const auto& [mx, my] = marks[side++];
      EXPECT_NEAR((*mx)[0], out.bottomEdgeX[k], 1e-9);
      EXPECT_NEAR((*my)[0], out.bottomEdgeY[k], 1e-9);
      EXPECT_NEAR((*mx)[30], out.topEdgeX[k], 1e-9);
      EXPECT_NEAR((*my)[30], out.topEdgeY[k], 1e-9);
      if (c.tabs) {
        // The bottom tab 10 mm further out on the same generator; the top tab still the
        // tab width off the edge.
        EXPECT_NEAR(std::hypot(out.bottomTabEdgeX[k] - out.bottomEdgeX[k],
                               out.bottomTabEdgeY[k] - out.bottomEdgeY[k]) / kT, 10, 1e-9);
        EXPECT_NEAR(distanceFromLine(out.bottomTabEdgeX[k], out.bottomTabEdgeY[k], ax, ay,
                                     out.topEdgeX[k], out.topEdgeY[k]) / kT, 0, 0.01);
        // At the V its offset loops; the meeting point of the loop taken out lies farther.
        const double topTab = std::hypot(out.topTabEdgeX[k] - out.topEdgeX[k],
                                         out.topTabEdgeY[k] - out.topEdgeY[k]) / kT;
        if (tabtest::onTakenOutLoop(out.topTabEdgeX, out.topTabEdgeY, k))
          EXPECT_GT(topTab, 10);
        else
          EXPECT_NEAR(topTab, 10, 1e-9);
      }
    }
    // The V's tip is the shortest generator: the slant itself, not cut off.
    double tip = 1e300;
    for (int k = 20; k <= 380; ++k)
      tip = std::min(tip, std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k],
                                     out.topEdgeY[k] - out.bottomEdgeY[k]) / kT);
    EXPECT_NEAR(tip, s.slant(), 0.01);
  }
  // The case measured from outside: the tip 101.26 mm (it was 101.94).
  PatternOutline out;
  buildNotchedCone(notchedConeInput(200, 300, 100, 8.7, 60, -60), out);
  double tip = 1e300;
  for (int k = 20; k <= 380; ++k)
    tip = std::min(tip, std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k],
                                   out.topEdgeY[k] - out.bottomEdgeY[k]) / kT);
  EXPECT_NEAR(tip, 101.26, 0.01);
}

TEST(NotchedConePattern, TopEdgeFollowsTheCutBetweenSamplesAndKeepsItsCorners) {
  for (const CornerCase& c : kCornerCases) {
    SCOPED_TRACE(c.name);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
    in.options.turned = c.turned;
    in.parameters.notchedConeStretch = c.stretch;
    if (c.tabs) in.tabs = tabWidths(10, 10, 10, 8);
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    if (!c.atApexLimit) {
      ASSERT_DOUBLE_EQ(r.parameters.notchedConeSlopeA, c.a);  // within the limits
      ASSERT_DOUBLE_EQ(r.parameters.notchedConeSlopeB, c.b);
    }
    const Solid s = solidOf(r.parameters, c.turned);
    const std::vector<SolidCorner> corners = bottomCorners(s);
    ASSERT_EQ(static_cast<int>(corners.size()), c.corners);
    for (const SolidCorner& corner : corners) EXPECT_EQ(corner.atRidgeEnd, c.atApexLimit);
    if (c.nearDeg >= 0) {
      double nearest = 1e300;
      for (const SolidCorner& corner : corners)
        nearest = std::min(nearest, std::fabs(corner.phi * 180 / kPi - c.nearDeg));
      EXPECT_LT(nearest, 0.1);
    }

    // Every point of the drawn edge, at the samples and between them, on the cut.
    const Worst w =
        topEdgeError(out, s, trueEdge(s, corners), c.stretch, generatorDrops(s, corners));
    EXPECT_LE(w.distance, 0.01) << "at " << w.phiDeg << "°";

    // Each corner, and each ridge's end, is a point of the drawn edge.
    for (const Point3& p : cornerPoints(s, corners)) {
      double nearest = 1e300;
      for (int k = 20; k <= 380; ++k) {
        const BackOnSolid b = mapBackPoint(out, s, out.topEdgeX[k], out.topEdgeY[k], c.stretch);
        nearest = std::min(nearest, distance3({b.x, b.y, b.z}, p));
      }
      EXPECT_LT(nearest, 1e-6) << "corner at " << std::atan2(p.y, -p.x) * 180 / kPi << "°";
    }

    // The bottom edge and its tab keep to their arcs, on the top edge's generators.
    const double tabOut = c.tabs ? 8 : 0;
    for (int k = 20; k <= 380; ++k) {
      const BackOnSolid top = mapBackPoint(out, s, out.topEdgeX[k], out.topEdgeY[k], c.stretch);
      const BackOnSolid bottom =
          mapBackPoint(out, s, out.bottomEdgeX[k], out.bottomEdgeY[k], c.stretch);
      const BackOnSolid tab =
          mapBackPoint(out, s, out.bottomTabEdgeX[k], out.bottomTabEdgeY[k], c.stretch);
      EXPECT_NEAR(bottom.phi, top.phi, 1e-9) << k;
      EXPECT_NEAR(bottom.z, 0, 1e-9) << k;
      EXPECT_NEAR(tab.phi, top.phi, 1e-9) << k;
      EXPECT_NEAR(tab.z * s.slant() / s.l, -tabOut, 1e-9) << k;
      // Where the pattern is no higher than its bottom arc, the top edge lies on it too.
      EXPECT_GE(top.z, -1e-9) << k;
    }

    // Without a corner (or with one on a whole degree) nothing moves: every sample but
    // the ridge's ends on its whole degree, the top edge on the solid's cut there.
    if (c.wholeDegrees) {
      for (int k = 20; k <= 380; ++k) {
        const BackOnSolid top = mapBack(out, s, k);
        EXPECT_NEAR(top.phi, generatorDeg(k, r.pattern, s) * kPi / 180, 1e-9) << k;
        EXPECT_NEAR(top.z, s.cutZ(top.phi), 1e-9) << k;
      }
    }
  }
}

TEST(NotchedConePattern, SamplesKeepTheirOrderAroundTheMantle) {
  // Samples put on corners and ridge ends never pass a neighbour: mapped back, their
  // generators run from the seam round to the seam. Steep slopes are held at their limits,
  // where corners fall next to (or on) the ridge's ends.
  std::mt19937 rng(2020);
  std::uniform_real_distribution<double> u(0, 1);
  int moved = 0;
  for (int run = 0; run < 3000; ++run) {
    const double o1 = 50 + 3000 * u(rng);
    const double o2 = u(rng) < 0.5 ? o1 * (1.1 + 2 * u(rng)) : o1 / (1.1 + 2 * u(rng));
    const double l = 5 + 800 * u(rng);
    NotchedConeInput in = notchedConeInput(o1, o2, l, (2 * u(rng) - 1) * o2 / 6.3,
                                    (2 * u(rng) - 1) * 89, (2 * u(rng) - 1) * 89);
    in.options.turned = run % 2;
    in.parameters.notchedConeStretch = run % 3 == 0 ? 20 * u(rng) : 0;
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    const Solid s = solidOf(r.parameters, in.options.turned);
    const double stretch = r.parameters.notchedConeStretch;
    const double apexX = out.bottomEdgeX[200] / kT;
    const double apexY = out.bottomEdgeY[200] / kT - r.pattern.radius1;
    double last = -1;
    for (int k = 20; k <= 380; ++k) {
      // A cut held at the apex (or nudged 0.001 mm off it) has no generator of its own.
      if (std::hypot(out.topEdgeX[k] / kT - apexX, out.topEdgeY[k] / kT - apexY) < 0.01) continue;
      const double phi = mapBackPoint(out, s, out.topEdgeX[k], out.topEdgeY[k], stretch).phi;
      ASSERT_GE(phi, last - 1e-9) << "run " << run << " k " << k << " o1 " << o1 << " o2 " << o2
                                  << " l " << l << " e " << r.parameters.notchedConeRidgeOffset
                                  << " a " << r.parameters.notchedConeSlopeA << " b "
                                  << r.parameters.notchedConeSlopeB;
      if (std::fabs(phi - (k - 20) * kPi / 180) > 1e-6) ++moved;
      last = phi;
    }
  }
  EXPECT_GT(moved, 1000);
}

TEST(NotchedConePattern, PlaneNearTheBottomCentreKeepsTrueHeights) {
  // h_a = 50 − 50·tan 45° is 7e-15 in doubles: the plane meets the axis at the bottom.
  PatternOutline out;
  const NotchedConeResult r = buildNotchedCone(notchedConeInput(200, 350, 50, 50, 45, -30), out);
  ASSERT_TRUE(out.allFinite());
  const Solid s = solidOf(r.parameters, false);
  ASSERT_EQ(r.pattern.notchLeft, 174);
  ASSERT_EQ(r.pattern.notchRight, 226);
  for (int k = 174; k <= 226; ++k) {
    const double height = std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k],
                                     out.topEdgeY[k] - out.bottomEdgeY[k]) / kT;
    EXPECT_NEAR(height, s.cutZ(generatorDeg(k, r.pattern, s) * kPi / 180) * s.slant() / s.l,
                0.01) << k;
    // The ridge's end lies on the top circle: the slant there, 55.44.
    const bool end = k == r.pattern.notchLeft || k == r.pattern.notchRight;
    EXPECT_GT(height, end ? s.slant() - 1e-9 : 55.5) << k;
    EXPECT_LT(height, 67.6) << k;
  }
}

TEST(NotchedConePattern, NearlyCylindricalConesKeepTheirHeights) {
  struct Case {
    double o, l, a, b;
  };
  // Equal ends are 0.01 apart: bottom radii of 1e8 and 1.6e9 mm.
  const Case cases[] = {{1000, 1000, 0, 0}, {1000, 1000, 30, -30}, {3141, 5000, 0, 0},
                        {3141, 5000, 20, -35}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o " << c.o << " a " << c.a);
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(notchedConeInput(c.o, c.o, c.l, 0, c.a, c.b), out);
    ASSERT_TRUE(out.allFinite());
    EXPECT_GT(std::fabs(r.pattern.radius1), 1e8 - 1e6);
    const Solid s = solidOf(r.parameters, false);
    for (int k : {20, 65, 110, 200, 290, 380}) {
      const double height = std::hypot(out.topEdgeX[k] - out.bottomEdgeX[k],
                                       out.topEdgeY[k] - out.bottomEdgeY[k]) / kT;
      EXPECT_NEAR(height, s.cutZ((k - 20) * kPi / 180) * s.slant() / s.l, 0.01) << k;
    }
  }
  PatternOutline out;
  EXPECT_NEAR(buildNotchedCone(notchedConeInput(1000, 1000, 1000, 0, 30, -30), out).pattern.seamHeight,
              1091.889, 0.01);
}

TEST(NotchedConePattern, TurnedIsTheNotchAHalfTurnRound) {
  NotchedConeInput turned = notchedConeInput(200, 300, 100, 10, 20, -40);
  turned.options.turned = true;
  const NotchedConeInput plain = notchedConeInput(200, 300, 100, -10, 40, -20);
  PatternOutline a, b;
  const NotchedConeResult ra = buildNotchedCone(turned, a);
  const NotchedConeResult rb = buildNotchedCone(plain, b);
  for (int i = 0; i <= 400; ++i) {
    EXPECT_NEAR(a.topEdgeX[i], b.topEdgeX[i], 1e-9);
    EXPECT_NEAR(a.topEdgeY[i], b.topEdgeY[i], 1e-9);
    EXPECT_NEAR(a.bottomEdgeX[i], b.bottomEdgeX[i], 1e-9);
  }
  EXPECT_EQ(ra.pattern.notchLeft, rb.pattern.notchLeft);
  EXPECT_EQ(ra.pattern.notchRight, rb.pattern.notchRight);
  EXPECT_EQ(ra.parameters.notchedConeRidgeOffset, 10);  // nothing written back turned
}

TEST(NotchedConePattern, StretchLengthensBothArcs) {
  for (const auto& [o1, o2] : {std::pair{200.0, 300.0}, std::pair{300.0, 200.0}}) {
    for (double st : {10.0, -25.0}) {
      SCOPED_TRACE(testing::Message() << "o1 " << o1 << " stretch " << st);
      NotchedConeInput in = notchedConeInput(o1, o2, 100, 0, 0, 0);
      in.parameters.notchedConeStretch = st;
      PatternOutline out;
      buildNotchedCone(in, out);
      EXPECT_NEAR(polylineLength(out.bottomEdgeX, out.bottomEdgeY, 20, 380) / kT, o1 + st, 0.01);
      EXPECT_NEAR(polylineLength(out.topEdgeX, out.topEdgeY, 20, 380) / kT, o2 + st, 0.01);
    }
  }
}

TEST(NotchedConePattern, TabsLieTheirWidthOutsideTheEdges) {
  for (const auto& [o1, o2] : {std::pair{200.0, 300.0}, std::pair{300.0, 200.0}}) {
    SCOPED_TRACE(o1);
    NotchedConeInput in = notchedConeInput(o1, o2, 100, 0, 30, -30);
    in.tabs = tabWidths(10, 12, 10, 8);
    PatternOutline out;
    buildNotchedCone(in, out);
    double lowest = out.bottomTabEdgeY[0], leftmost = out.bottomTabEdgeX[0];
    for (int i = 0; i <= 400; ++i) {
      lowest = std::min({lowest, out.bottomTabEdgeY[i], out.topTabEdgeY[i]});
      leftmost = std::min({leftmost, out.bottomTabEdgeX[i], out.topTabEdgeX[i]});
    }
    EXPECT_NEAR(lowest, 0, 1e-9);
    EXPECT_NEAR(leftmost, 0, 1e-9);
    for (int k = 21; k <= 379; ++k) {
      if (tabtest::onTakenOutLoop(out.topTabEdgeX, out.topTabEdgeY, k)) {
        // At the V the offset loops: the loop's points stand on its meeting point, at
        // least the tab width from the edge.
        EXPECT_GT(tabtest::distanceToPolyline(out.topTabEdgeX[k], out.topTabEdgeY[k],
                                              out.topEdgeX, out.topEdgeY, 0, 400) / kT,
                  10 * 0.999) << k;
        continue;
      }
      // 10 mm along the normal to the chord of the neighbours, away from the bottom.
      const double dx = out.topTabEdgeX[k] - out.topEdgeX[k];
      const double dy = out.topTabEdgeY[k] - out.topEdgeY[k];
      EXPECT_NEAR(std::hypot(dx, dy) / kT, 10, 1e-9) << k;
      const double cx = out.topEdgeX[k + 1] - out.topEdgeX[k - 1];
      const double cy = out.topEdgeY[k + 1] - out.topEdgeY[k - 1];
      // (A level chord counts as rising by 0.001 mm: the normal leans by that much.)
      EXPECT_NEAR(dx * cx + dy * cy, 0, 1e-3 * std::hypot(dx, dy) * std::hypot(cx, cy)) << k;
      EXPECT_GT(out.topTabEdgeY[k], out.topEdgeY[k]) << k;
    }
    // The side tabs end the tab width from the seam generators (their angle is single
    // precision).
    const double L = 10 * kT, R = 12 * kT;
    EXPECT_NEAR(distanceFromLine(out.topEdgeX[0], out.topEdgeY[0], out.bottomEdgeX[20],
                                 out.bottomEdgeY[20], out.topEdgeX[20], out.topEdgeY[20]), L, 1e-3);
    EXPECT_NEAR(distanceFromLine(out.bottomEdgeX[0], out.bottomEdgeY[0], out.bottomEdgeX[20],
                                 out.bottomEdgeY[20], out.topEdgeX[20], out.topEdgeY[20]), L, 1e-3);
    EXPECT_NEAR(distanceFromLine(out.topTabEdgeX[400], out.topTabEdgeY[400], out.bottomEdgeX[380],
                                 out.bottomEdgeY[380], out.topEdgeX[380], out.topEdgeY[380]), R, 1e-3);
    EXPECT_NEAR(distanceFromLine(out.bottomTabEdgeX[400], out.bottomTabEdgeY[400],
                                 out.bottomEdgeX[380], out.bottomEdgeY[380], out.topEdgeX[380],
                                 out.topEdgeY[380]), R, 1e-3);
    // The bottom tab's arc lies 8 mm outside the bottom arc at every generator.
    for (int k = 20; k <= 380; k += 40)
      EXPECT_NEAR(std::hypot(out.bottomTabEdgeX[k] - out.bottomEdgeX[k],
                             out.bottomTabEdgeY[k] - out.bottomEdgeY[k]) / kT, 8, 1e-9);
  }
}

TEST(NotchedConePattern, LinesRunBetweenTheirOutlines) {
  struct Case {
    double o2, e;
    int left, right;
  };
  // A ridge at its limit near x = +r2 of a wide top puts both notch generators on
  // index 200 (ties go low); near −r2 on the seam.
  const double r2 = 300 / 2 / kPi, wide = 3000 / 2 / kPi;
  const Case cases[] = {{300, 0, 110, 290},
                        {300, r2 * std::cos(60 * kPi / 180), 140, 260},
                        {300, r2 - 0.01, 199, 201},
                        {3000, wide - 0.01, 200, 200},
                        {3000, -(wide - 0.01), 20, 380}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.e);
    NotchedConeInput in = notchedConeInput(200, c.o2, 100, c.e, 20, -20);
    in.tabs = tabWidths(10, 10, 10, 10);
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    EXPECT_EQ(r.pattern.notchLeft, c.left);
    EXPECT_EQ(r.pattern.notchRight, c.right);
    auto ends = [&](const PatternOutline::Line& xs, const PatternOutline::Line& ys, double bx,
                    double by, double tx, double ty) {
      EXPECT_NEAR(xs[0], bx, 1e-9);
      EXPECT_NEAR(ys[0], by, 1e-9);
      EXPECT_NEAR(xs[30], tx, 1e-9);
      EXPECT_NEAR(ys[30], ty, 1e-9);
      for (int j = 0; j <= 30; ++j)
        EXPECT_NEAR(distanceFromLine(xs[j], ys[j], bx, by, tx, ty), 0, 1e-9);
    };
    // Marks edge to edge on the generators through the ridge's ends; next to the seam or
    // the middle generator (which keep their whole degree) they still stand on the ends.
    const Solid s = solidOf(r.parameters, false);
    const PlacedGenerator g1 = placedGenerator(out, s, ridgeEndDeg(s));
    const PlacedGenerator g2 = placedGenerator(out, s, 360 - ridgeEndDeg(s));
    ends(out.lineMark1X, out.lineMark1Y, g1.bottomX, g1.bottomY, g1.topX, g1.topY);
    ends(out.lineMark2X, out.lineMark2Y, g2.bottomX, g2.bottomY, g2.topX, g2.topY);
    const bool fixed = c.left == 20 || c.left == 200;
    if (!fixed) {
      ends(out.lineMark1X, out.lineMark1Y, out.bottomEdgeX[c.left], out.bottomEdgeY[c.left],
           out.topEdgeX[c.left], out.topEdgeY[c.left]);
      ends(out.lineMark2X, out.lineMark2Y, out.bottomEdgeX[c.right], out.bottomEdgeY[c.right],
           out.topEdgeX[c.right], out.topEdgeY[c.right]);
    }
    // The two ends lie symmetric about the middle generator, and so do their marks.
    for (int j = 0; j <= 30; ++j) {
      EXPECT_NEAR(out.lineMark1X[j] + out.lineMark2X[j], 2 * out.bottomEdgeX[200], 1e-6) << j;
      EXPECT_NEAR(out.lineMark1Y[j], out.lineMark2Y[j], 1e-6) << j;
    }
    ends(out.lineSeamLeftX, out.lineSeamLeftY, out.bottomTabEdgeX[20], out.bottomTabEdgeY[20],
         out.topTabEdgeX[20], out.topTabEdgeY[20]);
    ends(out.lineTabRightX, out.lineTabRightY, out.bottomTabEdgeX[400], out.bottomTabEdgeY[400],
         out.topTabEdgeX[400], out.topTabEdgeY[400]);
    // The middle line on the 180° generator, from where it meets the top tab line to where
    // it meets the bottom one.
    for (int j = 0; j <= 50; ++j) EXPECT_DOUBLE_EQ(out.lineMiddleX[j], out.topEdgeX[200]);
    const tabtest::MiddleOnTabLines m = tabtest::middleOnTabLines(out);
    EXPECT_LT(m.topOff, 1e-6);
    EXPECT_LT(m.bottomOff, 1e-6);
    EXPECT_GT(m.topFirst, 1 - 1e-9);  // no meeting short of the end
    EXPECT_GT(m.bottomFirst, 1 - 1e-9);
    if (fixed) {
      // Within half a degree of the seam or the middle generator, not on it.
      EXPECT_GT(std::fabs(out.lineMark1X[30] - out.topEdgeX[c.left]), 0.5 * kT);
    }
  }
}

// ---------------------------------------------------------------------------------------
// The opening

TEST(NotchedConeHole, CaptionTable) {
  struct Case {
    double o1, o2, e, a, b;
    bool turned;
    int ridge;
    const char *vertical, *horizontal, *notch;
  };
  const Case cases[] = {
      {200, 300, 0, 30, -30, false, 90, "121,4", "95,5", "95,5"},
      {200, 300, 10, 30, -30, false, 102, "121,4", "97,3", "93,4"},
      {300, 200, 0, 30, -30, false, 90, "67,3", "63,7", "63,7"},
      {200, 300, 0, 30, 0, false, 90, "108,5", "95,5", "95,5"},
      {200, 300, 0, 30, -30, true, 90, "121,4", "95,5", "95,5"},
      {200, 300, 10, 30, -30, true, 102, "121,4", "97,3", "93,4"},
  };
  const durazid::test::ScopedDecimalMark comma(',');
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " e " << c.e << " b " << c.b
                                    << " turned " << c.turned);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, 100, c.e, c.a, c.b);
    in.options.hole = true;
    in.options.turned = c.turned;
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    EXPECT_TRUE(r.holePanel);
    EXPECT_EQ(r.opening.ridgeIndex, c.ridge);
    EXPECT_EQ(notchedConeHoleVerticalText(r.opening), std::string("navpični= ") + c.vertical + " mm");
    EXPECT_EQ(notchedConeHoleHorizontalText(r.opening),
              std::string("vodoravni= ") + c.horizontal + " mm");
    EXPECT_EQ(notchedConeHoleRidgeText(r.opening), std::string("zarezni= ") + c.notch + " mm");
    // The closed forms behind them: the ridge chord of the top circle and its diameter.
    const double r2 = c.o2 / 2 / kPi;
    EXPECT_NEAR(r.opening.ridge, 2 * std::sqrt(r2 * r2 - c.e * c.e), 0.1);
  }
  // At e = 0, a = −b: twice the cut's distance across on the far generator over cos a.
  PatternOutline out;
  NotchedConeInput in = defaults();
  in.options.hole = true;
  const double r1 = 100 / kPi, r2 = 150 / kPi, t = std::tan(30 * kPi / 180);
  const double x = r2 / (1 - t * (r2 - r1) / 100);
  EXPECT_NEAR(buildNotchedCone(in, out).opening.vertical, 2 * x / std::cos(30 * kPi / 180), 1e-9);
}

TEST(NotchedConeHole, EveryOutlinePointLiesOnItsPlaneAndTheCone) {
  struct Case {
    double o1, o2, l, e, a, b;
    bool turned;
  };
  const Case cases[] = {{200, 300, 100, 0, 30, -30, false},  {300, 200, 100, 0, 30, -30, false},
                        {200, 300, 100, 10, 20, -40, true},  {300, 200, 100, -12, -15, 25, false},
                        {600, 1500, 400, -100, 10, 60, false}, {200, 300, 100, 0, -80, -30, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " e " << c.e << " a " << c.a << " turned "
                                    << c.turned);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
    in.options.hole = true;
    in.options.turned = c.turned;
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    const Solid s = solidOf(r.parameters, false);
    // v is measured from the ridge line: v(0) is the seam generator's cut, from the solid.
    const double z0 = s.cutZ(0);
    ASSERT_GT(z0, 0);
    const double v0 = (-s.radiusAt(z0) - s.e) / std::cos(s.slopeAt(0));
    const double ridgeY = out.topEdgeY[0] - (c.turned ? -v0 : v0) * kT;
    int onCone = 0;
    const int ri = r.opening.ridgeIndex;
    for (int i = 0; i < 360; ++i) {
      // The points at the ridge's ends stand on them (0 and 180 keep their whole degree).
      const bool end = ri != 0 && ri != 180 && (i == ri || i == 360 - ri);
      const double phi = !end ? i * kPi / 180
                         : i == ri ? ridgeEndDeg(s) * kPi / 180
                                   : (360 - ridgeEndDeg(s)) * kPi / 180;
      const double slope = s.slopeAt(phi);
      double v = (out.topEdgeY[i] - ridgeY) / kT;
      if (c.turned) v = -v;
      const double u = (out.topEdgeX[i] - out.topEdgeX[0]) / kT;  // u(0) = 0: the seam
      const double x = s.e + v * std::cos(slope), y = -u, z = s.l + v * std::sin(slope);
      EXPECT_GE(z, -1e-9) << i;
      if (z < 1e-9) {
        EXPECT_LE(std::hypot(x, y), s.r1() + 1e-9) << i;  // on the bottom disc
        continue;
      }
      EXPECT_NEAR(std::hypot(x, y), s.radiusAt(z), 1e-9) << i;
      double angle = std::atan2(y, -x);
      if (angle < -1e-9) angle += 2 * kPi;
      EXPECT_NEAR(angle, phi, 1e-9) << i;
      ++onCone;
    }
    EXPECT_GT(onCone, 200);
  }
}

TEST(NotchedConeHole, RidgeLineEndsOnTheTopCircle) {
  struct Case {
    double o1, o2, l, e, a, b;
    bool turned;
    int ridge;           // i*
    const char* notch;   // "zarezni=", or nullptr
  };
  const double wide = 3000 / 2 / kPi;
  const Case cases[] = {
      {600, 300, 200, 20, 50, -40, false, 115, "86,7"},  // it showed 86,5
      {200, 300, 100, 8.7, 60, -60, false, 100, nullptr},
      {200, 300, 100, 8.7, 60, -60, true, 100, nullptr},
      {200, 300, 100, -17.3, 25, -45, false, 69, nullptr},
      {200, 300, 100, 10, 30, -30, false, 102, "93,4"},
      // Within half a degree of the far generator and of the seam: points 180 and 0
      // stay where they are, the ridge line still has its true length.
      {200, 3000, 1000, wide - 0.01, 1, -1, false, 180, nullptr},
      {200, 3000, 1000, -(wide - 0.01), 1, -1, false, 0, nullptr},
  };
  const durazid::test::ScopedDecimalMark comma(',');
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " e " << c.e
                                    << " turned " << c.turned);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
    in.options.hole = true;
    in.options.turned = c.turned;
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    const Solid s = solidOf(r.parameters, false);
    ASSERT_EQ(r.opening.ridgeIndex, c.ridge);
    const double half = s.r2() * std::sin(ridgeEndDeg(s) * kPi / 180);
    EXPECT_NEAR(r.opening.ridge, 2 * half, 0.01);
    EXPECT_NEAR(r.opening.ridge, 2 * std::sqrt(s.r2() * s.r2() - s.e * s.e), 0.01);
    if (c.notch) {
      EXPECT_EQ(notchedConeHoleRidgeText(r.opening), std::string("zarezni= ") + c.notch + " mm");
    }
    // v from the ridge line, found through the seam's cut on the solid; u(0) = 0.
    const double z0 = s.cutZ(0);
    ASSERT_GT(z0, 0);
    const double v0 = (-s.radiusAt(z0) - s.e) / std::cos(s.slopeAt(0));
    const double sign = c.turned ? -1 : 1;
    const double ridgeY = out.topEdgeY[0] - sign * v0 * kT;
    auto u = [&](double x) { return (x - out.topEdgeX[0]) / kT; };
    // The dashed ridge line from end to end, at v = 0.
    EXPECT_NEAR(u(out.lineMark1X[0]), -half, 0.01);
    EXPECT_NEAR(u(out.lineMark1X[30]), half, 0.01);
    for (int j = 0; j <= 30; ++j) EXPECT_NEAR((out.lineMark1Y[j] - ridgeY) / kT, 0, 0.01) << j;
    if (c.ridge != 0 && c.ridge != 180) {
      for (const auto& [i, want] : {std::pair{c.ridge, -half}, std::pair{360 - c.ridge, half}}) {
        EXPECT_NEAR(u(out.topEdgeX[i]), want, 0.01) << i;
        EXPECT_NEAR((out.topEdgeY[i] - ridgeY) / kT, 0, 0.01) << i;
      }
    } else {
      // The seam and the far generator on the axis: u = 0.
      EXPECT_NEAR(out.topEdgeX[180], out.topEdgeX[0], 1e-9);
      EXPECT_GT(r.opening.ridge, 5);
    }
  }
}

TEST(NotchedConeHole, HorizontalWidthIsTheChordWhereTheOpeningRunsAlongTheBottom) {
  struct Case {
    double o1, o2, l, e, a, b;
    const char* horizontal;
    bool throughApex;  // a is held where plane a passes through the apex
  };
  // Plane a dips under the bottom across the axis: points 90 and 270 lie on the chord.
  const Case cases[] = {{200, 300, 100, -40, -75, -30, "57,9", false},  // it showed 45,7
                        {909.4, 1876.6, 42.4, -254.54, -17.92, 20.05, "151,4", true}};  // 92,1
  const durazid::test::ScopedDecimalMark comma(',');
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " turned " << turned);
      NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
      in.options.hole = true;
      in.options.turned = turned;
      PatternOutline out;
      const NotchedConeResult r = buildNotchedCone(in, out);
      ASSERT_TRUE(out.allFinite());
      const Solid s = solidOf(r.parameters, false);  // the slopes in force
      const double t = std::tan(s.a * kPi / 180);
      ASSERT_LT(s.l - s.e * t, 0);  // plane a is under the bottom over the axis
      const double across = s.e - s.l / t;  // where plane a meets z = 0
      const double half = std::sqrt(s.r1() * s.r1() - across * across);
      EXPECT_NEAR(r.opening.horizontal, 2 * half, 1e-9);
      // Through the apex the bottom chord is the ridge's chord of the top circle scaled
      // by o1/o2.
      if (c.throughApex) {
        EXPECT_NEAR(s.a, std::atan(s.o2 * s.l / (s.o2 - s.o1) / s.e) * 180 / kPi, 1e-9);
        EXPECT_NEAR(r.opening.horizontal,
                    s.o1 / s.o2 * 2 * std::sqrt(s.r2() * s.r2() - s.e * s.e), 1e-9);
      }
      EXPECT_EQ(notchedConeHoleHorizontalText(r.opening),
                std::string("vodoravni= ") + c.horizontal + " mm");
      // The horizontal axis between the chord's ends, at its height.
      const double x0 = out.topEdgeX[0], chordY = out.topEdgeY[90];
      EXPECT_NEAR(out.lineSeamLeftX[0], x0 - half * kT, 1e-6);
      EXPECT_NEAR(out.lineSeamLeftX[30], x0 + half * kT, 1e-6);
      for (int j = 0; j <= 30; ++j) EXPECT_NEAR(out.lineSeamLeftY[j], chordY, 1e-9) << j;
      EXPECT_EQ(out.lineTabLeftX, out.lineSeamLeftX);
      EXPECT_EQ(out.lineTabLeftY, out.lineSeamLeftY);
      // The outline keeps the chord spread evenly from end to end, 90 and 270 inside it.
      int first = 90, last = 270;
      while (std::fabs(out.topEdgeY[first - 1] - chordY) < 1e-9) --first;
      while (std::fabs(out.topEdgeY[last + 1] - chordY) < 1e-9) ++last;
      ASSERT_LT(first, 90);
      EXPECT_NEAR(out.topEdgeX[first], x0 - half * kT, 1e-6);
      EXPECT_NEAR(out.topEdgeX[last], x0 + half * kT, 1e-6);
      const double step = (out.topEdgeX[last] - out.topEdgeX[first]) / (last - first);
      for (int i = first + 1; i <= last; ++i)
        EXPECT_NEAR(out.topEdgeX[i] - out.topEdgeX[i - 1], step, 1e-6) << i;
      EXPECT_GT(out.topEdgeX[90], x0 - half * kT + step / 2);
    }
  }
}

TEST(NotchedConeHole, OpeningIsAsLongAsTheDevelopedTopEdge) {
  struct Case {
    double o1, o2, l, e, a, b;
  };
  const double r2 = 300 / 2 / kPi;
  const Case cases[] = {{200, 300, 100, 0, 30, -30},    {300, 200, 100, 0, 30, -30},
                        {200, 300, 100, 0, 10, -45},    {600, 1500, 400, 0, 25, -5},
                        {200, 300, 100, r2 / 2, 30, -30}, {1500, 600, 200, 0, -20, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " o2 " << c.o2 << " e " << c.e);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
    PatternOutline pattern, hole;
    const NotchedConeResult r = buildNotchedCone(in, pattern);
    in.options.hole = true;
    buildNotchedCone(in, hole);
    const double top = polylineLength(pattern.topEdgeX, pattern.topEdgeY, 20, 380);
    const double around = polylineLength(hole.topEdgeX, hole.topEdgeY, 0, 360);
    EXPECT_NEAR(around / top, 1, 1e-4);
    EXPECT_NEAR(top / kT, solidOf(r.parameters, false).cutLength(), 1e-4 * top / kT);
  }
}

TEST(NotchedConeHole, OutlineFollowsTheCutFaceBetweenSamplesAndKeepsItsCorners) {
  for (const CornerCase& c : kCornerCases) {
    SCOPED_TRACE(c.name);
    NotchedConeInput in = notchedConeInput(c.o1, c.o2, c.l, c.e, c.a, c.b);
    in.options.hole = true;
    in.options.turned = c.turned;
    in.options.tabs = c.tabs;
    in.tabInnerSetting = 5;
    PatternOutline out;
    const NotchedConeResult r = buildNotchedCone(in, out);
    ASSERT_TRUE(out.allFinite());
    const Solid s = solidOf(r.parameters, false);  // the opening is drawn mirrored instead
    const std::vector<SolidCorner> corners = bottomCorners(s);
    ASSERT_EQ(static_cast<int>(corners.size()), c.corners);
    std::vector<std::pair<Point3, Point3>> straight = bottomChords(s, corners);
    ASSERT_EQ(2 * straight.size(), corners.size());
    for (const auto& drop : generatorDrops(s, corners)) straight.push_back(drop);

    const Worst w = openingError(out, s, c.turned, trueEdge(s, corners), straight);
    EXPECT_LE(w.distance, 0.01) << "at " << w.phiDeg << "°";

    // Each end of a chord is a point of the outline, and so is each ridge's end.
    for (const Point3& p : cornerPoints(s, corners)) {
      double nearest = 1e300;
      for (int i = 0; i < 360; ++i)
        nearest = std::min(nearest, distance3(openingVertex(out, s, c.turned, i), p));
      EXPECT_LT(nearest, 1e-6) << "corner at " << std::atan2(p.y, -p.x) * 180 / kPi << "°";
    }
  }
}

TEST(NotchedConeHole, ChordAlongTheBottomDiscIsSpreadEvenly) {
  struct Case {
    double a, b;
    double steep;   // the plane that leaves the cone through the bottom, degrees
    double toward;  // +1: on plane a's side (far from the seam), −1: across the seam
  };
  // Plane a at −80° dips under the bottom opposite the seam; plane b at +80° at the seam,
  // where the chord's points run on across point 0.
  const Case cases[] = {{-80, -30, -80, 1}, {30, 80, 80, -1}};
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b << " turned " << turned);
      NotchedConeInput in = notchedConeInput(200, 300, 100, 0, c.a, c.b);
      in.options.hole = true;
      in.options.turned = turned;
      PatternOutline out;
      buildNotchedCone(in, out);
      ASSERT_TRUE(out.allFinite());
      const double r1 = 100 / kPi, t = std::tan(c.steep * kPi / 180);
      const double across = -100 / t;  // where the plane meets z = 0 (e = 0: h_p = l)
      const double half = std::sqrt(r1 * r1 - across * across);
      const double chordV = across / std::cos(c.steep * kPi / 180);
      EXPECT_NEAR(chordV, c.toward * 101.54, 0.005);
      EXPECT_NEAR(half, 26.5, 0.05);
      const double ridgeY = out.lineMark1Y[0];
      const double axisX = (out.topEdgeX[90] + out.topEdgeX[270]) / 2;  // u = 0
      const double sign = turned ? -1 : 1;
      std::vector<bool> on(360);
      int count = 0;
      for (int i = 0; i < 360; ++i) {
        on[i] = std::fabs((out.topEdgeY[i] - ridgeY) / kT - sign * chordV) < 1e-9;
        count += on[i];
      }
      ASSERT_GT(count, 50);
      // One run in the outline's order, from the end nearer the point before it.
      int first = 0;
      while (!(on[first] && !on[(first + 359) % 360])) ++first;
      for (int j = 0; j < 360; ++j) ASSERT_EQ(on[(first + j) % 360], j < count) << j;
      const int last = (first + count - 1) % 360;
      EXPECT_NEAR((out.topEdgeX[first] - axisX) / kT, -c.toward * half, 1e-9);
      EXPECT_NEAR((out.topEdgeX[last] - axisX) / kT, c.toward * half, 1e-9);
      const double step = (out.topEdgeX[last] - out.topEdgeX[first]) / (count - 1);
      EXPECT_GT(step * c.toward, 0);
      for (int j = 1; j < count; ++j)
        EXPECT_NEAR(out.topEdgeX[(first + j) % 360] - out.topEdgeX[(first + j - 1) % 360], step,
                    1e-9) << j;
      EXPECT_EQ(out.topEdgeX[360], out.topEdgeX[0]);
    }
  }
}

TEST(NotchedConeHole, InnerTabStaysInsideTheOpening) {
  struct Case {
    double o1, o2, e, a, b;
  };
  const Case cases[] = {{200, 300, 0, 30, -30},    {200, 300, 0, -80, -30},
                        {200, 300, 0, 30, 80},     {300, 200, 10, 20, -20},
                        {600, 1500, -100, 10, 60}, {200, 300, 0, 0, 0}};
  for (const Case& c : cases) {
    for (bool turned : {false, true}) {
      SCOPED_TRACE(testing::Message() << "o1 " << c.o1 << " a " << c.a << " turned " << turned);
      NotchedConeInput in = notchedConeInput(c.o1, c.o2, 100, c.e, c.a, c.b);
      in.options.hole = true;
      in.options.turned = turned;
      in.options.tabs = true;
      in.tabInnerSetting = 5;
      PatternOutline out;
      buildNotchedCone(in, out);
      ASSERT_TRUE(out.allFinite());
      int atWidth = 0;
      for (int i = 0; i <= 400; ++i) {
        EXPECT_TRUE(insidePolygon(out.topTabEdgeX[i], out.topTabEdgeY[i], out.topEdgeX,
                                  out.topEdgeY, 0, 359)) << i;
        if (i < 360 && std::fabs(std::hypot(out.topTabEdgeX[i] - out.topEdgeX[i],
                                            out.topTabEdgeY[i] - out.topEdgeY[i]) - 5 * kT) < 1e-6)
          ++atWidth;
      }
      EXPECT_GT(atWidth, 250);
      EXPECT_EQ(out.topTabEdgeX[360], out.topTabEdgeX[0]);
      EXPECT_EQ(out.topTabEdgeY[400], out.topTabEdgeY[0]);
    }
  }
}

TEST(NotchedConeHole, PlacementAndTheOtherPolylines) {
  NotchedConeInput in = defaults();
  in.options.hole = true;
  in.parameters.notchedConeHoleShiftX = 10;
  in.parameters.notchedConeHoleShiftY = 5;
  PatternOutline out;
  const NotchedConeResult r = buildNotchedCone(in, out);
  double minX = out.topEdgeX[0], minY = out.topEdgeY[0];
  for (int i = 0; i <= 400; ++i) minX = std::min(minX, out.topEdgeX[i]), minY = std::min(minY, out.topEdgeY[i]);
  EXPECT_NEAR(minX, 567, 1e-9);
  EXPECT_NEAR(minY, 283.5, 1e-9);
  EXPECT_EQ(out.topTabEdgeX, out.topEdgeX);  // no "Zavihki": the tab is the outline
  EXPECT_EQ(out.topTabEdgeY, out.topEdgeY);
  for (int i = 361; i <= 400; ++i) {
    EXPECT_EQ(out.topEdgeX[i], out.topEdgeX[360]);
    EXPECT_EQ(out.topEdgeY[i], out.topEdgeY[360]);
  }
  EXPECT_EQ(out.topEdgeX[360], out.topEdgeX[0]);
  for (int i = 0; i <= 400; ++i) {
    EXPECT_EQ(out.bottomEdgeX[i], out.topEdgeX[0]);
    EXPECT_EQ(out.bottomTabEdgeY[i], out.topEdgeY[0]);
  }
  // The ridge line across the opening, at the height of point i*, both marks.
  const int ri = r.opening.ridgeIndex;
  for (int j = 0; j <= 30; ++j) {
    EXPECT_NEAR(out.lineMark1Y[j], out.topEdgeY[ri], 1e-9);
    EXPECT_NEAR(out.lineMark1X[j], out.topEdgeX[ri] + j * (out.topEdgeX[360 - ri] - out.topEdgeX[ri]) / 30, 1e-9);
  }
  EXPECT_EQ(out.lineMark2X, out.lineMark1X);
  EXPECT_EQ(out.lineMark2Y, out.lineMark1Y);
  EXPECT_NEAR(out.lineMark1X[30] - out.lineMark1X[0], r.opening.ridge * kT, 1e-9);
  // Axes: horizontal through points 90 and 270, vertical at point 0.
  EXPECT_NEAR(out.lineSeamLeftY[30], out.topEdgeY[90], 1e-9);
  EXPECT_NEAR(out.lineSeamLeftX[30], out.topEdgeX[270], 1e-9);
  EXPECT_EQ(out.lineTabLeftX, out.lineSeamLeftX);
  EXPECT_EQ(out.lineMiddleX[50], out.topEdgeX[0]);
  EXPECT_EQ(out.lineMiddleY[0], out.topEdgeY[180]);
  EXPECT_EQ(out.lineMiddleY[50], out.topEdgeY[0]);
  // Turned: the same outline mirrored top to bottom.
  in.options.turned = true;
  PatternOutline mirrored;
  buildNotchedCone(in, mirrored);
  double maxY = out.topEdgeY[0];
  for (int i = 0; i <= 360; ++i) maxY = std::max(maxY, out.topEdgeY[i]);
  for (int i = 0; i <= 360; ++i) {
    EXPECT_NEAR(mirrored.topEdgeX[i], out.topEdgeX[i], 1e-9);
    EXPECT_NEAR(mirrored.topEdgeY[i] - 283.5, maxY - out.topEdgeY[i], 1e-9);
  }
}

// ---------------------------------------------------------------------------------------
// Whatever the inputs, the build ends with finite values everywhere.

TEST(NotchedConeBuild, AnyInputGivesAFiniteOutline) {
  std::mt19937 rng(6161);
  std::uniform_real_distribution<double> u(0, 1);
  const double specials[] = {0,     -0.0,  -1,   1e-300, -1e-300, 0.01,  1e9,
                             -1e9,  1e308, -1e308, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
  auto value = [&](double scale) {
    const double pick = u(rng);
    if (pick < 0.15) return specials[static_cast<int>(u(rng) * std::size(specials))];
    if (pick < 0.25) return (2 * u(rng) - 1) * 1e6;
    return (2 * u(rng) - 0.4) * scale;
  };
  struct Mode {
    bool hole, turned, tabs;
  };
  const Mode modes[] = {{false, false, false}, {false, true, false}, {false, false, true},
                        {false, true, true},   {true, false, false}, {true, true, false},
                        {true, false, true},   {true, true, true}};
  for (const Mode& mode : modes) {
    for (int run = 0; run < 10000; ++run) {
      NotchedConeInput in;
      NotchedConeParameters& p = in.parameters;
      p.notchedConeCircumference1 = value(3200);
      p.notchedConeCircumference2 = value(3200);
      p.notchedConeLength = value(3000);
      p.notchedConeSlopeA = value(90);
      p.notchedConeSlopeB = value(90);
      p.notchedConeStretch = value(100);
      p.notchedConeHoleShiftX = value(100);
      p.notchedConeHoleShiftY = static_cast<float>(value(100));
      const double d2 = std::isfinite(p.notchedConeCircumference2)
                            ? std::clamp(p.notchedConeCircumference2, 0.01, 1000 * kPi) / kPi
                            : 1;
      switch (run % 6) {
        case 0:  // the ridge at either limit
          p.notchedConeRidgeOffset = (u(rng) < 0.5 ? 1 : -1) * (d2 / 2 - 0.01);
          break;
        case 1:  // flatter than 2°: a short cone between very different ends
          p.notchedConeCircumference1 = 3000 * u(rng);
          p.notchedConeCircumference2 = 3000 * u(rng);
          p.notchedConeLength = 1 + 20 * u(rng);
          p.notchedConeRidgeOffset = value(500);
          break;
        case 2:  // nearly equal ends on a long cone: radii towards 1e9 mm
          p.notchedConeCircumference1 = 3141.59 * u(rng);
          p.notchedConeCircumference2 =
              p.notchedConeCircumference1 + (u(rng) < 0.5 ? 0 : 0.01 * (2 * u(rng) - 1));
          p.notchedConeLength = 5000 * u(rng);
          p.notchedConeRidgeOffset = value(500);
          break;
        default:
          p.notchedConeRidgeOffset = value(500);
      }
      in.options = {mode.turned, mode.hole, mode.tabs};
      if (mode.tabs)
        in.tabs = tabWidths(100 * u(rng), 100 * u(rng), 100 * u(rng),
                            static_cast<float>(100 * u(rng)));
      in.tabInnerSetting = run % 5 == 0 ? 0 : 100 * u(rng);
      const NotchedConeInput given = in;
      PatternOutline out;
      const NotchedConeResult r = buildNotchedCone(in, out);
      const NotchedConeParameters& q = r.parameters;
      ASSERT_TRUE(out.allFinite())
          << "hole " << mode.hole << " turned " << mode.turned << " tabs " << mode.tabs << " run "
          << run << " o1 " << given.parameters.notchedConeCircumference1 << " o2 "
          << given.parameters.notchedConeCircumference2 << " l "
          << given.parameters.notchedConeLength << " e " << given.parameters.notchedConeRidgeOffset
          << " a " << given.parameters.notchedConeSlopeA << " b "
          << given.parameters.notchedConeSlopeB;
      for (const BoxWrite& w : r.writeBacks) ASSERT_TRUE(std::isfinite(w.value)) << w.box;
      for (double v : {q.notchedConeCircumference1, q.notchedConeCircumference2,
                       q.notchedConeDiameter1, q.notchedConeDiameter2, q.notchedConeLength,
                       q.notchedConeRidgeOffset, q.notchedConeSlopeA, q.notchedConeSlopeB,
                       q.notchedConeStretch, q.notchedConeStretchDiameter,
                       q.notchedConeHoleShiftX, double(q.notchedConeHoleShiftY),
                       r.scratch.offsetPointX, r.scratch.offsetPointY, r.pattern.seamHeight,
                       r.pattern.middleHeight, r.pattern.slant, r.opening.vertical,
                       r.opening.horizontal, r.opening.ridge})
        ASSERT_TRUE(std::isfinite(v)) << run;
      ASSERT_NE(q.notchedConeCircumference2, q.notchedConeCircumference1);
      ASSERT_LE(std::fabs(q.notchedConeSlopeA), 89.99);
      ASSERT_LE(std::fabs(q.notchedConeSlopeB), 89.99);
      if (!mode.hole) {
        // Points 20 and 380 are the one seam generator: the same height at both seams.
        const double right = std::hypot(out.topEdgeX[380] - out.bottomEdgeX[380],
                                        out.topEdgeY[380] - out.bottomEdgeY[380]) / kT;
        ASSERT_NEAR(right, r.pattern.seamHeight, 1e-6 * std::max(1.0, std::fabs(r.pattern.radius1)))
            << run;
      }
    }
  }
}
