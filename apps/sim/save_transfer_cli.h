#pragma once
#include <iosfwd>

namespace sim {

// True when the command line asks for --export or --import.
bool WantsSaveTransfer(int argc, char** argv);

// fieldline-sim --export [--data-dir DIR]: prints the saved game as one line.
// fieldline-sim --import TEXT|FILE|- [--data-dir DIR]: replaces the saved game
// by an exported one (the current one becomes the backup). Exit status 0, or
// 2 with a message when the text is refused or there is nothing to export;
// nothing changes on failure.
int SaveTransferMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace sim
