#pragma once
// Why a file could not be read or written, in the words of the program's messages: one
// place for every reason text of the settings files and the print file.

#include <filesystem>
#include <string>

namespace durazid {

// The system's reason for the error number `err` in Slovenian; a number without its own
// text reads "sistemska napaka <err>". A full disk and a used-up quota both read "na
// disku ni dovolj prostora".
std::string fileErrorText(int err);
// The same for an error about `file`: a missing file whose folder is there is named as
// the missing file, not as a missing folder.
std::string fileErrorText(int err, const std::filesystem::path& file);

// Reasons that have no error number of their own.
inline constexpr const char* kNotRegularText = "to ni navadna datoteka";
inline constexpr const char* kReadOnlyText = "datoteka je samo za branje";
inline constexpr const char* kMissingFileText = "datoteka ne obstaja";
inline constexpr const char* kDamagedText = "datoteka je poškodovana";
// A file whose writes all went through but that does not end as its kind of file must.
inline constexpr const char* kNotWrittenWholeText = "datoteka ni bila zapisana do konca";
// The file written into was replaced by another one since it was looked at.
inline constexpr const char* kAnotherFileText = "na tem mestu je zdaj druga datoteka";
// Added to the reason where a write into a file failed after its old bytes began to go.
inline constexpr const char* kOldBytesLostText = "stara vsebina datoteke ni ohranjena";

}  // namespace durazid
