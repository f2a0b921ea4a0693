// The line drawings of a 2D plot domain shared by the 2D plot kinds: the contour lines of a
// level set with their tags, field lines from start points, and the boundary and feature
// outline of the plot mesh.
#include <atomic>
#include <cstdio>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "draw/Palette.h"
#include "draw/PlotStyle.h"
#include "eval/CellElement.h"
#include "mesh/MeshTables.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "problem/PDEData.h"

using mesh_tables::side2;

namespace {

// Text size of tags and field-line numbers before the style's label scale is added.
constexpr int tag_text_size = 10;
// Point-location tolerance of field-line start points.
constexpr double start_tolerance = 1e-6;

void tag_font(Drawing& drawing) {
  const float scale = drawing.style ? drawing.style->label_size : 0;
  drawing.text_font_size(tag_text_size + static_cast<int>(scale), 0);
}

// The pen colour of feature sides for a FEATUREPLOT value; -1 when they are not drawn.
int feature_colour(int setting) {
  const Palette& p = process_palette();
  if (setting >= 200) return setting == 255 ? -1 : setting;
  if (setting >= 90) return p.gray90;
  if (setting >= 75) return p.gray75;
  if (setting >= 60) return p.gray60;
  return p.gray50;
}

// The levels of a contour pass traced on the team, each with its own visited marks.
struct LevelPass {
  PlotMesh* mesh = nullptr;
  const DVector* values = nullptr;
  const DVector* levels = nullptr;
  const PlotMesh::ValueSpans* spans = nullptr;
  const std::vector<std::vector<int>>* crossed = nullptr;
  std::vector<PlotMesh::TracedLevel>* traced = nullptr;
  std::atomic<bool> failed{false};
};

void level_pass(void* data, int first, int last, int, ThreadIndex) {
  LevelPass& k = *static_cast<LevelPass*>(data);
  try {
    BitVector visited;
    for (int i = first; i <= last && !k.failed.load(std::memory_order_relaxed); ++i) {
      const size_t at = static_cast<size_t>(i - 1);
      k.mesh->trace_level((*k.traced)[at], *k.values, (*k.levels)[i], visited, k.spans, &(*k.crossed)[at]);
    }
  } catch (...) {
    // The levels are then traced one by one as they are drawn.
    k.failed.store(true);
  }
}

// Every level's lines traced on the team; false when there is no team of two or more, fewer
// than two levels, or a level failed.
bool trace_levels_on_team(ServiceThreadVector* team, PlotMesh& mesh, const DVector& values, const DVector& levels,
                          const PlotMesh::ValueSpans& spans, const std::vector<std::vector<int>>& crossed,
                          std::vector<PlotMesh::TracedLevel>& traced) {
  if (!team || team->count() < 2 || levels.length < 2) return false;
  traced.assign(static_cast<size_t>(levels.length), {});
  LevelPass pass;
  pass.mesh = &mesh;
  pass.values = &values;
  pass.levels = &levels;
  pass.spans = &spans;
  pass.crossed = &crossed;
  pass.traced = &traced;
  ServiceThreadVector::run_shared(team, level_pass, &pass, levels.length, "level_pass", 1);
  return !pass.failed.load();
}

}  // namespace

void PlotBase::show_contours(Drawing& drawing, const DVector& values, const DVector& levels,
                             DPoint2Vector& tag_points, int tag, FILE* file) {
  TraceGuard trace(find_thread_record(-1), "PlotBase::show_contours");
  if (!pmesh) return;
  tag_font(drawing);
  const int L = levels.length;
  // The cells' value spans, taken once for all the levels.
  PlotMesh::ValueSpans spans;
  pmesh->value_spans(values, spans);
  // Ascending levels take their cells from one pass over the spans.
  std::vector<std::vector<int>> crossed;
  const bool listed = pmesh->level_crossings(spans, levels, crossed);
  // Without a trace file the levels are traced at once on the team, then drawn in order.
  std::vector<PlotMesh::TracedLevel> traced;
  const bool teamed = listed && !file &&
                      trace_levels_on_team(pdelink ? pdelink->service_team : nullptr, *pmesh, values, levels, spans,
                                           crossed, traced);
  for (int i = 1; i <= L; ++i) {
    const int colour = PlotStyle::level_colour(drawing.style, i, L);
    drawing.pen_color(colour);
    drawing.text_color(colour, 0);
    char text[16] = "";
    if (tag == 0)
      std::snprintf(text, sizeof text, "%c", label_char_alpha(i));
    else if (tag > 0)
      std::snprintf(text, sizeof text, "%d%c", tag, label_char_alpha(i));
    if (teamed)
      pmesh->draw_traced(drawing, traced[static_cast<size_t>(i - 1)], tag_points, tag < 0 ? nullptr : text, nullptr,
                         levels[i]);
    else
      pmesh->draw_contour(drawing, values, tag_points, tag < 0 ? nullptr : text, file, levels[i], &spans,
                          listed ? &crossed[static_cast<size_t>(i - 1)] : nullptr);
  }
  show_boundary(drawing);
  if (pdelink) pdelink->tick();
}

void PlotBase::show_field(Drawing& drawing, const DVector& values, const DPoint3Vector& starts, FILE* file) {
  TraceGuard trace(find_thread_record(-1), "PlotBase::show_field");
  if (!pmesh) return;
  PlotMesh& M = *pmesh;
  M.finder.build_finder(M, "Show_Field");
  tag_font(drawing);
  const int S = starts.length;
  for (int i = 1; i <= S; ++i) {
    const DPoint3 p{starts[i].x, starts[i].y, 0};
    int cell = M.finder.find_cell(M, M.element->point, p, true, 0, start_tolerance);
    if (cell < 0) cell = -cell;  // the nearest cell outside which the point lies
    if (cell == 0) continue;
    const int colour = PlotStyle::level_colour(drawing.style, i, S);
    drawing.pen_color(colour);
    drawing.text_color(colour, 0);
    M.start_field(drawing, values, DPoint2{p.x, p.y}, cell, i, file);
    if (pdelink) pdelink->tick();
  }
  show_boundary(drawing);
}

void PlotBase::show_boundary(Drawing& drawing) {
  TraceGuard trace(find_thread_record(-1), "PlotBase::show_boundary");
  if (!pmesh || !pmesh->validsides) return;
  PlotMesh& M = *pmesh;
  const int plain = process_palette().black;
  const int feature = feature_colour(pdelink ? pdelink->feature_plot : 255);
  for (int c = 1; c <= M.ncells; ++c) {
    if (!M.cell_live(c)) continue;
    for (int k = 1; k <= 3; ++k) {
      const int s = M.sidix(c, k);
      if (s < 1 || s > M.nsides || M.sbdid[s] < 1) continue;
      const bool is_feature = M.sideflags[s] & SideFlag::FEATURE;
      if (is_feature && feature < 0) continue;
      drawing.pen_color(is_feature ? feature : plain);
      const DPoint3& a = M.pos[M.nodix(c, side2[k - 1][0])];
      const DPoint3& b = M.pos[M.nodix(c, side2[k - 1][1])];
      drawing.move(DPoint2{a.x, a.y});
      if ((M.sideflags[s] & SideFlag::WARPED) && s <= M.bulge.length) {
        const DPoint3& d = M.bulge[s];
        drawing.draw(DPoint2{(a.x + b.x) / 2 + d.x, (a.y + b.y) / 2 + d.y});
      }
      drawing.draw(DPoint2{b.x, b.y});
    }
  }
}
