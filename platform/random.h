// The program's one random generator: R(n) draws uniformly from 0 ... n - 1, R(0) and R(<0) are 0.
#pragma once

#include <cstdint>
#include <random>

namespace qm::platform {

class Random {
 public:
  virtual ~Random() = default;
  virtual int R(int n) = 0;
};

// A seedable generator with a stable sequence for a given seed on every platform (the standard
// distributions are not portable, so the reduction is our own).
class SeededRandom final : public Random {
 public:
  explicit SeededRandom(std::uint64_t seed = 0x5eed) : engine_(seed) {}
  void Seed(std::uint64_t seed) { engine_.seed(seed); }
  // Seeds from the clock, as a show or the dialog does when it first becomes active.
  void SeedFromClock();
  int R(int n) override;

 private:
  std::mt19937_64 engine_;
};

// The program's one generator, shared by the show and the settings dialog (each seeds it from
// the clock when it first becomes active).
SeededRandom& ProgramRandom();

}  // namespace qm::platform
