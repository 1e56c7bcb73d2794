// Paces the browser's frame: the page calls the game on every display frame
// (requestAnimationFrame), and a target frame rate below the display's skips
// the display frames that come too early. Plain arithmetic on the display
// frames' times, so it is tested without a browser.
#pragma once

namespace fieldline_web {

// Whether a display frame runs a game frame, for a target frame rate.
class FramePacer {
 public:
  // fps <= 0 (no wish) or at least 60: every display frame runs.
  void SetTargetFrameRate(int fps) {
    if (fps == fps_) return;
    fps_ = fps;
    intervalMs_ = fps > 0 && fps < 60 ? 1000.0 / fps : 0.0;
    paced_ = false;  // the next display frame runs, and the new pace counts from it
  }

  // Called on each display frame with its time (milliseconds, never going
  // back); true when the game's frame runs on it. A frame runs when it is due
  // or within a quarter of the interval of it (display frames seldom fall on
  // the due time exactly), and the next one is due an interval later. After a
  // stall (a busy or hidden tab) the pace starts again from now rather than
  // running the missed frames back to back.
  bool ShouldRun(double nowMs) {
    if (intervalMs_ <= 0.0) return true;
    if (paced_ && nowMs < dueMs_ - intervalMs_ * 0.25) return false;
    dueMs_ = paced_ && nowMs <= dueMs_ + intervalMs_ ? dueMs_ + intervalMs_ : nowMs + intervalMs_;
    paced_ = true;
    return true;
  }

 private:
  int fps_ = 0;
  double intervalMs_ = 0.0;
  double dueMs_ = 0.0;
  bool paced_ = false;
};

}  // namespace fieldline_web
