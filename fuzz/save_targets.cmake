# The save side's fuzz targets, included from fuzz/CMakeLists.txt after
# fieldline_add_fuzzer is defined.

# A save file: the store's document reader with the record tree's schema
# (engine/storage/save_store.cpp, game/save/save_container.cpp).
fieldline_add_fuzzer(save_loader save_loader_fuzzer.cpp)
# A preferences file and the analytics record in it (engine/storage/preferences.cpp).
fieldline_add_fuzzer(preferences_loader preferences_loader_fuzzer.cpp)
# An exported saved-game line (game/save/save_transfer.cpp).
fieldline_add_fuzzer(import_string import_string_fuzzer.cpp)
