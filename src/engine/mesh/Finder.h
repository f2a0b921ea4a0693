// Stand-in for the evaluation code's point-location tree embedded in each mesh: today only
// its validity byte, which the mesh clears whenever cells are renumbered.
#pragma once

#include <cstdint>

class Finder {
public:
  uint8_t valid = 0;
  void release() { valid = 0; }
};
