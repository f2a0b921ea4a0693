// The features two boundary entities share: the mesh asks which domain edge (2D) or face (3D)
// two boundary nodes both lie on, to give the side or face between them its identifier.
#include "domain/Domain.h"
#include "domain/Edge.h"
#include "domain/Face.h"
#include "domain/Joint.h"

namespace {

constexpr int joint_kind = 1, edge_kind = 2, face_kind = 3;

bool valid(int kind, int id, const Domain& d) {
  if (id < 1) return false;
  if (kind == joint_kind) return d.joints && id <= d.joints->count;
  if (kind == edge_kind) return d.edges && id <= d.edges->count;
  if (kind == face_kind) return d.faces && id <= d.faces->count;
  return false;
}

bool edge_has_joint(const Edge& e, int j) { return e.start == j || e.end == j; }

// The faces a feature lies on: a face itself, the faces adjoining an edge or meeting at a joint.
const LVector* feature_faces(int kind, int id, const Domain& d) {
  if (kind == joint_kind) return &(*d.joints)[id].faces;
  if (kind == edge_kind) return &(*d.edges)[id].faces;
  return nullptr;
}

}  // namespace

int Domain::common_feature(int ka, int a, int kb, int b) const {
  if (!valid(ka, a, *this) || !valid(kb, b, *this) || ka > edge_kind || kb > edge_kind) return 0;
  if (ka == edge_kind && kb == edge_kind) return a == b ? a : 0;
  if (ka == edge_kind) return edge_has_joint((*edges)[a], b) ? a : 0;
  if (kb == edge_kind) return edge_has_joint((*edges)[b], a) ? b : 0;
  // Two joints: the lowest-numbered live edge that runs between them (every edge is looked at
  // while the joint's own edge list has not been filled).
  int best = 0;
  const LVector& list = (*joints)[a].edges;
  const int n = list.length > 0 ? list.length : edges->count;
  for (int i = 1; i <= n; ++i) {
    const int e = list.length > 0 ? (list[i] < 0 ? -list[i] : list[i]) : i;
    if (!valid(edge_kind, e, *this)) continue;
    const Edge& r = (*edges)[e];
    if (!r.alive() || !edge_has_joint(r, a) || !edge_has_joint(r, b)) continue;
    if (a == b && r.start != r.end) continue;
    if (best == 0 || e < best) best = e;
  }
  return best;
}

int Domain::common_feature3(int ka, int a, int kb, int b) const {
  if (!valid(ka, a, *this) || !valid(kb, b, *this)) return 0;
  if (ka == face_kind && kb == face_kind) return a == b ? a : 0;
  if (ka == face_kind) {
    const LVector* f = feature_faces(kb, b, *this);
    return f->find(a) > 0 ? a : 0;
  }
  if (kb == face_kind) {
    const LVector* f = feature_faces(ka, a, *this);
    return f->find(b) > 0 ? b : 0;
  }
  const LVector* fa = feature_faces(ka, a, *this);
  const LVector* fb = feature_faces(kb, b, *this);
  for (int i = 1; i <= fa->length; ++i)
    if ((*fa)[i] > 0 && fb->find((*fa)[i]) > 0) return (*fa)[i];
  return 0;
}

int Domain::common_face(int k1, int a1, int k2, int a2, int k3, int a3) {
  const int kinds[3] = {k1, k2, k3}, ids[3] = {a1, a2, a3};
  commonfaces.resize(0, -1);
  for (int f = 0; f < 3; ++f)
    if (kinds[f] == 0 || !valid(kinds[f], ids[f], *this)) return 0;
  // Every face of the three features, once.
  for (int f = 0; f < 3; ++f) {
    if (kinds[f] == face_kind) {
      commonfaces.push_unique(ids[f]);
      continue;
    }
    const LVector& list = *feature_faces(kinds[f], ids[f], *this);
    for (int i = 1; i <= list.length; ++i) commonfaces.push_unique(list[i]);
  }
  // Then keep, feature by feature, the faces the feature also has.
  for (int f = 0; f < 3; ++f) {
    facework.resize(0, -1);
    for (int i = 1; i <= commonfaces.length; ++i) {
      const int face = commonfaces[i];
      const bool has = kinds[f] == face_kind ? face == ids[f]
                                             : feature_faces(kinds[f], ids[f], *this)->find(face) > 0;
      if (has) facework.push(face);
    }
    commonfaces.copy(facework);
  }
  return commonfaces.length;
}
