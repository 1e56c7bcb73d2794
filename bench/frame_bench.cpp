// The cost of one steady headless frame, for the table of tools/bench:
//   frame_bench late|new [--frames N] [--blocks B] [--hour] [--save-to DIR]
// prints one line of `key=value` pairs: the median time per frame over B
// blocks of N frames, the heap allocations and bytes per frame over all of
// them (counted by the replaced global allocator below), and with --hour the
// wall time of one hour of game time. Under callgrind only the measured
// frames are instrumented, so instructions per frame are the total over the
// frames printed. --save-to DIR measures nothing: it plays the farm into its
// steady run, quits (which saves) and copies the saved game and preferences
// to DIR, for the browser benchmark to load the same farm.
//   valgrind --tool=callgrind --instr-atstart=no frame_bench late --frames 100 --blocks 5
// Every counted allocation passes through frame_bench_counted_allocation, a
// place to break on for the call sites of a frame's allocations:
//   gdb -batch -ex 'break frame_bench_counted_allocation' -ex 'commands' -ex 'bt 12'
//       -ex 'continue' -ex 'end' -ex run --args frame_bench late --frames 20 --blocks 1
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define FRAME_BENCH_START() CALLGRIND_START_INSTRUMENTATION
#define FRAME_BENCH_STOP() CALLGRIND_STOP_INSTRUMENTATION
#else
#define FRAME_BENCH_START() ((void)0)
#define FRAME_BENCH_STOP() ((void)0)
#endif

#include "apps/sim/sim_driver.h"
#include "game/content/game_scene.h"
#include "render_fixtures.h"

// Out of line and visible, so a debugger can break on it.
extern "C" __attribute__((noinline)) void frame_bench_counted_allocation(std::size_t size) {
  asm volatile("" : : "r"(size) : "memory");
}

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};
std::atomic<long long> g_bytes{0};

void* Allocate(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<long long>(size), std::memory_order_relaxed);
    frame_bench_counted_allocation(size);
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<sim::Sim> Start(bool late, const std::string& dir) {
  if (late) return render_fixtures::StartLateGame(dir);
  auto game = std::make_unique<sim::Sim>(render_fixtures::GameOptions(dir), content::ShippedSetup());
  game->Wait(2.0);
  return game;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || (std::strcmp(argv[1], "late") != 0 && std::strcmp(argv[1], "new") != 0)) {
    std::fprintf(stderr, "usage: frame_bench late|new [--frames N] [--blocks B] [--hour] [--save-to DIR]\n");
    return 2;
  }
  const bool late = std::strcmp(argv[1], "late") == 0;
  int frames = 500;
  int blocks = 21;
  bool hour = false;
  std::string saveTo;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--blocks" && i + 1 < argc) {
      blocks = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--hour") {
      hour = true;
    } else if (a == "--save-to" && i + 1 < argc) {
      saveTo = argv[++i];
    } else {
      std::fprintf(stderr, "frame_bench: unknown option %s\n", a.c_str());
      return 2;
    }
  }

  render_fixtures::TempDir dir;
  const auto setupStart = Clock::now();
  std::unique_ptr<sim::Sim> game = Start(late, dir.Path());
  game->Frames(600);  // past the first sales and spawns: the farm's steady run
  if (!saveTo.empty()) {
    game->Quit();
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(saveTo, error);
    for (const char* name : {"save.json", "preferences.json"}) {
      if (std::strcmp(name, "save.json") != 0 && !fs::exists(fs::path(dir.Path()) / name)) continue;
      fs::copy_file(fs::path(dir.Path()) / name, fs::path(saveTo) / name, fs::copy_options::overwrite_existing, error);
      if (error) {
        std::fprintf(stderr, "frame_bench: cannot copy %s to %s: %s\n", name, saveTo.c_str(), error.message().c_str());
        return 1;
      }
    }
    return 0;
  }
  if (hour) {
    const auto t0 = Clock::now();
    game->Wait(3600.0);
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double total = std::chrono::duration<double>(Clock::now() - setupStart).count();
    std::printf("farm=%s hour_s=%.3f hour_with_start_s=%.3f\n", late ? "late" : "new", wall, total);
    game->Quit();
    return 0;
  }

  std::vector<double> perFrameUs;
  long long counted = 0;
  g_allocations = 0;
  g_bytes = 0;
  for (int b = 0; b < blocks; ++b) {
    g_counting = true;
    FRAME_BENCH_START();
    const auto t0 = Clock::now();
    game->Frames(frames);
    const auto t1 = Clock::now();
    FRAME_BENCH_STOP();
    g_counting = false;
    counted += frames;
    perFrameUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / frames);
  }
  std::sort(perFrameUs.begin(), perFrameUs.end());
  std::printf("farm=%s frame_us=%.3f frame_us_min=%.3f allocs_per_frame=%.3f bytes_per_frame=%.1f frames=%lld\n",
              late ? "late" : "new", perFrameUs[perFrameUs.size() / 2], perFrameUs.front(),
              static_cast<double>(g_allocations.load()) / static_cast<double>(counted),
              static_cast<double>(g_bytes.load()) / static_cast<double>(counted), counted);
  game->Quit();
  return 0;
}
