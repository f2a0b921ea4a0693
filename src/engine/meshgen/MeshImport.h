// Take-over of a mesh from a transfer file: the file's header, mesh controls and domain tables
// are compared with the present problem, then its mesh is rebuilt entity by entity in the
// problem's mesh through renumbering maps, with boundary data, border scales, the domain
// lists and the node scales, and checked. The mesh drivers call it instead of meshing.
#pragma once

#include <cstdio>

#include "vector/LVector.h"

class CompMesh;
class HistoryPlot;
class PDEData;
class Transfer;

namespace MeshImport {
// True when the file's mesh was taken into the mesh. With trap set a mismatch of the
// comparisons is raised as a parse error at the statement that named the file; without it the
// mismatch is logged, the mesh's counts are cleared and the result is false. The mesh is
// filled in place: entities made before a later failure stay.
bool importmesh(CompMesh& mesh, const Transfer* record, bool trap);

// The comparisons; true when everything matches.
bool check_automesh_header(CompMesh& mesh, const Transfer& record, bool trap);
bool check_import_domain(CompMesh& mesh, const Transfer& record, bool trap);

// The entity steps: each map takes a transferred number to the new one (sized here).
bool import_nodes(CompMesh& mesh, const Transfer& record, bool trap, LVector& nodemap);
bool import_sides(CompMesh& mesh, const Transfer& record, const LVector& nodemap, LVector& sidemap);
bool import_legs(CompMesh& mesh, const Transfer& record, const LVector& nodemap, LVector& legmap);
bool import_cells(CompMesh& mesh, const Transfer& record, bool trap, const LVector& nodemap,
                  const LVector& sidemap, const LVector& legmap, LVector& cellmap);
bool import_bulge(CompMesh& mesh, const Transfer& record, const LVector& sidemap, const LVector& legmap);
bool import_bscale(CompMesh& mesh, const Transfer& record, const LVector& nodemap);

// Continuation of the problem's history plots from the file's history records: the file's
// history times are taken over, and each history takes the series of the file's record that
// has its names, counts and window; one without such a record starts at the file's time with
// a zero entry per recorded time.
void match_histories(PDEData& problem, const Transfer& record);
// True when one of the file's records belongs to the plot (its series copied into the plot).
bool match_history(HistoryPlot& plot, const Transfer& record);

// The common failure report (see importmesh); false when it returns.
bool import_failed(CompMesh& mesh, const Transfer& record, const char* reason, bool trap);

// The calling thread's log file, where the import writes its lines (null when none).
FILE* log_file();

// One progress step of the entity loops: the gauge and the job's poll point about a hundred
// times per import.
void progress_step(CompMesh& mesh);

inline constexpr const char* mismatch_format =
    "%s\nTransferred mesh does not match local domain!\n(Boundary descriptions must match exactly.)";
inline constexpr const char* aborted_format = "MESH IMPORT ABORTED: %s\n";
inline constexpr const char* different_joints = "Different Number of Joints";
inline constexpr const char* different_regions = "Different Number of Regions";
inline constexpr const char* incompatible_regions = "Incompatible region count";
}  // namespace MeshImport
