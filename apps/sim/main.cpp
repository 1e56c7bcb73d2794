#include <iostream>

#include "apps/sim/sim_driver.h"

int main(int argc, char** argv) { return sim::SimMain(argc, argv, std::cin, std::cout, std::cerr); }
