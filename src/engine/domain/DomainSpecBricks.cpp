// The bricks of a layer: one 3D region per include region of the layer domain, bounded below
// and above by the faces of the matching sheet regions and at its sides by the sidewalls.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/TraceGuard.h"
#include "domain/DomainRecords.h"
#include "domain/DomainSpec.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

// A null list adds nothing, and zero or negative entries are dropped, so callers can pass optional
// tables unfiltered. push_unique keeps a control that arrives from several sources from being
// listed twice.
void add_spaces(NVector& spaces, const std::vector<int32_t>* controls) {
  if (!controls) return;
  for (int32_t n : *controls)
    if (n > 0) spaces.push_unique(n);
}

// Rows may be missing or shorter than the index asks for; either case gives null, which add_spaces
// accepts as "no controls".
template <class T>
const T* entry(const std::vector<std::vector<T>>& rows, int k, int c) {
  if (k < 0 || k >= static_cast<int>(rows.size())) return nullptr;
  const auto& row = rows[static_cast<size_t>(k)];
  return c >= 0 && c < static_cast<int>(row.size()) ? &row[static_cast<size_t>(c)] : nullptr;
}

// Loop entries are signed edge numbers, so the sign is stripped before indexing the edge table.
bool touches(const Domain& D, const Loop& loop, int joint) {
  for (int i = 1; i <= loop.edges.length; ++i) {
    const Edge& e = (*D.edges)[std::abs(loop.edges[i])];
    if (e.start == joint || e.end == joint) return true;
  }
  return false;
}

}  // namespace

// Works in three passes: create the bricks and fill rmap, add face contacts found by probing, then
// hang the sidewalls. The later passes look bricks up through rmap, so the first must be complete.
// The sheet face and joint maps for k and k + 1, and the sidewall faces of layer k, must already
// exist.
void DomainSpec::find_bricks(int k) {
  TRACE_ROUTINE("DomainSpec::find_bricks");
  Domain& D3 = *d3();
  const Domain& D1 = sheetdomains[k];
  const Domain& D2 = sheetdomains[k + 1];
  Domain& L = layerdomains[k];
  auto& rmap = layeregmap[static_cast<size_t>(k)];
  // Slot 0 is unused because regions count from 1; a value of 0 means the layer region has no
  // brick.
  rmap.assign(static_cast<size_t>(L.regions->count) + 1, 0);
  const std::vector<int32_t>* voids = k < static_cast<int>(layervoid.size()) ? &layervoid[static_cast<size_t>(k)] : nullptr;
  for (int r = 1; r <= L.regions->count; ++r) {
    Region& lr = (*L.regions)[r];
    if (lr.kind != includereg) continue;
    const int b = lr.base_region;
    const int n = D3.regions->add_region(includereg, b, k);
    Region& R = (*D3.regions)[n];
    rmap[static_cast<size_t>(r)] = n;
    if (b >= 1 && b <= regions->count) R.name = (*regions)[b].name;
    R.tag = lr.tag;
    R.where = lr.where;
    // A void brick still lists its bounding faces, but the faces do not name it in their regions
    // slots.
    const bool is_void = voids && std::find(voids->begin(), voids->end(), b) != voids->end();
    if (is_void) {
      R.void_flag = lr.void_flag = 1;
      R.kind = voidreg;
    }
    // Sign convention: a face below the brick is stored negative and names the brick in
    // regions[1]; a face above is stored positive and names it in regions[0]. With lower face 5
    // and upper face 9, brick 2 lists -5 and 9, while face 5 has regions[1] = 2 and face 9 has
    // regions[0] = 2.
    if (const int i1 = match_region(*D1.regions, lr)) {
      if (const int f = sheetfacemap[static_cast<size_t>(k)][static_cast<size_t>(i1)]) {
        R.faces.push_unique(-f);
        if (!is_void) (*D3.faces)[f].regions[1] = n;
      }
    }
    if (const int i2 = match_region(*D2.regions, lr)) {
      if (const int f = sheetfacemap[static_cast<size_t>(k + 1)][static_cast<size_t>(i2)]) {
        R.faces.push_unique(f);
        if (!is_void) (*D3.faces)[f].regions[0] = n;
      }
    }
    // Mesh controls accumulate from the whole domain, the layer, the base region and the
    // layer/region pair; none replaces another.
    if (D3.meshspacing > 0) R.spaces.push_unique(D3.meshspacing);
    if (k < static_cast<int>(layerspaces.size())) add_spaces(R.spaces, &layerspaces[static_cast<size_t>(k)]);
    if (b >= 0 && b < static_cast<int>(regspaces.size())) add_spaces(R.spaces, &regspaces[static_cast<size_t>(b)]);
    add_spaces(R.spaces, entry(layerregspaces, k, b));
  }
  Evaluator* evaluator = problem ? problem->evaluator : nullptr;
  face_patches(k, k, evaluator);
  face_patches(k + 1, k, evaluator);

  const auto& jlow = sheetjointmap[static_cast<size_t>(k)];
  const auto& jup = sheetjointmap[static_cast<size_t>(k + 1)];
  for (int e = 1; e <= L.edges->count; ++e) {
    const Edge& E = (*L.edges)[e];
    if (!E.alive()) continue;
    const int a1 = match_joint(*D1.joints, (*L.joints)[E.start]);
    const int a2 = match_joint(*D1.joints, (*L.joints)[E.end]);
    const int b1 = match_joint(*D2.joints, (*L.joints)[E.start]);
    const int b2 = match_joint(*D2.joints, (*L.joints)[E.end]);
    // A zero means the joint has no counterpart in that sheet, so the four corners needed to
    // identify a sidewall are not available.
    if (!a1 || !a2 || !b1 || !b2) continue;
    if (same_edge(D1, a1, a2, D2, b1, b2)) continue;
    const int corners[4] = {jlow[static_cast<size_t>(a1)], jlow[static_cast<size_t>(a2)],
                            jup[static_cast<size_t>(b1)], jup[static_cast<size_t>(b2)]};
    int side = 0;
    // The sidewall is recognised by its corners: the first one of this layer whose single loop
    // touches all four joints is taken.
    for (int f = 1; f <= D3.faces->count && !side; ++f) {
      const Face& F = (*D3.faces)[f];
      if (F.kind != sidewall_face || F.layer != k) continue;
      if (F.loops.length != 1) Exec_Error(multi_loop);
      const Loop& loop = (*D3.loops)[F.loops[1]];
      bool all = true;
      for (int c : corners) all = all && touches(D3, loop, c);
      if (all) side = f;
    }
    if (!side) continue;
    Face& F = (*D3.faces)[side];
    auto attach = [&](int layer_region, int sign) {
      // An edge on the outer boundary can have no region on one side; that side is skipped.
      if (layer_region < 1 || layer_region >= static_cast<int>(rmap.size())) return;
      const int n = rmap[static_cast<size_t>(layer_region)];
      if (!n) return;
      Region& R = (*D3.regions)[n];
      // For sidewall 12 with brick 3 on the left and 4 on the right, brick 3 lists 12 and brick 4
      // lists -12, and the face gets regions[0] = 3 and regions[1] = 4.
      R.faces.push_unique(sign * side);
      if (!R.void_flag) F.regions[sign > 0 ? 0 : 1] = n;
      for (int c : corners) (*D3.joints)[c].regions.push_unique(n);
      for (int i = 1; i <= R.spaces.length; ++i) F.fspaces.push_unique(R.spaces[i]);
    };
    attach(E.left_region, +1);
    attach(E.right_region, -1);
  }
}

// Finds which brick of layer k meets each face of sheet s by probing just beside the sheet
// region's edges, so it also catches contacts where match_region pairs no regions. s must be k or
// k + 1.
void DomainSpec::face_patches(int s, int k, Evaluator*) {
  TRACE_ROUTINE("DomainSpec::face_patches");
  Domain& D3 = *d3();
  const Domain& Q = sheetdomains[s];
  const Domain& L = layerdomains[k];
  const auto& rmap = layeregmap[static_cast<size_t>(k)];
  const auto& jmap = sheetjointmap[static_cast<size_t>(s)];
  const auto& fmap = sheetfacemap[static_cast<size_t>(s)];
  for (int i = 1; i <= Q.regions->count; ++i) {
    const Region& region = (*Q.regions)[i];
    const int F = i < static_cast<int>(fmap.size()) ? fmap[static_cast<size_t>(i)] : 0;
    for (int l = 1; l <= region.loops.length; ++l) {
      const Loop& loop = (*Q.loops)[region.loops[l]];
      for (int n = 1; n <= loop.edges.length; ++n) {
        const Edge& E = (*Q.edges)[std::abs(loop.edges[n])];
        // Written as a negated test so that a NaN length is skipped too.
        if (!(E.length > 0)) continue;
        const DPoint3 mid = E.point_at_length(E.length / 2);
        const DPoint3& p0 = (*Q.joints)[E.start].position;
        const DPoint3& p1 = (*Q.joints)[E.end].position;
        const double dx = p1.x - p0.x, dy = p1.y - p0.y, d = std::hypot(dx, dy);
        // An edge whose ends coincide has no chord, hence no normal to step along.
        if (!(d > 0)) continue;
        // The step scales with the edge: from (0,0) to (4,0) the normal is (0,1) and h is 0.004,
        // giving probes at (2, 0.004) and (2, -0.004).
        const double nx = -dy / d, ny = dx / d, h = 0.001 * E.length;
        for (int sign : {+1, -1}) {
          const DPoint3 probe{mid.x + sign * h * nx, mid.y + sign * h * ny, 0};
          // Only the probe that falls inside region i counts; the other side is handled when its
          // own region is visited.
          if (Q.find_region(probe) != i) continue;
          const int r = L.find_region(probe);
          if (r < 1 || r >= static_cast<int>(rmap.size())) continue;
          const int R = rmap[static_cast<size_t>(r)];
          // Void bricks have kind voidreg, so they gain no contacts here.
          if (!R || (*D3.regions)[R].kind != includereg || !F) continue;
          for (int j : {E.start, E.end}) {
            Joint& J = (*D3.joints)[jmap[static_cast<size_t>(j)]];
            J.regions.push_unique(R);
            J.faces.push_unique(F);
          }
          Region& brick = (*D3.regions)[R];
          // When s equals k the sheet lies under the brick, so the sign and slot follow the
          // lower-face convention of find_bricks.
          if (s == k) {
            brick.faces.push_unique(-F);
            (*D3.faces)[F].regions[1] = R;
          } else {
            brick.faces.push_unique(F);
            (*D3.faces)[F].regions[0] = R;
          }
        }
      }
    }
  }
}
