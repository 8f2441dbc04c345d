// The sign-up program carries one resource: its 256-colour artwork.
#include <gtest/gtest.h>

#include <set>

#include "platform/bmp.h"
#include "platform/resources.h"

namespace qm::platform {
namespace {

std::uint32_t U32(std::span<const std::byte> b, std::size_t at) {
  std::uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = v << 8 | std::to_integer<std::uint32_t>(b[at + static_cast<std::size_t>(k)]);
  return v;
}

TEST(MaillistResources, OnlyTheArtworkIn256Colours) {
  ASSERT_EQ(ResourceTable().size(), 1u);
  const Resource* art = FindResource("signupart", "bmp");
  ASSERT_NE(art, nullptr);
  EXPECT_EQ(art->name, "SIGNUPART");
  EXPECT_EQ(art->type, "BMP");
  EXPECT_EQ(art->language, 1033);
  EXPECT_EQ(U32(art->bytes, 18), 161u);
  EXPECT_EQ(U32(art->bytes, 22), 313u);
  EXPECT_EQ(U32(art->bytes, 28) & 0xFFFF, 8u) << "bits per pixel";
  EXPECT_EQ(U32(art->bytes, 30), 0u) << "uncompressed";
  const std::uint32_t colours = U32(art->bytes, 46);
  EXPECT_TRUE(colours == 0 || colours == 256);
  Surface s;
  ASSERT_NO_THROW(DecodeBmp(art->bytes, s));
  EXPECT_EQ(s.Width(), 161);
  EXPECT_EQ(s.Height(), 313);
  // Artwork, not a flat panel: many of the 256 colours are in use.
  std::set<Pixel> used(s.Data(), s.Data() + 161 * 313);
  EXPECT_GT(used.size(), 100u);
}

}  // namespace
}  // namespace qm::platform
