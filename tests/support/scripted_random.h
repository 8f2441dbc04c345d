// A random generator for tests: it plays a script of values first, then goes on drawing from a
// seeded generator, and records the n of every call so that a test sees the order of the draws.
//
// Like the program's generator, R(n) for n <= 0 is 0 and takes nothing (from the script either).
// A scripted value outside 0 ... n - 1 of its call fails the test and gives 0, so that the code
// under test never sees a value it could not have drawn.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/random.h"

namespace qm::test {

class ScriptedRandom final : public platform::Random {
 public:
  explicit ScriptedRandom(std::vector<int> script = {}, std::uint64_t seed = 1)
      : script_(std::move(script)), seeded_(seed) {}

  int R(int n) override {
    asked_.push_back(n);
    if (n <= 0) return 0;
    if (next_ < script_.size()) {
      const int v = script_[next_++];
      if (v < 0 || v >= n) {
        ADD_FAILURE() << "scripted value " << v << " for R(" << n << ")";
        return 0;
      }
      return v;
    }
    return seeded_.R(n);
  }

  const std::vector<int>& Asked() const { return asked_; }
  bool ScriptUsedUp() const { return next_ == script_.size(); }

 private:
  std::vector<int> script_;
  std::size_t next_ = 0;
  platform::SeededRandom seeded_;
  std::vector<int> asked_;
};

}  // namespace qm::test
