// The volume mesh of an imported OBJ surface: every object becomes a region of the 3D domain
// and every group a bounding face; each region's part of the surface becomes the front of
// its own 3D front mesher, and the regions are grown one after the other into the job's
// mesh, sharing the nodes of the faces they have in common. Two points closer than
// 1e-6 of the largest extent of the surface's box are the same point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "domain/ReadOBJ.h"

class CompMesh;
class NodeFront3d;
class NodeMerge;

namespace ReadOBJ {

// The distance below which two points of the record are one point.
double same_point_distance(const OBJData& record);

// The domain's regions (one per object, with the materials of the object's name), its faces
// (one per group, with the conditions of the group's name) and the domain box. False when
// the record has no object, a name has no material or condition set and the user does not
// go on, or a material leaves a parameter undefined.
bool build_regions(OBJData& record);

// Checks that every object's surface is closed and consistently wound: each edge between two
// of its points (points merged within the same-point distance) is used by exactly two of
// its triangles, once in each direction. False at the first fault, with fault naming the
// object, the edge's two vertex numbers and what is wrong; edges of more than two triangles
// are also listed in the thread's log.
bool validate_import(OBJData& record, std::string& fault);

// One front mesher per region.
void init_nodefronts(OBJData& record);
// The front of every region from its triangles, then oriented into the region.
void build_frontmeshes(OBJData& record);
void build_frontmesh(OBJData& record, int region);
// Every front node's spacing is the root mean square of its links' lengths; the mesher's
// default spacing becomes the largest of them.
void set_initial_scales(NodeFront3d& mesher);

// Turns every connected part of the mesher's front whose cells face out of the region (by
// the parity of a ray's crossings of the front) so that it faces in; the number of parts
// turned (each logged). A part left with a side without neighbour raises an internal error.
int resolve_normals(NodeFront3d& mesher);

// Limits the growth of the front's spacings: no node's spacing exceeds another node's
// spacing plus grow times their distance. True when a spacing changed.
bool induce_scales(NodeFront3d& mesher, double grow);

// Per ordered pair of regions (i, j), index [i - 1][j - 1]: per front cell of i (index 0
// unused), the cell of j's front at the same three points, or 0.
using CellMatches = std::vector<std::vector<std::vector<int32_t>>>;
// The coinciding front cells of every pair of regions.
void build_cellmatches(OBJData& record, CellMatches& matches);
// Region r's spacings passed on to the coinciding nodes of other regions where smaller.
void copy_match_scales(OBJData& record, const CellMatches& matches, int r);
// Halves side s of front cell c of region k and the neighbour across it; a matched surface
// of another region is halved at the same side, and the new cells are matched both ways.
void split_front_cell(OBJData& record, CellMatches& matches, int k, int c, int s);
// Spacing induction passed between coinciding surfaces, then halving of every front side
// longer than 1.5 times its cell's mean spacing until none is (at most 99 passes each); the
// number of sides halved.
int refine_frontmeshes(OBJData& record);

// Every region's front grown into the job's mesh, region by region.
void build_compmeshes(OBJData& record);
// Region i's front: its nodes into the job's mesh (merged with the nodes made before through
// merge), the faces it shares with earlier regions settled, then grown.
void build_compmesh(OBJData& record, int i, NodeMerge& merge);

// A tetrahedron of the mesh and its face (1..4) holding three given nodes; cell 0 for none.
struct SharedFace {
  int cell = 0, face = 0;
};
SharedFace earlier_face(const CompMesh& mesh, int r1, int r2, int r3);

// Domain edges where faces meet: every mesh node on two or more faces becomes a node of
// the edge listing exactly those faces (made when new).
void build_edges(OBJData& record);

inline constexpr const char* regions_failed = "\nFailed to construct regions from OBJ file data\n";
inline constexpr const char* connectivity_failed = "\nFatal error in OBJ data connectivity\n";
inline constexpr const char* too_many_regions = "\nToo many regions on face!\n";
inline constexpr const char* bad_node_count = "\nFront mesh has incorrect node count!\n";
inline constexpr const char* conflicting_bcs = "\nConflicting boundary conditions!\n";
inline constexpr const char* normals_failed = "\nError Resolving Cell Normals\n";
inline constexpr const char* no_earlier_cell = "\nShared face has no tetrahedron in region %d \"%s\"\n";

}  // namespace ReadOBJ
