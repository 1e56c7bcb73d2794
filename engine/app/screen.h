#pragma once

namespace engine {

// The size of the screen (or window) in pixels, as the front end reports it.
struct ScreenState {
  int width = 1080;  // a portrait phone unless the front end says otherwise
  int height = 1920;
  // Pixels per density-independent point (a phone's device pixel ratio, a
  // desktop's content scale): what sizes meant to read the same on every
  // screen are multiplied by.
  float pixelsPerPoint = 1.0f;
};

class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
  static float PixelsPerPoint();
  // Ignores values that are not finite or not above 0.
  static void SetPixelsPerPoint(float pixelsPerPoint);
};

}  // namespace engine
