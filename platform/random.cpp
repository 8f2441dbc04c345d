// Seeding of the program's random generator.
#include "platform/random.h"

#include <chrono>

namespace qm::platform {

void SeededRandom::Seed(std::uint64_t seed) {
  // One SplitMix64 step, so that nearby seeds (clock readings) start far apart on the counter.
  std::uint64_t z = seed + 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  state_ = z ^ (z >> 31);
}

void SeededRandom::SeedFromClock() {
  Seed(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
       static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

SeededRandom& ProgramRandom() {
  static SeededRandom generator;
  return generator;
}

}  // namespace qm::platform
