// The program's one random generator: R(n) draws uniformly from 0 ... n - 1, R(0) and R(<0) are 0.
#pragma once

#include <cstdint>

namespace qm::platform {

class Random {
 public:
  virtual ~Random() = default;
  virtual int R(int n) = 0;
};

// A seedable generator with a stable sequence for a given seed on every platform and standard
// library (wyrand: a 64-bit counter mixed by one wide multiply, seeded through SplitMix64; and a
// reduction of our own). The effects draw hundreds of values per tick, so R is inline and short:
// a caller that holds a SeededRandom (the final class, not the interface) calls it without a
// virtual call, and a draw's result is ready a few cycles after the one before, so the
// processor can overlap many draws of a loop.
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed = 0x5eed) { Seed(seed); }
  void Seed(std::uint64_t seed);
  // Seeds from the clock, as a show or the dialog does when it first becomes active.
  void SeedFromClock();

  int R(int n) override {
    if (n <= 0) return 0;
    // Lemire's multiply-and-reject reduction of the top 32 bits: unbiased.
    const auto range = static_cast<std::uint32_t>(n);
    std::uint64_t m = (Next() >> 32) * range;
    auto low = static_cast<std::uint32_t>(m);
    if (low < range) {
      const std::uint32_t threshold = (0u - range) % range;
      while (low < threshold) {
        m = (Next() >> 32) * range;
        low = static_cast<std::uint32_t>(m);
      }
    }
    return static_cast<int>(m >> 32);
  }

 private:
  std::uint64_t Next() {
    state_ += 0xa0761d6478bd642fu;
    return MultiplyFold(state_, state_ ^ 0xe7037ed1a0b428dbu);
  }
  // The 128-bit product of a and b, its high half XOR its low half. Both of our compilers, for
  // both of our platforms, have the 128-bit integer.
  static std::uint64_t MultiplyFold(std::uint64_t a, std::uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
  }

  std::uint64_t state_ = 0;
};

// The program's one generator, shared by the show and the settings dialog (each seeds it from
// the clock when it first becomes active).
SeededRandom& ProgramRandom();

}  // namespace qm::platform
