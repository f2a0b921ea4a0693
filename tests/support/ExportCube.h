// Test helper: a 3D problem for the mesh exports: the unit cube in six straight tetrahedra
// (one material and region), its bottom z = 0 on a domain surface face of layer 7 and its
// side x = 0 on a face of another kind, and an evaluator of the coordinates. The export
// value is z, named "z". The record is large: tests hold it on the heap.
#pragma once

#include <string>

#include "domain/Face.h"
#include "domain/Region.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "problem/PDEData.h"
#include "support/CoordinateEvaluator.h"
#include "support/DomainRecords.h"
#include "support/ExportRecord.h"
#include "support/MeshFixtures.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

struct ExportCube {
  static constexpr int bottom_layer = 7;
  TempDir dir;
  PDEData pde;
  CompMesh mesh{&pde};
  DomainRecords records;
  CoordinateEvaluator eval;
  ExportCube() {
    Basis::init_tables();
    Quadrature::build_table();
    pde.quiet = true;
    bind_export_record(pde, "cube", dir, mesh, records.domain);
    pde.title = BString("cube");
    pde.dimension = 3;
    fill_kuhn_cube(mesh, 1);
    mesh.set_basis(3, 1, 1);
    mesh.resolve_nabors3(0);
    mesh.build_side_lists(false);
    mesh.build_leg_lists(false);
    mesh.build_coefficients();
    mesh.bounding_box();
    Domain& d = records.domain;
    d.dimension = 3;
    d.nmaterials = 1;
    records.regions[records.regions.add_region(includereg, 0, 0)].material = 1;
    const int bottom = records.faces.add_face(1), side = records.faces.add_face(2);
    records.faces[bottom].layer = bottom_layer;
    records.faces[side].layer = 5;
    for (int c = 1; c <= mesh.ncells; ++c) {
      mesh.cellmat[c] = 1;
      mesh.cellreg[c] = 1;
      for (int k = 1; k <= 4; ++k) {
        if (mesh.nabor(c, k) != 0) continue;
        // Face k lies opposite vertex k.
        bool low_z = true, low_x = true;
        for (int v = 1; v <= 4; ++v) {
          if (v == k) continue;
          low_z = low_z && mesh.pos[mesh.nodix(c, v)].z == 0;
          low_x = low_x && mesh.pos[mesh.nodix(c, v)].x == 0;
        }
        mesh.set_side_bdid(c, k, low_z ? bottom : low_x ? side : 0);
      }
    }
  }
  static void add_values(DataExport& e) {
    e.exprs.push(tb::coord(3));
    e.expr_names.push(BString("z"));
  }
  std::string file(const std::string& name) const { return TempDir::read_file(dir.file(name)); }
};
