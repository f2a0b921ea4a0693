// The debugging pictures: a common frame (title, 3D box, cells in the box), the ten recorded
// pictures, the node and whole-mesh views of the pause forms, and the redraw of the last one.
#include "mesh/DebugMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/Mutex.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/Palette.h"
#include "draw/Viewpoint.h"
#include "geometry/Bounds.h"
#include "mesh/CompMesh.h"
#include "mesh/CoreMesh.h"
#include "mesh/MeshTables.h"
#include "meshgen/FrontMesh.h"
#include "plot/DoPlot.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"

namespace {
const Palette& colours() { return process_palette(); }

DRect3 empty_box() {
  DRect3 r;
  r.clear();
  return r;
}

// The self test matters: `to.length = 0` would empty the source before the loop read it. Entries
// run from 1, as in the other lists here.
void copy_list(LVector& to, const LVector& from) {
  if (&to == &from) return;
  to.length = 0;
  for (int i = 1; i <= from.length; ++i) to.push(from[i]);
}

// Checks the number's range only, so a node that is no longer live still passes. A null mesh gives
// false, which lets callers skip a separate test for it.
bool usable_node(const CoreMesh* m, int n) { return m && n >= 1 && n <= m->nnodes; }
// Range check only, like usable_node: a dead cell passes, so loops over a whole mesh test
// cell_live as well.
bool usable_cell(const CoreMesh* m, int c) { return m && c >= 1 && c <= m->ncells; }

// Holds the job's plot lock while a picture is recorded and drawn, so that a rotation's
// redraw, which runs under the same lock, never reads a record or a kept mesh being replaced.
// A thread that holds the lock already (the GUI thread during a rotation, a picture drawn
// inside another) goes on under its own hold; the GUI thread never waits for it, and draws
// nothing while another thread holds it. The lock is released before a pause, so the
// picture can be turned while the pause waits.
class PictureHold {
public:
  // Without a problem there is no lock to take; ready_ stays true and the picture is drawn
  // unlocked.
  explicit PictureHold(PDEData* problem) {
    if (!problem) return;
    Mutex& lock = problem->plot_lock;
    const ThreadRecord* record = find_thread_record(-1);
    const int me = record ? record->index : 0;
    // lock_ stays null here, so when a nested hold ends, the outer hold keeps the lock. show_front
    // called from show_front_node goes this way.
    if (lock.count() > 0 && lock.owner_index() == me && is_thread_owner(me)) return;
    const bool taken = is_thread_owner(gui_thread_index) ? lock.trylock(owner, me) : lock.lock(owner, me);
    if (taken) lock_ = &lock;
    else ready_ = false;
  }
  ~PictureHold() { release(); }
  PictureHold(const PictureHold&) = delete;
  PictureHold& operator=(const PictureHold&) = delete;
  // True means that drawing may go ahead, not that this object owns the lock: it is also true with
  // no problem, and under an outer hold.
  bool taken() const { return ready_; }
  // Can be called early and again from the destructor: lock_ is cleared after the unlock, so the
  // second call does nothing.
  void release() {
    if (!lock_) return;
    lock_->unlock(owner);
    lock_ = nullptr;
  }

private:
  static constexpr const char* owner = "DebugMesh::picture";
  Mutex* lock_ = nullptr;
  bool ready_ = true;
};

// The plot bounds of a box.
Bounds bounds_of(const DRect3& box) {
  // Two opposite corners are enough to fix an axis-aligned box.
  Bounds bounds;
  bounds.reset();
  bounds.include_point({box.xmin, box.ymin, box.zmin});
  bounds.include_point({box.xmax, box.ymax, box.zmax});
  bounds.update();
  return bounds;
}
}  // namespace

DebugMesh::DebugMesh() {
  meshnodes.name = "meshnodes";
  shell_box = empty_box();
}

// Clears the pointers and switches that choose what is drawn, but not the kept copies or the kept
// title. A redraw depends on this: it passes the kept mesh back to a picture that calls reset()
// first. With type 0, redraw() falls through to the status mesh.
void DebugMesh::reset() {
  meshnodes.length = 0;
  frontmesh = nullptr;
  mesh = nullptr;
  showcell = 0;
  nodemarks = nullptr;
  cellmarks = nullptr;
  connect = 0;
  segment = 0;
  flags = 0;
  type = 0;
}

DebugMesh::~DebugMesh() = default;

void DebugMesh::attach(PDEData* problem, Drawing* drawing, Viewpoint* view) {
  problemref = problem;
  bind(drawing, view);
}

// A call for another problem than the attached one is ignored; a null problem detaches whatever is
// attached.
void DebugMesh::detach(const PDEData* problem) {
  if (problem && problemref && problemref != problem) return;
  // The plain pointers are dropped before the copies they may point into are freed further down.
  reset();
  bind(nullptr, nullptr);
  problemref = nullptr;
  targets = nullptr;
  has_target_ = false;
  kept_mesh_.reset();
  kept_front_.reset();
  kept_mesh_parents_.length = 0;
  kept_front_parents_.length = 0;
  kept_nodemarks_.reset();
  kept_cellmarks_.reset();
  kept_title_.clear();
  title = nullptr;
}

// Gives the picture a mesh of its own, so that a later redraw does not depend on the caller's
// mesh. The slot owns the copy and the returned pointer is borrowed from it. A null mesh, or one
// that is_kept reports, comes back unchanged; copying a kept mesh again would also lose its parent
// numbers, since the copy is no FrontMesh.
CoreMesh* DebugMesh::keep(CoreMesh* m, std::unique_ptr<CoreMesh>& slot, LVector& parents) {
  if (!m || is_kept(m)) return m;
  // A plain computational mesh holds everything a picture reads.
  std::unique_ptr<CoreMesh> copy = std::make_unique<CompMesh>(nullptr);
  copy->copy_structure(*m);
  // The copy belongs to no job: it must not lead back into a record the job frees.
  copy->problem = nullptr;
  copy->domain = nullptr;
  copy->debugmesh = nullptr;
  parents.length = 0;
  // Parent numbers exist on a FrontMesh only and the plain copy has no place for them, so they go
  // into the list that label() reads. For other meshes the list stays empty.
  if (const auto* front = dynamic_cast<const FrontMesh*>(m)) copy_list(parents, front->parent);
  // This frees the slot's previous copy, so nothing may still use a pointer into it. The new copy
  // is complete by now.
  slot = std::move(copy);
  return slot.get();
}

void DebugMesh::keep_title(const char* text) {
  // A redraw passes the kept text itself.
  if (!text || text != kept_title_.c_str()) kept_title_ = text ? text : "";
  // Taken again after each assignment, because assigning to the string may move its characters.
  // The caller's text need not outlive the call, and a null text becomes an empty title.
  title = kept_title_.c_str();
}

// Repoints nodemarks and cellmarks at copies owned here, so the record no longer leans on the
// caller's vectors. Null marks, and marks that are already the kept copy, are left as they are.
void DebugMesh::keep_marks() {
  auto copy_marks = [](BVector*& marks, std::unique_ptr<BVector>& slot) {
    if (!marks || marks == slot.get()) return;
    auto copy = std::make_unique<BVector>();
    copy->copy_resized(*marks);
    slot = std::move(copy);
    marks = slot.get();
  };
  copy_marks(nodemarks, kept_nodemarks_);
  copy_marks(cellmarks, kept_cellmarks_);
}

// Numbers outside the mesh, 0 included, are skipped, so callers can push vertex slots unchecked.
// The margin is added on both sides of each node: with margin 0.5 a node at x = 3 covers 2.5 to
// 3.5. If no number is usable, the box stays empty.
DRect3 DebugMesh::box_of(CoreMesh* m, const LVector& nodes, double margin) const {
  DRect3 r = empty_box();
  for (int i = 1; i <= nodes.length; ++i) {
    if (!usable_node(m, nodes[i])) continue;
    const DPoint3& p = m->pos[nodes[i]];
    r.include(p - DPoint3{margin, margin, margin});
    r.include(p + DPoint3{margin, margin, margin});
  }
  return r;
}

void DebugMesh::point_frame(const DRect3& box) {
  // The eye is set before frame(), which hands the viewpoint to the canvas.
  if (viewpoint) viewpoint->eye_from_angles(bounds_of(box), true);
  const char* names[3] = {"PX", "PY", "PZ"};
  frame(box, names, 50);
  canvas->text_font_size(50, 0);
}

// Puts the title in the footer list, then selects the data list and leaves it selected for the
// lines and labels that the caller draws next. The canvas is used untested, so callers must have
// checked it, and the title must have been set through keep_title beforehand.
void DebugMesh::frame(const DRect3& box, const char* names[3], int text_size) {
  Drawing& d = *canvas;
  const Bounds bounds = bounds_of(box);
  d.select_list(list_footer);
  d.set_window_xy(false, 0, 0, 1, 1);
  d.text_font_size(text_size, 0);
  d.text_align(0, 0);
  d.text_xy(title ? title : "", 0, 0);
  d.select_list(list_data);
  d.set_box3d(bounds, 0, true, true, 0, 1.1f);
  if (viewpoint) d.set_view3d(*viewpoint);
  d.draw_box3d(bounds, names[0], names[1], names[2], false);
  // Left centred on purpose of the labels that follow, which are placed on their nodes.
  d.text_align(0.5f, 0.5f);
}

// Draws the frame and, when colour is not 0, the cells that have a corner in the box. Pictures
// that draw their own cells pass colour 0 and get the frame alone. The extent test ignores z, so a
// flat 2D mesh passes; as it is written with negated comparisons, it also turns away a box with
// NaN limits.
void DebugMesh::show_shell(CoreMesh* m, const DRect3& box, int colour, const char* text, int labelflags) {
  TRACE_ROUTINE("DebugMesh::show_shell");
  if (!canvas || !m) return;
  // A box without width or height has no view to draw in.
  if (!(box.xmin < box.xmax) || !(box.ymin < box.ymax)) return;
  shell_box = box;
  keep_title(text);
  const char* names[3] = {"", "", ""};
  // Names that the problem lacks stay empty. The list of names counts from 1, the array from 0.
  if (problemref)
    for (int i = 0; i < 3 && i < problemref->coordinate_names.length(); ++i)
      names[i] = problemref->coordinate_names[i + 1].c_str();
  frame(box, names, 40);
  Drawing& d = *canvas;
  d.text_font_size(40, 0);
  if (colour != 0) {
    d.pen_color(colour);
    d.text_color(colours().black, 0);
    for (int c = 1; c <= m->ncells; ++c) {
      if (!m->cell_live(c)) continue;
      if (m->dim == 2) {
        const int v[3] = {m->nodix(c, 1), m->nodix(c, 2), m->nodix(c, 3)};
        if (!v[0] || !v[1] || !v[2]) continue;
        // One corner inside is enough. A cell that crosses the box with all three corners outside
        // is left out.
        if (!box.contains(m->pos[v[0]]) && !box.contains(m->pos[v[1]]) && !box.contains(m->pos[v[2]])) continue;
        // Side k runs between the two vertices other than k, each drawn once.
        for (int k = 1; k <= 3; ++k) {
          // The higher-numbered cell draws a shared side: between cells 3 and 7, cell 3 sees 7 >=
          // 3 and skips, while cell 7 sees 3 and draws. A side without a neighbour (0), or with a
          // negative link, is below c and is drawn.
          if (m->nabor(c, k) >= c) continue;
          // side2 has one row per side, counted from 0, but holds vertex numbers counted from 1;
          // hence the -1 both on the row and on the entry.
          const int a = v[mesh_tables::side2[k - 1][0] - 1], b = v[mesh_tables::side2[k - 1][1] - 1];
          d.line3d(m->pos[a], m->pos[b]);
          label(m, a, labelflags);
        }
      } else if (m->dim == 3) {
        // A tetrahedron is drawn when at least one corner is in the box. A zero vertex drops the
        // whole cell, since draw_leg3 would look up a position for it.
        bool inside = false, complete = true;
        for (int k = 1; k <= 4; ++k) {
          const int v = m->nodix(c, k);
          if (v == 0) complete = false;
          else if (box.contains(m->pos[v])) inside = true;
        }
        if (!complete || !inside) continue;
        // All six legs are drawn for every cell, so legs shared by several cells are drawn more
        // than once.
        for (int l = 1; l <= 6; ++l) draw_leg3(m, c, l);
      }
    }
  }
  canvas->set_window_mode(1);
}

// With bit 2 of labelflags set, and a parent number known, the text is parent(node): node 5 with
// parent 12 reads "12(5)". Otherwise, or when the node lies past the end of the parent list, it is
// the node number alone.
void DebugMesh::label(CoreMesh* m, int node, int labelflags) {
  if (!usable_node(m, node)) return;
  char text[32];
  // A kept copy is a plain mesh: its parent numbers were copied beside it.
  const CoreMesh* source = frontmesh ? frontmesh : m;
  const auto* front = dynamic_cast<const FrontMesh*>(source);
  // The kept copies are compared first because the cast to FrontMesh fails for them; only a mesh
  // that is not a kept copy gets its parents from the cast.
  const LVector* parents = source == kept_mesh_.get()    ? &kept_mesh_parents_
                           : source == kept_front_.get() ? &kept_front_parents_
                           : front                       ? &front->parent
                                                         : nullptr;
  if ((labelflags & 2) && parents && node <= parents->length)
    snprintf(text, sizeof text, "%d(%d)", (*parents)[node], node);
  else
    snprintf(text, sizeof text, "%d", node);
  canvas->text3d(m->pos[node], text);
}

// A reference length in mesh units, laid along x from the box's low corner: with xmin = 2 and
// scale 0.5 it runs from 2 to 2.5. A zero, negative or NaN scale draws no bar.
void DebugMesh::scale_bar(const DRect3& box) {
  if (!(scale > 0)) return;
  canvas->pen_color(colours().orange);
  canvas->line3d({box.xmin, box.ymin, box.zmin}, {box.xmin + scale, box.ymin, box.zmin});
}

// Bit 4 of the flags holds the picture back. show_front_node sets it while show_front draws the
// first part, so that the canvas is handed over once, when the connecting lines are in.
void DebugMesh::hand_over() {
  if (canvas && !(flags & 4)) FDrawing::swap_redraw(*canvas);
}

// Call this after the hold is released. Without a problem there is nothing to pause, and the call
// returns at once.
void DebugMesh::pause_picture(bool pause, int code) {
  if (pause && problemref) problemref->pause_quit(title ? title : "", code);
}

// Draws the three sides in the current pen colour. The vertex numbers are used unchecked, so the
// cell must have all three.
void DebugMesh::draw_triangle3(CoreMesh* m, int c) {
  if (!usable_cell(m, c)) return;
  for (int k = 1; k <= 3; ++k) {
    const DPoint3& a = m->pos[m->nodix(c, mesh_tables::side2[k - 1][0])];
    const DPoint3& b = m->pos[m->nodix(c, mesh_tables::side2[k - 1][1])];
    // Stays 0, which means a straight side, unless the mesh has a valid side table that covers
    // side k.
    const int s = m->validsides && m->sidix.J >= k ? m->sidix(c, k) : 0;
    if (s >= 1 && s <= m->nsides && (m->sideflags[s] & SideFlag::WARPED) && s <= m->bulge.length) {
      // The bulge is the offset of the side's midpoint from the straight line. For ends (0,0,0)
      // and (2,0,0) with bulge (0,0.5,0) the bend is at (1,0.5,0), and two straight pieces stand
      // in for the curve.
      const DPoint3 mid = 0.5 * (a + b) + m->bulge[s];
      canvas->line3d(a, mid);
      canvas->line3d(mid, b);
    } else {
      canvas->line3d(a, b);
    }
  }
}

// Draws leg l (1 to 6) in the current pen colour, curved when it is marked as warped. Bad numbers
// and cells with fewer than four vertices are ignored, so pictures can call it without checking
// the kind of mesh.
void DebugMesh::draw_leg3(CoreMesh* m, int c, int l) {
  // Legs belong to tetrahedra only.
  if (!usable_cell(m, c) || l < 1 || l > 6 || m->nvert < 4) return;
  const DPoint3& a = m->pos[m->nodix(c, mesh_tables::leg3[l - 1][0])];
  const DPoint3& b = m->pos[m->nodix(c, mesh_tables::leg3[l - 1][1])];
  const int leg = m->validlegs && m->legix.J >= l ? m->legix(c, l) : 0;
  if (leg >= 1 && leg <= m->nlegs && (m->legflags[leg] & LegFlag::WARPED) && leg <= m->bulge.length) {
    const DPoint3& w = m->bulge[leg];
    // Five points on a parabola whose offset at t is 4t(1-t)w: 0.75w at the quarter points and w
    // in the middle. With w = (0,0,0.4) the leg rises by 0.3, 0.4 and 0.3 between its ends.
    const DPoint3 p[5] = {a, 0.75 * a + 0.25 * b + 0.75 * w, 0.5 * (a + b) + w, 0.25 * a + 0.75 * b + 0.75 * w, b};
    for (int i = 0; i < 4; ++i) canvas->line3d(p[i], p[i + 1]);
  } else {
    canvas->line3d(a, b);
  }
}

// Cell numbers out of range are ignored, so the pictures can pass cell lists and neighbour numbers
// straight in. The caller sets the pen and text colours.
void DebugMesh::draw_tet3(CoreMesh* m, int c, bool labels) {
  if (!usable_cell(m, c)) return;
  for (int l = 1; l <= 6; ++l) draw_leg3(m, c, l);
  if (!labels) return;
  canvas->text_align(0.5f, 0.5f);
  for (int k = 1; k <= 4; ++k) label(m, m->nodix(c, k), 0);
}

// Shows the order the recorded pictures share: take the hold, reset the record, set the type, swap
// in the kept mesh, store the arguments redraw() will need, draw, hand over, release, pause. An
// argument that is not stored here would be missing from a redraw.
void DebugMesh::show_front(CoreMesh* m, const char* text, bool pause, int f, double s) {
  TRACE_ROUTINE("DebugMesh::show_front");
  if (!canvas || !m || m->nnodes == 0) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  // Comes before keep(), which may free the copy that the old record pointed to.
  reset();
  type = 1;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  keep_title(text);
  flags = static_cast<uint8_t>(f);
  scale = s;
  DRect3 box = empty_box();
  for (int n = 1; n <= m->nnodes; ++n) box.include(m->pos[n]);
  show_shell(m, box, colours().gray50, text, f);
  // Bit 1 adds a normal and an "x" at the centre of each live triangle.
  if (f & 1) {
    canvas->pen_color(colours().green);
    for (int c = 1; c <= m->ncells; ++c) {
      if (!m->cell_live(c)) continue;
      const DPoint3 &p1 = m->pos[m->nodix(c, 1)], &p2 = m->pos[m->nodix(c, 2)], &p3 = m->pos[m->nodix(c, 3)];
      const DPoint3 g = (1.0 / 3.0) * (p1 + p2 + p3);
      const DPoint3 n = DPoint::cross(p2 - p1, p3 - p1);
      const double len = DPoint::length(n);
      // n is twice the triangle's area long, and the drawn normal is 0.2 times the root of that,
      // so it scales with the triangle's size. A right triangle with both short sides 2 has length
      // 4 and gets a normal of 0.4. A triangle without area has no direction, and the test avoids
      // dividing by zero.
      if (len != 0) canvas->line3d(g, g + (0.2 * std::sqrt(len) / len) * n);
      canvas->text3d(g, "x");
    }
  }
  scale_bar(box);
  hand_over();
  hold.release();
  pause_picture(pause, 1);
}

void DebugMesh::show_node_scale(CoreMesh* m, int node, const char* text, const DPoint3Vector* list, bool pause) {
  if (!canvas || !usable_node(m, node)) return;
  // Only the node's own target is drawn; it is copied so that a redraw needs no list.
  DPoint3 target{0, 0, 0};
  // A list too short for this node counts as no target, and the green line is left out.
  const bool has = list && node <= list->length;
  if (has) target = (*list)[node];
  targets = list;
  node_scale_picture(m, node, text, has ? &target : nullptr, pause);
  targets = nullptr;
}

// The common body of show_node_scale and the type 2 redraw. It takes the single target point, as
// the redraw has only target_ and not the list.
void DebugMesh::node_scale_picture(CoreMesh* m, int node, const char* text, const DPoint3* target, bool pause) {
  TRACE_ROUTINE("DebugMesh::show_node_scale");
  if (!canvas || !usable_node(m, node)) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  const DPoint3 goal = target ? *target : DPoint3{0, 0, 0};
  reset();
  type = 2;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  num1 = node;
  has_target_ = target != nullptr;
  target_ = goal;
  keep_title(text);
  // The box reaches this far from the node in each direction: a scale of 0.5 round x = 3 gives 2.5
  // to 3.5.
  const double h = node <= m->nodescale.length ? m->nodescale[node] : 0;
  DRect3 box = empty_box();
  box.include(m->pos[node] - DPoint3{h, h, h});
  box.include(m->pos[node] + DPoint3{h, h, h});
  show_shell(m, box, colours().gray75, title, 0);
  canvas->text_color(colours().red, 0);
  label(m, node, 0);
  canvas->pen_color(colours().red);
  LVector near;
  m->node_nabors(near, node);
  for (int i = 1; i <= near.length; ++i) {
    canvas->line3d(m->pos[node], m->pos[near[i]]);
    label(m, near[i], 0);
  }
  if (has_target_) {
    canvas->pen_color(colours().green);
    canvas->line3d(m->pos[node], target_);
  }
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

// Draws the cells round one node: legs that end at the node in red, the legs opposite it in grey.
void DebugMesh::show_node_star(CoreMesh* m, int node, const char* text, bool pause, double s) {
  TRACE_ROUTINE("DebugMesh::show_node_star");
  if (!canvas || !usable_node(m, node)) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  reset();
  type = 3;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  num1 = node;
  keep_title(text);
  scale = s;
  LVector near;
  m->node_nabors(near, node);
  // The node itself joins its neighbours, so that it counts in the box and gets a label too.
  near.push(node);
  const DRect3 box = box_of(m, near, 0);
  show_shell(m, box, 0, text, 0);
  const LVector& list = m->nodecells[node];
  for (int i = 1; i <= list.length; ++i) {
    const int c = list[i];
    for (int l = 1; l <= 6; ++l) {
      const bool touches = m->nodix(c, mesh_tables::leg3[l - 1][0]) == node || m->nodix(c, mesh_tables::leg3[l - 1][1]) == node;
      canvas->pen_color(touches ? colours().red : colours().gray75);
      draw_leg3(m, c, l);
    }
  }
  canvas->text_color(colours().black, 0);
  for (int i = 1; i <= near.length; ++i) label(m, near[i], 0);
  scale_bar(box);
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

// Draws one cell in red among the cells near it, with an optional marked point.
void DebugMesh::show_cell_point(CoreMesh* m, int c, const char* text, const DPoint3& p, bool pause, double s) {
  TRACE_ROUTINE("DebugMesh::show_cell_point");
  if (!canvas || !usable_cell(m, c)) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  reset();
  type = 4;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  cell = c;
  point_p = p;
  keep_title(text);
  scale = s;
  LVector v;
  for (int k = 1; k <= 4; ++k) v.push(m->nodix(c, k));
  const DRect3 box = box_of(m, v, 0);
  show_shell(m, box, colours().gray50, text, 0);
  canvas->pen_color(colours().red);
  draw_tet3(m, c, false);
  scale_bar(box);
  // A point at exactly (0,0,0) stands for "no point", so no mark is drawn there.
  if (p.x != 0 || p.y != 0 || p.z != 0) canvas->text3d(p, "o");
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

void DebugMesh::show_taco(CoreMesh* m, const TacoNodes& t, const char* text, bool pause, int f) {
  TRACE_ROUTINE("DebugMesh::show_taco");
  const int nodes[4] = {t.n1, t.n2, t.n3, t.n4};
  if (!canvas || !m) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  for (const int n : nodes)
    if (!usable_node(m, n)) return;
  // The record is reset only after all four nodes have passed, so a refused call leaves the last
  // picture available for redraw.
  reset();
  type = 5;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  taco = t;
  keep_title(text);
  flags = static_cast<uint8_t>(f);
  DRect3 box = empty_box();
  for (const int n : nodes) {
    const double h = n <= m->nodescale.length ? m->nodescale[n] : 0;
    box.include(m->pos[n] - DPoint3{h, h, h});
    box.include(m->pos[n] + DPoint3{h, h, h});
  }
  show_shell(m, box, colours().gray75, text, f);
  const DPoint3 &p1 = m->pos[t.n1], &p2 = m->pos[t.n2], &p3 = m->pos[t.n3], &p4 = m->pos[t.n4];
  // Nodes n1 and n4 are the outer corners of two triangles that share n2-n3. The outer sides are
  // red, the shared side magenta, and the other diagonal n1-n4 green.
  canvas->pen_color(colours().red);
  canvas->line3d(p1, p2);
  canvas->line3d(p4, p2);
  canvas->line3d(p1, p3);
  canvas->line3d(p4, p3);
  canvas->pen_color(colours().magenta);
  canvas->line3d(p2, p3);
  canvas->pen_color(colours().green);
  canvas->line3d(p1, p4);
  canvas->text_color(colours().blue, 0);
  // Picks out the nodes that node_live rejects; show_shell writes its labels as it draws cell
  // sides.
  for (const int n : nodes)
    if (!m->node_live(n)) label(m, n, f);
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

void DebugMesh::show_new_taco(CoreMesh* m, int n1, int n2, int n3, int n4, const char* text, bool pause, int f) {
  if (!canvas || !m) return;
  if (auto* front = dynamic_cast<FrontMesh*>(m)) {
    Taco t;
    front->create_taco(t, n1, n2, n3, n4);
  }
  show_taco(m, TacoNodes{n1, n2, n3, n4}, text, pause, f);
}

void DebugMesh::show_face_match(CoreMesh* m, int a, int i, int b, int j, const char* text, bool pause) {
  TRACE_ROUTINE("DebugMesh::show_face_match");
  if (!canvas || a <= 0 || !usable_cell(m, a) || !usable_cell(m, b) || i < 1 || i > 3 || j < 1 || j > 3) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  reset();
  type = 6;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  num1 = a;
  num2 = i;
  num3 = b;
  num4 = j;
  keep_title(text);
  LVector v;
  for (int k = 1; k <= 3; ++k) {
    v.push(m->nodix(a, k));
    v.push(m->nodix(b, k));
  }
  show_shell(m, box_of(m, v, 0), colours().gray75, text, 0);
  const int* ra = mesh_tables::tri_rotation[i - 1];
  const int* rb = mesh_tables::tri_rotation[j - 1];
  canvas->pen_color(colours().red);
  for (int k = 0; k < 3; ++k) {
    draw_leg3(m, a, ra[k]);
    draw_leg3(m, b, rb[k]);
  }
  canvas->pen_color(colours().green);
  auto at = [m](int c, int v) { return m->pos[m->nodix(c, v)]; };
  // The first corners are joined directly, and the other two crosswise (1 to 2, 2 to 1), because
  // the two faces are run through in opposite directions.
  canvas->line3d(at(a, ra[0]), at(b, rb[0]));
  canvas->line3d(at(a, ra[1]), at(b, rb[2]));
  canvas->line3d(at(a, ra[2]), at(b, rb[1]));
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

// The two lists run in parallel: legslots[k] is the number that the leg a-b has within cell
// list[k].
void DebugMesh::show_leg_ring(CoreMesh* m, int a, int b, const LVector& list, const LVector& legslots, double s,
                              const char* text, bool pause) {
  TRACE_ROUTINE("DebugMesh::show_leg_ring");
  if (!canvas || !usable_node(m, a) || !usable_node(m, b)) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  reset();
  type = 7;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  num1 = a;
  num2 = b;
  copy_list(cells, list);
  copy_list(slots, legslots);
  scale = s;
  keep_title(text);
  // The ring: in every listed cell, the vertex not on the leg and not yet met.
  ring.length = 0;
  for (int k = 1; k <= cells.length; ++k) {
    const int c = cells[k];
    if (!usable_cell(m, c)) continue;
    for (int v = 1; v <= 4; ++v) {
      const int n = m->nodix(c, v);
      // find() returning 0 means the node is not in the ring yet. For leg 1-2 and cells (1,2,3,4),
      // (1,2,4,5), (1,2,5,3) the ring grows as 3, 4, 5: each cell adds its first new vertex and
      // stops.
      if (n != a && n != b && n != 0 && ring.find(n) == 0) {
        ring.push(n);
        break;
      }
    }
  }
  LVector v;
  copy_list(v, ring);
  v.push(a);
  v.push(b);
  const DRect3 box = box_of(m, v, 0);
  // When no ring was found, the nearby mesh is drawn as well, to give the leg some surroundings.
  show_shell(m, box, ring.length == 0 ? colours().gray50 : 0, text, 0);
  canvas->pen_color(colours().gray75);
  canvas->text_color(colours().gray75, 0);
  for (int k = 1; k <= cells.length; ++k) draw_tet3(m, cells[k], false);
  canvas->pen_color(colours().green);
  for (int k = 1; k < ring.length && k <= cells.length && k <= slots.length; ++k) {
    const int l = slots[k];
    // Maps leg 1 to 4, 2 to 5, 3 to 6 and back. These are taken as the opposite legs of a
    // tetrahedron, so the numbering in leg3 must keep that pairing.
    if (l >= 1 && l <= 6) draw_leg3(m, cells[k], (l + 2) % 6 + 1);
    label(m, ring[k], 0);
  }
  canvas->pen_color(colours().red);
  // The leg itself comes after the cells, so its red lies over the grey and green lines.
  if (cells.length >= 1 && slots.length >= 1) draw_leg3(m, cells[1], slots[1]);
  canvas->text_color(colours().black, 0);
  label(m, a, 0);
  label(m, b, 0);
  scale_bar(box);
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

// Draws the listed cells in grey, cell c in red over them, and the path in green. The path goes
// into `ring`, from where redraw() takes it back. A c of 0 or less means no cell to stress.
void DebugMesh::show_cell_path(CoreMesh* m, int c, const LVector& list, const LVector& path, const char* text,
                               double s, bool pause) {
  TRACE_ROUTINE("DebugMesh::show_cell_path");
  if (!canvas || !m) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  reset();
  type = 8;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  cell = c;
  copy_list(cells, list);
  copy_list(ring, path);
  scale = s;
  keep_title(text);
  LVector v;
  for (int k = 1; k <= cells.length; ++k)
    if (usable_cell(m, cells[k]))
      for (int i = 1; i <= 4; ++i) v.push(m->nodix(cells[k], i));
  const DRect3 box = box_of(m, v, 0);
  show_shell(m, box, 0, text, 0);
  canvas->pen_color(colours().gray50);
  canvas->text_color(colours().gray50, 0);
  for (int k = 1; k <= cells.length; ++k) draw_tet3(m, cells[k], true);
  if (c > 0) {
    canvas->pen_color(colours().red);
    draw_tet3(m, c, true);
  }
  canvas->pen_color(colours().green);
  // An open line, unlike the closed ring in show_nodes. A number out of range breaks the line at
  // that place only.
  for (int k = 1; k < ring.length; ++k)
    if (usable_node(m, ring[k]) && usable_node(m, ring[k + 1])) canvas->line3d(m->pos[ring[k]], m->pos[ring[k + 1]]);
  scale_bar(box);
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

void DebugMesh::show_front_node(CoreMesh* front, CoreMesh* m, int node, const char* text, bool pause, double s,
                                int f) {
  TRACE_ROUTINE("DebugMesh::show_front_node");
  if (!canvas || !front || !usable_node(m, node)) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  // The front's copy is made first: the mesh's copy may take the slot the front picture used.
  front = keep(front, kept_front_, kept_front_parents_);
  // Draws the front, and records the title and scale, without handing over the canvas (bit 4) and
  // without pausing. Its own hold rests on the one taken above.
  show_front(front, text, false, f | 4, s);
  // show_front has reset the record and filled it in as type 1, so these fields must be set after
  // it; otherwise a redraw would show the front alone.
  type = 9;
  frontmesh = front;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  num1 = node;
  // Puts back the caller's flags without the added bit 4, so that the hand_over below goes
  // through.
  flags = static_cast<uint8_t>(f);
  canvas->pen_color(colours().green);
  for (int n = 1; n <= front->nnodes; ++n) canvas->line3d(m->pos[node], front->pos[n]);
  canvas->text_color(colours().black, 0);
  label(m, node, 0);
  hand_over();
  hold.release();
  pause_picture(pause, 1);
}

// Draws cell c in red, with its node labels, over the listed cells in grey. The box covers only c.
void DebugMesh::show_cell_among(CoreMesh* m, int c, const LVector& list, const char* text, bool pause) {
  TRACE_ROUTINE("DebugMesh::show_cell_among");
  if (!canvas || !usable_cell(m, c)) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  reset();
  type = 10;
  m = keep(m, kept_mesh_, kept_mesh_parents_);
  mesh = m;
  cell = c;
  copy_list(cells, list);
  keep_title(text);
  LVector v;
  for (int i = 1; i <= 4; ++i) v.push(m->nodix(c, i));
  show_shell(m, box_of(m, v, 0), 0, text, 0);
  canvas->pen_color(colours().gray50);
  for (int k = 1; k <= cells.length; ++k) draw_tet3(m, cells[k], false);
  canvas->pen_color(colours().red);
  draw_tet3(m, c, true);
  hand_over();
  hold.release();
  pause_picture(pause, 0);
}

// Draws from the record that the pause_ methods fill in and takes no arguments itself. It does not
// pause: pause_picture_of does that once the holds are gone.
void DebugMesh::show_nodes() {
  TRACE_ROUTINE("DebugMesh::show_nodes");
  if (!canvas || !mesh) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  mesh = keep(mesh, kept_mesh_, kept_mesh_parents_);
  CoreMesh* m = mesh;
  // A chosen cell takes precedence: its four vertices replace the node list.
  if (usable_cell(m, showcell)) {
    meshnodes.length = 0;
    for (int k = 1; k <= 4; ++k) meshnodes.push(m->nodix(showcell, k));
  }
  if (meshnodes.length == 0) return;
  const bool with_cell = usable_cell(m, showcell);
  int b = colours().red, c = colours().gray75;
  if (!with_cell && meshnodes.length >= 2) c = connect ? colours().gray75 : colours().red;
  // Here the scale serves as the margin round the nodes, not as the length of a bar.
  const DRect3 box = box_of(m, meshnodes, scale);
  point_frame(box);
  // Collects the neighbours of the chosen nodes that are not chosen themselves, each once, to be
  // labelled in the smaller text size.
  LVector around;
  for (int i = 1; i <= meshnodes.length; ++i) {
    if (!usable_node(m, meshnodes[i])) continue;
    LVector near;
    m->node_nabors(near, meshnodes[i]);
    for (int j = 1; j <= near.length; ++j)
      if (meshnodes.find(near[j]) == 0) around.push_unique_nonzero(near[j]);
  }
  canvas->pen_color(c);
  for (int i = 1; i <= meshnodes.length; ++i) {
    if (!usable_node(m, meshnodes[i])) continue;
    const LVector& list = m->nodecells[meshnodes[i]];
    for (int k = 1; k <= list.length; ++k) draw_tet3(m, list[k], false);
  }
  canvas->pen_color(b);
  if (with_cell) {
    canvas->pen_color(colours().green);
    for (int k = 1; k <= 4; ++k)
      if (m->nabor(showcell, k) > 0) draw_tet3(m, m->nabor(showcell, k), false);
    // The neighbours are drawn first and the cell last, so that the shared legs end up in the
    // cell's colour.
    canvas->pen_color(b);
    draw_tet3(m, showcell, false);
  } else if (connect) {
    // Starting j after i joins each pair once: three nodes give three lines.
    for (int i = 1; i <= meshnodes.length; ++i)
      for (int j = i + 1; j <= meshnodes.length; ++j)
        if (usable_node(m, meshnodes[i]) && usable_node(m, meshnodes[j]))
          canvas->line3d(m->pos[meshnodes[i]], m->pos[meshnodes[j]]);
  }
  for (int i = 1; i <= around.length; ++i) label(m, around[i], 0);
  canvas->text_font_size(40, 0);
  for (int i = 1; i <= meshnodes.length; ++i) label(m, meshnodes[i], 0);
  if (ring.length > 0) {
    canvas->pen_color(colours().green);
    for (int k = 1; k <= ring.length; ++k) {
      // The modulo closes the ring: with four nodes, k = 4 gives 4 % 4 + 1 = 1, the first node
      // again.
      const int p = ring[k], q = ring[k % ring.length + 1];
      if (usable_node(m, p) && usable_node(m, q)) canvas->line3d(m->pos[p], m->pos[q]);
    }
  }
  if (segment) {
    canvas->pen_color(colours().blue);
    canvas->line3d(point_p, point_q);
  }
  canvas->set_window_mode(3);
  hand_over();
}

void DebugMesh::show_whole() {
  TRACE_ROUTINE("DebugMesh::show_whole");
  if (!canvas || !mesh || mesh->nnodes == 0 || mesh->dim < 2) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  mesh = keep(mesh, kept_mesh_, kept_mesh_parents_);
  keep_marks();
  CoreMesh* m = mesh;
  DRect3 box = empty_box();
  for (int n = 1; n <= m->nnodes; ++n) box.include(m->pos[n]);
  point_frame(box);
  canvas->pen_color(colours().gray75);
  // A mark value of 0 switches the choice off, and all live cells are drawn in grey.
  const bool marked = cellmarks && markvalue != 0;
  for (int c = 1; c <= m->ncells; ++c) {
    if (!m->cell_live(c)) continue;
    if (marked) {
      // Cells past the end of the marks count as 0 and so are not drawn, because markvalue is not
      // 0 here.
      const int mark = c <= cellmarks->length ? (*cellmarks)[c] : 0;
      if (mark != markvalue) continue;
      canvas->pen_color(mark == 2 ? colours().blue : colours().magenta);
    }
    if (m->dim == 2)
      draw_triangle3(m, c);
    else
      draw_tet3(m, c, false);
  }
  // Node marks are shown in 3D only: a leg is drawn over in magenta when both its ends are marked.
  // The line is straight even where the leg is curved.
  if (m->dim == 3 && nodemarks) {
    canvas->pen_color(colours().magenta);
    auto marked_node = [this](int n) { return n >= 1 && n <= nodemarks->length && (*nodemarks)[n] != 0; };
    for (int c = 1; c <= m->ncells; ++c) {
      if (!m->cell_live(c)) continue;
      for (int l = 1; l <= 6; ++l) {
        const int a = m->nodix(c, mesh_tables::leg3[l - 1][0]), b = m->nodix(c, mesh_tables::leg3[l - 1][1]);
        if (marked_node(a) && marked_node(b)) canvas->line3d(m->pos[a], m->pos[b]);
      }
    }
  }
  canvas->set_window_mode(4);
  hand_over();
}

// Runs `set` to fill in the record, then draws, under one hold, so that a redraw cannot see a
// half-filled record. The inner scope ends before the dialog, which waits without the lock. If the
// hold is refused, the picture is skipped but the pause still takes place.
void DebugMesh::pause_picture_of(void (DebugMesh::*show)(), const char* text, const std::function<void()>& set) {
  {
    PictureHold hold(problemref);
    if (hold.taken()) {
      set();
      keep_title(text);
      (this->*show)();
    }
  }
  Dialog::pause_quit(nullptr, "", text ? text : "", false);
  PictureHold hold(problemref);
  // After the pause the record is cleared under a new hold, so that the next picture does not
  // inherit this one's cell, marks or segment.
  if (hold.taken()) reset();
}

// At most three nodes are taken, whatever the count says.
void DebugMesh::pause_nodes(CoreMesh* m, int count, int n1, int n2, int n3, bool connect_nodes, const char* text) {
  if (!canvas) return;
  pause_picture_of(&DebugMesh::show_nodes, text, [&] {
    meshnodes.length = 0;
    const int nodes[3] = {n1, n2, n3};
    for (int i = 0; i < count && i < 3; ++i) meshnodes.push(nodes[i]);
    mesh = m;
    connect = connect_nodes ? 1 : 0;
  });
}

void DebugMesh::pause_cell(CoreMesh* m, int c, const char* text) {
  if (!canvas) return;
  pause_picture_of(&DebugMesh::show_nodes, text, [&] {
    mesh = m;
    showcell = c;
  });
}

// Shows cell c together with the line from p to q; the segment switch is what makes show_nodes
// draw it.
void DebugMesh::pause_cell_segment(CoreMesh* m, const DPoint3& p, int c, const DPoint3& q, const char* text) {
  if (!canvas) return;
  pause_picture_of(&DebugMesh::show_nodes, text, [&] {
    mesh = m;
    point_p = p;
    showcell = c;
    point_q = q;
    segment = 1;
  });
}

void DebugMesh::pause_whole(CoreMesh* m, const char* text) { pause_whole(m, text, nullptr, 0); }

// Shows only the cells whose mark equals `value`; a value of 0 shows them all. The marks are
// copied by keep_marks before the pause starts.
void DebugMesh::pause_whole(CoreMesh* m, const char* text, BVector* marks, int value) {
  if (!canvas) return;
  pause_picture_of(&DebugMesh::show_whole, text, [&] {
    mesh = m;
    cellmarks = marks;
    markvalue = static_cast<uint8_t>(value);
  });
}

void DebugMesh::pause_whole_nodes(CoreMesh* m, const char* text, BVector* marks) {
  if (!canvas) return;
  pause_picture_of(&DebugMesh::show_whole, text, [&] {
    mesh = m;
    nodemarks = marks;
  });
}

// Repeats the last recorded picture from the record, without pausing. If the lock is refused,
// nothing is drawn.
void DebugMesh::redraw() {
  if (!canvas) return;
  PictureHold hold(problemref);
  if (!hold.taken()) return;
  // The pictures below reset the record; keep the arguments first.
  CoreMesh* m = mesh;
  // Both pointers outlast the reset, as they lead to the kept copies; keep() then returns those
  // copies as they are.
  CoreMesh* front = frontmesh;
  LVector list, legslots, path;
  copy_list(list, cells);
  copy_list(legslots, slots);
  copy_list(path, ring);
  const TacoNodes t = taco;
  const int f = flags;
  // This is the kept title itself, which keep_title recognises by its address and does not assign
  // again.
  const char* text = title;
  switch (type) {
    case 1: show_front(m, text, false, f, scale); break;
    case 2: {
      const DPoint3 goal = target_;
      node_scale_picture(m, num1, text, has_target_ ? &goal : nullptr, false);
      break;
    }
    case 3: show_node_star(m, num1, text, false, scale); break;
    case 4: show_cell_point(m, cell, text, point_p, false, scale); break;
    case 5: show_taco(m, t, text, false, f); break;
    case 6: show_face_match(m, num1, num2, num3, num4, text, false); break;
    case 7: show_leg_ring(m, num1, num2, list, legslots, scale, text, false); break;
    case 8: show_cell_path(m, cell, list, path, text, scale, false); break;
    case 9: show_front_node(front, m, num1, text, false, scale, f); break;
    case 10: show_cell_among(m, cell, list, text, false); break;
    // No recorded picture, which includes the state after reset(): the problem's status mesh is
    // redrawn instead.
    default:
      if (problemref) DoPlot::redraw_status_mesh(*problemref);
      break;
  }
}
