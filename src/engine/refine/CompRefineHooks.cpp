// The refinement hooks of the computational mesh: around every split and merge they carry the
// solution from the old cells into the new ones, share out the error measure, mark the cells
// and keep the split history by which cells merge back; and the 1D and 2D merge entries.
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"
#include "refine/SplitTransfers.h"

namespace {

constexpr int next3(int i) { return i % 3 + 1; }

int last_code(const CompMesh& m, int c) {
  const NVector& h = m.splitnode[c];
  return h.length > 0 ? h[h.length] : 0;
}

bool has_history(const CompMesh& m, int c) { return c <= m.splitnode.length && m.splitnode[c].length > 0; }

void push_code(CompMesh& m, int c, int code) {
  if (m.splithistory) m.splitnode[c].push(code);
}

void pop_code(CompMesh& m, int c) {
  if (has_history(m, c)) --m.splitnode[c].length;
}

void share_error(CompMesh& m, int c, int other) {
  const double e = m.measure[c] * split_error_factor;
  m.measure[c] = m.measure[other] = e;
  m.cellflags[c] |= CellFlag::SPLITTED;
  m.cellflags[other] |= CellFlag::SPLITTED;
}


}  // namespace

// ---- Value transfer.

void CompMesh::before_split1(int cell) { load_element1(cell, *elements); }

void CompMesh::after_split1(int a, int l, int) {
  TRACE_ROUTINE("CompMesh::after_split1");
  if (built && ucoflist.length > 0) {
    // The new node is a's second vertex; both interiors are new.
    klist.length = flist.length = 0;
    klist.push(a);
    flist.push(vertex_bit(2) | mask_interior);
    klist.push(l);
    flist.push(mask_interior);
    interpolate_split(klist, flist, Alist, *elements, 0);
  }
  if (cellflags[a] & CellFlag::WARPED) cellflags[l] |= CellFlag::WARPED;
  share_error(*this, a, l);
  push_code(*this, a, 0x12);
  push_code(*this, l, 0x21);
}

void CompMesh::before_merge1(int a, int b) { load_element_pair(a, b, *elements); }

void CompMesh::after_merge1(int kept, int removed) {
  TRACE_ROUTINE("CompMesh::after_merge1");
  if (built && ucoflist.length > 0) {
    klist.length = flist.length = 0;
    klist.push(kept);
    flist.push(mask_interior);
    interpolate_split(klist, flist, Alist, *elements, 0);
  }
  measure[kept] += measure[removed];
  pop_code(*this, kept);
  cellflags[kept] |= CellFlag::MERGED;
}

void CompMesh::before_merge2(int c1, int c2, int c3, int c4) {
  if (!elements) return;
  klist.length = 0;
  klist.push(c1);
  if (c2 > 0) {
    klist.push(c2);
    klist.push(c3);
  }
  klist.push(c4);
  load_elements(klist, *elements);
}

void CompMesh::after_merge2(int, int k1, int row1, int k2, int, int r2, int r1) {
  TRACE_ROUTINE("CompMesh::after_merge2");
  if (built && ucoflist.length > 0 && elements) {
    // k1's side at the place after the merge node's is the one the merge restored.
    klist.length = flist.length = 0;
    klist.push(k1);
    flist.push(side_bit(next3(row1)) | mask_interior);
    if (k2 > 0) {
      klist.push(k2);
      flist.push(mask_interior);
    }
    interpolate_split(klist, flist, Alist, *elements, 0);
  }
  auto absorb = [this](int kept, int removed) {
    measure[kept] += measure[removed];
    pop_code(*this, kept);
    cellflags[kept] |= CellFlag::MERGED;
  };
  absorb(k1, r1);
  if (k2 > 0) absorb(k2, r2);
  if (relinking && dim == 2 && problem) {
    get_cell_reconnect_data_2d(k1, problem->evaluator);
    if (k2 > 0) get_cell_reconnect_data_2d(k2, problem->evaluator);
  }
}

void CompMesh::before_split2(int a, int b) {
  if (deferred) {
    deferred->record_old(a, b);
    return;
  }
  thread_local CellElementArray unused;
  CellElementArray& old = elements ? *elements : unused;
  if (b > 0)
    load_element_pair(a, b, old);
  else
    load_element1(a, old);
}

void CompMesh::fix_split2(int a, int r0, int b, int q0, int db, int d) {
  TRACE_ROUTINE("CompRefine_2d::fix_split2");
  const int r1 = next3(r0), r2 = next3(r1);
  const int q1 = b > 0 ? next3(q0) : 0, q2 = b > 0 ? next3(q1) : 0;
  // a has the new node at r2 and new sides at r0 (its half of the split side) and r1; d its
  // half of the split side at r0; b its new side at q2; db only its interior.
  const int count = b > 0 ? 4 : 2;
  const int cells[4] = {a, d, b, db};
  const int masks[4] = {vertex_bit(r2) | side_bit(r1) | side_bit(r0) | mask_interior, side_bit(r0) | mask_interior,
                        b > 0 ? side_bit(q2) | mask_interior : 0, mask_interior};
  if (deferred) {
    deferred->record_new(cells, masks, count);
  } else if (built && ucoflist.length > 0) {
    klist.length = flist.length = 0;
    for (int i = 0; i < count; ++i) {
      klist.push(cells[i]);
      flist.push(masks[i]);
    }
    interpolate_split(klist, flist, Alist, *elements, 0);
  }
  if (validsides && imaging) {
    const int S = sidix(a, r0);
    if (S >= 1 && sbdid[S] > 0 && nabor(a, r0) < 0) bsplits.current().add_pair(a, r0, d, r0);
  }
  share_error(*this, a, d);
  if (b > 0) share_error(*this, b, db);
  if (b > 0) {
    push_code(*this, a, 16 + r2);
    push_code(*this, b, 32 + q1);
    push_code(*this, db, 48 + q2);
    push_code(*this, d, 64 + r1);
  } else {
    push_code(*this, d, 16 + r1);
    push_code(*this, a, 32 + r2);
  }
  // The reconnection data of the four cells follow the split.
  if (relinking && dim == 2 && problem && ucoflist.length > 0)
    for (int i = 0; i < count; ++i) get_cell_reconnect_data_2d(cells[i], problem->evaluator);
}

// ---- Merging.

bool CompMesh::merge1_ready(int node, double limit) {
  const LVector& cells = nodecells[node];
  if (cells.length != 2) return false;
  for (int i = 1; i <= 2; ++i) {
    const int c = cells[i];
    if (!cell_live(c) || measure[c] > limit || !has_history(*this, c)) return false;
    const int place = last_code(*this, c) & 15;
    if (place < 1 || place > 2 || nodix(c, place) != node) return false;
  }
  return true;
}

int CompMesh::merge_cell1(int cell, double limit) {
  if (!cell_live(cell) || (cellflags[cell] & CellFlag::SPLITTED) || !has_history(*this, cell)) return 0;
  const int place = last_code(*this, cell) & 15;
  if (place < 1 || place > 2) return 0;
  const int node = nodix(cell, place);
  if (!merge1_ready(node, limit)) return 0;
  return CoreRefine::merge_cell1(*this, node, limit);
}

bool CompMesh::merge2_ready(int node, double limit) {
  LVector& cells = nodecells[node];
  if (cells.length != 2 && cells.length != 4) return false;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!cell_live(c) || measure[c] > limit || !has_history(*this, c)) return false;
    const int place = last_code(*this, c) & 15;
    if (place < 1 || place > 3 || nodix(c, place) != node) return false;
  }
  order_nodecells(node);
  // The list starts at the cell that kept its number in the split (code 16 + place).
  for (int turn = 0; turn < cells.length && last_code(*this, cells[1]) >= 32; ++turn) rotate_nodecells(node);
  return true;
}

int CompMesh::merge_cell2(int cell, double limit) {
  TRACE_ROUTINE("CompRefine::merge_cell2");
  if (!cell_live(cell) || (cellflags[cell] & CellFlag::SPLITTED) || !has_history(*this, cell)) return 0;
  const int code = last_code(*this, cell), place = code & 15;
  if (place < 1 || place > 3) return 0;
  const int N = nodix(cell, place);
  if (!merge2_ready(N, limit)) return 0;
  const LVector& cells = nodecells[N];
  if (cells.length == 4) return CoreRefine::merge_quad2(*this, N);
  if (!imaging) return CoreRefine::merge_pair2(*this, N);
  // a is the cell the split made (high bits 1), b the one that kept its number (2); their
  // halves of the split boundary side lie two places and one place after N.
  int a = cells[1], b = cells[2];
  if ((last_code(*this, a) >> 4) == 2) std::swap(a, b);
  const int pa = vertex_index(a, N), pb = vertex_index(b, N);
  const int sb = next3(pb), sa = next3(next3(pa));
  const int g = nabor(b, sb), f = nabor(a, sa);
  if (g < 0 && f < 0) {
    const int m = nabor_index(-g, -b), o = nabor_index(-f, -a);
    if (m == 0 || o == 0) Exec_Error(garbled_images);
    const int image = nodix(-g, next3(m));
    if (image != nodix(-f, next3(next3(o)))) Exec_Error(garbled_images);
    if (image <= 0 || !merge2_ready(image, limit)) return 0;
    const int Bside = validsides ? sidix(-g, m) : 0, Wside = validsides ? sidix(-f, o) : 0;
    const int gi = -g, fi = -f;
    CoreRefine::merge_pair2(*this, N);
    CoreRefine::merge_pair2(*this, image);
    const int kept = cell_live(a) ? a : b;
    const bool use_g = !cell_live(fi);
    const int icell = use_g ? gi : fi, iside = use_g ? Bside : Wside;
    // The surviving cell's boundary side faces the surviving image cell.
    for (int k = 1; k <= 3; ++k) {
      const int n = nabor(kept, k);
      if (n < 0 && !cell_live(-n)) nabor(kept, k) = -icell;
    }
    int ks = 0;
    for (int k = 1; k <= 3; ++k)
      if (nabor(kept, k) == -icell) ks = k;
    for (int k = 1; k <= 3; ++k) {
      const int n = nabor(icell, k);
      if (n < 0 && !cell_live(-n)) nabor(icell, k) = -kept;
    }
    if (validsides && ks > 0 && iside > 0 && sideimage.length >= std::max(sidix(kept, ks), iside)) {
      sideimage[sidix(kept, ks)] = iside;
      sideimage[iside] = sidix(kept, ks);
    }
    return 2;
  }
  if (g != 0 || f != 0) Exec_Error(interior_boundary_split);
  return CoreRefine::merge_pair2(*this, N);
}
