/*
 * Carries a saved game out of the data folder as text, or a text back into it, from the command
 * line. SaveTransferMain first parses and checks all arguments, then runs one of the two jobs. An
 * import decodes the text before it opens the store, then loads the current game, sets it aside
 * and only then writes the new one. The exit code is 0 when done, 1 when setting aside or writing
 * fails, and 2 for every other refusal.
 */
#include "apps/sim/save_transfer_cli.h"

#include <iostream>
#include <iterator>
#include <string>

#include "engine/storage/file_util.h"
#include "engine/storage/save_store.h"
#include "game/content/farm_design.h"
#include "game/save/save_manager.h"
#include "game/save/save_transfer.h"

namespace sim {

namespace {
constexpr const char* kUsage =
    "usage: fieldline-sim --export [--data-dir DIR]\n"
    "       fieldline-sim --import TEXT|FILE|- [--yes] [--data-dir DIR]\n";

// An argument that looks like an exported text is the text; otherwise a
// file holding it ("-": standard input).
bool ImportSource(const std::string& arg, std::istream& in, std::string& text, std::string& error) {
  if (arg == "-") {
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
  }
  // A slash marks a path, so a file whose name looks like a text can still be given as
  // "./FL:farm".
  if (arg.rfind("FL", 0) == 0 && arg.find(':') != std::string::npos && arg.find('/') == std::string::npos) {
    text = arg;
    return true;
  }
  engine::files::ReadResult read = engine::files::ReadRegular(arg, MaxSaveTextBytes);
  if (read.status == engine::files::ReadStatus::TooLarge) {
    // The shift turns bytes into whole megabytes: 4194304 >> 20 is 4.
    error = std::string(NotAFarmMessage) + ": " + arg + " is over " + std::to_string(MaxSaveTextBytes >> 20) +
            " MB, far longer than an exported farm";
    return false;
  }
  if (read.status != engine::files::ReadStatus::Ok) {
    error = "cannot read " + arg;
    return false;
  }
  text = std::move(read.text);
  return true;
}
}  // namespace

// Finds the option at any position, so "--data-dir d --export" counts too; the strict check of the
// whole line is left to SaveTransferMain.
bool WantsSaveTransfer(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--export" || a == "--import") return true;
  }
  return false;
}

int SaveTransferMain(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
  std::string dataDir;
  bool exportGame = false;
  bool yes = false;  // replace the saved game even with a farm that has nothing bought
  // Null means --import was not given, so the pointer doubles as the flag.
  const char* importArg = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--export") {
      exportGame = true;
    } else if (a == "--import") {
      // The comma operator prints the message first and then makes 2 the returned value; the other
      // refusals below use the same form.
      if (i + 1 >= argc) return err << "fieldline-sim: --import needs a text or a file\n" << kUsage, 2;
      // Stepping over the value keeps it from being read as an option in the next round.
      importArg = argv[++i];
    } else if (a == "--yes") {
      yes = true;
    } else if (a == "--data-dir") {
      // An empty folder is refused here because an empty dataDir later stands for the default one.
      if (i + 1 >= argc || !*argv[i + 1]) return err << "fieldline-sim: --data-dir needs a folder\n" << kUsage, 2;
      dataDir = argv[++i];
    } else {
      return err << "fieldline-sim: '" << a << "' does not go with --export or --import\n" << kUsage, 2;
    }
  }
  // Equal means both or neither were given: true with an argument, or false without one.
  if (exportGame == (importArg != nullptr)) {
    return err << "fieldline-sim: give one of --export and --import\n" << kUsage, 2;
  }
  if (yes && !importArg) return err << "fieldline-sim: --yes goes with --import\n" << kUsage, 2;
  if (dataDir.empty()) dataDir = engine::files::DefaultDataDir();

  if (exportGame) {
    engine::SaveStore store(dataDir, engine::SaveStore::Access::ReadOnly);
    const auto container = SaveManager::LoadFromStore(store);
    if (!container) return err << "fieldline-sim: no saved game to export in " << dataDir << "\n", 2;
    out << ExportSaveText(*container) << "\n";
    return 0;
  }

  std::string text;
  std::string error;
  if (!ImportSource(importArg, in, text, error)) return err << "fieldline-sim: " << error << "\n", 2;
  std::string why;
  // A text that does not decode ends the import here, before the store is opened.
  const auto imported = DecodeSaveText(text, &why, static_cast<int>(content::LoadShippedGame().farms.size()));
  if (!imported) return err << "fieldline-sim: " << why << "\n", 2;
  engine::SaveStore store(dataDir);
  // Loading first tells the store which files are good, so the current game
  // becomes the backup and a damaged file is kept aside.
  const auto current = SaveManager::LoadFromStore(store);
  if (store.SavingOff()) {
    return err << "fieldline-sim: the saved game cannot be replaced: " << store.SavingOffReason() << "\n", 2;
  }
  // Asks for --yes only when there is a game to lose; into an empty folder, a farm without
  // purchases goes in directly.
  if (current && !yes && !HasPurchases(*imported)) {
    return err << "fieldline-sim: this farm has nothing bought: importing it replaces the saved game in " << dataDir
               << "; add --yes to replace it\n",
           2;
  }
  // The farm it replaces is kept until the next import; the game's settings can bring it back.
  if (current && !SaveManager::KeepFarmBeforeImport(store, *current)) {
    // Stopping here comes before the write, so the current game is not replaced unless a copy of
    // it was kept.
    return err << "fieldline-sim: the saved game could not be kept aside; nothing changed\n", 1;
  }
  if (!SaveManager::WriteToStore(store, *imported)) {
    return err << "fieldline-sim: the imported game could not be written; the saved game is unchanged\n", 1;
  }
  out << "Saved game imported into " << dataDir;
  // Named only when there was a game to keep; a first import has no previous one.
  if (current) out << "; the previous one is kept as " << SaveManager::BeforeImportFile;
  out << "\n";
  return 0;
}

}  // namespace sim
