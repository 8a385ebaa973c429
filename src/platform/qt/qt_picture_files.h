#pragma once
// Pictures by the names the program uses: a same-named file in the working folder
// first, else the embedded drawing.

#include <string>

#include "platform/picture_files.h"

namespace durazid::platform::qt {

class QtPictureFiles : public PictureFiles {
 public:
  explicit QtPictureFiles(std::string workingFolder);
  // Looks in the working folder (exact case) for the name with ".svg", then ".png" in
  // place of its extension, then a ".bmp" as named; else ":/pictures/<base>.svg".
  // Files that are too large or do not decode are passed over. Null when nothing fits.
  std::shared_ptr<const PictureData> load(const std::string& name) override;

  static constexpr long long maxFileSize = 8 * 1024 * 1024;

 private:
  std::string folder_;
};

}  // namespace durazid::platform::qt
