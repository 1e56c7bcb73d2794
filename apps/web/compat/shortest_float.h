#pragma once
// The shortest text that reads back as the same float or double, written
// through printf: fixed or scientific, whichever is shorter (fixed on a tie),
// as std::to_chars gives it. The browser build stands it in for a library
// that lacks the floating-point std::to_chars.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace fieldline_web {

template <class F>
F ReadBack(const char* text) {
  if constexpr (sizeof(F) == sizeof(float)) {
    return std::strtof(text, nullptr);
  } else {
    return static_cast<F>(std::strtod(text, nullptr));
  }
}

template <class F>
std::to_chars_result ShortestToChars(char* first, char* last, F value, int maxDigits) {
  std::string out;
  if (std::isnan(value)) {
    out = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    out = value < 0 ? "-inf" : "inf";
  } else {
    // The fewest significant digits that read back as the same value.
    char sci[48];
    for (int digits = 1; digits <= maxDigits; ++digits) {
      std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
      if (ReadBack<F>(sci) == value) break;
    }
    // sci is [-]d[.ddd]e(+|-)XX: its digits and exponent give the fixed form.
    const char* p = sci;
    std::string sign;
    if (*p == '-') sign = "-", ++p;
    std::string digits;
    for (; *p && *p != 'e'; ++p) {
      if (*p != '.') digits += *p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    std::string fixed = sign;
    const int n = static_cast<int>(digits.size());
    if (exponent >= 0) {
      if (n <= exponent + 1) {
        // A whole number is written with its exact digits, not the shortest
        // digits padded with zeros (a float of 7002682368 reads "7002682368").
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed += whole;
      } else {
        fixed += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                 digits.substr(static_cast<std::size_t>(exponent + 1));
      }
    } else {
      fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    const std::string scientific = sign + std::string(sci + sign.size());
    out = fixed.size() <= scientific.size() ? fixed : scientific;
  }
  if (static_cast<std::size_t>(last - first) < out.size()) return {last, std::errc::value_too_large};
  std::memcpy(first, out.data(), out.size());
  return {first + out.size(), std::errc{}};
}

}  // namespace fieldline_web
