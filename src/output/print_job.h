#pragma once
// The print job: the selected sheets of the last drawing's grid, each on its own page
// (an empty one too), with sheet marks, the DATA text, the outline clipped to the sheet
// and the mark lines; the calibration marks once, on the first page.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/pattern_outline.h"
#include "model/parameters.h"
#include "output/layout_types.h"
#include "platform/printer.h"

namespace durazid {

// What the job needs of the main window's controls, read when "Tiskaj" runs.
struct PrintFacts {
  PatternType patternType = PatternType::None;  // the selected type option
  bool holeMode = false;                        // "Luknja"
  double truncatedConeTopCutRotation = 0;
  // Raw texts of the panel boxes, by box name ("ooo1", "dx11", ...); a missing box
  // prints as empty. dataBlockBoxNames() lists the boxes a type's block reads.
  std::map<std::string, std::string> boxTexts;
  std::string pageList;  // the page box `Text1`
};

struct PrintContext {
  platform::Printer& printer;
  const SheetLayout& layout;        // as the last drawing left it
  const DataBoxPosition& dataBox;   // as the last drawing left it
  const PatternOutline& outline;
  PrintJobCursor& cursor;           // the sheet being printed
  const ProgramSettings& settings;  // print settings, options, patternTypeKey
  PrintFacts facts;
};

struct PrintResult {
  int sheetsPrinted = 0;       // selected sheets delivered, each on its own page
  bool failed = false;         // refused or stopped by a printer failure
  bool clearPageList = false;  // the page box is to be emptied (a lone "0")
  std::string message;         // for a message box; "" when there is nothing to say
  std::string outputFile;      // the file the job went to, "" for a printer
};

// Prints the sheets that the page list selects, in sheet order. Never throws for bad
// input; every refusal and failure comes back in the result.
PrintResult printSheets(PrintContext& ctx);

// ---- Pieces of the job, exposed for tests and for the preview's shared rules ----

// The number the text begins with, read as the page list reads it: optional sign,
// digits, "." as decimal mark, optional exponent; blanks, tabs and line feeds are
// skipped anywhere; no number reads as 0. consumedAll tells whether nothing but
// the number (and blanks) was in the text.
double leadingNumber(std::string_view text, bool* consumedAll = nullptr);

struct PageSelection {
  bool valid = true;
  bool all = false;        // every sheet
  bool clearBox = false;   // the box is to be emptied
  std::vector<int> sheets; // selected sheet numbers (valid && !all), ascending, unique
  std::string message;     // why the list was refused
};
// sheetCount: the number of sheets of the grid.
PageSelection parsePageList(const std::string& text, int sheetCount);

struct Segment {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
// Print correction and tiling of a pattern segment onto the cursor's sheet: sheet
// coordinates, y downward, margins not yet added.
Segment toSheetCoordinates(const SheetLayout& layout, const PrintJobCursor& cursor,
                           const Segment& pattern);
// Cuts a segment in sheet coordinates at the sheet's border (closed rectangle
// 0..width x 0..height); nothing when it does not lie on the sheet.
std::optional<Segment> clipToSheet(const Segment& s, double width, double height);

// Whether the two mark lines are drawn (the preview's rule as well).
bool markLinesShown(PatternType type, bool holeMode, double truncatedConeTopCutRotation);

struct DataLine {
  std::string text;
  bool bold = false;
};
// The DATA block of a pattern type key: title first; empty for an unknown key.
std::vector<DataLine> dataBlockLines(const std::string& patternTypeKey, bool holeMode,
                                     bool circumferences,
                                     const std::map<std::string, std::string>& boxTexts);
std::vector<std::string> dataBlockBoxNames(const std::string& patternTypeKey);

inline constexpr const char* kDataFontName = "arial CE";
inline constexpr double kDataFontSize = 12;

}  // namespace durazid
