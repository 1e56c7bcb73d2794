// The browser build: the shipped game in a WebGL2 canvas. The first finger on
// the canvas (or the mouse) is the game's one finger; a hidden page sends the
// game to the background, which saves; the saved-game folder lives in
// IndexedDB (mounted by web_glue.js) and is copied there after every save.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "apps/sim/sim_driver.h"
#include "game/save/save_manager.h"
#include "apps/sim/sim_targets.h"
#include "engine/app/application.h"
#include "engine/app/engine.h"
#include "engine/app/screen.h"
#include "engine/camera/camera.h"
#include "engine/input/touch_source.h"
#include "engine/render/renderer.h"
#include "game/content/game_scene.h"
#include "game/content/looks.h"

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataDir = "/fieldline";
// The files whose change means the game has saved.
constexpr std::array<const char*, 3> kSavedFiles = {"/fieldline/save.json", "/fieldline/save.json.bak",
                                                    "/fieldline/preferences.json"};

// What a saved file looked like at the last look: a save writes a temporary
// file and renames it over the old one, so the inode changes with every save.
struct FileStamp {
  bool exists = false;
  ino_t inode = 0;
  off_t size = 0;
  time_t mtime = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp Stamp(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0) return {};
  return {true, st.st_ino, st.st_size, st.st_mtime};
}

class WebGame {
 public:
  WebGame() {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.antialias = EM_TRUE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    context_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (context_ <= 0) throw std::runtime_error("this browser offers no WebGL2");
    emscripten_webgl_make_context_current(context_);
    UpdateCanvasSize();

    sim::SimOptions so;
    so.dataDir = kDataDir;
    so.seed = static_cast<std::uint64_t>(std::time(nullptr));
    so.screenWidth = width_;
    so.screenHeight = height_;
    game_ = std::make_unique<sim::Sim>(so, content::ShippedSetup());
    looks_ = std::make_unique<engine::LookCatalog>(content::LoadShippedLooks());
    renderer_ = std::make_unique<engine::render::Renderer>(*looks_);
    for (std::size_t i = 0; i < kSavedFiles.size(); ++i) stamps_[i] = Stamp(kSavedFiles[i]);

    emscripten_set_touchstart_callback(kCanvas, this, EM_TRUE, &WebGame::OnTouch);
    emscripten_set_touchmove_callback(kCanvas, this, EM_TRUE, &WebGame::OnTouch);
    emscripten_set_touchend_callback(kCanvas, this, EM_TRUE, &WebGame::OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, this, EM_TRUE, &WebGame::OnTouch);
    emscripten_set_mousedown_callback(kCanvas, this, EM_TRUE, &WebGame::OnMouse);
    // Moves and releases are followed outside the canvas too, as a held finger would be.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebGame::OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, &WebGame::OnMouse);
    last_ = emscripten_get_now();
  }

  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  void Tick() {
    const double now = emscripten_get_now();
    // A long stall (a busy tab, a debugger) is not game time.
    const float dt = static_cast<float>(std::clamp((now - last_) / 1000.0, 0.0, 0.1));
    last_ = now;
    if (background_) return;
    UpdateCanvasSize();
    engine::Screen::SetSize(width_, height_);
    engine::Engine& engine = game_->GetEngine();
    engine.Frame(dt);
    // A phone may kill a tab without a word: ask for a save now and then (the
    // save manager writes at most one a minute), so little is ever lost.
    SaveManager::RequestSave();
    renderer_->Render(engine.GetScene(), width_, height_);
    ApplyFrameRate();
    if (++framesSinceCheck_ >= kSaveCheckFrames) {
      framesSinceCheck_ = 0;
      SyncIfSaved();
    }
  }

  void Hide() {
    if (background_) return;
    background_ = true;
    ReleaseFinger();
    game_->GetEngine().Touch().Reset();
    game_->Pause();  // saves
    SyncIfSaved(/*force=*/true);
  }

  void Show() {
    if (!background_) return;
    background_ = false;
    last_ = emscripten_get_now();
    game_->Resume();
  }

  std::string StateJson() const { return game_->State().dump(); }

  // Where a tap target is on the page, in CSS pixels from the canvas's top-left.
  std::string TargetPoint(const std::string& name) const {
    std::istringstream in(name);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    std::string error;
    const auto target = sim::ResolveTarget(words, error);
    nlohmann::json out;
    if (!target) {
      out["error"] = error;
      return out.dump();
    }
    engine::Vec2 px = target->screen;
    if (!target->onScreen) {
      const engine::Camera* camera = engine::Camera::Main();
      if (!camera) return R"({"error":"no camera"})";
      const engine::Vec3 p = camera->WorldToScreenPoint(target->world);
      px = {p.x, p.y};
    }
    const double scale = CssScale();
    out["x"] = px.x / scale;
    out["y"] = (height_ - px.y) / scale;
    out["visible"] = px.x >= 0 && px.y >= 0 && px.x <= width_ && px.y <= height_;
    return out.dump();
  }

 private:
  static constexpr int kSaveCheckFrames = 15;

  // The canvas's drawing buffer follows its CSS size times the device pixel ratio.
  void UpdateCanvasSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
    if (w != width_ || h != height_) {
      emscripten_set_canvas_element_size(kCanvas, w, h);
      width_ = w;
      height_ = h;
      cssWidth_ = cssW > 0 ? cssW : w;
    }
  }

  double CssScale() const { return cssWidth_ > 0 ? width_ / cssWidth_ : 1.0; }

  // CSS pixels from the canvas's top-left to screen pixels from its bottom-left.
  engine::Vec2 ToScreen(double cssX, double cssY) const {
    const double scale = CssScale();
    return {static_cast<float>(cssX * scale), static_cast<float>(height_ - cssY * scale)};
  }

  void ApplyFrameRate() {
    const int fps = engine::Application::TargetFrameRate();
    if (fps == appliedFps_) return;
    appliedFps_ = fps;
    // Sixty and above (or no wish) is every display frame; a lower rate is paced by timer.
    if (fps <= 0 || fps >= 60) {
      emscripten_set_main_loop_timing(EM_TIMING_RAF, 1);
    } else {
      emscripten_set_main_loop_timing(EM_TIMING_SETTIMEOUT, std::max(1, 1000 / fps));
    }
  }

  // Copies the saved-game folder to IndexedDB when a save file changed.
  void SyncIfSaved(bool force = false) {
    bool changed = force;
    for (std::size_t i = 0; i < kSavedFiles.size(); ++i) {
      const FileStamp s = Stamp(kSavedFiles[i]);
      if (!(s == stamps_[i])) changed = true;
      stamps_[i] = s;
    }
    if (changed) EM_ASM({ Module['fieldlineSync'](); });
  }

  void ReleaseFinger() {
    if (finger_ == Finger::None) return;
    game_->GetEngine().Touch().Feed(engine::TouchEventKind::Cancel, lastPoint_);
    finger_ = Finger::None;
  }

  void Feed(engine::TouchEventKind kind, engine::Vec2 point) {
    lastPoint_ = point;
    game_->GetEngine().Touch().Feed(kind, point);
  }

  static EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto& self = *static_cast<WebGame*>(user);
    if (self.background_) return EM_TRUE;
    for (int i = 0; i < e->numTouches; ++i) {
      const EmscriptenTouchPoint& t = e->touches[i];
      if (!t.isChanged) continue;
      const engine::Vec2 p = self.ToScreen(t.targetX, t.targetY);
      if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
        if (self.finger_ != Finger::None) continue;  // one finger: the first one down
        self.finger_ = Finger::Touch;
        self.touchId_ = t.identifier;
        self.Feed(engine::TouchEventKind::Down, p);
      } else if (self.finger_ == Finger::Touch && t.identifier == self.touchId_) {
        if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
          self.Feed(engine::TouchEventKind::Move, p);
        } else {
          self.Feed(type == EMSCRIPTEN_EVENT_TOUCHEND ? engine::TouchEventKind::Up : engine::TouchEventKind::Cancel, p);
          self.finger_ = Finger::None;
        }
      }
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
  }

  static EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto& self = *static_cast<WebGame*>(user);
    if (self.background_) return EM_FALSE;
    const engine::Vec2 p = self.ToScreen(e->targetX, e->targetY);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button != 0 || self.finger_ != Finger::None) return EM_FALSE;
      self.finger_ = Finger::Mouse;
      self.Feed(engine::TouchEventKind::Down, p);
      return EM_TRUE;
    }
    if (self.finger_ != Finger::Mouse) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
      self.Feed(engine::TouchEventKind::Move, p);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) {
      self.Feed(engine::TouchEventKind::Up, p);
      self.finger_ = Finger::None;
    }
    return EM_FALSE;
  }

  enum class Finger { None, Touch, Mouse };

  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  std::unique_ptr<sim::Sim> game_;
  std::unique_ptr<engine::LookCatalog> looks_;
  std::unique_ptr<engine::render::Renderer> renderer_;
  int width_ = 0;
  int height_ = 0;
  double cssWidth_ = 0.0;
  double last_ = 0.0;
  bool background_ = false;
  int appliedFps_ = -1;
  int framesSinceCheck_ = 0;
  std::array<FileStamp, kSavedFiles.size()> stamps_{};
  Finger finger_ = Finger::None;
  int touchId_ = -1;
  engine::Vec2 lastPoint_{0.0f};
};

// The game lives as long as the page: the main loop and the page's event
// handlers reach it until the page goes away, so it is never destroyed.
WebGame* g_game = nullptr;

void Tick() {
  if (g_game) g_game->Tick();
}

// Keeps the last string handed to the page alive until the next call.
const char* Hand(std::string text) {
  static std::string held;
  held = std::move(text);
  return held.c_str();
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void fieldline_start() {
  if (g_game) return;
  try {
    static WebGame game;
    g_game = &game;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fieldline: %s\n", e.what());
    EM_ASM({ Module['onAbort'] && Module['onAbort'](UTF8ToString($0)); }, e.what());
    return;
  }
  emscripten_set_main_loop(&Tick, 0, 0);
}

EMSCRIPTEN_KEEPALIVE const char* fieldline_state_json() { return Hand(g_game ? g_game->StateJson() : "null"); }

EMSCRIPTEN_KEEPALIVE const char* fieldline_target_point(const char* name) {
  if (!g_game) return R"({"error":"the game has not started"})";
  return Hand(g_game->TargetPoint(name ? name : ""));
}

EMSCRIPTEN_KEEPALIVE void fieldline_page_hidden() {
  if (g_game) g_game->Hide();
}

EMSCRIPTEN_KEEPALIVE void fieldline_page_shown() {
  if (g_game) g_game->Show();
}

}  // extern "C"

int main() {
  // Loads the saved-game folder from IndexedDB; fieldline_start runs once it is there.
  EM_ASM({ Module['fieldlineMountAndStart'](); });
  return 0;
}
