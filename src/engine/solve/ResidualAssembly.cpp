// The residual assembly: the cell terms of every field equation on the job's service team,
// then the point, global, constraint and boundary terms, rigid rows and contact continuity
// on the job thread, all loaded into the master matrix's right side.
#include <vector>

#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ServiceThreadVector.h"
#include "base/TraceGuard.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"
#include "solve/CellLoopTeam.h"
#include "solve/CellPattern.h"
#include "solve/BCTabulation.h"
#include "solve/MasterMatrix.h"
#include "solve/Residual.h"

namespace {
// Builds the right side in two phases that must not overlap. In build_residual the job thread
// clears RHS, marks the cell ranges and starts the service team; each worker enters through
// residualthread, leases its evaluators and sums cell_terms over its range, reporting failures and
// early stops through the shared ResidualContext. Only after the team is done and the kept loads
// are added does the job thread load node, global, constraint and boundary terms one after
// another. Rigid rows and contact pairs follow, because they act on rows that are already summed,
// and reduction and scaling come last.
constexpr const char* partial_failure = "PARTIAL_RESIDUAL: %s\nEVALUATING";
constexpr int stop_word = 5;  // the interrupt word's value that ends the other workers' loops

// An evaluator of the calling thread's pool, returned on every exit (LIFO with the others).
class EvaluatorLease {
public:
  EvaluatorLease(const CoreMesh& mesh, SolutionSet* set, int thread, double time)
      : e_(Evaluator::get_mesh_evaluator(mesh, set, thread, time)) {
    // A pooled evaluator can still carry the failure of an earlier use, so these fields are
    // emptied before report_failure could take them for a new one.
    e_->failed_node = e_->failed_context = nullptr;
    e_->failed_message.clear();
  }
  ~EvaluatorLease() { Evaluator::release_evaluator(e_); }
  // A copy would release the same evaluator twice.
  EvaluatorLease(const EvaluatorLease&) = delete;
  EvaluatorLease& operator=(const EvaluatorLease&) = delete;
  Evaluator& operator*() const { return *e_; }
  Evaluator* operator->() const { return e_; }

private:
  Evaluator* e_;
};

// Regions count from 1. A null result means the equation has no such form in the region, which
// callers use as the test for time and convection terms.
const Tree* at_region(const treeVECTOR& forms, int r) { return r >= 1 && r <= forms.length ? forms[r] : nullptr; }

// The cell's terms of every field equation active in its region, added to the worker's own
// right side.
void cell_terms(PDEData& p, MasterMatrix& T, Evaluator& E, int cell, DVector& cr, DVector& cvg, DVector& part) {
  CompMesh& M = *p.mesh;
  // The order matters: the element is loaded first, then its slices and volume weights, before an
  // integral is taken.
  M.load_element(*E.cell, cell);
  E.load_slices();
  E.volume_weights();
  const int R = M.cellreg[cell];
  for (int j = 1; j <= p.equations.count; ++j) {
    const Equation& e = *p.equations[j];
    const int v = e.variable;
    if (e.kind != FieldEquation || v < 1 || v > p.variable_count || p.variables[v].is_global) continue;
    // Activity is looked up per region, so a variable can load rows in one cell and be passed over
    // in the next. Point equations are left to node_residual.
    const int state = p.activity(v, R);
    if (state == 0 || state == 2 || e.point_equation) continue;
    if (p.full_residual && e.upwind && at_region(e.upwind_convection, R))
      E.upwind_weights(at_region(e.upwind_diffusion, R), at_region(e.upwind_convection, R), e.time_dependent, e.sign);
    E.vol_galerkin(cr, at_region(e.source_form, R));
    if (p.full_residual) {
      E.vol_galerkin(cvg, at_region(e.volume_form, R));
      // cr ends as source minus volume minus time, the negative residual: integrals of 5, 3 and 1
      // leave 1. cvg is scratch, refilled for each form.
      cr.sub(cvg);
    }
    if (e.time_dependent && p.time_residual && at_region(e.time_form, R)) {
      E.vol_galerkin(cvg, at_region(e.time_form, R));
      cr.sub(cvg);
    }
    T.add_rhs("I+", E.cell->ecofix, cr, v, part);
  }
}
}  // namespace

// The team passes its context as void*, so the cast holds only while run_shared is given the
// address of a ResidualContext.
void residualthread(void* context, int first, int last, int worker, ThreadIndex index) {
  Residual::partial_residual(*static_cast<ResidualContext*>(context), first, last, worker, index);
}

void Residual::partial_residual(ResidualContext& k, int first, int last, int worker, ThreadIndex index) {
  TRACE_ROUTINE("Residual::partial_residual");
  PDEData& p = *k.problem;
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  EvaluatorLease E1(M, k.set, index, k.time);
  EvaluatorLease E2(M, k.set, index, k.time);
  DVector cr("cr", index), cvg("cvg", index);
  // In cell order (see OrderedLoads) the range adds into RHS at once; otherwise into a share
  // of its own, added to RHS under the lock once the range is done.
  OrderedLoads::RangeScope range(T.ordered_loads, k.ordered ? worker : 0);
  DVector part("part", index);
  // The share spans all of RHS because a range's cells can reach rows anywhere. It must start at
  // zero since cell loads only add to it.
  if (!k.ordered) {
    part.resize(T.RHS.length, T.RHS.length);
    part.fill(0.0);
  }
  DVector& target = k.ordered ? T.RHS : part;
  std::atomic<int32_t>& word = *p.interrupt_source;
  const int P = p.progress_mask + 1;
  int counted = 0;
  platform::guarded("Residual::partial_residual", [&] {
    for (int i = first; i <= last; ++i) {
      // Cells are counted in whole blocks of P. With P = 16 and cells 1 to 40, counted reaches 32
      // and the remainder added after the loop, 40 % 16 = 8, completes 40.
      if ((i - first + 1) % P == 0) {
        counted += P;
        p.test_interrupt(index);
      }
      if (M.cellflags[i] & CellFlag::LIVE) {
        try {
          cell_terms(p, T, *E1, i, cr, cvg, target);
        } catch (const RTException& error) {
          {
            // The failed flag is tested and set under one lock, so the first worker to report
            // keeps its tree and message and later failures do not overwrite them.
            Locker hold(k.report_lock, trace_name, index);
            if (!k.failed.load()) report_failure(p, *E1, partial_failure, error);
            k.failed.store(1);
          }
          // Set after the report is stored; the other workers see the word after their current
          // cell and leave their loops.
          word.store(stop_word);
          throw;
        }
      }
      if (i % 256 == 0) p.tick();
      if (word.load(std::memory_order_relaxed) == stop_word) {
        // A stop seen at the range's last cell has left nothing undone, so only an earlier exit
        // marks the right side as incomplete.
        if (i < last) k.stopped_early.store(1);
        break;
      }
    }
  });
  if (!k.ordered) T.combine_partial_rhs(part);
  k.progress += counted + (last - first + 1) % P;
}

void Residual::build_residual(PDEData& p, SolutionSet& S, bool reduce, bool scale, double t) {
  TRACE_ROUTINE("Residual::build_residual");
  if (!p.mesh || !p.master) Exec_Error("Residual::build_residual without a mesh or a master matrix");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  const int job = trace_record->index;
  EvaluatorLease E1(M, &S, job, t);
  EvaluatorLease E2(M, &S, job, t);
  platform::guarded("Residual::build_residual", [&] {
    if (!p.console) p.progress.start("Residual", M.ncells);
    T.clear_rhs();
    std::vector<int> items;
    for (int i = 1; i <= p.equation_fits.length; ++i) items.push_back(p.equation_fits[i]);
    // Fits are validated on this thread before the team starts, so no worker meets one that is
    // still unchecked.
    if (!items.empty()) Fit::validate_fits(p, items, *E1, false);
    // Emptied so that a failing tree found in the handler below comes from this cell loop and not
    // from an earlier assembly.
    p.failed_tree = p.failed_context = nullptr;
    p.failed_message.clear();
    ResidualContext k;
    k.problem = &p;
    k.set = &S;
    k.time = t;
    // The ranges must be marked before the loop runs, as each load compares its range with the
    // lowest one reaching the row. The result decides whether workers use RHS directly or their
    // own shares.
    k.ordered = cell_pattern::mark_ranges(T, M, p.service_team);
    try {
      ServiceThreadVector::run_shared(p.service_team, residualthread, &k, M.ncells, "residualthread",
                                      cells_per_thread, cell_ranges(p.service_team, M.ncells));
      p.tick();
      // Kept terms may be replayed only when no range is loading, so this waits for run_shared to
      // return.
      T.add_kept_loads(p.service_team);
    } catch (const RTException& error) {
      // Terms kept by the failed loop must not reach a later replay.
      T.ordered_loads.discard();
      // The failure is reported here: the stop word a failing worker set is taken back.
      if (k.failed.load() && p.interrupt_source->load() == stop_word) p.interrupt_source->store(0);
      // An error already placed in the script passes on; another one is placed at the tree.
      if (p.failed_tree && error.category() != RTCategory::stop_parse && !NotBuilt::raised(error))
        Parse_Error(p.failed_tree, p.failed_text(error.message()));
      throw;
    }
    if (!p.console) p.progress.steps += k.progress.load();
    // A loop that ended early leaves an incomplete right side: never hand it on.
    if (k.stopped_early.load()) throw RTException(interrupted_text, stop_exec);
    BCTabulation& tb = tables(p);
    // Without the full residual, the cell loop has loaded only source and time terms, and all the
    // loads in this block are left out.
    if (p.full_residual) {
      if (p.point_equation_count > 0) node_residual(p, *E1);
      const int nf = p.variable_count;
      for (int j = 1; j <= p.equations.count; ++j) {
        const Equation& e = *p.equations[j];
        if (e.kind != GlobalEquation) continue;
        // Global variables are numbered after the field variables: with nf = 3, variable 5 is
        // global row 2. gvaractive counts from 0, hence the g - 1, and a row beyond its end is
        // still loaded.
        const int g = e.variable - nf;
        if (g < 1 || (g <= static_cast<int>(p.gvaractive.size()) && p.gvaractive[static_cast<size_t>(g) - 1] == 2)) continue;
        T.load_rhs("G-", g, 0, E1->eval(e.space_galerkin));
        if (e.time_dependent && e.time_galerkin) T.load_rhs("G-", g, 0, E1->eval(e.time_galerkin));
      }
      if (!p.eigenvalue_problem)
        for (int c = 1; c <= static_cast<int>(p.constraints.size()); ++c) {
          // The row is the constraint's position c, while n is the number of its equation in the
          // 1-based list.
          const int n = p.constraints[static_cast<size_t>(c) - 1];
          if (n < 1 || n > p.equations.count) continue;
          const Equation& e = *p.equations[n];
          T.load_rhs("K-", c, 0, E1->eval(e.space_galerkin ? e.space_galerkin : e.definition));
        }
      if (tb.nbcsides.length > 0) sideNBC_residual(p, *E1, *E2);
      if (tb.vbcsides.length > 0) sideVBC_residual(p, *E1);
      if (tb.nbclegs.length > 0) legNBC_residual(p, *E1);
      if (tb.vbclegs.length > 0) legVBC_residual(p, *E1);
      if (tb.pointbcnodes.length > 0) pointBC_residual(p, *E1, *E2);
      // Folding follows every boundary and point load, since a load added to an image row
      // afterwards would miss the combination.
      periodicBC_residual(p);
    }
    if (p.MOVING) clear_rigid(p);
    if (p.has_contact) noncontact_rhs(p);
    if (reduce && !T.reduce_rhs()) throw RTException(reduce_failed_text, stop_exec);
    if (scale) T.scale_rhs();
    p.check_table_error();
  });
}

void Residual::node_residual(PDEData& p, Evaluator& E) {
  TRACE_ROUTINE("Residual::node_residual");
  CompMesh& M = *p.mesh;
  MasterMatrix& T = *p.master;
  for (int n = 1; n <= M.nnodes; ++n) {
    if (!(M.nodeflags[n] & NodeFlag::LIVE)) continue;
    // The node is evaluated inside a cell that holds it, and that cell's region picks the forms. A
    // node without such a cell gets no load.
    const int cell = M.load_node_element(*E.cell, n, 0);
    if (cell < 1) continue;
    const int R = M.cellreg[cell];
    const int c = M.nodecoflist.length >= 1 && n <= M.nodecoflist[1].length ? M.nodecoflist[1][n] : 0;
    E.load_slices();
    for (int j = 1; j <= p.equations.count; ++j) {
      const Equation& e = *p.equations[j];
      if (!e.point_equation || e.kind != FieldEquation) continue;
      T.load_rhs("I-", e.variable, c, E.eval(at_region(e.volume_form, R)));
      if (e.time_dependent && at_region(e.time_form, R)) T.load_rhs("I-", e.variable, c, E.eval(at_region(e.time_form, R)));
    }
  }
}

namespace {
// The rigid and contact tables can name variables that have no equation, and so no row to change.
bool in_equation_list(const PDEData& p, int v) {
  for (int j = 1; j <= p.equations.count; ++j)
    if (p.equations[j]->variable == v) return true;
  return false;
}
}  // namespace

void Residual::clear_rigid(PDEData& p) {
  TRACE_ROUTINE("Residual::clear_rigid");
  const BCTabulation& t = tables(p);
  MasterMatrix& T = *p.master;
  for (int r = 1; r <= t.rigidcofs.count; ++r) {
    const int a = t.rigidcofs.keys[r];
    // next walks the variables tied to key r, starting from 0 and ending when it returns no
    // positive number.
    for (int v = t.rigidcofs.next(r, 0); v > 0; v = t.rigidcofs.next(r, v)) {
      if (!in_equation_list(p, v)) continue;
      T.load_rhs("M", v, a);
      // The current solution is changed too, so the held coefficient is zero there as well as in
      // its row. The length checks cover variables and coefficients the solution does not hold.
      if (p.current_solution && v <= p.current_solution->nodal.length && a <= p.current_solution->nodal[v].length)
        p.current_solution->nodal[v][a] = 0;
    }
  }
}

void Residual::noncontact_rhs(PDEData& p) {
  TRACE_ROUTINE("Residual::noncontact_rhs");
  const BCTabulation& t = tables(p);
  MasterMatrix& T = *p.master;
  if (!p.current_solution) return;
  for (int k = 1; k <= t.nonjumpcofs.count; ++k) {
    // A missing or zero image means the coefficient has no partner to be tied to.
    const int a = t.nonjumpcofs.keys[k], b = k <= t.nonjumpimages.length ? t.nonjumpimages[k] : 0;
    if (b == 0) continue;
    for (int v = t.nonjumpcofs.next(k, 0); v > 0; v = t.nonjumpcofs.next(k, v)) {
      if (!in_equation_list(p, v) || v > p.current_solution->nodal.length) continue;
      const DVector& u = p.current_solution->nodal[v];
      const double w = k <= t.nonjumpwate.length && v <= t.nonjumpwate[k].length ? t.nonjumpwate[k][v] : 1.0;
      // The weighted jump between the two sides goes in with the combination: u[a] = 2.0, u[b] =
      // 1.5 and w = 10 give 5. A pair without a stored weight uses 1.
      T.combine_rhs(a, b, v, 1.0, (u[a] - u[b]) * w);
    }
  }
}

void Residual::simplex_residual(PDEData&) { TRACE_ROUTINE("Residual::simplex_residual"); }
