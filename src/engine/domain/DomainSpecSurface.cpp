// The surface step of a layered domain's sheets (the 2D analysis of the layer below and of
// the sheet, the joints lifted to their heights) and the pairing of the bottom and top
// surfaces of a z-periodic extrusion.
#include <cmath>
#include <cstdlib>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/DomainRecords.h"
#include "domain/DomainSpec.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {

bool in_row(const std::vector<std::vector<int32_t>>& rows, int k, int value) {
  if (k < 0 || k >= static_cast<int>(rows.size())) return false;
  for (int32_t v : rows[static_cast<size_t>(k)])
    if (v == value) return true;
  return false;
}

bool row_empty(const std::vector<std::vector<int32_t>>& rows, int k) {
  return k < 0 || k >= static_cast<int>(rows.size()) || rows[static_cast<size_t>(k)].empty();
}

}  // namespace

void DomainSpec::domain_surface(int s, Evaluator& evaluator) {
  TRACE_ROUTINE("DomainSpec::domain_surface");
  const bool review = review_requested();
  if (s >= 2) {
    Domain& L = layerdomains[s - 1];
    const char* lname = s - 1 <= layernames.length() ? layernames[s - 1].c_str() : "";
    if (review) show_dbdomain(L, "Raw Layer", s - 1, lname, false);
    L.domain_analysis2(&evaluator);
    L.periodic_edges();
    if (review) show_dbdomain(L, "Layer", s - 1, lname, true);
  }
  Domain& Q = sheetdomains[s];
  const char* sname = s <= sheetnames.length() ? sheetnames[s].c_str() : "";
  if (review) show_dbdomain(Q, "Raw Surface", s, sname, false);
  Q.domain_analysis2(&evaluator);
  Q.periodic_edges();
  if (s >= 2) {
    // The sides of the layer below must be covered on both its sheets, also where a region
    // of the other layer beside the sheet spans them (a stepped body). The sheet below was
    // lifted already: only what comes alive there is lifted now.
    keep_layer_boundaries(s, s - 1);
    const LVector below = keep_layer_boundaries(s - 1, s - 1);
    Domain& P = sheetdomains[s - 1];
    for (int k = 1; k <= below.length; ++k) {
      const Edge& E = (*P.edges)[below[k]];
      for (int j : {E.start, E.end}) lift_joint(s - 1, j, evaluator);
    }
    for (int k = 1; k <= below.length; ++k) lift_edge(s - 1, below[k], evaluator);
    tolerances.bounds.update();
  }
  if (review) show_dbdomain(Q, "Surface", s, sname, true);

  std::vector<DPoint3> sums(static_cast<size_t>(Q.regions->count) + 1, DPoint3{0, 0, 0});
  std::vector<int> counts(static_cast<size_t>(Q.regions->count) + 1, 0);
  for (int j = 1; j <= Q.joints->count; ++j) {
    const Joint& J = (*Q.joints)[j];
    if (!J.alive) continue;
    lift_joint(s, j, evaluator);
    for (int k = 1; k <= J.regions.length; ++k) {
      const int r = J.regions[k];
      if (r < 1 || r > Q.regions->count) continue;
      sums[static_cast<size_t>(r)].x += J.position.x;
      sums[static_cast<size_t>(r)].y += J.position.y;
      ++counts[static_cast<size_t>(r)];
    }
  }
  // A region's interior height, at the mean of its joints, widens the bounds too.
  for (int r = 1; r <= Q.regions->count; ++r) {
    if (counts[static_cast<size_t>(r)] == 0) continue;
    const double x = sums[static_cast<size_t>(r)].x / counts[static_cast<size_t>(r)];
    const double y = sums[static_cast<size_t>(r)].y / counts[static_cast<size_t>(r)];
    tolerances.bounds.include3(x, y, sheet_height(Q, r, x, y, evaluator));
  }
  for (int e = 1; e <= Q.edges->count; ++e)
    if ((*Q.edges)[e].alive()) lift_edge(s, e, evaluator);
  tolerances.bounds.update();

  const bool merges = s >= 2 && !row_empty(layermerge, s - 1);
  if (s >= 2 && (align_mesh || !row_empty(layeralign, s - 1) || merges)) {
    const Domain& P = sheetdomains[s - 1];
    const Domain& L = layerdomains[s - 1];
    for (int r = 1; r <= Q.regions->count; ++r) {
      const Region& R = (*Q.regions)[r];
      if (R.kind != includereg || !match_region(*P.regions, R) || !match_region(*L.regions, R)) continue;
      if (align_mesh || in_row(layeralign, s - 1, R.base_region)) Q.alignregions.push_unique(r);
      if (in_row(layermerge, s - 1, R.base_region)) Q.mergeregions.push_unique(r);
    }
  }
}

double DomainSpec::sheet_height(const Domain& Q, int r, double x, double y, Evaluator& evaluator) {
  if (r < 1 || r > Q.sheetreg.length || !Q.sheetreg[r]) return 0.0;
  evaluator.place_point({x, y, 0});
  return 0.0 - evaluator.eval(Q.sheetreg[r]);  // +0, not -0, on a flat sheet
}

void DomainSpec::lift_joint(int s, int j, Evaluator& evaluator) {
  Domain& Q = sheetdomains[s];
  Joint& J = (*Q.joints)[j];
  const bool merges = s >= 2 && !row_empty(layermerge, s - 1);
  int e = J.regions.length >= 1 ? J.regions[1] : 0;
  for (int k = 1; merges && k <= J.regions.length; ++k) {
    const int r = J.regions[k];
    if (r >= 1 && r <= Q.regions->count && in_row(layermerge, s - 1, (*Q.regions)[r].base_region)) e = r;
  }
  // A joint on no region's boundary (a fixed point inside one): the region holding it.
  if (e == 0) e = Q.find_region(J.position);
  J.position.z = sheet_height(Q, e, J.position.x, J.position.y, evaluator);
  if (axial) J.given = J.position;
  tolerances.bounds.include_point(J.position);
}

void DomainSpec::lift_edge(int s, int e, Evaluator& evaluator) {
  Domain& Q = sheetdomains[s];
  Edge& E = (*Q.edges)[e];
  DPoint3 mid = E.point_at_length(E.length / 2);
  double zl = 0;
  bool left = false;
  if (E.left_region > 0) {
    zl = mid.z = sheet_height(Q, E.left_region, mid.x, mid.y, evaluator);
    left = true;
    tolerances.bounds.include_point(mid);
  }
  if (E.right_region > 0) {
    mid.z = sheet_height(Q, E.right_region, mid.x, mid.y, evaluator);
    tolerances.bounds.include_point(mid);
    if (left && std::fabs(mid.z - zl) > tolerances.fuzz) discontinuous(s, mid, zl);
  }
  E.midpoint = mid;
  if (E.type == arc_edge || E.type == erc_edge) E.arc.centre.z = mid.z;
}

void DomainSpec::domain_zperiodicity(Domain& D3) {
  TRACE_ROUTINE("DomainSpec::domain_zperiodicity");
  const int S = sheetdomains.count;
  const int m = zperiodic;
  const TextLoc where = S >= 1 && S <= sheetlocs.length() ? sheetlocs[S] : TextLoc();
  auto fail = [&](const char* text) {
    if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
      fputs(text, r->log_file);
      fputc('\n', r->log_file);
    }
    Parse_Error(where, text);
  };
  const auto& top = sheetfacemap[static_cast<size_t>(S)];
  const auto& bottom = sheetfacemap[1];
  if (top.size() != bottom.size()) fail(zmesh_mismatch);
  Periodic* map3 = D3.map(m);
  if (!map3) Exec_Error("The z-periodic map is missing from the 3D domain");
  // The map carries the top (its masters) onto the bottom: a translation by the bottom's
  // height minus the top's, set on the transforms once they are computed.
  const Domain& Qt = sheetdomains[S];
  const Domain& Qb = sheetdomains[1];
  ztranslation = 0;
  if (Qt.joints->count >= 1 && Qb.joints->count >= 1)
    ztranslation = (*Qb.joints)[1].position.z - (*Qt.joints)[1].position.z;
  char text[600];
  for (int r = 1; r <= Qt.regions->count; ++r) {
    if ((*Qt.regions)[r].kind != includereg) continue;
    const int t = top[static_cast<size_t>(r)], b = bottom[static_cast<size_t>(r)];
    if (!t || !b) continue;
    Face& T = (*D3.faces)[t];
    Face& B = (*D3.faces)[b];
    if (T.base != B.base) {
      snprintf(text, sizeof text, zregion_mismatch, r, B.base, r, T.base);
      fail(text);
    }
    T.pmaster = m;
    B.pimage = t;
    B.pimage_map = m;
    map3->facepairs.insert(b, t);
    // Unequal loop counts mean the two sheets were meshed apart: the script's surfaces are
    // where to look, as for any other mismatch here.
    if (T.loops.length != B.loops.length) fail(zmesh_mismatch);
    for (int l = 1; l <= T.loops.length; ++l) {
      const LVector& lt = (*D3.loops)[T.loops[l]].edges;
      const LVector& lb = (*D3.loops)[B.loops[l]].edges;
      if (lt.length != lb.length) fail(zmesh_mismatch);
      for (int j = 1; j <= lt.length; ++j) {
        const int et = std::abs(lt[j]), eb = std::abs(lb[j]);
        Edge& Et = (*D3.edges)[et];
        Edge& Eb = (*D3.edges)[eb];
        const int bt = Et.base.length ? Et.base[1] : 0, bb = Eb.base.length ? Eb.base[1] : 0;
        if (bt != bb) {
          snprintf(text, sizeof text, zedge_mismatch, eb, bb, et, bt);
          fail(text);
        }
        Et.add_image(m);
        Eb.flags |= edge_periodic;
        Eb.pimage = et;
        Eb.pimage_map = m;
        (*D3.joints)[Et.start].add_image(m);
        (*D3.joints)[Et.end].add_image(m);
        (*D3.joints)[Eb.start].pimage_map = m;
        (*D3.joints)[Eb.start].pimage = Et.start;
        (*D3.joints)[Eb.end].pimage_map = m;
        (*D3.joints)[Eb.end].pimage = Et.end;
      }
    }
  }
}

void DomainSpec::apply_ztranslation(Domain& D3) const {
  Periodic* map3 = zperiodic > 0 ? D3.map(zperiodic) : nullptr;
  if (!map3) return;
  map3->warp_to.identity();
  map3->warp_to.m[2][3] = ztranslation;
  map3->warp_from.identity();
  map3->warp_from.m[2][3] = -ztranslation;
}
