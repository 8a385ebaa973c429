#pragma once
// What a build writes back into the panel: a box and the value it shows, with
// `decimals` decimals (formatNumber): one (format1) for lengths and angles unless the
// type's header says otherwise, none for a count.

namespace durazid {

struct BoxWrite {
  const char* box = "";
  double value = 0;
  int decimals = 1;
};

// The heading of `Label74` over the two heights of a developed pattern, for every type.
inline constexpr const char* kHeightCaption = "Višina kvorele na konceh in na sredini:";

}  // namespace durazid
