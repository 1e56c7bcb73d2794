/*
 * Reads the options, then plays in a window unless parsing already settled the exit status.
 */
#include <iostream>

#include "apps/desktop/desktop_app.h"

int main(int argc, char** argv) {
  desktop::DesktopOptions options;
  const int status = desktop::ParseOptions(argc, argv, options, std::cout, std::cerr);
  if (status >= 0) return status;
  return desktop::Run(options, std::cout, std::cerr);
}
