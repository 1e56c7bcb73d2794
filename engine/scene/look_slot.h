#pragma once
#include <cstdint>

namespace engine {

// Where a name stands in a look catalogue, found once by the name's hash and
// kept while neither the name nor the catalogue changes: the holder of the
// name (a mesh holder, an image) resets it when its name changes, and the
// catalogue's version moves whenever an entry is added.
struct LookSlot {
  const void* catalog = nullptr;
  std::uint64_t version = 0;
  std::int32_t index = -1;  // -1: the catalogue has no entry of that name
};

}  // namespace engine
