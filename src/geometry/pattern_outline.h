#pragma once
// The developed pattern: fixed polylines in twips (56.7 per mm), y upward. Every
// development overwrites it in place; the layout, preview and print job read it.

#include <array>
#include <cstdint>

namespace durazid {

inline constexpr double kTwipsPerMm = 56.7;

struct PatternOutline {
  static constexpr int kEdgePoints = 401;
  static constexpr int kLinePoints = 31;
  static constexpr int kMiddlePoints = 51;
  using Edge = std::array<double, kEdgePoints>;
  using Line = std::array<double, kLinePoints>;
  using Middle = std::array<double, kMiddlePoints>;

  Line lineSeamLeftX{}, lineTabLeftX{}, lineSeamLeftY{}, lineTabLeftY{};
  Edge topEdgeX{}, topTabEdgeX{}, topEdgeY{}, topTabEdgeY{};
  Line lineSeamRightX{}, lineTabRightX{}, lineSeamRightY{}, lineTabRightY{};
  Edge bottomEdgeX{}, bottomTabEdgeX{}, bottomEdgeY{}, bottomTabEdgeY{};
  Middle lineMiddleX{}, lineMiddleY{};
  Line lineMark1X{}, lineMark1Y{}, lineMark2X{}, lineMark2Y{};

  // True when every coordinate is finite.
  bool allFinite() const;
};

// One polyline of the outline, as pointers into its arrays.
struct PolylineRef {
  const double* x;
  const double* y;
  int count;
};

// The nine polylines in drawing order: lineSeamLeft, topEdge, lineSeamRight, bottomEdge,
// lineMiddle, lineTabLeft, topTabEdge, lineTabRight, bottomTabEdge.
std::array<PolylineRef, 9> drawnPolylines(const PatternOutline& o);
// lineMark1, lineMark2 (drawn dashed under the mark rule).
std::array<PolylineRef, 2> markPolylines(const PatternOutline& o);

// Values shared by a development and the geometry routines.
struct DevelopmentScratch {
  double offsetPointX = 0;
  double offsetPointY = 0;
  double cutRise = 0;     // mm
  float workAngle = 0;    // degrees
  double elbowDevelopmentHeight = 0;  // mm
};

// Tab widths in force for one development (mm; 0 when "Zavihki" is off).
struct TabWidths {
  double tabWidthLeft = 0;
  double tabWidthRight = 0;
  double tabWidthTop = 0;
  float tabWidthBottom = 0;
};

}  // namespace durazid
