// The records a DXF drawing is read into: texts (script lines and boundary conditions placed
// on the drawing) and boundary segments (lines, circular arcs and elliptic pieces) with the
// links that chain them into paths.
#pragma once

#include <cstdint>
#include <string>

struct DxfPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

struct DxfText {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  double height = 0.0;
  std::string text;
  int16_t layer = 0;
  int16_t segment = 0;        // attached segment, 0 = none
  uint8_t condition = 0;      // the first word is VALUE, NATURAL or LOAD
  uint8_t point = 0;          // the first word is POINT
};

struct DxfSegment {
  enum Kind : int { line = 0, circular = 1, elliptic = 2 };
  DxfPoint start;
  DxfPoint end;
  DxfPoint centre;
  double radius = 0.0;
  double angle = 0.0;         // degrees: the sweep of an arc, the major-axis rotation of a piece
  int16_t group = 0;          // the first piece of a divided ellipse, else 0
  int16_t layer = 0;
  int16_t predecessor = 0;    // segment numbers from 1, 0 = none
  int16_t successor = 0;
  int kind = line;
  uint8_t closing = 0;        // closes a closed polyline
  uint8_t written = 0;
  double ratio = 1.0;         // minor over major axis
};
