#pragma once
// Faults made on purpose in the file calls, and the note a test leaves when it had to
// inject what it could not make real.

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <utility>

#include "model/file_calls.h"

namespace durazid::test {

// Fails every `step` with `err`.
inline FileFault failAt(FileStep step, int err) {
  return [step, err](FileStep s) { return s == step ? err : 0; };
}

// A fault for the file steps while it lives; ended however the test leaves.
class FaultScope {
 public:
  explicit FaultScope(FileFault fault) { setFileFault(std::move(fault)); }
  FaultScope(FileStep step, int err) : FaultScope(failAt(step, err)) {}
  ~FaultScope() { setFileFault({}); }
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;
};

// Says in the test output (and its XML report) what ran in place of the real case.
inline void note(const std::string& text) {
  std::cout << "[   NOTE   ] " << text << std::endl;
  ::testing::Test::RecordProperty("note", text);
}

}  // namespace durazid::test
