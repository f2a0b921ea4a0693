// Test helper for the plot meshes of 3D problems: the unit cube in 6 n^3 Kuhn tetrahedra (n
// even) as two layers of one base region, split at z = 0.5. Region 1 (layer 1) lies below,
// region 2 (layer 2) above. Three extrusion-surface faces: surface 1 the bottom z = 0, surface
// 2 the layer interface z = 0.5, surface 3 the top z = 1; tetrahedron sides on them carry the
// face number. An evaluator bound to the mesh and a plot base of the problem come with it.
// The record is large: tests hold it on the heap.
#pragma once

#include <memory>

#include "domain/Face.h"
#include "domain/Region.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/DomainRecords.h"
#include "support/MeshFixtures.h"
#include "support/TreeBuild.h"

struct LayeredCube {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  PDEData& pde = *slot;
  CompMesh mesh{&pde};
  DomainRecords records;
  Evaluator ev;
  PlotBase base{&pde, 1};
  Tree* normal = nullptr;  // owned here, lent to the base
  Tree* offset = nullptr;

  explicit LayeredCube(int n = 2) {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    pde.dimension = 3;
    Domain& d = records.domain;
    d.dimension = 3;
    d.nmaterials = 1;
    d.tolerances.fuzz = 1e-9;
    pde.domain = &d;
    fill_kuhn_cube(mesh, n);
    mesh.set_basis(3, 1, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(false);
    mesh.domain = &d;
    for (int layer = 1; layer <= 2; ++layer) {
      const int r = records.regions.add_region(includereg, 1, layer);
      records.regions[r].material = 1;
    }
    const int lower[3] = {0, 1, 2}, upper[3] = {1, 2, 0};
    for (int s = 1; s <= 3; ++s) {
      const int f = records.faces.add_face(surface_face);
      records.faces[f].layer = s;
      records.faces[f].base = 1;
      records.faces[f].regions[0] = lower[s - 1];
      records.faces[f].regions[1] = upper[s - 1];
    }
    for (int c = 1; c <= mesh.ncells; ++c) {
      double z = 0;
      for (int k = 1; k <= 4; ++k) z += mesh.pos[mesh.nodix(c, k)].z / 4;
      mesh.cellmat[c] = 1;
      mesh.cellreg[c] = z < 0.5 ? 1 : 2;
      for (int k = 1; k <= 4; ++k) {
        // Face k lies opposite vertex k; a face of three nodes at one height of a surface.
        double zs[3];
        int m = 0;
        for (int v = 1; v <= 4; ++v)
          if (v != k) zs[m++] = mesh.pos[mesh.nodix(c, v)].z;
        if (zs[0] != zs[1] || zs[1] != zs[2]) continue;
        const int face = zs[0] == 0 ? 1 : zs[0] == 0.5 ? 2 : zs[0] == 1 ? 3 : 0;
        if (face > 0) mesh.set_side_bdid(c, k, face);
      }
    }
    mesh.bounding_box();
    ev.bind(&slot);
    ev.set_mesh(mesh);
    base.pdelink = &pde;
    base.refmesh = &mesh;
  }
  ~LayeredCube() {
    base.cutplanenormal = nullptr;
    base.cutplanetree = nullptr;
    Free_Tree(&normal);
    Free_Tree(&offset);
  }
  // The plane gx x + gy y + gz z + c = 0, its axes inferred.
  void plane(double gx, double gy, double gz, double c) {
    using namespace treeop;
    Free_Tree(&normal);
    Free_Tree(&offset);
    normal = tb::tri(vector, tb::num(gx), tb::num(gy), tb::num(gz));
    normal->valclass = Tree::Vector;
    normal->nleaf = 3;
    offset = tb::num(c);
    base.oncutplane = 1;
    base.cutplanenormal = normal;
    base.cutplanetree = offset;
    base.infer_cutplane(&ev);
  }
  // The area of the plot mesh measured on its 3D points.
  static double area(const PlotMesh& m) {
    DVector one(m.nnodes);
    for (int i = 1; i <= m.nnodes; ++i) one[i] = 1;
    return m.integrate_product(one, DVector());
  }
};
