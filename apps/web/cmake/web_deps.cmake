# Loaded right after project() in the browser build (CMAKE_PROJECT_INCLUDE).
# The header-only libraries come from Debian's /usr/include, which must not be
# on Emscripten's include path whole (its glibc headers would shadow the
# browser's libc). Each library's folder is linked into a private include dir
# and small package configs stand in for the system ones.
if(NOT EMSCRIPTEN)
  return()
endif()

set(FIELDLINE_WEB_DEPS ${CMAKE_BINARY_DIR}/web-deps)
set(FIELDLINE_WEB_INCLUDE ${FIELDLINE_WEB_DEPS}/include)
file(MAKE_DIRECTORY ${FIELDLINE_WEB_INCLUDE})
foreach(lib nlohmann glm stb)
  if(NOT EXISTS /usr/include/${lib})
    message(FATAL_ERROR "/usr/include/${lib} is missing: install nlohmann-json3-dev, libglm-dev and libstb-dev")
  endif()
  if(NOT EXISTS ${FIELDLINE_WEB_INCLUDE}/${lib})
    file(CREATE_LINK /usr/include/${lib} ${FIELDLINE_WEB_INCLUDE}/${lib} SYMBOLIC)
  endif()
endforeach()

function(fieldline_web_package name target version)
  set(dir ${FIELDLINE_WEB_DEPS}/cmake/${name})
  file(WRITE ${dir}/${name}Config.cmake
    "if(NOT TARGET ${target})\n"
    "  add_library(${target} INTERFACE IMPORTED)\n"
    "  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"${FIELDLINE_WEB_INCLUDE}\")\n"
    "endif()\n")
  file(WRITE ${dir}/${name}ConfigVersion.cmake
    "set(PACKAGE_VERSION ${version})\n"
    "set(PACKAGE_VERSION_COMPATIBLE TRUE)\n")
  set(${name}_DIR ${dir} CACHE PATH "" FORCE)
endfunction()
fieldline_web_package(nlohmann_json nlohmann_json::nlohmann_json 3.11.2)
fieldline_web_package(glm glm::glm 0.9.9)

# The game reports bad design data and damaged saves with exceptions, so the
# browser build keeps C++ exception handling on (Emscripten turns catching off
# by default), as WebAssembly's own exceptions: a call that may throw costs
# nothing until it does, where Emscripten's older scheme sent every such call
# of a frame through JavaScript.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# Clang 14 has coroutines only as std::experimental, which it calls deprecated.
add_compile_options(-Wno-deprecated-experimental-coroutine)
# Its C++ library lacks floating-point std::to_chars: a small stand-in fills the gap.
add_compile_options("SHELL:-include ${CMAKE_SOURCE_DIR}/apps/web/compat/charconv_float.h")

# What a phone downloads: optimised for size, and across the whole program at
# link time (Emscripten's libraries come prebuilt for that too). The code of
# every frame (the engine, the renderer) is optimised for speed instead:
# FIELDLINE_WEB_SPEED, which those targets add to their own options. (Emscripten
# turns inlining off for good once it has seen -Oz on a command line, whatever
# level follows: the speed options turn it back on.)
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-Oz -DNDEBUG" CACHE STRING "" FORCE)
set(FIELDLINE_WEB_SPEED -O2 -sINLINING_LIMIT=0)
add_compile_options(-flto)
add_link_options(-flto -Oz)
