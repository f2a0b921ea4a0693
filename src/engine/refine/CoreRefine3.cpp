// Leg splitting of tetrahedral meshes: the ring of cells around a leg, the split of every ring
// cell at the leg's midpoint with its faces, legs, links and boundary kinds, longest-leg
// subdivision with propagation to the neighbours, and the four-way split at an inner node.
#include <cmath>

#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/GlobalSettings.h"
#include "refine/CoreRefine.h"

using mesh_tables::leg3;
using mesh_tables::pair_leg;
using mesh_tables::tet_rotation;
using mesh_tables::tet_rotation_row;

namespace {

void fit(LVector& v, int n) {
  if (v.limit() < n) v.resize(n, n);
  v.length = n;
}

DPoint3 scaled(const DPoint3& p, double s) { return DPoint3{s * p.x, s * p.y, s * p.z}; }
DPoint3 plus(const DPoint3& p, const DPoint3& q) { return DPoint3{p.x + q.x, p.y + q.y, p.z + q.z}; }

bool curve_marks(const CoreMesh& m) {
  const bool linear_tet = m.basis && m.basis->Ord <= 1;
  return m.curveall || (!linear_tet && m.gorder > 1);
}

bool domain_edge_curved(const CoreMesh& m, int e) {
  return m.domain && m.domain->edges && e >= 1 && e <= m.domain->edges->count &&
         ((*m.domain->edges)[e].flags & edge_curve);
}

bool domain_face_curved(const CoreMesh& m, int f) {
  return m.domain && m.domain->faces && f >= 1 && f <= m.domain->faces->count && (*m.domain->faces)[f].curved;
}

// The domain face of the border triangles at the leg from p to q (its cells' faces with no
// neighbour or a periodic image, or against a cell of another region): `hint` when one of
// them lies on it or none can be told, else a face one of them lies on; 0 when no border triangle holds the leg, and
// `hint` when p has no cell list to judge by. Two nodes of one domain face that covers several
// planes (a whole box given as one group) may be joined across the inside: such a leg is no
// face leg, and its midpoint no face node. A face with one region on both sides (a sheet
// inside a region) has no border triangles and keeps the ends' rule.
int border_face_of_leg(CoreMesh& m, int p, int q, int hint) {
  if (m.face_within_region(hint)) return hint;
  if (p < 1 || p > m.nnodes || p > m.nodecells.length) return hint;
  const LVector& cells = m.nodecells[p];
  bool any = false, border = false;
  int other = 0;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (c < 1 || c > m.ncells || !m.cell_live(c)) continue;
    int at_p = 0, at_q = 0;
    for (int k = 1; k <= 4; ++k) {
      if (m.nodix(c, k) == p) at_p = k;
      if (m.nodix(c, k) == q) at_q = k;
    }
    if (!at_p || !at_q) continue;
    any = true;
    for (int k = 1; k <= 4; ++k) {
      if (k == at_p || k == at_q) continue;
      const int n = m.nabor(c, k);
      if (!(n <= 0 || (n <= m.ncells && m.cellreg[n] != m.cellreg[c]))) continue;
      border = true;
      int a = 0, b = 0, r = 0;
      m.face_nodes3(a, b, r, c, k);
      const int f = m.common_face3(a, b, r, c);
      if (f == hint) return hint;
      if (f > 0) other = f;
    }
  }
  if (!any) return hint;
  if (!border) return 0;
  return other > 0 ? other : hint;
}

// The new node of a split takes the kind of the leg it halves; without leg tables, the kind
// of the domain feature both ends share.
void kind_from_ends(CoreMesh& m, int N, int A, int B) {
  if (!m.domain) return;
  if (const int e = m.common_edge(A, B); e > 0) {
    m.nodekind[N] = EntityKind::Edge;
    m.nbdid[N] = e;
  } else if (const int f = m.common_face(A, B); f > 0) {
    if (const int g = border_face_of_leg(m, A, B, f); g > 0) {
      m.nodekind[N] = EntityKind::Face;
      m.nbdid[N] = g;
    }
  }
}

// The old ring cells go into the computational mesh's element array, one per ring entry (a
// gap between chains repeats a ring cell so that entry j stays element j).
void load_ring(CoreMesh& m, const LVector& cells) {
  auto* cm = dynamic_cast<CompMesh*>(&m);
  if (!cm || !cm->elements) return;
  LVector& list = m.worklist2;
  fit(list, cells.length);
  int any = 0;
  for (int j = 1; j <= cells.length; ++j)
    if (cells[j] > 0) any = cells[j];
  for (int j = 1; j <= cells.length; ++j) list[j] = cells[j] > 0 ? cells[j] : any;
  cm->load_elements(list, *cm->elements);
}

}  // namespace

CellEnvironment& CoreRefine::push_splitnest(CoreMesh& m, int axis_leg) { return m.splitnest.push(axis_leg); }
void CoreRefine::pop_splitnest(CoreMesh& m) { m.splitnest.pop(); }

const int* CoreRefine::tet_rotation_of(int i, int j) {
  if (i < 1 || i > 4 || j < 1 || j > 4 || i == j) return nullptr;
  return tet_rotation[tet_rotation_row[i][j]];
}

int CoreRefine::leg_environment(CoreMesh& m, int A, int B, CellEnvironment& E) {
  LVector& cells = m.legring;
  m.common_cells(cells, A, B);
  const int n = cells.length;
  E.kcells.length = E.llegs.length = E.leftnab.length = E.rightnab.length = 0;
  fit(m.gklegs, n), fit(m.leftix, n), fit(m.rightix, n), fit(m.lnab, n), fit(m.rnab, n);
  m.noleft.length = m.noright.length = 0;
  if (n == 0) return -1;
  for (int i = 1; i <= n; ++i) {
    const int c = cells[i];
    const int a = m.vertex_index(c, A), b = m.vertex_index(c, B);
    if (a == 0 || b == 0 || a == b) return -1;
    m.gklegs[i] = pair_leg[a][b];
    const int* rot = tet_rotation_of(a, b);
    m.lnab[i] = rot[3];
    m.rnab[i] = rot[2];
  }
  for (int i = 1; i <= n; ++i) {
    const int c = cells[i];
    const int left = m.nabor(c, m.lnab[i]), right = m.nabor(c, m.rnab[i]);
    m.leftix[i] = left > 0 ? cells.find(left) : 0;
    m.rightix[i] = right > 0 ? cells.find(right) : 0;
    if (m.leftix[i] == 0) m.noleft.push(i);
    if (m.rightix[i] == 0) m.noright.push(i);
  }
  // Each chain is walked leftwards from its cell without a right neighbour; chains are
  // separated by a 0 entry. A cell met twice ends the walk (a corrupt ring never loops).
  int f = m.noright.length > 0 ? m.noright[1] : 1, chain = 1, placed = 0;
  LVector& seen = m.worklist1;
  fit(seen, n);
  for (int i = 1; i <= n; ++i) seen[i] = 0;
  while (placed < n) {
    if (f == 0 || seen[f]) {
      if (++chain > m.noright.length) break;
      f = m.noright[chain];
      E.kcells.push(0), E.llegs.push(0), E.leftnab.push(0), E.rightnab.push(0);
      continue;
    }
    seen[f] = 1;
    ++placed;
    E.kcells.push(cells[f]), E.llegs.push(m.gklegs[f]), E.leftnab.push(m.lnab[f]), E.rightnab.push(m.rnab[f]);
    f = m.leftix[f];
  }
  return 1 - m.noright.length;
}

void CoreRefine::fix_bflag3(CoreMesh& m, int a) {
  if (!m.domain || a < 1 || a > m.ncells) return;
  const bool marks = curve_marks(m);
  bool W = false, B = false;
  if (m.validlegs)
    for (int l = 1; l <= 6; ++l) {
      const int leg = m.legix(a, l);
      if (leg < 1 || leg > m.nlegs) continue;
      if (m.legflags[leg] & LegFlag::WARPED) W = true;
      int p = 0, q = 0;
      m.leg_nodes(p, q, a, l);
      bool curved = false;
      if (const int e = m.common_edge(p, q); e > 0) {
        m.legkind[leg] = EntityKind::Edge;
        m.lbdid[leg] = e;
        curved = domain_edge_curved(m, e);
      } else if (const int f = m.common_face(p, q); f > 0) {
        if (const int g = border_face_of_leg(m, p, q, f); g > 0) {
          m.legkind[leg] = EntityKind::Face;
          m.lbdid[leg] = g;
          curved = domain_face_curved(m, g);
        } else if (m.legkind[leg] == EntityKind::Face) {
          m.legkind[leg] = EntityKind::Interior;
          m.lbdid[leg] = 0;
        }
      }
      if (m.legkind[leg] == EntityKind::Edge || m.legkind[leg] == EntityKind::Face) B = true;
      if (marks && curved) {
        m.legflags[leg] |= LegFlag::WARPED;
        W = true;
      }
    }
  auto set = [&m, a](int bit, bool on) {
    if (on)
      m.cellflags[a] |= static_cast<uint16_t>(bit);
    else
      m.cellflags[a] &= static_cast<uint16_t>(~bit);
  };
  set(CellFlag::WARPED, W);
  if (!m.validsides) {
    set(CellFlag::BOUNDING, B);
    return;
  }
  for (int k = 1; k <= 4; ++k) {
    const int s = m.sidix(a, k);
    if (s < 1 || s > m.nsides) continue;
    bool warped = false;
    if (m.validlegs)
      for (int i = 0; i < 3; ++i) {
        const int leg = m.legix(a, mesh_tables::face_legs[k - 1][i]);
        if (leg >= 1 && leg <= m.nlegs && (m.legflags[leg] & LegFlag::WARPED)) warped = true;
      }
    if (warped)
      m.sideflags[s] |= SideFlag::WARPED;
    else
      m.sideflags[s] &= static_cast<uint8_t>(~SideFlag::WARPED);
    int p = 0, q = 0, r = 0;
    m.face_nodes3(p, q, r, a, k);
    if (const int f = m.common_face3(p, q, r, a); f > 0) {
      m.sidekind[s] = EntityKind::Face;
      m.sbdid[s] = f;
    } else if (f == 0 && m.sidekind[s] == EntityKind::Face) {
      // A face between two cells of one region whose nodes lie on a border face of several
      // planes carries no face.
      const int n = m.nabor(a, k);
      if (n > 0 && n <= m.ncells && m.cellreg[n] == m.cellreg[a] && !m.face_within_region(m.sbdid[s])) {
        m.sidekind[s] = EntityKind::Interior;
        m.sbdid[s] = 0;
      }
    }
    if (m.sidekind[s] == EntityKind::Face) B = true;
  }
  set(CellFlag::BOUNDING, B);
}

int CoreRefine::split_cell3(CoreMesh& m, int A, int B, CellEnvironment& E) {
  TRACE_ROUTINE("CoreRefine::split_cell3");
  const LVector& K = E.kcells;
  const int n = K.length;
  if (n == 0) return 0;
  load_ring(m, K);
  fit(E.lcells, n);
  const bool tables = m.validsides && m.validlegs;
  int first = 0;
  for (int j = 1; j <= n && !first; ++j)
    if (K[j] > 0) first = j;
  const int L0 = m.validlegs ? m.legix(K[first], E.llegs[first]) : 0;

  const DPoint3 &pa = m.pos[A], &pb = m.pos[B];
  const int N = m.new_node(scaled(plus(pa, pb), 0.5), 0);
  if (m.keepscale && N <= m.nodescale.length) m.nodescale[N] = 0.5 * (m.nodescale[A] + m.nodescale[B]);
  DPoint3 W;
  int L2 = 0;
  if (m.validlegs && L0 > 0) {
    L2 = m.new_leg(0, 0);
    m.legkind[L2] = m.legkind[L0];
    m.lbdid[L2] = m.lbdid[L0];
    m.nodekind[N] = m.legkind[L0];
    m.nbdid[N] = m.lbdid[L0];
    if (m.meshkind == 1) {
      // A face leg's ends and new node lie on its face; a leg marked otherwise whose ends
      // share a face it lies on (a side of a border triangle there) is refused as well.
      const int shared = m.common_face(A, B);
      const int F = shared < 1 ? 0 : m.legkind[L0] == EntityKind::Face ? m.lbdid[L0] : border_face_of_leg(m, A, B, shared);
      if (F > 0 && !(m.node_on_face(A, F) && m.node_on_face(B, F) && m.node_on_face(N, F))) {
        const int G = m.common_face(A, N);
        log_split_disagreement(m, N, A, B, F, G, L0, L2);
        Exec_Error(face_node_disagrees);
      }
    }
    if ((m.legflags[L0] & LegFlag::WARPED) && L0 <= m.bulge.length) {
      W = m.bulge[L0];
      m.pos[N] = plus(m.pos[N], W);
      m.bulge[L0] = m.bulge[L2] = scaled(W, 0.25);
      m.legflags[L2] |= LegFlag::WARPED;
    }
    if (m.validlegrefs) {
      if (m.lrefnode[L0] == A) {
        m.lrefnode[L2] = N;
      } else {
        m.lrefnode[L0] = N;
        m.lrefnode[L2] = B;
      }
    }
  } else {
    kind_from_ends(m, N, A, B);
  }

  for (int j = 1; j <= n; ++j) E.lcells[j] = K[j] > 0 ? m.new_cell(m.cellreg[K[j]]) : 0;

  for (int j = 1; j <= n; ++j) {
    const int u = K[j];
    if (u <= 0) continue;
    const int L = E.lcells[j];
    const bool start = j == 1 || K[j - 1] == 0, end = j == n || K[j + 1] == 0;
    m.cellmat[L] = m.cellmat[u];
    const int a = leg3[E.llegs[j] - 1][0], b = leg3[E.llegs[j] - 1][1];
    const int* rot = m.nodix(u, a) == A ? tet_rotation_of(a, b) : tet_rotation_of(b, a);
    if (!rot || m.nodix(u, rot[0]) != A || m.nodix(u, rot[1]) != B) Exec_Error(rotation_error);
    const int pA = rot[0], pB = rot[1], pX = rot[2], pY = rot[3];
    int legrot[6];
    for (int k = 0; k < 6; ++k) legrot[k] = rot[4 + k] - 4;
    const int X = m.nodix(u, pX), Y = m.nodix(u, pY);
    const int outX = m.nabor(u, pX), outY = m.nabor(u, pY);
    const bool wrap_start = start && n > 1 && outX == K[n] && outX > 0;
    const bool wrap_end = end && n > 1 && outY == K[1] && outY > 0;
    const bool wrap = wrap_start || wrap_end;

    // L = (B, N, Y, X) with neighbours (u, u's old one across the face opposite A, ...).
    const int across = m.nabor(u, pA);
    const int n3 = end ? (wrap_end ? E.lcells[1] : outY) : E.lcells[j + 1];
    const int n4 = start ? (wrap_start ? E.lcells[n] : outX) : E.lcells[j - 1];
    m.set_nodix4(L, B, N, Y, X);
    m.set_all_nabors(L, u, across, n3, n4);
    m.nodix(u, pB) = N;
    m.nabor(u, pA) = L;
    if (across != 0) m.patch_nabor(across, u, L);
    m.new_nodecell(X, L);
    m.new_nodecell(Y, L);
    m.new_nodecell(N, u);
    m.new_nodecell(N, L);
    m.patch_nodecell(B, u, L);

    if (m.keeptags) {
      m.sbdid_tags(L, 2) = m.sbdid_tags(u, pA);
      m.sbdid_tags(u, pA) = 0;
      if (start && !wrap) m.sbdid_tags(L, 4) = m.sbdid_tags(u, pX);
      if (end && !wrap) m.sbdid_tags(L, 3) = m.sbdid_tags(u, pY);
    }

    int umask = leg_bit(legrot[0]) | side_bit(pY) | side_bit(pA) | mask_interior;
    if (tables) {
      const auto leg_bulge = [&m](int leg) {
        return leg >= 1 && leg <= m.bulge.length && (m.legflags[leg] & LegFlag::WARPED) ? m.bulge[leg] : DPoint3{};
      };
      const auto face_bends = [&m](int s) {
        if (s < 1 || s > m.nsides) return false;
        if (m.sidekind[s] == EntityKind::Face) return domain_face_curved(m, m.sbdid[s]);
        return (m.sideflags[s] & SideFlag::WARPED) != 0;
      };
      const int fY = m.sidix(u, pY), fX = m.sidix(u, pX), fA = m.sidix(u, pA);
      const int legBX = m.legix(u, legrot[0]), legXA = m.legix(u, legrot[1]);
      const int legYA = m.legix(u, legrot[3]), legYB = m.legix(u, legrot[4]), legYX = m.legix(u, legrot[5]);
      const bool bendX = face_bends(fY), bendY = face_bends(fX);
      const DPoint3 bulgeNX = plus(scaled(plus(leg_bulge(legBX), leg_bulge(legXA)), 0.5), scaled(W, -0.25));
      const DPoint3 bulgeNY = plus(scaled(plus(leg_bulge(legYA), leg_bulge(legYB)), 0.5), scaled(W, -0.25));

      // The separating face and the faces and legs L takes over from u.
      m.sidix(L, 2) = fA;
      m.fix_sidecell(fA, u, L);
      const int sep = m.new_side(u, L);
      m.sidix(L, 1) = sep;
      m.sidix(u, pA) = sep;
      m.legix(L, 2) = legYB;
      m.fix_legcell(legYB, u, L);
      m.legix(L, 4) = legBX;
      m.fix_legcell(legBX, u, L);
      m.legix(L, 3) = L2;
      m.add_legcell(L2, L);
      m.legix(L, 6) = legYX;
      m.add_legcell(legYX, L);

      // A half face and its leg from N, new or shared with the ring neighbour.
      auto new_half = [&](int other, int copied, bool bends, const DPoint3& bulge, int& face, int& leg) {
        face = m.new_side(L, other);
        if (copied >= 1 && copied <= m.nsides) {
          m.sidekind[face] = m.sidekind[copied];
          m.sbdid[face] = m.sbdid[copied];
        }
        leg = m.new_leg(u, L);
        m.legkind[leg] = m.sidekind[face];
        m.lbdid[leg] = m.sbdid[face];
        if (bends && leg <= m.bulge.length) {
          m.bulge[leg] = bulge;
          m.legflags[leg] |= LegFlag::WARPED;
        }
        if (m.validlegrefs) m.lrefnode[leg] = N;
      };
      // N-B-X and N-X: L's face 3 and leg 5, u's canonical leg 1.
      int face3 = 0, legNX = 0;
      if (end && wrap_end) {
        face3 = m.sidix(E.lcells[1], 4);
        legNX = m.legix(E.lcells[1], 1);
        m.add_sidecell(face3, L);
        m.add_legcell(legNX, u);
        m.add_legcell(legNX, L);
      } else {
        new_half(end ? 0 : E.lcells[j + 1], fY, bendX, bulgeNX, face3, legNX);
      }
      m.sidix(L, 3) = face3;
      m.legix(L, 5) = legNX;
      m.legix(u, legrot[0]) = legNX;
      if (end) {
        umask |= leg_bit(legrot[0]) | leg_bit(legrot[2]) | leg_bit(legrot[4]) | side_bit(pY);
        if (!wrap) umask |= side_bit(pX);
      }
      // N-B-Y and N-Y: L's face 4 and leg 1, u's canonical leg 5.
      int face4 = 0, legNY = 0;
      if (start) {
        new_half(wrap_start ? E.lcells[n] : 0, fX, bendY, bulgeNY, face4, legNY);
        umask |= vertex_bit(pB) | side_bit(pX) | leg_bit(legrot[0]) | leg_bit(legrot[2]) | leg_bit(legrot[4]);
      } else {
        face4 = m.sidix(E.lcells[j - 1], 3);
        legNY = m.legix(E.lcells[j - 1], 5);
        m.add_sidecell(face4, L);
        m.add_legcell(legNY, u);
        m.add_legcell(legNY, L);
      }
      m.sidix(L, 4) = face4;
      m.legix(L, 1) = legNY;
      m.legix(u, legrot[4]) = legNY;
    } else if (start) {
      umask |= vertex_bit(pB);
    }
    fix_bflag3(m, u);
    fix_bflag3(m, L);
    const int lmask = start || end ? 0x44C0 : 0x4040;
    m.fix_split3(u, rot, legrot, umask, L, lmask, j);
  }
  return N;
}

void CoreRefine::log_split_disagreement(CoreMesh& m, int N, int A, int B, int F, int G, int L0, int L2) {
  FILE* file = find_thread_record(-1)->log_file;
  if (!file) return;
  fprintf(file, "Split node %d between nodes (%d,%d) Faces (%d,%d)\n", N, A, B, F, G);
  m.print_node_list(file, {N, A, B});
  m.print_leg_list(file, {L0, L2});
}

int CoreRefine::split_leg3(CoreMesh& m, int A, int B, CellEnvironment& E) {
  if (leg_environment(m, A, B, E) < 0) return 0;
  return split_cell3(m, A, B, E);
}

int CoreRefine::subdivide3(CoreMesh& m, int c, int image) {
  TRACE_ROUTINE("CoreRefine::subdivide3");
  if (m.dim != 3 || !m.cell_live(c)) return 0;
  SplitNestGuard guard(m.splitnest, 0);
  CellEnvironment& E = guard.record();
  const int nest = global_settings().SPLITNEST.load();
  int A = 0, B = 0;
  for (;;) {
    double length = 0;
    const int k = m.longest_leg(c, A, B, length);
    E.axis_leg = m.validlegs ? m.legix(c, k) : k;
    if (leg_environment(m, A, B, E) < 0) return 0;
    bool again = false;
    if (m.splitnest.depth < nest)
      for (int i = 1; i <= E.kcells.length && !again; ++i) {
        const int d = E.kcells[i];
        if (d == 0) continue;
        int P = 0, Q = 0;
        double dl = 0;
        if (m.longest_leg(d, P, Q, dl, A, B) != E.llegs[i] && subdivide3(m, d, 1) != 0) again = true;
      }
    if (!again) break;
    if (!m.cell_live(c)) return 0;
  }
  m.bsplits.reset(BoundarySplitList::slots);
  const int N = split_cell3(m, A, B, E);
  if (image) m.subdivide_image3(E);
  return N;
}

void CoreRefine::insert_node3(CoreMesh& m, int a, int P, double& volume_sum) {
  const int c = m.nodix(a, 1), e = m.nodix(a, 2), f = m.nodix(a, 3), d = m.nodix(a, 4);
  const int n1 = m.nabor(a, 1), n2 = m.nabor(a, 2), n3 = m.nabor(a, 3), n4 = m.nabor(a, 4);
  const int region = m.cellreg[a];
  // make_tet lists the new cells at their nodes; the links are set here.
  m.remove_nodecell(d, a);
  const int l = m.make_tet(e, d, f, P, region);
  const int o = m.make_tet(f, d, c, P, region);
  const int r = m.make_tet(c, d, e, P, region);
  volume_sum += m.tet_volume(e, d, f, P) + m.tet_volume(f, d, c, P) + m.tet_volume(c, d, e, P);
  m.set_nodix4(a, c, e, f, P);
  m.new_nodecell(P, a);
  if (n1 != 0) m.patch_nabor(n1, a, l);
  if (n2 != 0) m.patch_nabor(n2, a, o);
  if (n3 != 0) m.patch_nabor(n3, a, r);
  m.set_all_nabors(l, o, a, r, n1);
  m.set_all_nabors(o, r, a, l, n2);
  m.set_all_nabors(r, o, a, l, n3);
  m.set_all_nabors(a, l, o, r, n4);
}
