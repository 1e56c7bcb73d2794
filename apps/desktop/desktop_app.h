#pragma once
// The desktop front end: the real game in a window, the mouse as one finger.
#include <iosfwd>
#include <string>

#include "apps/sim/sim_driver.h"

namespace desktop {

struct DesktopOptions {
  sim::SimOptions game;       // data folder, seed, clock, onboarding; the screen is the window's
  int windowWidth = 540;      // screen coordinates (pixels unless the display is scaled)
  int windowHeight = 960;
  std::string script;         // a fieldline-sim script run before the window loop
  std::string screenshot;     // write a PNG after `after` seconds of game time, then exit
  double after = 0.0;
  bool stats = false;         // print the start's time to the first frame, then the renderer's time
                              // and draw calls once a second
  bool gles = false;          // draw through OpenGL ES 3.0, as the browser build does
  // Multisampling of the window (0: none). Off by default: with a software
  // GL driver it costs most of the window's start (the resolve's shaders are
  // compiled before the first frame) and each frame four times the pixels.
  int samples = 0;
};

// Reads the command line. Returns -1 to go on, else the exit status (0 after
// --help, 2 after a bad option, named on `err`).
int ParseOptions(int argc, char** argv, DesktopOptions& options, std::ostream& out, std::ostream& err);

// Opens the window and plays; returns the exit status.
int Run(const DesktopOptions& options, std::ostream& out, std::ostream& err);

}  // namespace desktop
