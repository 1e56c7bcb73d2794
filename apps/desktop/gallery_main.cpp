/*
 * Runs the gallery and returns its status to the shell.
 */
#include <iostream>

#include "apps/desktop/gallery.h"

int main(int argc, char** argv) { return desktop::GalleryMain(argc, argv, std::cout, std::cerr); }
