// Test helper: the texts of the pause boxes the quiet front-end stub was asked to show, in
// order (tests clear it before they start).
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string>& paused_texts() {
  static std::vector<std::string> texts;
  return texts;
}
