// Sections:
//   usage and window helpers
//   options
//   the window's loop

#include "apps/desktop/desktop_app.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "engine/app/application.h"
#include "engine/app/clipboard.h"
#include "engine/audio/openal_output.h"
#include "engine/audio/sounds.h"
#include "engine/app/engine.h"
#include "engine/app/screen.h"
#include "engine/input/touch_source.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/content/game_scene.h"
#include "game/content/looks.h"

namespace desktop {

namespace {

// --- usage and window helpers --------------------------------------------------------------------

const char* kUsage =
    "usage: fieldline [--data-dir DIR] [--seed N] [--clock YYYY-MM-DDTHH:MM:SS] [--screen WxH]\n"
    "                 [--skip-onboarding] [--script FILE] [--screenshot FILE.png --after SECONDS] [--stats]\n"
    "                 [--gles] [--samples N]\n"
    "Plays Fieldline in a window; the left mouse button is one finger.\n";

using Clock = std::chrono::steady_clock;

// The window's clipboard: GLFW answers at once.
class WindowClipboard : public engine::Clipboard {
 public:
  explicit WindowClipboard(engine::render::Window& window) : window_(window) {}
  void SetText(const std::string& text) override { window_.SetClipboardText(text); }
  void RequestText() override { requested_ = true; }
  std::optional<std::string> TakeText() override {
    if (!requested_) return std::nullopt;
    requested_ = false;
    return window_.ClipboardText();
  }

 private:
  engine::render::Window& window_;
  bool requested_ = false;
};

// Ctrl+C or a polite kill closes the game as the window's close button does.
volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnStopSignal(int) { g_stop = 1; }

// Sleeps to hold the frame rate the game asked for when vertical sync is off.
class FramePacer {
 public:
  void Wait(int targetFps) {
    const int fps = targetFps > 0 ? targetFps : 60;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto now = Clock::now();
    if (next_ < now - period) next_ = now;  // fell behind (or first frame): start over
    next_ += period;
    if (next_ > now) std::this_thread::sleep_until(next_);
  }
  void Reset() { next_ = Clock::time_point{}; }

 private:
  Clock::time_point next_{};
};

// Seconds since the process started, as the kernel counts it (its start
// time in clock ticks since boot), so the loading of the program and its
// libraries is counted too; from the first call when that is not known.
double SecondsSinceProcessStart() {
  static const Clock::time_point firstCall = Clock::now();
  timespec boot{};
  const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
  std::ifstream stat("/proc/self/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The fields after the command's name (which may hold spaces) are
  // separated by single spaces; the start time is the 22nd field.
  const auto close = text.rfind(')');
  if (close != std::string::npos && ticksPerSecond > 0 && ::clock_gettime(CLOCK_BOOTTIME, &boot) == 0) {
    std::istringstream fields(text.substr(close + 1));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
      if (i == 22) {
        const double started = std::strtod(field.c_str(), nullptr) / static_cast<double>(ticksPerSecond);
        return static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9 - started;
      }
    }
  }
  return std::chrono::duration<double>(Clock::now() - firstCall).count();
}

// The first frame presented: "first_frame_s=S cpu_s=C", seconds since the
// process started and the CPU time all its threads have used by then (the
// steadier figure on a busy machine).
void ReportFirstFrame(std::ostream& out) {
  timespec cpu{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
  char line[64];
  std::snprintf(line, sizeof line, "first_frame_s=%.3f cpu_s=%.3f", SecondsSinceProcessStart(),
                static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9);
  out << line << std::endl;
}

}  // namespace

// --- options -------------------------------------------------------------------------------------

int ParseOptions(int argc, char** argv, DesktopOptions& o, std::ostream& out, std::ostream& err) {
  bool afterGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "--help" || a == "-h") {
      out << kUsage;
      return 0;
    } else if (a == "--data-dir") {
      const char* v = next();
      if (!v || !*v) return err << "fieldline: --data-dir needs a folder\n", 2;
      o.game.dataDir = v;
    } else if (a == "--seed") {
      const char* v = next();
      if (!v || !*v) return err << "fieldline: --seed needs a number\n", 2;
      if (!sim::ParseSeed(v, o.game.seed)) return err << "fieldline: bad seed '" << v << "'\n", 2;
    } else if (a == "--clock") {
      const char* v = next();
      auto date = v ? sim::ParseDateTime(v) : std::nullopt;
      if (!date) return err << "fieldline: --clock takes YYYY-MM-DDTHH:MM:SS\n", 2;
      o.game.clock = date;
    } else if (a == "--screen") {
      if (!sim::ParseScreenSize(next(), o.windowWidth, o.windowHeight)) return err << "fieldline: --screen takes WIDTHxHEIGHT\n", 2;
    } else if (a == "--skip-onboarding") {
      o.game.skipOnboarding = true;
    } else if (a == "--script") {
      const char* v = next();
      if (!v || !*v) return err << "fieldline: --script needs a file\n", 2;
      o.script = v;
    } else if (a == "--screenshot") {
      const char* v = next();
      if (!v || !*v) return err << "fieldline: --screenshot needs a file\n", 2;
      o.screenshot = v;
    } else if (a == "--after") {
      const char* v = next();
      char* end = nullptr;
      o.after = v ? std::strtod(v, &end) : -1.0;
      if (!v || !*v || *end || !std::isfinite(o.after) || o.after < 0) return err << "fieldline: --after takes seconds\n", 2;
      afterGiven = true;
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--gles") {
      o.gles = true;
    } else if (a == "--samples") {
      const char* v = next();
      char* end = nullptr;
      const long n = v ? std::strtol(v, &end, 10) : -1;
      if (!v || !*v || *end || n < 0 || n > 16) return err << "fieldline: --samples takes 0 to 16\n", 2;
      o.samples = static_cast<int>(n);
    } else {
      return err << "fieldline: unknown option '" << a << "'\n" << kUsage, 2;
    }
  }
  if (afterGiven && o.screenshot.empty()) return err << "fieldline: --after goes with --screenshot\n", 2;
  return -1;
}

// --- the window's loop ---------------------------------------------------------------------------

int Run(const DesktopOptions& options, std::ostream& out, std::ostream& err) {
  using engine::render::Window;
  using engine::render::WindowEvent;
  if (!Window::DisplayAvailable()) {
    err << "fieldline: no display to open a window on (DISPLAY is not set); fieldline-sim plays headless\n";
    return 1;
  }
  const bool screenshot = !options.screenshot.empty();
  try {
    engine::render::WindowOptions wo;
    wo.width = options.windowWidth;
    wo.height = options.windowHeight;
    wo.gles = options.gles;
    wo.samples = options.samples;
    Window window(wo);

    sim::SimOptions so = options.game;
    so.requestSaves = true;
    so.screenWidth = window.FramebufferWidth();
    so.screenHeight = window.FramebufferHeight();
    // The game, made afresh when an import replaces the saved game.
    auto makeGame = [&] {
      auto game = std::make_unique<sim::Sim>(so, content::ShippedSetup());
      game->GetEngine().ScreenData().pixelsPerPoint = window.ContentScale();
      game->GetEngine().SetClipboard(std::make_unique<WindowClipboard>(window));
      return game;
    };
    std::unique_ptr<sim::Sim> game = makeGame();
    // Sound when there is a device; a machine without one plays silently.
    // The device is opened (and the effects made) beside the start; the
    // game plays silently until it is there, from the first frame or so.
    std::future<std::unique_ptr<engine::audio::OpenAlOutput>> audioOpening =
        std::async(std::launch::async, [] { return engine::audio::OpenAlOutput::Open(); });
    std::unique_ptr<engine::audio::OpenAlOutput> audio;
    struct OutputGuard {
      ~OutputGuard() { engine::audio::Sounds::SetOutput(nullptr); }
    } outputGuard;
    auto takeAudio = [&] {
      if (!audioOpening.valid()) return;
      audio = audioOpening.get();
      engine::audio::Sounds::SetOutput(audio.get());
    };
    const engine::LookCatalog looks = content::LoadShippedLooks();
    engine::render::Renderer renderer(looks);

    if (!options.script.empty()) {
      std::ifstream file(options.script);
      if (!file) return err << "fieldline: cannot read " << options.script << "\n", 2;
      const int status = game->RunScript(file, out, err, /*quitAtEnd=*/false);
      if (status != 0) return status;
    }

    auto render = [&] {
      const int w = window.FramebufferWidth(), h = window.FramebufferHeight();
      if (w > 0 && h > 0) renderer.Render(game->GetEngine().GetScene(), w, h);
    };

    if (screenshot) {
      // Game time at the fixed frame step, as fast as it runs; then one frame drawn and read back.
      game->Wait(options.after);
      window.PollEvents();
      (void)window.TakeEvents();
      // The first frame is presented as in play (and reported), then drawn
      // again, unchanged, to be read back: the back buffer is undefined
      // after a swap.
      render();
      window.SwapBuffers();
      if (options.stats) ReportFirstFrame(out);
      takeAudio();
      render();
      const int w = window.FramebufferWidth(), h = window.FramebufferHeight();
      std::vector<std::uint8_t> pixels;
      const bool read = renderer.ReadPixels(0, 0, w, h, pixels);
      game->Quit();
      if (!read || !engine::render::WritePng(options.screenshot, w, h, pixels)) {
        err << "fieldline: cannot write the screenshot " << options.screenshot << "\n";
        return 1;
      }
      return 0;
    }

    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    FramePacer pacer;
    int swapInterval = -1;
    bool background = false;
    auto last = Clock::now();
    auto statsStart = last;
    double statsMs = 0.0;
    int statsFrames = 0;
    bool firstFrameShown = false;
    while (!window.ShouldClose() && !game->GetEngine().AppState().quitRequested && !g_stop) {
      if (game->GetEngine().AppState().reloadRequested) {
        // An imported farm: the old game quits (saving the imported one) and a new one starts on it.
        game->Quit();
        game = makeGame();
        background = false;
      }
      engine::Engine& engine = game->GetEngine();
      window.PollEvents();
      for (const WindowEvent& e : window.TakeEvents()) {
        switch (e.kind) {
          case WindowEvent::Kind::PointerDown:
            if (!background) engine.Touch().Feed(engine::TouchEventKind::Down, e.position);
            break;
          case WindowEvent::Kind::PointerMove:
            if (!background) engine.Touch().Feed(engine::TouchEventKind::Move, e.position);
            break;
          case WindowEvent::Kind::PointerUp:
            if (!background) engine.Touch().Feed(engine::TouchEventKind::Up, e.position);
            break;
          case WindowEvent::Kind::Background:
            if (e.background != background) {
              background = e.background;
              if (background) {
                engine.Touch().Reset();
                game->Pause();
              } else {
                game->Resume();
              }
            }
            break;
          case WindowEvent::Kind::Resized:
            break;
        }
      }
      // The screen the game lays out on is the framebuffer; a minimised window has none.
      if (window.FramebufferWidth() > 0 && window.FramebufferHeight() > 0) {
        engine::Screen::SetSize(window.FramebufferWidth(), window.FramebufferHeight());
        engine::Screen::SetPixelsPerPoint(window.ContentScale());
      }

      const auto now = Clock::now();
      // A long stall (a dragged window, a debugger) is not game time.
      const float dt = static_cast<float>(std::min(std::chrono::duration<double>(now - last).count(), 0.1));
      last = now;
      if (background) {
        // In the background the game does not run; the window still redraws now and then.
        render();
        window.SwapBuffers();
        window.WaitEvents(0.25);
        last = Clock::now();
        pacer.Reset();
        continue;
      }
      game->Frame(dt);
      render();
      window.SwapBuffers();
      if (!firstFrameShown) {
        firstFrameShown = true;
        if (options.stats) ReportFirstFrame(out);
        takeAudio();
      }

      const int vsync = engine::Application::VSyncCount();
      if (vsync != swapInterval) {
        swapInterval = vsync;
        window.SetSwapInterval(std::max(vsync, 0));
      }
      if (vsync <= 0) pacer.Wait(engine::Application::TargetFrameRate());

      if (options.stats) {
        statsMs += renderer.LastStats().cpuMilliseconds;
        ++statsFrames;
        if (Clock::now() - statsStart >= std::chrono::seconds(1)) {
          char line[96];
          std::snprintf(line, sizeof line, "frame %.2f ms, draw calls %d, %d fps", statsMs / std::max(statsFrames, 1),
                        renderer.LastStats().drawCalls, statsFrames);
          out << line << std::endl;
          statsStart = Clock::now();
          statsMs = 0.0;
          statsFrames = 0;
        }
      }
    }
    game->Quit();
    return 0;
  } catch (const std::exception& e) {
    err << "fieldline: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace desktop
