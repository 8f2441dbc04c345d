// Cost of LoadSettings on a large key store: a user.reg of about 42 MB (a registry export with
// tens of thousands of other programs' keys, as a long-used account collects), with the saver's
// key near its end. Two cases: every value present (start-up reads only) and none present (the
// eight defaults written back). A plain read of the same file is the baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/registry.h"
#include "saver/settings/settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kOtherKeys = 36500;
constexpr int kValuesPerKey = 16;

// The export text of many other keys: strings, numbers and wrapped binary lists.
std::string OtherKeys() {
  std::string out;
  out.reserve(44u << 20);
  char line[256];
  for (int k = 0; k < kOtherKeys; ++k) {
    std::snprintf(line, sizeof line, "\n[HKEY_CURRENT_USER\\Software\\Vendor %d\\Program %d]\n",
                  k / 40, k);
    out += line;
    for (int v = 0; v < kValuesPerKey; ++v) {
      switch (v % 3) {
        case 0:
          std::snprintf(line, sizeof line,
                        "\"Setting %d\"=\"C:\\\\Program Files\\\\Vendor %d\\\\%d\"\n", v, k / 40,
                        v * k);
          break;
        case 1:
          std::snprintf(line, sizeof line, "\"Count %d\"=dword:%08x\n", v, v * k);
          break;
        default:
          std::snprintf(line, sizeof line,
                        "\"Blob %d\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,"
                        "12,13,\\\n  14,15,16,17,18,19,1a,1b,1c,1d,1e,1f,20,21,22,23,24,25,26,27\n",
                        v);
      }
      out += line;
    }
  }
  return out;
}

const std::string kSaverKey =
    "\n[HKEY_CURRENT_USER\\Software\\Talvence\\Quillmoor - KQ]\n"
    "\"RandomImagePosition\"=dword:00000000\n"
    "\"StretchImagesToFit\"=dword:00000001\n"
    "\"WaitBetweenFrames\"=dword:00000005\n"
    "\"PlayMusic\"=dword:00000001\n"
    "\"MusicDir\"=\"/home/user/kqmusic\"\n"
    "\"ShowFlag\"=dword:00000001\n"
    "\"TransEffects\"=\"111111111111111111111111111111\"\n"
    "\"ShowPictures\"=\"11111111111111111111\"\n";

class Store {
 public:
  // The store of the current user, in a folder of its own: XDG_CONFIG_HOME points there.
  Store() : dir_(fs::temp_directory_path() / ("qm-bench-store-" + std::to_string(getpid()))) {
    fs::create_directories(dir_ / "quillmoor");
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
    others_ = "Windows Registry Editor Version 5.00\n" + OtherKeys();
  }
  ~Store() { fs::remove_all(dir_); }

  fs::path File() const { return dir_ / "quillmoor" / "user.reg"; }
  std::size_t Size() const { return others_.size() + kSaverKey.size(); }

  void Write(bool withSaverKey) const {
    std::ofstream(File(), std::ios::binary | std::ios::trunc)
        << others_ << (withSaverKey ? kSaverKey : std::string());
  }

 private:
  fs::path dir_;
  std::string others_;
};

const Store& TheStore() {
  static const Store store;
  return store;
}

void BM_ReadTheFile(benchmark::State& state) {
  const Store& store = TheStore();
  store.Write(true);
  for (auto _ : state) {
    std::ifstream in(store.File(), std::ios::binary);
    std::string bytes(store.Size(), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(store.Size()));
  state.counters["MB"] = static_cast<double>(store.Size()) / 1e6;
}

void BM_LoadSettingsAllPresent(benchmark::State& state) {
  const Store& store = TheStore();
  store.Write(true);
  for (auto _ : state) {
    qm::platform::Registry registry;
    qm::saver::SaverSettings s;
    qm::saver::LoadSettings(registry, s);
    benchmark::DoNotOptimize(s);
  }
}

void BM_LoadSettingsWritingTheDefaults(benchmark::State& state) {
  const Store& store = TheStore();
  for (auto _ : state) {
    state.PauseTiming();
    store.Write(false);
    state.ResumeTiming();
    qm::platform::Registry registry;
    qm::saver::SaverSettings s;
    qm::saver::LoadSettings(registry, s);
    benchmark::DoNotOptimize(s);
  }
}

BENCHMARK(BM_ReadTheFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettingsAllPresent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadSettingsWritingTheDefaults)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
