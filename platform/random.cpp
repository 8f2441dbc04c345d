#include "platform/random.h"

#include <chrono>

namespace qm::platform {

void SeededRandom::SeedFromClock() {
  Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
       static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

SeededRandom& ProgramRandom() {
  static SeededRandom generator;
  return generator;
}

int SeededRandom::R(int n) {
  if (n <= 0) return 0;
  // Lemire's multiply-and-reject reduction: unbiased, and the same on every standard library.
  const auto range = static_cast<std::uint32_t>(n);
  std::uint64_t m = (engine_() >> 32) * range;
  auto low = static_cast<std::uint32_t>(m);
  if (low < range) {
    const std::uint32_t threshold = (0u - range) % range;
    while (low < threshold) {
      m = (engine_() >> 32) * range;
      low = static_cast<std::uint32_t>(m);
    }
  }
  return static_cast<int>(m >> 32);
}

}  // namespace qm::platform
