// How the cell loops of the assembly, the residual and the error measure share their cells
// among the job thread and the workers.
#pragma once

// Fewest cells per taking part thread: a cell costs microseconds (its quadrature points,
// evaluations and element blocks), so below this a woken worker would spend more time
// waking up than working, and the small grids of the first passes stay on fewer threads.
constexpr int cells_per_thread = 32;
