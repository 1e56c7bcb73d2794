/*
 * Opens a GLFW window with its GL context and turns GLFW's callbacks into a plain event queue.
 * PollEvents or WaitEvents makes GLFW run the callbacks installed by the constructor; they find
 * the Impl through the window's user pointer, update its flags and append to `events`, which
 * TakeEvents hands over and empties. GLFW itself is process-wide, so a shared count of live
 * windows decides when it starts and ends. Creating windows and handling events belong on the main
 * thread, as GLFW requires.
 */
#include "engine/render/window.h"

#include <cstdlib>
#include <utility>

#include "engine/render/gl.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace engine::render {

namespace {

// Raised only after glfwInit succeeds and lowered once per failed or destroyed window; GLFW starts
// when it is 0 and is shut down when it returns there.
int& LiveWindows() {
  static int count = 0;
  return count;
}

std::string& LastGlfwError() {
  static std::string text;
  return text;
}

void OnGlfwError(int /*code*/, const char* description) { LastGlfwError() = description ? description : "?"; }

}  // namespace

struct Window::Impl {
  GLFWwindow* window = nullptr;  // owned: destroyed in ~Window
  std::vector<WindowEvent> events;
  bool pressed = false;
  bool focused = true;
  bool iconified = false;

  // GLFW gives the cursor in screen coordinates from the top-left with y down, so y is flipped
  // before scaling. In a 540x960 window with a 1080x1920 framebuffer, (100, 200) becomes (200,
  // 1520). A zero window size falls back to scale 1 instead of dividing by zero.
  Vec2 ToFramebuffer(double x, double y) const {
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(window, &ww, &wh);
    glfwGetFramebufferSize(window, &fw, &fh);
    const double sx = ww > 0 ? static_cast<double>(fw) / ww : 1.0;
    const double sy = wh > 0 ? static_cast<double>(fh) / wh : 1.0;
    return Vec2(static_cast<float>(x * sx), static_cast<float>((wh - y) * sy));
  }
  Vec2 Cursor() const {
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    return ToFramebuffer(x, y);
  }
  // Runs after either flag has changed and reports the two combined, so the same value can be
  // queued twice in a row, as when focus goes and the window is then iconified. Clearing `pressed`
  // keeps a later release callback from adding a second PointerUp.
  void Background() {
    events.push_back(WindowEvent{WindowEvent::Kind::Background, Vec2(0.0f), !focused || iconified});
    // A button held while the window went away is released where it was.
    if (pressed && (!focused || iconified)) {
      pressed = false;
      events.push_back(WindowEvent{WindowEvent::Kind::PointerUp, Cursor(), false});
    }
  }
  static Impl& Of(GLFWwindow* w) { return *static_cast<Impl*>(glfwGetWindowUserPointer(w)); }
};

bool Window::DisplayAvailable() {
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wl && *wl);
}

Window::Window(const WindowOptions& options) : impl_(std::make_unique<Impl>()) {
  if (!DisplayAvailable()) throw WindowError("window: no display (DISPLAY is not set)");
  glfwSetErrorCallback(OnGlfwError);
  if (LiveWindows() == 0 && !glfwInit()) throw WindowError("window: GLFW cannot start: " + LastGlfwError());
  ++LiveWindows();
  // Hints outlast a window in GLFW; the reset keeps a previous window's ES or core settings out of
  // this one.
  glfwDefaultWindowHints();
  if (options.gles) {
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  } else {
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  }
  glfwWindowHint(GLFW_SAMPLES, options.samples);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_VISIBLE, options.visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_RESIZABLE, options.resizable ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
  glfwWindowHint(GLFW_COCOA_RETINA_FRAMEBUFFER, GLFW_TRUE);
  GLFWwindow* w = glfwCreateWindow(options.width, options.height, options.title.c_str(), nullptr, nullptr);
  if (!w) {
    // The destructor does not run when the constructor throws, so the count is given back here.
    if (--LiveWindows() == 0) glfwTerminate();
    throw WindowError(std::string("window: cannot open an ") + (options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3 core") +
                      " window: " + LastGlfwError());
  }
  impl_->window = w;
  // Must come before the callbacks, which reach the Impl through this pointer; the Impl sits on
  // the heap, so its address holds for the window's life.
  glfwSetWindowUserPointer(w, impl_.get());
  glfwMakeContextCurrent(w);

  glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int /*mods*/) {
    Impl& self = Impl::Of(win);
    if (button != GLFW_MOUSE_BUTTON_LEFT) return;
    if (action == GLFW_PRESS && !self.pressed) {
      self.pressed = true;
      self.events.push_back(WindowEvent{WindowEvent::Kind::PointerDown, self.Cursor(), false});
    } else if (action == GLFW_RELEASE && self.pressed) {
      self.pressed = false;
      self.events.push_back(WindowEvent{WindowEvent::Kind::PointerUp, self.Cursor(), false});
    }
  });
  glfwSetCursorPosCallback(w, [](GLFWwindow* win, double x, double y) {
    Impl& self = Impl::Of(win);
    if (self.pressed) self.events.push_back(WindowEvent{WindowEvent::Kind::PointerMove, self.ToFramebuffer(x, y), false});
  });
  glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int focused) {
    Impl& self = Impl::Of(win);
    self.focused = focused == GLFW_TRUE;
    self.Background();
  });
  glfwSetWindowIconifyCallback(w, [](GLFWwindow* win, int iconified) {
    Impl& self = Impl::Of(win);
    self.iconified = iconified == GLFW_TRUE;
    self.Background();
  });
  glfwSetFramebufferSizeCallback(w, [](GLFWwindow* win, int, int) {
    Impl::Of(win).events.push_back(WindowEvent{WindowEvent::Kind::Resized, Vec2(0.0f), false});
  });
}

Window::~Window() {
  glfwDestroyWindow(impl_->window);
  if (--LiveWindows() == 0) glfwTerminate();
}

void Window::PollEvents() { glfwPollEvents(); }

void Window::WaitEvents(double timeoutSeconds) { glfwWaitEventsTimeout(timeoutSeconds); }

std::vector<WindowEvent> Window::TakeEvents() { return std::exchange(impl_->events, {}); }

bool Window::ShouldClose() const { return glfwWindowShouldClose(impl_->window) == GLFW_TRUE; }

void Window::RequestClose() { glfwSetWindowShouldClose(impl_->window, GLFW_TRUE); }

float Window::ContentScale() const {
  float x = 1.0f, y = 1.0f;
  glfwGetWindowContentScale(impl_->window, &x, &y);
  return y > 0.0f ? y : 1.0f;
}

void Window::SetClipboardText(const std::string& text) { glfwSetClipboardString(impl_->window, text.c_str()); }

std::string Window::ClipboardText() const {
  // GLFW owns this string and may replace it at the next clipboard call, so the caller gets a
  // copy.
  const char* text = glfwGetClipboardString(impl_->window);
  return text ? text : "";
}

int Window::FramebufferWidth() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(impl_->window, &w, &h);
  return w;
}

int Window::FramebufferHeight() const {
  int w = 0, h = 0;
  glfwGetFramebufferSize(impl_->window, &w, &h);
  return h;
}

// Acts on the context current on this thread rather than on impl_->window; with several windows,
// call MakeCurrent first.
void Window::SetSwapInterval(int interval) { glfwSwapInterval(interval); }

void Window::SwapBuffers() { glfwSwapBuffers(impl_->window); }

void Window::MakeCurrent() { glfwMakeContextCurrent(impl_->window); }

}  // namespace engine::render
