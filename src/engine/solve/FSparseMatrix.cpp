// The job-reporting hooks of the master matrix's sparse matrices.
#include "solve/FSparseMatrix.h"

#include "base/RTException.h"

namespace {
// Stop requests above this code end a running solve: 107 stop solver, 108 stop now.
constexpr int last_code_that_lets_a_solve_finish = stop_step;
}  // namespace

int FSparseMatrix::progress_start(const char*, int) { return 0; }

void FSparseMatrix::progress_update(int, int) {}

void FSparseMatrix::progress_end(int) {}

void FSparseMatrix::show_convergence(double) {}

void FSparseMatrix::tick() {
  if (PDEData* pde = job()) pde->tick();
}

bool FSparseMatrix::stop_requested() {
  PDEData* pde = job();
  return pde && pde->stop_code.load(std::memory_order_relaxed) > last_code_that_lets_a_solve_finish;
}
