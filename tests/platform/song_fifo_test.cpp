// A song's name that leads to a FIFO: opening one for reading waits for a writer, forever if
// none comes, so the check must not open it. (Windows has no FIFOs in its folders.)
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/media_player.h"
#include "tests/support/temp_home.h"

namespace qm::platform {
namespace {

namespace fs = std::filesystem;

TEST(SongFile, AFifoIsNeverOpened) {
  test::TempHome home;
  const fs::path fifo = home.Root() / "song.mid";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto checked = std::async(std::launch::async, [&] { return ReadSongFile(fifo.string()); });
  const bool answered = checked.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  // A check that waits for a writer gets one, so that the test ends.
  if (!answered) std::ofstream(fifo) << "x";
  ASSERT_TRUE(answered) << "the check waited for the FIFO's writer";
  EXPECT_FALSE(checked.get().has_value());
}

}  // namespace
}  // namespace qm::platform
