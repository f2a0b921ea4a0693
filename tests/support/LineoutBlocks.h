// Test helper: the number blocks of an exported lineout (an ELEVATION's plot data file): the
// abscissas ("Distance" block, "X" in 1D) and then each DATA block's values.
#pragma once

#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::vector<double>> lineout_blocks(const std::string& text) {
  std::vector<std::vector<double>> blocks;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(" Distance ", 0) == 0 || line.rfind(" X ", 0) == 0 || line.rfind(" DATA {", 0) == 0) {
      blocks.emplace_back();
    } else if (!blocks.empty() && line.rfind("{", 0) != 0) {
      std::istringstream in(line);
      for (double v; in >> v;) blocks.back().push_back(v);
    }
  }
  return blocks;
}
