/*
 * Sizes a grid of printer sheets to cover the developed pattern and numbers its cells in print
 * order. It also builds the calibration corners. computeSheetLayout sets the printer's orientation
 * and takes the printable size less the margins. It copies the correction factors and then calls
 * measurePatternExtent, which feeds each outline point through addPointToExtent. That function
 * widens the extent and lets coverCount grow the column and row counts for the corrected point.
 * sheetNumber and sheetCell are inverses over the finished grid, and forEachSheetInOrder walks
 * sheetCell from 1 to sheetCount.
 */
#include "output/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/numbers.h"

namespace durazid {

namespace {

// Smallest count of cells of `size` that covers `p`, never fewer than `count`; one past
// kMaxSheets when no sensible grid covers it (a huge or non-finite point).
int coverCount(double p, double size, int count) {
  constexpr int kBeyond = kMaxSheets + 1;
  // A point already covered by the current cells leaves the count unchanged, and so does a
  // negative one. With size 100 and count 1, p 250 gives need 3 and both loops keep 3. p 200 stops
  // at 2, because a point on the edge adds nothing.
  if (!(p - size * count > 0)) return count;
  const double need = std::ceil(p / size);
  // A need above kMaxSheets, or an infinite one, stops at kBeyond before any int conversion.
  if (!(need <= kMaxSheets)) return kBeyond;
  int n = std::max(count + 1, static_cast<int>(need));
  // The division may round either way across a whole multiple; the comparison decides.
  while (n > count + 1 && !(p - size * (n - 1) > 0)) --n;
  while (n < kBeyond && p - size * n > 0) ++n;
  return std::min(n, kBeyond);
}

template <std::size_t N>
void feed(SheetLayout& layout, LayoutExtent& extent, const std::array<double, N>& xs,
          const std::array<double, N>& ys) {
  // xs[i] is paired with ys[i], so both arrays of a polyline must hold the same point order.
  for (std::size_t i = 0; i < N; ++i) addPointToExtent(layout, extent, xs[i], ys[i]);
}

bool usableSheet(double width, double height) {
  // The sheet must be finite and at least large enough for the DATA box; otherwise the layout is
  // refused as SheetTooSmall.
  return std::isfinite(width) && std::isfinite(height) && width >= kDataBoxWidth &&
         height >= kDataBoxHeight;
}

}  // namespace

LayoutPoint correctedPoint(const SheetLayout& layout, double x, double y) {
  // The X factor always belongs to the paper's short side, so in landscape the factors swap
  // between the x and y axes.
  if (isPortrait(layout.pageOrientation))
    return {x * layout.layoutCorrectionX, y * layout.layoutCorrectionY};
  return {x * layout.layoutCorrectionY, y * layout.layoutCorrectionX};
}

void addPointToExtent(SheetLayout& layout, LayoutExtent& extent, double x, double y) {
  if (x < extent.extentMinX) extent.extentMinX = x;
  if (y < extent.extentMinY) extent.extentMinY = y;
  if (x > extent.extentMaxX) extent.extentMaxX = x;
  // extentMaxY is compared and kept in single precision.
  if (static_cast<float>(y) > extent.extentMaxY) extent.extentMaxY = static_cast<float>(y);
  const LayoutPoint p = correctedPoint(layout, x, y);
  // The counts only ever grow, because coverCount never returns fewer than the count it is given.
  layout.sheetColumns = coverCount(p.x, layout.sheetWidth, layout.sheetColumns);
  layout.sheetRows = coverCount(p.y, layout.sheetHeight, layout.sheetRows);
}

std::string sizeCaption(const LayoutExtent& extent) {
  const double w = (extent.extentMaxX - extent.extentMinX) / kTwipsPerMm;
  // Twips are converted to millimetres with one decimal, from the extent before print correction.
  const double h = (static_cast<double>(extent.extentMaxY) - extent.extentMinY) / kTwipsPerMm;
  return "Š x V = " + formatNumber(w, 1) + " x " + formatNumber(h, 1) + " mm";
}

SizeCaptions measurePatternExtent(SheetLayout& layout, LayoutExtent& extent,
                                  const PatternOutline& outline, ExtentOptions options) {
  // Starting from a 1 x 1 grid and an empty extent means only this outline decides the size.
  extent = LayoutExtent{};
  layout.sheetColumns = 1;
  layout.sheetRows = 1;
  feed(layout, extent, outline.lineTabLeftX, outline.lineTabLeftY);
  if (options.tabsOn && options.holeMode)
    feed(layout, extent, outline.topEdgeX, outline.topEdgeY);
  else
    feed(layout, extent, outline.topTabEdgeX, outline.topTabEdgeY);
  feed(layout, extent, outline.lineTabRightX, outline.lineTabRightY);
  feed(layout, extent, outline.bottomTabEdgeX, outline.bottomTabEdgeY);
  return {kSizeTitleCaption, sizeCaption(extent)};
}

LayoutResult computeSheetLayout(SheetLayout& layout, LayoutExtent& extent,
                                const PatternOutline& outline, const PrintSettings& print,
                                platform::Printer& printer, ExtentOptions options) {
  const bool portrait = isPortrait(layout.pageOrientation);
  // The printable size depends on the orientation, so it is set first.
  printer.setOrientation(portrait ? 1 : 2);

  // Work is done on a copy, so a refusal leaves the caller's layout and extent as they were.
  SheetLayout next = layout;
  next.sheetHeight = static_cast<float>(printer.printableHeight());
  next.sheetWidth = static_cast<float>(printer.printableWidth());
  // The margins are named for the paper held in portrait.
  const double acrossPortrait = print.marginRight + print.marginLeft;
  const double alongPortrait = print.marginTop + static_cast<double>(print.marginBottom);
  if (portrait) {
    next.sheetHeight -= alongPortrait;
    next.sheetWidth -= acrossPortrait;
  } else {
    // In landscape the paper lies turned: the left and right margins come off the height, and the
    // top and bottom margins come off the width.
    next.sheetHeight -= acrossPortrait;
    next.sheetWidth -= alongPortrait;
  }
  if (!usableSheet(next.sheetWidth, next.sheetHeight)) return {LayoutStatus::SheetTooSmall, {}};

  // These must be set before measuring, because correctedPoint reads them for every point.
  next.layoutCorrectionX = print.printCorrectionX;
  next.layoutCorrectionY = print.printCorrectionY;

  LayoutExtent measured;
  SizeCaptions captions = measurePatternExtent(next, measured, outline, options);
  // For example, 101 columns by 100 rows make 10100 sheets, which is refused.
  if (static_cast<long long>(next.sheetColumns) * next.sheetRows > kMaxSheets)
    return {LayoutStatus::TooManySheets, {}};

  // The grid size is in twips, from the sheet counts and the usable sheet size.
  next.layoutWidth = next.sheetColumns * next.sheetWidth;
  next.layoutHeight = next.sheetRows * next.sheetHeight;
  layout = next;
  extent = measured;
  return {LayoutStatus::Ok, std::move(captions)};
}

double sheetGridHeight(const PatternOutline& outline, const SheetLayout& current,
                       const PrintSettings& print, platform::Printer& printer,
                       ExtentOptions options) {
  SheetLayout layout = current;
  LayoutExtent extent;
  if (!computeSheetLayout(layout, extent, outline, print, printer, options).ok())
    return std::numeric_limits<double>::quiet_NaN();
  return layout.layoutHeight;
}

int sheetCount(const SheetLayout& layout) {
  if (layout.sheetColumns < 1 || layout.sheetRows < 1) return 0;
  return layout.sheetColumns * layout.sheetRows;
}

int sheetNumber(const SheetLayout& layout, int row, int column) {
  const int rows = layout.sheetRows, columns = layout.sheetColumns;
  if (row < 1 || row > rows || column < 1 || column > columns) return 0;
  // With 3 rows and 2 columns in portrait, row 3 column 1 is sheet 1, row 1 column 1 is sheet 3,
  // and row 3 column 2 is sheet 4.
  if (isPortrait(layout.pageOrientation)) return (column - 1) * rows + (rows - row + 1);
  return (row - 1) * columns + column;
}

SheetCell sheetCell(const SheetLayout& layout, int number) {
  if (number < 1 || number > sheetCount(layout)) return {};
  const int i = number - 1;
  if (isPortrait(layout.pageOrientation))
    return {layout.sheetRows - i % layout.sheetRows, i / layout.sheetRows + 1};
  return {i / layout.sheetColumns + 1, i % layout.sheetColumns + 1};
}

void forEachSheetInOrder(const SheetLayout& layout,
                         const std::function<void(int number, SheetCell cell)>& visit) {
  const int count = sheetCount(layout);
  for (int n = 1; n <= count; ++n) visit(n, sheetCell(layout, n));
}

CalibrationFigure calibrationFigure(const SheetLayout& layout, double referenceBottom) {
  // The constants are twips at about 56.7 per mm: 567 is the 10 mm offset, 10206 and 14175 the 180
  // and 250 mm sides, and 283.5 a 5 mm arm.
  constexpr double kOffset = 567, kShort = 10206, kLong = 14175, kArm = 283.5;
  const double cx = layout.layoutCorrectionX, cy = layout.layoutCorrectionY;
  // X acts along the paper's short side, Y along its long side, in both orientations.
  const bool portrait = isPortrait(layout.pageOrientation);
  const double a = portrait ? kShort * cx : kLong * cy;  // horizontal side
  const double b = portrait ? kLong * cy : kShort * cx;  // vertical side
  const double ha = portrait ? kArm * cx : kArm * cy;    // arm along the horizontal side
  const double hb = portrait ? kArm * cy : kArm * cx;    // arm along the vertical side
  const double L = referenceBottom, o = kOffset;
  auto stroke = [L](double x1, double h1, double x2, double h2) {
    // Heights are measured upward from L, so they are subtracted on a surface whose y runs
    // downward.
    return Stroke{x1, L - h1, x2, L - h2};
  };
  CalibrationFigure f;
  // Bottom left, for example, runs from the end of the horizontal arm (o + ha, L - o) to the
  // corner (o, L - o), then up to (o, L - o - hb).
  f.bottomLeft = {stroke(o + ha, o, o, o), stroke(o, o, o, o + hb)};
  f.topLeft = {stroke(o, o + b - hb, o, o + b), stroke(o, o + b, o + ha, o + b)};
  f.topRight = {stroke(o + a - ha, o + b, o + a, o + b), stroke(o + a, o + b, o + a, o + b - hb)};
  f.bottomRight = {stroke(o + a, o + hb, o + a, o), stroke(o + a, o, o + a - ha, o)};
  return f;
}

}  // namespace durazid
