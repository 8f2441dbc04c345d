// What the resampler holds while it shrinks a picture far: a panorama in a preview window, say.
// The kernel widens with the ratio, so without care each output row would read a hundred times
// the ratio's rows of the picture's full width, and hold them, with a weight for each. The test
// counts the bytes this program has taken from the heap (its operator new is the one below) while
// a 6000 x 400 card goes into 60 x 4, and checks the result against the exact Lanczos-3 too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "saver/pictures/picture_fit.h"
#include "tests/saver/slideshow/test_card.h"

namespace {

std::atomic<std::size_t> heapNow{0}, heapPeak{0};

// Each block carries its size in front, so that delete knows what it gives back.
constexpr std::size_t kFront = alignof(std::max_align_t);

void* Take(std::size_t size) {
  void* block = std::malloc(size + kFront);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = heapNow.fetch_add(size) + size;
  std::size_t peak = heapPeak.load();
  while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(block) + kFront;
}

void Give(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kFront;
  heapNow.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  return Take(size);
}
void* operator new[](std::size_t size) {
  return Take(size);
}
void operator delete(void* p) noexcept {
  Give(p);
}
void operator delete[](void* p) noexcept {
  Give(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Give(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Give(p);
}

namespace qm::saver {
namespace {

TEST(FarShrink, HoldsLittleAndKeepsCloseToTheExactLanczos) {
  platform::Picture picture;
  picture.pixels = test::MakeTestCard(6000, 400);
  picture.stored = {6000, 400};
  platform::Surface frame(60, 4);
  const test::Reference exact = test::LanczosReference(picture.pixels, 60, 4);

  const std::size_t before = heapNow.load();
  heapPeak.store(before);
  DrawPicture(frame, {0, 0, 60, 4}, picture, {0, 0, 6000, 400});
  const double takenMb = static_cast<double>(heapPeak.load() - before) / (1 << 20);
  // The whole source is 9.2 MB; holding the rows the widened kernel reads took 19 MB here.
  EXPECT_LT(takenMb, 1.0);
  const double psnr = test::Psnr(frame, 0, 0, exact);
  std::printf("6000x400 to 60x4: %.3f MB taken, %.2f dB against the exact Lanczos-3\n", takenMb,
              psnr);
  EXPECT_GE(psnr, 45.0);
}

}  // namespace
}  // namespace qm::saver
