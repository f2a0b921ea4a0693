// The plot mesh of a 3D plot on a cut plane: the crossed tetrahedra copied, refined where
// curved, linearized and trimmed, each cut by the plane into one or two triangles whose nodes
// merge within the tolerance, mapped into plot coordinates and refined to the plot's spacing.
#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "mesh/CoreMesh.h"
#include "plot/FlatNodeGrid.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

namespace {

// A corner of a section triangle: its flat node, the local vertices of the tetrahedron it
// came from (bits 1..4: one for a vertex in the plane, two for an edge crossing) and, for a
// vertex in the plane, its node in the tetrahedron copy.
struct Corner {
  int node = 0;
  // An example: the crossing of edge 1-3 has mask 2 + 8 = 10. Joining the masks of two corners
  // tells in which edge or face of the tetrahedron the side between them lies.
  int mask = 0;
  int source = 0;
};

}  // namespace

// Turns the boundary numbers that the builders left in sbdid into small codes: 1 for an outer side
// or one between two materials, 2 or 0 for one with the same material on both sides. It reads the
// neighbour entries, so both builders call it after resolve_nabors2.
void PlotBase::label_flat_sides(PlotMesh& flat) const {
  const bool feature = pdelink && pdelink->feature_plot != 255;
  for (int c = 1; c <= flat.ncells; ++c) {
    if (pdelink && (c & 4095) == 0) pdelink->tick();
    if (!flat.cell_live(c)) continue;
    for (int k = 1; k <= 3; ++k) {
      const int s = flat.sidix(c, k);
      if (s <= 0 || flat.sbdid[s] <= 0) continue;
      flat.sbdid[s] = 1;
      const int other = flat.nabor(c, k);
      if (other > 0 && flat.cellmat[other] == flat.cellmat[c]) flat.sbdid[s] = feature ? 2 : 0;
    }
  }
}

// Adds one section triangle and returns its cell number, negated when b and c were exchanged so
// that the caller can reorder its own corners, or 0 when two nodes coincide or the triangle exists
// already. The node positions must still be the 3D ones here.
int PlotBase::flat_cell(PlotMesh& flat, int a, int b, int c, int region) {
  if (a == b || b == c || a == c) return 0;
  // Facing along the normal the plot axes are built on, so that every triangle runs
  // counter-clockwise in plot coordinates.
  const DPoint3 n = DPoint::cross(flat.pos[b] - flat.pos[a], flat.pos[c] - flat.pos[a]);
  const DPoint3 axis{pcoef[1], pcoef[2], pcoef[3]};
  bool swapped = false;
  if (DPoint::dot(n, axis) < 0) {
    std::swap(b, c);
    swapped = true;
  }
  // Two tetrahedra that share a face in the plane both yield that face, and the first one's
  // triangle stays. A duplicate must hold node a, so searching the cells of a is enough.
  for (int j : flat.nodecells[a]) {
    if (!flat.cell_live(j)) continue;
    int found = 0;
    for (int k = 1; k <= 3; ++k) {
      const int v = flat.nodix(j, k);
      found += v == a || v == b || v == c;
    }
    if (found == 3) return 0;
  }
  const int cell = flat.new_cell(region);
  flat.set_nodix3(cell, a, b, c);
  // Side k of a cell faces its node k, so the pairs are listed in that order. A side that a
  // neighbour already has is shared, not made twice.
  const int pairs[3][2] = {{b, c}, {c, a}, {a, b}};
  for (int k = 0; k < 3; ++k) {
    const int p = pairs[k][0], q = pairs[k][1];
    const int other = flat.common_cell(p, q);
    int s = 0;
    if (other > 0) {
      const int ks = flat.side_of_pair(other, p, q);
      s = ks > 0 ? flat.sidix(other, ks) : 0;
    }
    if (s > 0)
      flat.add_sidecell(s, cell);
    else
      s = flat.new_side(cell, 0);
    flat.sidix(cell, k + 1) = s;
  }
  for (int v : {a, b, c}) {
    flat.new_nodecell(v, cell);
    flat.refpos[v] = flat.pos[v];
  }
  return swapped ? -cell : cell;
}

// Cuts the copy m, whose nodes it may move, and leaves the result in pmesh. The old mesh goes
// first, and the new one stays with a local owner until it is complete, so a failure midway leaves
// pmesh null.
PlotMesh* PlotBase::flatten_3dcut(PlotMesh& m, double h) {
  TRACE_ROUTINE("PlotBase::flatten_3dcut");
  auto poll = [&](int i) {
    if (pdelink && (i & 4095) == 0) pdelink->tick();
  };
  const double tol = plot_tolerance(m);
  DVector& dist = node_scratch;
  dist.resize(m.nnodes, m.nnodes);
  for (int n = 1; n <= m.nnodes; ++n) {
    double d = cutplane.distance(m.pos[n]);
    // Nodes nearer to the plane than a thousandth of the spacing are moved onto it, so that no
    // slivers are cut beside them: with h = 0.5, a node within 0.0005 gets distance 0.
    if (std::fabs(d) < 0.001 * h) {
      DPoint3 q;
      cutplane.project(q, m.pos[n]);
      m.pos[n] = q;
      d = 0;
    }
    dist[n] = d;
  }
  delete pmesh;
  pmesh = nullptr;
  auto owned = std::make_unique<PlotMesh>(pdelink, 2, m.domain);
  PlotMesh& flat = *owned;
  flat.set_dim_order(2, 1, 1);
  flat.validsides = 1;
  flat.maxdim = 3;
  flat.refdim = 3;
  flat.source_mesh = m.source_mesh;
  flat.more_nodes(0, std::max(m.nnodes, 16));
  flat.more_cells(0, std::max(m.ncells, 16));
  flat.more_sides(0, std::max(m.nsides, 16));
  FlatNodeGrid grid(tol, std::max(h, 4 * tol));
  const Domain* domain = m.domain;

  for (int e = 1; e <= m.ncells; ++e) {
    poll(e);
    if (!m.cell_live(e)) continue;
    int in[4], pos[4], neg[4], ni = 0, np = 0, nn = 0;
    for (int k = 1; k <= 4; ++k) {
      const double d = dist[m.nodix(e, k)];
      if (d > tol)
        pos[np++] = k;
      else if (d < -tol)
        neg[nn++] = k;
      else
        in[ni++] = k;
    }
    const int region = m.cellreg[e];
    auto vertex = [&](int k) {
      const int n = m.nodix(e, k);
      DPoint3 q;
      // A vertex counted as in the plane may still be off it by up to the tolerance, hence the
      // projection.
      cutplane.project(q, m.pos[n]);
      return Corner{grid.make_node(flat, q), 1 << k, n};
    };
    auto crossing = [&](int ka, int kx) {
      const int A = m.nodix(e, ka), X = m.nodix(e, kx);
      const double da = dist[A], dx = dist[X];
      // Vertex ka is off the plane by more than the tolerance and kx is across it or in it, so the
      // divisor is not zero. Distances 3 and -1 give f = 3/4, the point three quarters of the way
      // to kx.
      const double f = std::fabs(da) / std::fabs(da - dx);
      const DPoint3 &pa = m.pos[A], &px = m.pos[X];
      const DPoint3 p{pa.x + f * (px.x - pa.x), pa.y + f * (px.y - pa.y), pa.z + f * (px.z - pa.z)};
      const int node = grid.make_node(flat, p);
      flat.nbdid[node] = region;
      return Corner{node, (1 << ka) | (1 << kx), 0};
    };
    Corner tri[2][3];
    int count = 0;
    if (ni >= 3) {
      tri[0][0] = vertex(in[0]), tri[0][1] = vertex(in[1]), tri[0][2] = vertex(in[2]);
      count = 1;
    } else if (ni == 2 && np == 1 && nn == 1) {
      tri[0][0] = crossing(pos[0], neg[0]), tri[0][1] = vertex(in[0]), tri[0][2] = vertex(in[1]);
      count = 1;
    } else if (ni <= 1 && (np == 1 || nn == 1) && np + nn >= 3) {
      // The vertex alone on its side is joined to the three others; one that lies in the plane
      // takes the third place. Tetrahedra that touch the plane with just a vertex or an edge match
      // no case and give no triangle.
      const bool lone_positive = np == 1 && nn >= 2;
      const int A = lone_positive ? pos[0] : neg[0];
      const int* others = lone_positive ? neg : pos;
      const int n_others = lone_positive ? nn : np;
      const int D = n_others == 3 ? others[2] : in[0];
      tri[0][0] = crossing(A, others[0]), tri[0][1] = crossing(A, others[1]), tri[0][2] = crossing(A, D);
      count = 1;
    } else if (np == 2 && nn == 2) {
      const Corner c11 = crossing(pos[0], neg[0]), c12 = crossing(pos[0], neg[1]);
      const Corner c21 = crossing(pos[1], neg[0]), c22 = crossing(pos[1], neg[1]);
      // The section has four corners, in ring order c11, c12, c22, c21, and is split along its
      // shorter diagonal. The diagonal's two corners touch all four vertices between them, so it
      // gets no boundary number below.
      const double d1 = DPoint::distance(flat.pos[c12.node], flat.pos[c21.node]);
      const double d2 = DPoint::distance(flat.pos[c11.node], flat.pos[c22.node]);
      if (d1 > d2) {
        tri[0][0] = c11, tri[0][1] = c12, tri[0][2] = c22;
        tri[1][0] = c11, tri[1][1] = c22, tri[1][2] = c21;
      } else {
        tri[0][0] = c11, tri[0][1] = c12, tri[0][2] = c21;
        tri[1][0] = c12, tri[1][1] = c22, tri[1][2] = c21;
      }
      count = 2;
    }
    for (int t = 0; t < count; ++t) {
      Corner* v = tri[t];
      const int r = flat_cell(flat, v[0].node, v[1].node, v[2].node, region);
      if (r == 0) continue;
      // flat_cell exchanged its last two nodes, so the corners follow; otherwise the numbers found
      // below would go to the wrong sides.
      if (r < 0) std::swap(v[1], v[2]);
      const int cell = std::abs(r);
      flat.cellmat[cell] = m.cellmat[e];
      flat.refcell[cell] = m.refcell[e];
      for (int k = 0; k < 3; ++k) {
        const Corner &p = v[(k + 1) % 3], &q = v[(k + 2) % 3];
        const int mask = p.mask | q.mask;
        int id = 0;
        if (std::popcount(static_cast<unsigned>(mask)) == 3) {
          // The side lies in the face opposite the vertex the two corners do not touch.
          const int opposite = std::countr_zero(static_cast<unsigned>(~mask & 0x1E));
          // For corners touching vertices 1, 2 and 4 the mask is 22; of the bits in 30 this leaves
          // 8, which has three trailing zeros: the face opposite vertex 3.
          id = m.side_bdid(e, opposite);
        } else if (std::popcount(static_cast<unsigned>(mask)) == 2 && p.source > 0 && q.source > 0 && domain) {
          const int ka = m.nodekind[p.source], ia = m.nbdid[p.source];
          const int kb = m.nodekind[q.source], ib = m.nbdid[q.source];
          if (ni == 2) {
            id = domain->common_feature3(ka, ia, kb, ib);
          } else {
            // The face of the two in-plane nodes with the first vertex off the plane (or the
            // fourth in the plane), then the edge and face the two nodes share, unless that face
            // is the in-plane face itself.
            const int fourth = np > 0 ? pos[0] : nn > 0 ? neg[0] : in[3];
            const int opposite = std::countr_zero(static_cast<unsigned>(~(mask | (1 << fourth)) & 0x1E));
            id = m.side_bdid(e, opposite);
            if (id == 0) id = domain->common_feature(ka, ia, kb, ib);
            if (id == 0) {
              const int f = domain->common_feature3(ka, ia, kb, ib);
              id = f == m.side_bdid(e, fourth) ? 0 : f;
            }
          }
        }
        const int s = flat.sidix(cell, k + 1);
        // A triangle that finds no number for a shared side leaves the one its neighbour set.
        if (id > 0 && s > 0) flat.sbdid[s] = id;
      }
    }
  }
  // The 3D point is saved before pos turns into plot coordinates. This waits until the last
  // triangle is made, because flat_cell takes its orientation from 3D positions.
  for (int n = 1; n <= flat.nnodes; ++n) {
    poll(n);
    flat.refpos[n] = flat.pos[n];
    const DPoint2 q = project(flat.pos[n]);
    flat.pos[n] = DPoint3{q.x, q.y, 0};
  }
  flat.resolve_nabors2();
  label_flat_sides(flat);
  pmesh = owned.release();
  return pmesh;
}

void PlotBase::pmesh_from_cut(CoreMesh& mesh, Evaluator* eval) {
  TRACE_ROUTINE("PlotBase::pmesh_from_cut");
  delete pmesh;
  pmesh = nullptr;
  map_3dcut_cells(mesh, eval);
  std::unique_ptr<PlotMesh> copy(copy_pmesh(mesh, false));
  if (copy->nnodes < 1) return;  // the plane misses the selection: no plot mesh
  copy->finder.build_finder(*copy, "pmesh_from_cut");
  refine_3d_plotmesh(*copy, eval, 0, pdelink ? pdelink->settings.SPLITBULGE : 0);
  const BasisDescriptor* basis = gridplot ? mesh.gbasis : mesh.basis;
  if (basis) copy->linearize(*basis);
  trim_3d_plotmesh(*copy, eval);
  // The replacement value also keeps the divisor below from being zero: 101 points make h a
  // hundredth of the box diagonal.
  if (npointx <= 1) npointx = 101;
  const double h = std::sqrt((meshbox.xmax - meshbox.xmin) * (meshbox.xmax - meshbox.xmin) +
                             (meshbox.ymax - meshbox.ymin) * (meshbox.ymax - meshbox.ymin) +
                             (meshbox.zmax - meshbox.zmin) * (meshbox.zmax - meshbox.zmin)) /
                   (npointx - 1);
  PlotMesh& flat = *flatten_3dcut(*copy, h);
  if (!gridplot && !vectors && h > 0) {
    // Nodes from the cut keep their 3D points; those added by the refinement exist in plot
    // coordinates and are taken back to the plane.
    const int first_new = flat.nnodes + 1;
    check_refined_size(flat, h);
    refine_2d_plotmesh(flat, h);
    for (int n = first_new; n <= flat.nnodes; ++n) flat.refpos[n] = unproject(DPoint2{flat.pos[n].x, flat.pos[n].y});
  }
  if (splittable) flat.replicate2(refmesh);
  if (pdelink) pdelink->tick();
}
