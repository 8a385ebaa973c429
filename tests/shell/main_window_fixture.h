/*
 * Gives each test a MainWindow wired to recording doubles for the printer, message box, printer
 * setup, timer, event pump and pictures, all owned by the fixture, plus a working folder of its
 * own under the temp directory. The constructor creates the folder and sets the decimal mark to a
 * comma. The destructor drops the window first, then sets the mark back to a point and removes the
 * folder. make() builds the window, start() also loads it, and startAndDevelop() adds four timer
 * ticks. Small helpers read and write whole files and split or rewrite comma-separated record
 * lines.
 */
#pragma once
// A main window on recording doubles, in a fresh working folder per test.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "model/numbers.h"
#include "shell/main_window.h"
#include "support/fake_services.h"
#include "support/recording_printer.h"

namespace durazid::test {

namespace fs = std::filesystem;

// Every picture the program asks for exists; the names asked for are kept.
class FakePictures : public platform::PictureFiles {
 public:
  // Each name is recorded, then a new six-byte svg picture is returned whatever the name, so no
  // load fails.
  std::shared_ptr<const platform::PictureData> load(const std::string& name) override {
    asked.push_back(name);
    auto d = std::make_shared<platform::PictureData>();
    d->format = "svg";
    d->bytes = {'<', 's', 'v', 'g', '/', '>'};
    return d;
  }
  std::vector<std::string> asked;
};

class FakePrinterSetup : public platform::PrinterSetup {
 public:
  Outcome run() override {
    ++runs;
    // onRun runs before the outcome is returned, so a test can inspect files and state at the
    // moment the setup runs.
    if (onRun) onRun();
    return outcome;
  }
  Outcome outcome = Outcome::Stored;
  int runs = 0;
  std::function<void()> onRun;
};

inline std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Splits at every comma, with no quoting or trimming; starting with one empty item means "" gives
// one empty item and "a,,b" gives three, the middle one empty.
inline std::vector<std::string> splitItems(const std::string& line) {
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',') out.emplace_back();
    else out.back() += c;
  }
  return out;
}

// Replaces item `index` of a record line.
inline std::string withItem(std::string line, int index, const std::string& value) {
  std::vector<std::string> items = splitItems(line);
  // at() throws std::out_of_range for an index past the last item, so naming an item the line
  // lacks fails the test instead of writing out of bounds.
  items.at(static_cast<std::size_t>(index)) = value;
  std::string out;
  // Rejoins with commas between items only; withItem("a,b", 1, "c") gives "a,c".
  for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
  return out;
}

// True only when every point of both the drawn and the mark polylines sits at 0,0, as in an
// outline never developed.
inline bool allZero(const PatternOutline& o) {
  for (const PolylineRef& p : drawnPolylines(o))
    for (int i = 0; i < p.count; ++i)
      if (p.x[i] != 0 || p.y[i] != 0) return false;
  for (const PolylineRef& p : markPolylines(o))
    for (int i = 0; i < p.count; ++i)
      if (p.x[i] != 0 || p.y[i] != 0) return false;
  return true;
}

inline double topOf(const PatternOutline& o) {
  // Starts at minus infinity, so an empty topEdgeY gives minus infinity.
  double top = -std::numeric_limits<double>::infinity();
  for (double y : o.topEdgeY) top = std::max(top, y);
  return top;
}

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    // The counter is shared by every fixture in the process; with the pid it gives each test a
    // folder name no other test or concurrent process uses.
    static std::atomic<int> counter{0};
    folder = fs::temp_directory_path() /
             ("durazid_main_window_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    // Clears anything left under the same name by an earlier process that had this pid.
    fs::remove_all(folder);
    fs::create_directories(folder);
    setDecimalMark(',');
  }
  ~MainWindowTest() override {
    // The window goes before the folder it works in is removed.
    window.reset();
    setDecimalMark('.');
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(folder, ec);
  }

  fs::path settingsFile() const { return folder / "podatki.DAT"; }

  MainWindow& make() {
    MainWindowServices s;
    s.printer = &printer;
    s.messages = &messages;
    s.printerSetup = &printerSetup;
    s.timer = &timer;
    s.events = &pump;
    s.pictures = &pictures;
    s.workingFolder = folder;
    // 19200 * 15 / 10 = 28800 and 10800 * 15 / 10 = 16200 twips.
    s.screenWidthTwips = 19200 * 15 / 10;
    s.screenHeightTwips = 10800 * 15 / 10;
    s.quit = [this] {
      ++quits;
      if (onQuit) onQuit();
    };
    // A test may call make() several times; each window starts with a timer in its initial state.
    timer = FakeTimer{};
    // Assigning a new window destroys the previous one first.
    window = std::make_unique<MainWindow>(std::move(s));
    return *window;
  }
  MainWindow& start() {
    make().load();
    return *window;
  }
  // Start-up and the four ticks of the first seconds.
  MainWindow& startAndDevelop() {
    start();
    for (int i = 0; i < 4; ++i) timer.tick();
    return *window;
  }

  platform::Form& form() { return window->form(); }
  MainState& st() { return window->state(); }

  fs::path folder;
  RecordingPrinter printer;
  RecordingMessageBox messages;
  FakePrinterSetup printerSetup;
  FakeTimer timer;
  FakeEventPump pump;
  FakePictures pictures;
  int quits = 0;
  std::function<void()> onQuit;
  std::unique_ptr<MainWindow> window;
};

}  // namespace durazid::test
