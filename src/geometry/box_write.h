#pragma once
// A value that a build writes back into a box of its panel.

namespace durazid {

// A box and the value it shows, with `decimals` decimals (formatNumber): one for
// lengths and angles, none for a count.
struct BoxWrite {
  const char* box = "";
  double value = 0;
  int decimals = 1;
};

}  // namespace durazid
