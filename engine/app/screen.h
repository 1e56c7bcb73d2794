#pragma once

namespace engine {

// The size of the screen (or window) in pixels, as the front end reports it.
struct ScreenState {
  int width = 1080;  // a portrait phone unless the front end says otherwise
  int height = 1920;
};

class Screen {
 public:
  static int Width();
  static int Height();
  static void SetSize(int width, int height);
};

}  // namespace engine
