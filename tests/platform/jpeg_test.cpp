// JPEG decoding: a file written with the test encoder comes back at full size; a missing, empty,
// truncated or corrupt file is a JpegError that leaves the output as it was (the sanitizers of
// the test build see any leak on those paths).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/jpeg.h"
#include "tests/support/temp_home.h"
#include "tests/support/test_jpeg.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

Pixel Smooth(int x, int y) {
  return static_cast<Pixel>(((x * 4) << 16) | ((y * 5) << 8) | (128 + x - y));
}

int Channel(Pixel p, int shift) {
  return static_cast<int>((p >> shift) & 0xFF);
}

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

class Jpeg : public ::testing::Test {
 protected:
  test::TempHome home;
  fs::path dir = home.Root();
  fs::path good = dir / "good.jpg";
  void SetUp() override { test::WriteJpeg(good.string(), 48, 40, Smooth, 100); }
};

TEST_F(Jpeg, DecodesAtFullSizeWithTheTopByteClear) {
  Surface out;
  DecodeJpegFile(good.string(), out);
  ASSERT_EQ(out.Width(), 48);
  ASSERT_EQ(out.Height(), 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 48; ++x) {
      const Pixel p = out.At(x, y), want = Smooth(x, y);
      ASSERT_EQ(p >> 24, 0u);
      for (int shift : {0, 8, 16})
        ASSERT_NEAR(Channel(p, shift), Channel(want, shift), test::kJpegRoundTripTolerance)
            << x << "," << y;
    }
  }
}

TEST_F(Jpeg, DecodesGreyPicturesAsGrey) {
  const fs::path grey = dir / "grey.jpg";
  test::WriteJpeg(grey.string(), 16, 8, Smooth, 100, true);
  Surface out;
  DecodeJpegFile(grey.string(), out);
  const Pixel p = out.At(5, 3);
  EXPECT_EQ(Channel(p, 0), Channel(p, 8));
  EXPECT_EQ(Channel(p, 16), Channel(p, 8));
  EXPECT_NEAR(Channel(p, 8), Channel(Smooth(5, 3), 8), test::kJpegRoundTripTolerance);
}

TEST_F(Jpeg, BadFilesAreErrorsAndLeaveTheOutputAlone) {
  const std::string bytes = Slurp(good);
  ASSERT_GT(bytes.size(), 400u);
  struct Bad {
    const char* name;
    std::string content;  // empty name content below means: no file at all
    bool exists;
  };
  const Bad cases[] = {
      {"missing", "", false},
      {"empty", "", true},
      {"not_a_jpeg", "GIF89a this is no picture at all", true},
      {"truncated_header", bytes.substr(0, 120), true},
      {"truncated_data", bytes.substr(0, bytes.size() * 2 / 3), true},
      {"header_without_frame", bytes.substr(0, 2) + std::string(300, '\x00'), true},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path p = dir / (std::string(c.name) + ".jpg");
    if (c.exists) Write(p, c.content);
    Surface out(3, 2, 0x123456);
    EXPECT_THROW(DecodeJpegFile(p.string(), out), JpegError);
    ASSERT_EQ(out.Width(), 3);
    ASSERT_EQ(out.Height(), 2);
    EXPECT_EQ(out.At(2, 1), 0x123456u);
  }
}

}  // namespace
}  // namespace qm::platform
