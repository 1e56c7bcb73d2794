// What one save of the late-game farm costs (SaveManager::ForceSave, as on
// every pause): wall time per save and fsync calls per save.
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/sim/sim_driver.h"
#include "engine/storage/file_util.h"
#include "engine/storage/save_store.h"
#include "game/save/save_manager.h"
#include "render_fixtures.h"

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

// The part of a save that is not the disk's: the record tree to file text.
void BM_SaveTextLateGameFarm(benchmark::State& state) {
  render_fixtures::TempDir dir;
  std::unique_ptr<sim::Sim> game = render_fixtures::StartLateGame(dir.Path(), 540, 960, 2.0);
  for (auto _ : state) {
    const std::string text = engine::SaveStore::Serialize(
        nlohmann::ordered_json{{SaveManager::Key, ToJson(*SaveManager::SaveContainer())}});
    benchmark::DoNotOptimize(text.data());
  }
  game->Quit();
}

BENCHMARK(BM_ForceSaveLateGameFarm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveTextLateGameFarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
