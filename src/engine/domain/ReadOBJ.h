// The OBJ import record and its reader: a closed triangle or quadrilateral surface in the
// Wavefront OBJ text format, whose objects become the regions of a 3D domain and whose groups
// become its bounding faces; with the quick name scan and the starter script writer that the
// desktop program runs when an OBJ file is opened.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BString.h"
#include "geometry/DPoint3Vector.h"
#include "geometry/LPoint3Vector2.h"
#include "text/BStringVector.h"
#include "text/TextLoc.h"
#include "vector/LVector.h"
#include "vector/LVector2.h"
#include "vector/LVector3.h"

class PDEData;
class NodeFront3d;  // a region's 3D front mesher (meshgen/)

// One imported OBJ surface. The reader fills the surface lists; the volume build adds the
// regions' fronts and the node and cell tables.
struct OBJData {
  // Owned front of one region; the volume build, which knows the type, supplies the deleter.
  using OwnedFront = std::unique_ptr<NodeFront3d, void (*)(NodeFront3d*)>;

  explicit OBJData(PDEData* job = nullptr);
  ~OBJData();
  OBJData(const OBJData&) = delete;
  OBJData& operator=(const OBJData&) = delete;

  DPoint3Vector vertices;   // the "v" points in file order, then one centroid per quadrilateral
  LPoint3Vector2 facelists;  // one list of 1-based vertex triples per run of faces
  BStringVector faceobject;  // per face list: the object name in force (may be empty)
  BStringVector facegroup;   // per face list: the group name, or "Unnamed_Group_<n>"
  BStringVector groups;      // the distinct names of facegroup (BStringVector::add_unique)
  BStringVector objects;     // the distinct names of faceobject (BStringVector::add_unique)
  TextLoc sourcepos;         // the import statement, for the conditions built for the groups
  PDEData* job;              // the job's problem record
  int32_t nregions = 0;      // regions, set by the volume build
  std::vector<OwnedFront> fronts;  // fronts[k - 1]: the mesher of region k
  int16_t thread = 0;        // the constructing thread's index; labels the trace pushes
  LVector vertexnode;        // per vertex: its node in the front mesh being built
  LVector2 nodefacesets;     // per target-mesh node: the group numbers that touch it
  LVector3 cellmatches;      // nregions x nregions: per front cell of i, the matching cell of j
  // nodefaces[k - 1][n]: the group numbers touching front node n of region k (entry 0 unused).
  std::vector<std::vector<std::vector<int32_t>>> nodefaces;

  // Why the last read_obj or scan_groups failed: "line <n>: <reason>: <record>", or the
  // file that could not be opened. Empty after a success.
  BString error;
  // True when the last failure was an unopenable file (the caller may try another folder);
  // false when the file was read and found malformed.
  bool open_failed = false;
};

namespace ReadOBJ {

// Longest object or group name; longer ones are refused.
inline constexpr int max_name = 127;
// Longest record line in characters (comment lines may be longer: they are skipped).
inline constexpr int max_line = 1023;

// Reads an OBJ file into the record (its surface lists emptied first): "v" points, "f"
// triangles and quadrilaterals (a quadrilateral becomes four triangles around its centroid),
// "o" object and "g" group names, a run of faces closing at each name record and at the end.
// False, with record.error set, when the file cannot be opened or a record is malformed
// (a short "v", a face index outside 1 .. the vertex count, more than four face vertices, a
// missing, over-long or quoted name, a NUL byte, an over-long record, no face at all).
bool read_obj(OBJData& record, const BString& path, PDEData* job, const TextLoc& sourcepos);

// The object and group names of an OBJ file's runs of faces, collected as read_obj collects
// them, without reading numbers. 0 on success, 1 when the file cannot be opened or a name
// record is malformed (error, when given, receives the reason).
int scan_groups(const BString& path, BStringVector& objects, BStringVector& groups,
                BString* error = nullptr);

// Writes the starter script for an OBJ file whose base name (no folder, no extension) is
// base: one material per object, one boundary condition per group, the import statement.
// 0 on success; 1 when the file cannot be created or a name would break the script (a quote,
// a line end).
int write_descriptor(const BString& script_path, const BString& base, const BStringVector& objects,
                     const BStringVector& groups);

}  // namespace ReadOBJ
