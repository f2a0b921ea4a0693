// A triangle's links as the element loader reads them, taken at one moment, so that the cell
// can be loaded later as it was then although the mesh has changed it since (the split
// transfers of a refinement are carried out after the splits).
#pragma once

#include <cstdint>

struct CellShape {
  int cell = 0, region = 0;
  uint16_t flags = 0;
  uint8_t reversed = 0;  // bit i-1: side i is seen against its reference node
  uint8_t bulged = 0;    // bit i-1: side i's bulge is held in the store
  int bulge_at = -1;     // a warped cell: where its three side bulges start in the store
  int nodes[3] = {}, nabors[3] = {}, sides[3] = {};
};
