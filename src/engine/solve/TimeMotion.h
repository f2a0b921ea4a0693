// The moving mesh of a time run: the nodes placed where the motion variables say, and the
// largest change of a cell's volume or shape over a step, which the time-error control
// takes as one more error so that cells never deform faster than VOLCHANGE per step.
#pragma once

#include "geometry/DPoint.h"

class DPoint3Vector;
class DVector2;
class PDEData;
class SolutionSet;

namespace TimeSolve {

inline constexpr const char* volume_change_text = "Volume Change=%g (%g,%g,%g) cell %d\n";
inline constexpr const char* volume_cell_text = "VOL CHANGE CELL %d REGION %d\n";
inline constexpr const char* volume_dump_text = "VN=%g VP=%g ERRV1=%g ERRV=%g\n";
inline constexpr const char* end_cycle_text = "END CYCLE %d";

// Fills the record's "movevar" (entry c: the variable that moves coordinate c, 0 none) from
// the declarations, for the coordinates the problem has.
void set_motion_variables(PDEData& problem);

// Node positions from the motion variables' coefficients, node velocities from their
// derivatives (0 without derivatives); a coordinate without a motion variable keeps its
// positions and velocities. In 2D the warped sides take their midpoints from the motion
// variables' side coefficients, every other side lies straight in the moved coordinates.
void move_nodes(PDEData& problem, const DVector2& nodal, const DVector2& rates);
void move_nodes(PDEData& problem, const SolutionSet& set);

// The nodes of the set's level (move_nodes), the mesh's bounding box and the plot meshes
// drawn on it follow.
void follow_motion(PDEData& problem, const SolutionSet& set);
// The start of a moving time run: the motion-variable list and the nodes of the initial
// values.
void start_motion(PDEData& problem);

// After a reconnection of a 2D moving mesh: the earlier levels and the rates were carried to
// the rebuilt cells at fixed places in the old cells, where the old levels' cells bend from
// one to the next, so the motion variables' coefficients above the vertices, which a step
// holds at 0 (all but the bulges of curved sides), pick up small bends. Those are set back
// to 0 and each other variable's coefficient moves by its gradient on that level times the
// bend, as if taken at the straight place; a field linear in the moved coordinates then
// stays exact on every level. A mesh that moves in one coordinate only is straightened in it,
// the other coordinate's places being the nodes' own on every level.
void straighten_levels(PDEData& problem);

// The largest weighted change of a live cell's volume ('x') or shape ('s') when every node
// moves from `pos` by dt_try times its `vel`; `cell` and `kind` name where and what.
double vol_change(PDEData& problem, const DPoint3Vector& pos, const DPoint3Vector& vel, int& cell, int& kind);

// The volume change of the mesh's nodes over the step as a time error: records it in
// max_time_error (and `centre`, its cell's centre, when it is the largest), writes the
// "Volume Change" line and returns max(error, change).
double motion_error(PDEData& problem, double error, DPoint3& centre);

// The first live tetrahedron of a 3D moving mesh whose six-fold signed volume at the nodes'
// current places is not positive (the mesh's cells are positive by construction), 0 when
// there is none or the mesh is not 3D; `volume` receives its volume.
int turned_cell(const PDEData& problem, double& volume);
// The centre of a live cell at the nodes' current places.
DPoint3 turned_cell_centre(const PDEData& problem, int cell);

// The volume-change dump of one tetrahedron to the debug file.
void dberrvol3(PDEData& problem, int cell);

}  // namespace TimeSolve
