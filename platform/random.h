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

  // The 128-bit product of a and b, its high half XOR its low half: the mixing step of each draw.
  // 64-bit targets have the 128-bit integer and one multiply instruction gives both halves;
  // 32-bit targets have neither, and MultiplyFoldBy32 gives the same value from four
  // 32 x 32 -> 64-bit partial products.
  static std::uint64_t MultiplyFold(std::uint64_t a, std::uint64_t b) {
#if defined(__SIZEOF_INT128__)
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
#else
    return MultiplyFoldBy32(a, b);
#endif
  }
  static constexpr std::uint64_t MultiplyFoldBy32(std::uint64_t a, std::uint64_t b) {
    constexpr std::uint64_t kLow32 = 0xffffffffu;
    const std::uint64_t a_low = a & kLow32, a_high = a >> 32;
    const std::uint64_t b_low = b & kLow32, b_high = b >> 32;
    const std::uint64_t low_low = a_low * b_low, low_high = a_low * b_high;
    const std::uint64_t high_low = a_high * b_low, high_high = a_high * b_high;
    // Bits 32 ... 63 of the product with what they carry on: at most 3 (2^32 - 1), no overflow.
    const std::uint64_t middle = (low_low >> 32) + (low_high & kLow32) + (high_low & kLow32);
    const std::uint64_t high = high_high + (low_high >> 32) + (high_low >> 32) + (middle >> 32);
    const std::uint64_t low = (middle << 32) | (low_low & kLow32);
    return high ^ low;
  }

 private:
  std::uint64_t Next() {
    state_ += 0xa0761d6478bd642fu;
    return MultiplyFold(state_, state_ ^ 0xe7037ed1a0b428dbu);
  }

  std::uint64_t state_ = 0;
};

// The program's one generator, shared by the show and the settings dialog (each seeds it from
// the clock when it first becomes active).
SeededRandom& ProgramRandom();

}  // namespace qm::platform
