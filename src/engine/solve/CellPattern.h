// The pattern of the interior rows of a freshly mapped master matrix, laid out from the cells'
// coefficient lists before the cell loop adds the element blocks, so that the workers only
// add into stored entries and no row grows (allocates, shifts its tail) while its stripe is
// held. The laid-out entries hold -0.0, which no addition of a nonzero value leaves behind
// (-0.0 + x is x exactly); compact removes the entries still holding it, so the matrix equals,
// entry for entry and bit for bit, the one the loads would have grown.
#pragma once

class CompMesh;
class MasterMatrix;
class ServiceThreadVector;

namespace cell_pattern {

// Whether the assembly lays out fresh patterns (on at start); off, the loads grow the rows.
// The process-wide switch lets a comparison assemble both ways.
bool enabled();
void set_enabled(bool on);

// Whether every interior row of the master matrix is empty (a mapping no assembly has filled
// yet); the layout is made only then.
bool rows_empty(const MasterMatrix& M);

// Every interior row of M gets, in ascending order, the columns of every mapped unknown of a
// field variable of `variables` (the first `count` entries) on each live cell that holds the
// row's coefficient, each entry -0.0. Runs on the team (rows split among its workers). False,
// with nothing changed, when a cell's coefficient list cannot be read.
bool lay_out(MasterMatrix& M, CompMesh& mesh, const int* variables, int count,
             ServiceThreadVector* team);

// The rows each range of a team cell loop over the mesh reaches, for M's ordered loads: the
// ranges are the team's (one per worker), each cell reaches the rows of every mapped
// unknown of its coefficients. Kept while the mapping, the cell count and the team size stay;
// true when the table is ready (false on one thread or when a cell's list cannot be read,
// and the loads stay direct).
bool mark_ranges(MasterMatrix& M, CompMesh& mesh, ServiceThreadVector* team);

// Removes from the interior rows the entries that still hold -0.0 (none was added to).
void compact(MasterMatrix& M, ServiceThreadVector* team);

}  // namespace cell_pattern
