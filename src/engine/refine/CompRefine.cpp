// The refinement driver: cycles of a merge pass (smallest errors first) and a split pass
// (largest first) over the computational mesh until no cell is split any more.
#include <chrono>
#include <memory>

#include "base/ServiceThreadVector.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "refine/CompRefine.h"
#include "refine/CoreRefine.h"
#include "refine/HeapOrder.h"
#include "refine/SplitTransfers.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"

double split_error_factor = 0.25;

namespace {

// Milliseconds since the start mark, as the timing lines show them.
int elapsed_since(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

void timing_line(bool on, const char* format, std::chrono::steady_clock::time_point start) {
  if (!on) return;
  FILE* file = find_thread_record(-1)->log_file;
  if (file) fprintf(file, format, elapsed_since(start));
}

// The deferred transfers of the split passes of a refine, hung on the mesh while a pass runs
// and taken off on every way out, with the coefficients the pass holds. The record is the
// mesh's own and keeps its storage from pass to pass and from refine to refine.
class DeferredScope {
public:
  DeferredScope(CompMesh& mesh, bool on) : mesh_(mesh) {
    if (!on) return;
    if (!mesh.transfer_record)
      mesh.transfer_record = {std::make_unique<SplitTransfers>(mesh).release(),
                              [](SplitTransfers* t) { std::default_delete<SplitTransfers>()(t); }};
    transfers_ = mesh.transfer_record.get();
  }
  // On the way out of a failed pass the held coefficients are written, so that the mesh the
  // error report reads is whole; a second failure there must not end the process.
  ~DeferredScope() {
    mesh_.deferred = nullptr;
    try {
      mesh_.write_pending_coefficients();
    } catch (...) {
    }
  }
  DeferredScope(const DeferredScope&) = delete;
  DeferredScope& operator=(const DeferredScope&) = delete;
  // A pass begins that may split the given number of cells: each cell above the split limit
  // is split at most once by the pass itself, and the splits it makes the neighbours share
  // out their errors too, so that bound is seldom passed (the record then grows).
  // The new coefficients of the pass are numbered as they come and written at its end: no
  // one reads them before the transfers.
  void start(int cells) {
    if (!transfers_) return;
    transfers_->reserve(cells);
    mesh_.deferred = transfers_;
    mesh_.hold_coefficients();
  }
  void carry_out(ServiceThreadVector* team) {
    mesh_.deferred = nullptr;
    mesh_.write_pending_coefficients();
    if (transfers_) transfers_->carry_out(team);
  }

private:
  CompMesh& mesh_;
  SplitTransfers* transfers_ = nullptr;
};

}  // namespace

int CompMesh::refine(int cell_limit, bool merge, double S, double M) {
  TRACE_ROUTINE("CompRefine::refine");
  split_error_factor = 0.25;
  if (ncells - deadcells <= 0) return 0;
  const bool timing = problem && problem->timing;
  const auto start = std::chrono::steady_clock::now();
  if (measure.length < ncells) Exec_Error("Refine: the error measure does not cover every cell");

  // No cell needs more than three splits in one refine: 16.16 S reaches S after three
  // quarterings.
  const double cap = S * 1.01 / 0.0625;
  for (int c = 1; c <= ncells; ++c) {
    if (!cell_live(c)) continue;
    cellflags[c] &= static_cast<uint16_t>(~(CellFlag::SPLITTED | CellFlag::MERGED));
    if (measure[c] > cap) measure[c] = cap;
  }
  auto reconnecting = [this](int c) {
    if (!problem) return false;
    const int r = cellreg[c];
    return r >= 1 && r <= problem->anyreconnect.length && problem->anyreconnect[r] != 0;
  };

  ServiceThreadVector* team = problem ? problem->service_team : nullptr;
  // The cells by ascending error. The split pass reads it from the top and mostly stops
  // long before the bottom, so the order is extracted only as far as a pass reads it.
  HeapOrder korder;
  DeferredScope scope(*this, team && team->count() >= 2 && SplitTransfers::applies(*this));
  DVector errors;  // the copy every stop decision of a cycle is made on
  errors.name = "refine errors";
  int merges = 0, splits = 0;
  for (;;) {
    const int n = ncells;
    errors.resize(n, n);
    // Live cells the split pass may split, and live cells it reads before it stops.
    int above = 0, reached = 0;
    for (int c = 1; c <= n; ++c) {
      errors[c] = measure[c];
      if (!cell_live(c)) continue;
      if (errors[c] > S) ++above;
      if (!(S > errors[c])) ++reached;
    }
    // A cycle that merges nothing and whose split pass stops at its first live cell (the
    // last cycle of most refines) needs no order.
    const bool ordered = merge || reached > 0;
    if (ordered) korder.start(errors, team);

    if (merge) {
      for (int p = 1; p <= n; ++p) {
        const int c = korder.at(p);
        if (!cell_live(c) || reconnecting(c)) continue;
        if (errors[c] > M) break;
        if (cellflags[c] & (CellFlag::SPLITTED | CellFlag::MERGED)) continue;
        if (M > measure[c]) merges += dim == 1 ? merge_cell1(c, M) : dim == 2 ? merge_cell2(c, M) : merge_cell3(c, M);
      }
    }
    timing_line(timing, refine_texts::merge_ms, start);

    // Split pass. A split the primitive refuses (0) is not counted: a cell that cannot be
    // split must not keep the cycles going. With a team the transfers wait for the end of the
    // pass and then run on it.
    int live = ncells - deadcells, split_now = 0;
    double last = 0;
    scope.start(above);
    for (int p = ordered ? n : 0; p >= 1; --p) {
      const int c = korder.at(p);
      if (cell_live(c)) {
        last = errors[c];
        if (S > errors[c] || cell_limit < live) break;
        if (!(cellflags[c] & CellFlag::MERGED) && measure[c] > S) {
          const int node = dim == 1   ? CoreRefine::split_cell1(*this, c)
                           : dim == 2 ? CoreRefine::bisect_cell2(*this, c, 1)
                                      : CoreRefine::subdivide3(*this, c, 1);
          if (node > 0) {
            ++split_now;
            ++splits;
          }
          live = ncells - deadcells;
        }
      }
      if (p % 256 == 0 && problem) problem->tick();
    }
    scope.carry_out(team);
    timing_line(timing, refine_texts::split_ms, start);
    M *= 1.5;
    if (split_now == 0 || M > 0.5 * last) break;
  }
  if (deadcells + deadnodes + deadsides + deadlegs > 0) mesh_compress(0x13F, 0);
  timing_line(timing, refine_texts::refine_ms, start);
  return merges + splits;
}
