// The plot mesh: a copy, cut, trace or surface of the computational mesh on which plotted
// expressions are evaluated node by node. It keeps, beside the core mesh arrays, a reference
// from every plot node and cell back into the source mesh, in step through every change.
#pragma once

#include "mesh/CoreMesh.h"
#include "vector/BVector.h"
#include "vector/LVector.h"

class Domain;

class PlotMesh : public CoreMesh {
public:
  PlotMesh(PDEData* problem, int dim, Domain* domain);
  ~PlotMesh() override;

  void pause_quit(const char* message, int code) override;

  BVector linemark;  // per node of a 1D plot mesh: 0 none, 1 inner, 2 first, 3 last of a chain
  bool dokmap = false;  // `kmap` and `rmap` follow the nodes
  LVector kmap;         // per node: the source cell holding it, 0 none
  LVector rmap;         // per node: that cell's region, 0 none
  uint8_t plotmesh_debug = 0;
};
