#pragma once
// A desktop window with an OpenGL 3.3 core (or OpenGL ES 3.0) context (GLFW). Input arrives as a
// queue of events taken once a frame, so nothing calls back into the game.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/scene/math.h"

namespace engine::render {

class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct WindowOptions {
  int width = 540;  // in screen coordinates; the framebuffer may be larger on high-DPI screens
  int height = 960;
  std::string title = "Fieldline";
  bool visible = true;
  bool resizable = true;
  int samples = 4;  // multisampling of the window's framebuffer (0: none)
  // An OpenGL ES 3.0 context in place of desktop GL 3.3 core: what the
  // browser build gets (WebGL2), to try the renderer's ES path on a desktop.
  bool gles = false;
};

struct WindowEvent {
  enum class Kind {
    PointerDown,  // left button pressed
    PointerMove,  // moved while pressed
    PointerUp,    // released
    Background,   // focus lost or iconified (true) / back (false)
    Resized,      // the framebuffer changed size
  };
  Kind kind = Kind::PointerMove;
  Vec2 position{0.0f};  // framebuffer pixels, origin bottom-left, y up
  bool background = false;
};

class Window {
 public:
  // Throws WindowError when there is no display or no such GL context.
  explicit Window(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Whether a window system is there to open windows on.
  static bool DisplayAvailable();

  void PollEvents();
  void WaitEvents(double timeoutSeconds);
  // The events since the last call, in order.
  std::vector<WindowEvent> TakeEvents();
  bool ShouldClose() const;
  void RequestClose();

  int FramebufferWidth() const;
  int FramebufferHeight() const;
  // Framebuffer pixels per screen coordinate of the display the window is on
  // (1 on a plain display, 2 or more on a dense one).
  float ContentScale() const;
  void SetClipboardText(const std::string& text);
  std::string ClipboardText() const;  // "" when the clipboard holds no text
  void SetSwapInterval(int interval);
  void SwapBuffers();
  void MakeCurrent();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
