/*
 * Drives the main window through the fixture's doubles and checks what the user sees and what
 * reaches the settings file, the printer and the message box. The tests cover start-up and the
 * save at the end, the four-tick start timer, the busy state, recompute, printing, printer setup,
 * the help picture, the values boxes store, and the refresh cycle. Settings records are built from
 * kDefaultFileBytes by replacing single comma-separated items with withItem and writing the result
 * before start(). File faults are injected per save step through FaultScope. The fixture's comma
 * decimal mark makes boxes show commas while the file keeps points.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/numbers.h"
#include "model/settings_file.h"
#include "shell/main_window_fixture.h"
#include "support/file_age.h"
#include "support/injected_faults.h"

namespace durazid {
namespace {

using namespace durazid::test;
using platform::Input;

// The default record as the built-in line gives it, then the same state as the writer
// writes it after start-up (blanks before non-negative numbers, landscape, item 8 = 0).
const char* const kDefaultFileBytes =
    "prikljucek,1,1,1,0,0,0,0,1,1,0,1,1,0,0,10,10,10,10,10,28.35,28.35,28.35,28.35,"
    "300,300,150,0,45,0,1,0,1,0,0,500,100,90,3,1,1,0,0,0,200,500,100,3,0,"
    "200,300,100,45,0,0,0,0,0,0,200,300,100,0,30,-30,0,0,0,300,250,200,150,30,0,1,0,1,0,0\r\n";
// Item 4 is written as 2, the pageOrientation that start-up holds, although the built-in line has
// 0 there; item 64 keeps its minus sign with no blank in front.
const char* const kDefaultStateWritten =
    "prikljucek, 1, 1, 1, 2, 0, 0, 0, 0, 1, 0, 1, 1, 0, 0, 10, 10, 10, 10, 10, 28.35, 28.35, "
    "28.35, 28.35, 300, 300, 150, 0, 45, 0, 1, 0, 1, 0, 0, 500, 100, 90, 3, 1, 1, 0, 0, 0, "
    "200, 500, 100, 3, 0, 200, 300, 100, 45, 0, 0, 0, 0, 0, 0, 200, 300, 100, 0, 30,-30, 0, 0, "
    "0, 300, 250, 200, 150, 30, 0, 1, 0, 1, 0, 0\r\n";

// ---- Start-up and the end of the run ----

TEST_F(MainWindowTest, FirstStartInAnEmptyFolder) {
  // An empty folder makes start() write the built-in line to disk before anything else is checked.
  start();
  EXPECT_EQ(readFile(settingsFile()), kDefaultFileBytes);

  auto& f = form();
  EXPECT_EQ(f.caption(), "Durazid - CAD");
  EXPECT_EQ(f.width(), 9645);
  EXPECT_EQ(f.height(), 6585);
  EXPECT_TRUE(f.checked("Option1"));
  EXPECT_EQ(window->patternTypeKey(), "prikljucek");
  EXPECT_TRUE(f.checked("Lezece"));
  EXPECT_FALSE(f.checked("Pokoncno"));
  // The file's 0 in item 4 is read as landscape: state 2, Lezece checked, and the landscape icon.
  EXPECT_EQ(st().layout.pageOrientation, 2);
  EXPECT_EQ(window->orientationIcon().pictureName(), "landscape.bmp");
  EXPECT_TRUE(f.checked("robni2"));
  // The default edge segment 1 comes with robni2 checked and vmesni2 disabled.
  EXPECT_FALSE(f.enabled("vmesni2"));
  EXPECT_EQ(st().elbow.elbowEdgeSegment, 1);
  EXPECT_TRUE(f.checked("Option33"));
  EXPECT_TRUE(f.checked("spodnja44"));
  EXPECT_FALSE(f.checked("Check2"));
  EXPECT_FALSE(f.checked("Check3"));
  for (const char* name : {"komentar", "Label74", "ll1", "ll2", "Label48", "Label47"})
    EXPECT_EQ(f.text(name), "") << name;
  EXPECT_TRUE(f.visible("Frame1"));
  EXPECT_FALSE(f.visible("pomoc"));
  EXPECT_TRUE(timer.enabled());
  EXPECT_EQ(timer.interval(), 1000);
  EXPECT_EQ(st().flags.startupTicks, 0);
  // Both flags stay 1 until the first refresh, which the fourth tick runs.
  EXPECT_EQ(st().flags.parametersStale, 1);
  EXPECT_EQ(st().flags.resetLayoutView, 1);
  // Nothing is developed or drawn yet: the start picture is all the preview holds.
  EXPECT_TRUE(allZero(st().outline));
  // Items stay empty until the first development, while the logo picture fills the preview.
  EXPECT_TRUE(window->preview().items().empty());
  EXPECT_EQ(window->preview().pictureName(), "Logo.wmf");
  EXPECT_EQ(pump.repaints, 0);
  EXPECT_TRUE(printer.calls().empty());
  EXPECT_FALSE(window->busy());
}

TEST_F(MainWindowTest, EveryWayOutSavesTheStateOnceAndQuitsOnce) {
  struct Case {
    const char* name;
    std::function<void(platform::Form&)> end;
  };
  // Each case ends the run one way, and each is run twice to show that the second request is
  // ignored.
  const std::vector<Case> cases = {
      {"Izhod", [](platform::Form& f) { f.userPress("Izhod"); }},
      {"Esc", [](platform::Form& f) { f.userEscape(); }},
      {"close button", [](platform::Form& f) { f.userClose(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(settingsFile());
    quits = 0;
    start();
    // A second request after the end does nothing more.
    onQuit = [this] { writeFile(settingsFile(), "after quit"); };
    c.end(form());
    EXPECT_EQ(quits, 1);
    onQuit = nullptr;
    c.end(form());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(readFile(settingsFile()), "after quit");
    // The file is emptied and removed so the next start begins from no file and writes the
    // built-in line itself.
    writeFile(settingsFile(), "");
    fs::remove(settingsFile());
    start();
    c.end(form());
    // Ending a fresh run writes the start-up state in the writer's own format, with no message
    // shown.
    EXPECT_EQ(readFile(settingsFile()), kDefaultStateWritten);
    EXPECT_TRUE(messages.messages.empty());
  }
}

TEST_F(MainWindowTest, StoredHoleModeAndMiddleSegmentAreNotKept) {
  // Drops the trailing "\r\n" (two bytes) so withItem edits only the last item's value.
  std::string line = std::string(kDefaultFileBytes, std::strlen(kDefaultFileBytes) - 2);
  line = withItem(line, 0, "koleno");
  // Item 5 asks for Check2, item 39 for the middle segment and item 56 for the top-cut hole; only
  // the last is kept as read.
  line = withItem(line, 5, "1");
  line = withItem(line, 39, "0");
  line = withItem(line, 56, "1");
  writeFile(settingsFile(), line + "\r\n");
  start();
  EXPECT_TRUE(form().checked("Option2"));
  EXPECT_FALSE(form().checked("Check2"));
  // vmesni2 shows the stored middle segment while the edge segment in state is still 1.
  EXPECT_TRUE(form().checked("vmesni2"));
  EXPECT_FALSE(form().enabled("vmesni2"));
  EXPECT_EQ(st().elbow.elbowEdgeSegment, 1);
  EXPECT_TRUE(form().checked("zgornja44"));
  EXPECT_EQ(st().truncatedCone.truncatedConeHoleUsesTopCut, 1);
  // The first development brings the option into line with the edge segment.
  for (int i = 0; i < 4; ++i) timer.tick();
  EXPECT_TRUE(form().checked("robni2"));
  EXPECT_FALSE(form().checked("vmesni2"));
  EXPECT_EQ(st().elbow.elbowEdgeSegment, 1);
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_FALSE(window->busy());
  EXPECT_FALSE(window->preview().items().empty());
  form().userPress("Izhod");
  const auto items = splitItems(readFile(settingsFile()));
  // The end-of-run record writes 0 for the hole mode and 1 for the edge segment, whatever the file
  // held.
  EXPECT_EQ(items[5], " 0");
  EXPECT_EQ(items[39], " 1");
}

// "Zavihki" develops without "Osveži sliko"; the option that this development brings
// into line asks for a refresh of its own, which would only draw the same state again.
TEST_F(MainWindowTest, OptionBroughtIntoLineDuringZavihkiAddsNoSecondDevelopment) {
  std::string line = std::string(kDefaultFileBytes, std::strlen(kDefaultFileBytes) - 2);
  // Item 6 turns on Check3 (tabs), and item 39 = 0 selects the middle segment again.
  line = withItem(line, 6, "1");
  line = withItem(line, 39, "0");
  writeFile(settingsFile(), line + "\r\n");
  startAndDevelop();
  ASSERT_TRUE(form().checked("vmesni2"));
  // A keyboard toggle switches the type without a refresh, so the Check3 click below causes the
  // only development counted.
  form().userToggle("Option2", Input::Keyboard);  // no refresh from the keyboard
  const int repaints = pump.repaints;
  form().userToggle("Check3", Input::Mouse);  // off: no dialog, develops at once
  EXPECT_TRUE(form().checked("robni2"));
  // Exactly one repaint: the development from Check3, with no second one from robni2 being set.
  EXPECT_EQ(pump.repaints - repaints, 1);
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_FALSE(window->busy());
  EXPECT_TRUE(form().enabled("osvezi"));
}

TEST_F(MainWindowTest, ExitAfterTheFirstDevelopmentWritesTheSameRecord) {
  startAndDevelop();
  form().userPress("Izhod");
  EXPECT_EQ(readFile(settingsFile()), kDefaultStateWritten);
}

// The state of every control of the window.
struct ControlState {
  std::string text;
  // These are read straight from the spec, so the comparison sees the stored state even of hidden
  // controls.
  bool checked, visible, enabled;
  // The defaulted operator compares all four members, so whole-form snapshots can be compared with
  // ==.
  bool operator==(const ControlState&) const = default;
};
std::vector<std::pair<std::string, ControlState>> controlStates(const platform::Form& f) {
  std::vector<std::pair<std::string, ControlState>> out;
  for (const std::string& name : f.order()) {
    const auto& s = f.spec(name);
    out.push_back({name, {s.text, s.checked, s.visible, s.enabled}});
  }
  return out;
}

TEST_F(MainWindowTest, RoundTripThroughTheWindowKeepsBytesAndState) {
  // A record away from the defaults: another type, portrait, tabs, decimals and
  // negative values in several groups, the middle reducer option.
  std::string line = std::string(kDefaultFileBytes, std::strlen(kDefaultFileBytes) - 2);
  // This key selects Option6, as checked after the start.
  line = withItem(line, 0, "zarezanStozec");
  line = withItem(line, 4, "1");
  line = withItem(line, 6, "1");
  line = withItem(line, 18, "12.3");
  line = withItem(line, 27, "-12.5");
  // -30.25 passes through a box with one decimal, so it returns as -30.3. That is the only field
  // in which the saved record differs from the one first read.
  line = withItem(line, 28, "-30.25");
  line = withItem(line, 47, "2");
  line = withItem(line, 53, "-20");
  line = withItem(line, 64, "-44.5");
  line = withItem(line, 77, "-3.5");
  writeFile(settingsFile(), line + "\r\n");

  start();
  EXPECT_TRUE(form().checked("Option6"));
  EXPECT_TRUE(form().checked("Pokoncno"));
  EXPECT_TRUE(form().checked("Option32"));
  EXPECT_TRUE(form().checked("Check3"));
  EXPECT_EQ(form().text("zamik1"), "-12,5");
  const auto firstState = controlStates(form());
  // Decodes the record as it lies on disk right after start-up, before any save.
  const StoredSettings firstStored = *decodeSettings(readFile(settingsFile()));
  form().userPress("Izhod");
  const std::string firstBytes = readFile(settingsFile());

  // No decimal comma: the record keeps its 79 items, and the negative values survive.
  ASSERT_EQ(firstBytes.size() >= 2 ? firstBytes.substr(firstBytes.size() - 2) : "", "\r\n");
  const std::vector<std::string> items = splitItems(firstBytes.substr(0, firstBytes.size() - 2));
  // A decimal comma in any number would split that item in two and make more than 79.
  ASSERT_EQ(items.size(), 79u);
  EXPECT_EQ(items[27], "-12.5");
  EXPECT_EQ(items[53], "-20");
  EXPECT_EQ(items[64], "-44.5");
  EXPECT_EQ(items[77], "-3.5");
  // Item 18 is non-negative and so gains the writer's leading blank, while negative items keep
  // their sign in front.
  EXPECT_EQ(items[18], " 12.3");
  // The box shows one decimal and the file stores what the box shows.
  EXPECT_EQ(items[28], "-30.3");

  const auto stored = decodeSettings(firstBytes);
  ASSERT_TRUE(stored);
  StoredSettings expected = firstStored;
  expected.branchSlope = -30.3;
  // Apart from branchSlope, every decoded field equals what the first start read.
  EXPECT_EQ(*stored, expected);

  start();
  // A second start from the saved bytes restores every control and writes the same bytes again, so
  // one pass through the window reaches a fixed record.
  EXPECT_EQ(controlStates(form()), firstState);
  form().userPress("Izhod");
  EXPECT_EQ(readFile(settingsFile()), firstBytes);
}

TEST_F(MainWindowTest, DamagedFileGivesTheDefaultsAndABackup) {
  // Three refused records: one too short, one with text where numbers stand, and the default line
  // with 2 in item 6.
  const std::vector<std::string> damaged = {
      "prikljucek,1,1",                          // too short
      std::string("koleno,") + std::string(200, 'x'),  // text where a number stands
      withItem(std::string(kDefaultFileBytes, std::strlen(kDefaultFileBytes) - 2), 6, "2"),
  };
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes.substr(0, 40));
    // The backup is removed so each case checks only the backup its own start made.
    fs::remove(folder / "podatki.DAT.bak");
    writeFile(settingsFile(), bytes);
    start();
    // The damaged bytes go to podatki.DAT.bak unchanged, and the built-in line replaces the file.
    EXPECT_EQ(readFile(settingsFile()), kDefaultFileBytes);
    EXPECT_EQ(readFile(folder / "podatki.DAT.bak"), bytes);
    EXPECT_TRUE(form().checked("Option1"));
    EXPECT_TRUE(form().checked("Lezece"));
    EXPECT_FALSE(form().checked("Check3"));
    EXPECT_EQ(form().text("o1"), "300,0");
    form().userPress("Izhod");
    EXPECT_EQ(readFile(settingsFile()), kDefaultStateWritten);
  }
}

TEST_F(MainWindowTest, SaveFailureIsReportedAndTheProgramStillEnds) {
  // A folder standing at the settings file's path makes every save fail.
  fs::create_directories(settingsFile());
  for (const char* command : {"Izhod", "Command1"}) {
    SCOPED_TRACE(command);
    messages.messages.clear();
    quits = 0;
    start();
    // With the file unreadable, the window runs on the defaults held in memory.
    EXPECT_TRUE(form().checked("Option1"));  // the defaults, from memory
    form().userPress(command);
    ASSERT_GE(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Durazid");
    EXPECT_EQ(messages.messages[0].text,
              "Nastavitev ni bilo mogoče shraniti v datoteko: " + settingsFile().string() +
                  " (na tem mestu je mapa)");
    // Command1 shows one further message after the save failure; Izhod shows only the failure.
    EXPECT_EQ(messages.messages.size(), std::string(command) == "Izhod" ? 1u : 2u);
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(fs::is_directory(settingsFile()));
  }
  // Over both commands the printer setup ran once, because only Command1 starts it.
  EXPECT_EQ(printerSetup.runs, 1);
}

// A disk that fills up at any step of the save is named as such; the old file stays.
TEST_F(MainWindowTest, AFullDiskAtTheSaveIsNamedAndTheOldFileKept) {
  for (const FileStep step : {FileStep::Write, FileStep::Sync, FileStep::Close}) {
    SCOPED_TRACE(static_cast<int>(step));
    messages.messages.clear();
    quits = 0;
    start();
    const std::string before = readFile(settingsFile());
    ASSERT_FALSE(before.empty());
    form().userEdit("l1", "222");
    int reached = 0;
    {
      // ++reached only runs when the step matches and is always nonzero afterwards, so the hook
      // counts each time the chosen step is reached and returns ENOSPC there, and 0 at every other
      // step.
      test::FaultScope fault([&](FileStep s) { return s == step && ++reached ? ENOSPC : 0; });
      form().userPress("Izhod");
    }
    EXPECT_GT(reached, 0) << "the save never came to the step";
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].text, "Nastavitev ni bilo mogoče shraniti v datoteko: " +
                                             settingsFile().string() + " (na disku ni dovolj prostora)");
    EXPECT_EQ(quits, 1);
    // The file still holds the bytes from before l1 was edited.
    EXPECT_EQ(readFile(settingsFile()), before);
  }
}

// A damaged file whose bytes cannot be kept (the backup's name is taken by a folder)
// outlives the run: the save at the end says so instead of overwriting it.
TEST_F(MainWindowTest, DamagedFileWithoutABackupIsNotOverwrittenAtTheEnd) {
  const std::string damaged = "prikljucek,1,1";
  writeFile(settingsFile(), damaged);
  // A folder at the backup's name makes the backup impossible.
  fs::create_directories(folder / "podatki.DAT.bak");
  start();
  EXPECT_TRUE(form().checked("Option1"));  // the defaults, from memory
  // Start-up leaves the damaged bytes in place because it could not back them up.
  EXPECT_EQ(readFile(settingsFile()), damaged);
  form().userEdit("l1", "222");
  form().userPress("Izhod");
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text,
            "Nastavitev ni bilo mogoče shraniti v datoteko: " + settingsFile().string() +
                " (varnostne kopije ni bilo mogoče narediti: na tem mestu je mapa)");
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(readFile(settingsFile()), damaged);
  EXPECT_TRUE(fs::is_directory(folder / "podatki.DAT.bak"));

  // Once the backup can be made, the next run keeps the bytes and goes on as usual.
  fs::remove(folder / "podatki.DAT.bak");
  messages.messages.clear();
  start();
  // With the backup name free, the next start keeps the damaged bytes in the .bak and replaces the
  // file with the built-in line.
  EXPECT_EQ(readFile(folder / "podatki.DAT.bak"), damaged);
  EXPECT_EQ(readFile(settingsFile()), kDefaultFileBytes);
  form().userPress("Izhod");
  EXPECT_TRUE(messages.messages.empty());
  EXPECT_EQ(readFile(settingsFile()), kDefaultStateWritten);
}

// A start-up whose own save fails says why once, when the window is up (the first
// tick), and goes on with the defaults; one that saves says nothing.
TEST_F(MainWindowTest, StartUpSaveFailureIsShownOnceTheWindowIsUp) {
  struct Case {
    const char* what;
    // Written before start() when not null.
    const char* present;  // podatki.DAT before the start, null for none
    FileStep step;
    int err;
    const char* why;
  } cases[] = {
      {"no file, a full disk", nullptr, FileStep::Write, ENOSPC,
       "privzete vrstice ni bilo mogoče zapisati: na disku ni dovolj prostora"},
      {"no file, a read-only disk", nullptr, FileStep::Open, EROFS,
       "privzete vrstice ni bilo mogoče zapisati: datotečni sistem je samo za branje"},
      {"a damaged file whose backup meets the size limit", "prikljucek,1,1", FileStep::Write, EFBIG,
       "datoteka je poškodovana; privzete vrstice ni bilo mogoče zapisati: varnostne kopije ni bilo "
       "mogoče narediti: datoteka je prevelika"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(settingsFile());
    fs::remove(folder / "podatki.DAT.bak");
    if (c.present) writeFile(settingsFile(), c.present);
    messages.messages.clear();
    int reached = 0;
    {
      // The same counting hook as in the full-disk test, returning c.err only at c.step.
      test::FaultScope fault([&](FileStep s) { return s == c.step && ++reached ? c.err : 0; });
      start();
    }
    EXPECT_GT(reached, 0) << "the start-up save never came to the step";
    EXPECT_TRUE(form().checked("Option1"));  // the defaults, from memory
    // Nothing is shown during start(); the message waits for the first tick.
    EXPECT_TRUE(messages.messages.empty()) << "shown before the window is up";
    ASSERT_TRUE(timer.tick());
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Durazid");
    EXPECT_EQ(messages.messages[0].text,
              "Nastavitev ni bilo mogoče shraniti v datoteko: " + settingsFile().string() + " (" + c.why + ")");
    // The three further ticks, the last of which runs the first refresh, add no second message.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(timer.tick());
    EXPECT_EQ(messages.messages.size(), 1u) << "shown more than once";
    EXPECT_EQ(st().flags.parametersStale, 0) << "the first refresh did not run";
    // A damaged file whose backup failed keeps its bytes through start-up.
    if (c.present) {
      EXPECT_EQ(readFile(settingsFile()), c.present);
    }
  }

  fs::remove(settingsFile());
  messages.messages.clear();
  start();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(timer.tick());
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MainWindowTest, StartUpRemovesStaleTemporaryFilesOnly) {
  // A child that exits at once and is reaped leaves behind a pid of a process that no longer runs.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string dead = std::to_string(child);
  // Stale names have the form name.tmp-pid-number, where the pid is the dead child's.
  const std::vector<std::string> stale = {"podatki.DAT.tmp-" + dead + "-0",
                                          "tiskalnik.DAT.tmp-" + dead + "-2"};
  // Kept names each differ in one way: no pid, a pid without a number, an unrelated file, or the
  // parent's pid, which is alive.
  const std::vector<std::string> kept = {"podatki.DAT.tmp-notes", "podatki.DAT.tmp-" + dead,
                                         "notes.txt", "podatki.DAT.tmp-" + std::to_string(::getppid()) + "-1"};
  for (const auto& n : stale) writeFile(folder / n, "half");
  for (const auto& n : kept) writeFile(folder / n, "mine");
  for (const auto& n : stale) ASSERT_TRUE(test::setAge(folder / n, test::kLongAgo)) << n;
  // The kept files are aged too, so the test shows that age alone removes none of them.
  for (const auto& n : kept) ASSERT_TRUE(test::setAge(folder / n, test::kLongAgo)) << n;
  start();
  for (const auto& n : stale) EXPECT_FALSE(fs::exists(folder / n)) << n;
  for (const auto& n : kept) EXPECT_EQ(readFile(folder / n), "mine") << n;
  EXPECT_EQ(readFile(settingsFile()), kDefaultFileBytes);
}

// ---- Start-up timer ----

TEST_F(MainWindowTest, FourthTickRunsTheFirstRefresh) {
  start();
  for (int tick = 1; tick <= 3; ++tick) {
    // tick() reports true while the timer runs; after the fourth tick it reports false.
    ASSERT_TRUE(timer.tick());
    EXPECT_EQ(st().flags.startupTicks, tick);
    EXPECT_TRUE(timer.enabled());
    EXPECT_TRUE(window->preview().items().empty());
    EXPECT_TRUE(allZero(st().outline));
    EXPECT_FALSE(form().visible("pomoc"));
  }
  ASSERT_TRUE(timer.tick());
  EXPECT_FALSE(timer.enabled());
  EXPECT_EQ(st().flags.startupTicks, 4);
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_EQ(st().flags.resetLayoutView, 0);
  EXPECT_FALSE(allZero(st().outline));
  EXPECT_FALSE(window->preview().items().empty());
  EXPECT_EQ(window->preview().pictureName(), "");  // the start picture went
  EXPECT_TRUE(form().visible("pomoc"));
  EXPECT_FALSE(window->busy());
  // 9 is the colour of a developed pattern; an edit turns it to 7, as the refresh-cycle test
  // shows.
  EXPECT_EQ(st().colors.patternColorIndex, 9);
  EXPECT_EQ(form().text("Label48"), "Velikost očrtane kvorele:");
  EXPECT_EQ(form().text("Label47").rfind("Š x V = ", 0), 0u);
  EXPECT_GT(form().text("Label47").size(), std::string("Š x V = ").size());
  EXPECT_FALSE(form().text("komentar").empty());  // the branch comment
  EXPECT_FALSE(timer.tick());  // never again
}

// The Enter after the first tick runs the refresh early, and the fourth tick only stops the timer
// without drawing again.
TEST_F(MainWindowTest, EnterInTheFirstSecondsRefreshesAndTheFourthTickOnlyStops) {
  start();
  timer.tick();
  form().userEnter();
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_EQ(st().flags.resetLayoutView, 0);
  EXPECT_FALSE(allZero(st().outline));
  EXPECT_TRUE(form().visible("pomoc"));
  const auto drawn = window->preview().items().size();
  const int repaints = pump.repaints, pumped = pump.processed;
  timer.tick();
  timer.tick();
  EXPECT_TRUE(timer.enabled());
  timer.tick();
  EXPECT_FALSE(timer.enabled());
  // The fourth tick neither repaints nor processes events once the refresh has already run.
  EXPECT_EQ(pump.repaints, repaints);
  EXPECT_EQ(pump.processed, pumped);
  EXPECT_EQ(window->preview().items().size(), drawn);
  EXPECT_TRUE(form().visible("pomoc"));
}

// ---- Busy state ----

struct BusyRow {
  const char* control;
  bool enabledWhileBusy;
};
// Which controls stay enabled while busy; after endBusy every one of them is enabled.
const std::vector<BusyRow> kBusyRows = {
    {"osvezi", false},   {"Natisni", false},  {"nastavitve", false}, {"Check2", false},
    {"Check3", false},   {"zasuk", false},    {"Check11", false},    {"Check12", false},
    {"Check51", false},  {"Check52", false},  {"Option1", true},     {"Option6", true},
    {"Izhod", true},     {"Command1", true},  {"pomoc", true},       {"Pokoncno", true},
    {"Lezece", true},    {"o1", true},        {"Text1", true},
};

TEST_F(MainWindowTest, BusyStateDisablesTheRefreshCommandsAndEndBusyRestoresThem) {
  startAndDevelop();
  auto& f = form();
  int pumped = pump.processed;
  window->beginBusy();
  EXPECT_TRUE(window->busy());
  // beginBusy lets pending events run exactly once, so its disabled controls show before the work
  // starts.
  EXPECT_EQ(pump.processed, pumped + 1);
  EXPECT_TRUE(f.visible("Label53"));
  EXPECT_FALSE(f.visible("Shape1"));
  EXPECT_FALSE(f.visible("Label16"));
  for (const BusyRow& r : kBusyRows) EXPECT_EQ(f.enabled(r.control), r.enabledWhileBusy) << r.control;

  // With the parameters marked stale, endBusy shows the size caption with nothing after it.
  st().flags.parametersStale = 1;
  window->endBusy();
  EXPECT_FALSE(window->busy());
  EXPECT_FALSE(f.visible("Label53"));
  for (const BusyRow& r : kBusyRows) EXPECT_TRUE(f.enabled(r.control)) << r.control;
  for (const char* name : {"Shape1", "Label16", "Label48", "Label47"})
    EXPECT_TRUE(f.visible(name)) << name;
  EXPECT_EQ(f.text("Label48"), "Velikost očrtane kvorele:");
  EXPECT_EQ(f.text("Label47"), "Š x V = ");
}

TEST_F(MainWindowTest, EndBusyLeavesTheHoleAndTurnOptionsOffForTheReducer) {
  struct Case {
    const char* option;
    bool check2, zasuk;
  };
  // The reducer leaves Check2 and zasuk disabled, and a beginBusy/endBusy pair does not enable
  // them; the other types keep both enabled.
  for (const Case& c : {Case{"Option1", true, true}, Case{"Option2", true, true},
                        Case{"Option3", false, false}, Case{"Option5", true, true}}) {
    SCOPED_TRACE(c.option);
    startAndDevelop();
    form().userToggle(c.option, Input::Mouse);  // switches and refreshes
    EXPECT_FALSE(window->busy());
    EXPECT_EQ(form().enabled("Check2"), c.check2);
    EXPECT_EQ(form().enabled("zasuk"), c.zasuk);
    window->beginBusy();
    window->endBusy();
    EXPECT_EQ(form().enabled("Check2"), c.check2);
    EXPECT_EQ(form().enabled("zasuk"), c.zasuk);
  }
}

TEST_F(MainWindowTest, FailedBuildKeepsTheOldOutlineAndFreesTheCommands) {
  startAndDevelop();
  const PatternOutline before = st().outline;
  // A development that gives no finite outline.
  st().pi = std::numeric_limits<double>::quiet_NaN();
  st().flags.parametersStale = 1;
  form().userPress("osvezi");
  EXPECT_FALSE(window->busy());
  for (const BusyRow& r : kBusyRows) EXPECT_TRUE(form().enabled(r.control)) << r.control;
  EXPECT_FALSE(form().visible("Label53"));
  EXPECT_EQ(st().flags.parametersStale, 1);
  EXPECT_TRUE(st().outline.allFinite());
  // The outline is byte for byte the one from before the failed build.
  EXPECT_EQ(std::memcmp(&st().outline, &before, sizeof before), 0);
  EXPECT_EQ(form().text("Label48"), "Kvorele ni bilo mogoče izračunati.");
  EXPECT_EQ(form().text("Label47"), "");
  EXPECT_TRUE(std::isfinite(st().branch.branchDiameter));
  EXPECT_TRUE(std::isfinite(st().branch.branchMainDiameter));
  for (const char* box : {"o1", "ooo1", "l1", "d1", "ddd1", "dx1"}) {
    const std::string& t = form().text(box);
    EXPECT_EQ(t.find("nan"), std::string::npos) << box << " " << t;
    EXPECT_EQ(t.find("inf"), std::string::npos) << box << " " << t;
  }

  // "Tiskaj" never prints after a failed development, and says why.
  messages.messages.clear();
  // After a failed build, Natisni prints nothing and repeats the failure text once in a message
  // box.
  form().userPress("Natisni");
  EXPECT_TRUE(printer.pages().empty());
  EXPECT_FALSE(window->busy());
  EXPECT_EQ(st().flags.parametersStale, 1);
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages.back().text, "Kvorele ni bilo mogoče izračunati.");
  EXPECT_EQ(messages.messages.back().caption, "Durazid");

  // Once the inputs can be developed again, the next refresh does.
  st().pi = 4 * std::atan(1.0);
  form().userPress("osvezi");
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_NE(form().text("Label48"), "Kvorele ni bilo mogoče izračunati.");
}

TEST_F(MainWindowTest, SheetTooSmallForTheDataBoxRefusesTheDrawingAndThePrint) {
  start();
  // The printable area is shrunk before the fourth tick, so the first refresh meets it.
  printer.setPrintableSize(2000, 2000);
  for (int i = 0; i < 4; ++i) timer.tick();
  EXPECT_FALSE(window->busy());
  for (const BusyRow& r : kBusyRows) EXPECT_TRUE(form().enabled(r.control)) << r.control;
  EXPECT_EQ(st().flags.parametersStale, 1);
  EXPECT_EQ(form().text("Label48"), "Kvorele ni bilo mogoče izračunati.");
  EXPECT_EQ(form().text("Label47"), "");
  ASSERT_FALSE(messages.messages.empty());
  EXPECT_EQ(messages.messages.back().text, "Nenatisljivo področje je preveliko za izbrani papir.");
  EXPECT_TRUE(form().visible("pomoc"));

  messages.messages.clear();
  form().userPress("Natisni");
  EXPECT_TRUE(printer.pages().empty());
  EXPECT_FALSE(window->busy());
  EXPECT_TRUE(form().enabled("Natisni"));
  // The refused drawing has said why; the print adds no second message.
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages.back().text, "Nenatisljivo področje je preveliko za izbrani papir.");
}

// ---- Recompute ----

TEST_F(MainWindowTest, TabWidthsFollowZavihki) {
  std::string line = std::string(kDefaultFileBytes, std::strlen(kDefaultFileBytes) - 2);
  // Items 15 to 18 hold the tab widths that apply when item 6 turns tabs on.
  line = withItem(line, 15, "1.5");
  line = withItem(line, 16, "2.5");
  line = withItem(line, 17, "3.5");
  line = withItem(line, 18, "12.3");
  for (const bool tabs : {false, true}) {
    SCOPED_TRACE(tabs);
    writeFile(settingsFile(), withItem(line, 6, tabs ? "1" : "0") + "\r\n");
    startAndDevelop();
    const TabWidths& w = st().tabWidths;
    if (tabs) {
      EXPECT_EQ(w.tabWidthLeft, 1.5);
      EXPECT_EQ(w.tabWidthRight, 2.5);
      EXPECT_EQ(w.tabWidthTop, 3.5);
      // Compared with 12.3 rounded to float, which is the only value that equals a float holding
      // 12.3.
      EXPECT_EQ(w.tabWidthBottom, static_cast<float>(12.3));
    } else {
      EXPECT_EQ(w.tabWidthLeft, 0);
      EXPECT_EQ(w.tabWidthRight, 0);
      EXPECT_EQ(w.tabWidthTop, 0);
      EXPECT_EQ(w.tabWidthBottom, 0.0f);
    }
  }
}

TEST_F(MainWindowTest, StoredKeyOfNoTypeDrawsWithoutABuild) {
  std::string line = std::string(kDefaultFileBytes, std::strlen(kDefaultFileBytes) - 2);
  // An unknown key checks no type option and shows no panel.
  writeFile(settingsFile(), withItem(line, 0, "xyz") + "\r\n");
  start();
  for (const char* option : {"Option1", "Option2", "Option3", "Option4", "Option5", "Option6"})
    EXPECT_FALSE(form().checked(option)) << option;
  for (const char* panel : {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame6"})
    EXPECT_FALSE(form().visible(panel)) << panel;
  const std::string o1 = form().text("o1");
  for (int i = 0; i < 4; ++i) timer.tick();
  EXPECT_EQ(st().flags.parametersStale, 0);
  // With no type to build, the outline stays all zero, yet the preview still draws.
  EXPECT_TRUE(allZero(st().outline));
  EXPECT_EQ(form().text("o1"), o1);  // no clamp wrote back
  EXPECT_FALSE(window->preview().items().empty());
  EXPECT_FALSE(window->busy());
  // The key is kept as read.
  form().userPress("Izhod");
  // rfind at position 0 tests only for the prefix "xyz,".
  EXPECT_EQ(readFile(settingsFile()).rfind("xyz,", 0), 0u);
}

TEST_F(MainWindowTest, EveryTypeDevelopsItsOwnOutline) {
  startAndDevelop();
  ASSERT_FALSE(allZero(st().outline));
  PatternOutline previous = st().outline;
  // The order ends at Option1, so each type is compared with a different type developed just
  // before it.
  for (const char* option : {"Option2", "Option3", "Option4", "Option5", "Option6", "Option1"}) {
    form().userToggle(option, Input::Mouse);
    EXPECT_EQ(st().flags.parametersStale, 0) << option;
    EXPECT_FALSE(allZero(st().outline)) << option;
    EXPECT_TRUE(st().outline.allFinite()) << option;
    EXPECT_NE(st().outline.topEdgeY, previous.topEdgeY) << option << " drew the last type's outline";
    EXPECT_FALSE(window->preview().items().empty()) << option;
    previous = st().outline;
  }
}

// ---- Commands ----

TEST_F(MainWindowTest, PrintAfterAChangeDevelopsFirst) {
  startAndDevelop();
  const double topBefore = topOf(st().outline);
  form().userEdit("l1", "250");
  EXPECT_EQ(st().flags.parametersStale, 1);
  form().userPress("Natisni");
  EXPECT_EQ(st().flags.parametersStale, 0);
  // l1 goes from the default 150 to 250, so the top rises by 100 mm, converted to twips.
  EXPECT_NEAR(topOf(st().outline) - topBefore, 100 * kTwipsPerMm, 1e-6);
  EXPECT_FALSE(printer.pages().empty());
  EXPECT_EQ(printer.documentsEnded(), 1);
  EXPECT_FALSE(window->busy());
  EXPECT_TRUE(form().enabled("Natisni"));
  EXPECT_TRUE(messages.messages.empty());
}

TEST_F(MainWindowTest, PrintWithNothingChangedPrintsAtOnce) {
  startAndDevelop();
  const auto drawing = window->preview().items().size();
  const int repaints = pump.repaints;
  form().userPress("Natisni");
  EXPECT_EQ(pump.repaints, repaints);  // no recompute
  EXPECT_EQ(window->preview().items().size(), drawing);
  // One page per sheet of the grid: rows times columns.
  const int sheets = st().layout.sheetRows * st().layout.sheetColumns;
  EXPECT_EQ(printer.pages().size(), static_cast<std::size_t>(sheets));
  EXPECT_EQ(printer.documentsEnded(), 1);
  EXPECT_FALSE(window->busy());
}

TEST_F(MainWindowTest, RefusedPageListsShowTheirMessage) {
  struct Case {
    const char* list;
    const char* message;
  };
  // An empty first item, as in ",3", is refused; "99" names a sheet beyond the count.
  for (const Case& c : {Case{"abc", "Neveljaven seznam strani: abc"},
                        Case{",3", "Neveljaven seznam strani: ,3"},
                        Case{"99", "Lista 99 ni; listov je "}}) {
    SCOPED_TRACE(c.list);
    messages.messages.clear();
    startAndDevelop();
    const int sheets = st().layout.sheetRows * st().layout.sheetColumns;
    ASSERT_LT(sheets, 99);
    std::string message = c.message;
    // A message ending in a blank is completed with the sheet count and a period.
    if (message.back() == ' ') message += std::to_string(sheets) + ".";
    form().userEdit("Text1", c.list);
    form().userPress("Natisni");
    ASSERT_EQ(messages.messages.size(), 1u);
    EXPECT_EQ(messages.messages[0].caption, "Durazid");
    EXPECT_EQ(messages.messages[0].text, message);
    EXPECT_TRUE(printer.pages().empty());
    EXPECT_FALSE(window->busy());
    EXPECT_TRUE(form().enabled("Natisni"));
  }
}

TEST_F(MainWindowTest, PageListOfAllSheetsAndTheOutputFile) {
  startAndDevelop();
  const int sheets = st().layout.sheetRows * st().layout.sheetColumns;
  printer.setOutputPath("/tmp/kvorela.pdf");
  // "0" asks for every sheet, and the box is emptied after the print.
  form().userEdit("Text1", "0");
  form().userPress("Natisni");
  EXPECT_EQ(printer.pages().size(), static_cast<std::size_t>(sheets));
  EXPECT_EQ(form().text("Text1"), "");
  ASSERT_EQ(messages.messages.size(), 1u);
  EXPECT_EQ(messages.messages[0].text, "Kvorela je shranjena v datoteko: /tmp/kvorela.pdf");
}

TEST_F(MainWindowTest, PrintFailureIsReportedAndTheBusyStateEnds) {
  std::string line = std::string(kDefaultFileBytes, std::strlen(kDefaultFileBytes) - 2);
  // A wide main pipe under a wide branch: a pattern of several sheets side by side.
  line = withItem(line, 24, "1400");
  line = withItem(line, 25, "3000");
  line = withItem(line, 26, "20");
  line = withItem(line, 28, "0");
  writeFile(settingsFile(), line + "\r\n");
  startAndDevelop();
  const int sheets = st().layout.sheetRows * st().layout.sheetColumns;
  ASSERT_GE(sheets, 5);
  form().userEdit("Text1", "1,2,3,4,5");
  // Pages 1 and 2 are recorded before page 3 fails; the message counts 0 because the job was
  // discarded.
  printer.failAtPage(3);
  form().userPress("Natisni");
  ASSERT_EQ(messages.messages.size(), 1u);
  // The two sheets drawn before the failure went out with the discarded job.
  EXPECT_EQ(messages.messages[0].text, "injected failure at page 3\nTiskanje ni uspelo. Natisnjenih listov: 0.");
  EXPECT_EQ(printer.pages().size(), 2u);
  EXPECT_FALSE(window->busy());
  for (const BusyRow& r : kBusyRows) EXPECT_TRUE(form().enabled(r.control)) << r.control;
  EXPECT_FALSE(form().visible("Label53"));
}

// The restart message only when there is a choice that the next start applies: after
// a choice, and after a cancel as ever; a choice that could not be stored was told by
// the set-up and is not promised. The program ends in every case.
TEST_F(MainWindowTest, PrinterSetupSavesAsksTellsAndQuits) {
  using Outcome = platform::PrinterSetup::Outcome;
  struct Case {
    const char* what;
    Outcome outcome;
    bool restartMessage;
  };
  for (const Case& c : {Case{"stored", Outcome::Stored, true}, Case{"cancelled", Outcome::Cancelled, true},
                        Case{"not stored", Outcome::NotStored, false}}) {
    SCOPED_TRACE(c.what);
    messages.onShow = nullptr;
    printerSetup.onRun = nullptr;
    onQuit = nullptr;
    start();
    messages.messages.clear();
    std::vector<std::string> order;
    printerSetup.outcome = c.outcome;
    printerSetup.runs = 0;
    // The check inside onRun shows that the command's save came before the setup.
    printerSetup.onRun = [&] {
      order.push_back("setup");
      EXPECT_EQ(readFile(settingsFile()), kDefaultStateWritten);
    };
    messages.onShow = [&] { order.push_back("message"); };
    quits = 0;
    onQuit = [&] { order.push_back("quit"); };
    // The file is removed before the press, so the check inside onRun proves this command's own
    // save wrote it.
    fs::remove(settingsFile());
    form().userPress("Command1");
    EXPECT_EQ(printerSetup.runs, 1);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(readFile(settingsFile()), kDefaultStateWritten);
    if (c.restartMessage) {
      // With a choice to apply, the message comes between the setup and the end.
      EXPECT_EQ(order, (std::vector<std::string>{"setup", "message", "quit"}));
      ASSERT_EQ(messages.messages.size(), 1u);
      EXPECT_EQ(messages.messages[0].caption, "Durazid");
      EXPECT_EQ(messages.messages[0].text,
                "Nove nastavitve tiskanja prično veljati ob ponovnem zagonu programa \"Durazid\"!");
    } else {
      EXPECT_EQ(order, (std::vector<std::string>{"setup", "quit"}));
      EXPECT_TRUE(messages.messages.empty());
    }
    // The end is final.
    form().userPress("Izhod");
    EXPECT_EQ(quits, 1);
  }
}

TEST_F(MainWindowTest, PrintSettingsDialogThenAFullDevelopment) {
  struct Case {
    const char* name;
    bool pressZapri;
  };
  for (const Case& c : {Case{"runner returns", false}, Case{"Zapri", true}}) {
    SCOPED_TRACE(c.name);
    startAndDevelop();
    auto& dialog = window->printSettingsDialog().form();
    int shown = 0;
    // In the Zapri case the runner presses "shrani"; in the other it returns at once.
    dialog.setModalRunner([&](platform::Form& d) {
      ++shown;
      EXPECT_TRUE(d.shown());
      if (c.pressZapri) d.userPress("shrani");
    });
    // The user moved the DATA box away from its place.
    st().dataBox = {st().dataBox.x + 5000, st().dataBox.y - 3000};
    const int repaints = pump.repaints;
    form().userPress("nastavitve");
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(dialog.top(), form().top());
    // Centred over the window: with a 9645-wide window and a 5645-wide dialog, left is the
    // window's left plus 2000.
    EXPECT_EQ(dialog.left(), form().left() + (form().width() - dialog.width()) / 2);
    EXPECT_EQ(pump.repaints, repaints + 1);  // one recompute
    EXPECT_EQ(st().flags.parametersStale, 0);
    EXPECT_EQ(st().flags.resetLayoutView, 0);
    // The data box returns to half its width from the left and half its height above
    // layoutBottomY.
    EXPECT_DOUBLE_EQ(st().dataBox.x, kDataBoxWidth / 2);
    EXPECT_DOUBLE_EQ(st().dataBox.y, st().layout.layoutBottomY - kDataBoxHeight / 2);
    EXPECT_FALSE(window->busy());
    EXPECT_TRUE(form().enabled("nastavitve"));
  }
}

TEST_F(MainWindowTest, OrientationByKeyboardMarksStaleByMouseAlsoRefreshes) {
  startAndDevelop();
  const auto drawn = window->preview().items();
  const int repaints = pump.repaints, pumped = pump.processed;
  // The keyboard changes the orientation and marks it stale, with no repaint, no event processing
  // and no new drawing.
  form().userToggle("Pokoncno", Input::Keyboard);
  EXPECT_EQ(st().layout.pageOrientation, 1);
  EXPECT_EQ(window->orientationIcon().pictureName(), "portrait.bmp");
  EXPECT_EQ(st().flags.parametersStale, 1);
  EXPECT_EQ(pump.repaints, repaints);
  EXPECT_EQ(pump.processed, pumped);
  EXPECT_EQ(window->preview().items().size(), drawn.size());

  form().userToggle("Lezece", Input::Mouse);
  EXPECT_EQ(st().layout.pageOrientation, 2);
  EXPECT_EQ(window->orientationIcon().pictureName(), "landscape.bmp");
  EXPECT_EQ(pump.repaints, repaints + 1);
  EXPECT_EQ(st().flags.parametersStale, 0);

  // The next start reads the orientation that was chosen last.
  form().userToggle("Pokoncno", Input::Mouse);
  // The drawing itself sets the printer's orientation, before any print.
  EXPECT_EQ(printer.orientation(), 1);  // the drawing asked the printer in portrait
  form().userPress("Izhod");
  // Item 4 holds the last orientation, written with the writer's leading blank.
  EXPECT_EQ(splitItems(readFile(settingsFile()))[4], " 1");
}

// ---- Help picture ----

TEST_F(MainWindowTest, HelpTwiceShowsThePictureThenDevelopsAgain) {
  startAndDevelop();
  const int repaints = pump.repaints;
  form().userPress("pomoc");
  // The first press shows the type's picture and marks the parameters stale without repainting.
  EXPECT_EQ(st().flags.helpPictureShown, 1);
  EXPECT_EQ(st().flags.parametersStale, 1);
  EXPECT_EQ(window->preview().pictureName(), "priklj.wmf");
  EXPECT_NE(window->preview().picture(), nullptr);
  EXPECT_EQ(form().text("Label48"), "");
  EXPECT_EQ(form().text("Label47"), "");
  EXPECT_FALSE(form().visible("Shape1"));
  EXPECT_FALSE(form().visible("Label16"));
  EXPECT_TRUE(form().visible("koment"));
  EXPECT_EQ(pump.repaints, repaints);

  // The second press removes the picture and develops again, with one repaint.
  form().userPress("pomoc");
  EXPECT_EQ(st().flags.helpPictureShown, 0);
  EXPECT_EQ(window->preview().pictureName(), "");
  EXPECT_EQ(pump.repaints, repaints + 1);
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_FALSE(window->preview().items().empty());
  EXPECT_TRUE(form().visible("Shape1"));
  EXPECT_TRUE(form().visible("pomoc"));
}

// The help picture stands alone in the preview: nothing of the drawing shows through,
// and the next drawing replaces it. "Pomoč" and the right button alike.
TEST_F(MainWindowTest, HelpPictureReplacesTheDrawingAndTheNextDrawingReplacesIt) {
  struct Way {
    const char* name;
    std::function<void()> show, leave;
  };
  auto press = [this] { form().userPress("pomoc"); };
  auto rightDown = [this] {
    window->preview().userMouseDown(platform::MouseButton::Right, 100, 100);
    window->preview().userMouseUp(platform::MouseButton::Right, 100, 100);
  };
  auto leftClick = [this] {
    window->preview().userMouseDown(platform::MouseButton::Left, 100, 100);
    window->preview().userMouseUp(platform::MouseButton::Left, 100, 100);
  };
  auto refresh = [this] { form().userEnter(); };
  // Each way pairs one way of showing the help with one way of leaving it.
  const std::vector<Way> ways = {{"Pomoc, then Pomoc", press, press},
                                 {"right button, then Pomoc", rightDown, press},
                                 {"Pomoc, then a left click", press, leftClick},
                                 {"right button, then Enter", rightDown, refresh},
                                 {"Pomoc, then the right button", press, rightDown}};
  for (const Way& w : ways) {
    SCOPED_TRACE(w.name);
    startAndDevelop();
    ASSERT_FALSE(window->preview().items().empty());
    w.show();
    EXPECT_EQ(st().flags.helpPictureShown, 1);
    EXPECT_EQ(window->preview().pictureName(), "priklj.wmf");
    EXPECT_TRUE(window->preview().items().empty()) << "the drawing shows through the help picture";
    w.leave();
    EXPECT_EQ(st().flags.helpPictureShown, 0);
    EXPECT_EQ(window->preview().pictureName(), "");
    EXPECT_FALSE(window->preview().items().empty()) << "no drawing after the help picture";
  }
}

TEST_F(MainWindowTest, HelpPictureOfEachType) {
  struct Case {
    const char* option;
    const char* picture;
  };
  for (const Case& c : {Case{"Option1", "priklj.wmf"}, Case{"Option2", "koleno.wmf"},
                        Case{"Option3", "reducir.wmf"}, Case{"Option4", "pstozec.wmf"},
                        Case{"Option5", "prikljre.wmf"}, Case{"Option6", "zstozec.wmf"}}) {
    SCOPED_TRACE(c.option);
    startAndDevelop();
    form().userToggle(c.option, Input::Mouse);
    form().userPress("pomoc");
    EXPECT_EQ(window->preview().pictureName(), c.picture);
    // A type option clicked while the help shows: the refresh that follows removes it.
    form().userToggle(c.option == std::string("Option1") ? "Option6" : "Option1", Input::Mouse);
    EXPECT_EQ(window->preview().pictureName(), "");
    EXPECT_EQ(st().flags.helpPictureShown, 0);
  }
}

}  // namespace
}  // namespace durazid

namespace durazid {
namespace {

// ---- What the boxes hold at the end of the run ----

TEST_F(MainWindowTest, BoxesAreSavedAsTheValueTheyShow) {
  struct Case {
    const char* box;
    const char* typed;
    int item;
    const char* written;
    const char* shownAfterwards;  // the box holds the value it was saved as
  };
  // Each case traces a typed text to its saved item and to what the box shows afterwards: "-" and
  // "" save as 0, "-7,5 mm" saves as -7.5 and shows "-7,5", and "150,0" saves as " 150".
  const std::vector<Case> cases = {
      {"zamik1", "-", 27, " 0", "0"},            {"zamik1", "-0", 27, " 0", "0"},
      {"zamik1", "-7,5 mm", 27, "-7.5", "-7,5"}, {"gama1", "12,75", 28, " 12.75", "12,75"},
      {"o1", "abc", 24, " 0", "0"},              {"raztegx1", "-0,5", 29, "-0.5", "-0,5"},
      {"ooo1", "", 25, " 0", "0"},               {"l1", "150,0", 26, " 150", "150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " '" + c.typed + "'");
    fs::remove(settingsFile());
    startAndDevelop();
    ASSERT_TRUE(form().usable(c.box));
    form().userEdit(c.box, c.typed);
    form().userPress("Izhod");
    const std::string bytes = readFile(settingsFile());
    const auto items = splitItems(bytes);
    ASSERT_EQ(items.size(), 79u);
    EXPECT_EQ(items[static_cast<std::size_t>(c.item)], c.written);
    ASSERT_TRUE(decodeSettings(bytes));
    EXPECT_EQ(form().text(c.box), c.shownAfterwards);
    // A box of another panel, shown with one decimal, too.
    EXPECT_EQ(form().text("o6"), "200");
  }
}

// Whatever a box holds, the record written at the end reads back at the next start.
TEST_F(MainWindowTest, HugeValuesInBoxesDoNotDamageTheRecord) {
  for (const char* box : {"zamik1", "l1", "l2"}) {
    SCOPED_TRACE(box);
    fs::remove(settingsFile());
    fs::remove(folder / "podatki.DAT.bak");
    start();
    // A keyboard toggle makes the elbow's l2 box usable without developing anything.
    if (std::string(box) == "l2") form().userToggle("Option2", Input::Keyboard);
    ASSERT_TRUE(form().usable(box));
    // 400 nines exceed any double; the record must still decode.
    form().userEdit(box, std::string(400, '9'));
    form().userPress("Izhod");
    const std::string bytes = readFile(settingsFile());
    EXPECT_TRUE(decodeSettings(bytes)) << bytes;
    start();
    // No backup at the second start means the file was read as whole.
    EXPECT_FALSE(fs::exists(folder / "podatki.DAT.bak"));
  }
}

}  // namespace
}  // namespace durazid

namespace durazid {
namespace {

// ---- Refresh cycle ----

TEST_F(MainWindowTest, GreyRedrawAfterAnEditThenRefreshRedrawsOrDevelops) {
  startAndDevelop();
  const PatternOutline developed = st().outline;
  form().userEdit("zamik1", "5");
  EXPECT_EQ(st().flags.parametersStale, 1);
  // An edit turns the pattern and side view to colour 7 and leaves the outline as it was.
  EXPECT_EQ(st().colors.patternColorIndex, 7);
  EXPECT_EQ(st().colors.sideViewColorIndex, 7);
  EXPECT_EQ(form().text("Label48"), "Velikost očrtane kvorele:");
  EXPECT_EQ(form().text("Label47"), "Š x V = ");
  EXPECT_FALSE(window->busy());
  EXPECT_EQ(std::memcmp(&st().outline, &developed, sizeof developed), 0);  // typing never develops

  const int repaints = pump.repaints;
  form().userPress("osvezi");
  EXPECT_EQ(pump.repaints, repaints + 1);
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_EQ(st().colors.patternColorIndex, 9);
  // The refresh develops a different outline from zamik1 = 5 and returns to colour 9.
  EXPECT_NE(std::memcmp(&st().outline, &developed, sizeof developed), 0);

  // Nothing changed: the same outline is drawn again in the current colours.
  const PatternOutline current = st().outline;
  const auto drawing = window->preview().items();
  // Enter with nothing stale draws the same outline again, with no repaint counted.
  form().userEnter();
  EXPECT_EQ(pump.repaints, repaints + 1);
  EXPECT_EQ(std::memcmp(&st().outline, &current, sizeof current), 0);
  ASSERT_EQ(window->preview().items().size(), drawing.size());
  bool patternColour = false;
  for (const auto& item : window->preview().items()) patternColour |= item.color == 9;
  EXPECT_TRUE(patternColour);
}

// A type option clicked while a refresh lets events run: its own refresh is dropped and
// the running one develops the new type.
TEST_F(MainWindowTest, TypeClickedDuringARefreshIsDevelopedByIt) {
  startAndDevelop();
  bool clicked = false;
  // The hook runs when the refresh lets events run and clicks Option6 once, mid-refresh.
  pump.hook = [&] {
    if (clicked) return;
    clicked = true;
    form().userToggle("Option6", Input::Mouse);
  };
  form().userPress("osvezi");
  pump.hook = nullptr;
  EXPECT_TRUE(clicked);
  EXPECT_EQ(window->patternTypeKey(), "zarezanStozec");
  EXPECT_TRUE(form().visible("Frame6"));
  EXPECT_EQ(st().flags.parametersStale, 0);
  // The notched cone's pattern and captions, not the branch's.
  EXPECT_EQ(form().text("ll1"), "l1= 132,0  :  101,3 mm");
  const PatternOutline& o = st().outline;
  // The distance between point 20 of the top and bottom edges, in mm, matches the 132.0 shown in
  // ll1 to within 0.05.
  EXPECT_NEAR(std::hypot(o.topEdgeX[20] - o.bottomEdgeX[20], o.topEdgeY[20] - o.bottomEdgeY[20]) /
                  kTwipsPerMm, 132.0, 0.05);
  EXPECT_FALSE(window->busy());
  EXPECT_TRUE(form().enabled("osvezi"));
}

// The orientation reaches the paper through the drawing that "Tiskaj" makes first.
TEST_F(MainWindowTest, OrientationChosenByKeyboardIsPrintedAfterTheRedevelopment) {
  startAndDevelop();
  form().userToggle("Pokoncno", Input::Keyboard);
  EXPECT_EQ(st().flags.parametersStale, 1);
  const std::size_t before = printer.calls().size();
  form().userPress("Natisni");
  EXPECT_EQ(st().flags.parametersStale, 0);
  EXPECT_EQ(st().layout.pageOrientation, 1);
  EXPECT_FALSE(printer.pages().empty());
  // Every orientation set since the press is portrait.
  const auto& calls = printer.calls();
  std::vector<std::string> set;
  // Only setOrientation calls made after the press are kept.
  for (std::size_t i = before; i < calls.size(); ++i)
    if (calls[i].rfind("setOrientation", 0) == 0) set.push_back(calls[i]);
  ASSERT_FALSE(set.empty());
  for (const std::string& c : set) EXPECT_EQ(c, "setOrientation 1");
}

}  // namespace
}  // namespace durazid
