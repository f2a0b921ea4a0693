// The Jacobian assembly driver and its threaded cell loop: the job thread prepares the master
// matrix, the service threads load the cell terms of contiguous cell ranges, and the job
// thread adds the equation scales, the terms that are not cell integrals, the reduction and
// the scaling.
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include "base/GlobalData.h"
#include "base/Mutex.h"
#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"
#include "eval/BorrowedEvaluator.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "expr/Tree.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/Coupling.h"
#include "solve/CouplingLookups.h"
#include "solve/ElementBlocks.h"
#include "solve/MasterMatrix.h"
#include "solve/Measure.h"

using coupling_lookups::field_count;
using coupling_lookups::has_active_coefficients;
using coupling_lookups::is_global;

namespace {

using coupling_lookups::timing_on;

// The -B fault hook: worker w raises a signal when the low four bits of the word name it.
void fault_hook(int worker) {
  const int word = global_data().fault_rate;
  if (word != 0 && (word & 15) == worker) Platform::test_exception(word);
}

// The failing tree and its context to the worker's debug file, under the headings of a
// worker's evaluation error.
void log_failure(ThreadRecord* record, const RTException& error, const Tree* tree, const Tree* context) {
  FILE* f = record ? record->debug_file : nullptr;
  if (!f) return;
  if (tree) {
    char heading[1024];
    snprintf(heading, sizeof heading, "PARTIAL_MATRIX: %s\nEVALUATING", error.message() ? error.message() : "");
    Tree::print_tree(tree, f, heading);
  }
  if (context) Tree::print_tree(context, f, "IN CONTEXT");
  fflush(f);
}

// The cells first..last of the worker's range (run under the worker's recovery point).
void cell_loop(PDEData& p, int first, int last, Evaluator& E1, ElementBlocks& W) {
  CompMesh& mesh = *p.mesh;
  const NVector& vars = p.group_variables;
  const NVector& eqs = p.group_equations;
  const int neq = vars.length;
  const bool group = p.settings.GROUPLOAD != 0;
  const bool constraints = !p.constraints.empty();
  for (int c = first; c <= last; ++c) {
    const int flags = mesh.cellflags[c];
    if (flags & CellFlag::LIVE) {
      mesh.load_element(*E1.cell, c);
      E1.volume_weights();
      E1.load_slices();
      const int nn = E1.cell->ncof;
      if (group) W.clear_store(neq, nn);
      if (flags & CellFlag::BOUNDING) E1.surface_weights();
      for (int j = 1; j <= neq; ++j) {
        const int v = vars[j], e = j <= eqs.length ? eqs[j] : 0;
        if (is_global(p, v))
          Coupling::global_matrix(p, c, v, e, E1, W);
        else if (has_active_coefficients(p, v))
          Coupling::field_matrix(p, c, v, e, E1, W);
      }
      if (group) Coupling::flush_blocks(p, E1, W);
      if ((flags & CellFlag::CONST) && constraints) Coupling::constraint_rows(p, E1, W);
    }
    if (c % 4096 == 0) p.tick();
  }
}

}  // namespace

int Coupling::progress_mask(int cells) {
  const double n = std::max(33.0, 0.01 * cells);
  const int k = static_cast<int>(std::log(n) / std::log(2.0));
  return (1 << k) - 1;
}

void Coupling::matrixthread(void* data, int first, int last, int worker, ThreadIndex index) {
  MatrixTask& task = *static_cast<MatrixTask*>(data);
  PDEData& p = *task.problem;
  const uint32_t start = GlobalData::clock_ms();
  partial_matrix(p, task, first, last, worker, index);
  ThreadRecord* record = get_thread_record(index);
  if (timing_on(p) && record && record->debug_file) {
    fprintf(record->debug_file, "Thread %d MatrixThread[%d,%d] %d ms\n", worker, first, last,
            static_cast<int>(GlobalData::elapsed_ms(start)));
    if (p.getdbflag("FFLUSH")) fflush(record->debug_file);
  }
}

void Coupling::partial_matrix(PDEData& p, MatrixTask& task, int first, int last, int worker,
                              ThreadIndex index) {
  TRACE_ROUTINE("Coupling::partial_matrix");
  const uint32_t start = GlobalData::clock_ms();
  // The workspace and the evaluators live outside the recovery point: a signal's jump skips
  // the destructors of everything inside it.
  ElementBlocks W;
  W.bind(index);
  // A worker with an empty range takes no evaluators.
  std::optional<BorrowedEvaluator> E1, E2;
  if (first <= last) {
    E1.emplace(index, *p.mesh, task.solution, task.time);
    E2.emplace(index, *p.mesh, task.solution, task.time);
    for (Evaluator* e : {E1->get(), E2->get()})
    {
      if (e->problem != task.slot) {
        e->bind(task.slot);
        e->set_solution(task.solution, task.time);
      }
      e->failed_node = e->failed_context = nullptr;
      e->failed_message.clear();
    }
  }
  const int n = coupling_lookups::bige(p).length;
  // Outside the recovery point too: a signal's jump must not leave the thread in the range.
  OrderedLoads::RangeScope range(p.master->ordered_loads, task.ordered ? worker : 0);
  try {
    // Both fault hooks run under this routine's recovery point, so that an injected signal
    // is reported as this routine's.
    platform::guarded(trace_name, [&] {
      fault_hook(worker);
      if (first > last) return;
      W.lbige.resize(n, 0);
      W.lbige.fill(0.0);
      W.lpose.resize(n, 0);
      W.lpose.fill(0);
      W.lnege.resize(n, 0);
      W.lnege.fill(0);
      if (!task.cell_scales.empty()) {
        W.cell_scales = task.cell_scales.data();
        W.scale_stride = p.group_variables.length;
      }
      fault_hook(worker);
      cell_loop(p, first, last, **E1, W);
    });
  } catch (const RTException& error) {
    // The evaluator's failing node when it has a script position, else the Jacobian tree
    // being evaluated (which carries its equation's position).
    const Tree* node = E1 ? (*E1)->failed_node : nullptr;
    const bool placed = node && node->where.file;
    const Tree* tree = placed ? node : W.tree ? W.tree : node;
    const Tree* context = placed && (*E1)->failed_context ? (*E1)->failed_context : W.context;
    {
      Locker hold(*task.lock, "Partial_matrix", index);
      if (!p.failed_tree) {
        p.failed_tree = tree;
        p.failed_context = context;
        p.failed_message = E1 ? (*E1)->failed_message : std::string();
      }
    }
    // A signal that interrupted a row load skipped the release of its row stripe.
    p.master->row_locks.release_abandoned();
    log_failure(trace_record, error, tree, context);
    p.interrupt_source->store(5);
    // A signal may have left the evaluator's work stacks part-way; start it afresh.
    if (E1) (*E1)->bind(task.slot);
    throw;
  }
  if (first > last) return;
  if (timing_on(p) && trace_record->debug_file)
    fprintf(trace_record->debug_file, "Thread %d PARTIAL MATRIX CELL LOOP %d ms\n", worker,
            static_cast<int>(GlobalData::elapsed_ms(start)));
  const bool by_cell = W.cell_scales != nullptr;
  {
    Locker hold(*task.lock, "Partial_matrix", index);
    for (int v = 1; v <= n; ++v) {
      if (!by_cell) coupling_lookups::bige(p)[v] += W.lbige[v];
      p.pose[v] += W.lpose[v];
      p.nege[v] += W.lnege[v];
    }
  }
  if (timing_on(p) && trace_record->debug_file)
    fprintf(trace_record->debug_file, "Thread %d PARTIAL MATRIX %d ms\n", worker,
            static_cast<int>(GlobalData::elapsed_ms(start)));
}
