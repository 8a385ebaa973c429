#pragma once
// The printer as a page canvas in twips (56.7 per mm), y downward from the top-left
// corner of the printable area.

#include <string>
#include <string_view>

#include "platform/form.h"
#include "platform/picture_box.h"

namespace durazid::platform {

class PageCanvas {
 public:
  virtual ~PageCanvas() = default;
  // Line width as a multiple of the thinnest line the device draws (1..10).
  virtual void setLineWidth(int multiple) = 0;
  virtual void setLineStyle(LineStyle style) = 0;
  virtual void line(double x1, double y1, double x2, double y2) = 0;
  virtual void setFont(const Font& font) = 0;
  // Text with its top-left corner at (x, y), followed by a line break: returns the y of
  // the next line (y + the font's line height).
  virtual double text(double x, double y, std::string_view s) = 0;
  virtual double lineHeight() const = 0;  // twips, of the current font
  virtual double textWidth(std::string_view s) const = 0;  // twips, of the current font
};

class Printer : public PageCanvas {
 public:
  // 1 portrait, anything else landscape.
  virtual void setOrientation(int orientation) = 0;
  virtual int orientation() const = 0;
  // Printable size of the orientation set, twips.
  virtual double printableWidth() const = 0;
  virtual double printableHeight() const = 0;
  // The document begins with its first drawing; a page advance right before endDoc adds
  // no empty page, and a job that drew nothing makes no document. A job that fails in
  // endDoc itself is discarded (its file removed): none of its pages came out.
  virtual void newPage() = 0;
  virtual void endDoc() = 0;
  // Discards the job in progress (after a failure).
  virtual void abortDoc() = 0;
  // Failure of the job in progress or of the last one; cleared when a new job begins.
  virtual bool failed() const = 0;
  virtual std::string failure() const = 0;
  // Pages of the last ended job that came out: handed to the print system or kept in
  // the file. A failed job is discarded whole, so none of its pages count.
  virtual int pagesDelivered() const = 0;
  // Where the last finished job went when it was written to a file, else "".
  virtual std::string outputFile() const = 0;
};

}  // namespace durazid::platform
