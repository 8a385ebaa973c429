#pragma once
// Pictures looked up by the name the program uses ("Logo.wmf", "portrait.bmp", ...).

#include <memory>
#include <string>
#include <vector>

namespace durazid::platform {

struct PictureData {
  std::string format;  // "svg", "png" or "bmp"
  std::vector<unsigned char> bytes;
};

class PictureFiles {
 public:
  virtual ~PictureFiles() = default;
  // A same-named file in the working folder (".svg", then ".png" in place of the
  // extension, a ".bmp" also as named) before the embedded picture; null when neither
  // exists. Never fails.
  virtual std::shared_ptr<const PictureData> load(const std::string& name) = 0;
};

}  // namespace durazid::platform
