// The problem domain as its boundary records need it so far: the dimension, the
// feature-pass count that decides joint merging, the tolerance record, the periodic maps and
// the coordinate names of the prints. The domain record proper grows from this one.
#pragma once

#include <cstdint>
#include <deque>
#include <cstdio>
#include <functional>
#include <vector>

#include "base/BString.h"
#include "domain/Periodic.h"
#include "domain/Tolerances.h"
#include "expr/TreeVector.h"
#include "geometry/DPoint.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"
#include "vector/LVector.h"

class EdgeList;
class Evaluator;
class FaceList;
class JointList;
class LoopList;
class PDEData;
class RegionList;
class Tree;

// The grid selectors the feature build reads, as the grid stage copies them from the
// problem's SELECT settings (GRIDARC in degrees; FEATURE_INDUCTION below 0 when not given).
struct FeatureSelectors {
  int32_t NGRID = 15;
  double GRIDARC = 25;
  double ASPECT = 2;
  double GROW2D = 0.25;
  double MIN_FEATURE = 0;
  double ZCURVATURE = 0;
  int32_t FEATURE_INDUCTION = -1;
};

// A mesh-spacing control (MESH_SPACING): a constant size, or (value 0) a size evaluated at
// the point from its expression; where is the script position that errors name.
struct SpacingControl {
  double value = 0;
  const Tree* expression = nullptr;  // not owned
  TextLoc where;
};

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

  // ---- The log listing and the point-in-region search.
  // "label text " and the domain's header, bounds, surfaces and every record.
  void print_domain(FILE* file, const char* label, const char* text) const;
  // 1 inside the region, 0 on its boundary, -1 outside (2D).
  int test_region(const DPoint3& p, int region) const;
  // test_region's answer for the first excluded region that does not leave p outside, or -1.
  int exclude_point(const DPoint3& p) const;
  // The include region holding p (the later-declared one on a shared boundary); 0 inside an
  // excluded region or in none.
  int find_region(const DPoint3& p) const;
  int find_region(double x, double y) const { return find_region(DPoint3{x, y, 0}); }
  // find_region at p, then at p shifted by +dx, +dy, -dx and -dy in turn.
  int find_region(const DPoint3& p, double dx, double dy) const;
  // Every region's box from its loops' edges, widened by 0.001 of its extent.
  void bound_regions();
  // Every joint's region list from its edges' regions (fixed points also by location).
  void find_reglist();
  int find_region_name(const BString& name) const;
  int find_layer_name(const BString& name) const;
  int find_sheet_name(const BString& name) const;
  // The first region carrying the tag, else the first with it as base region, else the
  // include region of that number, else 0 (regions: the list to search, null for this one's).
  int find_region_tag(const RegionList* list, int tag) const;
  // "Layer %d('%s') Region %d('%s')" and its shorter forms, for messages naming a region.
  void region_label(BString& out, int region, int layer) const;
  void region_label(BString& out, int region) const;

  int32_t dimension = 0;
  int32_t featurepasses = 2;
  Tolerances tolerances;
  // ---- The domain record's header and its lookup tables.
  PDEData* problem = nullptr;  // the owning problem (pauses, evaluator); not owned
  BString name;
  double minfeature = 0, maxfeature = 0, aspect = 0, zmax = 0;
  uint8_t regular = 0, curved = 0, axial = 0, hourglass = 0;
  int32_t nmaterials = 0, sheetcount = 0, zperiodic = 0;
  int32_t meshspacing = 0;  // the global MESH_SPACING control (0 none)
  LVector excluded, matmap, jumpjoints, jumpedges, jumpfaces, featurejoints;
  BStringVector regionnames, layernames, sheetnames;
  treeVECTOR sheetfuns;  // extrusion surface definitions as the script gave them
  FeatureSelectors selectors;
  std::vector<SpacingControl> controls;  // control k at position k - 1
  std::deque<Periodic> maps;  // map m at position m - 1
  JointList* joints = nullptr;  // not owned
  EdgeList* edges = nullptr;    // not owned
  FaceList* faces = nullptr;      // not owned
  RegionList* regions = nullptr;  // not owned
  LoopList* loops = nullptr;      // not owned
  LVector free_joint_nodes;     // joint nodes not yet taken by an edge
  std::function<double(int region, double x, double y)> sheet;
  const char* coordinate_names[6] = {"", "x", "y", "z", "r", "phi"};
};
