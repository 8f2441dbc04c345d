// Surfaces whose pixels live in memory from outside (a window's memory shared with the display
// server): the content survives the move there and back, each piece of memory goes back exactly
// once and before a new size takes more, copies never share it, and a memory that has none to give
// leaves the surface on the heap.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/surface.h"

namespace qm::platform {
namespace {

// Hands out blocks of its own and records every call; `capacity` blocks at a time at most.
class RecordingMemory final : public PixelMemory {
 public:
  explicit RecordingMemory(std::size_t capacity = 1) : capacity_(capacity) {}

  Pixel* Acquire(int width, int height) override {
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    acquired.push_back(count);
    shapes.emplace_back(width, height);
    if (lent_.size() >= capacity_) return nullptr;
    lent_.push_back(std::make_unique<Pixel[]>(count));
    return lent_.back().get();
  }
  void Release(Pixel* pixels, std::size_t count) override {
    released.push_back(count);
    for (auto it = lent_.begin(); it != lent_.end(); ++it) {
      if (it->get() == pixels) {
        lent_.erase(it);
        return;
      }
    }
    ADD_FAILURE() << "released memory it never lent";
  }
  bool Lends(const Pixel* p) const {
    for (const auto& block : lent_)
      if (block.get() == p) return true;
    return false;
  }
  std::size_t Outstanding() const { return lent_.size(); }

  std::vector<std::size_t> acquired, released;
  std::vector<std::pair<int, int>> shapes;  // width and height of each Acquire

 private:
  std::size_t capacity_;
  std::vector<std::unique_ptr<Pixel[]>> lent_;
};

Surface Numbered(int w, int h) {
  Surface s(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s.Set(x, y, static_cast<Pixel>(y * 1000 + x));
  return s;
}

bool SameContent(const Surface& a, const Surface& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

TEST(SurfaceMemory, ContentMovesIntoTheMemoryAndBackToTheHeap) {
  RecordingMemory memory;
  const Surface expected = Numbered(7, 5);
  Surface s = Numbered(7, 5);
  s.UseMemory(&memory);
  EXPECT_TRUE(memory.Lends(s.Data()));
  EXPECT_TRUE(SameContent(s, expected));
  s.Set(3, 2, 0x123456);
  s.UseMemory(nullptr);
  EXPECT_EQ(memory.Outstanding(), 0u);
  EXPECT_EQ(s.At(3, 2), 0x123456u);
  s.Set(3, 2, expected.At(3, 2));
  EXPECT_TRUE(SameContent(s, expected));
  EXPECT_EQ(memory.acquired, std::vector<std::size_t>{35});
  EXPECT_EQ(memory.released, std::vector<std::size_t>{35});
}

TEST(SurfaceMemory, ANewSizeGivesTheOldMemoryBackBeforeItTakesMore) {
  // Room for one picture only, as a display server's shared segment of the screen's size.
  RecordingMemory memory(1);
  Surface s;
  s.UseMemory(&memory);
  EXPECT_TRUE(memory.acquired.empty()) << "an empty surface needs no memory";
  s.Resize(20, 10, 0x0000FF);
  ASSERT_TRUE(memory.Lends(s.Data()));
  s.Resize(40, 30, 0x00FF00);
  ASSERT_TRUE(memory.Lends(s.Data())) << "the new size stayed on the heap";
  EXPECT_EQ(s.At(39, 29), 0x00FF00u);
  s.Resize(0, 0);
  EXPECT_EQ(memory.Outstanding(), 0u);
  EXPECT_EQ(memory.acquired, (std::vector<std::size_t>{200, 1200}));
  EXPECT_EQ(memory.shapes, (std::vector<std::pair<int, int>>{{20, 10}, {40, 30}}))
      << "a window's bitmap needs the picture's shape, not only its size";
  EXPECT_EQ(memory.released, (std::vector<std::size_t>{200, 1200}));
}

TEST(SurfaceMemory, WithoutMemoryToHaveTheSurfaceStaysOnTheHeap) {
  RecordingMemory memory(0);
  Surface s = Numbered(4, 4);
  s.UseMemory(&memory);
  EXPECT_TRUE(SameContent(s, Numbered(4, 4)));
  s.Resize(8, 8, 0x777777);
  EXPECT_EQ(s.At(7, 7), 0x777777u);
  EXPECT_TRUE(memory.released.empty());
}

TEST(SurfaceMemory, CopiesAndMovesKeepOneOwnerOfTheMemory) {
  RecordingMemory memory(2);
  {
    Surface original = Numbered(6, 3);
    original.UseMemory(&memory);
    Surface copy = original;
    EXPECT_FALSE(memory.Lends(copy.Data())) << "a copy shares the memory";
    EXPECT_TRUE(SameContent(copy, original));
    copy.Set(0, 0, 0xFFFFFF);
    EXPECT_NE(original.At(0, 0), 0xFFFFFFu);

    Surface moved = std::move(original);
    EXPECT_TRUE(memory.Lends(moved.Data()));
    Surface assigned;
    assigned = std::move(moved);
    EXPECT_TRUE(memory.Lends(assigned.Data()));
    assigned = copy;  // the lent memory goes back, the copy's pixels are its own
    EXPECT_EQ(memory.Outstanding(), 0u);
    EXPECT_TRUE(SameContent(assigned, copy));
  }
  EXPECT_EQ(memory.released.size(), memory.acquired.size());
  EXPECT_EQ(memory.Outstanding(), 0u);
}

TEST(SurfaceMemory, ASurfaceDestroyedGivesItsMemoryBack) {
  RecordingMemory memory;
  {
    Surface s(10, 10);
    s.UseMemory(&memory);
    ASSERT_EQ(memory.Outstanding(), 1u);
  }
  EXPECT_EQ(memory.Outstanding(), 0u);
  EXPECT_EQ(memory.released, std::vector<std::size_t>{100});
}

}  // namespace
}  // namespace qm::platform
