// Cost of the user's own folder at the start of a round, on a folder of 100,000 picture files in
// 100 subfolders (empty files with camera-like names, made here), in CPU time of the thread that
// starts the round (the worker's, in the show):
//  - the first walk of the folder;
//  - a round start when nothing changed since the last walk (the folders are looked at, not
//    listed), against the 100 ms it may take, and against the 300 ms that every round start
//    cost before (a walk each time, the names as std::filesystem paths);
//  - a round start after one file was added (a walk again);
//  - the peak memory of a process that starts three rounds on the folder, one of them after a
//    change, over the same on an empty folder, in a process of its own each: against 15 MB, and
//    against the 40 MB of before;
//  - on a folder of 100,000 broken files and one good picture, the worker's CPU per slide once
//    the broken ones are known (before: a walk and a look at every broken file at every slide).
// Each figure ends in a line "target <name> <measured> <limit> ok|over".
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "platform/cpu_time.h"
#include "platform/random.h"
#include "saver/pictures/picture_folder.h"
#include "saver/pictures/picture_worker.h"
#include "tests/support/files.h"
#include "tests/support/test_pictures.h"

namespace {

namespace fs = std::filesystem;
using qm::saver::PictureFolder;

constexpr int kFolders = 100;
constexpr int kPerFolder = 1000;
constexpr double kIssueRoundStartMs = 300;  // every round start before, measured alike
constexpr double kIssueMemoryMb = 40;

void Touch(const fs::path& p) {
  std::FILE* f = std::fopen(p.c_str(), "wb");
  if (f) std::fclose(f);
}

// Every folder as changed an hour ago, as a collection that the show finds unchanged.
void Age(const fs::path& root) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  fs::last_write_time(root, old);
  for (const auto& e : fs::directory_iterator(root))
    if (e.is_directory()) fs::last_write_time(e.path(), old);
}

// The folders of the bench, made once and removed at exit; held by a pointer never freed, so
// that they are still there when the clean-up runs.
struct Folders {
  fs::path top, collection, empty, refused;
};
const Folders& Made() {
  static const Folders* folders = [] {
    auto* f = new Folders;
    f->top = qm::test::MakePrivateFolder("qm-bench-folder-");
    f->collection = f->top / "collection";
    f->empty = f->top / "empty";
    f->refused = f->top / "refused";
    for (int d = 0; d < kFolders; ++d) {
      char name[64];
      std::snprintf(name, sizeof name, "%d-%02d Holiday", 2000 + d / 12, d % 12 + 1);
      fs::create_directories(f->collection / name);
      for (int i = 0; i < kPerFolder; ++i) {
        char file[64];
        std::snprintf(file, sizeof file, "IMG_%04d%04d_%06d.jpg", 2000 + d, i, i * 7);
        Touch(f->collection / name / file);
      }
    }
    Age(f->collection);
    fs::create_directories(f->empty);
    fs::create_directories(f->refused);
    for (int i = 0; i < kFolders * kPerFolder; ++i) {
      const std::string name = "broken_" + std::to_string(100000 + i) + ".jpg";
      qm::test::WriteFile(f->refused / name, "not a picture at all");
    }
    qm::test::WriteJpegSurface((f->refused / "a good one.jpg").string(),
                               qm::test::QuadrantPicture(64, 48));
    Age(f->refused);
    std::atexit([] { qm::test::RemoveTree(Made().top); });
    return f;
  }();
  return *folders;
}

constexpr std::size_t kPictures = kFolders * kPerFolder;

// The rest of the round under way, outside the timing: every picture of the collection once.
void RestOfRound(PictureFolder& folder) {
  for (std::size_t i = 1; i < kPictures; ++i) folder.Next();
}

void BM_FirstWalk(benchmark::State& state) {
  for (auto _ : state) {
    const double start = qm::platform::ThreadCpuMs();
    const qm::saver::FolderScan scan = qm::saver::ScanPictureFolder(Made().collection);
    state.SetIterationTime((qm::platform::ThreadCpuMs() - start) / 1000);
    if (scan.pictures.Size() != kFolders * kPerFolder) state.SkipWithError("pictures missing");
  }
}

// `change`: a file added before each round start, so that the folder is walked again.
void BM_RoundStart(benchmark::State& state, bool change) {
  qm::platform::SeededRandom random(1);
  const fs::path first = *fs::directory_iterator(Made().collection);
  int added = 0;
  for (auto _ : state) {
    PictureFolder folder(Made().collection, random);
    folder.Next();  // the first walk
    RestOfRound(folder);
    if (change) Touch(first / ("added " + std::to_string(added++) + ".jpg"));
    const double start = qm::platform::ThreadCpuMs();
    const bool next = folder.Next().has_value();  // the round start
    state.SetIterationTime((qm::platform::ThreadCpuMs() - start) / 1000);
    if (!next || folder.Rounds() != 2) state.SkipWithError("no new round");
    if (change) {
      for (int a = 0; a < added; ++a) fs::remove(first / ("added " + std::to_string(a) + ".jpg"));
      added = 0;
      Age(Made().collection);
    }
  }
}

// The worker's CPU (the whole process's, the GUI thread idle) per slide of the one good picture,
// once a first round has met every broken file.
void BM_RefusedSlide(benchmark::State& state) {
  qm::saver::PictureWorker::Options options;
  options.log = [](const std::string&) {};
  qm::saver::PictureWorker worker(Made().refused, {{320, 240}, qm::saver::FitMode::Fit},
                                  std::make_unique<qm::platform::SeededRandom>(3), options);
  qm::platform::Surface frame;
  const auto slide = [&] {
    return worker.WaitUntilSettled(std::chrono::seconds(120)) && worker.TakeFrame(frame);
  };
  for (int i = 0; i < 3; ++i) {
    if (!slide()) {
      state.SkipWithError("no slide");
      return;
    }
  }
  for (auto _ : state) {
    const double start = qm::platform::ProcessCpuMs();
    const bool shown = slide();
    worker.WaitUntilSettled(std::chrono::seconds(120));  // the next one prepared
    state.SetIterationTime((qm::platform::ProcessCpuMs() - start) / 1000);
    if (!shown) state.SkipWithError("no slide");
  }
}

// Three round starts on `folder` (of the collection or empty), the last after a change: prints
// the peak resident memory in MB.
int MemoryChild(const char* folder) {
  qm::platform::SeededRandom random(1);
  PictureFolder pictures(folder, random);
  for (std::size_t i = 0; i < 2 * kPictures; ++i) pictures.Next();
  Touch(fs::path(folder) / "added.jpg");
  pictures.Next();
  fs::remove(fs::path(folder) / "added.jpg");
  std::printf("%.2f\n", qm::bench::PeakResidentMb());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--memory-child") return MemoryChild(argv[2]);
  const Folders& folders = Made();
  const double emptyMb = qm::bench::FromChild("--memory-child", folders.empty.string());
  const double fullMb = qm::bench::FromChild("--memory-child", folders.collection.string());
  Age(folders.collection);

  const auto cpuTimed = [](benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5)->ReportAggregatesOnly(true);
  };
  cpuTimed(benchmark::RegisterBenchmark("FirstWalk/100000", BM_FirstWalk)->Iterations(3));
  cpuTimed(benchmark::RegisterBenchmark("RoundStart/100000/unchanged", BM_RoundStart, false)
               ->Iterations(3));
  cpuTimed(benchmark::RegisterBenchmark("RoundStart/100000/one_added", BM_RoundStart, true)
               ->Iterations(3));
  cpuTimed(benchmark::RegisterBenchmark("RefusedSlide/100000+1", BM_RefusedSlide)->Iterations(5));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qm::bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  const double unchanged = collector.Find("RoundStart/100000/unchanged");
  std::printf(
      "\nms of CPU: first walk %.1f, round start unchanged %.2f, after a change %.1f, "
      "slide among 100,000 refused %.2f\n",
      collector.Find("FirstWalk/100000"), unchanged, collector.Find("RoundStart/100000/one_added"),
      collector.Find("RefusedSlide/100000+1"));
  std::printf("peak MB: empty folder %.1f, 100,000 pictures %.1f\n", emptyMb, fullMb);
  qm::bench::Target("folder_round_start_unchanged_cpu_ms", unchanged, 100);
  qm::bench::Target("folder_round_start_unchanged_vs_before",
                    unchanged < 0 ? -1 : unchanged / kIssueRoundStartMs, 100 / kIssueRoundStartMs);
  const double overEmpty = emptyMb < 0 || fullMb < 0 ? -1 : fullMb - emptyMb;
  qm::bench::Target("folder_memory_over_empty_mb", overEmpty, 15);
  qm::bench::Target("folder_memory_vs_before", overEmpty < 0 ? -1 : overEmpty / kIssueMemoryMb,
                    15 / kIssueMemoryMb);
  benchmark::Shutdown();
  return 0;
}
