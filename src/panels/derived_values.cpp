/*
 * Builds the comment texts of the branch and the two cone types and writes them into the main
 * window's komentar label. branchCommentText turns the two circumferences into half the diameter
 * difference. coneSlopeCommentText first clamps the diameters it receives by reference, recomputes
 * their circumferences and only then gives the side's slope, so the two cone show functions
 * rewrite their state members as they show the text.
 */
#include "panels/derived_values.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/geometry_routines.h"
#include "model/numbers.h"

namespace durazid {

std::string branchCommentText(double mainCircumference, double branchCircumference, double pi) {
  // (O - o) / pi / 2 is half the diameter difference. Example: O = 100π and o = 50π give 25.
  const double z = std::fabs((mainCircumference - branchCircumference) / pi / 2);
  return "Največji možen zamik priklj. proti robu glavne cevi je:  +/- " + format1(z) + " mm";
}

std::string coneSlopeCommentText(double& d1, double& d2, double& o1, double& o2, double length,
                                 double pi) {
  // A diameter near the largest double has no circumference in range; it stops there.
  auto circumference = [pi](double d) { return withinDoubleRange(d * pi); };
  // Written as !(x > 0) so that NaN is clamped as well.
  if (!(d2 > 0)) d2 = 0.01;
  o2 = circumference(d2);
  if (!(d1 >= 0)) d1 = 0;
  o1 = circumference(d1);
  // The second leg is the difference of the two radii. Example: length 100, d2 = 300, d1 = 100
  // give a slant of about 141.42, a ratio of 0.7071 and so 45° both from the horizontal and from
  // the axis.
  const double slant = std::hypot(length, (o2 - o1) / 2 / pi);
  // No slant at all (no length, equal diameters): the side stands like a cylinder's.
  double ratio = slant > 0 ? length / slant : 1.0;
  // An infinite length gives an infinite slant, and inf / inf is NaN.
  if (!std::isfinite(ratio)) ratio = 1.0;
  const double a = arcCos(ratio, pi) / pi * 180;
  return "Nagib stranice stožca = +/- " + format1(90 - a) + "° glede na horiz. oz. +/- " +
         format1(a) + "° glede na os.";
}

void showBranchComment(platform::Form& durazid, const MainState& s) {
  durazid.setText("komentar", branchCommentText(s.branch.branchMainCircumference,
                                                s.branch.branchCircumference, s.pi));
}

void showTruncatedConeComment(platform::Form& durazid, MainState& s) {
  auto& c = s.truncatedCone;
  durazid.setText("komentar",
                  coneSlopeCommentText(c.truncatedConeDiameter1, c.truncatedConeDiameter2,
                                       c.truncatedConeCircumference1, c.truncatedConeCircumference2,
                                       c.truncatedConeLength, s.pi));
}

void showNotchedConeComment(platform::Form& durazid, MainState& s) {
  auto& c = s.notchedCone;
  durazid.setText("komentar",
                  coneSlopeCommentText(c.notchedConeDiameter1, c.notchedConeDiameter2,
                                       c.notchedConeCircumference1, c.notchedConeCircumference2,
                                       c.notchedConeLength, s.pi));
}

}  // namespace durazid
