// How the cell loops of the assembly, the residual and the error measure share their cells
// among the job thread and the workers.
#pragma once

class ServiceThreadVector;

// Fewest cells per taking part thread: a cell costs microseconds (its quadrature points,
// evaluations and element blocks), so below this a woken worker would spend more time
// waking up than working, and the small grids of the first passes stay on fewer threads.
constexpr int cells_per_thread = 32;

// Cell ranges per worker of a team cell loop. The threads take the ranges as they come, so a
// worker the system deschedules for a while holds up only the range it is in, and the others
// take the rest; each range boundary costs the terms kept for the rows that two ranges share.
constexpr int ranges_per_worker = 4;

// The number of cell ranges of a team cell loop over `cells` cells: 1 without a team of two
// or more workers, else ranges_per_worker per worker, fewer when the ranges would hold less
// than cells_per_thread cells, but never fewer than the workers. Every loop that shares the
// master matrix's ordered loads cuts its cells so (the range table is kept between them).
int cell_ranges(const ServiceThreadVector* team, int cells);
