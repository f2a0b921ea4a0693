// Test and benchmark helper for the 3D mesh pictures: the unit cube of 6n^3 Kuhn tetrahedra
// (legs kept) as two 3D regions, the lower half z < 1/2 region 1 and the upper half region 2
// (base region 1 in layers 1 and 2, unless the upper one is given a base region of its own),
// materials equal to the regions, a problem in its slot holding it, an evaluator bound to
// both and a plot base of the problem's list.
#pragma once

#include <memory>

#include "domain/Domain.h"
#include "domain/Region.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "support/MeshFixtures.h"

struct TwoLayerTets {
  std::unique_ptr<PDEData> slot = std::make_unique<PDEData>();
  CompMesh mesh{slot.get()};
  Domain domain;
  RegionList regions;
  DVector u;
  Evaluator ev;
  PlotBase* base = nullptr;

  // upper_base: the base region of the upper half (1: the layered form).
  explicit TwoLayerTets(int n, int upper_base = 1, int order = 1) {
    Basis::init_tables();
    Quadrature::build_table();
    PDEData& p = *slot;
    p.quiet = true;
    p.dimension = 3;
    fill_kuhn_cube(mesh, n);
    mesh.set_basis(3, order, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(false);
    Domain& d = domain;
    d.regions = &regions;
    d.dimension = 3;
    d.nmaterials = 2;
    const int lower = regions.add_region(includereg, 1, 1);
    const int upper = regions.add_region(includereg, upper_base == 1 ? 1 : 0, 2);
    if (upper_base != 1) regions[upper].base_region = upper_base;
    regions[lower].material = 1;
    regions[upper].material = 2;
    for (int c = 1; c <= mesh.ncells; ++c) {
      double z = 0;
      for (int k = 1; k <= 4; ++k) z += mesh.pos[mesh.nodix(c, k)].z / 4;
      mesh.cellreg[c] = mesh.cellmat[c] = z < 0.5 ? lower : upper;
    }
    u.name = "ucof";
    mesh.ucoflist.push(&u);
    mesh.ucofnum.push(mesh.basis->Ndof);
    mesh.build_coefficients();
    mesh.bounding_box();
    mesh.domain = &d;
    p.mesh = &mesh;
    p.domain = &d;
    make_plot_lists(&p);
    base = PlotBase::push(*p.plotbase_list, &p);
    base->refmesh = &mesh;
    ev.bind(&slot);
    ev.set_mesh(mesh);
  }
  ~TwoLayerTets() {
    slot->plotbase_list.reset();
    slot->mesh = nullptr;
    slot->domain = nullptr;
    domain.regions = nullptr;
  }
};
