#pragma once
// The stored inputs of the six pattern types (millimetres, degrees) and the
// program-wide settings shared by the main window and its two dialogs.

#include <cstdint>
#include <string>

namespace durazid {

struct BranchParameters {
  double branchMainCircumference = 0;
  double branchCircumference = 0;
  double branchMainDiameter = 0;
  double branchDiameter = 0;
  double branchLength = 0;
  double branchOffset = 0;
  double branchSlope = 0;
  double branchStretch = 0;
  double branchStretchDiameter = 0;
  double branchHoleShiftX = 0;
  double branchHoleShiftY = 0;
  double branchHoleStretch = 0;
  double branchHoleStretchDiameter = 0;
};

struct ElbowParameters {
  double elbowCircumference = 0;
  double elbowDiameter = 0;
  double elbowSegmentLength = 0;
  double elbowTurnAngle = 0;
  double elbowSegmentCount = 0;
  std::int16_t elbowEdgeSegment = 0;
  double elbowCutAngle = 0;
  double elbowStretch = 0;
  double elbowInnerRadius = 0;
  double elbowMiddleRadius = 0;
  double elbowOuterRadius = 0;
  double elbowHoleShiftX = 0;
  float elbowHoleShiftY = 0;
};

struct ReducerParameters {
  double reducerCircumference1 = 0;
  double reducerCircumference2 = 0;
  double reducerDiameter1 = 0;
  double reducerDiameter2 = 0;
  double reducerLength = 0;
  float reducerSlope = 0;
};

struct TruncatedConeParameters {
  double truncatedConeCircumference1 = 0;
  double truncatedConeCircumference2 = 0;
  double truncatedConeDiameter1 = 0;
  double truncatedConeDiameter2 = 0;
  double truncatedConeLength = 0;
  double truncatedConeTopSlope = 0;
  double truncatedConeBottomSlope = 0;
  double truncatedConeTopCutRotation = 0;
  double truncatedConeStretch = 0;
  double truncatedConeStretchDiameter = 0;
  std::int16_t truncatedConeHoleUsesTopCut = 0;
  double truncatedConeHoleShiftX = 0;
  float truncatedConeHoleShiftY = 0;
};

// Working values, set from the boxes at every build.
struct BranchReducerParameters {
  double branchReducerMainCircumference = 0;
  double branchReducerCircumference2 = 0;
  double branchReducerCircumference1 = 0;
  double branchReducerLength = 0;
  float branchReducerSlope = 0;
  double branchReducerStretch = 0;
  double branchReducerHoleStretch = 0;
  double branchReducerHoleShiftX = 0;
  double branchReducerHoleShiftY = 0;
};

struct NotchedConeParameters {
  double notchedConeCircumference1 = 0;
  double notchedConeCircumference2 = 0;
  double notchedConeDiameter1 = 0;
  double notchedConeDiameter2 = 0;
  double notchedConeLength = 0;
  double notchedConeRidgeOffset = 0;
  double notchedConeSlopeA = 0;
  double notchedConeSlopeB = 0;
  double notchedConeStretch = 0;
  double notchedConeStretchDiameter = 0;
  double notchedConeHoleShiftX = 0;
  float notchedConeHoleShiftY = 0;
};

// Margins in twips (56.7 per mm), named for the paper held in portrait.
struct PrintSettings {
  double printCorrectionX = 1;
  float printCorrectionY = 1;
  double marginLeft = 0;
  double marginRight = 0;
  double marginTop = 0;
  float marginBottom = 0;
  std::int16_t lineWidthMultiple = 1;
};

// Sheet corners ("Ogljišča listov:") and sheet edges ("Robovi listov").
enum class SheetMarks { None = 0, AtJoints = 1, All = 2 };

struct PrintOptions {
  bool dataAsCircumferences = false;  // "obsegi"; else "premeri"
  SheetMarks sheetCorners = SheetMarks::None;
  SheetMarks sheetEdges = SheetMarks::None;
  bool calibrationMarks = true;  // "Natisni ogljišča za korekcijo"
};

// Tab widths in mm with one decimal.
struct TabSettings {
  double tabLeftSetting = 10;
  double tabRightSetting = 10;
  double tabTopSetting = 10;
  double tabBottomSetting = 10;
  double tabInnerSetting = 10;
};

struct RefreshFlags {
  int parametersStale = 0;
  int resetLayoutView = 0;
  int startupTicks = 0;
  int helpPictureShown = 0;
};

struct ViewColors {
  int patternColorIndex = 9;   // 9 current, 7 out of date
  int sideViewColorIndex = 1;  // 1 current, 7 out of date
};

// The six pattern types, keyed in the settings file.
enum class PatternType { None, Branch, Elbow, Reducer, TruncatedCone, BranchReducer, NotchedCone };

}  // namespace durazid

namespace durazid {

// Program-wide settings, shared by the main window and the dialogs `kortisk` and `zavihki`.
struct ProgramSettings {
  PrintSettings print;
  PrintOptions options;
  TabSettings tabs;
  std::string patternTypeKey = "prikljucek";
};

}  // namespace durazid
