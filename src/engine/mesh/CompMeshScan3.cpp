// The leg scans of a tetrahedral mesh after the front: legs too long for their nodes' scales
// and a leg of each flat or inverted cell go through leg removal, which keeps the mesh
// conforming or declines; and the split of cells that are their own periodic image twice.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/TraceGuard.h"
#include "geometry/DGeom.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "refine/CoreRefine.h"

namespace {

double gap2(const DPoint3& a, const DPoint3& b) {
  const DPoint3 d = a - b;
  return DPoint::dot(d, d);
}

}  // namespace

int CompMesh::scan_legs_3d(int region, double ratio) {
  TRACE_ROUTINE("CompMesh::scan_legs_3d");
  const uint32_t started = GlobalData::clock_ms();
  int removed = 0;
  LVector& nabors = take_work();
  const double limit = ratio * ratio;
  for (int i = 1; i <= nnodes; ++i) {
    if (i % 4096 == 0) test_interrupt();
    if (!node_live(i) || nodekind[i] != EntityKind::Interior) continue;
    if (region != 0 && nbdid[i] != region) continue;
    if (i > nodescale.length) continue;
    node_nabors(nabors, i);
    int far = 0;
    double largest = 0;
    for (int k = 1; k <= nabors.length; ++k) {
      const int j = nabors[k];
      if (j < 1 || j > nodescale.length || common_face(i, j) != 0) continue;
      const double scales = nodescale[j] * nodescale[i];
      if (!(scales > 0)) continue;
      const double e = gap2(pos[i], pos[j]) / scales;
      if (e > largest) largest = e, far = j;
    }
    if (far && largest > limit) removed += CoreRefine::remove_leg3(*this, i, far, ratio, 0.2) ? 1 : 0;
  }
  give_work(nabors);
  if (problem && problem->timing)
    log_line("Timing: SCAN_LEGS3 TIME = %d MS\n", static_cast<int>(GlobalData::clock_ms() - started));
  return removed;
}

int CompMesh::scan_flat_cells(int region) {
  TRACE_ROUTINE("CompMesh::scan_flat_cells");
  const uint32_t started = GlobalData::clock_ms();
  int repairs = 0;
  for (int c = 1; c <= ncells; ++c) {
    if (c % 4096 == 0) test_interrupt();
    if (!cell_live(c) || (region != 0 && cellreg[c] != region)) continue;
    double length[7];
    int ends[7][2];
    bool on_face[7];
    double shortest = 1e300;
    for (int l = 1; l <= 6; ++l) {
      leg_nodes(ends[l][0], ends[l][1], c, l);
      length[l] = std::sqrt(gap2(pos[ends[l][0]], pos[ends[l][1]]));
      on_face[l] = common_face(ends[l][0], ends[l][1]) != 0;
      shortest = std::min(shortest, length[l]);
    }
    const double volume = signed_volume(pos[nodix(c, 1)], pos[nodix(c, 2)], pos[nodix(c, 3)], pos[nodix(c, 4)]);
    // Legs l and l + 3 are opposite: a flat cell has two of them nearly crossing.
    double closest = 1e300;
    for (int l = 1; l <= 3; ++l) {
      const double d = DGeom::segment_segment_distance(pos[ends[l][0]], pos[ends[l][1]], pos[ends[l + 3][0]],
                                                pos[ends[l + 3][1]]);
      closest = std::min(closest, d);
    }
    if (!(volume < 0 || 0.4 * shortest > closest)) continue;
    bool done = false;
    for (int attempt = 1; attempt <= 6 && !done; ++attempt) {
      int pick = 0;
      for (int l = 1; l <= 6; ++l)
        if (!on_face[l] && (!pick || length[l] > length[pick])) pick = l;
      if (!pick) break;
      done = CoreRefine::remove_leg3(*this, ends[pick][0], ends[pick][1], 2.0, 0.2);
      length[pick] *= 0.01;  // the next attempt takes another leg
    }
    repairs += done ? 1 : 0;
  }
  if (problem && problem->timing)
    log_line("Timing: Scan_Flat_Cells ms=%d\n", static_cast<int>(GlobalData::clock_ms() - started));
  return repairs;
}

namespace {

// The first two faces (f1 < f2) across which the cell is its own image; false for fewer.
bool self_image_faces(const CompMesh& m, int c, int& f1, int& f2) {
  f1 = f2 = 0;
  for (int k = 1; k <= 4; ++k)
    if (m.nabor(c, k) == -c) (f1 ? f2 : f1) = k;
  return f2 != 0;
}

int count_self_images(const CompMesh& m) {
  int n = 0, f1 = 0, f2 = 0;
  for (int c = 1; c <= m.ncells; ++c) n += m.cell_live(c) && self_image_faces(m, c, f1, f2);
  return n;
}

}  // namespace

void CompMesh::split_self_images3() {
  TRACE_ROUTINE("CompMesh::split_self_images3");
  if (dim != 3) return;
  // Each split halves the cells around one leg, and a half can still be its own image
  // across two faces, so the passes are bounded: a pass that splits nothing, or more
  // passes than the self-image cells could need, ends with an error rather than a hang.
  const int bound = 8 * count_self_images(*this) + 16;
  for (int splits = 0;; ++splits) {
    int c = 1, f1 = 0, f2 = 0;
    while (c <= ncells && !(cell_live(c) && self_image_faces(*this, c, f1, f2))) ++c;
    if (c > ncells) return;
    char text[96];
    snprintf(text, sizeof text, self_images_stuck, splits);
    if (splits >= bound) Exec_Error(text);
    const int leg = mesh_tables::pair_leg[f1][f2];
    int A = 0, B = 0;
    leg_nodes(A, B, c, leg);
    int node = 0;
    {
      SplitNestGuard guard(splitnest, legix(c, leg));
      node = CoreRefine::split_leg3(*this, A, B, guard.record());
    }
    if (!node) Exec_Error(text);
  }
}
