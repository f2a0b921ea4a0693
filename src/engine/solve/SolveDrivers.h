// The time and eigenvalue drivers and status columns the run and stage-end actions call
// (the steady driver is CGSolve::ss_shell). Each driver returns the next job state.
#pragma once

class PDEData;

namespace TimeSolve {
int evolve(PDEData* problem);
}  // namespace TimeSolve

namespace Eigensol {
int real_eigen(PDEData* problem);
int complex_eigen(PDEData* problem);
void eig_status(PDEData* problem);
// The "Mode" line of the status table: the mode being solved (0 before the first).
void show_mode(PDEData& problem, int mode);
}  // namespace Eigensol
