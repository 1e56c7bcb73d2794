/*
 * Starts the program and sends export and import requests to the save transfer, everything else to
 * the simulator.
 */
#include <iostream>

#include "apps/sim/save_transfer_cli.h"
#include "apps/sim/sim_driver.h"

int main(int argc, char** argv) {
  if (sim::WantsSaveTransfer(argc, argv)) return sim::SaveTransferMain(argc, argv, std::cin, std::cout, std::cerr);
  return sim::SimMain(argc, argv, std::cin, std::cout, std::cerr);
}
