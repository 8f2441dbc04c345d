// Cost of the thirty transitions and of composing a frame, each against a baseline measured in
// the same run:
//  - an effect (all its steps, the set-up excluded) against a memcpy of as many bytes as the
//    effect changes on the screen (counted step by step in a calibration run), and its costliest
//    step against the 2 ms that a 1920 x 1080 tick may take;
//  - ComposeNextFrame for each placement against libjpeg decoding the same photograph plus one
//    scaled copy of a frame.
// A summary table of the ratios follows the benchmark output.
//
// The photograph is a detailed 1024 x 768 JPEG written here with libjpeg (sharp texture over
// gradients, like a photograph that is hard on the decoder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "platform/jpeg.h"
#include "platform/random.h"
#include "platform/surface.h"
#include "saver/host/settings.h"
#include "saver/transition/engine.h"
#include "saver/transition/transition_list.h"
#include "tests/support/fake_clock.h"
#include "tests/support/test_jpeg.h"

namespace {

namespace fs = std::filesystem;
using qm::platform::Pixel;
using qm::platform::Rect;
using qm::platform::Surface;
namespace tr = qm::transition;

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1920, 1080}, {3840, 2160}};

std::string SizeName(Size s) { return std::to_string(s.w) + "x" + std::to_string(s.h); }

const std::string& Photo() {
  static const std::string path = [] {
    const fs::path p = fs::temp_directory_path() / ("qm-bench-photo-" + std::to_string(getpid()) + ".jpg");
    qm::test::WriteJpeg(p.string(), 1024, 768, qm::test::DetailedPixel, 92);
    std::atexit([] { std::remove(Photo().c_str()); });
    return p.string();
  }();
  return path;
}

// One show: settings, generator, timer and engine at a screen size.
struct Show {
  explicit Show(Size s) : e(settings, random, timer) {
    settings.StretchImagesToFit = true;
    settings.TransEffects = std::string(30, '1');
    tr::ClearDisplay(e, s.w, s.h);
    e.surfaces.flags = Surface(1600, 116, 0x336699);
  }
  qm::saver::SaverSettings settings;
  qm::platform::SeededRandom random;
  qm::test::FakeClock clock;  // never advanced: the benchmarks step the effects themselves
  qm::test::FakeTimer timer{clock};
  tr::Engine e;
};

// The old picture the effect replaces: anything that differs from the new frame everywhere.
void PaintOldPicture(Surface& s) {
  for (int y = 0; y < s.Height(); ++y) {
    Pixel* row = s.Row(y);
    for (int x = 0; x < s.Width(); ++x) row[x] = 0x01000000u | static_cast<Pixel>(x * 7 + y);
  }
}

void StartEntry(Show& show, int entry) {
  show.random.Seed(static_cast<std::uint64_t>(entry) * 7919u);
  PaintOldPicture(show.e.surfaces.Image1);
  tr::TransitionList()[static_cast<std::size_t>(entry - 1)].Start(show.e, Photo());
  show.e.damage.Clear();
}

struct Calibration {
  double changedBytes = 0;
  int steps = 0;
  std::string params;
};

// Runs the effect once and counts, step by step, the screen pixels whose value changes.
const Calibration& Calibrate(int entry, Size size) {
  static std::map<std::pair<int, int>, Calibration> done;
  Calibration& c = done[{entry, size.w}];
  if (c.steps > 0) return c;
  Show show(size);
  StartEntry(show, entry);
  const tr::TransitionState& st = show.e.state;
  c.params = "step " + std::to_string(st.EffectStep) + " mode " + std::to_string(st.EffectMode) +
             " tick " + std::to_string(st.TickInterval) + "ms";
  Surface shadow = show.e.surfaces.Image1;
  long long changed = 0;
  while (show.e.state.EffectRunning) {
    tr::StepActiveEffect(show.e);
    ++c.steps;
    for (const Rect& r : show.e.damage.Rects()) {
      for (int y = r.Top; y < r.Bottom; ++y) {
        const Pixel* now = show.e.surfaces.Image1.Row(y);
        Pixel* was = shadow.Row(y);
        for (int x = r.Left; x < r.Right; ++x) {
          changed += now[x] != was[x];
          was[x] = now[x];
        }
      }
    }
    show.e.damage.Clear();
  }
  c.changedBytes = static_cast<double>(changed) * sizeof(Pixel);
  return c;
}

void BM_Effect(benchmark::State& state, int entry, Size size) {
  const Calibration& cal = Calibrate(entry, size);
  Show show(size);
  double fastestCostliestStep = 1e30;
  for (auto _ : state) {
    state.PauseTiming();
    StartEntry(show, entry);
    state.ResumeTiming();
    double costliest = 0;
    while (show.e.state.EffectRunning) {
      const auto t0 = std::chrono::steady_clock::now();
      tr::StepActiveEffect(show.e);
      const auto t1 = std::chrono::steady_clock::now();
      costliest = std::max(costliest, std::chrono::duration<double, std::milli>(t1 - t0).count());
      show.e.damage.Clear();
    }
    fastestCostliestStep = std::min(fastestCostliestStep, costliest);
  }
  state.counters["max_step_ms"] = fastestCostliestStep;
  state.counters["steps"] = cal.steps;
  state.counters["changed_MB"] = cal.changedBytes / 1e6;
  state.SetLabel(cal.params);
}

// memcpy of the bytes the effect changes, screen-sized block after block.
void BM_EffectBaseline(benchmark::State& state, int entry, Size size) {
  const Calibration& cal = Calibrate(entry, size);
  const std::size_t frame = static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h) *
                            sizeof(Pixel);
  std::vector<char> from(frame, 1), to(frame, 2);
  for (auto _ : state) {
    double left = cal.changedBytes;
    while (left > 0) {
      const std::size_t n = std::min(frame, static_cast<std::size_t>(left));
      std::memcpy(to.data(), from.data(), n);
      benchmark::DoNotOptimize(to.data());
      left -= static_cast<double>(n);
    }
    benchmark::ClobberMemory();
  }
}

enum class Placement { Random, Stretch, Plain };
const char* PlacementName(Placement p) {
  return p == Placement::Random ? "random" : p == Placement::Stretch ? "stretch" : "plain";
}

void BM_Compose(benchmark::State& state, Placement placement, Size size) {
  Show show(size);
  show.settings.StretchImagesToFit = placement == Placement::Stretch;
  show.settings.RandomImagePosition = placement == Placement::Random;
  show.settings.ShowFlag = true;
  for (auto _ : state) {
    tr::ComposeNextFrame(show.e, Photo());
    benchmark::DoNotOptimize(show.e.surfaces.copypic.Data());
  }
}

// libjpeg's own decode of the photograph into a ready buffer, plus one scaled copy of a
// 1024 x 768 picture onto the screen-sized frame.
void BM_ComposeBaseline(benchmark::State& state, Size size) {
  Surface picture(1024, 768, 0x445566), frame(size.w, size.h);
  std::vector<JSAMPLE> pixels(1024u * 768u * 4u);
  for (auto _ : state) {
    std::FILE* f = std::fopen(Photo().c_str(), "rb");
    jpeg_decompress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, f);
    jpeg_read_header(&c, TRUE);
    c.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = pixels.data() + static_cast<std::size_t>(c.output_scanline) * 1024u * 4u;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    std::fclose(f);
    qm::platform::CopyRect(frame, {0, 0, size.w - 1, size.h - 1}, picture, {0, 0, 1024, 768});
    benchmark::DoNotOptimize(pixels.data());
    benchmark::DoNotOptimize(frame.Data());
  }
}

// Collects the results for the summary table.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  struct Result {
    double ms = 0;
    benchmark::UserCounters counters;
    std::string label;
  };
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
      results[r.benchmark_name()] = {r.GetAdjustedRealTime(), r.counters, r.report_label};
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, Result> results;
};

std::string EffectName(int entry, Size s) { return "Effect/" + std::to_string(entry) + "/" + SizeName(s); }
std::string BaselineName(int entry, Size s) {
  return "EffectMemcpy/" + std::to_string(entry) + "/" + SizeName(s);
}

void PrintSummary(const SummaryReporter& rep) {
  const auto find = [&](const std::string& name) -> const SummaryReporter::Result* {
    for (const auto& [key, value] : rep.results)
      if (key.rfind(name, 0) == 0) return &value;
    return nullptr;
  };
  std::printf("\nSummary (times in ms; targets: effect <= 3x memcpy, step < 2 ms at 1920x1080, "
              "compose <= 1.3x)\n");
  std::printf("%-5s %-37s %-10s %9s %9s %7s %9s %6s  %s\n", "entry", "name", "screen", "effect",
              "memcpy", "ratio", "max step", "steps", "drawn parameters");
  int effectsOver = 0, stepsOver = 0;
  for (const auto& entry : tr::TransitionList()) {
    for (Size s : kSizes) {
      const auto* eff = find(EffectName(entry.Entry, s));
      const auto* base = find(BaselineName(entry.Entry, s));
      if (!eff || !base) continue;
      const double ratio = eff->ms / std::max(base->ms, 1e-9);
      const double step = eff->counters.at("max_step_ms").value;
      const bool ratioOk = ratio <= 3.0, stepOk = s.w != 1920 || step < 2.0;
      effectsOver += !ratioOk;
      stepsOver += !stepOk;
      std::printf("%-5d %-37s %-10s %9.2f %9.2f %6.2fx%s %8.3f%s %6.0f  %s\n", entry.Entry,
                  std::string(entry.Name).c_str(), SizeName(s).c_str(), eff->ms, base->ms, ratio,
                  ratioOk ? " " : "!", step, stepOk ? " " : "!", eff->counters.at("steps").value,
                  eff->label.c_str());
    }
  }
  std::printf("\n%-10s %-10s %9s %9s %7s\n", "placement", "screen", "compose", "baseline", "ratio");
  int composeOver = 0;
  for (Size s : kSizes) {
    const auto* base = find("ComposeBaseline/" + SizeName(s));
    for (Placement p : {Placement::Random, Placement::Stretch, Placement::Plain}) {
      const auto* c = find(std::string("Compose/") + PlacementName(p) + "/" + SizeName(s));
      if (!c || !base) continue;
      const double ratio = c->ms / std::max(base->ms, 1e-9);
      composeOver += ratio > 1.3;
      std::printf("%-10s %-10s %9.2f %9.2f %6.2fx%s\n", PlacementName(p), SizeName(s).c_str(),
                  c->ms, base->ms, ratio, ratio <= 1.3 ? "" : "!");
    }
  }
  std::printf("\nOver target (!): %d effects above 3x, %d steps at 1920x1080 of 2 ms or more, "
              "%d compositions above 1.3x\n",
              effectsOver, stepsOver, composeOver);
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("photograph: %s, %ju bytes\n", Photo().c_str(),
              static_cast<std::uintmax_t>(fs::file_size(Photo())));
  for (Size s : kSizes) {
    for (int entry = 1; entry <= tr::kTransitionCount; ++entry) {
      benchmark::RegisterBenchmark(EffectName(entry, s).c_str(), BM_Effect, entry, s)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.2);
      benchmark::RegisterBenchmark(BaselineName(entry, s).c_str(), BM_EffectBaseline, entry, s)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MinTime(0.2);
    }
    for (Placement p : {Placement::Random, Placement::Stretch, Placement::Plain}) {
      benchmark::RegisterBenchmark(
          (std::string("Compose/") + PlacementName(p) + "/" + SizeName(s)).c_str(), BM_Compose, p, s)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("ComposeBaseline/" + SizeName(s)).c_str(), BM_ComposeBaseline, s)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
