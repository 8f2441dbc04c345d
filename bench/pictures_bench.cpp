// Cost of showing the user's own photographs, measured on a 6000 x 4000 JPEG (24 megapixels)
// written here with libjpeg (sharp texture over gradients, hard on the decoder):
//  - decode-and-fit (PrepareFrame: the DCT-scaled decode, the orientation, the area-averaging
//    fit onto a black frame) at 1920 x 1080 and 3840 x 2160, against a full-size decode of the
//    same file in the same run;
//  - the GUI thread's part per picture (taking the frame from the worker) against the 5 ms by
//    which a tick may be late;
//  - the peak memory of a process that shows such photographs at 3840 x 2160 (the show's two
//    surfaces and the worker, four pictures), in a process of its own, against 200 MB.
// Each figure ends in a line "target <name> <measured> <limit> ok|over".
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/jpeg.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "saver/slideshow/picture_fit.h"
#include "saver/slideshow/picture_worker.h"
#include "tests/support/files.h"
#include "tests/support/test_jpeg.h"
#include "tests/support/test_pictures.h"

namespace {

namespace fs = std::filesystem;
using qm::platform::Surface;
using qm::saver::FitMode;
using qm::saver::FrameRequest;

struct Screen {
  int w, h;
};
constexpr Screen kScreens[] = {{1920, 1080}, {3840, 2160}};
std::string ScreenName(Screen s) {
  return std::to_string(s.w) + "x" + std::to_string(s.h);
}

// The folder of the photographs: the plain one and a copy turned by its EXIF orientation (the
// transposing walk of the fit), removed at exit. Held by a pointer never freed, so that it is
// still there when the clean-up runs.
const fs::path& Folder() {
  static const fs::path* folder = [] {
    const fs::path dir = qm::test::MakePrivateFolder("qm-bench-pictures-");
    const fs::path plain = dir / "plain.jpg";
    qm::test::WriteJpeg(plain.string(), 6000, 4000, qm::test::DetailedPixel, 90);
    // The same photograph with an APP1 segment after the start marker, saying "turn 90 degrees".
    const std::string bytes = qm::test::ReadFile(plain);
    const std::string exif = qm::test::ExifSegment(6);
    const std::size_t length = exif.size() + 2;
    std::string rotated = bytes.substr(0, 2) + "\xFF\xE1";
    rotated += static_cast<char>(length >> 8);
    rotated += static_cast<char>(length & 0xFF);
    rotated += exif + bytes.substr(2);
    qm::test::WriteFile(dir / "rotated.jpg", rotated);
    std::atexit([] { qm::test::RemoveTree(Folder()); });
    return new fs::path(dir);
  }();
  return *folder;
}
std::string Photo(const char* name) {
  return (Folder() / name).string();
}

void BM_FullDecode(benchmark::State& state) {
  Surface out;
  for (auto _ : state) {
    qm::platform::DecodeJpegFile(Photo("plain.jpg"), out);
    benchmark::DoNotOptimize(out.Data());
  }
}

void BM_DecodeAndFit(benchmark::State& state, const char* file, FitMode mode, Screen s) {
  qm::platform::SeededRandom random;
  Surface frame;
  const FrameRequest request{{s.w, s.h}, mode};
  for (auto _ : state) {
    qm::saver::PrepareFrame(Photo(file), request, random, frame);
    benchmark::DoNotOptimize(frame.Data());
  }
}

// The GUI thread's cost of one picture: the swap of the prepared frame. The wait for the worker
// is outside the timing.
void BM_TakeFrame(benchmark::State& state, Screen s) {
  qm::saver::PictureWorker worker(Folder(), {{s.w, s.h}, FitMode::Fit},
                                  std::make_unique<qm::platform::SeededRandom>(1));
  Surface copypic(s.w, s.h);
  for (auto _ : state) {
    if (!worker.WaitUntilSettled(std::chrono::seconds(60))) {
      state.SkipWithError("the worker prepared nothing in 60 s");
      return;
    }
    const auto start = std::chrono::steady_clock::now();
    const bool took = worker.TakeFrame(copypic).has_value();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.SetIterationTime(spent.count());
    if (!took) state.SkipWithError("no frame after a settled wait");
  }
}

// The show at 3840 x 2160 on `folder`, in a process of its own: its visible and composed
// surfaces plus the worker, for four pictures. Prints the peak resident memory in MB.
int MemoryChild(const char* folder) {
  Surface image1(3840, 2160, 0x000001), copypic(3840, 2160, 0x000001);
  qm::saver::PictureWorker worker(folder, {{3840, 2160}, FitMode::Fill},
                                  std::make_unique<qm::platform::SeededRandom>(2));
  int shown = 0;
  while (shown < 4 && worker.WaitUntilSettled(std::chrono::seconds(60)) &&
         worker.TakeFrame(copypic))
    ++shown;
  benchmark::DoNotOptimize(image1.Data());
  if (shown < 4) return 1;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.1f\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}

// Runs this program again as the memory child; -1 on failure.
double PeakMemoryMb() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return -1;
  const std::string command = "'" + self.string() + "' --memory-child '" + Folder().string() + "'";
  std::FILE* child = popen(command.c_str(), "r");
  if (!child) return -1;
  double mb = -1;
  if (std::fscanf(child, "%lf", &mb) != 1) mb = -1;
  return pclose(child) == 0 ? mb : -1;
}

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred && r.run_type == Run::RT_Iteration)
        ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Find(const std::string& prefix) const {
    for (const auto& [name, value] : ms)
      if (name.rfind(prefix, 0) == 0) return value;
    return -1;
  }
  std::map<std::string, double> ms;
};

void Target(const std::string& name, double measured, double limit) {
  std::printf("target %s %.3f %.3f %s\n", name.c_str(), measured, limit,
              measured >= 0 && measured <= limit ? "ok" : "over");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--memory-child") return MemoryChild(argv[2]);
  std::printf("photograph: 6000 x 4000, %ju bytes\n",
              static_cast<std::uintmax_t>(fs::file_size(Photo("plain.jpg"))));
  const double peakMb = PeakMemoryMb();

  benchmark::RegisterBenchmark("FullDecode/6000x4000", BM_FullDecode)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  for (Screen s : kScreens) {
    for (auto [file, mode, name] : {std::tuple{"plain.jpg", FitMode::Fit, "Fit"},
                                    std::tuple{"plain.jpg", FitMode::Fill, "Fill"},
                                    std::tuple{"rotated.jpg", FitMode::Fit, "FitRotated"}}) {
      benchmark::RegisterBenchmark(
          ("DecodeAndFit/" + std::string(name) + "/" + ScreenName(s)).c_str(), BM_DecodeAndFit,
          file, mode, s)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("TakeFrame/" + ScreenName(s)).c_str(), BM_TakeFrame, s)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(8);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  const double full = collector.Find("FullDecode/");
  std::printf("\nms: full decode %.1f", full);
  for (Screen s : kScreens)
    for (const char* name : {"Fit", "Fill", "FitRotated"})
      std::printf(", %s %s %.1f", name, ScreenName(s).c_str(),
                  collector.Find("DecodeAndFit/" + std::string(name) + "/" + ScreenName(s)));
  std::printf("\n");
  // At 1920 x 1080 the reduced decode must pay for the fit and more. At 3840 x 2160 the eighth
  // that covers the screen is 5/8 to 8/8, whose IDCT costs about what a full decode does (only
  // the halvings are vectorised in libjpeg); what is won there is memory, so the fit may add half.
  // Whatever the ratio, the whole preparation must end within the shortest pause, 2 s.
  double slowest = 0;
  for (Screen s : kScreens) {
    for (const char* name : {"Fit", "Fill", "FitRotated"}) {
      const double fit = collector.Find("DecodeAndFit/" + std::string(name) + "/" + ScreenName(s));
      slowest = fit < 0 ? 1e9 : std::max(slowest, fit);
      Target("decode_and_fit_" + std::string(name) + "_" + ScreenName(s) + "_vs_full_decode",
             full > 0 && fit >= 0 ? fit / full : -1, s.w > 1920 ? 1.5 : 1.0);
    }
    Target("take_frame_ms_" + ScreenName(s), collector.Find("TakeFrame/" + ScreenName(s)), 5.0);
  }
  Target("decode_and_fit_slowest_ms", slowest, 2000.0);
  Target("peak_memory_mb_24mp_at_3840x2160", peakMb, 200.0);
  benchmark::Shutdown();
  return 0;
}
