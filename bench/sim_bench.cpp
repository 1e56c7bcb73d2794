// How fast the game itself steps, without drawing: one fixed frame of the
// shipped farm at its start and of the late-game farm (every site bought and
// working, all sellers and customers out).
#include <benchmark/benchmark.h>

#include <memory>

#include "apps/sim/sim_driver.h"
#include "render_fixtures.h"

namespace {

void StepFrames(benchmark::State& state, bool lateGame) {
  render_fixtures::TempDir dir;
  std::unique_ptr<sim::Sim> game;
  if (lateGame) {
    game = render_fixtures::StartLateGame(dir.Path());
  } else {
    game = std::make_unique<sim::Sim>(render_fixtures::GameOptions(dir.Path()), content::ShippedSetup());
    game->Wait(2.0);
  }
  for (auto _ : state) game->Frames(1);
  // Game seconds stepped per second of wall time.
  state.counters["game_seconds_per_second"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * static_cast<double>(game->Options().dt), benchmark::Counter::kIsRate);
  game->Quit();
}

void BM_SimFrameShippedFarmAtStart(benchmark::State& state) { StepFrames(state, false); }
void BM_SimFrameLateGameFarm(benchmark::State& state) { StepFrames(state, true); }

BENCHMARK(BM_SimFrameShippedFarmAtStart)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimFrameLateGameFarm)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
