// Debugging pictures of mesh pieces: a front, a node with its neighbours, a cell with a point,
// a taco, the cells around a node or a leg. Each picture is drawn in 3D into the job's
// run-status canvas, usually before a pause with the failure message, and is remembered with
// its arguments so that turning the view draws it again. The drawer keeps its own copies of
// the meshes (and the title, target and marks) it drew, so a redraw never reads what the
// engine has freed since; the job detaches it when it ends. Without a bound canvas (the
// console program) every operation returns at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "geometry/DPoint.h"
#include "geometry/DRect3.h"
#include "vector/BVector.h"
#include "vector/LVector.h"

class CoreMesh;
class Drawing;
class PDEData;
struct Viewpoint;
class DPoint3Vector;

class DebugMesh {
public:
  // The four nodes of a taco (the front's taco record holds the same numbers).
  struct TacoNodes {
    int32_t n1 = 0, n2 = 0, n3 = 0, n4 = 0;
  };

  DebugMesh();
  ~DebugMesh();
  DebugMesh(const DebugMesh&) = delete;
  DebugMesh& operator=(const DebugMesh&) = delete;

  // Binds the job's status canvas and viewpoint (at job start).
  void bind(Drawing* drawing, Viewpoint* view) {
    canvas = drawing;
    viewpoint = view;
  }
  // Binds the drawer to a job: its problem record, status canvas and status viewpoint.
  void attach(PDEData* problem, Drawing* drawing, Viewpoint* view);
  // Ends the binding to the job's record (when it is the bound one; null: whatever is bound):
  // forgets the picture, its kept meshes, the canvas, the viewpoint and the record, so that a
  // later turn of the pane draws nothing instead of reading what the job has freed.
  void detach(const PDEData* problem);
  // The drawer's own copies of the meshes of the last picture (null before the first one).
  const CoreMesh* kept_mesh() const { return kept_mesh_.get(); }
  const CoreMesh* kept_front() const { return kept_front_.get(); }
  // Forgets the last picture: listed nodes, meshes, cell, marks and flags.
  void reset();

  // Writes the neighbourhood of a node to a debug file under a title: the live cells that hold
  // it, with their neighbours, nodes, sides and legs. Unlike the pictures it needs no canvas,
  // so the console program writes it too.
  static void dump_cells(CoreMesh* mesh, int node, const char* title, FILE* file);

  // The frame of every picture: title, box with axis names, and (colour nonzero) the cells
  // with a vertex in the box. A box flat in x or y draws nothing.
  void show_shell(CoreMesh* mesh, const DRect3& box, int colour, const char* title, int labelflags);
  // The numbered pictures (the type they record in brackets).
  void show_front(CoreMesh* mesh, const char* title, bool pause, int flags, double scale);           // 1
  void show_node_scale(CoreMesh* mesh, int node, const char* title, const DPoint3Vector* targets, bool pause);  // 2
  void show_node_star(CoreMesh* mesh, int node, const char* title, bool pause, double scale);         // 3
  void show_cell_point(CoreMesh* mesh, int cell, const char* title, const DPoint3& point, bool pause,
                       double scale);                                                                  // 4
  void show_taco(CoreMesh* mesh, const TacoNodes& taco, const char* title, bool pause, int flags);    // 5
  // Fills the taco from its four nodes (the front's create_taco raises when they form none).
  void show_new_taco(CoreMesh* mesh, int n1, int n2, int n3, int n4, const char* title, bool pause, int flags);  // 5
  void show_face_match(CoreMesh* mesh, int a, int i, int b, int j, const char* title, bool pause);   // 6
  void show_leg_ring(CoreMesh* mesh, int a, int b, const LVector& cells, const LVector& slots, double scale,
                     const char* title, bool pause);                                                  // 7
  void show_cell_path(CoreMesh* mesh, int cell, const LVector& cells, const LVector& path, const char* title,
                      double scale, bool pause);                                                      // 8
  void show_front_node(CoreMesh* front, CoreMesh* mesh, int node, const char* title, bool pause, double scale,
                       int flags);                                                                    // 9
  void show_cell_among(CoreMesh* mesh, int cell, const LVector& cells, const char* title, bool pause);  // 10
  // The listed nodes (or the four of showcell) with their cells and neighbours, and the whole
  // mesh (marked cells only when marks are set), from the members.
  void show_nodes();
  void show_whole();
  // Pause forms: set the members, draw, pause and reset.
  void pause_nodes(CoreMesh* mesh, int count, int n1, int n2, int n3, bool connect_nodes, const char* title);
  void pause_cell(CoreMesh* mesh, int cell, const char* title);
  void pause_cell_segment(CoreMesh* mesh, const DPoint3& p, int cell, const DPoint3& q, const char* title);
  void pause_whole(CoreMesh* mesh, const char* title);
  void pause_whole(CoreMesh* mesh, const char* title, BVector* marks, int value);
  void pause_whole_nodes(CoreMesh* mesh, const char* title, BVector* marks);
  // Draws the last picture again, without pausing (the rotation of the status pane).
  void redraw();

  // Wireframe pieces in the current pen.
  void draw_triangle3(CoreMesh* mesh, int cell);
  void draw_leg3(CoreMesh* mesh, int cell, int leg);
  void draw_tet3(CoreMesh* mesh, int cell, bool labels);

  int32_t type = 0;
  int16_t thread = 0;
  PDEData* problemref = nullptr;
  LVector meshnodes, ring, slots, cells;
  int32_t num1 = 0, num2 = 0, num3 = 0, num4 = 0;
  int32_t cell = 0;
  const DPoint3Vector* targets = nullptr;  // the caller's list while its picture is drawn
  uint8_t connect = 0, segment = 0, flags = 0;
  int32_t showcell = 0;
  CoreMesh* frontmesh = nullptr;
  CoreMesh* mesh = nullptr;
  Viewpoint* viewpoint = nullptr;
  Drawing* canvas = nullptr;
  double scale = 1.0;
  DPoint3 point_p{0, 0, 0}, point_q{0, 0, 0};
  BVector* nodemarks = nullptr;
  BVector* cellmarks = nullptr;
  uint8_t markvalue = 0;
  const char* title = nullptr;
  TacoNodes taco;

private:
  void frame(const DRect3& box, const char* names[3], int text_size);
  // The view turned to box (when there is a viewpoint) and its frame drawn with the point
  // axes PX, PY, PZ, texts at size 50.
  void point_frame(const DRect3& box);
  // Sets the record (set), draws its picture with show (title text), pauses on it, then
  // resets; the record is written and drawn under the job's plot lock, the pause is not.
  void pause_picture_of(void (DebugMesh::*show)(), const char* text, const std::function<void()>& set);
  void scale_bar(const DRect3& box);
  void hand_over();
  void pause_picture(bool pause, int code);
  void label(CoreMesh* m, int node, int labelflags);
  DRect3 box_of(CoreMesh* m, const LVector& nodes, double margin) const;
  void draw_picture(int picture);
  // The drawer's copy of m in slot (made again unless m is one of its copies already), so
  // that a redraw shows the mesh as it was drawn, whatever the engine does with m later.
  CoreMesh* keep(CoreMesh* m, std::unique_ptr<CoreMesh>& slot, LVector& parents);
  bool is_kept(const CoreMesh* m) const { return m && (m == kept_mesh_.get() || m == kept_front_.get()); }
  // Keeps the title text (callers may pass a buffer that does not outlive the call).
  void keep_title(const char* text);
  // Copies the marks a whole-mesh picture reads, for the same reason.
  void keep_marks();
  // The node-scale picture with its one target point (none when target is null).
  void node_scale_picture(CoreMesh* m, int node, const char* text, const DPoint3* target, bool pause);
  DRect3 shell_box;
  std::unique_ptr<CoreMesh> kept_mesh_, kept_front_;
  LVector kept_mesh_parents_, kept_front_parents_;  // parent numbers of kept front meshes
  std::unique_ptr<BVector> kept_nodemarks_, kept_cellmarks_;
  std::string kept_title_;
  bool has_target_ = false;
  DPoint3 target_{0, 0, 0};
};
