#pragma once
// What a build writes back into the panel: a box and the value it shows, always with
// one decimal (format1) unless the type's header says otherwise.

namespace durazid {

struct BoxWrite {
  const char* box;
  double value;
};

}  // namespace durazid
