// The tetrahedra of one region of a layer: its bounding shell is put together from the sheet
// meshes below and above and the sidewall face meshes, separated where a face is meshed from
// both sides and checked closed; a 3D front grows inside it, the region's free nodes (vertical
// edges standing inside it, fixed points) are inserted into the cells that hold them, and the
// region's bad node configurations are relaxed.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "mesh/DebugMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/NodeFront3d.h"
#include "plot/DoPlot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// "Region %d '%s'" or "Region %d": the region's tag, else its base region, else its number.
std::string brick_label(const Region& R, int number) {
  const int shown = R.tag >= 1 ? R.tag : R.base_region >= 1 ? R.base_region : number;
  char text[160];
  if (R.name.length() > 0)
    snprintf(text, sizeof text, "Region %d '%s'", shown, R.name.c_str());
  else
    snprintf(text, sizeof text, "Region %d", shown);
  return text;
}

FILE* debug_or_log() {
  ThreadRecord* record = find_thread_record(-1);
  if (!record) return nullptr;
  return record->debug_file ? record->debug_file : record->log_file;
}

// Whether target node n stands on the region's shell: marked by an activated face, or
// already listed in the region's border.
bool on_shell(const NodeFront3d& mesher, const LDVector& border, int n) {
  if (n < 1) return false;
  if (n <= mesher.bordernodes.length && mesher.bordernodes.test(n)) return true;
  return border.find(n) > 0;
}

// The first node of joint j in the 3D mesh, 0 when it has none.
int joint_node(const CompMesh& mesh3, int j) {
  if (j < 1 || j > mesh3.jnodelist.length || mesh3.jnodelist[j].length == 0) return 0;
  return mesh3.jnodelist[j][1];
}

// A live front cell lacking a neighbour is a hole in the shell: the cell goes to the debug
// file with the shell and the cells around its first node, and the build stops.
void require_closed_shell(FrontMesh& shell) {
  for (int c = 1; c <= shell.ncells; ++c) {
    if (!shell.cell_live(c)) continue;
    for (int k = 1; k <= 3; ++k) {
      if (shell.nabor(c, k) > 0) continue;
      if (FILE* file = debug_or_log()) {
        fprintf(file, "Cell %d has a zero nabor!\n", c);
        shell.print_cell(file, c);
        shell.print_mesh(file, DomainSpec::incomplete_shell, 0);
        DebugMesh::dump_cells(&shell, shell.nodix(c, 1), DomainSpec::incomplete_shell, file);
      }
      Exec_Error(DomainSpec::incomplete_shell);
    }
  }
}

}  // namespace

void DomainSpec::grid_layer_region(CompMesh& mesh3, int k, int r, Evaluator& ev) {
  TRACE_ROUTINE("DomainSpec::grid_layer_region");
  PDEData& p = *problem;
  Domain& D3 = *d3();
  const Domain& L = layerdomains[k];
  const Region& layer_region = (*L.regions)[r];
  const int R = layer_brick(k, r);
  if (R < 1 || !D3.regions || R > D3.regions->count) return;
  const Region& brick = (*D3.regions)[R];
  const int bottom = k, top = top_surface(k);
  const int debug = layer_debug(mesh3);
  const std::string caption = layer_label(k) + "\n" + brick_label(brick, R);

  // The front mesher of the region.
  auto mesher = std::make_unique<NodeFront3d>(p, &mesh3, &D3, 1e36, 4.0);
  mesher->region = R;
  FrontMesh& shell = *mesher->front;
  D3.featurejoints.length = 0;

  // The shell: the sheet faces from their surface meshes (the driver recorded which 3D node
  // each sheet node became), the sidewalls from their own meshes.
  for (int i = 1; i <= brick.faces.length; ++i) {
    const int c = brick.faces[i];
    const int f = std::abs(c);
    if (f < 1 || f > D3.faces->count) continue;
    const Face& F = (*D3.faces)[f];
    if (!F.alive) continue;
    const int n = F.merge >= 1 ? F.merge : f;
    if (F.kind == surface_face) {
      // The last layer of a full turn closes on the first surface: its face is the top.
      const bool upper = F.layer > k || (top != k + 1 && F.layer == top);
      const int s = upper ? top : bottom;
      if (s < 1 || s >= static_cast<int>(sheetmeshes.size()) || !sheetmeshes[static_cast<size_t>(s)]) continue;
      mesher->surface_nodes = s < static_cast<int>(nodeassign.size()) ? &nodeassign[static_cast<size_t>(s)] : nullptr;
      mesher->activate_face(*sheetmeshes[static_cast<size_t>(s)], F.sheet_region, n, upper ? 1 : 0);
    } else if (F.mesh) {
      mesher->surface_nodes = nullptr;
      mesher->activate_face(*F.mesh, 0, n, c > 0 ? 1 : 0);
    }
  }
  mesher->surface_nodes = nullptr;
  bool dead = shell.removedpairs.length > 0;
  for (int c = 1; c <= shell.ncells && !dead; ++c) dead = !shell.cell_live(c);
  if (dead) mesher->compress_front();

  if (!p.console && (debug != 0 || p.run_mode)) {
    char text[400];
    snprintf(text, sizeof text, "%s %s\nBounding Shell", layer_label(k).c_str(), brick_label(brick, R).c_str());
    DoPlot::status_mesh(p, &shell, 0, text, 0, D3.faces->count, 0, 0, 0);
    p.pause_quit(text, 1);
  }

  // Faces meshed from both sides: a region aligned with the surface above drops its facing
  // pairs, any other separates the front there.
  bool aligned = false;
  if (top >= 1 && top <= sheetdomains.count) {
    const Domain& Q = sheetdomains[top];
    for (int i = 1; i <= Q.alignregions.length && !aligned; ++i) {
      const int q = Q.alignregions[i];
      aligned = q >= 1 && q <= Q.regions->count && (*Q.regions)[q].base_region == layer_region.base_region;
    }
  }
  mesher->bifurcate(aligned);
  shell.resolve_nabors2();

  // Vertical edges standing inside the region, from a fixed point of the sheet below to its
  // image above: their nodes are free nodes of the region and limit its spacing.
  if (mesh3.borders.length < R) mesh3.borders.Resize(R, R);
  LDVector& border = mesh3.borders[R];
  for (int e = 1; e <= D3.edges->count; ++e) {
    const Edge& E = (*D3.edges)[e];
    if (E.type != vline_edge || E.layer != k) continue;
    if (E.start < 1 || E.start > D3.joints->count || !((*D3.joints)[E.start].flags & joint_fixpoint)) continue;
    if (!on_shell(*mesher, border, joint_node(mesh3, E.start)) || !on_shell(*mesher, border, joint_node(mesh3, E.end)))
      continue;
    if (e > mesh3.enodelist.length) continue;
    const LVector& nodes = mesh3.enodelist[e];
    for (int i = 1; i <= nodes.length; ++i) {
      const int q = nodes[i];
      if (on_shell(*mesher, border, q)) continue;
      D3.featurejoints.push(q);
      // The growth rebuilds the border from the marks: mark the node so that it stays in.
      if (mesher->bordernodes.length < mesh3.nnodes) mesher->bordernodes.resize(mesh3.nnodes, mesh3.nnodes);
      mesher->bordernodes.set(q);
      border.push(q, q <= mesh3.nodescale.length ? mesh3.nodescale[q] : mesh3.default_spacing);
    }
  }

  // Fixed points inside the layer that no sheet took.
  for (int j = 1; j <= D3.joints->count; ++j) {
    const Joint& J = (*D3.joints)[j];
    if (!(J.flags & joint_fixpoint3) || joint_node(mesh3, j) != 0) continue;
    const DPoint3& at = J.position;
    const Domain& Qb = sheetdomains[bottom];
    const Domain& Qt = sheetdomains[top];
    const double zb = sheet_height(Qb, Qb.find_region(at.x, at.y), at.x, at.y, ev);
    const double zt = sheet_height(Qt, Qt.find_region(at.x, at.y), at.x, at.y, ev);
    if (at.z < zb || at.z > zt) continue;
    const int q = mesh3.new_node(at, j);
    mesh3.nodekind[q] = static_cast<uint8_t>(EntityKind::Joint);
    if (mesh3.jnodelist.length < j) mesh3.jnodelist.Resize(j, j);
    mesh3.jnodelist[j].push(q);
    D3.featurejoints.push(q);
  }

  // The shell must be closed before anything grows in it.
  if (FILE* file = debug_or_log()) {
    const std::string text = shell.check_mesh("GRID_LAYER", 0x11, 0);
    if (!text.empty()) fprintf(file, "GRID_LAYER\n%s\n", text.c_str());
  }
  require_closed_shell(shell);

  if (!mesher->growfront3(caption.c_str(), R, k)) {
    if (mesher->nactive > 0) {
      char text[200];
      snprintf(text, sizeof text, "Mesh Construction Has Failed\nin Layer %d Region %d!", k,
               brick.base_region >= 1 ? brick.base_region : R);
      Parse_Error(text);
    }
    return;  // a stop request
  }

  // The free nodes: each into the last live cell that holds it.
  for (int i = 1; i <= D3.featurejoints.length; ++i) {
    const int q = D3.featurejoints[i];
    if (q < 1 || q > mesh3.nnodes) continue;
    for (int c = mesh3.ncells; c >= 1; --c) {
      if (!mesh3.cell_live(c) || mesh3.tet_coordinate(c, mesh3.pos[q]) <= -1e-6) continue;
      mesh3.insert_node_in_cell(q, c);
      break;
    }
  }

  mesh3.resolve_nabors3(R);
  if (p.settings.RELAX3 > 0) mesher->relax_hooks3(R);
  if (mesh3.enodelist.length == 0) mesh3.build_enodelist();

  DoPlot::status_mesh(p, &mesh3, 0, caption.c_str(), brick.base_region, k, 0, 0, 0);
  if (debug != 0 || p.run_mode) p.pause_quit(caption.c_str(), 1);
  p.tick();
}
