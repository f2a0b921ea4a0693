// The solver drivers and status columns the run and stage-end actions call: steady state,
// time integration, eigenvalues and initial values. Each driver returns the next job state.
#pragma once

class PDEData;

namespace CGSolve {
// The steady-state driver on the main equation set (initial 0) or the initial-value set (1).
int ss_shell(PDEData* problem, int initial);
// Sets up or redraws the steady status columns.
void ss_status(PDEData* problem);
}  // namespace CGSolve

namespace TimeSolve {
int evolve(PDEData* problem);
}  // namespace TimeSolve

namespace Eigensol {
int real_eigen(PDEData* problem);
int complex_eigen(PDEData* problem);
void eig_status(PDEData* problem);
}  // namespace Eigensol

namespace InitialVal {
// The initial values of the problem at the start time.
void initial_val(PDEData* problem, double start_time);
}  // namespace InitialVal
