// The 3D picture of a layered domain: every surface's live edges drawn in its own style
// colour inside a box with the coordinate names, as node chains once the surface is meshed
// and as their curves before, and the vertical edges between meshed surfaces with their edge
// and joint numbers. The run-status pane shows it while a 3D domain is built or reported.
#include <cstdio>

#include "base/TraceGuard.h"
#include "domain/DomainSpec.h"
#include "domain/Edge.h"
#include "domain/Joint.h"
#include "draw/Drawing.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "geometry/Bounds.h"
#include "geometry/DPoint.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"

namespace {

DPoint3 middle(const DPoint3& a, const DPoint3& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2};
}

void label_at(Drawing& d, const DPoint3& p, const char* form, int n) {
  char text[24];
  snprintf(text, sizeof text, form, n);
  d.text3d(p, text);
}

// The node chain the surface's mesh holds for edge k, when it has more than one node.
const LVector* edge_chain(const CompMesh* mesh, int k) {
  if (!mesh || k < 1 || k > mesh->enodelist.length) return nullptr;
  const LVector& chain = mesh->enodelist[k];
  return chain.length > 1 ? &chain : nullptr;
}

int mapped(const std::vector<std::vector<int32_t>>& map, int row, int k) {
  if (row < 0 || static_cast<size_t>(row) >= map.size()) return 0;
  const std::vector<int32_t>& list = map[static_cast<size_t>(row)];
  return k >= 0 && static_cast<size_t>(k) < list.size() ? list[static_cast<size_t>(k)] : 0;
}

// The problem's name of coordinate k, else the domain's own.
const char* axis_name(const Domain& domain, int k) {
  if (domain.problem) {
    const BStringVector& names = domain.problem->coordinate_names;
    if (names.length() >= k && !names[k].empty()) return names[k].c_str();
  }
  return domain.coordinate_name(k);
}

}  // namespace

void DomainSpec::draw_surfaces3d(Drawing& d, Viewpoint& view) const {
  TRACE_ROUTINE("DomainSpec::draw_surfaces3d");
  const int S = sheetdomains.count;
  auto sheet_mesh = [&](int s) -> const CompMesh* {
    return static_cast<size_t>(s) < sheetmeshes.size() ? sheetmeshes[static_cast<size_t>(s)] : nullptr;
  };
  const Domain* D3 = d3();
  // The vertical edges of layer s (joining surfaces s and s + 1), live in the 3D domain.
  auto vertical_edges = [&](int s, auto&& visit) {
    if (!D3 || !D3->edges || s < 1 || s > layerdomains.count) return;
    const Domain& layer = layerdomains[s];
    if (!layer.joints) return;
    for (int j = 1; j <= layer.joints->count; ++j) {
      const int e = mapped(vedge, s, j);
      if (e >= 1 && e <= D3->edges->count && (*D3->edges)[e].alive()) visit(e, (*D3->edges)[e]);
    }
  };

  // 1. The box of everything drawn below.
  Bounds box;
  DPoint3Vector points;
  for (int s = 1; s <= S; ++s) {
    const Domain& sheet = sheetdomains[s];
    if (!sheet.edges) continue;
    const CompMesh* mesh = sheet_mesh(s);
    for (int k = 1; k <= sheet.edges->count; ++k) {
      const Edge& e = (*sheet.edges)[k];
      if (!e.alive()) continue;
      if (const LVector* chain = edge_chain(mesh, k)) {
        for (int i = 1; i <= chain->length; ++i) box.include_point(mesh->pos[(*chain)[i]]);
      } else if (e.length > 0) {
        e.drawing_points(points);
        for (int i = 1; i <= points.length; ++i) box.include_point(points[i]);
      }
    }
    if (mesh && s < S)
      vertical_edges(s, [&](int, const Edge& E) {
        box.include_point((*D3->joints)[E.start].position);
        box.include_point((*D3->joints)[E.end].position);
      });
  }
  if (box.xmin > box.xmax) return;  // nothing to show
  box.update();
  d.set_box3d(box, 0, true, true, 0, 1.1f);
  d.set_view3d(view);
  d.set_window(d.frame_box, true);
  d.draw_box3d(box, axis_name(*this, 1), axis_name(*this, 2), axis_name(*this, 3), false);

  for (int s = 1; s <= S; ++s) {
    const Domain& sheet = sheetdomains[s];
    if (!sheet.edges) continue;
    const CompMesh* mesh = sheet_mesh(s);
    const int pen = PlotStyle::level_colour(d.style, s, S);
    d.pen_color(pen);
    d.text_color(pen, 0);
    d.text_align(0.5f, 0.5f);
    // 2. The surface's live edges, by their 3D numbers where the build made them.
    for (int k = 1; k <= sheet.edges->count; ++k) {
      const Edge& e = (*sheet.edges)[k];
      if (!e.alive()) continue;
      const int number = mapped(sheetedgemap, s, k) > 0 ? mapped(sheetedgemap, s, k) : k;
      if (const LVector* chain = edge_chain(mesh, k)) {
        for (int i = 2; i <= chain->length; ++i) d.line3d(mesh->pos[(*chain)[i - 1]], mesh->pos[(*chain)[i]]);
        // The label on the segment ending at the chain's middle position.
        const int at = chain->length / 2 + 1;
        label_at(d, middle(mesh->pos[(*chain)[at - 1]], mesh->pos[(*chain)[at]]), "e%d", number);
      } else {
        e.draw_edge(d, number);
      }
    }
    // 3. The vertical edges up to the next surface once this one is meshed.
    if (mesh && s < S)
      vertical_edges(s, [&](int n, const Edge& E) {
        const DPoint3& a = (*D3->joints)[E.start].position;
        const DPoint3& b = (*D3->joints)[E.end].position;
        d.line3d(a, b);
        label_at(d, middle(a, b), "e%d", n);
        label_at(d, a, "j%d", E.start);
        if (s == S - 1) label_at(d, b, "j%d", E.end);
      });
  }
}
