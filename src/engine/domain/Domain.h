// The problem domain as its boundary records need it so far: the dimension, the
// feature-pass count that decides joint merging, the tolerance record, the periodic maps and
// the coordinate names of the prints. The domain record proper grows from this one.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "domain/Periodic.h"
#include "domain/Tolerances.h"
#include "geometry/DPoint.h"
#include "vector/LVector.h"

class DLinearTable;
class EdgeList;
class Evaluator;
class FaceList;
class JointList;
class LoopList;
class RegionList;

class Domain {
public:
  Domain() {
    tolerances.bounds.reset();
    tolerances.reset();
  }
  // Map m (1..map count) or null.
  const Periodic* map(int m) const {
    return m >= 1 && m <= static_cast<int>(maps.size()) ? &maps[m - 1] : nullptr;
  }
  int map_count() const { return static_cast<int>(maps.size()); }
  // The name of coordinate k (1..5; 4 and 5 are the revolved frame's radius and angle).
  const char* coordinate_name(int k) const {
    return k >= 1 && k <= 5 ? coordinate_names[k] : "?";
  }

  // The region's sheet function S at (x, y, 0); its negative is the surface height. Region 0
  // and an unset function give 0 (the flat plane).
  double sheet_value(int region, double x, double y) const {
    return region != 0 && sheet ? sheet(region, x, y) : 0.0;
  }
  // The slope factor at p along the x-y direction (dx, dy) on region c:
  // 1/sqrt(1 + (gx dx + gy dy)^2 / (dx^2 + dy^2)), at least 0.01, (gx, gy) the x-y gradient
  // of the sheet function (here by central differences); 1 for region 0 or a flat region.
  double threed_feature(const DPoint3& p, double dx, double dy, int region,
                        Evaluator* evaluator) const;

  int32_t dimension = 0;
  int32_t featurepasses = 2;
  Tolerances tolerances;
  std::deque<Periodic> maps;  // map m at position m - 1
  JointList* joints = nullptr;  // not owned
  EdgeList* edges = nullptr;    // not owned
  LVector free_joint_nodes;     // joint nodes not yet taken by an edge
  std::function<double(int region, double x, double y)> sheet;
  const char* coordinate_names[6] = {"", "x", "y", "z", "r", "phi"};

  // ---- Feature lookups of the mesh's boundary identifiers (kinds 1 joint, 2 edge, 3 face).
  // The domain edge two boundary features share (the lowest-numbered live one joining two
  // joints), or 0.
  int common_feature(int kind_a, int id_a, int kind_b, int id_b) const;
  // The domain face two boundary features of a 3D domain share (the first in list order), or 0.
  int common_feature3(int kind_a, int id_a, int kind_b, int id_b) const;
  FaceList* faces = nullptr;      // not owned
  RegionList* regions = nullptr;  // not owned
  LoopList* loops = nullptr;      // not owned
  // The default mesh spacing (the extent over the grid density) and the second spacing value.
  double default_spacing = 0, second_spacing = 0;
  // A surface given by a data table: its edges are laid out along the table's grid lines.
  uint8_t tablesurface = 0;
  const DLinearTable* surface_table = nullptr;  // not owned
};
