// Segment halving and joining, longest-side bisection with propagation, and the inner-node
// split of triangles, written against the mesh arrays and its refinement hooks.
#include "refine/CoreRefine.h"

#include "base/TraceGuard.h"
#include "eval/Basis.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"

namespace {

constexpr int next3(int i) { return i % 3 + 1; }

double squared(const DPoint3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// The point that halves side s of cell a: on a curved cell the image of the reference
// midpoint under the cell map, so that it lies on the curve; else the chord midpoint.
DPoint3 side_midpoint(CoreMesh& m, int a, int s) {
  const int p = m.nodix(a, next3(s)), q = m.nodix(a, next3(next3(s)));
  if ((m.cellflags[a] & CellFlag::WARPED) && m.element) {
    m.load_element(*m.element, a);
    return m.element->map_point(Basis::side_midpoints[s].c);
  }
  return DPoint3{0.5 * (m.pos[p].x + m.pos[q].x), 0.5 * (m.pos[p].y + m.pos[q].y), 0.5 * (m.pos[p].z + m.pos[q].z)};
}

}  // namespace

// ---- 1D.

int CoreRefine::split_cell1(CoreMesh& m, int a) {
  TRACE_ROUTINE("CoreRefine::split_cell1");
  const int E1 = m.nodix(a, 1), E2 = m.nodix(a, 2);
  const DPoint3 &p = m.pos[E1], &q = m.pos[E2];
  const int N = m.new_node(DPoint3{0.5 * (p.x + q.x), 0.5 * (p.y + q.y), 0.5 * (p.z + q.z)}, 0);
  m.nodekind[N] = EntityKind::Edge;
  m.before_split1(a);
  const int l = m.new_cell(m.cellreg[a]);
  m.cellmat[l] = m.cellmat[a];
  // Neighbour 1 lies across the second end, neighbour 2 across the first.
  const int right = m.nabor(a, 1);
  m.nabor(a, 1) = l;
  m.nabor(l, 2) = a;
  m.nabor(l, 1) = right;
  if (right > 0) m.nabor(right, 2) = l;
  if (right < 0) m.nabor(-right, 2) = -l;
  m.patch_nodecell(E2, a, l);
  m.new_nodecell(N, a);
  m.new_nodecell(N, l);
  m.nodix(a, 2) = N;
  m.nodix(l, 1) = N;
  m.nodix(l, 2) = E2;
  if (m.nodekind[E1] != EntityKind::Joint) m.cellflags[a] &= static_cast<uint16_t>(~CellFlag::BOUNDING);
  if (m.nodekind[E2] == EntityKind::Joint) m.cellflags[l] |= CellFlag::BOUNDING;
  if (m.validsides) {
    const int t = m.sidix(a, 1);
    const int u = m.new_side(a, l);
    m.sidix(l, 1) = t;
    m.sidix(l, 2) = u;
    m.sidix(a, 1) = u;
    m.fix_sidecell(t, a, l);
  }
  m.after_split1(a, l, N);
  return N;
}

int CoreRefine::merge_cell1(CoreMesh& m, int P, double) {
  TRACE_ROUTINE("CoreRefine::merge_cell1");
  const LVector& cells = m.nodecells[P];
  if (cells.length != 2) return 0;
  int b = cells[1], c = cells[2];
  if (m.nodix(b, 2) != P) std::swap(b, c);
  m.before_merge1(b, c);
  const int e = m.nabor(c, 1), f = m.nodix(c, 2);
  m.nodix(b, 2) = f;
  m.patch_nodecell(f, c, b);
  m.nabor(b, 1) = e;
  if (e > 0) m.nabor(e, 2) = b;
  if (e < 0) m.nabor(-e, 2) = -b;
  if (m.nodekind[f] == EntityKind::Joint) m.cellflags[b] |= CellFlag::BOUNDING;
  if (m.validsides) {
    const int old = m.sidix(b, 1), kept = m.sidix(c, 1);
    m.sidix(b, 1) = kept;
    m.fix_sidecell(kept, c, b);
    m.delete_side(old);
  }
  m.nodecells[P].length = 0;
  m.delete_node(P);
  m.after_merge1(b, c);
  m.delete_cell(c);
  return 1;
}

// ---- 2D.

int CoreRefine::choose_split_side(CoreMesh& m, int a, int b, int allow) {
  double L[4] = {};
  for (int i = 1; i <= 3; ++i) {
    const DPoint3 &p = m.pos[m.nodix(a, next3(i))], &q = m.pos[m.nodix(a, next3(next3(i)))];
    L[i] = squared(DPoint3{q.x - p.x, q.y - p.y, q.z - p.z});
    if ((m.cellflags[a] & CellFlag::WARPED) && m.validsides && m.curved) {
      const int s = m.sidix(a, i);
      if (s >= 1 && s <= m.bulge.length) L[i] += squared(m.bulge[s]);
    }
  }
  // The running maximum: a side is taken only when it is the longest so far, so a longest
  // boundary side that may not be split blocks every shorter side after it.
  double longest = -1;
  int choice = 0;
  for (int i = 1; i <= 3; ++i)
    if (L[i] > longest) {
      longest = L[i];
      if (allow || m.side_bdid(a, i) == 0) choice = i;
    }
  if (b > 0) {
    const double threshold = 0.6400000000000001 * longest;
    for (int j = 1; j <= 3; ++j)
      if (m.nabor(a, j) == b && L[j] > threshold && (allow || m.side_bdid(a, j) == 0)) return j;
    for (int j = 1; j <= 3; ++j)
      if ((m.nabor(a, j) == b || m.nabor(a, j) == -b) && L[j] > threshold) choice = j;
  }
  return choice;
}

void CoreRefine::fix_bflag2(CoreMesh& m, int a) {
  m.cellflags[a] &= static_cast<uint16_t>(~(CellFlag::BOUNDING | CellFlag::WARPED));
  if (!m.validsides) return;
  for (int k = 1; k <= 3; ++k) {
    const int s = m.sidix(a, k);
    if (s < 1 || s > m.nsides || m.sidekind[s] != EntityKind::Edge) continue;
    m.cellflags[a] |= CellFlag::BOUNDING;
    if (m.sideflags[s] & SideFlag::WARPED) m.cellflags[a] |= CellFlag::WARPED;
  }
}

int CoreRefine::split_cell2(CoreMesh& m, int a, int s, int b, int t, int* new_b, int* new_a) {
  TRACE_ROUTINE("CoreRefine::split_cell2");
  if (b < 1) b = 0;
  const int r0 = s, r1 = next3(r0), r2 = next3(r1);
  const int q0 = b ? t : 0, q1 = b ? next3(q0) : 0, q2 = b ? next3(q1) : 0;
  const int A0 = m.nodix(a, r0), A1 = m.nodix(a, r1), A2 = m.nodix(a, r2);
  const int B0 = b ? m.nodix(b, q0) : 0;
  if (b && (m.nodix(b, q1) != A2 || m.nodix(b, q2) != A1)) Exec_Error(garbled_images);

  const int d = m.new_cell(m.cellreg[a]);
  const int db = b ? m.new_cell(m.cellreg[b]) : 0;
  const int N = m.new_node(side_midpoint(m, a, s), 0);
  // The hooks record the old cells before anything changes.
  m.before_split2(a, b);
  constexpr uint16_t inherited = 0x192;  // BOUNDING, WARPED, 128 and 256

  // A new cell with vertices v and neighbours n at the places p of its parent's rotation; it
  // takes over the parent's outer neighbour across `outer` and its corner `moved`.
  auto new_half = [&m](int cell, int parent, const int (&p)[3], const int (&v)[3], const int (&n)[3], int outer,
                       int moved) {
    for (int i = 0; i < 3; ++i) m.nodix(cell, p[i]) = v[i], m.nabor(cell, p[i]) = n[i];
    if (outer != 0) m.patch_nabor(outer, parent, cell);
    m.new_nodecell(v[0], cell);
    m.patch_nodecell(moved, parent, cell);
    m.cellmat[cell] = m.cellmat[parent];
    m.cellflags[cell] |= m.cellflags[parent] & inherited;
  };
  // d = (A0, N, A2); db = (B0, A2, N).
  const int na1 = m.nabor(a, r1);
  new_half(d, a, {r0, r1, r2}, {A0, N, A2}, {db, na1, a}, na1, A2);
  if (b) {
    const int nb2 = m.nabor(b, q2);
    new_half(db, b, {q0, q1, q2}, {B0, A2, N}, {d, b, nb2}, nb2, A2);
  }
  m.nodix(a, r2) = N;
  m.nabor(a, r1) = d;
  m.new_nodecell(N, a);
  m.new_nodecell(N, d);
  if (b) {
    m.nodix(b, q1) = N;
    m.nabor(b, q2) = db;
    m.new_nodecell(N, b);
    m.new_nodecell(N, db);
  }

  if (m.validsides) {
    // S, the split side, stays as the half A1-N; s2 is the half N-A2.
    const int S = m.sidix(a, r0);
    const int s1 = m.new_side(a, d);
    const int s2 = b ? m.new_side(d, db) : m.new_side(d, 0);
    const int s3 = b ? m.new_side(b, db) : 0;
    if (m.validsiderefs) {
      m.srefnode[S] = m.srefnode[s1] = m.srefnode[s2] = N;
      if (s3) m.srefnode[s3] = B0;
    }
    m.sidekind[s2] = m.sidekind[S];
    m.sbdid[s2] = m.sbdid[S];
    m.sideflags[s2] = m.sideflags[S];
    // The new cell's sides at the parent's places p; the parent's side at `moved` goes to
    // the new cell and the parent takes `inner` there.
    auto hand_over = [&m](int parent, int cell, const int (&p)[3], int first, int inner, int moved) {
      const int old = m.sidix(parent, moved);
      const int sides[3] = {first, p[1] == moved ? old : inner, p[2] == moved ? old : inner};
      for (int i = 0; i < 3; ++i) m.sidix(cell, p[i]) = sides[i];
      m.fix_sidecell(old, parent, cell);
      m.sidix(parent, moved) = inner;
      fix_bflag2(m, parent);
      fix_bflag2(m, cell);
    };
    hand_over(a, d, {r0, r1, r2}, s2, s1, r1);   // d: (s2, a's old r1, s1)
    if (b) hand_over(b, db, {q0, q1, q2}, s2, s3, q2);  // db: (s2, s3, b's old q2)
    // Each half of a curved side sags about a quarter as far as the whole.
    if ((m.cellflags[a] & CellFlag::WARPED) && m.curved && S <= m.bulge.length && s2 <= m.bulge.length) {
      m.bulge[S] = DPoint3{0.25 * m.bulge[S].x, 0.25 * m.bulge[S].y, 0.25 * m.bulge[S].z};
      m.bulge[s2] = m.bulge[S];
    }
    if (m.sbdid[S] > 0) {
      m.nodekind[N] = EntityKind::Edge;
      m.nbdid[N] = m.sbdid[S];
    }
  }
  if (m.keepscale && N <= m.nodescale.length) m.nodescale[N] = 0.5 * (m.nodescale[A1] + m.nodescale[A2]);
  m.fix_split2(a, r0, b, q0, db, d);
  if (new_b) *new_b = db;
  if (new_a) *new_a = d;
  return N;
}

int CoreRefine::split_side2(CoreMesh& m, int p1, int p2) {
  const int c1 = m.common_cell(p1, p2), c2 = m.last_common_cell(p1, p2);
  if (c1 == 0 || c2 == 0 || c1 == c2) return 0;
  const int s1 = m.nabor_index(c1, c2), s2 = m.nabor_index(c2, c1);
  if (s1 == 0 || s2 == 0) return 0;
  return split_cell2(m, c1, s1, c2, s2);
}

int CoreRefine::bisect_cell2(CoreMesh& m, int a, int allow) {
  TRACE_ROUTINE("CoreRefine::bisect_cell2");
  if (m.dim != 2 || !m.cell_live(a)) return 0;
  int e = 0, d = 0, c = 0;
  for (;;) {
    e = choose_split_side(m, a, 0, allow);
    if (e == 0) return 0;
    d = m.nabor(a, e);
    c = 0;
    if (d < 0 && d == -a) return 0;  // a side linked to its own cell's image
    if (d <= 0) break;
    c = choose_split_side(m, d, a, allow);
    if (c != 0 && m.nabor(d, c) == a) break;
    // The neighbour prefers another side: bisect it first, then look at a again.
    if (bisect_cell2(m, d, allow) != 0) continue;
    // The neighbour cannot be bisected: split the pair across the side they share when
    // the neighbour may split it, else give up (a pair is never split across two sides).
    c = m.nabor_index(d, a);
    if (c == 0 || !(allow || m.side_bdid(d, c) == 0)) return 0;
    break;
  }
  m.bsplits.reset(3);
  const int N = split_cell2(m, a, e, d > 0 ? d : 0, c);
  if (d < 0) {
    const int image = -d;
    const int k = m.nabor_index(image, -a);
    if (k == 0) Exec_Error(garbled_images);
    m.bsplits.insert(5);
    split_cell2(m, image, k, 0, 0);
    m.fix_split_images2();
  }
  return N;
}

void CoreRefine::insert_node2(CoreMesh& m, int b, int P) {
  if (!m.cell_live(b) || P < 1 || P > m.nnodes || m.nvert != 3) return;
  const int g = m.nodix(b, 1), f = m.nodix(b, 2), e = m.nodix(b, 3);
  const int n1 = m.nabor(b, 1), n2 = m.nabor(b, 2);
  const int c = m.new_cell(m.cellreg[b]), d = m.new_cell(m.cellreg[b]);
  m.nodecells[P].length = 0;
  m.nodix(c, 1) = f, m.nodix(c, 2) = e, m.nodix(c, 3) = P;
  m.nabor(c, 1) = d, m.nabor(c, 2) = b, m.nabor(c, 3) = n1;
  m.nodix(d, 1) = e, m.nodix(d, 2) = g, m.nodix(d, 3) = P;
  m.nabor(d, 1) = b, m.nabor(d, 2) = c, m.nabor(d, 3) = n2;
  m.nodix(b, 3) = P;
  m.nabor(b, 1) = c, m.nabor(b, 2) = d;
  if (n1 != 0) m.replace_nabor(n1, b, c);
  if (n2 != 0) m.replace_nabor(n2, b, d);
  m.new_nodecell(f, c);
  m.patch_nodecell(e, b, c);
  m.new_nodecell(e, d);
  m.new_nodecell(g, d);
  m.new_nodecell(P, c);
  m.new_nodecell(P, d);
  m.new_nodecell(P, b);
}

int CoreRefine::count_refine_cells(const CoreMesh& m, const DVector& error, double S, double M) {
  int split = 0, merge = 0;
  for (int c = 1; c <= m.ncells && c <= error.length; ++c) {
    if (!m.cell_live(c)) continue;
    if (error[c] > S)
      ++split;
    else if (M > error[c])
      ++merge;
  }
  return split + merge;
}

int CoreRefine::split_cell(CoreMesh& m, int cell) {
  if (!m.cell_live(cell)) return 0;
  switch (m.dim) {
    case 1: return split_cell1(m, cell);
    case 2: {
      const int first = m.nnodes + 1;
      const int N = bisect_cell2(m, cell, 1);
      enlist_edge_nodes(m, first);
      return N;
    }
    case 3: return subdivide3(m, cell, 1);
    default: Exec_Error(bad_basis);
  }
}
