// How long the renderer takes on the CPU for one frame of the shipped farm,
// at the start of a game and fully bought, and how many draw calls it makes.
// Frames go to an offscreen framebuffer; the window only carries the context.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench/render_bench
#include <iostream>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/render/renderer.h"
#include "engine/render/scene_collector.h"
#include "engine/render/window.h"
#include "game/content/game_scene.h"
#include "render_fixtures.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;

struct Farm {
  render_fixtures::TempDir dir;
  std::unique_ptr<sim::Sim> game;
};

std::unique_ptr<Farm> MakeFarm(bool lateGame) {
  auto farm = std::make_unique<Farm>();
  if (lateGame) {
    farm->game = render_fixtures::StartLateGame(farm->dir.Path(), kWidth, kHeight);
  } else {
    farm->game = std::make_unique<sim::Sim>(render_fixtures::GameOptions(farm->dir.Path(), kWidth, kHeight),
                                            content::ShippedSetup());
    farm->game->Wait(3.0);  // the loading cover gone
  }
  return farm;
}

void RenderFarm(benchmark::State& state, bool lateGame) {
  const auto farm = MakeFarm(lateGame);
  engine::render::Renderer renderer(render_fixtures::ShippedLooks());
  engine::render::RenderTarget target(kWidth, kHeight);
  target.Bind();
  std::vector<std::uint8_t> pixel;
  double cpu = 0.0;
  for (auto _ : state) {
    renderer.Render(farm->game->GetEngine().GetScene(), kWidth, kHeight);
    cpu += renderer.LastStats().cpuMilliseconds;
    // Wait for the frame, so frames do not pile up in the driver's queue.
    renderer.ReadPixels(0, 0, 1, 1, pixel);
  }
  engine::render::RenderTarget::BindDefault();
  const auto& stats = renderer.LastStats();
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["instances"] = static_cast<double>(stats.instances);
  state.counters["quads"] = static_cast<double>(stats.quads);
  state.counters["renderer_cpu_ms"] = cpu / static_cast<double>(state.iterations());
}

// The scene walk alone, without any graphics call.
void CollectFarm(benchmark::State& state, bool lateGame) {
  const auto farm = MakeFarm(lateGame);
  engine::render::SceneCollector collector(render_fixtures::ShippedLooks(), render_fixtures::Font());
  engine::render::DrawList list;
  for (auto _ : state) {
    collector.Collect(farm->game->GetEngine().GetScene(), list);
    benchmark::DoNotOptimize(list.vertices.data());
  }
  state.counters["draw_calls"] = list.DrawCalls();
  state.counters["instances"] = static_cast<double>(list.InstanceCount());
}

void BM_RenderShippedFarmAtStart(benchmark::State& state) { RenderFarm(state, false); }
void BM_RenderLateGameFarm(benchmark::State& state) { RenderFarm(state, true); }
void BM_CollectShippedFarmAtStart(benchmark::State& state) { CollectFarm(state, false); }
void BM_CollectLateGameFarm(benchmark::State& state) { CollectFarm(state, true); }

BENCHMARK(BM_RenderShippedFarmAtStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderLateGameFarm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectShippedFarmAtStart)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectLateGameFarm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!engine::render::Window::DisplayAvailable()) {
    std::cout << "render_bench: skipped, no display (run it under xvfb-run -a -s \"-screen 0 1280x1024x24\")\n";
    return 0;
  }
  engine::render::WindowOptions wo;
  wo.width = kWidth;
  wo.height = kHeight;
  wo.visible = false;
  wo.samples = 0;
  engine::render::Window window(wo);  // holds the GL context for the offscreen frames
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
