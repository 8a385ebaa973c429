// A print that fills the disk part way: many whole sheets were written before the disk
// was full, yet no print file was made, so the user is told that no sheet came out.

#include <QFileInfo>
#include <QRegularExpression>
#include <optional>
#include <set>

#include "app/app_fixture.h"
#include "app/rendered_page.h"
#include "output/sheet_layout.h"
#include "support/failing_disk.h"
#include "support/injected_faults.h"

namespace durazid::test {
namespace {

namespace fs = std::filesystem;

std::string where(const fs::path& file) {
  return QFileInfo(QString::fromStdString(file.string())).absoluteFilePath().toStdString();
}

int pdfPages(const fs::path& pdf) {
  const auto info = runTool("pdfinfo", {QString::fromStdString(pdf.string())});
  if (!info) return -1;
  const auto pages = QRegularExpression("Pages:\\s+(\\d+)").match(*info);
  return pages.hasMatch() ? pages.captured(1).toInt() : -1;
}

TEST_F(AppFixture, APrintThatFillsTheDiskCountsNoSheet) {
  ASSERT_TRUE(waitForDrawing());
  developManySheets();
  const int sheets = sheetCount(window_->state().layout);

  SmallFilesystem disk;
  const bool real = disk.mounted();
  const fs::path folder = real ? fs::path(disk.path()) : folder_;
  const fs::path pdf = folder / "kvorela.pdf";
  const auto before = filesIn(folder);
  printer_->qprinter().setOutputFileName(QString::fromStdString(pdf.string()));
  // The writes go out in 16 KiB pieces: the third fails once 32 KiB, dozens of sheets,
  // have gone through.
  int writes = 0;
  {
    std::optional<FaultScope> scope;
    if (!real) {
      note("no filesystem could be mounted; ENOSPC injected at the print's third write");
      scope.emplace([&writes](FileStep s) { return s == FileStep::Write && ++writes == 3 ? ENOSPC : 0; });
    }
    clickButton("Natisni");
  }
  if (!real) { EXPECT_GE(writes, 3) << "the print never reached its third write"; }
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_EQ(messages_.messages[0].text, "Kvorele ni bilo mogoče shraniti v datoteko: " + where(pdf) +
                                            " (na disku ni dovolj prostora)\n"
                                            "Tiskanje ni uspelo. Natisnjenih listov: 0.");
  EXPECT_FALSE(window_->busy());
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(filesIn(folder), before);

  // Where there is room the same print comes out whole, many times the disk's size:
  // the disk held many whole sheets before it was full.
  messages_.messages.clear();
  const fs::path roomy = folder_ / "kvorela.pdf";
  printer_->qprinter().setOutputFileName(QString::fromStdString(roomy.string()));
  clickButton("Natisni");
  ASSERT_EQ(messages_.messages.size(), 1u);
  EXPECT_EQ(messages_.messages[0].text, "Kvorela je shranjena v datoteko: " + where(roomy));
  EXPECT_EQ(pdfPages(roomy), sheets);
  EXPECT_GT(fs::file_size(roomy), 2u * 64 * 1024);
}

}  // namespace
}  // namespace durazid::test
