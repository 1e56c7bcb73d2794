#pragma once

namespace engine {

// The one-finger touch screen as the game reads it each frame.
class TouchSource {
 public:
  // Turns the events fed since the last frame into this frame's touches.
  void BeginFrame(double realTime);
};

}  // namespace engine
