#pragma once
// The browser toolchain's C++ library (Emscripten 3.1.6, libc++ 13) has no
// floating-point std::to_chars, which the game uses for the shortest text that
// reads back as the same number. The browser build force-includes this header
// to add the two plain overloads it calls (float and double, shortest form,
// fixed or scientific, whichever is shorter, fixed on a tie) through printf.
#include <charconv>
#include <version>

#if defined(__EMSCRIPTEN__) && !defined(__cpp_lib_to_chars)
#include "shortest_float.h"

_LIBCPP_BEGIN_NAMESPACE_STD
inline to_chars_result to_chars(char* first, char* last, float value) {
  return ::fieldline_web::ShortestToChars(first, last, value, 9);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return ::fieldline_web::ShortestToChars(first, last, value, 17);
}
_LIBCPP_END_NAMESPACE_STD
#endif
