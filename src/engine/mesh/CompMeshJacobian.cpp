// Jacobian determinants of straight and curved (second-order geometry) tetrahedra and the
// ratios refinement and the front's repairs read as the quality of a curved cell.
// A curved cell maps x(l) = sum P_i l_i + sum over legs 4 l_a l_b b_leg, b the leg's bulge;
// its Jacobian at a vertex is that of the straight cell corrected by the bulges there.
#include <algorithm>

#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "mesh/MeshTables.h"

namespace {

// A leg's bulge, zero for a cell without that leg or a leg the bulge vector does not hold.
DPoint3 leg_bulge(const CompMesh& m, int cell, int l) {
  const int leg = m.legix.I >= cell && m.legix.J >= 6 ? m.legix(cell, l) : 0;
  if (leg < 1 || leg > m.bulge.length) return DPoint3{0, 0, 0};
  return m.bulge[leg];
}

bool warped(const CompMesh& m, int cell) { return (m.cellflags[cell] & CellFlag::WARPED) != 0; }

}  // namespace

double CompMesh::nodal_jacobian(int cell, int place) const {
  TRACE_ROUTINE("CompMesh::nodal_jacobian");
  const DPoint3& P4 = pos[nodix(cell, 4)];
  DPoint3 e1 = pos[nodix(cell, 1)] - P4, e2 = pos[nodix(cell, 2)] - P4, e3 = pos[nodix(cell, 3)] - P4;
  if (place >= 1 && place <= 4) {
    DPoint3 b[7];
    for (int l = 1; l <= 6; ++l) b[l] = leg_bulge(*this, cell, l);
    // The derivatives of the quadratic map along e1, e2, e3 at the vertex: each leg term
    // 4 l_a l_b b contributes where the vertex is one of its ends.
    switch (place) {
      case 1: e1 = e1 - 4 * b[4], e2 = e2 + 4 * (b[3] - b[4]), e3 = e3 + 4 * (b[2] - b[4]); break;
      case 2: e1 = e1 + 4 * (b[3] - b[5]), e2 = e2 - 4 * b[5], e3 = e3 + 4 * (b[1] - b[5]); break;
      case 3: e1 = e1 + 4 * (b[2] - b[6]), e2 = e2 + 4 * (b[1] - b[6]), e3 = e3 - 4 * b[6]; break;
      default: e1 = e1 + 4 * b[4], e2 = e2 + 4 * b[5], e3 = e3 + 4 * b[6]; break;
    }
  }
  return DPoint::dot(e2, DPoint::cross(e1, e3));
}

double CompMesh::jacobian_ratio(int cell) {
  TRACE_ROUTINE("CompMesh::jacobian_ratio");
  if (!warped(*this, cell) || dim != 3) return 1.0;
  const double J0 = nodal_jacobian(cell, 0);
  double Jmin = 1e300;
  for (int place = 1; place <= dim + 1; ++place) Jmin = std::min(Jmin, nodal_jacobian(cell, place));
  return Jmin > 0 ? J0 / Jmin : 100.0;
}

double CompMesh::leg_jacobian_ratio(int a, int b, int leg) {
  TRACE_ROUTINE("CompMesh::leg_jacobian_ratio");
  double ratio = 1.0;
  if (dim != 3 || leg < 1 || leg > legcells.length) return ratio;
  const LVector& cells = legcells[leg];
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!cell_live(c) || !warped(*this, c)) continue;
    const int pa = vertex_index(c, a), pb = vertex_index(c, b);
    if (!pa || !pb) continue;
    const double e = std::min(nodal_jacobian(c, pa), nodal_jacobian(c, pb));
    // A vertex Jacobian that is not positive is an inverted curved cell.
    ratio = e > 0 ? std::max(ratio, nodal_jacobian(c, 0) / e) : std::max(ratio, 100.0);
  }
  return ratio;
}

bool CompMesh::max_jacobian_ratio(const LVector& cells, double& ratio) {
  TRACE_ROUTINE("CompMesh::max_jacobian_ratio");
  ratio = 1.0;
  bool any = false;
  for (int i = 1; i <= cells.length; ++i) {
    const int c = cells[i];
    if (!cell_live(c) || !warped(*this, c)) continue;
    any = true;
    ratio = std::max(ratio, jacobian_ratio(c));
  }
  return any;
}
