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
// library (xoshiro256** seeded through SplitMix64, and a reduction of our own). The effects draw
// hundreds of values per tick, so R is inline: a caller that holds a SeededRandom (the final
// class, not the interface) calls it without a virtual call.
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
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
  }

  std::uint64_t s_[4];
};

// The program's one generator, shared by the show and the settings dialog (each seeds it from
// the clock when it first becomes active).
SeededRandom& ProgramRandom();

}  // namespace qm::platform
