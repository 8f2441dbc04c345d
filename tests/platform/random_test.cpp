// The program's random generator: R(n) stays in 0 ... n - 1 and is uniform, also for ranges that
// do not divide 2^32; R(0) and R(<0) are 0 and take nothing from the sequence; a seed gives the
// same sequence every time and on every platform.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qm::platform {
namespace {

std::vector<int> Draws(SeededRandom& r, int n, int count) {
  std::vector<int> v;
  for (int k = 0; k < count; ++k) v.push_back(r.R(n));
  return v;
}

TEST(SeededRandom, SameSeedSameSequenceOtherSeedOther) {
  SeededRandom a(42), b(42), c(43);
  const std::vector<int> first = Draws(a, 1000, 64);
  EXPECT_EQ(first, Draws(b, 1000, 64));
  EXPECT_NE(first, Draws(c, 1000, 64));
  a.Seed(42);
  EXPECT_EQ(Draws(a, 1000, 64), first);
}

// The sequence is part of what a seed means on every platform (this test also runs on
// Windows); the values come from a separate model of the generator and its reduction.
TEST(SeededRandom, ASeedGivesTheSameDrawsOnEveryPlatform) {
  SeededRandom a(42), b(0);
  EXPECT_EQ(Draws(a, 1000, 8), (std::vector<int>{342, 814, 641, 50, 638, 107, 819, 417}));
  EXPECT_EQ(Draws(b, 81, 8), (std::vector<int>{38, 60, 69, 0, 1, 41, 66, 52}));
}

// The mixing step, the one this platform uses and the portable one of 32-bit targets, on products
// whose partial sums carry into the high half, and on a sweep where the 64-bit build checks the
// portable one against the processor's wide multiply. The values come from Python's integers.
TEST(SeededRandom, ThePortableProductFoldsAsTheWideMultiply) {
  constexpr std::uint64_t kMax = ~std::uint64_t{0};
  struct Case {
    std::uint64_t a, b, fold;
  };
  for (const Case& c : {Case{0, 0, 0}, Case{kMax, kMax, kMax}, Case{kMax, 1, kMax},
                        Case{0xffffffffu, 0xffffffffu, 0xfffffffe00000001u},
                        Case{0xffffffff00000000u, 0xffffffff00000000u, 0xfffffffe00000001u},
                        Case{0x1ffffffffu, 0xffffffff00000001u, 0x300000002u},
                        Case{0xa0761d6478bd642fu, 0xe7037ed1a0b428dbu, 0x1ff5c2923a788d2cu},
                        Case{0x8000000000000000u, 2, 1}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.a << " * " << c.b);
    EXPECT_EQ(SeededRandom::MultiplyFoldBy32(c.a, c.b), c.fold);
    EXPECT_EQ(SeededRandom::MultiplyFold(c.a, c.b), c.fold);
  }
  std::uint64_t a = 1, b = 0x9e3779b97f4a7c15u;
  for (int k = 0; k < 10000; ++k) {
    a = a * 6364136223846793005u + 1442695040888963407u;
    b ^= b << 13;
    b ^= b >> 7;
    b ^= b << 17;
    ASSERT_EQ(SeededRandom::MultiplyFoldBy32(a, b), SeededRandom::MultiplyFold(a, b))
        << std::hex << a << " * " << b;
  }
}

TEST(SeededRandom, EmptyAndNegativeRangesGiveZeroAndTakeNothing) {
  SeededRandom a(7), b(7);
  EXPECT_EQ(a.R(0), 0);
  EXPECT_EQ(a.R(-5), 0);
  EXPECT_EQ(a.R(1), 0);
  b.R(1);
  EXPECT_EQ(Draws(a, 50, 32), Draws(b, 50, 32));
}

// Counts per value stay near their share. The second case is a range of 1.5 * 2^30: a plain
// remainder of 32 random bits would give its lower two thirds half as often again as the rest.
TEST(SeededRandom, DrawsAreUniform) {
  struct Case {
    int n, buckets, draws;
  };
  for (const Case& c : {Case{7, 7, 70000}, Case{0x60000000, 3, 90000}, Case{81, 81, 162000}}) {
    SCOPED_TRACE(c.n);
    SeededRandom r(1234);
    std::vector<int> count(static_cast<std::size_t>(c.buckets));
    for (int k = 0; k < c.draws; ++k) {
      const int v = r.R(c.n);
      ASSERT_GE(v, 0);
      ASSERT_LT(v, c.n);
      ++count[static_cast<std::size_t>(static_cast<std::int64_t>(v) * c.buckets / c.n)];
    }
    const double expected = static_cast<double>(c.draws) / c.buckets;
    for (int k = 0; k < c.buckets; ++k)
      EXPECT_NEAR(count[static_cast<std::size_t>(k)], expected, expected * 0.1) << "bucket " << k;
  }
}

TEST(SeededRandom, ReachesBothEndsOfTheRange) {
  SeededRandom r(99);
  bool low = false, high = false;
  for (int k = 0; k < 10000 && !(low && high); ++k) {
    const int v = r.R(10);
    low |= v == 0;
    high |= v == 9;
  }
  EXPECT_TRUE(low);
  EXPECT_TRUE(high);
}

}  // namespace
}  // namespace qm::platform
