// Cost of showing the user's own photographs, measured on a 6000 x 4000 JPEG (24 megapixels)
// written here with libjpeg (sharp texture over gradients, hard on the decoder):
//  - decode-and-fit (PrepareFrame: the DCT-scaled decode, the orientation, the resampling onto a
//    black frame) at 1920 x 1080 and 3840 x 2160, against libjpeg's own decode of the same file
//    at the same DCT scale into one reused row, in the same run: what the fit adds to the decode
//    it cannot do without;
//  - the resident memory that one decode-and-fit at 1920 x 1080 adds at its peak, beyond the
//    frame, in a process of its own;
//  - the GUI thread's part per picture (taking the frame from the worker) against the 5 ms by
//    which a tick may be late;
//  - the peak memory of a process that shows such photographs at 3840 x 2160 (the show's two
//    surfaces and the worker, four pictures), in a process of its own, against 200 MB.
// Each figure ends in a line "target <name> <measured> <limit> ok|over".
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "bench/bench_report.h"
#include "platform/picture.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "saver/pictures/picture_fit.h"
#include "saver/pictures/picture_worker.h"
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

// libjpeg's own decode of the photograph at eighths/8 into one row used again for every line,
// as the fit's reader decodes: the part of a decode-and-fit that no fit can save.
void BM_JpegDecode(benchmark::State& state, unsigned eighths) {
  std::vector<JSAMPLE> row;
  for (auto _ : state) {
    std::FILE* file = std::fopen(Photo("plain.jpg").c_str(), "rb");
    if (!file) {
      state.SkipWithError("the photograph cannot be opened");
      return;
    }
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.scale_num = eighths;
    cinfo.scale_denom = 8;
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);
    row.resize(static_cast<std::size_t>(cinfo.output_width) * 4);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    benchmark::DoNotOptimize(row.data());
  }
}

// The DCT scale (in eighths) at which PrepareFrame decodes `file` for `request`.
unsigned EighthsFor(const char* file, const FrameRequest& request) {
  const auto reader = qm::platform::OpenPictureFile(Photo(file), [&](qm::platform::PictureSize u) {
    return qm::saver::DecodeSizeFor(u, request);
  });
  const qm::platform::PictureShape& shape = reader->Shape();
  for (unsigned m = 1; m < 8; ++m)
    if ((static_cast<long long>(shape.stored.width) * m + 7) / 8 == shape.pixels.width) return m;
  return 8;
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

// The resampling alone: the photograph decoded beforehand at the scale PrepareFrame chooses and
// held whole, drawn onto the frame.
void BM_Resample(benchmark::State& state, const char* file, Screen s) {
  const FrameRequest request{{s.w, s.h}, FitMode::Fit};
  const qm::platform::Picture picture = qm::platform::DecodePictureFile(
      Photo(file),
      [&](qm::platform::PictureSize u) { return qm::saver::DecodeSizeFor(u, request); });
  const bool swap = qm::platform::SwapsAxes(picture.orientation);
  const qm::platform::PictureSize upright =
      swap ? qm::platform::PictureSize{picture.stored.height, picture.stored.width}
           : picture.stored;
  const qm::saver::FitPlan plan = qm::saver::PlanFit(upright, request.screen, request.mode);
  Surface frame(s.w, s.h);
  for (auto _ : state) {
    qm::saver::DrawPicture(frame, plan.dest, picture, plan.source);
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
  qm::saver::PictureWorker worker(folder, {{3840, 2160}, FitMode::Fit},
                                  std::make_unique<qm::platform::SeededRandom>(2));
  int shown = 0;
  while (shown < 4 && worker.WaitUntilSettled(std::chrono::seconds(60)) &&
         worker.TakeFrame(copypic))
    ++shown;
  benchmark::DoNotOptimize(image1.Data());
  if (shown < 4) return 1;
  std::printf("%.1f\n", qm::bench::PeakResidentMb());
  return 0;
}

// One decode-and-fit of `photo` at 1920 x 1080 onto a frame made beforehand, in a process of its
// own: prints the resident memory that it added at its peak, in MB.
int FitMemoryChild(const char* photo) {
  Surface frame(1920, 1080, 0x000001);
  qm::platform::SeededRandom random;
  const double before = qm::bench::PeakResidentMb();
  qm::saver::PrepareFrame(photo, {{1920, 1080}, FitMode::Fit}, random, frame);
  const double after = qm::bench::PeakResidentMb();
  benchmark::DoNotOptimize(frame.Data());
  std::printf("%.2f\n", after - before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--memory-child") return MemoryChild(argv[2]);
  if (argc == 3 && std::string(argv[1]) == "--fit-memory-child") return FitMemoryChild(argv[2]);
  std::printf("photograph: 6000 x 4000, %ju bytes\n",
              static_cast<std::uintmax_t>(fs::file_size(Photo("plain.jpg"))));
  const double peakMb = qm::bench::FromChild("--memory-child", Folder().string());
  const double fitMb = qm::bench::FromChild("--fit-memory-child", Photo("plain.jpg"));

  struct Case {
    const char* file;
    const char* name;
    Screen screen;
    unsigned eighths;  // the DCT scale its decode needs
  };
  std::vector<Case> cases;
  std::set<unsigned> scales = {8};
  for (Screen s : kScreens) {
    for (auto [file, name] :
         {std::pair{"plain.jpg", "Fit"}, std::pair{"rotated.jpg", "FitRotated"}}) {
      const unsigned m = EighthsFor(file, {{s.w, s.h}, FitMode::Fit});
      cases.push_back({file, name, s, m});
      scales.insert(m);
    }
  }
  // The decodes and the fits are measured apart, so each counts by the median of a few runs:
  // the machine's other work then moves their ratio less.
  constexpr int kRuns = 5;
  for (unsigned m : scales)
    benchmark::RegisterBenchmark(("JpegDecode/" + std::to_string(m) + "of8").c_str(), BM_JpegDecode,
                                 m)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(kRuns)
        ->ReportAggregatesOnly(true);
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(
        ("DecodeAndFit/" + std::string(c.name) + "/" + ScreenName(c.screen)).c_str(),
        BM_DecodeAndFit, c.file, FitMode::Fit, c.screen)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(kRuns)
        ->ReportAggregatesOnly(true);
  for (const Case& c : cases)
    benchmark::RegisterBenchmark(
        ("Resample/" + std::string(c.name) + "/" + ScreenName(c.screen)).c_str(), BM_Resample,
        c.file, c.screen)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  for (Screen s : kScreens)
    benchmark::RegisterBenchmark(("TakeFrame/" + ScreenName(s)).c_str(), BM_TakeFrame, s)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(8);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qm::bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\nms:");
  for (unsigned m : scales)
    std::printf(" decode %u/8 %.1f,", m, collector.Find("JpegDecode/" + std::to_string(m) + "of8"));
  for (const Case& c : cases) {
    const std::string name = std::string(c.name) + "/" + ScreenName(c.screen);
    std::printf(" %s %.1f (at %u/8, resampling %.1f)", name.c_str(),
                collector.Find("DecodeAndFit/" + name), c.eighths,
                collector.Find("Resample/" + name));
  }
  std::printf("\nMB: one fit at 1920x1080 adds %.2f\n", fitMb);
  // What the fit adds to the decode it needs (the DCT scale it chose): the resampling of the
  // decoded rows and the writing of the frame, 15 % at 1920 x 1080. At 3840 x 2160 no eighth
  // keeps 1.8 times the screen's rows, so the decode is the full one and the kernel runs over all
  // 24 megapixels, each row read by a dozen output rows: there it may add 60 %. Whatever the
  // ratio, the whole preparation must end within the shortest pause, 2 s.
  double slowest = 0;
  for (const Case& c : cases) {
    const double fit =
        collector.Find("DecodeAndFit/" + std::string(c.name) + "/" + ScreenName(c.screen));
    const double decode = collector.Find("JpegDecode/" + std::to_string(c.eighths) + "of8");
    slowest = fit < 0 ? 1e9 : std::max(slowest, fit);
    qm::bench::Target("decode_and_fit_" + std::string(c.name) + "_" + ScreenName(c.screen) +
                          "_vs_decode_at_its_scale",
                      decode > 0 && fit >= 0 ? fit / decode : -1, c.screen.w > 1920 ? 1.6 : 1.15);
  }
  for (Screen s : kScreens)
    qm::bench::Target("take_frame_ms_" + ScreenName(s),
                      collector.Find("TakeFrame/" + ScreenName(s)), 5.0);
  qm::bench::Target("decode_and_fit_slowest_ms", slowest, 2000.0);
  qm::bench::Target("fit_extra_memory_mb_24mp_at_1920x1080", fitMb, 8.0);
  qm::bench::Target("peak_memory_mb_24mp_at_3840x2160", peakMb, 200.0);
  benchmark::Shutdown();
  return 0;
}
