// The mesh of an advancing front: its cells are the faces of the front (segments of a 2D
// front, triangles of a 3D one) and every front node stands for a node of the parent mesh that
// receives the cells the front generates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "dense/BMatrix.h"
#include "dense/DMatrix.h"
#include "geometry/DGeom.h"
#include "geometry/DPoint.h"
#include "geometry/DPoint3Vector.h"
#include "mesh/BoxGrid.h"
#include "mesh/CompMesh.h"
#include "mesh/CoreMesh.h"
#include "vector/BVector.h"
#include "vector/BitVector.h"
#include "vector/DVector.h"
#include "vector/LLVector.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/NVector.h"

class Domain;
class FrontIndex;

class FrontMesh : public CoreMesh {
public:
  FrontMesh(PDEData* problem, int boxed, int parentcheck, double maxangle, double minangle);
  ~FrontMesh() override;

  // The parent column of the node report: "| Parent " for node 0, the parent number after.
  int print_node_extra(FILE* file, int node, int* width) override;
  void more_nodes(int n, int capacity) override;
  int new_node(const DPoint3& p, int bdid) override;
  void copy_node(int to, int from) override;
  void test_interrupt() override;
  void pause_quit(const char* message, int code) override;

  // Sizes every per-node and every per-cell member to the node and cell counts.
  void node_resize();
  void cell_resize();
  // A new live cell of region 0; the caller fills its vertices.
  int new_frontcell();
  // Compaction of a segment front; nonzero when anything moved.
  int front_compress2();
  // Removes segment a of a 2D front: the segment before it is extended to a's end node, and
  // a's start node dies with it.
  void remove(int segment);
  // Removes the null segments of a 2D front at up to six nodes (entries <= 0 are skipped): a
  // segment whose ends stand for one parent node.
  void null_check(int n1, int n2 = 0, int n3 = 0, int n4 = 0, int n5 = 0, int n6 = 0);
  // Clears a node's LIVE bit, keeping the live count.
  void kill_node(int node);

  // Live nodes made by new_node and not yet killed (compaction keeps the count).
  int livenodes = 0;
  // The bins of a 2D mesher over this front (not owned): told of every segment that a
  // removal reshapes, rebuilt by a compaction.
  FrontIndex* index = nullptr;

  int16_t owner_thread = 0;
  CompMesh* parentmesh = nullptr;  // not owned
  Domain* frontdomain = nullptr;   // not owned
  int32_t region = 0;
  double excluderange = 0.5;
  double hitlimit = 1.0;
  double maxangle = 0, minangle = 0;
  int32_t sheettag[2] = {0, 0};
  int32_t keepapart[2] = {0, 0};
  uint8_t boxed = 0;
  uint8_t parentcheck = 0;
  LVector parent;
  NVector featureparams;
  DPoint3Vector protodir, protopos;
  DVector solidang, protoscale;
  LVector2 nearset;
  std::vector<DFacePlane> faceplane;  // 1-based: entry 0 unused
  LVector facetag;
  DMatrix tacoangle;
  BVector linkable;
  BMatrix tacolink;
  LLVector reported;
  BitVector cellmarks;
  BoxGrid boxgrid;
  BVector nodeboxloc;
  LVector renoded;
  LVector2 nearcells;
  LVector hits;
  DVector hitdist;
  uint8_t dbg_frontmesh = 0;
};
