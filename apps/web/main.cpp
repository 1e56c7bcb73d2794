// The browser build: the shipped game in a WebGL2 canvas. The first finger on
// the canvas (or the mouse) is the game's one finger; a hidden page or a lost
// GL context sends the game to the background, which saves. Every file of the
// data folder is mirrored, as it is written, into the page's localStorage
// (synchronous: durable when the write returns); web_glue.js puts those files
// back into the in-memory folder before the game starts.
//
// Sections:
//   the page's clipboard and storage
//   the game in the page
//   the page's entry points
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/sim/sim_driver.h"
#include "game/save/save_manager.h"
#include "apps/sim/sim_targets.h"
#include "apps/web/frame_pacer.h"
#include "apps/web/page_audio.h"
#include "engine/app/application.h"
#include "engine/app/clipboard.h"
#include "engine/audio/sounds.h"
#include "engine/app/engine.h"
#include "engine/app/screen.h"
#include "engine/camera/camera.h"
#include "engine/input/touch_source.h"
#include "engine/render/renderer.h"
#include "engine/storage/file_util.h"
#include "game/content/game_scene.h"
#include "game/content/looks.h"

// --- the page's clipboard and storage ------------------------------------------------------------

// The page's clipboard: writing is fire-and-forget; reading asks the
// browser, which answers later through fieldline_paste. The text goes over
// in the heap (the page allocates it, the game frees it), never on the
// stack: whatever size the clipboard holds, it cannot run over the stack.
EM_JS(void, FieldlineCopyText, (const char* text), {
  if (navigator.clipboard) navigator.clipboard.writeText(UTF8ToString(text)).catch(function () {});
});
EM_JS(void, FieldlineAskPaste, (), {
  var give = function (t) { Module['_fieldline_paste'](allocateUTF8(String(t))); };
  if (navigator.clipboard && navigator.clipboard.readText) {
    navigator.clipboard.readText().then(give, function () { give(""); });
  } else {
    give("");
  }
});

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataDir = "/fieldline";

// The page's localStorage, one key per file. Text is stored a byte per
// character, so any file round-trips. 1 when done; otherwise why not: 0 the
// storage is full, -1 it is switched off or blocked, -2 another tab owns the
// farm now (web_glue.js), so nothing of this tab may reach its files.
EM_JS(int, fieldline_store_write, (const char* key, const char* data, int size), {
  if (!Module['fieldlineOwnsFarm']()) return -2;
  try {
    var bytes = HEAPU8.subarray(data, data + size);
    var parts = [];
    for (var i = 0; i < bytes.length; i += 8192) parts.push(String.fromCharCode.apply(null, bytes.subarray(i, i + 8192)));
    localStorage.setItem(UTF8ToString(key), parts.join(""));
    return 1;
  } catch (e) {
    return (e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' || e.code === 22)) ? 0 : -1;
  }
});

EM_JS(int, fieldline_store_rename, (const char* from, const char* to), {
  if (!Module['fieldlineOwnsFarm']()) return -2;
  try {
    var value = localStorage.getItem(UTF8ToString(from));
    if (value === null) {
      localStorage.removeItem(UTF8ToString(to));
      return 1;
    }
    localStorage.setItem(UTF8ToString(to), value);
    localStorage.removeItem(UTF8ToString(from));
    return 1;
  } catch (e) {
    return (e && (e.name === 'QuotaExceededError' || e.name === 'NS_ERROR_DOM_QUOTA_REACHED' || e.code === 22)) ? 0 : -1;
  }
});

EM_JS(void, fieldline_store_remove, (const char* key), {
  if (!Module['fieldlineOwnsFarm']()) return;
  try {
    localStorage.removeItem(UTF8ToString(key));
  } catch (e) {
  }
});

// Mirrors the data folder's files into localStorage under "fieldline:NAME".
// A refused write fails the save (the store logs it once and the game shows
// why), and the copy already there stays the last good one.
class LocalStorageMirror : public engine::files::Mirror {
 public:
  bool Write(const std::string& path, std::string_view contents) override {
    const auto key = Key(path);
    if (!key) return true;
    return Done(fieldline_store_write(key->c_str(), contents.data(), static_cast<int>(contents.size())));
  }
  bool Rename(const std::string& from, const std::string& to) override {
    const auto a = Key(from), b = Key(to);
    if (!a && !b) return true;
    if (!a || !b) return false;  // in and out of the data folder: not something the game does
    return Done(fieldline_store_rename(a->c_str(), b->c_str()));
  }
  void Remove(const std::string& path) override {
    if (const auto key = Key(path)) fieldline_store_remove(key->c_str());
  }
  int RefusalError() const override { return refusal_; }

 private:
  bool Done(int result) {
    if (result == 1) return true;
    refusal_ = result == 0 ? ENOSPC : result == -2 ? EBUSY : EACCES;
    return false;
  }
  int refusal_ = ENOSPC;

  static std::optional<std::string> Key(const std::string& path) {
    const std::string dir = std::string(kDataDir) + "/";
    if (path.rfind(dir, 0) != 0 || path.size() == dir.size()) return std::nullopt;
    return "fieldline:" + path.substr(dir.size());
  }
};

class PageClipboard : public engine::Clipboard {
 public:
  void SetText(const std::string& text) override { FieldlineCopyText(text.c_str()); }
  void RequestText() override { FieldlineAskPaste(); }
  std::optional<std::string> TakeText() override {
    std::optional<std::string> text = std::move(pasted_);
    pasted_.reset();
    return text;
  }
  void Pasted(std::string text) { pasted_ = std::move(text); }

 private:
  std::optional<std::string> pasted_;
};
PageClipboard* g_clipboard = nullptr;  // the running game's, while it runs

// --- the game in the page ------------------------------------------------------------------------

// The canvas's place on the page, in CSS pixels of the viewport (left, top,
// width, height), however the page lays it out: centred, scrolled, scaled by
// CSS or beside other content.
EM_JS(void, fieldline_canvas_rect, (double* out), {
  var r = Module['canvas'].getBoundingClientRect();
  HEAPF64[out >> 3] = r.left;
  HEAPF64[(out >> 3) + 1] = r.top;
  HEAPF64[(out >> 3) + 2] = r.width;
  HEAPF64[(out >> 3) + 3] = r.height;
});

struct CanvasRect {
  double left = 0, top = 0, width = 0, height = 0;
};

CanvasRect CanvasOnPage() {
  double r[4] = {0, 0, 0, 0};
  fieldline_canvas_rect(r);
  return {r[0], r[1], r[2], r[3]};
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
    so.requestSaves = true;
    game_ = std::make_unique<sim::Sim>(so, content::ShippedSetup());
    looks_ = std::make_unique<engine::LookCatalog>(content::LoadShippedLooks());
    renderer_ = std::make_unique<engine::render::Renderer>(*looks_);
    emscripten_set_webglcontextlost_callback(kCanvas, this, EM_TRUE, &WebGame::OnContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, this, EM_TRUE, &WebGame::OnContextRestored);
    // Sound through the page's audio, which the browser starts at the first touch (web_glue.js).
    audio_ = web::PageAudioOutput::Open();
    engine::audio::Sounds::SetOutput(audio_.get());
    auto clipboard = std::make_unique<PageClipboard>();
    g_clipboard = clipboard.get();
    game_->GetEngine().SetClipboard(std::move(clipboard));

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
    engine::Screen::SetPixelsPerPoint(static_cast<float>(emscripten_get_device_pixel_ratio()));
    // A phone may kill a tab without a word: the frame asks for the minute
    // save, and a purchase is saved at the end of its frame.
    game_->Frame(dt);
    engine::Engine& engine = game_->GetEngine();
    if (engine.AppState().reloadRequested) {
      // An imported farm: it is saved already; start the page again on it.
      engine.AppState().reloadRequested = false;
      Hide();
      EM_ASM({ setTimeout(function () { location.reload(); }, 300); });
      return;
    }
    renderer_->Render(engine.GetScene(), width_, height_);
    ApplyFrameRate();
  }

  void Hide() {
    if (stopped_) return;
    hidden_ = true;
    UpdateBackground();
  }

  void Show() {
    if (stopped_) return;
    hidden_ = false;
    UpdateBackground();
  }

  // Another tab owns the farm now: no more frames and no more saves (the
  // page storage refuses this tab's writes too); the page reloads.
  void Stop() {
    stopped_ = true;
    background_ = true;
    ReleaseFinger();
  }

  // Whether the display frame at `time` (ms) runs a frame of the game.
  bool FrameDue(double time) { return pacer_.ShouldRun(time); }

  std::string StateJson() const { return game_->State().dump(); }

  // Where a tap target is on the page, in CSS pixels from the canvas's top-left
  // as the page shows it (after any CSS scaling).
  std::string TargetPoint(const std::string& name) const {
    std::vector<std::string> words;
    for (std::size_t i = 0; i < name.size();) {
      const std::size_t start = name.find_first_not_of(' ', i);
      if (start == std::string::npos) break;
      const std::size_t end = std::min(name.find(' ', start), name.size());
      words.push_back(name.substr(start, end - start));
      i = end;
    }
    std::string error;
    const auto target = sim::ResolveTarget(words, error);
    nlohmann::ordered_json out;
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
    const CanvasRect rect = CanvasOnPage();
    const double sx = rect.width > 0 ? rect.width / width_ : 1.0;
    const double sy = rect.height > 0 ? rect.height / height_ : 1.0;
    out["x"] = px.x * sx;
    out["y"] = (height_ - px.y) * sy;
    out["visible"] = px.x >= 0 && px.y >= 0 && px.x <= width_ && px.y <= height_;
    out["interface"] = target->onScreen;  // on the screen interface: sliding the view does not move it
    return out.dump();
  }

 private:
  // The game runs while the page is shown and has its GL context; otherwise
  // it is in the background (and saved), as a phone's app would be.
  void UpdateBackground() {
    if (stopped_) return;
    const bool background = hidden_ || contextLost_;
    if (background == background_) return;
    background_ = background;
    if (background_) {
      ReleaseFinger();
      game_->GetEngine().Touch().Reset();
      game_->Pause();  // saves
    } else {
      last_ = emscripten_get_now();
      game_->Resume();
    }
  }

  static EM_BOOL OnContextLost(int, const void*, void* user) {
    auto& self = *static_cast<WebGame*>(user);
    self.contextLost_ = true;
    self.UpdateBackground();
    return EM_TRUE;  // prevents the default: the browser may give the context back
  }

  static EM_BOOL OnContextRestored(int, const void*, void* user) {
    auto& self = *static_cast<WebGame*>(user);
    emscripten_webgl_make_context_current(self.context_);
    try {
      self.renderer_->RecreateGlObjects();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "fieldline: the restored GL context cannot be used: %s\n", e.what());
      return EM_TRUE;  // stays in the background; the saved game is safe
    }
    self.contextLost_ = false;
    self.UpdateBackground();
    return EM_TRUE;
  }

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
    }
  }

  // A point of the page (CSS pixels of the viewport, as every mouse and touch
  // event gives it) to the game's screen pixels, from the canvas's bottom-left.
  // One frame for the press, the moves and the release, wherever each is read.
  engine::Vec2 ToScreen(double clientX, double clientY) const {
    const CanvasRect rect = CanvasOnPage();
    const double sx = rect.width > 0 ? width_ / rect.width : 1.0;
    const double sy = rect.height > 0 ? height_ / rect.height : 1.0;
    return {static_cast<float>((clientX - rect.left) * sx), static_cast<float>(height_ - (clientY - rect.top) * sy)};
  }

  // Sixty and above (or no wish) is every display frame; a lower rate skips
  // the display frames that come too early.
  void ApplyFrameRate() { pacer_.SetTargetFrameRate(engine::Application::TargetFrameRate()); }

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
      const engine::Vec2 p = self.ToScreen(t.clientX, t.clientY);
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
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
      if (e->button != 0 || self.finger_ != Finger::None) return EM_FALSE;
      self.finger_ = Finger::Mouse;
      self.Feed(engine::TouchEventKind::Down, self.ToScreen(e->clientX, e->clientY));
      return EM_TRUE;
    }
    if (self.finger_ != Finger::Mouse) return EM_FALSE;
    const engine::Vec2 p = self.ToScreen(e->clientX, e->clientY);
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
  std::unique_ptr<web::PageAudioOutput> audio_;
  int width_ = 0;
  int height_ = 0;
  double last_ = 0.0;
  bool background_ = false;
  bool stopped_ = false;
  bool hidden_ = false;
  bool contextLost_ = false;
  fieldline_web::FramePacer pacer_;
  Finger finger_ = Finger::None;
  int touchId_ = -1;
  engine::Vec2 lastPoint_{0.0f};
};

// --- the page's entry points ---------------------------------------------------------------------

// How long the main thread spent in each of the last frames (game and
// drawing, milliseconds), for the browser benchmark: a ring the page reads
// straight from memory, so that timing a frame costs no call into the page.
struct FrameTimes {
  static constexpr std::size_t kSize = 2048;
  double count = 0.0;  // frames timed so far (a double: the page reads it as one)
  double ms[kSize] = {};
};
FrameTimes g_frameTimes;

// The game lives as long as the page: the display frames and the page's event
// handlers reach it until the page goes away, so it is never destroyed.
WebGame* g_game = nullptr;

void Tick() {
  if (!g_game) return;
  const double start = emscripten_get_now();
  g_game->Tick();
  const auto n = static_cast<std::size_t>(g_frameTimes.count);
  g_frameTimes.ms[n % FrameTimes::kSize] = emscripten_get_now() - start;
  g_frameTimes.count += 1.0;
}

// The page's display frames (requestAnimationFrame) drive the game.
EM_BOOL OnAnimationFrame(double time, void*) {
  if (g_game && g_game->FrameDue(time)) Tick();
  return EM_TRUE;
}

// A string the page allocated (allocateUTF8) and handed over: freed here.
struct PageStringFree {
  void operator()(char* text) const { std::free(text); }
};
using PageString = std::unique_ptr<char, PageStringFree>;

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
    // Before the game: its first writes (and every one after) reach localStorage.
    static LocalStorageMirror mirror;
    static engine::files::ScopedMirror installed(mirror);
    static WebGame game;
    g_game = &game;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fieldline: %s\n", e.what());
    EM_ASM({ Module['onAbort'] && Module['onAbort'](UTF8ToString($0)); }, e.what());
    return;
  }
  emscripten_request_animation_frame_loop(&OnAnimationFrame, nullptr);
}

EMSCRIPTEN_KEEPALIVE const char* fieldline_state_json() { return Hand(g_game ? g_game->StateJson() : "null"); }

// `name` is the page's (see PageString); null when the page could not allocate it.
EMSCRIPTEN_KEEPALIVE const char* fieldline_target_point(char* name) {
  const PageString owned(name);
  if (!g_game) return R"({"error":"the game has not started"})";
  return Hand(g_game->TargetPoint(name ? name : ""));
}

EMSCRIPTEN_KEEPALIVE void fieldline_page_hidden() {
  if (g_game) g_game->Hide();
}

EMSCRIPTEN_KEEPALIVE void fieldline_page_shown() {
  if (g_game) g_game->Show();
}

EMSCRIPTEN_KEEPALIVE void fieldline_stop() {
  if (g_game) g_game->Stop();
}

// Where the frame times are: the frame count, then the ring (see FrameTimes).
EMSCRIPTEN_KEEPALIVE const double* fieldline_frame_times() { return &g_frameTimes.count; }

// The clipboard's text the settings panel asked for ("" when the browser
// refused, or the page could not allocate it); the page's (see PageString).
EMSCRIPTEN_KEEPALIVE void fieldline_paste(char* text) {
  const PageString owned(text);
  if (g_clipboard) g_clipboard->Pasted(text ? text : "");
}

}  // extern "C"

int main() {
  // Puts the stored files back into the data folder; fieldline_start runs once they are there.
  EM_ASM({ Module['fieldlineLoadAndStart'](); });
  return 0;
}
