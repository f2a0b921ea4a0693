// The 3D refinement hooks of the computational mesh: the solution, errors, split codes and
// image records carried across a leg split, the value transfer of a merge of cell pairs, and
// the 3D merge entry of the refine driver with its ring test.
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"

namespace {

int last_code(const CompMesh& m, int c) {
  if (c < 1 || c > m.splitnode.length) return 0;
  const NVector& h = m.splitnode[c];
  return h.length > 0 ? h[h.length] : 0;
}

bool has_history(const CompMesh& m, int c) { return c >= 1 && c <= m.splitnode.length && m.splitnode[c].length > 0; }

}  // namespace

void CompMesh::fix_split3(int u, const int* rotation, const int*, int umask, int L, int lmask, int j) {
  if (built && ucoflist.length > 0 && elements) {
    klist.length = flist.length = 0;
    klist.push(u);
    flist.push(umask);
    klist.push(L);
    flist.push(lmask);
    interpolate_split(klist, flist, Alist, *elements, j);
  }
  const double e = measure[u] * split_error_factor;
  measure[u] = measure[L] = e;
  cellflags[u] |= CellFlag::SPLITTED;
  cellflags[L] |= CellFlag::SPLITTED;
  const int pA = rotation[0], pB = rotation[1], pX = rotation[2], pY = rotation[3];
  if (imaging) {
    BoundarySplit& r = bsplits.current();
    bool added = false;
    if (nabor(u, pX) < 0) {
      r.add_pair(u, pX, L, 4);
      added = true;
    }
    if (nabor(u, pY) < 0) {
      r.add_pair(u, pY, L, 3);
      added = true;
    }
    if (added) {
      r.axis[0] = nodix(u, pA);
      r.axis[1] = nodix(L, 1);
    }
  }
  if (splithistory) {
    splitnode[u].push(16 * pA + pB);
    splitnode[L].push(0x12);
  }
}

void CompMesh::before_merge_pairs(const LVector& keep, const LVector& partners) {
  if (!elements) return;
  CellElementArray& old = *elements;
  old.resize(0, std::max(2 * keep.length, old.capacity));
  for (int i = 1; i <= keep.length; ++i) {
    add_element(keep[i], old);
    add_element(partners[i], old);
  }
}

void CompMesh::after_merge_pairs(int merged, int mask, int removed, int pair) {
  if (built && ucoflist.length > 0 && elements && elements->count >= 2 * pair) {
    select_coefficients(selection, mask, 3);
    CellElement& e = *element;
    load_element(e, merged);
    // Each point from the old half that holds it, else the one it lies least outside.
    if (selection.length > 0) transfer_cell(e, *elements, 2 * pair - 1, 2 * pair, selection, vslices, Write::all);
  }
  measure[merged] += measure[removed];
}

bool CompMesh::merge3_ready(int A, int N, CellEnvironment& E, int& ring, double limit) {
  ring = CoreRefine::leg_environment(*this, A, N, E);
  const int n = E.kcells.length;
  E.lcells.resize(n, std::max(n, E.lcells.limit()));
  if (ring < 0 || n == 0) return false;
  int far = 0;
  for (int k = 1; k <= n; ++k) {
    const int c = E.kcells[k];
    if (!cell_live(c) || measure[c] > limit || !has_history(*this, c)) return false;
    if (cellflags[c] & (CellFlag::SPLITTED | CellFlag::MERGED)) return false;
    const int code = last_code(*this, c), h = (code >> 4) & 15, l = code & 15;
    if (h < 1 || h > 4 || l < 1 || l > 4 || h == l || nodix(c, h) != A || nodix(c, l) != N) return false;
    const int partner = nabor(c, h);
    if (!cell_live(partner) || !has_history(*this, partner)) return false;
    if (measure[partner] > limit || (cellflags[partner] & (CellFlag::SPLITTED | CellFlag::MERGED))) return false;
    const int pcode = last_code(*this, partner), h2 = (pcode >> 4) & 15, l2 = pcode & 15;
    if (h2 < 1 || h2 > 4 || l2 < 1 || l2 > 4 || nodix(partner, l2) != N) return false;
    const int B = nodix(partner, h2);
    if (far == 0) far = B;
    if (B != far) return false;
    E.lcells[k] = partner;
  }
  return true;
}

int CompMesh::merge_cell3(int c, double limit) {
  TRACE_ROUTINE("CompRefine::merge_cell3");
  if (!cell_live(c) || (cellflags[c] & CellFlag::SPLITTED) || !has_history(*this, c)) return 0;
  const int code = last_code(*this, c), h = (code >> 4) & 15, l = code & 15;
  if (h < 1 || h > 4 || l < 1 || l > 4 || h == l) return 0;
  const int A = nodix(c, h), N = nodix(c, l);
  SplitNestGuard guard(splitnest, 0);
  CellEnvironment& E = guard.record();
  int ring = 0;
  if (!merge3_ready(A, N, E, ring, limit)) return 0;
  // A chain that ends on a periodic or jump face has image rings; they are not merged yet, so
  // the chain stays split and the images stay alike.
  if (ring == 0) {
    const int n = E.kcells.length;
    if (nabor(E.kcells[1], E.rightnab[1]) < 0 || nabor(E.kcells[n], E.leftnab[n]) < 0) return 0;
  }
  return CoreRefine::merge_pairs3(*this, E.kcells, E.lcells);
}

