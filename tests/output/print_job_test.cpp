// The print job: which sheets come out, in which order, with what on each page, and
// what the user is told.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <new>

#include "output/print_fixture.h"

namespace durazid::test {
namespace {

using Lines = std::vector<Line2>;

// A frame of four lines over a 2 x 2 grid of 10000 x 15000 sheets, so each sheet gets
// its own two pieces.
void frameOutline(PrintFixture& f) {
  // Draws the rectangle x 500 to 19500, y 1000 to 29000 with four two-point polylines. On 10000 x
  // 15000 sheets each sheet holds one corner of it, so one horizontal and one vertical piece.
  PatternOutline& o = f.outline;
  twoPoint(o.bottomEdgeX, o.bottomEdgeY, 500, 1000, 19500, 1000);
  twoPoint(o.topEdgeX, o.topEdgeY, 500, 29000, 19500, 29000);
  twoPoint(o.lineSeamLeftX, o.lineSeamLeftY, 500, 1000, 500, 29000);
  twoPoint(o.lineSeamRightX, o.lineSeamRightY, 19500, 1000, 19500, 29000);
}

// The frame's pieces on the sheet in row r, column c, in sheet coordinates.
Lines framePieces(int row, int column) {
  // Row 1 spans pattern y 0 to 15000 and paper y runs downward, so the bottom edge at 1000 lands
  // at 14000, and the seam up to 15000 runs from 14000 to 0. Column 2 starts at x 10000, so 19500
  // becomes 9500.
  if (row == 1 && column == 1) return {{500, 14000, 10000, 14000}, {500, 14000, 500, 0}};
  if (row == 2 && column == 1) return {{500, 1000, 10000, 1000}, {500, 15000, 500, 1000}};
  if (row == 1 && column == 2) return {{0, 14000, 9500, 14000}, {9500, 14000, 9500, 0}};
  return {{0, 1000, 9500, 1000}, {9500, 15000, 9500, 1000}};
}

// Moves sheet coordinates onto the paper by the margin shift.
Lines shifted(Lines lines, double mx, double my) {
  for (auto& l : lines) l = {l.x1 + mx, l.y1 + my, l.x2 + mx, l.y2 + my};
  return lines;
}

// The sheet number (0 if none) whose frame pieces are exactly the page's lines.
int sheetOfPage(const PrintFixture& f, const RecordedPage& page) {
  // The lines are compared as sets, so drawing order and direction do not matter; a blank page, or
  // one with extra lines, matches no sheet and gives 0.
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c)
      if (lineSet(page) == lineSet(shifted(framePieces(r, c), f.mx(), f.my())))
        return sheetNumber(f.layout, r, c);
  return 0;
}

std::vector<int> printedSheets(const PrintFixture& f) {
  std::vector<int> out;
  for (const auto& page : f.printer.pages()) out.push_back(sheetOfPage(f, page));
  return out;
}

struct GridCase {
  const char* name;
  int orientation;
  std::vector<std::pair<int, int>> order;  // (row, column) of each page
};

class GridOrder : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridOrder, EachPageHoldsItsSheetInSheetOrder) {
  const GridCase& g = GetParam();
  PrintFixture f(2, 2, g.orientation);
  frameOutline(f);
  f.settings.patternTypeKey = "koleno";
  f.facts.boxTexts = {{"d2", "200,0"}, {"l2", "150,0"}, {"gama2", "30,0"}, {"dx2", "0,0"}};

  const PrintResult r = f.print();
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.sheetsPrinted, 4);
  // The orientation is set before any other printer call.
  EXPECT_EQ(f.printer.calls().front(), "setOrientation " + std::to_string(g.orientation));
  ASSERT_EQ(f.printer.pages().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto [row, column] = g.order[i];
    const RecordedPage& page = f.printer.pages()[i];
    // Each page must hold exactly its sheet's two frame pieces, which also fixes the page order.
    EXPECT_EQ(lineSet(page), lineSet(shifted(framePieces(row, column), f.mx(), f.my())))
        << "page " << i + 1;
    EXPECT_EQ(page.linesOutside(f.mx(), f.my(), f.mx() + 10000, f.my() + 15000), 0);
    // The DATA block, in its default place, is on the bottom-left sheet only.
    const auto texts = page.texts();
    // Row 1, column 1 is the lower-left sheet; there the title starts at the left margin, 2300
    // twips above the sheet's bottom.
    if (row == 1 && column == 1) {
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts.front().text, "KOLENO");
      EXPECT_DOUBLE_EQ(texts.front().x1, f.mx());
      EXPECT_DOUBLE_EQ(texts.front().y1, f.my() + 15000 - 2300);
    } else {
      EXPECT_TRUE(texts.empty()) << "page " << i + 1;
    }
  }
  // The whole grid goes out as a single document.
  EXPECT_EQ(f.printer.documentsEnded(), 1);
}

// Portrait goes down each column from row 2, the upper one, so (2, 1) comes before (1, 1);
// landscape goes along row 1 first, then row 2.
INSTANTIATE_TEST_SUITE_P(
    Orientations, GridOrder,
    ::testing::Values(GridCase{"portrait", 1, {{2, 1}, {1, 1}, {2, 2}, {1, 2}}},
                      GridCase{"landscape", 2, {{1, 1}, {1, 2}, {2, 1}, {2, 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridOrder, AnyOrientationOtherThanOneIsLandscape) {
  // Orientation 7 acts as 2: landscape page order, and the first page shifted by the landscape
  // margins 200 and 300.
  PrintFixture f(2, 2, 7);
  frameOutline(f);
  f.print();
  EXPECT_EQ(f.printer.calls().front(), "setOrientation 2");
  EXPECT_EQ(printedSheets(f), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(lineSet(f.printer.pages()[0]), lineSet(shifted(framePieces(1, 1), 200, 300)));
}

// Accepted lists give the sheets in print order; refused ones give no sheets and the message.
// clearBox is the expected clearPageList flag of the result.
struct PageListCase {
  const char* list;
  std::vector<int> sheets;  // pages in print order (2 x 2 portrait grid)
  std::string message;      // "" when accepted
  bool clearBox = false;
};

class PageList : public ::testing::TestWithParam<PageListCase> {};

// A number too large to read, such as 9e999, is echoed as typed in the missing-sheet message.
TEST_P(PageList, SelectsOrRefuses) {
  const PageListCase& c = GetParam();
  PrintFixture f(2, 2, 1);
  frameOutline(f);
  f.facts.pageList = c.list;
  const PrintResult r = f.print();
  EXPECT_EQ(printedSheets(f), c.sheets);
  EXPECT_EQ(r.clearPageList, c.clearBox);
  if (c.message.empty()) {
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.sheetsPrinted, static_cast<int>(c.sheets.size()));
  } else {
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.message, c.message);
    EXPECT_TRUE(f.printer.calls().empty()) << "a refused list touches no printer";
  }
}

// An empty list selects all sheets; blanks, "0" and "0.0" do too, but also clear the box. Numbers
// round half to even (2.5 gives 2, 3.5 gives 4, 2.6 gives 3), so 0.5 becomes the missing sheet 0.
// Sheets come out sorted, each once. An empty item refuses the list before any range check (9,,1),
// 0 next to another item is refused, and "1,abc" asks for sheet 0 while "abc" alone is an invalid
// list.
INSTANTIATE_TEST_SUITE_P(
    Lists, PageList,
    ::testing::Values(PageListCase{"", {1, 2, 3, 4}, ""},
                      PageListCase{"   ", {1, 2, 3, 4}, "", true},
                      PageListCase{"0", {1, 2, 3, 4}, "", true},
                      PageListCase{" 0.0 ", {1, 2, 3, 4}, "", true},
                      PageListCase{"3,1", {1, 3}, ""},
                      PageListCase{"1,1", {1}, ""},
                      PageListCase{" 4 ", {4}, ""},
                      PageListCase{"2-4", {2}, ""},
                      PageListCase{"2.5", {2}, ""},
                      PageListCase{"3.5", {4}, ""},
                      PageListCase{"2.6", {3}, ""},
                      PageListCase{"abc", {}, "Neveljaven seznam strani: abc"},
                      PageListCase{",3", {}, "Neveljaven seznam strani: ,3"},
                      PageListCase{"0,2", {}, "Neveljaven seznam strani: 0,2"},
                      PageListCase{"0.5", {}, "Lista 0 ni; listov je 4."},
                      PageListCase{"5", {}, "Lista 5 ni; listov je 4."},
                      PageListCase{"1,40000", {}, "Lista 40000 ni; listov je 4."},
                      PageListCase{"2,-1", {}, "Lista -1 ni; listov je 4."},
                      PageListCase{"1,,3", {}, "Neveljaven seznam strani: 1,,3"},
                      PageListCase{"1,", {}, "Neveljaven seznam strani: 1,"},
                      PageListCase{"1, ,2", {}, "Neveljaven seznam strani: 1, ,2"},
                      PageListCase{"2,3,", {}, "Neveljaven seznam strani: 2,3,"},
                      PageListCase{"9,,1", {}, "Neveljaven seznam strani: 9,,1"},
                      PageListCase{"1,abc", {}, "Lista 0 ni; listov je 4."},
                      PageListCase{"1,9e999", {}, "Lista 9e999 ni; listov je 4."}));

// A text echoed in a message keeps its first 40 characters (not bytes), then "...".
TEST(PageListMessages, LongTextsAreShortened) {
  const std::string forty = "abcdefghij0123456789abcdefghij0123456789";
  // c40 is forty copies of a letter outside ASCII: forty of them are echoed whole, and forty-two
  // are cut after the fortieth.
  const std::string c40 = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "č";
    return s;
  }();
  struct Case {
    std::string list, message;
  };
  // The missing-sheet message echoes only the offending item, shortened the same way: 45 sevens
  // become 40 and "...", "1e" plus 44 nines keeps "1e" and 38 nines, and trailing blanks count
  // toward the 40.
  const Case cases[] = {
      {forty, "Neveljaven seznam strani: " + forty},
      {forty + "x", "Neveljaven seznam strani: " + forty + "..."},
      {forty + forty + forty, "Neveljaven seznam strani: " + forty + "..."},
      {c40, "Neveljaven seznam strani: " + c40},
      {c40 + "čč", "Neveljaven seznam strani: " + c40 + "..."},
      {"1,,2" + std::string(60, ' '), "Neveljaven seznam strani: 1,,2" + std::string(36, ' ') + "..."},
      {"2," + std::string(45, '7'), "Lista " + std::string(40, '7') + "... ni; listov je 4."},
      {"2,1e" + std::string(44, '9'), "Lista 1e" + std::string(38, '9') + "... ni; listov je 4."},
  };
  for (const Case& c : cases) {
    // parsePageList is called directly with a count of 4 sheets, without a print job.
    const PageSelection sel = parsePageList(c.list, 4);
    EXPECT_FALSE(sel.valid) << c.list;
    EXPECT_EQ(sel.message, c.message) << c.list;
  }
}

TEST(PageListReading, ReadsTheLeadingNumberOfEachItem) {
  struct Case {
    const char* list;
    std::vector<int> sheets;
  };
  // Blanks and tabs inside an item are skipped ("1 2" reads 12, "2\t0" 20). Exponents and a
  // leading plus are read, text after the number is ignored ("7x"), the result is sorted, and
  // halves again round to even (16.5 gives 16, 17.5 gives 18).
  const Case cases[] = {{"1 2", {12}}, {"1e1", {10}}, {"+3", {3}},     {"2\t0", {20}},
                        {"7x,5", {5, 7}}, {"1.5e1", {15}}, {"16.5", {16}}, {"17.5", {18}}};
  for (const auto& c : cases) {
    const PageSelection s = parsePageList(c.list, 20);
    EXPECT_TRUE(s.valid) << c.list << ": " << s.message;
    // all stays false for any explicit list.
    EXPECT_FALSE(s.all) << c.list;
    EXPECT_EQ(s.sheets, c.sheets) << c.list;
  }
}

// A failed job is discarded whole, as a print file or a spool file is: the sheets drawn
// before the failure never came out, so none counts.
TEST(PrintFailure, StopsAtTheFailingSheetAndCountsNoneOfTheDiscardedJob) {
  // Five sheets side by side; the printer is set to fail at page 3, after pages 1 and 2 have been
  // drawn.
  PrintFixture f(1, 5, 1);
  f.settings.options.sheetEdges = SheetMarks::All;  // every sheet has something on it
  f.printer.failAtPage(3);
  const PrintResult r = f.print();
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.sheetsPrinted, 0);
  // The printer's own failure text comes first, then on its own line the count of delivered
  // sheets, 0 here although two were drawn.
  EXPECT_EQ(r.message, "injected failure at page 3\nTiskanje ni uspelo. Natisnjenih listov: 0.");
  EXPECT_EQ(f.printer.pages().size(), 2u) << "nothing is drawn after the failure";
  // The document is still ended exactly once, but the recorder delivers none of its pages.
  EXPECT_EQ(f.printer.documentsEnded(), 1);
  EXPECT_EQ(f.printer.pagesDelivered(), 0);
  EXPECT_EQ(r.outputFile, "");

  // The next job starts clean.
  f.printer.failAtPage(0);
  // Same fixture and printer: nothing from the failed job carries over, and all five sheets are
  // delivered.
  const PrintResult again = f.print();
  EXPECT_FALSE(again.failed) << again.message;
  EXPECT_EQ(again.sheetsPrinted, 5);
  EXPECT_EQ(f.printer.pagesDelivered(), 5);
}

// The count is what was delivered: a document discarded at its end (a full disk under
// a PDF file) or after a failure on the way delivered nothing, whatever was drawn.
TEST(PrintFailure, ADiscardedDocumentCountsNoSheet) {
  struct Case {
    const char* what;
    const char* outputPath;  // "" prints to a printer
    int failPage;            // 0: none before the end
    bool failEnd;
    int pagesDrawn;
    int delivered;
  };
  // A failure at page 2 leaves only page 1 drawn, and a failure at the end leaves all three drawn;
  // either way nothing is delivered and no output file is reported.
  const Case cases[] = {
      {"file discarded at the end", "/work/out/kvorela.pdf", 0, true, 3, 0},
      {"printer job lost at the end", "", 0, true, 3, 0},
      {"failure on page 2, then at the end", "/work/out/kvorela.pdf", 2, true, 1, 0},
      {"failure on page 2 only", "/work/out/kvorela.pdf", 2, false, 1, 0},
      {"no failure", "/work/out/kvorela.pdf", 0, false, 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PrintFixture f(1, 3, 1);
    f.settings.options.sheetEdges = SheetMarks::All;
    f.printer.setOutputPath(c.outputPath);
    f.printer.failAtPage(c.failPage);
    f.printer.failAtEnd(c.failEnd);
    const PrintResult r = f.print();
    EXPECT_EQ(r.sheetsPrinted, c.delivered);
    EXPECT_EQ(f.printer.pagesDelivered(), c.delivered);
    EXPECT_EQ(f.printer.pages().size(), static_cast<std::size_t>(c.pagesDrawn));
    EXPECT_EQ(f.printer.documentsEnded(), 1);
    const bool failed = c.failPage != 0 || c.failEnd;
    EXPECT_EQ(r.failed, failed);
    if (failed) {
      EXPECT_EQ(r.message, f.printer.failure() + "\nTiskanje ni uspelo. Natisnjenih listov: " +
                               std::to_string(c.delivered) + ".");
      EXPECT_EQ(r.outputFile, "");
    } else {
      // A successful job to a file reports the path in its message.
      EXPECT_EQ(r.message, std::string("Kvorela je shranjena v datoteko: ") + c.outputPath);
    }
  }
}

// A printer that throws at its n-th line, as one out of memory does.
class ThrowingPrinter : public RecordingPrinter {
 public:
  // n is the 1-based index of the line that throws, counted over the whole job, not per page.
  explicit ThrowingPrinter(int n) : n_(n) {}
  void line(double x1, double y1, double x2, double y2) override {
    if (++lines_ == n_) throw std::bad_alloc();
    RecordingPrinter::line(x1, y1, x2, y2);
  }

 private:
  int n_, lines_ = 0;
};

// A job cut short by an exception is discarded, not ended as a whole document: no file
// takes the old one's place, and no sheet counts.
TEST(PrintFailure, AJobCutShortIsDiscarded) {
  PrintFixture f(1, 3, 1);
  f.settings.options.sheetEdges = SheetMarks::All;  // four lines a sheet
  ThrowingPrinter printer(10);                      // on the third sheet
  printer.setOutputPath("/work/out/kvorela.pdf");
  // The context is built by hand so the job uses the throwing printer instead of the fixture's
  // own.
  PrintContext ctx{printer, f.layout, f.dataBox, f.outline, f.cursor, f.settings, f.facts};
  const PrintResult r = printSheets(ctx);
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.sheetsPrinted, 0);
  // bad_alloc carries no reason line, so the message is only the count.
  EXPECT_EQ(r.message, "Tiskanje ni uspelo. Natisnjenih listov: 0.");
  EXPECT_EQ(r.outputFile, "");
  // The document is aborted rather than ended, so the recorder delivers none of it.
  EXPECT_EQ(printer.documentsAborted(), 1);
  EXPECT_EQ(printer.documentsEnded(), 0);
  EXPECT_EQ(printer.pagesDelivered(), 0);
}

TEST(PrintFailure, OnTheCalibrationMarksNoSheetCounts) {
  PrintFixture f(1, 2, 1);
  frameOutline(f);
  f.settings.options.calibrationMarks = true;
  // With calibration marks on, drawing 1 is the marks, so the job fails before a sheet is
  // delivered.
  f.printer.failAtDrawing(1);
  const PrintResult r = f.print();
  EXPECT_TRUE(r.failed);
  EXPECT_EQ(r.message, "injected failure at drawing 1\nTiskanje ni uspelo. Natisnjenih listov: 0.");
}

// The user is told why a print failed, on its own line before the count, whatever the
// printer says and wherever the job stopped; a failure without a reason gives the count.
TEST(PrintFailure, TheReasonComesBeforeTheCount) {
  struct Where {
    const char* what;
    int failPage, failDrawing;
    bool failEnd, calibration;
    int delivered;
  };
  // Three places to fail times four reasons, each pair on a fresh fixture; the delivered count is
  // 0 in every place.
  const Where wheres[] = {
      {"on the third sheet", 3, 0, false, false, 0},
      {"on the first drawing, the calibration marks", 0, 1, false, true, 0},
      {"at the end of the document", 0, 0, true, false, 0},
  };
  const std::string reasons[] = {
      "Tiskalnik durazidq ni sprejel tiskanja: Destination \"durazidq\" is not accepting jobs.",
      "Tiskalnik durazidq ni dosegljiv.",
      "Kvorele ni mogoče shraniti v datoteko programa: /work/podatki.DAT",
      "",  // a failure that gives no reason
  };
  for (const Where& w : wheres) {
    for (const std::string& reason : reasons) {
      SCOPED_TRACE(std::string(w.what) + ": " + reason);
      PrintFixture f(1, 5, 1);
      f.settings.options.sheetEdges = SheetMarks::All;
      f.settings.options.calibrationMarks = w.calibration;
      f.printer.failWithReason(reason);
      f.printer.failAtPage(w.failPage);
      f.printer.failAtDrawing(w.failDrawing);
      f.printer.failAtEnd(w.failEnd);
      const PrintResult r = f.print();
      EXPECT_TRUE(r.failed);
      EXPECT_EQ(r.sheetsPrinted, w.delivered);
      const std::string count = "Tiskanje ni uspelo. Natisnjenih listov: " + std::to_string(w.delivered) + ".";
      // An empty reason leaves only the count, with no leading newline.
      EXPECT_EQ(r.message, reason.empty() ? count : reason + "\n" + count);
    }
  }
}

TEST(PrintJobResult, NamesTheFileTheJobWentTo) {
  PrintFixture f(2, 2, 1);
  frameOutline(f);
  f.printer.setOutputPath("/work/out/kvorela.pdf");
  const PrintResult r = f.print();
  EXPECT_FALSE(r.failed);
  EXPECT_EQ(r.outputFile, "/work/out/kvorela.pdf");
  // The file path is returned both as outputFile and inside the message.
  EXPECT_EQ(r.message, "Kvorela je shranjena v datoteko: /work/out/kvorela.pdf");
}

// A page with nothing visible on it: no line, and no text but blanks.
bool blankPage(const RecordedPage& page) {
  // Any line makes a page visible; texts count only if they hold something other than blanks.
  if (!page.lines().empty()) return false;
  for (const auto& t : page.texts())
    if (t.text.find_first_not_of(' ') != std::string::npos) return false;
  return true;
}

// marked lists the sheet numbers that get a marker; pages lists, for each page, the sheet it
// should hold.
struct BlankSheetCase {
  const char* name;
  int orientation;
  std::vector<int> marked;  // sheets that get a marker line; the others stay empty
  const char* pageList;
  std::vector<int> pages;   // the sheet each page holds, in page order
};

class BlankSheets : public ::testing::TestWithParam<BlankSheetCase> {};

// Page n of a whole print is sheet n, also where nothing falls on a sheet: a user lays
// the pages out by their order.
TEST_P(BlankSheets, EverySelectedSheetGetsItsPageInSheetOrder) {
  const BlankSheetCase& c = GetParam();
  PrintFixture f(2, 3, c.orientation);  // 6 sheets of 10000 x 15000
  f.printer.setOutputPath("/work/out/kvorela.pdf");
  f.facts.pageList = c.pageList;
  // A short horizontal marker in the middle of each marked sheet; its length tells the
  // sheet's number.
  std::vector<std::pair<int, int>> cellOf(7);
  // cellOf is indexed by sheet number 1 to 6, with slot 0 unused; sheetNumber follows the
  // orientation, so the same cell can carry a different number in landscape.
  for (int r = 1; r <= 2; ++r)
    for (int col = 1; col <= 3; ++col) cellOf[static_cast<std::size_t>(sheetNumber(f.layout, r, col))] = {r, col};
  // Each marked sheet needs its own polyline, because each polyline here is a single segment. The
  // four available allow at most four marked sheets, which the assert below checks.
  auto markerPolyline = [&](int index) -> std::pair<PatternOutline::Line*, PatternOutline::Line*> {
    PatternOutline& o = f.outline;
    switch (index) {
      case 0: return {&o.lineSeamLeftX, &o.lineSeamLeftY};
      case 1: return {&o.lineSeamRightX, &o.lineSeamRightY};
      case 2: return {&o.lineTabLeftX, &o.lineTabLeftY};
      default: return {&o.lineTabRightX, &o.lineTabRightY};
    }
  };
  ASSERT_LE(c.marked.size(), 4u);
  for (std::size_t m = 0; m < c.marked.size(); ++m) {
    const int n = c.marked[m];
    const auto [row, column] = cellOf[static_cast<std::size_t>(n)];
    // The marker sits 2000 across and 7000 up inside its sheet, far from the edges, so it is never
    // clipped; sheet 5's marker is 500 twips long.
    const double x = 10000.0 * (column - 1) + 2000, y = 15000.0 * (row - 1) + 7000;
    auto [xs, ys] = markerPolyline(static_cast<int>(m));
    twoPoint(*xs, *ys, x, y, x + 100.0 * n, y);
  }
  const PrintResult r = f.print();
  ASSERT_FALSE(r.failed) << r.message;
  EXPECT_EQ(r.message, "Kvorela je shranjena v datoteko: /work/out/kvorela.pdf");
  EXPECT_EQ(r.sheetsPrinted, static_cast<int>(c.pages.size()));
  ASSERT_EQ(f.printer.pages().size(), c.pages.size());
  EXPECT_EQ(f.printer.documentsEnded(), 1);
  for (std::size_t i = 0; i < c.pages.size(); ++i) {
    const int sheet = c.pages[i];
    const RecordedPage& page = f.printer.pages()[i];
    const bool marked = std::find(c.marked.begin(), c.marked.end(), sheet) != c.marked.end();
    // An unmarked sheet still gets its own page, left empty.
    if (!marked) {
      EXPECT_TRUE(blankPage(page)) << "page " << i + 1 << " should be the empty sheet " << sheet;
      continue;
    }
    ASSERT_EQ(page.lines().size(), 1u) << "page " << i + 1;
    const PrintOp l = page.lines()[0];
    // The marker's length names the sheet, so a page holding another sheet's marker fails here.
    EXPECT_NEAR(std::abs(l.x2 - l.x1), 100.0 * sheet, 1e-6) << "page " << i + 1;
  }
}

// listedEmptyOnes prints sheets 2, 4 and 6 in sheet order although the list says 6,2,4, and 2 and
// 6 come out blank; onlyAnEmptyOne gives a single blank page.
INSTANTIATE_TEST_SUITE_P(
    Grids, BlankSheets,
    ::testing::Values(
        BlankSheetCase{"allEmptyPortrait", 1, {}, "", {1, 2, 3, 4, 5, 6}},
        BlankSheetCase{"allEmptyLandscape", 2, {}, "", {1, 2, 3, 4, 5, 6}},
        BlankSheetCase{"firstEmpty", 1, {2, 3, 4, 5}, "", {1, 2, 3, 4, 5, 6}},
        BlankSheetCase{"oneEmptyInside", 1, {1, 2, 3, 5}, "", {1, 2, 3, 4, 5, 6}},
        BlankSheetCase{"twoEmptyInsideLandscape", 2, {1, 4, 6}, "", {1, 2, 3, 4, 5, 6}},
        BlankSheetCase{"lastEmpty", 2, {1, 2, 3, 4}, "", {1, 2, 3, 4, 5, 6}},
        BlankSheetCase{"listedEmptyOnes", 1, {1, 4}, "6,2,4", {2, 4, 6}},
        BlankSheetCase{"onlyAnEmptyOne", 1, {1, 2}, "5", {5}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BlankSheets, AFullSheetBetweenEmptyOnesKeepsItsPlace) {
  PrintFixture g(2, 2, 1);
  twoPoint(g.outline.bottomEdgeX, g.outline.bottomEdgeY, 500, 1000, 19500, 1000);  // row 1 only
  const PrintResult r = g.print();
  EXPECT_FALSE(r.failed) << r.message;
  ASSERT_EQ(g.printer.pages().size(), 4u);
  // Portrait sheet order: top-left, bottom-left, top-right, bottom-right.
  EXPECT_TRUE(blankPage(g.printer.pages()[0]));
  // Page 2 is row 1, column 1: x runs from 500 + 100 = 600 to 10000 + 100, at y 200 + 15000 - 1000
  // = 14200.
  EXPECT_TRUE(g.printer.pages()[1].hasLine(600, 14200, 10100, 14200));
  EXPECT_TRUE(blankPage(g.printer.pages()[2]));
  // Page 4 is row 1, column 2: the edge runs from the sheet's left, 0 + 100, to 9500 + 100.
  EXPECT_TRUE(g.printer.pages()[3].hasLine(100, 14200, 9600, 14200));
  // Blank pages count as printed sheets.
  EXPECT_EQ(r.sheetsPrinted, 4);
}

TEST(PrintJobResult, RefusesSheetsSmallerThanTheDataBox) {
  // A width of 3299, a height of 2299 and a zero-size sheet are each refused with the same message
  // before any printer call.
  for (auto [w, h] : {std::pair{3299.0, 15000.0}, std::pair{10000.0, 2299.0}, std::pair{0.0, 0.0}}) {
    PrintFixture f(1, 1, 1);
    frameOutline(f);
    f.layout.sheetWidth = w;
    f.layout.sheetHeight = h;
    const PrintResult r = f.print();
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.message, "Nenatisljivo področje je preveliko za izbrani papir.");
    EXPECT_TRUE(f.printer.calls().empty());
  }
}

TEST(PrintJobResult, RefusesAGridBeyondTheSheetLimit) {
  // 101 x 100 = 10100 sheets; the job refuses with a message before any printer call.
  PrintFixture f(101, 100, 1);
  const PrintResult r = f.print();
  EXPECT_TRUE(r.failed);
  EXPECT_FALSE(r.message.empty());
  EXPECT_TRUE(f.printer.calls().empty());
}

TEST(LineWidth, HoldsForEveryLineOfTheJob) {
  PrintFixture f(2, 2, 1);
  frameOutline(f);
  // Every line of the job, whatever draws it, must carry this width multiple.
  f.settings.print.lineWidthMultiple = 3;
  f.settings.options.calibrationMarks = true;
  f.settings.options.sheetCorners = SheetMarks::All;
  // An elbow without a hole shows the mark lines (see MarkLines), so the dashed mark line is among
  // the lines checked.
  f.facts.patternType = PatternType::Elbow;
  straight(f.outline.lineMark1X, f.outline.lineMark1Y, 2000, 1000, 2000, 4000);
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 4u);
  int lines = 0;
  for (const auto& page : f.printer.pages())
    for (const auto& op : page.lines()) {
      EXPECT_EQ(op.lineWidth, 3);
      ++lines;
    }
  EXPECT_GT(lines, 4 * 8 + 8);  // corner arms on every sheet plus the calibration strokes
}

struct MarkRuleCase {
  PatternType type;
  bool hole;
  double rotation;
  bool shown;
};

class MarkLines : public ::testing::TestWithParam<MarkRuleCase> {};

TEST_P(MarkLines, AreDashedUnderTheMarkRule) {
  const MarkRuleCase& c = GetParam();
  PrintFixture f(1, 1, 1);
  // Facts are built from the case, with no box texts and an empty page list.
  f.facts = {c.type, c.hole, c.rotation, {}, ""};
  // straight spreads the points evenly from height 1000 to 4000; the checks below expect 30
  // segments of 100 each.
  straight(f.outline.lineMark1X, f.outline.lineMark1Y, 2000, 1000, 2000, 4000);
  straight(f.outline.lineMark2X, f.outline.lineMark2Y, 3000, 1000, 3000, 4000);
  f.print();
  ASSERT_EQ(f.printer.pages().size(), 1u) << "the sheet gets its page, marks or not";
  if (!c.shown) {
    EXPECT_TRUE(blankPage(f.printer.pages()[0]));
    return;
  }
  const RecordedPage& page = f.printer.pages()[0];
  // Each mark line draws segment 0 and the 15 odd segments, 16 lines, so 32 for the two.
  EXPECT_EQ(page.lines().size(), 32u);
  // Segment k runs from height 1000 + 100k to 1000 + 100(k + 1): on paper y = 15200 - height.
  for (double x : {2100.0, 3100.0})
    for (int k = 0; k < 30; ++k) {
      // Dashes: the first segment, then every other one starting at 1; x is 2000 or 3000 plus the
      // left margin 100.
      const bool visible = k == 0 || k % 2 == 1;
      EXPECT_EQ(page.hasLine(x, 14200 - 100 * k, x, 14100 - 100 * k, 0.01), visible)
          << "x " << x << " segment " << k;
    }
}

// In these cases notched cones always show the marks, truncated cones only without a hole and with
// rotation 45, elbows only without a hole, and the branch and reducer types never.
INSTANTIATE_TEST_SUITE_P(
    Rule, MarkLines,
    ::testing::Values(MarkRuleCase{PatternType::NotchedCone, false, 0, true},
                      MarkRuleCase{PatternType::NotchedCone, true, 0, true},
                      MarkRuleCase{PatternType::TruncatedCone, false, 45, true},
                      MarkRuleCase{PatternType::TruncatedCone, false, 0, false},
                      MarkRuleCase{PatternType::TruncatedCone, true, 45, false},
                      MarkRuleCase{PatternType::Elbow, false, 0, true},
                      MarkRuleCase{PatternType::Elbow, true, 0, false},
                      MarkRuleCase{PatternType::Branch, false, 45, false},
                      MarkRuleCase{PatternType::Reducer, false, 45, false},
                      MarkRuleCase{PatternType::BranchReducer, false, 0, false}));

}  // namespace
}  // namespace durazid::test
