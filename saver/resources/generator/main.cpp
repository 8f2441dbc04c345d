// quillmoor-media-generator: writes every picture and song that the programs embed.
//
//   quillmoor-media-generator <output folder> [IMAGEn=<photograph.jpg> ...]
//
// The output is deterministic: the same bytes on every run. A photograph given on the command
// line (the user's own, from QUILLMOOR_MEDIA_DIR) replaces the generated one as the source of its
// thumbnail MINIn and, for IMAGE1, of the preview monitor's sample pictures.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "encoders.h"
#include "music.h"
#include "photos.h"
#include "pictures.h"
#include "songs.h"

namespace qm::media {
namespace {

namespace fs = std::filesystem;

// Writes the file only when its content changes, through a temporary file, so that a rerun
// leaves unchanged media (and everything built from them) alone and a broken run leaves no
// half-written file behind.
void Store(const fs::path& dir, const std::string& name, const Bytes& data) {
  const fs::path target = dir / name;
  std::error_code ec;
  if (fs::exists(target, ec) && fs::file_size(target, ec) == data.size() &&
      ReadFileBytes(target.string()) == data)
    return;
  const fs::path temp = dir / (name + ".tmp");
  WriteFileBytes(temp.string(), data);
  fs::rename(temp, target);
}

// The user's photograph as the show would stage it: cut to (or padded black to) 1024 x 768.
Image StagePhotograph(const std::string& path) {
  const Image decoded = DecodeJpeg(ReadFileBytes(path));
  Image staged(kPhotoWidth, kPhotoHeight);
  for (int y = 0; y < std::min(decoded.h, staged.h); ++y)
    for (int x = 0; x < std::min(decoded.w, staged.w); ++x) staged.At(x, y) = decoded.At(x, y);
  return staged;
}

int Run(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <output folder> [IMAGEn=<photograph.jpg> ...]\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out);
  std::map<int, std::string> userPhotos;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (arg.rfind("IMAGE", 0) != 0 || eq == std::string::npos) {
      std::fprintf(stderr, "unknown argument: %s\n", arg.c_str());
      return 2;
    }
    const int n = std::atoi(arg.substr(5, eq - 5).c_str());
    if (n < 1 || n > kPhotoCount) {
      std::fprintf(stderr, "no photograph %s\n", arg.substr(0, eq).c_str());
      return 2;
    }
    userPhotos[n] = arg.substr(eq + 1);
  }

  // The photographs are rendered and encoded in parallel, one per worker; each result depends on
  // its number alone, so the bytes are the same however the work is spread.
  std::vector<Image> photos(kPhotoCount);
  std::vector<Bytes> jpegs(kPhotoCount);
  std::atomic<int> next{0};
  std::exception_ptr failure;
  std::mutex failureLock;
  auto worker = [&] {
    for (int i = next++; i < kPhotoCount; i = next++) {
      try {
        photos[static_cast<std::size_t>(i)] = RenderPhotograph(i + 1);
        // Between 41 and 130 KB: as detailed as the budget allows.
        jpegs[static_cast<std::size_t>(i)] =
            EncodeJpegAtMost(photos[static_cast<std::size_t>(i)], 126000, nullptr);
      } catch (...) {
        const std::lock_guard<std::mutex> hold(failureLock);
        failure = std::current_exception();
      }
    }
  };
  const unsigned hw = std::thread::hardware_concurrency();
  const int workers =
      static_cast<int>(std::clamp(hw == 0 ? 1u : hw, 1u, static_cast<unsigned>(kPhotoCount)));
  SetRenderThreads(1);
  std::vector<std::thread> pool;
  for (int t = 0; t < workers; ++t) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  SetRenderThreads(0);
  if (failure) std::rethrow_exception(failure);

  Image first;  // photograph 1, the source of the preview samples
  Image forServices[3];
  for (int n = 1; n <= kPhotoCount; ++n) {
    Image photo = std::move(photos[static_cast<std::size_t>(n - 1)]);
    Store(out, "IMAGE" + std::to_string(n) + ".jpg", jpegs[static_cast<std::size_t>(n - 1)]);
    if (userPhotos.count(n)) photo = StagePhotograph(userPhotos[n]);
    Store(out, "MINI" + std::to_string(n) + ".bmp", EncodeBmp565(Downscale(photo, 153, 115)));
    if (n == 1) first = photo;
    if (n == 10) forServices[0] = Downscale(photo, 88, 56);
    if (n == 4) forServices[1] = Downscale(photo, 88, 56);
    if (n == 20) forServices[2] = Downscale(photo, 102, 70);
  }
  Store(out, "PREVL.bmp", EncodeBmp24(Downscale(first, 78, 59)));
  Store(out, "PREVS.bmp", EncodeBmp24(Downscale(first, 39, 30)));
  Store(out, "FLAGS.bmp", EncodeBmp24(RenderFlagStrip()));
  Store(out, "SMALLFLAG.bmp", EncodeBmp24(RenderSmallFlag()));
  Store(out, "MONITOR.bmp", EncodeBmp24(RenderMonitor()));
  Store(out, "SERVICE1.bmp", EncodeBmp24(RenderServiceStock(forServices[0], forServices[1])));
  Store(out, "SERVICE2.bmp", EncodeBmp24(RenderServiceCamera()));
  Store(out, "SERVICE3.bmp", EncodeBmp24(RenderServiceScreensaver(forServices[2])));
  Store(out, "ABOUTICON.bmp", EncodeBmp24(RenderAboutIcon()));
  // The Windows programs' icon, in every size Explorer and Settings ask for, so that none is
  // scaled up from a smaller one.
  std::vector<AlphaImage> icons;
  for (const int size : {16, 24, 32, 48, 256}) icons.push_back(RenderProgramIcon(size));
  Store(out, "QUILLMOOR.ico", EncodeIco(icons));
  Store(out, "SIGNUPART.bmp", EncodeBmp8(RenderSignUpArt(), false));
  for (int n = 1; n <= kSongCount; ++n)
    Store(out, "SONG" + std::to_string(n) + ".mid", WriteMidi(ComposeSong(n)));
  return 0;
}

}  // namespace
}  // namespace qm::media

int main(int argc, char** argv) {
  try {
    return qm::media::Run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmoor-media-generator: %s\n", e.what());
    return 1;
  }
}
