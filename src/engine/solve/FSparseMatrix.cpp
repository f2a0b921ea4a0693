// The job-reporting hooks of the master matrix's sparse matrices.
#include "solve/FSparseMatrix.h"

#include "base/RTException.h"
#include "problem/FrontEnd.h"
#include "problem/StatusPlot.h"

namespace {
// Stop requests above this code end a running solve: 107 stop solver, 108 stop now.
constexpr int last_code_that_lets_a_solve_finish = stop_step;
}  // namespace

namespace {
// The job's desktop side panel, null in the console and without a job.
void* job_panel(const PDEData* pde) { return pde && !pde->console ? pde->side_panel : nullptr; }
}  // namespace

int FSparseMatrix::progress_start(const char* label, int total) {
  PDEData* pde = job();
  if (!job_panel(pde)) return 0;
  pde->progress.start(label, total);
  return 1;
}

void FSparseMatrix::progress_update(int handle, int done) {
  if (PDEData* pde = job(); handle && job_panel(pde)) pde->progress.update(done);
}

void FSparseMatrix::progress_end(int handle) {
  if (PDEData* pde = job(); handle && job_panel(pde)) pde->progress.idle();
}

// The solve's convergence error goes to the convergence plot's first trace.
void FSparseMatrix::show_convergence(double value) {
  void* panel = job_panel(job());
  if (!panel) return;
  if (StatusPlot* conv = SidePanel::plot(panel, StatusPlot::conv_plot)) {
    conv->push_next(0, value);
    conv->sync();
  }
}

void FSparseMatrix::tick() {
  if (PDEData* pde = job()) pde->tick();
}

bool FSparseMatrix::stop_requested() {
  PDEData* pde = job();
  return pde && pde->stop_code.load(std::memory_order_relaxed) > last_code_that_lets_a_solve_finish;
}
