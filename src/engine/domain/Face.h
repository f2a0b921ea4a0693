// Faces: surface patches of a 3D domain with a region on each side.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

#include "base/BString.h"
#include "domain/BoundaryList.h"
#include "vector/LVector.h"
#include "vector/NVector.h"

class CompMesh;
class Domain;
class Edge;
class Modifier;
class Tree;

enum FaceKind : int { surface_face = 1, sidewall_face = 2, named_face = 3 };

class Face {
public:
  Face();
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  ~Face();

  // -1 or +1 for the side r holds or takes; 0 when both sides hold other regions.
  int attach_region(int r);
  void print(FILE* file, const Domain& domain) const;
  // The surface function F of the face standing on the edge (0 on the edge's curve) and its
  // gradient, simplified and classified; curved when the gradient depends on the coordinates.
  void edge_function(const Edge& edge, Modifier& m);
  // Revolves the face function: form 1 reads coordinate 2 as the radial coordinate, form 2
  // coordinate 1; the gradient is rebuilt from the new function.
  void axiface_function(int form, Modifier& m);

  int32_t number = 0;
  int32_t bcset = 0;
  int32_t base = 0;   // kind 1: base region; kind 2: base edge
  int32_t layer = 0;  // kind 1: surface; kind 2: layer
  int32_t sheet_region = 0;
  int32_t merge = 0;
  int32_t pmaster = 0, pimage = 0, pimage_map = 0;
  int32_t regions[2] = {0, 0};  // side -1, side +1
  uint8_t alive = 1, curved = 0, jump = 0;
  int32_t kind = 0;
  Tree* function = nullptr;  // owned
  Tree* gradient = nullptr;  // owned
  NVector fspaces;
  double box[6] = {0, 0, 0, 0, 0, 0};
  BString name;
  LVector loops, bloops;
  // The face's own triangle mesh (a sidewall's, made by the layer gridding), deleted with it.
  std::unique_ptr<CompMesh> mesh;
};

class FaceList : public BoundaryList<Face> {
public:
  int add_face(int kind);
  // Kind, BC set, regions, curved, jump, box, name, pmaster, pimage, base and layer.
  int copy_face(int face);
};
