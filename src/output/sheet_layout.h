#pragma once
// The grid of printer sheets laid over the developed pattern, the pattern's measured
// extent, the order in which sheets are numbered and printed, and the small pieces of
// geometry the preview and the print job must agree on.

#include <functional>
#include <string>

#include "geometry/pattern_outline.h"
#include "model/parameters.h"
#include "output/layout_types.h"
#include "platform/printer.h"

namespace durazid {

// A grid larger than this is refused: it cannot be a sensible print job.
inline constexpr int kMaxSheets = 10000;

inline constexpr const char* kSheetTooSmallMessage =
    "Nenatisljivo področje je preveliko za izbrani papir.";
inline constexpr const char* kSizeTitleCaption = "Velikost očrtane kvorele:";

inline bool isPortrait(int pageOrientation) { return pageOrientation == 1; }

// Which outline the extent measures: with both on, the hole outline stands in for the
// top tab outline (the inner tab lies inside the hole).
struct ExtentOptions {
  bool tabsOn = false;    // "Zavihki"
  bool holeMode = false;  // "Luknja"
};

// The two size captions, for `Label48` and `Label47`.
struct SizeCaptions {
  std::string title;
  std::string size;
};

enum class LayoutStatus {
  Ok,
  SheetTooSmall,  // the usable sheet cannot hold the DATA box
  TooManySheets,  // more than kMaxSheets, or a point that no grid can reach
};

struct LayoutResult {
  LayoutStatus status = LayoutStatus::Ok;
  SizeCaptions captions;  // meaningful only when ok()
  bool ok() const { return status == LayoutStatus::Ok; }
};

// Sets the printer's orientation, reads its printable size, takes the margins off
// (crosswise in landscape), copies the correction factors, measures the outline and
// sizes the grid. Everything but `layoutBottomY` is written. On a refusal `layout` and
// `extent` keep the values of the last layout that succeeded (the printer's orientation
// has still been set).
LayoutResult computeSheetLayout(SheetLayout& layout, LayoutExtent& extent,
                                const PatternOutline& outline, const PrintSettings& print,
                                platform::Printer& printer, ExtentOptions options);

// The height of the sheet grid (sheetRows x sheetHeight, twips, before print correction)
// that computeSheetLayout would lay over `outline`, starting from `current`; the caller's
// layout and extent are not touched (the printer's orientation is set). NaN when the
// layout is refused. The elbow's long auxiliary lines run up to it.
double sheetGridHeight(const PatternOutline& outline, const SheetLayout& current,
                       const PrintSettings& print, platform::Printer& printer,
                       ExtentOptions options);

// Resets the extent and the grid to 1 x 1 and feeds the measured polylines. Needs the
// orientation, the correction factors and the sheet size set first.
SizeCaptions measurePatternExtent(SheetLayout& layout, LayoutExtent& extent,
                                  const PatternOutline& outline, ExtentOptions options);

// Widens the extent to (x, y) and grows the grid until the corrected point is covered;
// a point exactly on the grid's right or top edge adds nothing. Each axis stops growing
// one past kMaxSheets, so a runaway point cannot overflow the counts.
void addPointToExtent(SheetLayout& layout, LayoutExtent& extent, double x, double y);

// "Š x V = <w> x <h> mm" of the uncorrected extent.
std::string sizeCaption(const LayoutExtent& extent);

// A pattern point after print correction, along the paper's axes.
struct LayoutPoint {
  double x = 0;
  double y = 0;
};
LayoutPoint correctedPoint(const SheetLayout& layout, double x, double y);

// Sheet order. Portrait: column by column from the left, each column from the top row
// down. Landscape: row by row from the bottom, each row from the left. Rows count from
// the bottom (1), columns from the left (1).
struct SheetCell {
  int row = 0;
  int column = 0;
  bool operator==(const SheetCell&) const = default;
};
int sheetCount(const SheetLayout& layout);
// 0 for a cell outside the grid.
int sheetNumber(const SheetLayout& layout, int row, int column);
// The cell of sheet n (1..sheetCount); {0, 0} outside.
SheetCell sheetCell(const SheetLayout& layout, int number);
// Visits every cell in sheet order; number runs 1, 2, 3 ...
void forEachSheetInOrder(const SheetLayout& layout,
                         const std::function<void(int number, SheetCell cell)>& visit);

// Segment k (0..29) of a mark line is drawn unless k is even and above 0: dashes of
// segments {0, 1}, {3}, {5}, ... {29}.
inline bool markSegmentVisible(int k) { return k == 0 || k % 2 == 1; }

// The four L-shaped calibration corners of the 180 x 250 mm rectangle, scaled by the
// correction factors (the 10 mm offsets are not). Each corner is two strokes: from the
// end of one arm to the corner, then on to the end of the other arm. Heights stand
// above `referenceBottom`, on a surface whose y runs downward.
struct Stroke {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
struct CalibrationCorner {
  Stroke toCorner;
  Stroke fromCorner;
};
struct CalibrationFigure {
  CalibrationCorner bottomLeft, topLeft, topRight, bottomRight;
};
CalibrationFigure calibrationFigure(const SheetLayout& layout, double referenceBottom);

}  // namespace durazid
