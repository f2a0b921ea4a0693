// Test helper: a parsed 3D script's layered domain taken through the 3D mesh driver's domain
// steps in their order: the periodic transforms, the surface functions, the inclusions, the
// mixes up and down and the sheet and layer copies (prepare_sheets), the surface step of
// every sheet, the bounds, the continuity check, and the 3D domain build; then, on request,
// the driver's surface steps up to the sheet mesh gridding (surface_steps), or the mesh driver
// on a 3D mesh of the helper's own, whole (drive) or up to the filling of the layers
// (drive_sheets).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

class LayeredBuild {
public:
  // Parses the script; message holds the parse's error ("" accepted).
  explicit LayeredBuild(const std::string& text) {
    problem().evaluator = &ev.evaluator;
    message = run.run(text);
  }
  ~LayeredBuild() { run.problem.evaluator = nullptr; }
  LayeredBuild(const LayeredBuild&) = delete;
  LayeredBuild& operator=(const LayeredBuild&) = delete;

  PDEData& problem() { return run.problem; }
  DomainSpec& spec() { return *run.problem.layered_domain; }
  // The driver order up to D3; "" when it went through, else the raised error.
  std::string build() {
    message = raised([&] {
      DomainSpec& s = spec();
      Modifier m(&run.problem);
      s.prepare_sheets(m, ev.evaluator);
      for (int k = 1; k <= s.sheetdomains.count; ++k) s.domain_surface(k, ev.evaluator);
      s.tolerances.bounds.update();
      s.sheet_continuity(ev.evaluator);
      s.build_3d_domain(ev.evaluator);
    });
    return message;
  }
  // build(), then the mesh driver's surface steps that need no sheet mesh: every sheet's
  // region count (surface_density), the spacing exchange up and down (mix_edge_scale) and
  // every sheet's binding and edge matching (surface_domain). The run is quiet, as a test
  // run is, so the reports that pause are parse errors. "" when it went through, else the
  // raised error; counts holds the region counts (counts[s - 1] for surface s).
  std::string surface_steps() {
    if (!build().empty()) return message;
    problem().quiet = true;
    message = raised([&] {
      DomainSpec& s = spec();
      const int S = s.sheetdomains.count;
      counts.assign(static_cast<size_t>(S), 0);
      for (int k = 1; k <= S; ++k) counts[static_cast<size_t>(k - 1)] = s.surface_density(k);
      for (int k = 1; k < S; ++k) s.mix_edge_scale(k);
      for (int k = S - 1; k >= 1; --k) s.mix_edge_scale(k);
      for (int k = 1; k <= S; ++k) s.surface_domain(k);
    });
    return message;
  }
  // build(), then the 3D mesh driver (newmesh3) on mesh3, a new 3D mesh over D3 that is the
  // problem's mesh meanwhile; the run is quiet. "" when it went through, else the raised
  // error.
  std::string drive() {
    return drive_with([this] { spec().newmesh3(); });
  }
  // drive() up to the filling of the layers (mesh_sheets3): the sheet meshes kept.
  std::string drive_sheets() {
    return drive_with([this] { spec().mesh_sheets3(); });
  }
  // A 3D mesh over D3 holding one Joint node per live D3 joint (spacing h), each in its
  // joint's node list and at the ends of its live edges' node lists, as the sheet node copy
  // leaves them before the layers are gridded.
  void joint_nodes(CompMesh& mesh3, double h) {
    Domain& D3 = d3();
    mesh3.set_dim_order(3, 1, 1);
    mesh3.domain = &D3;
    mesh3.jnodelist.Resize(D3.joints->count, D3.joints->count);
    mesh3.enodelist.Resize(D3.edges->count, D3.edges->count);
    for (int j = 1; j <= D3.joints->count; ++j) {
      const Joint& J = (*D3.joints)[j];
      const int p = mesh3.new_node(J.position, j);
      mesh3.nodekind[p] = static_cast<uint8_t>(EntityKind::Joint);
      mesh3.nodescale[p] = h;
      mesh3.jnodelist[j].push(p);
      for (int k = 1; k <= J.edges.length; ++k) {
        const int e = std::abs(J.edges[k]);
        if (e >= 1 && e <= D3.edges->count && (*D3.edges)[e].alive()) mesh3.enodelist[e].push(p);
      }
    }
  }
  // Cuts every live non-vertical edge of D3 into `pieces` equal lengths (new Edge nodes of
  // spacing h, along the curve) and orders every edge's node list; after joint_nodes.
  void grid_sheet_edges(CompMesh& mesh3, int pieces, double h) {
    Domain& D3 = d3();
    for (int e = 1; e <= D3.edges->count; ++e) {
      Edge& E = (*D3.edges)[e];
      if (!E.alive() || E.type == vline_edge) continue;
      for (int i = 1; i < pieces; ++i) {
        DPoint3 p = (*D3.joints)[E.start].position;
        E.point_at_length3(p, E.length * i / pieces);
        const int n = mesh3.new_node(p, e);
        mesh3.nodekind[n] = static_cast<uint8_t>(EntityKind::Edge);
        mesh3.nodescale[n] = h;
        mesh3.enodelist[e].push(n);
      }
    }
    mesh3.order_bnodes(mesh3.enodelist);
  }
  // The 3D edges of layer 1 gridded as the layer step finds them: joint_nodes, then
  // grid_sheet_edges (both at spacing h), then the vertical edges by the layer's own gridding.
  void grid_layer_edges(CompMesh& mesh3, int pieces, double h) {
    joint_nodes(mesh3, h);
    grid_sheet_edges(mesh3, pieces, h);
    spec().grid_vedges(mesh3, 1, ev.evaluator);
  }
  Domain& d3() { return *spec().d3(); }
  // Locks the parameter definitions on D3's regions; "" or the raised error.
  std::string raised_lock() {
    return raised([&] { run.problem.formulas->lock_params(); });
  }

  // build(), then the steps on mesh3, a new 3D mesh over D3 that is the problem's mesh
  // meanwhile; the run is quiet.
  std::string drive_with(const std::function<void()>& steps) {
    if (!build().empty()) return message;
    problem().quiet = true;
    mesh3 = std::make_unique<CompMesh>(&run.problem);
    mesh3->set_basis(3, 1, 1);
    mesh3->domain = &d3();
    run.problem.mesh = mesh3.get();
    message = raised(steps);
    run.problem.mesh = nullptr;
    return message;
  }

  ScriptRun run;
  ScriptEvaluator ev{run.problem};
  std::string message;
  std::vector<int> counts;
  std::unique_ptr<CompMesh> mesh3;  // drive's mesh
};
