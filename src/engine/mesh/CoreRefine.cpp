// The refinement stand-in: the tables of a domain's features are not looked up, and a 2D
// bisection splits one pair of cells across their shared side.
#include "mesh/CoreRefine.h"

#include "mesh/CoreMesh.h"

using namespace mesh_tables;

void CoreRefine::fix_bflag3(CoreMesh& mesh, int cell) {
  if (!mesh.domain || cell <= 0) return;
  // The domain's common edges and faces are not available yet: leave the flags as built.
}

namespace {

struct Half {
  int cell;      // the cell kept (its slot now holds the half with the first end)
  int added;     // the new cell (the half with the second end)
  int apex;      // the vertex opposite the split side
  int first;     // the split side's first end in this cell's order
  int second;    // and its second end
  int nfirst;    // neighbour across the side from the apex to `first`
  int nsecond;   // neighbour across the side from the apex to `second`
  int sfirst;    // those two sides
  int ssecond;
};

// The cell's vertices rotated so that side k (opposite vertex k) runs first -> second.
Half half_of(const CoreMesh& m, int cell, int k) {
  const int j = k % 3 + 1, l = j % 3 + 1;
  Half h{};
  h.cell = cell;
  h.apex = m.nodix(cell, k);
  h.first = m.nodix(cell, j);
  h.second = m.nodix(cell, l);
  h.nsecond = m.nabor(cell, j);  // opposite `first`: the side apex-second
  h.nfirst = m.nabor(cell, l);   // opposite `second`: the side apex-first
  if (m.validsides) {
    h.ssecond = m.sidix(cell, j);
    h.sfirst = m.sidix(cell, l);
  }
  return h;
}

}  // namespace

int CoreRefine::bisect_cell2(CoreMesh& m, int a, int allow) {
  if (m.dim != 2 || !m.cell_live(a)) return 0;
  int k = 1;
  for (int i = 2; i <= 3; ++i)
    if (m.side_length(a, i) > m.side_length(a, k)) k = i;
  const int d = m.nabor(a, k);
  if (d < 0) return 0;  // image links are the refinement subsystem's
  if (d == 0 && !allow) return 0;
  const int kd = d > 0 ? m.nabor_index(d, a) : 0;
  if (d > 0 && kd == 0) return 0;
  Half ha = half_of(m, a, k);
  Half hd{};
  if (d > 0) hd = half_of(m, d, kd);
  const int S = m.validsides ? m.sidix(a, k) : 0;
  const DPoint3 &p = m.pos[ha.first], &q = m.pos[ha.second];
  // The side's domain edge: from the side table when there is one, else from the two ends
  // (the smoothing scan splits before the tables exist). An interface side counts too.
  const int bdid = S > 0 ? m.sbdid[S] : m.common_edge(ha.first, ha.second);
  const int N = m.new_node(DPoint3{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2}, bdid);
  if (bdid > 0) m.nodekind[N] = static_cast<uint8_t>(EntityKind::Edge);
  if (m.keepscale && N <= m.nodescale.length)
    m.nodescale[N] = 0.5 * (m.nodescale[ha.first] + m.nodescale[ha.second]);

  // Cell a becomes (apex, first, N), its new half c = (apex, N, second); in d (which runs the
  // side from second to first) d becomes (apex', second, N) and e = (apex', N, first).
  auto split = [&](Half& h) {
    h.added = m.new_cell(m.cellreg[h.cell]);
    m.cellmat[h.added] = m.cellmat[h.cell];
    m.cellflags[h.added] = m.cellflags[h.cell];
    m.nodix(h.cell, 1) = h.apex, m.nodix(h.cell, 2) = h.first, m.nodix(h.cell, 3) = N;
    m.nodix(h.added, 1) = h.apex, m.nodix(h.added, 2) = N, m.nodix(h.added, 3) = h.second;
    m.patch_nodecell(h.second, h.cell, h.added);
    m.new_nodecell(h.apex, h.added);
    m.new_nodecell(N, h.cell);
    m.new_nodecell(N, h.added);
    if (h.nsecond != 0) m.replace_nabor(h.nsecond, h.cell, h.added);
  };
  split(ha);
  if (d > 0) split(hd);
  const int c = ha.added, e = d > 0 ? hd.added : 0;
  // Neighbours by position: 1 opposite the apex, 2 opposite the second vertex, 3 opposite the third.
  m.set_all_nabors(a, e, c, ha.nfirst, 0);
  m.set_all_nabors(c, d > 0 ? d : 0, ha.nsecond, a, 0);
  if (d > 0) {
    m.set_all_nabors(d, c, e, hd.nfirst, 0);
    m.set_all_nabors(e, a, hd.nsecond, d, 0);
  }
  if (!m.validsides) return N;
  // S stays as the half first-N of a; s1 is N-second of c; s2 and s3 are the new inner sides.
  const int s1 = m.new_side(c, d > 0 ? d : 0);
  m.sidekind[s1] = m.sidekind[S];
  m.sbdid[s1] = m.sbdid[S];
  m.sideflags[s1] = m.sideflags[S];
  const int s2 = m.new_side(a, c);
  const int s3 = d > 0 ? m.new_side(d, e) : 0;
  m.set_sidecell(S, a, d > 0 ? e : 0);
  m.fix_sidecell(ha.ssecond, a, c);
  m.sidix(a, 1) = S, m.sidix(a, 2) = s2, m.sidix(a, 3) = ha.sfirst;
  m.sidix(c, 1) = s1, m.sidix(c, 2) = ha.ssecond, m.sidix(c, 3) = s2;
  if (d > 0) {
    m.fix_sidecell(hd.ssecond, d, e);
    m.sidix(d, 1) = s1, m.sidix(d, 2) = s3, m.sidix(d, 3) = hd.sfirst;
    m.sidix(e, 1) = S, m.sidix(e, 2) = hd.ssecond, m.sidix(e, 3) = s3;
  }
  if (m.validsiderefs) {
    // Each side's reference is the vertex that begins it in the first cell listed.
    m.srefnode[S] = ha.first;
    m.srefnode[s1] = N;
    m.srefnode[s2] = N;
    if (s3) m.srefnode[s3] = N;
  }
  return N;
}

void CoreRefine::insert_node2(CoreMesh& m, int cell, int P) {
  if (!m.cell_live(cell) || P < 1 || P > m.nnodes || m.nvert != 3) return;
  const int a = m.nodix(cell, 1), b = m.nodix(cell, 2), c = m.nodix(cell, 3);
  const int region = m.cellreg[cell];
  m.nodix(cell, 3) = P;
  m.remove_nodecell(c, cell);
  m.new_nodecell(P, cell);
  const int second = m.make_triangle(b, c, P, region);
  const int third = m.make_triangle(c, a, P, region);
  (void)second;
  (void)third;
  for (int k = 1; k <= 3; ++k) m.nabor(cell, k) = 0;
  for (const int n : {a, b, c, P}) m.naborize2(n);
}
