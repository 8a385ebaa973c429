/*
 * Maps an errno to the program's Slovenian reason text. A number without its own text is shown in
 * digits. The path overload tells a missing file from a missing folder by checking whether the
 * file's parent folder exists.
 */
#include "model/file_reasons.h"

#include <sys/stat.h>

#include <cerrno>

namespace durazid {

std::string fileErrorText(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return "dostop ni dovoljen";
    case ENOSPC: return "na disku ni dovolj prostora";
    case EDQUOT: return "na disku ni dovolj prostora";
    case EFBIG: return "datoteka je prevelika";
    case EROFS: return "datotečni sistem je samo za branje";
    case ENOENT: return "mapa ne obstaja";
    case ENOTDIR: return "del poti ni mapa";
    case EISDIR: return "na tem mestu je mapa";
    case ELOOP: return "preveč simbolnih povezav";
    case ENAMETOOLONG: return "ime je predolgo";
    case EIO: return "napaka pri branju ali pisanju na disk";
    case EMFILE:
    case ENFILE: return "odprtih je preveč datotek";
    case ENOMEM: return "ni dovolj pomnilnika";
    default: return "sistemska napaka " + std::to_string(err);
  }
}

std::string fileErrorText(int err, const std::filesystem::path& file) {
  if (err != ENOENT) return fileErrorText(err);
  // Missing is the file where its folder is there, else the folder.
  const std::filesystem::path folder = file.parent_path();
  struct stat st {};
  // A bare file name has an empty parent, which means the current folder, so "." is checked.
  const bool folderThere = ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  // Where the parent is missing or is not a folder, the generic ENOENT text "mapa ne obstaja" is
  // given.
  return folderThere ? kMissingFileText : fileErrorText(err);
}

}  // namespace durazid
