// The comparisons of a mesh import: the file's header and mesh controls against the problem's
// settings, and its domain tables against the present domain, so that a mesh made for other
// geometry is never taken over; and the common failure report.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"
#include "domain/Region.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshImport.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

namespace {

// Compares a transfer file with the present problem before any of its mesh is taken over: first
// settings and mesh controls, then the joint, edge, face and region tables. A check ends at the
// first difference, in many cases after logging both values, and hands back the result of
// import_failed. That report raises a parse error when trap is set; otherwise it logs the reason,
// empties the mesh and gives false. Table rows are read through a helper that takes a missing word
// as 0, so a short row shows up as a difference wherever the domain holds something else.
void log_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Does nothing when the calling thread has no log file, so the comparisons can call it without
// testing for one.
void log_text(const char* format, ...) {
  FILE* log = MeshImport::log_file();
  if (!log) return;
  va_list args;
  va_start(args, format);
  vfprintf(log, format, args);
  va_end(args);
}

// Word k (1-based, after the entity's number) of a domain row of the file; 0 when absent.
int word(const std::vector<int>& row, int k) { return k >= 1 && k <= static_cast<int>(row.size()) ? row[k - 1] : 0; }

// The cylinder axis as the writer codes it in the fifth header flag ('x' 120, 'y' 121).
int axis_code(char axis) { return axis == 'x' ? 120 : axis == 'y' ? 121 : 0; }

// Whether a region takes cells: the writer's live word of a region row.
int meshed(const Region& r) { return r.kind == includereg && !r.void_flag ? 1 : 0; }

// These overloads count a null list as empty, so a domain without the list matches a file table
// with no rows.
int count_of(const JointList* l) { return l ? l->count : 0; }
int count_of(const EdgeList* l) { return l ? l->count : 0; }
int count_of(const FaceList* l) { return l ? l->count : 0; }
int count_of(const RegionList* l) { return l ? l->count : 0; }

}  // namespace

// With trap set the parse error leaves the function, so the log line and the clearing below belong
// to the untrapped case. The result is false whenever it returns, which lets callers write the
// failure as a single return statement. A null reason gives an empty first line, and a text longer
// than the buffer, such as a long mesh check report, is cut to 1199 characters.
bool MeshImport::import_failed(CompMesh& mesh, const Transfer& record, const char* reason, bool trap) {
  TRACE_ROUTINE("MeshImport::import_failed");
  char text[1200];
  snprintf(text, sizeof text, mismatch_format, reason ? reason : "");
  if (trap) {
    // The statement that named the file is the better place to point at; without a recorded
    // location the error is raised in its plain form.
    if (record.location.file) Parse_Error(record.location, text);
    Parse_Error(text);
  }
  if (FILE* log = MeshImport::log_file()) {
    fprintf(log, aborted_format, text);
    fflush(log);
  }
  // importmesh sets the validity switches before the comparisons run, so they must be cleared
  // along with the counts, or an empty mesh would still claim valid side and leg lists.
  mesh.nnodes = mesh.ncells = mesh.nsides = mesh.nlegs = 0;
  mesh.validsides = mesh.validsiderefs = mesh.validlegs = mesh.validlegrefs = 0;
  return false;
}

// importmesh calls this only for file versions 7 and 8 with AUTOMESH on. Flags past the file's own
// count are not compared, so a header with two flags is judged on those two. It also has a lasting
// effect: the fifth flag sets the mesh's cylaxis, which import_nodes reads later.
bool MeshImport::check_automesh_header(CompMesh& mesh, const Transfer& record, bool trap) {
  TRACE_ROUTINE("MeshImport::check_automesh_header");
  PDEData& p = *mesh.problem;
  const SelectorSettings& s = p.settings;
  if (record.ngrid != s.NGRID) return import_failed(mesh, record, "Different NGRID", trap);
  // The writer prints ZCURVATURE with %g: the problem's value is compared in that form.
  char zc[64];
  // A setting of 1/3 prints as 0.333333, and reading that text back gives the same double as the
  // file's 0.333333; the unrounded setting would never compare equal.
  snprintf(zc, sizeof zc, "%g", s.ZCURVATURE);
  if (std::strtod(zc, nullptr) != record.mesh_control_scale) return import_failed(mesh, record, "Different ZCURVATURE", trap);
  const int c = record.nflags;
  auto flag = [&](int k) { return static_cast<int>(record.xflags[k]); };
  // Only on or off matters here, so a file flag of 1 agrees with a setting of 2.
  if (c >= 1 && (flag(1) > 0) != (s.CURVEGRID != 0)) return import_failed(mesh, record, "Different CURVEGRID", trap);
  if (c >= 2 && (flag(2) > 0) != (s.CURVEALL != 0)) return import_failed(mesh, record, "Different CURVEALL", trap);
  // The growth rates are written as whole multiples of 1/1024: compared in that code.
  if (c >= 3 && flag(3) != static_cast<int>(p.GROW2D * 1024)) return import_failed(mesh, record, "Different GROW2D", trap);
  // A rate of 1.3 gives 1331.2 and is cut to 1331, so two rates that fall within the same 1/1024
  // step count as equal.
  if (c >= 4 && flag(4) != static_cast<int>(p.GROW3D * 1024)) return import_failed(mesh, record, "Different GROW3D", trap);
  if (c >= 5) {
    if (flag(5) != axis_code(p.cylinder_axis)) return import_failed(mesh, record, "Different AXIALEXTRUSION", trap);
    // Either axis code turns this on. A file with fewer than five flags leaves the mesh's value as
    // it was.
    mesh.cylaxis = static_cast<uint8_t>(flag(5) != 0);
  }
  const int mine = static_cast<int>(p.mesh_controls.size());
  const int theirs = record.meshcontrols.length;
  if (mine != theirs) {
    log_text("Mesh controls (%d != %d)\n", mine, theirs);
    return import_failed(mesh, record, "Mesh Controls Differ", trap);
  }
  for (int i = 1; i <= mine; ++i) {
    const PDEData::MeshControl& control = p.mesh_controls[static_cast<size_t>(i - 1)];
    // Tested before the tolerance, because a zero here and a zero in the file would otherwise pass
    // as equal.
    if (control.value == 0) return import_failed(mesh, record, "Dynamic Mesh Control not Importable", trap);
    const double e = control.value, f = record.meshcontrols[i];
    // The tolerance is relative to both sizes. For 2 against 2.0003 the gap 0.0003 is under the
    // limit of about 0.0004 and passes; 2.0005 is refused.
    if (std::fabs(e - f) > 1e-4 * (std::fabs(e) + std::fabs(f))) {
      log_text("Mesh control %d (%22.17e != %22.17e)\n", i, e, f);
      return import_failed(mesh, record, "Mesh Controls Differ", trap);
    }
    // The tags are compared as signed 16-bit values, so a stored 65535 would be compared as -1.
    const int local[4] = {static_cast<int16_t>(control.region), static_cast<int16_t>(control.loop),
                          static_cast<int16_t>(control.layer), static_cast<int16_t>(control.surface)};
    const std::vector<int>& tags = record.mctags[static_cast<size_t>(i - 1)];
    bool same = true;
    for (int k = 1; k <= 4; ++k) same = same && local[k - 1] == word(tags, k);
    if (!same) {
      log_text("Mesh control %d (%d != %d)||(%d != %d)||(%d != %d)||(%d != %d)\n", i, local[0], word(tags, 1),
               local[1], word(tags, 2), local[2], word(tags, 3), local[3], word(tags, 4));
      return import_failed(mesh, record, "Mesh control locations Differ", trap);
    }
  }
  return true;
}

// Each table's row count is compared before its rows, which is what allows one index to serve both
// the file's table and the domain's list. The mesh's dimension must already be set, since sheets,
// layers and faces are compared for three dimensions only; importmesh calls set_basis first.
bool MeshImport::check_import_domain(CompMesh& mesh, const Transfer& record, bool trap) {
  TRACE_ROUTINE("MeshImport::check_import_domain");
  const Domain& d = *mesh.domain;
  const bool three = mesh.dim == 3;
  // Joints: the ones that carry a node agree in surface and live flag.
  const int nj = count_of(d.joints);
  if (nj != static_cast<int>(record.jointdata.size())) return import_failed(mesh, record, different_joints, trap);
  for (int i = 1; i <= nj; ++i) {
    const std::vector<int>& row = record.jointdata[static_cast<size_t>(i - 1)];
    if (word(row, 2) == 0) continue;
    const Joint& J = (*d.joints)[i];
    // Only the first sheet is compared, and a joint without sheets passes whatever surface the
    // file gives.
    const bool surface_differs = J.sheets.length > 0 && static_cast<int>(J.sheets[1]) != word(row, 3);
    if (surface_differs || word(row, 4) != static_cast<int>(J.alive)) {
      log_text("Joint %d (%d:%d)\n", i, word(row, 4), static_cast<int>(J.alive));
      return import_failed(mesh, record, "Joint Lists Differ", trap);
    }
  }
  // Edges: ends, flags, and from version 8 on the shape and the arcs' centres and rotations.
  const int ne = count_of(d.edges);
  if (ne != static_cast<int>(record.edgedata.size())) return import_failed(mesh, record, "Different Number of Edges", trap);
  // The centre and rotation tables are indexed by arc, not by edge. If edges 2 and 4 of four are
  // arcs, edge 2 reads entry 0 and edge 4 reads entry 1, so this index may advance only for those
  // shapes.
  size_t arc = 0;
  for (int j = 1; j <= ne; ++j) {
    const std::vector<int>& row = record.edgedata[static_cast<size_t>(j - 1)];
    const Edge& E = (*d.edges)[j];
    if (three && (word(row, 5) != E.sheet || word(row, 6) != E.layer)) {
      log_text("Edge %d sheet(%d:%d) layer(%d:%d)\n", j, word(row, 5), E.sheet, word(row, 6), E.layer);
      return import_failed(mesh, record, "Edge Layers Differ", trap);
    }
    if (word(row, 2) != E.start || word(row, 3) != E.end) {
      log_text("Edge %d joint1(%d:%d) joint2(%d:%d)\n", j, word(row, 2), E.start, word(row, 3), E.end);
      return import_failed(mesh, record, "Edge Joints Differ", trap);
    }
    // Masking leaves the bit's own value, so each flag is reduced to 0 or 1 before it is compared
    // with the file's word.
    const int alive = (E.flags & edge_alive) ? 1 : 0, feature = (E.flags & edge_feature) ? 1 : 0;
    const int jump = (E.flags & edge_jump) ? 1 : 0;
    if (word(row, 7) != alive) {
      log_text("Edge %d alive(%d:%d) \n", j, word(row, 7), alive);
      return import_failed(mesh, record, "Edge Flags Differ", trap);
    }
    if (word(row, 8) != feature) {
      log_text("Edge %d featureedge(%d:%d) \n", j, word(row, 8), feature);
      return import_failed(mesh, record, "Edge Features Differ", trap);
    }
    if (word(row, 9) != jump) {
      log_text("Edge %d jumpedge(%d:%d) \n", j, word(row, 9), jump);
      return import_failed(mesh, record, "Edge Jumps Differ", trap);
    }
    // An edge of an older file passes on its ends and flags alone.
    if (record.version < 8) continue;
    const int shape = word(row, 10);
    if (shape != E.type) {
      log_text("Edge %d shape(%d:%d) \n", j, shape, E.type);
      return import_failed(mesh, record, "Edge Shapes Differ", trap);
    }
    if (shape != arc_edge && shape != erc_edge) continue;
    // Running out of centres is a mismatch, and the test also keeps the centre lookup inside its
    // table.
    if (arc >= record.edge_centres.size()) return import_failed(mesh, record, "Arc Centers Differ", trap);
    const auto [cx, cy] = record.edge_centres[arc];
    const auto [rx, ry] = record.edge_rotations[arc];
    ++arc;
    const double R = std::hypot(E.arc.radii.x, E.arc.radii.y);
    const double dist = std::hypot(cx - E.arc.centre.x, cy - E.arc.centre.y);
    // The limit grows with the arc: radii of 3 and 4 give R = 5 and allow a shift of 0.0005.
    if (dist > 1e-4 * R) {
      log_text("Edge %d Center %d(%g,%g):(%g,%g) \n", j, static_cast<int>(arc), cx, cy, E.arc.centre.x, E.arc.centre.y);
      log_text("R=%15.12g DIST=%15.12g\n", R, dist);
      return import_failed(mesh, record, "Arc Centers Differ", trap);
    }
    // Comparing cosine and sine instead of angles keeps a tilt just under a full turn close to a
    // tilt of zero. For small differences the distance is nearly the angle in radians.
    if (std::hypot(rx - E.arc.tilt_cos, ry - E.arc.tilt_sin) > 1e-6) {
      log_text("Edge %d Rotation(%g,%g):(%g,%g) \n", j, rx, ry, E.arc.tilt_cos, E.arc.tilt_sin);
      return import_failed(mesh, record, "Arc Rotations Differ", trap);
    }
  }
  // Faces (three-dimensional domains only write them).
  const int nf = three ? count_of(d.faces) : 0;
  // Below three dimensions the expected count is 0, so a file that brings face rows is refused.
  if (nf != static_cast<int>(record.facedata.size())) return import_failed(mesh, record, "Different Number of Faces", trap);
  for (int k = 1; k <= nf; ++k) {
    const std::vector<int>& row = record.facedata[static_cast<size_t>(k - 1)];
    const Face& F = (*d.faces)[k];
    if (word(row, 5) != F.kind || word(row, 6) != F.layer) {
      log_text("Face %d shape(%d:%d) layer(%d:%d)\n", k, word(row, 5), F.kind, word(row, 6), F.layer);
      return import_failed(mesh, record, "Face Layers Differ", trap);
    }
    if (word(row, 7) != static_cast<int>(F.alive)) {
      log_text("Face %d alive(%d:%d) \n", k, word(row, 7), static_cast<int>(F.alive));
      return import_failed(mesh, record, "Face Flags Differ", trap);
    }
  }
  // Regions: base region, layer and whether the region takes cells.
  const int nr = count_of(d.regions);
  if (nr != static_cast<int>(record.regiondata.size())) return import_failed(mesh, record, different_regions, trap);
  for (int i = 1; i <= nr; ++i) {
    const std::vector<int>& row = record.regiondata[static_cast<size_t>(i - 1)];
    const Region& R = (*d.regions)[i];
    // The last word combines kind and void flag: an excluded region and a void one both count as 0
    // and are not told apart here.
    if (word(row, 2) != R.base_region || word(row, 3) != R.layer || word(row, 5) != meshed(R)) {
      log_text("Region %d basereg(%d:%d) layer(%d:%d) layervoid(%d:%d) include(%d:%d)\n", i, word(row, 2),
               R.base_region, word(row, 3), R.layer, word(row, 5), static_cast<int>(R.void_flag),
               R.kind == includereg ? 1 : 0, 0);
      return import_failed(mesh, record, "Region Lists Differ", trap);
    }
  }
  return true;
}
