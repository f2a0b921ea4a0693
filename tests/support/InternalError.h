// Test helper: the message of the run-time error a piece of code raises, without the "Error: "
// that internal errors start with and without its closing line breaks ("" when none is raised).
#pragma once

#include <functional>
#include <string>

#include "base/RTException.h"

inline std::string error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const RTException& x) {
    std::string m(x.message());
    if (m.rfind("Error: ", 0) == 0) m = m.substr(7);
    while (!m.empty() && m.back() == '\n') m.pop_back();
    return m;
  }
  return "";
}
