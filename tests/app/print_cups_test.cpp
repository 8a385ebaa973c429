// "Tiskaj" against a real print system (the private cupsd of qt/private_cups.h): what the
// user is told when the print system does not take the job.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "platform/qt/qt_picture_files.h"
#include "platform/qt/qt_printer.h"
#include "qt/private_cups.h"
#include "shell/main_window.h"
#include "support/fake_services.h"

namespace durazid::test {
namespace {

namespace pq = durazid::platform::qt;
using pq::test_cups::kQueue;

class PrintToTheQueue : public pq::test_cups::PrivateCups {
 protected:
  void SetUp() override {
    PrivateCups::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder_ = folderChoosingTheQueue();
    printer_ = std::make_unique<pq::QtPrinter>(folder_->path().toStdString());
    ASSERT_FALSE(printer_->printsToFile()) << "the private queue was not found";
    pictures_ = std::make_unique<pq::QtPictureFiles>(folder_->path().toStdString());
    MainWindowServices s;
    s.printer = printer_.get();
    s.messages = &messages_;
    s.timer = &timer_;
    s.events = &events_;
    s.pictures = pictures_.get();
    s.workingFolder = folder_->path().toStdString();
    s.screenWidthTwips = 1920 * 15;
    s.screenHeightTwips = 1080 * 15;
    s.quit = [] {};
    window_ = std::make_unique<MainWindow>(std::move(s));
    window_->load();
    for (int i = 0; i < 4; ++i) timer_.tick();  // the first seconds develop and draw
    ASSERT_EQ(window_->state().flags.parametersStale, 0);
  }

  void TearDown() override {
    window_.reset();
    printer_.reset();
    PrivateCups::TearDown();
  }

  // Presses "Tiskaj" and returns what the user was told ("" nothing).
  std::string print() {
    messages_.messages.clear();
    window_->form().userPress("Natisni");
    EXPECT_LE(messages_.messages.size(), 1u);
    if (messages_.messages.empty()) return {};
    EXPECT_EQ(messages_.messages[0].caption, "Durazid");
    return messages_.messages[0].text;
  }

  std::unique_ptr<QTemporaryDir> folder_;
  std::unique_ptr<pq::QtPrinter> printer_;
  std::unique_ptr<pq::QtPictureFiles> pictures_;
  RecordingMessageBox messages_;
  FakeTimer timer_;
  FakeEventPump events_;
  std::unique_ptr<MainWindow> window_;
};

// The message names the reason on its own line, then how many sheets came out: a
// queue that refuses says so in the print system's words, a stopped service is named
// unreachable.
TEST_F(PrintToTheQueue, TheUserIsToldWhyThePrintFailed) {
  const std::string count = "\nTiskanje ni uspelo. Natisnjenih listov: 0.";
  auto reasonOf = [&](const std::string& told) -> std::string {
    if (told.size() <= count.size() || told.compare(told.size() - count.size(), count.size(), count) != 0)
      return {};
    return told.substr(0, told.size() - count.size());
  };

  ASSERT_TRUE(admin(tool("cupsreject"), {kQueue}));
  const std::string refused = print();
  const std::string refusedReason = reasonOf(refused);
  const std::string refusedPrefix = std::string("Tiskalnik ") + kQueue + " ni sprejel tiskanja: ";
  EXPECT_EQ(refusedReason.rfind(refusedPrefix, 0), 0u) << refused;
  EXPECT_GT(refusedReason.size(), refusedPrefix.size()) << "the print system's own words follow";
  EXPECT_EQ(refusedReason.find('\n'), std::string::npos) << refused;

  ASSERT_TRUE(admin(tool("cupsaccept"), {kQueue}));
  const int jobs = jobCount();
  EXPECT_EQ(print(), "") << "a job the queue takes is not reported";
  EXPECT_EQ(jobCount(), jobs + 1);

  stopService();
  EXPECT_EQ(print(), std::string("Tiskalnik ") + kQueue + " ni dosegljiv." + count);
  EXPECT_FALSE(window_->busy());
}

}  // namespace
}  // namespace durazid::test
