// A set of the positions 1 ... 128 along one line of the cell grid, one bit each: the effects that
// draw cells at random keep a line's cells in two registers while they draw.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace qm::transition {

// The one-position sets by position - 1, as their two words: a position's bits are looked up
// rather than shifted into one of the two words, which would cost a branch or several masks.
inline constexpr auto kPositionLow = [] {
  std::array<std::uint64_t, 128> words{};
  for (std::size_t bit = 0; bit < 64; ++bit) words[bit] = std::uint64_t{1} << bit;
  return words;
}();
inline constexpr auto kPositionHigh = [] {
  std::array<std::uint64_t, 128> words{};
  for (std::size_t bit = 64; bit < 128; ++bit) words[bit] = std::uint64_t{1} << (bit - 64);
  return words;
}();

struct LineSet {
  std::uint64_t low = 0, high = 0;  // positions 1 ... 64, 65 ... 128

  static std::size_t Bit(int p) { return static_cast<std::size_t>(p - 1); }
  bool Has(int p) const {
    return ((low & kPositionLow[Bit(p)]) | (high & kPositionHigh[Bit(p)])) != 0;
  }
  void Add(int p) {
    low |= kPositionLow[Bit(p)];
    high |= kPositionHigh[Bit(p)];
  }
  bool Empty() const { return (low | high) == 0; }
  // Calls f(p) for each position in the set, in increasing order.
  template <typename F>
  void ForEach(F f) const {
    for (std::uint64_t bits = low; bits != 0; bits &= bits - 1) f(1 + std::countr_zero(bits));
    for (std::uint64_t bits = high; bits != 0; bits &= bits - 1) f(65 + std::countr_zero(bits));
  }
};

}  // namespace qm::transition
