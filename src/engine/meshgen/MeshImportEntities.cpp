// The entity steps of a mesh import: nodes (checked against the domain's joints and edges),
// sides, legs, cells with their links and neighbours, curved-side bulges and the border
// scales, each made anew in the target mesh and entered in a map from the file's numbers.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshImport.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

namespace {

// The distance under which a node sits on a joint or an edge passes through it.
double merge_tolerance(const Domain& d) {
  // A gridlock of zero or less counts as not set, and the fuzz takes its place.
  return d.tolerances.gridlock > 0 ? d.tolerances.gridlock : d.tolerances.fuzz;
}

// Zero in a map means that the file's number has no counterpart yet. Later steps also use 0 for
// file numbers outside the map's range.
void size_map(LVector& map, int n, const char* name) {
  map.name = name;
  map.resize(n, n);
  for (int i = 1; i <= n; ++i) map[i] = 0;
}

}  // namespace

// With 5000 entities the step is 50, so the gauge moves at the 51st call, then at the 101st, and
// so on. Below 100 entities the step is 0 and every call reports.
void MeshImport::progress_step(CompMesh& mesh) {
  ++mesh.import_count;
  if (mesh.import_count - mesh.import_reported <= mesh.import_step) return;
  mesh.import_reported += mesh.import_step;
  PDEData& p = *mesh.problem;
  if (mesh.import_total > 0) p.progress.update_percent(100.0 * mesh.import_count / mesh.import_total);
  p.tick();
}

// Fills nodemap, which every later entity step depends on, so it has to run first. The joint node
// lists must already be sized and empty, as importmesh leaves them. Nodes made before a refusal
// are not taken back one by one; import_failed drops them by zeroing the counts.
bool MeshImport::import_nodes(CompMesh& mesh, const Transfer& record, bool trap, LVector& nodemap) {
  TRACE_ROUTINE("MeshImport::import_nodes");
  const CompMesh& from = *record.mesh;
  Domain& d = *mesh.domain;
  PDEData& p = *mesh.problem;
  const int nj = d.joints ? d.joints->count : 0;
  const int ne = d.edges ? d.edges->count : 0;
  const double fuzz = merge_tolerance(d);
  size_map(nodemap, from.nnodes, "nodemap");
  mesh.more_nodes(mesh.nnodes, mesh.nnodes + from.nnodes);
  for (int i = 1; i <= from.nnodes; ++i) {
    progress_step(mesh);
    const DPoint3& at = from.pos[i];
    const int n = mesh.new_node(at, 0);
    nodemap[i] = n;
    mesh.nodekind[n] = from.nodekind[i];
    mesh.nbdid[n] = from.nbdid[i];
    if (from.nodekind[i] == EntityKind::Joint) {
      const int j = from.nbdid[i];
      if (j < 1 || j > nj) return import_failed(mesh, record, different_joints, trap);
      const Joint& J = (*d.joints)[j];
      const double gap = DPoint::distance(J.position, at);
      // On a moving mesh the joints need not lie where the domain describes them, so their
      // distance is judged only when MOVING is off.
      if (!p.MOVING && gap > fuzz) {
        if (FILE* log = MeshImport::log_file())
          fprintf(log, "Joint %d (%g,%g,%g) Node %d (%g,%g,%g)  distance=%g > fuzz(%g)\n", j, J.position.x,
                  J.position.y, J.position.z, i, at.x, at.y, at.z, gap, fuzz);
        return import_failed(mesh, record, "Joint Positions Don't Match", trap);
      }
      // Only the first node met for a joint is entered; importmesh calls build_jnodelist once the
      // entity steps are through.
      if (j <= mesh.jnodelist.length && mesh.jnodelist[j].length == 0) mesh.jnodelist[j].push(n);
      // Each live edge listed at the joint must pass through it within the same tolerance. The
      // joint's own position is measured, which the test above has already tied to the node. A
      // cylinder axis, known from the header check, switches this off.
      if (!mesh.cylaxis && !p.MOVING)
        for (int k = 1; k <= J.edges.length; ++k) {
          const int e = J.edges[k];
          if (e < 1 || e > ne || !(*d.edges)[e].alive()) continue;
          DPoint3 closest;
          const double off = (*d.edges)[e].distance(J.position, closest, fuzz);
          if (off > fuzz) {
            if (FILE* log = MeshImport::log_file())
              fprintf(log, "Joint %d (%g,%g,%g) Edge %d closest=(%g,%g,%g) distance=%g > fuzz(%g)\n", j,
                      J.position.x, J.position.y, J.position.z, e, closest.x, closest.y, closest.z, off, fuzz);
            return import_failed(mesh, record, "Edge Layout Differs", trap);
          }
        }
    } else if (from.nodekind[i] == EntityKind::Edge && (from.nbdid[i] < 1 || from.nbdid[i] > ne)) {
      return import_failed(mesh, record, "Illegal Edge Tag", trap);
    }
    DPoint3& lo = mesh.bbox_lo;
    DPoint3& hi = mesh.bbox_hi;
    // importmesh starts the box inverted, at 1e300 and -1e300, so the first node sets both
    // corners.
    lo = {std::fmin(lo.x, at.x), std::fmin(lo.y, at.y), std::fmin(lo.z, at.z)};
    hi = {std::fmax(hi.x, at.x), std::fmax(hi.y, at.y), std::fmax(hi.z, at.z)};
  }
  // This has to precede the spacing in importmesh, which divides the largest extent of these
  // bounds by NGRID.
  d.tolerances.bounds.include_point(mesh.bbox_lo);
  d.tolerances.bounds.include_point(mesh.bbox_hi);
  return true;
}

// Needs the finished nodemap and must run before import_cells, which looks up its sides in
// sidemap. The map is sized even if the target keeps no sides, so its entries then read 0. A file
// without valid sides gives an empty map.
bool MeshImport::import_sides(CompMesh& mesh, const Transfer& record, const LVector& nodemap, LVector& sidemap) {
  TRACE_ROUTINE("MeshImport::import_sides");
  const CompMesh& from = *record.mesh;
  const int n = from.validsides ? from.nsides : 0;
  size_map(sidemap, n, "sidemap");
  if (!mesh.validsides) return true;
  mesh.more_sides(mesh.nsides, mesh.nsides + n);
  // Copied only if both meshes keep reference nodes. When just the target wants them, importmesh
  // fills them from the cells afterwards.
  const bool refs = mesh.validsiderefs && from.validsiderefs;
  // The length test keeps the image lookup in range for each side copied below.
  const bool images = record.version >= 7 && mesh.imaging && from.imaging && from.sideimage.length >= n;
  for (int i = 1; i <= n; ++i) {
    progress_step(mesh);
    const int s = mesh.new_side(0, 0);
    sidemap[i] = s;
    mesh.sidekind[s] = from.sidekind[i];
    mesh.sbdid[s] = from.sbdid[i];
    // Only the warped bit is carried over; the other flags stay as new_side set them.
    if (from.sideflags[i] & SideFlag::WARPED) mesh.sideflags[s] = static_cast<uint8_t>(mesh.sideflags[s] | SideFlag::WARPED);
    if (refs) {
      const int r = from.srefnode[i];
      // A reference outside the map becomes 0, which is the mark for an unset node.
      mesh.srefnode[s] = r >= 1 && r <= nodemap.length ? nodemap[r] : 0;
    }
    if (images) mesh.sideimage[s] = from.sideimage[i];
  }
  return true;
}

// Follows the same pattern as the sides, without images. Legs are kept for three dimensions only,
// so in lower ones legmap is sized and the step ends there.
bool MeshImport::import_legs(CompMesh& mesh, const Transfer& record, const LVector& nodemap, LVector& legmap) {
  TRACE_ROUTINE("MeshImport::import_legs");
  const CompMesh& from = *record.mesh;
  const int n = from.validlegs ? from.nlegs : 0;
  size_map(legmap, n, "legmap");
  if (!mesh.validlegs) return true;
  mesh.more_legs(mesh.nlegs, mesh.nlegs + n);
  const bool refs = mesh.validlegrefs && from.validlegrefs;
  for (int i = 1; i <= n; ++i) {
    progress_step(mesh);
    const int g = mesh.new_leg(0, 0);
    legmap[i] = g;
    mesh.legkind[g] = from.legkind[i];
    mesh.lbdid[g] = from.lbdid[i];
    if (from.legflags[i] & LegFlag::WARPED) mesh.legflags[g] = static_cast<uint8_t>(mesh.legflags[g] | LegFlag::WARPED);
    if (refs) {
      const int r = from.lrefnode[i];
      mesh.lrefnode[g] = r >= 1 && r <= nodemap.length ? nodemap[r] : 0;
    }
  }
  return true;
}

// Works in two passes over the file's cells, because a neighbour may have a higher number than the
// cell that names it and cellmap is complete only after the first pass. A single warped cell marks
// the domain as curved and raises the problem's geometric order to 2; importmesh then changes the
// basis before the bulges are read.
bool MeshImport::import_cells(CompMesh& mesh, const Transfer& record, bool trap, const LVector& nodemap,
                              const LVector& sidemap, const LVector& legmap, LVector& cellmap) {
  TRACE_ROUTINE("MeshImport::import_cells");
  const CompMesh& from = *record.mesh;
  Domain& d = *mesh.domain;
  PDEData& p = *mesh.problem;
  const int nr = d.regions ? d.regions->count : 0;
  const int dim = mesh.dim, nv = dim + 1;
  size_map(cellmap, from.ncells, "cellmap");
  mesh.more_cells(mesh.ncells, mesh.ncells + from.ncells);
  for (int i = 1; i <= from.ncells; ++i) {
    progress_step(mesh);
    const int r = from.cellreg[i];
    // A cell must lie in a region of the domain that takes cells.
    if (r < 1 || r > nr || (*d.regions)[r].kind != includereg) return import_failed(mesh, record, different_regions, trap);
    const int c = mesh.new_cell(r);
    cellmap[i] = c;
    mesh.cellmat[c] = from.cellmat[i];
    // The flags are built up from LIVE, so apart from the warped and bounding bits nothing of the
    // file's cell flags survives.
    int flags = CellFlag::LIVE;
    if (from.cellflags[i] & CellFlag::WARPED) {
      flags |= CellFlag::WARPED;
      d.curved = 1;
      p.geometric_order = 2;
    }
    if (from.cellflags[i] & CellFlag::BOUNDING) flags |= CellFlag::BOUNDING;
    mesh.cellflags[c] = static_cast<uint16_t>(flags);
    for (int k = 1; k <= nv; ++k) {
      const int n = nodemap[from.nodix(i, k)];
      mesh.nodix(c, k) = n;
      // The link is kept in both directions. The node scales rely on this list, as they take a
      // node's region from its first cell.
      mesh.new_nodecell(n, c);
    }
    if (dim >= 2 && mesh.validsides)
      for (int k = 1; k <= nv; ++k) {
        const int f = from.sidix(i, k);
        // A side number outside the map, including the 0 of a file without sides, ends up as 0.
        const int s = f >= 1 && f <= sidemap.length ? sidemap[f] : 0;
        mesh.sidix(c, k) = s;
        mesh.add_sidecell(s, c);
      }
    if (dim == 3 && mesh.validlegs)
      for (int k = 1; k <= 6; ++k) {
        const int f = from.legix(i, k);
        const int g = f >= 1 && f <= legmap.length ? legmap[f] : 0;
        mesh.legix(c, k) = g;
        mesh.add_legcell(g, c);
      }
  }
  // Neighbours through the cell map; a negative entry is a link across an image boundary.
  if (dim >= 2)
    for (int i = 1; i <= from.ncells; ++i)
      for (int k = 1; k <= nv; ++k) {
        const int b = from.nabor(i, k);
        const int a = std::abs(b);
        const int mapped = a >= 1 && a <= cellmap.length ? cellmap[a] : 0;
        // The sign is put back after the lookup: -7 with cellmap[7] = 12 becomes -12, and 0 stays
        // 0.
        mesh.nabor(cellmap[i], k) = b > 0 ? mapped : b < 0 ? -mapped : 0;
      }
  return true;
}

// Bulges belong to sides in two dimensions and to legs in three, hence the choice of map. The
// curved basis must be set beforehand, since a mesh that is not curved skips the step. Having
// nothing to copy counts as success.
bool MeshImport::import_bulge(CompMesh& mesh, const Transfer& record, const LVector& sidemap, const LVector& legmap) {
  TRACE_ROUTINE("MeshImport::import_bulge");
  const CompMesh& from = *record.mesh;
  if (from.bulge.length == 0 || !mesh.curved || mesh.dim < 2) return true;
  const LVector& map = mesh.dim == 2 ? sidemap : legmap;
  const int count = mesh.dim == 2 ? mesh.nsides : mesh.nlegs;
  // The table is only ever enlarged here, to one entry per side or leg of the new mesh.
  if (mesh.bulge.length < count) mesh.bulge.resize(count, count);
  // The shorter of map and source table ends the loop, and entries without a new number are passed
  // over.
  for (int i = 1; i <= map.length && i <= from.bulge.length; ++i)
    if (map[i] >= 1 && map[i] <= mesh.bulge.length) mesh.bulge[map[i]] = from.bulge[i];
  return true;
}

// A file without border lists is a failure here, so importmesh leaves out this step for segment
// meshes, which have none.
bool MeshImport::import_bscale(CompMesh& mesh, const Transfer& record, const LVector& nodemap) {
  TRACE_ROUTINE("MeshImport::import_bscale");
  const CompMesh& from = *record.mesh;
  const Domain& d = *mesh.domain;
  if (from.borders.length == 0) return false;
  const int nr = d.regions ? d.regions->count : 0;
  // This is raised whether or not the import was called with trap, as the step is not told of it.
  if (nr != from.borders.length) Exec_Error(incompatible_regions);
  mesh.borders.name = "borders";
  mesh.borders.Resize(nr, nr);
  for (int r = 1; r <= nr; ++r) {
    const LDVector& source = from.borders[r];
    LDVector& border = mesh.borders[r];
    border.resize(source.length, source.length);
    for (int i = 1; i <= source.length; ++i) {
      const int n = source.keys[i];
      // The keys are node numbers and must go through the map, while the spacing values do not
      // depend on numbering and are copied in the same order.
      border.keys[i] = n >= 1 && n <= nodemap.length ? nodemap[n] : 0;
      border.values[i] = source.values[i];
    }
  }
  // A 3D mesh answers spacing queries through a box grid per region over its border list.
  if (mesh.dim == 3) {
    // Grids from an earlier mesh are let go before the new ones are sized for the present regions.
    mesh.boxgrids.release();
    mesh.boxgrids.resize(nr, std::max(nr, 1));
    PDEData& p = *mesh.problem;
    for (int r = 1; r <= nr; ++r) {
      if (mesh.borders[r].length > 0) mesh.build_border_boxes(r);
      // The total matches the gauge importmesh started: with 5 regions the last one shows 62.5
      // percent, and the steps after it go on to 75 and 87.5.
      p.progress.update_percent(100.0 * r / (nr + 3));
    }
  }
  return true;
}
