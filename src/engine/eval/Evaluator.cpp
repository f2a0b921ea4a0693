// Construction and binding of evaluators, and borrowing them from the calling thread's pool.
#include "eval/EvaluatorStore.h"
#include "problem/Evaluator.h"

#include <cstdio>

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorPool.h"
#include "eval/SolutionSet.h"
#include "expr/ThreadWorkspace.h"
#include "mesh/CoreMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
constexpr const char* too_many_text = "Too many Evaluators";
constexpr const char* illegal_release_text = "Illegal Release of Evaluator";
constexpr int quadloc_arrays = 13;
constexpr int work_stack_entries = 50;

// A thread without a record counts as thread 0, so a constructed evaluator carries a usable index
// even before a pool stamps it.
int16_t calling_thread() {
  ThreadRecord* r = find_thread_record(-1);
  return r ? r->index : 0;
}
}  // namespace

// The evaluator owns its store, quadrature arrays and cell, but point only borrows the point
// inside the cell, so it must not outlive that cell. Integrals aim it elsewhere for a while and
// must set it back.
Evaluator::Evaluator()
    : thread(calling_thread()),
      store(std::make_unique<EvaluatorStore>()),
      quadloc(std::make_unique<BasisPointArray[]>(quadloc_arrays)),
      cell(std::make_unique<CellElement>()),
      point(&cell->point) {}

Evaluator::~Evaluator() = default;

int Evaluator::region() const { return cell->cell > 0 ? cell->region : compartment; }

void Evaluator::place_point(const DPoint3& p) {
  point->point = p;
  // The functions of a revolved 3D geometry (its turned walls and surfaces) read the radius
  // and angle of the point about the axis.
  if (const PDEData* d = pde(); d && d->cylinder_axis) {
    double rc[2];
    cylinder_coords(rc, p, d->cylinder_axis);
    point->radius = rc[0];
    point->angle = rc[1];
  }
}

// Clears what an earlier problem left behind, so an evaluator can be bound again without being
// rebuilt. With no problem in the slot, the solution becomes null and the time 0.
void Evaluator::bind(ProblemSlot slot) {
  problem = slot;
  vq_count = sq_count = 0;
  power_warnings = 0;
  sqrt_logged = 0;
  store->arg_frames.Resize(0, 0);
  call_stack.length = 0;
  PDEData* p = pde();
  solution = p ? p->current_solution : nullptr;
  time = p ? p->current_time : 0;
  // The work vectors are sized once and kept over later binds; only the count in use goes back to
  // zero.
  if (store->work_vectors.limit() == 0) store->work_vectors.Resize(0, work_stack_entries);
  store->work_vectors_used = 0;
  context = nullptr;
  orientation = nullptr;
  point = &cell->point;
  tangent_sign = 1.0;
}

void Evaluator::set_solution(SolutionSet* set, double at_time) {
  solution = set;
  time = at_time;
}

void Evaluator::set_mesh(const CoreMesh& mesh) { cell->attach_mesh(mesh); }

void Evaluator::load_slices() {
  if (!solution) return;
  // One shared empty vector stands in for the coefficient counts when no problem is bound.
  static const LVector no_counts;
  PDEData* p = pde();
  cell->use_set(solution->nodal, p ? p->vcofnum : no_counts);
}

void EvaluatorPool::create() {
  for (int i = 1; i <= size; ++i) entries[i] = std::make_unique<Evaluator>();
  top = 0;
}

void EvaluatorPool::destroy() {
  for (int i = 1; i <= size; ++i) entries[i].reset();
  top = 0;
}

// Entries run from 1 to size, and top is both the number lent and the index of the last one lent.
// With top = 2 the caller gets entry 3 and top becomes 3. The count rises only after both checks.
Evaluator* EvaluatorPool::next(int thread_index) {
  if (top >= size) Exec_Error(too_many_text);
  Evaluator* e = entries[top + 1].get();
  if (!e) Exec_Error(too_many_text);
  ++top;
  e->power_warnings = 0;
  e->sqrt_logged = 0;
  e->thread = static_cast<int16_t>(thread_index);
  return e;
}

Evaluator* Evaluator::get_evaluator(int thread_index) {
  TRACE_ROUTINE("Evaluator::get_evaluator");
  ThreadWorkspace& ws = ThreadWorkspace::of_thread(thread_index);
  return ws.pool->next(trace_record->index);
}

Evaluator* Evaluator::get_mesh_evaluator(const CoreMesh& mesh, SolutionSet* set, int thread_index, double at_time) {
  Evaluator* e = get_evaluator(thread_index);
  e->set_mesh(mesh);
  e->set_solution(set, at_time);
  return e;
}

// The pool is found through the thread index stamped on the evaluator when it was lent; a null
// evaluator falls back to index -1.
void Evaluator::release_evaluator(Evaluator* evaluator) {
  TRACE_ROUTINE("Evaluator::release_evaluator");
  pop_ev(*ThreadWorkspace::of_thread(evaluator ? evaluator->thread : -1).pool, evaluator);
}

// Loans end in reverse order: after borrowing A and then B, B must be released before A. Anything
// other than the top entry, or a release from an empty pool, is logged with the trace chain and
// raised as an error.
void Evaluator::pop_ev(EvaluatorPool& pool, Evaluator* evaluator) {
  const int top = pool.top;
  Evaluator* on_top = top >= 1 ? pool.entries[top].get() : nullptr;
  if (top < 1 || on_top != evaluator) {
    ThreadRecord* r = find_thread_record(-1);
    const int index = r ? r->index : 0;
    log_line("Thread %d POP_EV[%d] release=%p top=%p\n", index, top, static_cast<void*>(evaluator),
             static_cast<void*>(on_top));
    if (r && r->trace) log_line("%s\n", r->trace->chain_text(5));
    Exec_Error(illegal_release_text);
  }
  pool.top = top - 1;
}
