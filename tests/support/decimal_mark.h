#pragma once
// The decimal mark for one scope: the previous mark comes back when the scope ends, also
// when a failed assertion ends the test early.

#include "model/numbers.h"

namespace durazid::test {

class ScopedDecimalMark {
 public:
  explicit ScopedDecimalMark(char mark) : old_(decimalMark()) { setDecimalMark(mark); }
  ~ScopedDecimalMark() { setDecimalMark(old_); }
  ScopedDecimalMark(const ScopedDecimalMark&) = delete;
  ScopedDecimalMark& operator=(const ScopedDecimalMark&) = delete;

 private:
  char old_;
};

}  // namespace durazid::test
