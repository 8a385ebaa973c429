#include "output/preview.h"

#include <algorithm>
#include <string>

#include "output/data_box.h"
#include "output/print_job.h"  // markLinesShown, the rule the print job applies too

namespace durazid {

namespace {

constexpr int kFrameColor = 7;   // light grey
constexpr int kNumberColor = 0;  // black
constexpr double kNumberFontSize = 8.25;
constexpr double kBottomMargin = 0.995;  // the grid's bottom edge at 99.5 % of the scale
constexpr double kDataTitleTwips = 1250;  // the DATA title's size on paper

// Ends the busy state however the drawing leaves.
class EndBusyOnExit {
 public:
  explicit EndBusyOnExit(RefreshCycle& refresh) : refresh_(refresh) {}
  EndBusyOnExit(const EndBusyOnExit&) = delete;
  EndBusyOnExit& operator=(const EndBusyOnExit&) = delete;
  ~EndBusyOnExit() {
    try {
      refresh_.endBusy();
    } catch (...) {
      // Nothing can be done about it here; the drawing itself is finished.
    }
  }

 private:
  RefreshCycle& refresh_;
};

struct Outcome {
  LayoutStatus status = LayoutStatus::Ok;
  bool failed = false;  // anything else that stopped the drawing
  bool refused() const { return failed || status != LayoutStatus::Ok; }
};

void drawSideView(PreviewContext& ctx, double pictureW, double pictureH) {
  const ElbowSideView& v = *ctx.sideView;
  const double dX = v.elbowSideViewMaxX - v.elbowSideViewMinX;
  const double dY = v.elbowSideViewMaxY - v.elbowSideViewMinY;
  // A view without extent has nothing to fit.
  if (!(dX >= 0) || !(dY >= 0) || (dX == 0 && dY == 0)) return;
  if (dY * pictureW > pictureH * dX)
    ctx.picture.setScale(0, 0, 1.005 * dY * pictureW / pictureH, 1.005 * dY);
  else
    ctx.picture.setScale(0, 0, 1.005 * dX, 1.005 * dX * pictureH / pictureW);
  const int color = ctx.colors.sideViewColorIndex;
  const int n = std::clamp(ctx.elbowSegmentCount, 0, ElbowSideView::kMaxSegments);
  const auto& x = v.elbowSideViewX;
  const auto& y = v.elbowSideViewY;
  for (int k = 0; k < n; ++k) {
    const int p = 4 * k + 1;
    for (int e = 0; e < 4; ++e) {
      const int from = p + e, to = p + (e + 1) % 4;
      ctx.picture.line(x[from], y[from], x[to], y[to], color);
    }
  }
}

// Fits the grid to the picture along the tighter axis and sets the DATA title's size.
void fitGrid(PreviewContext& ctx, double pictureW, double pictureH) {
  SheetLayout& l = ctx.layout;
  double bottom, titleSize;
  if (l.layoutHeight * pictureW > pictureH * l.layoutWidth) {
    ctx.picture.setScale(0, 0, pictureW * l.layoutHeight / pictureH, l.layoutHeight);
    bottom = l.layoutHeight;
    titleSize = kDataTitleTwips * pictureH / l.layoutHeight;
  } else {
    bottom = pictureH * l.layoutWidth / pictureW;
    ctx.picture.setScale(0, 0, l.layoutWidth, bottom);
    titleSize = kDataTitleTwips * pictureW / l.layoutWidth;
  }
  l.layoutBottomY = kBottomMargin * bottom;
  platform::Font font = ctx.form.spec("Label16").font;
  font.size = titleSize;
  ctx.form.setFont("Label16", font);
}

void placeDefaultDataBox(PreviewContext& ctx) {
  platform::Rect shape = ctx.form.spec("Shape1").place;
  shape.width = static_cast<int>(kDataBoxWidth);
  shape.height = static_cast<int>(kDataBoxHeight);
  ctx.form.setPlace("Shape1", shape);
  if (ctx.flags.resetLayoutView == 1) {
    ctx.dataBox = {kDataBoxWidth / 2, ctx.layout.layoutBottomY - kDataBoxHeight / 2};
    ctx.flags.resetLayoutView = 0;
  }
  placeDataBox(ctx.dataBox, ctx.layout, ctx.form, ctx.dataBox.x, ctx.dataBox.y);
}

void drawSheetFrames(PreviewContext& ctx) {
  const SheetLayout& l = ctx.layout;
  const double bottom = l.layoutBottomY;
  ctx.picture.setFontSize(kNumberFontSize);
  forEachSheetInOrder(l, [&](int number, SheetCell cell) {
    const double left = (cell.column - 1) * l.sheetWidth;
    const double top = bottom - cell.row * l.sheetHeight;
    ctx.picture.rectangle(left, bottom - (cell.row - 1) * l.sheetHeight, cell.column * l.sheetWidth,
                          top, kFrameColor);
    ctx.picture.text(left, top, " " + std::to_string(number), kNumberColor);
  });
}

void drawCalibrationMarks(PreviewContext& ctx, int color) {
  const CalibrationFigure f = calibrationFigure(ctx.layout, ctx.layout.layoutBottomY);
  for (const CalibrationCorner* c : {&f.bottomLeft, &f.topLeft, &f.topRight, &f.bottomRight})
    for (const Stroke* s : {&c->toCorner, &c->fromCorner})
      ctx.picture.line(s->x1, s->y1, s->x2, s->y2, color);
}

// Segment k of a polyline, print-corrected and in single precision, as the picture
// receives it.
void drawSegment(PreviewContext& ctx, const PolylineRef& p, int k, int color) {
  const double bottom = ctx.layout.layoutBottomY;
  const LayoutPoint a = correctedPoint(ctx.layout, p.x[k], p.y[k]);
  const LayoutPoint b = correctedPoint(ctx.layout, p.x[k + 1], p.y[k + 1]);
  ctx.picture.line(static_cast<float>(a.x), static_cast<float>(bottom - a.y),
                   static_cast<float>(b.x), static_cast<float>(bottom - b.y), color);
}

void drawOutline(PreviewContext& ctx, int color) {
  for (const PolylineRef& p : drawnPolylines(ctx.outline))
    for (int k = 0; k + 1 < p.count; ++k) drawSegment(ctx, p, k, color);
  const PreviewFacts& f = ctx.facts;
  if (!markLinesShown(f.patternType, f.holeMode, f.truncatedConeTopCutRotation)) return;
  for (const PolylineRef& p : markPolylines(ctx.outline))
    for (int k = 0; k + 1 < p.count; ++k)
      if (markSegmentVisible(k)) drawSegment(ctx, p, k, color);
}

Outcome drawAll(PreviewContext& ctx) {
  ctx.form.setVisible("pomoc", true);

  // The layout comes first so that a refused one leaves the picture untouched.
  const LayoutResult layout =
      computeSheetLayout(ctx.layout, ctx.extent, ctx.outline, ctx.settings.print, ctx.printer,
                         {ctx.facts.tabsOn, ctx.facts.holeMode});
  if (!layout.ok()) return {layout.status, false};

  const double pictureW = std::max(ctx.picture.widthTwips(), 1) / 20.0;  // points
  const double pictureH = std::max(ctx.picture.heightTwips(), 1) / 20.0;
  if (ctx.sideView) drawSideView(ctx, pictureW, pictureH);

  ctx.form.setText("Label48", layout.captions.title);
  ctx.form.setText("Label47", layout.captions.size);

  fitGrid(ctx, pictureW, pictureH);
  placeDefaultDataBox(ctx);
  drawSheetFrames(ctx);

  const int color = ctx.colors.patternColorIndex;
  if (ctx.settings.options.calibrationMarks) drawCalibrationMarks(ctx, color);
  drawOutline(ctx, color);
  return {};
}

void showRefusal(PreviewContext& ctx, const Outcome& outcome) {
  ctx.form.setText("Label48", kDrawingFailedCaption);
  ctx.form.setText("Label47", "");
  // No grid was laid, so there is no sheet for the DATA box to stand on.
  ctx.form.setVisible("Shape1", false);
  ctx.form.setVisible("Label16", false);
  if (!outcome.failed && outcome.status == LayoutStatus::SheetTooSmall)
    ctx.messages.show("Durazid", kSheetTooSmallMessage);
}

}  // namespace

PreviewResult drawPreview(PreviewContext& ctx) {
  Outcome outcome;
  {
    EndBusyOnExit endBusy(ctx.refresh);
    try {
      outcome = drawAll(ctx);
    } catch (...) {
      outcome.failed = true;
    }
    // Nothing may be printed from a grid that this drawing did not lay.
    if (outcome.refused()) ctx.flags.parametersStale = 1;
  }
  if (!outcome.refused()) return PreviewResult::Drawn;
  try {
    showRefusal(ctx, outcome);
  } catch (...) {
    // The busy state has ended; a missing caption control is no reason to go further.
  }
  return PreviewResult::Refused;
}

}  // namespace durazid
