#pragma once
// The settings record "podatki.DAT": one line of 79 items in the working folder,
// read once at start-up and written when the program ends.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/file_replacement.h"

namespace durazid {

// One field per item of the record, in item order, already converted and clamped
// as reading converts them. Box-only items (no variable behind them) are named
// after the value their box shows.
struct StoredSettings {
  std::string patternTypeKey = "prikljucek";  // 0
  double printCorrectionX = 1;                // 1, four decimals, 0.5..2 else 1
  float printCorrectionY = 1;                 // 2, as item 1
  std::int16_t lineWidthMultiple = 1;         // 3, 1..10
  int pageOrientation = 0;                    // 4, 1 portrait, else landscape
  bool holeMode = false;                      // 5, "Luknja"; never applied
  bool tabsOn = false;                        // 6, Check3 "Zavihki"
  bool cutTurned = false;                     // 7, zasuk "zasuk 0°/180°"
  double reserved = 0;                        // 8, not used; written as found here (0)
  bool calibrationMarks = true;               // 9, ogljiscazakorekcijo
  bool sheetCornersAtJoints = false;          // 10, ogljiscalistovsticisca
  bool sheetCornersAll = true;                // 11, ogljiscalistovvsi
  bool sheetEdgesAtJoints = true;             // 12, robovilistovsticisca
  bool sheetEdgesAll = false;                 // 13, robovilistovvsi
  bool dataAsCircumferences = false;          // 14, obsegi (else premeri)
  double tabLeftSetting = 10;                 // 15..19, mm, one decimal, 0..100
  double tabRightSetting = 10;
  double tabTopSetting = 10;
  double tabBottomSetting = 10;
  double tabInnerSetting = 10;
  double marginLeft = 28.35;    // 20, twips, 28.35..2835
  double marginRight = 28.35;   // 21, twips, 28.35..2835
  double marginTop = 28.35;     // 22, twips, 0..2835
  float marginBottom = 28.35f;  // 23, twips, 0..2835

  // Branch (24..34).
  double branchCircumference = 300;      // o1
  double branchMainCircumference = 300;  // ooo1
  double branchLength = 150;             // l1
  double branchOffset = 0;               // zamik1
  double branchSlope = 45;               // gama1
  double branchStretch = 0;              // raztegx1
  bool branchHoleFrame = true;           // Check11 "Okvir"
  double branchHoleStretch = 0;          // raztegx11
  bool branchHoleCentred = true;         // Check12
  double branchHoleShiftX = 0;           // levi11
  double branchHoleShiftY = 0;           // spodnji11

  // Elbow (35..43).
  double elbowCircumference = 500;  // o2
  double elbowSegmentLength = 100;  // l2
  double elbowTurnAngle = 90;       // zasukKolena2
  double elbowSegmentCount = 3;     // segmenti2; read as at least 2
  std::int16_t elbowEdgeSegment = 1;
  bool elbowSideView = true;        // izgled2
  double elbowStretch = 0;          // raztegx2
  double elbowHoleShiftX = 0;       // levi22
  float elbowHoleShiftY = 0;        // spodnji22

  // Reducer (44..48).
  double reducerCircumference1 = 200;  // o3
  double reducerCircumference2 = 500;  // oo3
  double reducerLength = 100;          // l3
  int reducerSlopeOption = 3;          // 1 Option31, 2 Option32, 3 Option33
  double reducerStretch = 0;           // raztegx3 (box only)

  // Truncated cone (49..58).
  double truncatedConeCircumference1 = 200;  // o4
  double truncatedConeCircumference2 = 300;  // oo4
  double truncatedConeLength = 100;          // l4
  double truncatedConeTopSlope = 45;         // gama4a
  double truncatedConeBottomSlope = 0;       // gama4b
  double truncatedConeTopCutRotation = 0;    // zasuk4
  double truncatedConeStretch = 0;           // raztegx4
  std::int16_t truncatedConeHoleUsesTopCut = 0;
  double truncatedConeHoleShiftX = 0;  // levi44
  float truncatedConeHoleShiftY = 0;   // spodnji44

  // Notched cone (59..67).
  double notchedConeCircumference1 = 200;  // o6
  double notchedConeCircumference2 = 300;  // oo6
  double notchedConeLength = 100;          // l6
  double notchedConeRidgeOffset = 0;       // zamik6
  double notchedConeSlopeA = 30;           // gama6a
  double notchedConeSlopeB = -30;          // gama6b
  double notchedConeStretch = 0;           // raztegx6
  double notchedConeHoleShiftX = 0;        // levi66, one decimal
  float notchedConeHoleShiftY = 0;         // spodnji66, one decimal

  // Branch with reducer (68..78), boxes only.
  double branchReducerMainCircumference = 300;  // ooo5
  double branchReducerCircumference2 = 250;     // oo5
  double branchReducerCircumference1 = 200;     // o5
  double branchReducerLength = 150;             // l5
  double branchReducerSlope = 30;               // gama5
  double branchReducerStretch = 0;              // raztegx5
  bool branchReducerHoleFrame = true;           // Check51 "Okvir"
  double branchReducerHoleStretch = 0;          // raztegx55
  bool branchReducerHoleCentred = true;         // Check52
  double branchReducerHoleShiftX = 0;           // levi55
  double branchReducerHoleShiftY = 0;           // spodnji55

  bool operator==(const StoredSettings&) const = default;
};

inline constexpr int kSettingsItemCount = 79;
inline constexpr const char* kSettingsFileName = "podatki.DAT";
inline constexpr const char* kSettingsBackupName = "podatki.DAT.bak";
// A larger file is taken as damaged without being read.
inline constexpr std::uintmax_t kSettingsMaxBytes = 64 * 1024;

// The built-in default record, without its line end.
inline constexpr std::string_view kDefaultSettingsLine =
    "prikljucek,1,1,1,0,0,0,0,1,1,0,1,1,0,0,10,10,10,10,10,28.35,28.35,28.35,28.35,"
    "300,300,150,0,45,0,1,0,1,0,0,"
    "500,100,90,3,1,1,0,0,0,"
    "200,500,100,3,0,"
    "200,300,100,45,0,0,0,0,0,0,"
    "200,300,100,0,30,-30,0,0,0,"
    "300,250,200,150,30,0,1,0,1,0,0";

// Reads the first 79 items and converts them; nullopt when any of them is damaged
// (too few items, a number item that is not a plain finite number, a check box other
// than 0 or 1, a whole-number item outside 16 bits). Items after the 79th are ignored.
std::optional<StoredSettings> decodeSettings(std::string_view fileBytes);

// The record as the writer writes it: "." as decimal mark, a blank before numbers
// that are not negative, 15 significant digits (7 for single-precision fields),
// ended by CR LF. A non-finite value is written as 0.
std::string encodeSettings(const StoredSettings& s);

// The defaults, as decoded from kDefaultSettingsLine.
StoredSettings defaultSettings();

enum class SettingsSource {
  File,              // read from the file
  CreatedDefault,    // no file: the default line was written and is used
  ReplacedDamaged,   // damaged: backed up, replaced by the default line
  DefaultsInMemory,  // defaults used without a usable file (see `problem`)
};

struct SettingsLoad {
  StoredSettings settings;
  SettingsSource source = SettingsSource::File;
  bool damaged = false;        // the file existed and could not be used
  bool backupWritten = false;  // its bytes are in "podatki.DAT.bak"
  std::filesystem::path file;  // the settings file's path
  std::string problem;         // why the defaults come from memory; empty otherwise
};

// Reads "podatki.DAT" in `folder`. Never throws.
// - Missing: the default line is written and used; if it cannot be written the
//   defaults apply from memory.
// - Present but not a regular file (a folder, a pipe, a device): the defaults apply
//   from memory and nothing at that name is opened, copied or replaced.
// - Unreadable, over kSettingsMaxBytes, or damaged: its bytes are copied to
//   "podatki.DAT.bak", then the default line replaces it as a save does. If the backup
//   cannot be made the file is left as it is and the defaults apply from memory; if
//   the default line cannot be written the defaults apply from memory.
SettingsLoad loadSettingsFile(const std::filesystem::path& folder);

// Writes the record to "podatki.DAT" in `folder` as a careful editor saves: through a
// temporary file in the same folder and a rename, so the old file stays whole if
// anything fails; through a symbolic link to its target; keeping the file's mode.
// Refuses to replace a read-only file or something that is not a regular file; a file
// that does not read as a record is copied to "podatki.DAT.bak" first, and stays as it
// is when that cannot be done. On failure returns false, removes the temporary file
// and, when `error` is given, stores the settings file's path there (the caller shows
// "Nastavitev ni bilo mogoče shraniti v datoteko: <path> (<reason>)"), and why in
// `why` (fileErrorText's words) when given.
bool saveSettingsFile(const std::filesystem::path& folder, const StoredSettings& s,
                      std::string* error, std::string* why = nullptr);

// The stale temporary files (see removeStaleTemporaryFiles in file_replacement.h) of
// "podatki.DAT", its backup and "tiskalnik.DAT" in `folder`.
void removeStaleTemporaryFiles(const std::filesystem::path& folder);

}  // namespace durazid
