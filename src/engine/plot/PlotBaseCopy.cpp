// The plot-mesh copy every plot-mesh builder starts from: the source mesh or its marked part,
// renumbered densely through direct index maps, one pass per entity kind.
#include <memory>

#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"
#include "mesh/CoreMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"

namespace {
// The numbers a pass visits: 1..n for a full copy, else the set bits of the marks.
template <class Visit>
void for_each_selected(bool all, int n, const BitVector& marks, Visit visit) {
  for (int i = 1; i <= n; ++i)
    if (all || marks.test(i)) visit(i);
}

// The map entry of a source number, 0 outside the map.
int mapped(const LVector& map, int i) { return i >= 1 && i <= map.length ? map[i] : 0; }
}  // namespace

PlotMesh* PlotBase::copy_pmesh(const CoreMesh& src, bool all) {
  TRACE_ROUTINE("PlotBase::copy_pmesh");
  const int d = src.dim;
  auto mesh = std::make_unique<PlotMesh>(pdelink, d, src.domain);
  // The team fills the arrays as they grow, and is taken back on every way out.
  struct Lent {
    PlotMesh& mesh;
    ~Lent() { mesh.grow_team = nullptr; }
  } lent{*mesh};
  if (build_team && build_team->count() >= 2) mesh->grow_team = build_team;
  mesh->set_dim_order(d, src.order, src.gorder);
  mesh->source_mesh = &src;
  mesh->refdim = src.maxdim > 0 ? src.maxdim : d;
  mesh->validsides = src.validsides;
  mesh->validlegs = src.validlegs;

  // Nodes.
  LVector nodemap(src.nnodes);
  const int node_count = all ? src.nnodes : nodemark.count();
  mesh->more_nodes(0, node_count);
  LVector cellmap(src.ncells);
  const int cell_count = all ? src.ncells : cellmark.count();
  const int nv = src.nvert;
  if (build_team && build_team->count() >= 2) {
    mesh->more_cells(0, cell_count);
    mesh->copy_on_team(build_team, src, all, nodemark, cellmark, sidemark, nodemap, cellmap);
    for (int k = 1; k <= 4; ++k) pcorners[k] = ccorners[k] > 0 ? mapped(cellmap, ccorners[k]) : 0;
    copy_legs(src, all, *mesh, cellmap);
    return mesh.release();
  }
  for_each_selected(all, src.nnodes, nodemark, [&](int i) {
    if (!(src.nodeflags[i] & NodeFlag::LIVE)) return;
    const int n = mesh->new_node(src.pos[i], src.nbdid[i]);
    nodemap[i] = n;
    mesh->nodekind[n] = src.nodekind[i];
    mesh->nodeflags[n] = src.nodeflags[i];
    mesh->refpos[n] = src.pos[i];
  });

  // Cells and their corners.
  mesh->more_cells(0, cell_count);
  for_each_selected(all, src.ncells, cellmark, [&](int i) {
    const int c = mesh->new_cell(src.cellreg[i]);
    cellmap[i] = c;
    mesh->cellmat[c] = src.cellmat[i];
    mesh->cellflags[c] = src.cellflags[i];
    for (int k = 1; k <= nv; ++k) {
      const int node = mapped(nodemap, src.nodix(i, k));
      mesh->nodix(c, k) = node;
      if (node > 0) mesh->new_nodecell(node, c);
    }
    mesh->refcell[c] = i;
  });

  // Neighbours between copied cells; 1D image links keep their sign.
  for_each_selected(all, src.ncells, cellmark, [&](int i) {
    const int c = cellmap[i];
    for (int k = 1; k <= nv; ++k) {
      const int n = src.nabor(i, k);
      mesh->nabor(c, k) = n > 0 ? mapped(cellmap, n) : (n < 0 && d == 1) ? -mapped(cellmap, -n) : 0;
    }
  });

  for (int k = 1; k <= 4; ++k) pcorners[k] = ccorners[k] > 0 ? mapped(cellmap, ccorners[k]) : 0;

  // Sides, with the cell-to-side entries of the copied cells.
  if (src.validsides) {
    for_each_selected(all, src.nsides, sidemark, [&](int s) {
      const int a = src.sidecells(s, 1), b = src.sidecells(s, 2);
      const int A = mapped(cellmap, a), B = mapped(cellmap, b);
      const int t = A != 0 ? mesh->new_side(A, B) : mesh->new_side(B, 0);
      mesh->sidekind[t] = src.sidekind[s];
      mesh->sbdid[t] = src.sbdid[s];
      mesh->sideflags[t] = src.sideflags[s];
      if (d == 2 && src.curved && s <= src.bulge.length) mesh->bulge[t] = src.bulge[s];
      for (int source_cell : {a, b}) {
        const int copy = mapped(cellmap, source_cell);
        if (copy == 0) continue;
        for (int k = 1; k <= nv; ++k)
          if (src.sidix(source_cell, k) == s) mesh->sidix(copy, k) = t;
      }
    });
  }

  copy_legs(src, all, *mesh, cellmap);
  return mesh.release();
}

void PlotBase::copy_legs(const CoreMesh& src, bool all, PlotMesh& mesh, const LVector& cellmap) {
  // Legs, with the leg entries of the copied cells around them.
  if (!src.validlegs) return;
  for_each_selected(all, src.nlegs, legmark, [&](int l) {
    const int m = mesh.new_leg(0, 0);
    for (int source_cell : src.legcells[l]) {
      const int copy = mapped(cellmap, source_cell);
      if (copy <= 0) continue;
      mesh.add_legcell(m, copy);
      for (int j = 1; j <= 6; ++j)
        if (src.legix(source_cell, j) == l) mesh.legix(copy, j) = m;
    }
    mesh.legflags[m] = src.legflags[l];
    mesh.legkind[m] = src.legkind[l];
    mesh.lbdid[m] = src.lbdid[l];
    if (src.curved && src.dim == 3 && l <= src.bulge.length) mesh.bulge[m] = src.bulge[l];
  });
}
