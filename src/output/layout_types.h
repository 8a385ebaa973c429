#pragma once
// The sheet grid that the preview, the DATA box and the print job share.

namespace durazid {

struct SheetLayout {
  int pageOrientation = 1;  // 1 portrait; any other value landscape
  double layoutCorrectionX = 1;
  double layoutCorrectionY = 1;
  double sheetWidth = 0;   // twips, usable, in the orientation set
  double sheetHeight = 0;  // twips
  int sheetColumns = 1;
  int sheetRows = 1;
  double layoutWidth = 0;    // twips
  double layoutHeight = 0;   // twips
  double layoutBottomY = 0;  // preview units; set by the preview only
};

// Bounding box of the measured outline before print correction, pattern twips.
struct LayoutExtent {
  double extentMinX = 1000000;
  double extentMinY = 1000000;
  double extentMaxX = 0;
  float extentMaxY = 0;
};

// Centre of the DATA box (3300 x 2300 twips of paper) in preview coordinates.
struct DataBoxPosition {
  double x = 0;
  double y = 0;
};

inline constexpr double kDataBoxWidth = 3300;
inline constexpr double kDataBoxHeight = 2300;

// The sheet being printed.
struct PrintJobCursor {
  int currentSheetRow = 1;     // row 1 at the bottom
  int currentSheetColumn = 1;  // column 1 at the left
};

}  // namespace durazid
