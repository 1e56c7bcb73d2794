// Feeds an exported saved-game line to the importer: it is either refused
// with a reason or decodes to a container whose export decodes to the same
// container again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/save/save_transfer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string why;
  const auto decoded = DecodeSaveText(text, &why);
  if (!decoded) {
    if (why.empty()) std::abort();
    return 0;
  }
  const std::string line = ExportSaveText(*decoded);
  const auto again = DecodeSaveText(line, &why);
  if (!again || ToJson(*again) != ToJson(*decoded)) std::abort();
  // The packer and its reader agree on any bytes.
  if (save_text::Unpack(save_text::Pack(text), text.size()) != text) std::abort();
  return 0;
}
