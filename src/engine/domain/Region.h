// Regions: areas (2D) or volumes (3D) bounded by loops or faces, with their kind, material
// and the variables active in them.
#pragma once

#include <cstdint>
#include <cstdio>

#include "base/BString.h"
#include "domain/BoundaryList.h"
#include "expr/TreeVector.h"
#include "text/TextLoc.h"
#include "vector/BVector.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class Domain;

enum RegionKind : int {
  includereg = 0, excludereg = 1, featurereg = 2, voidreg = 3, pinchedreg = 4
};

class Region {
public:
  void print(FILE* file, const Domain& domain) const;
  static const char* kind_name(int kind);

  BString name;
  TextLoc where;
  int32_t number = 0;
  int32_t tag = 0;
  int32_t base_region = 0;
  int32_t layer = 0;
  int32_t material = 0;
  int32_t match = 0;
  int32_t kind = 0;
  uint8_t void_flag = 0;
  double box[6] = {0, 0, 0, 0, 0, 0};  // minimum (x, y, z), maximum (x, y, z)
  LVector loops;
  LVector faces;
  NVector spaces;
  BVector varactive;
  treeVECTOR explicit_trees;
};

class RegionList : public BoundaryList<Region> {
public:
  // A region of tag 0; base <= 0 makes the base region its own number.
  int add_region(int kind, int base, int layer);
  // Kind, base region, layer, tag, box, loops, faces, spaces, varactive and where.
  int copy_region(int region);
  // The same of a region of another list.
  int copy_region(const Region& source);
};
