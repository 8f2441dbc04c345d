// Cost of the thirty transitions and of composing a frame, each against a yardstick measured in
// the same run:
//  - an effect (all its steps, the set-up excluded) against an ideal copier of its own copies:
//    a recording run notes the rectangles that every tick copies, and the ideal copier copies the
//    same list between the same two surfaces, tick by tick, the pieces of a tick in row order
//    (one pass over the rows per tick), once with the library's memcpy per row piece and once
//    with the engine's inline copy of a row piece (faster for the pieces of a few pixels); the
//    faster of the two in each run is the yardstick. Several seeds per effect, so the
//    figures are not those of one set of draws; screens 1024 x 768, 1920 x 1080 and 3840 x 2160,
//    placement stretch and plain. Target: at most 1.5 times the ideal copier;
//  - the costliest step of an effect against the time a tick may take: 2 ms up to 1920 x 1080,
//    in proportion to the pixels above, or 1.5 times the ideal copier's costliest tick where the
//    copies of one tick alone take longer than that (a curtain of 3-pixel bands touches every
//    cache line of both 3840 x 2160 surfaces in each tick);
//  - ComposeNextFrame for each placement against libjpeg decoding the same photograph plus one
//    scaled copy of a frame. Target: at most 1.3 times that.
// A summary table follows the benchmark output, and then one line per target:
//   target <name> <measured> <limit> ok|over
//
// The photograph is a detailed 1024 x 768 JPEG written here with libjpeg (sharp texture over
// gradients, like a photograph that is hard on the decoder).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <unistd.h>

#include "platform/random.h"
#include "platform/surface.h"
#include "saver/settings/settings.h"
#include "saver/transition/engine.h"
#include "saver/transition/row_copy.h"
#include "saver/transition/transition_list.h"
#include "tests/support/fake_clock.h"
#include "tests/support/test_jpeg.h"

namespace {

namespace fs = std::filesystem;
using qm::platform::Pixel;
using qm::platform::Rect;
using qm::platform::Surface;
namespace tr = qm::transition;
using Clock = std::chrono::steady_clock;

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1024, 768}, {1920, 1080}, {3840, 2160}};

std::string SizeName(Size s) {
  return std::to_string(s.w) + "x" + std::to_string(s.h);
}

constexpr double kEffectLimit = 1.5;   // effect / ideal copier
constexpr double kComposeLimit = 1.3;  // ComposeNextFrame / (decode + one scaled copy)

// The longest a step may take: 2 ms up to 1920 x 1080, in proportion to the pixels above; or,
// where one tick's copies alone take longer (idealStepMs, the ideal copier's costliest tick),
// the effect's share of that.
double StepLimitMs(Size s, double idealStepMs) {
  const double budget = 2.0 * std::max(1.0, static_cast<double>(s.w) * s.h / (1920.0 * 1080.0));
  return std::max(budget, kEffectLimit * idealStepMs);
}

// Seeds per effect. Each seed is run several times, the effect and the ideal copier in turn, and
// its ratio is the median of the runs' ratios: the two halves of a run see the machine in the
// same state, while on a shared machine the fastest effect and the fastest copy may come from
// moments a factor of two apart. The times shown are the fastest runs.
constexpr int kSeeds = 5;
constexpr int kMinRepeats = 3;
constexpr int kMaxRepeats = 31;
constexpr double kRepeatBudgetMs = 250;  // per seed, effect and ideal together
constexpr int kComposeRuns = 30;         // compose and baseline each, in turn

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

const std::string& Photo() {
  static const std::string path = [] {
    const fs::path p =
        fs::temp_directory_path() / ("qm-bench-photo-" + std::to_string(getpid()) + ".jpg");
    qm::test::WriteJpeg(p.string(), 1024, 768, qm::test::DetailedPixel, 92);
    std::atexit([] { std::remove(Photo().c_str()); });
    return p.string();
  }();
  return path;
}

enum class Placement { Stretch, Plain, Random };
const char* PlacementName(Placement p) {
  return p == Placement::Random ? "random" : p == Placement::Stretch ? "stretch" : "plain";
}
constexpr Placement kEffectPlacements[] = {Placement::Stretch, Placement::Plain};

// One show: settings, generator, timer and engine at a screen size.
struct Show {
  Show(Size s, Placement placement) : e(settings, random, timer) {
    settings.StretchImagesToFit = placement == Placement::Stretch;
    settings.RandomImagePosition = placement == Placement::Random;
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

// A show whose effects restart cheaply: the photograph is composed once, and every restart puts
// the old picture back on the screen, draws the effect's parameters from the seed and sets it up
// on that same frame, so every run of a seed copies the same rectangles from the same memory.
class Stage {
 public:
  Stage(Size size, Placement placement) : show_(size, placement) {
    show_.settings.ShowFlag = true;
    tr::ComposeNextFrame(show_.e, Photo());
    frame_ = show_.e.surfaces.copypic;
    show_.settings.ShowFlag = false;  // the restarts compose a black frame only
    old_ = Surface(size.w, size.h);
    PaintOldPicture(old_);
  }

  tr::Engine& Restart(int entry, std::uint64_t seed) {
    tr::Engine& e = show_.e;
    show_.random.Seed(seed);
    tr::TransitionList()[static_cast<std::size_t>(entry - 1)].Start(e, "");
    std::memcpy(e.surfaces.Image1.Data(), old_.Data(), Bytes(old_));
    // Into the frame's own memory: a frame made anew at each restart lands at another offset
    // within its pages from one run to the next, and the effect and the ideal copier would then
    // meet different delays where a load hits the page offset of an earlier store.
    Surface& frame = e.surfaces.copypic;
    if (frame.Width() == frame_.Width() && frame.Height() == frame_.Height()) {
      std::memcpy(frame.Data(), frame_.Data(), Bytes(frame_));
    } else {
      frame = frame_;
    }
    e.damage.Clear();
    return e;
  }

 private:
  static std::size_t Bytes(const Surface& s) {
    return static_cast<std::size_t>(s.Width()) * static_cast<std::size_t>(s.Height()) *
           sizeof(Pixel);
  }
  Show show_;
  Surface frame_, old_;
};

// The copies of one run, tick by tick. The rectangles of a tick that span the same rows (and
// come from the same rows of the frame) form a band; the ideal copier walks a band's rows once,
// copying each rectangle's piece of the row, so thin columns cost no walk of their own down the
// surfaces and no list of pieces is read per pixel.
struct Piece {
  int to, from, count;  // first column on the screen and in the frame, pixels
};
struct Band {
  int top, bottom, dy;  // screen rows top ... bottom - 1, frame rows moved by dy
  std::vector<Piece> pieces;
  std::vector<std::pair<int, int>> pixels;  // one-pixel pieces: screen and frame column
};
struct Recording : tr::CopyObserver {
  std::vector<std::vector<Band>> ticks;
  std::vector<Band> tick;  // the current tick's bands

  void Copied(const Rect& dest, int dx, int dy) override {
    auto band = std::find_if(tick.begin(), tick.end(), [&](const Band& b) {
      return b.top == dest.Top && b.bottom == dest.Bottom && b.dy == dy;
    });
    if (band == tick.end()) band = tick.insert(tick.end(), Band{dest.Top, dest.Bottom, dy, {}, {}});
    if (dest.Width() == 1) {
      band->pixels.emplace_back(dest.Left, dest.Left + dx);
    } else {
      band->pieces.push_back({dest.Left, dest.Left + dx, dest.Width()});
    }
  }

  // Bands in row order, pieces in column order.
  void EndTick() {
    std::stable_sort(tick.begin(), tick.end(),
                     [](const Band& a, const Band& b) { return a.top < b.top; });
    for (Band& b : tick) {
      std::stable_sort(b.pieces.begin(), b.pieces.end(),
                       [](const Piece& p, const Piece& q) { return p.to < q.to; });
      std::stable_sort(b.pixels.begin(), b.pixels.end());
    }
    ticks.push_back(std::move(tick));
    tick.clear();
  }
};

Recording Record(Stage& stage, int entry, std::uint64_t seed) {
  Recording rec;
  tr::Engine& e = stage.Restart(entry, seed);
  e.copyObserver = &rec;
  while (e.state.EffectRunning) {
    tr::StepActiveEffect(e);
    rec.EndTick();
  }
  e.copyObserver = nullptr;
  return rec;
}

struct RunTime {
  double total = 0, costliestStep = 0;
};

RunTime RunEffect(Stage& stage, int entry, std::uint64_t seed) {
  tr::Engine& e = stage.Restart(entry, seed);
  RunTime t;
  while (e.state.EffectRunning) {
    const auto t0 = Clock::now();
    tr::StepActiveEffect(e);
    e.damage.Clear();
    const double step = Ms(Clock::now() - t0);
    t.total += step;
    t.costliestStep = std::max(t.costliestStep, step);
  }
  return t;
}

// The two ways the ideal copier copies a row piece; each run of a seed copies with both, and the
// faster is the yardstick. The library's memcpy, its size known to the compiler for the
// two-pixel pieces of the thin strips; and the engine's own inline copy, which wins for the
// pieces of a few pixels, where a call into the library costs more than the copy. One-pixel
// pieces are plain assignments in both (Band::pixels).
struct LibraryCopy {
  static void Copy(Pixel* to, const Pixel* from, int count) {
    if (count == 2) {
      std::memcpy(to, from, 2 * sizeof(Pixel));
    } else {
      std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(Pixel));
    }
  }
};
struct InlineCopy {
  static void Copy(Pixel* to, const Pixel* from, int count) { tr::CopyRowPiece(to, from, count); }
};

// The same copies, the same surfaces, the same clock reading per tick.
template <typename Copier>
RunTime RunIdeal(Stage& stage, int entry, std::uint64_t seed, const Recording& rec) {
  tr::Engine& e = stage.Restart(entry, seed);
  Surface& screen = e.surfaces.Image1;
  const Surface& frame = e.surfaces.copypic;
  RunTime t;
  for (const std::vector<Band>& bands : rec.ticks) {
    const auto t0 = Clock::now();
    for (const Band& band : bands) {
      for (int y = band.top; y < band.bottom; ++y) {
        Pixel* to = screen.Row(y);
        const Pixel* from = frame.Row(y + band.dy);
        for (const auto& [x, fromX] : band.pixels) to[x] = from[fromX];
        for (const Piece& p : band.pieces) Copier::Copy(to + p.to, from + p.from, p.count);
      }
    }
    benchmark::ClobberMemory();
    const double tick = Ms(Clock::now() - t0);
    t.total += tick;
    t.costliestStep = std::max(t.costliestStep, tick);
  }
  return t;
}

// The faster of the two copiers in one run: the yardstick of that run.
RunTime RunBestIdeal(Stage& stage, int entry, std::uint64_t seed, const Recording& rec) {
  const RunTime library = RunIdeal<LibraryCopy>(stage, entry, seed, rec);
  const RunTime inlined = RunIdeal<InlineCopy>(stage, entry, seed, rec);
  return inlined.total < library.total ? inlined : library;
}

struct SeedResult {
  double effect = 1e30, ideal = 1e30, costliestStep = 1e30, idealStep = 1e30;
  double ratio = 0;  // the median of the runs' effect / ideal
  int steps = 0;
  std::string params;
};

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

std::string Params(const tr::TransitionState& st, int entry) {
  std::string p = "step " + std::to_string(st.EffectStep);
  if (entry <= 7) {
    p += " kinds ";
    for (int k = 1; k <= 4; ++k) p += std::to_string(st.StripKinds[static_cast<std::size_t>(k)]);
  } else {
    p += " mode " + std::to_string(st.EffectMode);
  }
  return p;
}

// One effect at one size and placement; one iteration per seed.
void BM_Effect(benchmark::State& state, int entry, Size size, Placement placement) {
  Stage stage(size, placement);
  std::vector<SeedResult> seeds;
  std::uint64_t seed = static_cast<std::uint64_t>(entry) * 7919u;
  for (auto _ : state) {
    ++seed;
    SeedResult r;
    {
      const Recording rec = Record(stage, entry, seed);
      r.steps = static_cast<int>(rec.ticks.size());
      r.params = Params(stage.Restart(entry, seed).state, entry);
      double spent = 0;
      std::vector<double> ratios;
      for (int k = 0; k < kMaxRepeats && (k < kMinRepeats || spent < kRepeatBudgetMs); ++k) {
        const RunTime eff = RunEffect(stage, entry, seed);
        const RunTime ideal = RunBestIdeal(stage, entry, seed, rec);
        r.effect = std::min(r.effect, eff.total);
        r.ideal = std::min(r.ideal, ideal.total);
        r.costliestStep = std::min(r.costliestStep, eff.costliestStep);
        r.idealStep = std::min(r.idealStep, ideal.costliestStep);
        ratios.push_back(eff.total / std::max(ideal.total, 1e-6));
        spent += eff.total + ideal.total;
      }
      r.ratio = Median(ratios);
    }
    state.SetIterationTime(r.effect / 1e3);
    seeds.push_back(r);
  }
  std::vector<double> ratios, effects, ideals;
  double worst = 0, costliest = 0, idealCostliest = 0;
  std::string params;
  for (const SeedResult& r : seeds) {
    const double ratio = r.ratio;
    ratios.push_back(ratio);
    effects.push_back(r.effect);
    ideals.push_back(r.ideal);
    worst = std::max(worst, ratio);
    costliest = std::max(costliest, r.costliestStep);
    idealCostliest = std::max(idealCostliest, r.idealStep);
    params += (params.empty() ? "" : "; ") + r.params;
  }
  state.counters["ratio"] = Median(ratios);
  state.counters["worst"] = worst;
  state.counters["effect_ms"] = Median(effects);
  state.counters["ideal_ms"] = Median(ideals);
  state.counters["max_step_ms"] = costliest;
  state.counters["ideal_step_ms"] = idealCostliest;
  state.SetLabel(params);
}

// libjpeg's own decode of the photograph into a ready buffer, plus one scaled copy of a
// 1024 x 768 picture onto the screen-sized frame.
void ComposeBaseline(Size size, Surface& picture, Surface& frame, std::vector<JSAMPLE>& pixels) {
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

// ComposeNextFrame against its baseline, the two run in turn within each iteration and the
// fastest of each kept, so that a change in the machine's speed between the two does not
// decide the ratio.
void BM_Compose(benchmark::State& state, Placement placement, Size size) {
  Show show(size, placement);
  show.settings.ShowFlag = true;
  Surface picture(1024, 768, 0x445566), frame(size.w, size.h);
  std::vector<JSAMPLE> pixels(1024u * 768u * 4u);
  double compose = 1e30, baseline = 1e30;
  for (auto _ : state) {
    auto t0 = Clock::now();
    tr::ComposeNextFrame(show.e, Photo());
    benchmark::DoNotOptimize(show.e.surfaces.copypic.Data());
    const double c = Ms(Clock::now() - t0);
    t0 = Clock::now();
    ComposeBaseline(size, picture, frame, pixels);
    const double b = Ms(Clock::now() - t0);
    compose = std::min(compose, c);
    baseline = std::min(baseline, b);
    state.SetIterationTime(c / 1e3);
  }
  state.counters["compose_ms"] = compose;
  state.counters["baseline_ms"] = baseline;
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

std::string EffectName(int entry, Size s, Placement p) {
  return "Effect/" + std::to_string(entry) + "/" + SizeName(s) + "/" + PlacementName(p);
}
std::string ComposeName(Placement p, Size s) {
  return std::string("Compose/") + PlacementName(p) + "/" + SizeName(s);
}

struct Target {
  std::string name;
  double measured, limit;
};

void PrintSummary(const SummaryReporter& rep) {
  const auto find = [&](const std::string& name) -> const SummaryReporter::Result* {
    for (const auto& [key, value] : rep.results)
      if (key.rfind(name, 0) == 0) return &value;
    return nullptr;
  };
  const auto counter = [](const SummaryReporter::Result* r, const char* name) {
    return r->counters.at(name).value;
  };
  std::vector<Target> targets;

  std::printf(
      "\nEffects against an ideal copier of their own copies (ratio: median over %d seeds, "
      "worst: the worst seed and placement; times in ms, medians, stretch placement; max step: "
      "the\n"
      "effect's costliest step, ideal: the ideal copier's costliest tick)\n",
      kSeeds);
  std::printf("%-5s %-37s %-10s %8s %8s %7s %9s %9s %9s %9s %6s\n", "entry", "name", "screen",
              "stretch", "plain", "worst", "effect", "ideal", "max step", "ideal", "limit");
  for (const auto& entry : tr::TransitionList()) {
    for (Size s : kSizes) {
      const auto* stretch = find(EffectName(entry.Entry, s, Placement::Stretch));
      const auto* plain = find(EffectName(entry.Entry, s, Placement::Plain));
      if (!stretch && !plain) continue;
      double worst = 0, step = 0, idealStep = 0;
      for (const auto* r : {stretch, plain}) {
        if (!r) continue;
        worst = std::max(worst, counter(r, "worst"));
        step = std::max(step, counter(r, "max_step_ms"));
        idealStep = std::max(idealStep, counter(r, "ideal_step_ms"));
      }
      const double stepLimit = StepLimitMs(s, idealStep);
      const auto* main = stretch ? stretch : plain;
      const auto ratioText = [&](const SummaryReporter::Result* r) {
        char buf[16];
        std::snprintf(buf, sizeof buf, r ? "%.2fx" : "-", r ? counter(r, "ratio") : 0.0);
        return std::string(buf);
      };
      std::printf("%-5d %-37s %-10s %8s %8s %6.2fx %9.3f %9.3f %9.3f %9.3f %6.1f\n", entry.Entry,
                  std::string(entry.Name).c_str(), SizeName(s).c_str(), ratioText(stretch).c_str(),
                  ratioText(plain).c_str(), worst, counter(main, "effect_ms"),
                  counter(main, "ideal_ms"), step, idealStep, stepLimit);
      const std::string id = std::to_string(entry.Entry) + "/" + SizeName(s);
      targets.push_back({"effect/" + id, worst, kEffectLimit});
      targets.push_back({"step_ms/" + id, step, stepLimit});
    }
  }

  std::printf("\n%-10s %-10s %9s %9s %7s\n", "placement", "screen", "compose", "baseline", "ratio");
  for (Size s : kSizes) {
    for (Placement p : {Placement::Random, Placement::Stretch, Placement::Plain}) {
      const auto* c = find(ComposeName(p, s));
      if (!c) continue;
      const double compose = counter(c, "compose_ms"), baseline = counter(c, "baseline_ms");
      const double ratio = compose / std::max(baseline, 1e-9);
      std::printf("%-10s %-10s %9.2f %9.2f %6.2fx\n", PlacementName(p), SizeName(s).c_str(),
                  compose, baseline, ratio);
      targets.push_back(
          {std::string("compose/") + PlacementName(p) + "/" + SizeName(s), ratio, kComposeLimit});
    }
  }

  std::printf("\n");
  // The count first, so that the output ends with the target lines themselves.
  const auto met = [](const Target& t) { return t.measured <= t.limit; };
  const auto over =
      std::count_if(targets.begin(), targets.end(), [&](const Target& t) { return !met(t); });
  std::printf("# %zu targets, %td over\n", targets.size(), over);
  for (const Target& t : targets) {
    std::printf("target %s %.3f %.3f %s\n", t.name.c_str(), t.measured, t.limit,
                met(t) ? "ok" : "over");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::printf("photograph: %s, %ju bytes\n", Photo().c_str(),
              static_cast<std::uintmax_t>(fs::file_size(Photo())));
  for (Size s : kSizes) {
    for (int entry = 1; entry <= tr::kTransitionCount; ++entry) {
      for (Placement p : kEffectPlacements) {
        benchmark::RegisterBenchmark(EffectName(entry, s, p).c_str(), BM_Effect, entry, s, p)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(kSeeds);
      }
    }
    for (Placement p : {Placement::Random, Placement::Stretch, Placement::Plain}) {
      benchmark::RegisterBenchmark(ComposeName(p, s).c_str(), BM_Compose, p, s)
          ->Unit(benchmark::kMillisecond)
          ->UseManualTime()
          ->Iterations(kComposeRuns);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}
