// Split images in 3D: when a split leg has faces on a periodic or jump boundary, the image leg
// across each such face is split too and the new halves are linked to each other across the
// boundary; a leg where two periodic pairs meet has up to four images, the fourth closing the
// cycle back to the first.
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Face.h"
#include "domain/Periodic.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "refine/CoreRefine.h"

namespace {

// The periodic map of domain face f: its own, or that of the face it is the source of.
int face_map(const CompMesh& m, int f) {
  if (!m.domain || !m.domain->faces || f < 1 || f > m.domain->faces->count) return 0;
  const FaceList& faces = *m.domain->faces;
  if (faces[f].pimage_map > 0) return faces[f].pimage_map;
  for (int g = 1; g <= faces.count; ++g)
    if (faces[g].pimage == f && faces[g].pimage_map > 0) return faces[g].pimage_map;
  return 0;
}

int side_face(const CompMesh& m, int cell, int k) {
  if (!m.validsides) return 0;
  const int s = m.sidix(cell, k);
  return s >= 1 && s <= m.nsides ? m.sbdid[s] : 0;
}

// Counts the nesting of image splits for the length of one call.
class DepthGuard {
public:
  explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
  ~DepthGuard() { --depth_; }
  DepthGuard(const DepthGuard&) = delete;
  DepthGuard& operator=(const DepthGuard&) = delete;

private:
  int& depth_;
};

}  // namespace

int CompMesh::match_image_nodes3(int n1, int n2, int& P, int& Q, int cell, int face, int& map, int& direction) {
  P = Q = map = 0;
  direction = 0;
  if (!cell_live(cell) || face < 1 || face > 4) return 0;
  const int link = nabor(cell, face);
  if (link >= 0 || !cell_live(-link)) return 0;
  const int c = -link;
  const int g = nabor_index(c, -cell);
  if (g == 0) return 0;
  const int f1 = side_face(*this, cell, face), f2 = side_face(*this, c, g);
  const Periodic* p = nullptr;
  const int m1 = f1 > 0 && domain && domain->faces && f1 <= domain->faces->count ? (*domain->faces)[f1].pimage_map : 0;
  const int m2 = f2 > 0 && domain && domain->faces && f2 <= domain->faces->count ? (*domain->faces)[f2].pimage_map : 0;
  if (m1 > 0 && domain->map(m1)) {
    map = m1, direction = 1;
  } else if (m2 > 0 && domain->map(m2)) {
    map = m2, direction = 0;
  }
  if (map) p = domain->map(map);
  int v[3];
  face_nodes3(v[0], v[1], v[2], c, g);
  const double tolerance = domain ? domain->tolerances.fuzz : 0;
  for (int k = 0; k < 3; ++k) {
    // The cell's own face is the image face when it carries the map: its source lies back.
    auto matches = [&](int n) {
      if (p) return p->image_match(pos[n], pos[v[k]], direction == 0);
      return DPoint::distance(pos[n], pos[v[k]]) < tolerance;
    };
    if (n1 > 0 && matches(n1)) P = v[k];
    if (n2 > 0 && matches(n2)) Q = v[k];
  }
  return P > 0 && Q > 0 ? 1 : 0;
}

void CompMesh::match_split_images(int m) {
  TRACE_ROUTINE("CompRefine_3d::match_split_images");
  const BoundarySplit &r1 = bsplits.records[1], &r2 = bsplits.records[2];
  if (r1.sides != r2.sides) Exec_Error(unmatchable_image);
  for (int i = 1; i <= r1.sides; ++i) {
    if (face_map(*this, side_face(*this, r1.cellA[i], r1.sideA[i])) != m) continue;
    if (nodix(r1.cellB[i], 1) != r1.axis[1]) Exec_Error(axis_nodes_disagree);
    for (int j = 1; j <= r2.sides; ++j) {
      if (face_map(*this, side_face(*this, r2.cellA[j], r2.sideA[j])) != m) continue;
      if (nabor(r1.cellA[i], r1.sideA[i]) != -r2.cellA[j]) continue;
      const int bi = r1.cellB[i], bj = r2.cellB[j];
      nabor(bj, r2.sideB[j]) = -bi;
      nabor(bi, r1.sideB[i]) = -bj;
      if (validsides && imaging) {
        const int si = sidix(bi, r1.sideB[i]), sj = sidix(bj, r2.sideB[j]);
        if (si >= 1 && sj >= 1 && si <= sideimage.length && sj <= sideimage.length) {
          sideimage[si] = sj;
          sideimage[sj] = si;
        }
      }
    }
  }
}

void CompMesh::subdivide_image3(CellEnvironment& E) {
  TRACE_ROUTINE("CompRefine_3d::subdivide_image3");
  BoundarySplit& r = bsplits.current();
  if (r.sides == 0) return;
  DepthGuard depth(imagedepth);
  const int A = r.axis[0], B = r.axis[1];
  int P = 0, Q = 0, m = 0, direction = 0;
  int found = match_image_nodes3(A, B, P, Q, r.cellA[1], r.sideA[1], m, direction);
  int via = 1;
  if (!found && r.sides == 2) {
    int P2 = 0, Q2 = 0, m2 = 0;
    found = match_image_nodes3(A, B, P2, Q2, r.cellA[2], r.sideA[2], m2, direction);
    if (found || (P == 0 && Q == 0)) P = P2, Q = Q2, m = m2, via = 2;
  }
  if (found) r.pindex = static_cast<uint8_t>(m);
  // A leg that is its own image (on the axis of a turning map): its two faces link crosswise.
  if (((P == A && Q == 0) || (P == 0 && Q == B)) && r.sides == 2 && nabor(r.cellA[1], r.sideA[1]) == -r.cellA[2] &&
      nabor(r.cellA[2], r.sideA[2]) == -r.cellA[1]) {
    nabor(r.cellB[1], r.sideB[1]) = -r.cellB[2];
    nabor(r.cellB[2], r.sideB[2]) = -r.cellB[1];
    return;
  }
  (void)via;
  if (found) {
    const int pindex = r.pindex;
    bsplits.insert(5);
    bsplits.current().pindex = static_cast<uint8_t>(pindex);
    if (CoreRefine::split_leg3(*this, P, Q, E) == 0) Exec_Error(unmatchable_image);
    match_split_images(m);
    subdivide_image3(E);
  } else if (imagedepth == 4) {
    bsplits.rotate();
    match_split_images(bsplits.records[4].pindex);
  }
}
