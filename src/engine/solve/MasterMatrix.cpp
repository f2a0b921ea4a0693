// The master matrix record: construction, the strategy, the row maps, the block views of the
// right side and solution, and the coefficient blocks the block preconditioners invert.
#include "solve/MasterMatrix.h"

#include <cstdarg>
#include <cstdio>

#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/FrontEnd.h"

namespace {

// Relaxed access is enough, as the flag guards no other data; a change does not reach matrices
// already built.
std::atomic<bool> fallback_on{false};

constexpr const char* blocking_error = "Blocking error";

// A one-entry row map (globals and constraints), or a mesh map of `coefficients` entries.
void zeroed(LVector& map, int length) {
  map.resize(length, -1);
  // Zero marks an entry without a row; real rows start at 1.
  map.fill(0);
}

}  // namespace

bool MasterMatrix::fallback_setting() { return fallback_on.load(std::memory_order_relaxed); }

void MasterMatrix::set_fallback_setting(bool on) {
  fallback_on.store(on, std::memory_order_relaxed);
}

MasterMatrix::MasterMatrix() : fallback(fallback_setting() ? 1 : 0) {
  owner_thread = find_thread_record(-1)->index;
  ls.name = "ls";
  rs.name = "rs";
  VCRowmap.name = "VCRowmap";
  merged_sizes.name = "Pblocksizes";
  for (DVector* view : {&rI, &rB, &rG, &rK, &rM, &uI, &uB, &uG, &uK, &uM}) view->mark_view();
}

MasterMatrix::~MasterMatrix() {
  // Runs before the members are destroyed, so the views let go of RHS and U while both still
  // exist.
  for (DVector* view : {&rI, &rB, &rG, &rK, &rM, &uI, &uB, &uG, &uK, &uM}) view->clear_view();
}

void MasterMatrix::set_strategy(SolverStrategy& s) {
  // The pointer is kept and make_blocks reads lublocksize through it later, so the strategy must
  // outlive its use here.
  strategy = &s;
  method = s.Method;
  preconditioner = s.Precon;
  direct = s.direct;
  use_lapack = s.MKL;
  direct_limit = s.directlimit;
  small_limit = s.directblimit;
  Vnames = s.Vnames;
  // Orthomin needs a symmetric preconditioner, which "BlockInv" is not.
  if (method == krylov_codes::orthomin && preconditioner == krylov_codes::block_inv)
    method = krylov_codes::lanczos;
}

void MasterMatrix::clear_maps() {
  TRACE_ROUTINE("MasterMatrix::clear_maps");
  bi_coupled = boundary_eliminated = scaled = 0;
  ordered_loads.forget();
  Tmx.clear();
  IB.clear();
  BB.clear();
  nI = nB = nG = nK = nM = nT = 0;
  offset_B = offset_G = offset_K = 0;
  range_u.resize(0, -1);
  range_v.resize(0, -1);
  scale_e.resize(0, -1);
  // These two lists grow by push in map_block and are indexed by row, so leftovers would shift
  // every later row's owner.
  row_variable.resize(0, -1);
  row_coefficient.resize(0, -1);
  k_block = 0;
  k_start = 0;
}

void MasterMatrix::create_row_maps(int fields, int coefficients, int globals, int constraints) {
  TRACE_ROUTINE("MasterMatrix::create_row_maps");
  if (fields < 0 || coefficients < 0 || globals < 0 || constraints < 0)
    uncle("MasterMatrix: negative map size");
  const int variables = fields + globals + constraints;
  VCRowmap.Resize(variables, 0);
  // With 2 fields, 10 coefficients, 1 global and 1 constraint, the four vectors have lengths 10,
  // 10, 1 and 1.
  for (int v = 1; v <= variables; ++v) zeroed(VCRowmap[v], v <= fields ? coefficients : 1);
  zeroed(global_map, globals);
  zeroed(constraint_map, constraints);
}

// Returns v unchanged so that the check can stand inside an index expression.
int MasterMatrix::check_variable(int v) const {
  if (v < 1 || v > VCRowmap.length) index_error(v, VCRowmap.length, "MasterMatrix", "VCRowmap");
  return v;
}

int MasterMatrix::row_of(int v, int c) const {
  const LVector& map = VCRowmap[check_variable(v)];
  if (c < 1 || c > map.length) index_error(c, map.length, "MasterMatrix", "VCRowmap");
  return map[c];
}

int MasterMatrix::global_row(int g) const {
  if (g < 1 || g > global_map.length) index_error(g, global_map.length, "MasterMatrix", "global map");
  return global_map[g];
}

int MasterMatrix::constraint_row(int k) const {
  if (k < 1 || k > constraint_map.length)
    index_error(k, constraint_map.length, "MasterMatrix", "constraint map");
  return constraint_map[k];
}

// Rows must arrive as all I, then B, G and K, because map_matrix derives the block offsets from
// the counts alone. The new row number is the running total nT.
int MasterMatrix::map_block(char letter, int v, int n) {
  switch (letter) {
    case 'I':
    case 'B': {
      LVector& map = VCRowmap[check_variable(v)];
      if (n < 1 || n > map.length) index_error(n, map.length, "MasterMatrix::map_block", "VCRowmap");
      if (letter == 'I')
        ++nI;
      else
        ++nB;
      ++nM;
      ++nT;
      map[n] = nT;
      break;
    }
    case 'G':
      if (n < 1 || n > global_map.length)
        index_error(n, global_map.length, "MasterMatrix::map_block", "global map");
      ++nG;
      ++nT;
      // The row is stored twice, so it can be found by variable number through VCRowmap or by
      // global number through global_map.
      VCRowmap[check_variable(v)][1] = nT;
      global_map[n] = nT;
      break;
    case 'K':
      if (nK + 1 > constraint_map.length)
        index_error(nK + 1, constraint_map.length, "MasterMatrix::map_block", "constraint map");
      ++nK;
      ++nT;
      VCRowmap[check_variable(v)][1] = nT;
      // Constraints are placed by the running count, not by n, which only goes into
      // row_coefficient. The two agree when the calls run 1, 2, 3 and so on, as in map_master.
      constraint_map[nK] = nT;
      break;
    default: {
      char text[80];
      snprintf(text, sizeof text, "Map Illegal Block %c", letter);
      Parse_Error(text);
    }
  }
  // One push per mapped row keeps the index of both lists equal to the row number.
  row_variable.push(v);
  row_coefficient.push(n);
  return nT;
}

void MasterMatrix::attach_views() {
  rI.set_view(RHS, 0, nI);
  rB.set_view(RHS, offset_B, nB);
  rG.set_view(RHS, offset_G, nG);
  rK.set_view(RHS, offset_K, nK);
  rM.set_view(RHS, 0, nM);
  uI.set_view(U, 0, nI);
  uB.set_view(U, offset_B, nB);
  uG.set_view(U, offset_G, nG);
  uK.set_view(U, offset_K, nK);
  uM.set_view(U, 0, nM);
}

void MasterMatrix::map_matrix() {
  TRACE_ROUTINE("MasterMatrix::map_matrix");
  ordered_loads.forget();
  if (nT <= 0) {
    // No rows: the views must not keep the blocks of an earlier mapping.
    attach_views();
    return;
  }
  Tmx.resize1(nT, nT);
  // The vectors take their new length before attach_views, since the views are windows into them.
  RHS.resize(nT, -1);
  U.resize(nT, -1);
  solver.set_matrix(Tmx, "Tmx");
  offset_B = nI;
  offset_G = nI + nB;
  offset_K = nI + nB + nG;
  attach_views();
  // Every constraint row has a diagonal entry, so the preconditioners find one.
  for (int r = offset_K + 1; r <= nT; ++r) Tmx.add_element(r, r, 0, 0.0);
  make_blocks();
}

void MasterMatrix::make_blocks() {
  TRACE_ROUTINE("MasterMatrix::make_blocks");
  block_sizes.resize(0, -1);
  g_block = k_block = 0;
  interior_blocks = mesh_blocks = 0;
  int current = 0;  // size of the block being extended
  for (int r = 1; r <= nM; ++r) {
    // Extends the block while neighbouring rows share a coefficient: coefficients 1, 1, 2, 2, 2
    // give sizes 2 and 3. A run longer than the largest block is split.
    if (r > 1 && row_coefficient[r] == row_coefficient[r - 1] && current < largest_block) {
      ++current;
    } else {
      if (current > 0) block_sizes.push(current);
      current = 1;
    }
    // The block holding row nI is still open and not yet pushed, hence the added one. It can run
    // on into the boundary rows when the first of them has the same coefficient.
    if (r == nI) interior_blocks = block_sizes.length + 1;
  }
  if (current > 0) block_sizes.push(current);
  mesh_blocks = block_sizes.length;
  if (nG > 0) {
    if (nG > largest_block) Exec_Error(blocking_error);
    g_block = block_sizes.push(nG);
  }
  if (nK > 0) {
    if (nK > largest_block) Exec_Error(blocking_error);
    k_block = block_sizes.push(nK);
    k_start = offset_K;
  }
  // The sizes must cover every row exactly once, otherwise the blocks would not line up with the
  // matrix.
  long total = 0;
  for (int b = 1; b <= block_sizes.length; ++b) total += block_sizes[b];
  if (total != nT) Exec_Error(blocking_error);
  if (strategy && strategy->lublocksize > 0) merge_blocks(strategy->lublocksize);
}

// Joins neighbouring interior blocks up to the limit without splitting any; block_sizes itself
// stays unchanged.
void MasterMatrix::merge_blocks(int limit) {
  TRACE_ROUTINE("MasterMatrix::merge_blocks");
  if (nT <= 0) return;
  if (limit > largest_block) {
    char text[96];
    snprintf(text, sizeof text, "BLOCKPRECON %d exceeds the largest block size %d", limit,
             largest_block);
    trap(text);
  }
  merged_sizes.resize(0, -1);
  merged_g_block = merged_k_block = 0;
  int accumulated = 0;
  for (int b = 1; b <= interior_blocks; ++b) {
    const int s = block_sizes[b];
    // With limit 6, sizes 2, 3, 3, 2 become 5 and 5, because 2 + 3 + 3 would pass the limit.
    if (accumulated + s <= limit) {
      accumulated += s;
    } else {
      // Nothing is pushed when the very first block already exceeds the limit; that block stays
      // whole as the new running size.
      if (accumulated > 0) merged_sizes.push(accumulated);
      accumulated = s;
    }
  }
  if (accumulated > 0) merged_sizes.push(accumulated);
  merged_interior = merged_sizes.length;
  // Boundary blocks are copied as they are, so merging never joins them to the interior blocks or
  // to each other.
  for (int b = interior_blocks + 1; b <= mesh_blocks; ++b) merged_sizes.push(block_sizes[b]);
  if (nG > 0) merged_g_block = merged_sizes.push(nG);
  if (nK > 0) merged_k_block = merged_sizes.push(nK);
  long total = 0;
  for (int b = 1; b <= merged_sizes.length; ++b) total += merged_sizes[b];
  if (debug_matrices) {
    if (FILE* file = find_thread_record(-1)->debug_file) {
      merged_sizes.print(file, "Pblocksizes", 6, 10);
      fprintf(file, "Merge_blocks T=%d block total=%ld\n", nT, total);
    }
  }
  if (total != nT) Exec_Error(blocking_error);
}

void MasterMatrix::reset_values(ServiceThreadVector* team) {
  // A stripe left held by a load that a fatal signal interrupted is free again.
  row_locks.reset();
  Tmx.fillthread(0.0, team);
  IB.fill(0.0);
  BB.fill(0.0);
  // These flags describe the values just cleared; newly loaded entries are neither reduced nor
  // scaled.
  bi_coupled = boundary_eliminated = scaled = 0;
  range_u.resize(0, -1);
  range_v.resize(0, -1);
  scale_e.resize(0, -1);
}

// Writes nothing when the calling thread has no debug file.
void MasterMatrix::debug_line(const char* format, ...) const {
  FILE* file = find_thread_record(-1)->debug_file;
  if (!file) return;
  va_list args;
  va_start(args, format);
  vfprintf(file, format, args);
  va_end(args);
  if (flush_debug) fflush(file);
}
