// The OBJ import record and its reader: the vertices, faces and groups of a Wavefront OBJ
// geometry file named by BOUNDARIES IMPORT OBJ, kept with the problem for the mesher.
#pragma once

#include <string>
#include <vector>

#include "geometry/DPoint.h"

class PDEData;
class TextLoc;

struct OBJData {
  explicit OBJData(PDEData* owner = nullptr) : problem(owner) {}

  struct Face {
    std::vector<int> vertices;  // 1-based vertex numbers, at least three
    int group = 0;              // 1-based group number
  };
  PDEData* problem;
  std::vector<DPoint3> vertices;    // vertex k at [k - 1]
  std::vector<Face> faces;
  std::vector<std::string> groups;  // group k at [k - 1]
};

namespace ReadOBJ {
// Reads the file into the record (emptied first). False when the file cannot be opened or
// is not a regular file; a broken line raises a parse error at where naming the file and
// line ("OBJ face definition uses illegal vertex index\n" for a face vertex that does not
// exist).
bool read_obj_file(OBJData& record, const char* name, PDEData* problem, const TextLoc& where);
}  // namespace ReadOBJ
