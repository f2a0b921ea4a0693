// Test helper: the text that a print member writes, as a string.
#pragma once

#include <string>

#include "support/LogCapture.h"

template <class Fn>
std::string printed(Fn fn) {
  LogCapture capture;
  fn(capture.file());
  return capture.text();
}
