// What one save of the late-game farm costs (SaveManager::ForceSave, as on
// every pause).
//
//   save_bench [SAVES]        one line: medians per save of the CPU time
//                             without the fsyncs (force_save_ms, the figure
//                             tools/bench shows), with them, the wall time, the
//                             fsyncs, and the record tree to text and its
//                             checksum alone
//   save_bench --benchmark_…  the same two measures as Google Benchmark runs
//
// The fsyncs are timed by this program's own `fsync`, which the save code
// calls in place of the C library's: the CPU they take is the disk's flush,
// outside the save's budget.
#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "apps/sim/sim_driver.h"
#include "engine/storage/checksum.h"
#include "engine/storage/file_util.h"
#include "engine/storage/save_store.h"
#include "game/save/save_container.h"
#include "game/save/save_manager.h"
#include "render_fixtures.h"

namespace {

std::int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t WallNs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

std::int64_t g_fsyncCpuNs = 0;

}  // namespace

// Every fsync of the process comes here: timed, then made.
extern "C" int fsync(int fd) {
  const std::int64_t start = ThreadCpuNs();
  const int result = static_cast<int>(::syscall(SYS_fsync, fd));
  g_fsyncCpuNs += ThreadCpuNs() - start;
  return result;
}

namespace {

void BM_ForceSaveLateGameFarm(benchmark::State& state) {
  render_fixtures::TempDir dir;
  std::unique_ptr<sim::Sim> game = render_fixtures::StartLateGame(dir.Path(), 540, 960, 2.0);
  SaveManager::ForceSave();
  const auto fsyncs = engine::files::FsyncCount();
  for (auto _ : state) SaveManager::ForceSave();
  state.counters["fsyncs_per_save"] =
      static_cast<double>(engine::files::FsyncCount() - fsyncs) / static_cast<double>(state.iterations());
  game->Quit();
}

// The part of a save that is not the disk's: the record tree to text, and its checksum.
void BM_SaveTextLateGameFarm(benchmark::State& state) {
  render_fixtures::TempDir dir;
  std::unique_ptr<sim::Sim> game = render_fixtures::StartLateGame(dir.Path(), 540, 960, 2.0);
  std::string text;
  for (auto _ : state) {
    text.clear();
    AppendJsonText(*SaveManager::SaveContainer(), text);
    benchmark::DoNotOptimize(engine::Crc32(text));
  }
  game->Quit();
}

BENCHMARK(BM_ForceSaveLateGameFarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveTextLateGameFarm)->Unit(benchmark::kMicrosecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

int Measure(int saves) {
  render_fixtures::TempDir dir;
  std::unique_ptr<sim::Sim> game = render_fixtures::StartLateGame(dir.Path(), 540, 960, 2.0);
  for (int i = 0; i < 5; ++i) SaveManager::ForceSave();  // warm: both files there, buffers grown
  std::vector<double> cpu, cpuAll, wall, text;
  const auto fsyncs = engine::files::FsyncCount();
  for (int i = 0; i < saves; ++i) {
    const std::int64_t fsyncBefore = g_fsyncCpuNs;
    const std::int64_t w0 = WallNs(), c0 = ThreadCpuNs();
    SaveManager::ForceSave();
    const std::int64_t c1 = ThreadCpuNs(), w1 = WallNs();
    cpuAll.push_back(static_cast<double>(c1 - c0) / 1e6);
    cpu.push_back(static_cast<double>(c1 - c0 - (g_fsyncCpuNs - fsyncBefore)) / 1e6);
    wall.push_back(static_cast<double>(w1 - w0) / 1e6);
  }
  const double perSave = static_cast<double>(engine::files::FsyncCount() - fsyncs) / saves;
  std::string t;
  for (int i = 0; i < saves; ++i) {
    const std::int64_t c0 = ThreadCpuNs();
    t.clear();
    AppendJsonText(*SaveManager::SaveContainer(), t);
    benchmark::DoNotOptimize(engine::Crc32(t));
    text.push_back(static_cast<double>(ThreadCpuNs() - c0) / 1e3);
  }
  game->Quit();
  std::printf(
      "force_save_ms=%.3f cpu_with_fsyncs_ms=%.3f wall_ms=%.3f fsyncs_per_save=%.1f save_text_us=%.1f "
      "save_bytes=%zu\n",
      Median(cpu), Median(cpuAll), Median(wall), perSave, Median(text), t.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strncmp(argv[1], "--benchmark", 11) == 0) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  }
  const int saves = argc > 1 ? std::atoi(argv[1]) : 300;
  if (saves <= 0) {
    std::fprintf(stderr, "usage: save_bench [SAVES] | save_bench --benchmark_...\n");
    return 2;
  }
  return Measure(saves);
}
