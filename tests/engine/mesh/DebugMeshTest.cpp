// Tests of the debugging pictures, drawn into a drawing without a window: what each picture
// records and draws (a taco on a tetrahedron front, a ring of cells around a leg), the flat
// box, the scale bar, the labels of the taco, the pause forms and the console case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "base/ThreadTable.h"
#include "draw/Drawing.h"
#include "draw/DrawOps.h"
#include "draw/PageList.h"
#include "draw/PlotStyle.h"
#include "draw/Viewpoint.h"
#include "mesh/CompMesh.h"
#include "mesh/DebugMesh.h"
#include "meshgen/FrontMesh.h"
#include "problem/PDEData.h"
#include "support/CompMeshTets.h"
#include "support/DialogRecord.h"
#include "support/DrawTexts.h"
#include "support/TriangleFronts.h"

namespace {

// Everything the picture put on a list, shown or still being drawn.
std::vector<DrawOpWords> all_ops(const DrawList& list) {
  // The words already on display come first and the ops still loading follow, so two pictures
  // drawn the same way give the same sequence and can be compared element by element.
  std::vector<DrawOpWords> ops = decode_ops(display_words(list));
  for (const DrawOpWords& o : load_ops(list)) ops.push_back(o);
  return ops;
}

// A drawing with its style and viewpoint, and counters that read back what was put on its page.
// The style is declared before the drawing that is given its address, so it is destroyed after it.
struct Canvas {
  PlotStyle style;
  std::unique_ptr<Drawing> drawing;
  Viewpoint view;
  Canvas() {
    style.init(0, 0, 3, 1);
    fresh();
    view.theta = 1;
    view.phi = 0.5;
    view.distance = 3;
  }
  // Replacing the drawing destroys the old one, so a DebugMesh bound to it must be bound again
  // before it draws; the tests call bind right after this. Style and viewpoint stay, which keeps
  // pictures before and after comparable.
  void fresh() { drawing = std::make_unique<Drawing>(nullptr, &style); }
  // Counts line ops on the Data list alone; the Footer list is left out.
  int lines() const {
    int n = 0;
    for (const DrawOpWords& o : all_ops(*drawing->page->data_list)) n += o.op == DLline ? 1 : 0;
    return n;
  }
  // Data texts come before Footer texts, each in drawing order, so whole vectors can be compared
  // as well as searched.
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const DrawList* l : {drawing->page->data_list.get(), drawing->page->footer_list.get()})
      for (const DrawOpWords& o : all_ops(*l))
        if (o.op == DLprint) t.push_back(print_text(o));
    return t;
  }
  size_t ops() const {
    return all_ops(*drawing->page->data_list).size() + all_ops(*drawing->page->footer_list).size();
  }
};

// The corner tetrahedron as a closed front; parents 101-104.
struct TetraFront {
  // Must stay above the front: members are initialised in declaration order and the front's
  // initialiser takes this record's address.
  PDEData pde;
  FrontMesh f{&pde, 0, 0, 1.75, 0};
  TetraFront() {
    pde.quiet = true;
    // Parents are numbered from 101, so node 2 has parent 102; the label tests below rely on this.
    corner_tetra(f, 101);
    prepare_tacos(f);
    // The list is only ever lengthened here. Nodes count from 1, so the loop fills entries 1 to 4
    // and all four get the same scale.
    if (f.nodescale.length < 4) f.nodescale.resize(4, 4);
    for (int n = 1; n <= 4; ++n) f.nodescale[n] = 0.25;
  }
};

TEST(DebugMesh, AFlatBoxDrawsNothing) {
  Canvas c;
  TetraFront t;
  DebugMesh dm;
  dm.bind(c.drawing.get(), &c.view);
  DRect3 flat;
  flat.xmin = flat.xmax = 0.5;
  // First case: x runs from 0.5 to 0.5, so the box has no width, while y and z get the range 0 to
  // 1.
  flat.ymin = flat.zmin = 0;
  flat.ymax = flat.zmax = 1;
  dm.show_shell(&t.f, flat, 5, "flat", 0);
  EXPECT_EQ(c.ops(), 0u);
  // Second case: x now runs from 0 to 0.5, and setting ymax to 0 takes the height away instead.
  // The drawing is not renewed, so the zero count below covers both calls.
  flat.xmin = 0;
  flat.ymax = 0;
  dm.show_shell(&t.f, flat, 5, "flat", 0);
  EXPECT_EQ(c.ops(), 0u);
  // The same box with width and height draws the title and the front.
  flat.ymax = 1;
  dm.show_shell(&t.f, flat, 5, "wide", 0);
  const auto texts = c.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "wide"), texts.end());
  // A tetrahedron has six edges, so more than six lines cannot come from drawing each edge just
  // once.
  EXPECT_GT(c.lines(), 6);
}

TEST(DebugMesh, TheScaleBarIsOneLineOfTheScaleOnly) {
  CompMesh m(nullptr);
  fill_leg_ring(m, 5);
  Canvas c;
  DebugMesh dm;
  dm.bind(c.drawing.get(), &c.view);
  dm.show_cell_point(&m, 1, "cell", {0, 0, 0}, false, 0);
  // Baseline with scale 0 and the point at the origin. The later picture differs in the scale
  // alone, so one extra line can only be the bar.
  const int without = c.lines();
  EXPECT_EQ(dm.type, 4);
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  dm.show_cell_point(&m, 1, "cell", {0, 0, 0}, false, 0.5);
  EXPECT_EQ(c.lines(), without + 1);
  // A point other than the origin is marked.
  dm.show_cell_point(&m, 1, "cell", {0.1, 0.1, 0}, false, 0);
  // The drawing still holds the previous picture too, so the check is for the presence of the mark
  // and not for a number of texts.
  const auto texts = c.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "o"), texts.end());
}

TEST(DebugMesh, TheTacoLabelsOnlyItsDeadNodes) {
  // Labels are compared by count, because a text such as "2" may already be in the picture of the
  // live front.
  auto count = [](const std::vector<std::string>& v, const std::string& s) { return std::count(v.begin(), v.end(), s); };
  Canvas c;
  TetraFront t;
  DebugMesh dm;
  dm.bind(c.drawing.get(), &c.view);
  dm.show_new_taco(&t.f, 1, 2, 3, 4, "taco", false, 0);
  EXPECT_EQ(dm.type, 5);
  EXPECT_EQ(dm.taco.n4, 4);
  const auto live = c.texts();
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  // Killed after the texts of the live front were taken. The node stays dead for the rest of the
  // test, including the picture with parent numbers.
  t.f.kill_node(2);
  dm.show_new_taco(&t.f, 1, 2, 3, 4, "taco", false, 0);
  const auto dead = c.texts();
  EXPECT_EQ(count(dead, "2"), count(live, "2") + 1);
  for (const char* n : {"1", "3", "4"}) EXPECT_EQ(count(dead, n), count(live, n)) << n;
  // With parent numbering the label is "parent(node)".
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  dm.show_new_taco(&t.f, 1, 2, 3, 4, "taco", false, 2);
  const auto parents = c.texts();
  // Each plain "2" of the live picture is expected in the parent form, and the label of the dead
  // node adds one more.
  EXPECT_EQ(count(parents, "102(2)"), count(live, "2") + 1);
  // Four nodes that form no taco are refused by the front.
  EXPECT_THROW(dm.show_new_taco(&t.f, 1, 2, 3, 1, "no taco", false, 0), RTException);
}

TEST(DebugMesh, EveryPictureRecordsItsTypeAndRedrawsTheSame) {
  CompMesh m(nullptr);
  fill_leg_ring(m, 5);
  TetraFront t;
  LVector ring_cells, slots, path;
  for (int k = 1; k <= 5; ++k) {
    ring_cells.push(k);
    // Reserves one entry per cell, in step with ring_cells; the value matters little, since the
    // loop below replaces it with the number of the leg.
    slots.push(m.vertex_index(k, 1) && m.vertex_index(k, 2) ? 1 : 0);
    // The path takes nodes 3 to 7, one for each of the five cells: cell 1 gives node 3 and cell 5
    // gives node 7.
    path.push(k + 2);
  }
  for (int k = 1; k <= 5; ++k) {
    // The local leg joining the axis nodes 1 and 2 in cell k.
    for (int l = 1; l <= 6; ++l) {
      int a = 0, b = 0;
      m.leg_nodes(a, b, k, l);
      // A cell may hold the axis leg in either direction, so both orders are accepted. Two nodes
      // share one leg of a tetrahedron, so no later leg overwrites the entry.
      if ((a == 1 && b == 2) || (a == 2 && b == 1)) slots[k] = l;
    }
  }
  struct Picture {
    int type;
    std::function<void(DebugMesh&)> draw;
  };
  // Each entry pairs the type expected in the record with the call that makes the picture. The
  // lambdas capture by reference, so the meshes and lists above must outlive the table.
  const Picture pictures[] = {
      {1, [&](DebugMesh& d) { d.show_front(&t.f, "front", false, 1, 0.5); }},
      {2, [&](DebugMesh& d) { d.show_node_scale(&t.f, 1, "scale", nullptr, false); }},
      {3, [&](DebugMesh& d) { d.show_node_star(&m, 1, "star", false, 0.5); }},
      {4, [&](DebugMesh& d) { d.show_cell_point(&m, 2, "point", {0.2, 0.2, 0}, false, 0.5); }},
      {5, [&](DebugMesh& d) { d.show_new_taco(&t.f, 1, 2, 3, 4, "taco", false, 0); }},
      {6, [&](DebugMesh& d) { d.show_face_match(&m, 1, 1, 2, 2, "match", false); }},
      {7, [&](DebugMesh& d) { d.show_leg_ring(&m, 1, 2, ring_cells, slots, 0.5, "ring", false); }},
      {8, [&](DebugMesh& d) { d.show_cell_path(&m, 1, ring_cells, path, "path", 0.5, false); }},
      {9, [&](DebugMesh& d) { d.show_front_node(&t.f, &m, 1, "front node", false, 0.5, 0); }},
      {10, [&](DebugMesh& d) { d.show_cell_among(&m, 1, ring_cells, "among", false); }},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.type);
    Canvas c;
    DebugMesh dm;
    dm.bind(c.drawing.get(), &c.view);
    // The list of pauses is shared between tests, so it is emptied before each picture to make the
    // final check speak for this one alone.
    paused_texts().clear();
    p.draw(dm);
    EXPECT_EQ(dm.type, p.type);
    const int lines = c.lines();
    EXPECT_GT(lines, 0);
    const auto texts = c.texts();
    EXPECT_FALSE(texts.empty());
    c.fresh();
    dm.bind(c.drawing.get(), &c.view);
    // The redraw gets no mesh, title or options; on an empty drawing, everything it shows has to
    // come from what the first call recorded.
    dm.redraw();
    EXPECT_EQ(dm.type, p.type);
    EXPECT_EQ(c.lines(), lines);
    EXPECT_EQ(c.texts(), texts);
    EXPECT_TRUE(paused_texts().empty());
  }
  // The leg ring holds the five far nodes in cell order.
  Canvas c;
  DebugMesh dm;
  dm.bind(c.drawing.get(), &c.view);
  dm.show_leg_ring(&m, 1, 2, ring_cells, slots, 0, "ring", false);
  ASSERT_EQ(dm.ring.length, 5);
  // Nodes 1 and 2 are the ends of the leg, so a far node has number 3 or higher.
  for (int k = 1; k <= 5; ++k) EXPECT_GE(dm.ring[k], 3);
}

TEST(DebugMesh, PauseFormsPauseAndForgetThePicture) {
  CompMesh m(nullptr);
  fill_leg_ring(m, 4);
  Canvas c;
  DebugMesh dm;
  dm.bind(c.drawing.get(), &c.view);
  paused_texts().clear();
  dm.pause_cell(&m, 1, "ILLEGAL LINK");
  ASSERT_EQ(paused_texts().size(), 1u);
  EXPECT_NE(paused_texts()[0].find("ILLEGAL LINK"), std::string::npos);
  // The record is cleared once the pause is over, yet the lines already drawn stay in the drawing,
  // as the line count below shows.
  EXPECT_EQ(dm.type, 0);
  EXPECT_EQ(dm.mesh, nullptr);
  EXPECT_EQ(dm.meshnodes.length, 0);
  EXPECT_GT(c.lines(), 0);
  dm.pause_nodes(&m, 2, 1, 2, 0, true, "two nodes");
  dm.pause_cell_segment(&m, {0, 0, 0}, 1, {0, 0, 1}, "segment");
  dm.pause_whole(&m, "whole");
  // One pause from the cell and one from each of the three calls above; the list was not cleared
  // in between.
  EXPECT_EQ(paused_texts().size(), 4u);
  EXPECT_EQ(dm.segment, 0);
  // After a pause form a redraw has nothing recorded to draw.
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  dm.redraw();
  EXPECT_EQ(c.lines(), 0);
}

TEST(DebugMesh, WithoutACanvasEveryOperationReturnsAtOnce) {
  CompMesh m(nullptr);
  fill_leg_ring(m, 4);
  TetraFront t;
  // The fixture makes the record quiet. That is undone so that quietness cannot be the reason no
  // pause is recorded; the show calls below also ask for a pause.
  t.pde.quiet = false;
  DebugMesh dm;  // the console program binds no canvas
  paused_texts().clear();
  LVector cells;
  cells.push(1);
  dm.show_front(&t.f, "front", true, 0, 1);
  dm.show_node_scale(&t.f, 1, "scale", nullptr, true);
  dm.show_node_star(&m, 1, "star", true, 1);
  dm.show_cell_point(&m, 1, "point", {0, 0, 0}, true, 1);
  dm.show_new_taco(&t.f, 1, 2, 3, 4, "taco", true, 0);
  dm.show_face_match(&t.f, 1, 1, 3, 2, "match", true);
  dm.show_leg_ring(&m, 1, 2, cells, cells, 1, "ring", true);
  dm.show_cell_path(&m, 1, cells, cells, "path", 1, true);
  dm.show_front_node(&t.f, &m, 1, "front node", true, 1, 0);
  dm.show_cell_among(&m, 1, cells, "among", true);
  dm.pause_cell(&m, 1, "cell");
  dm.pause_nodes(&m, 1, 1, 0, 0, false, "nodes");
  dm.pause_whole(&m, "whole");
  dm.show_nodes();
  dm.show_whole();
  dm.redraw();
  EXPECT_TRUE(paused_texts().empty());
  EXPECT_EQ(dm.type, 0);
}

// Every op of the picture, with its words, on the Data and Footer lists.
std::vector<std::vector<uint32_t>> op_words(const Canvas& c) {
  std::vector<std::vector<uint32_t>> words;
  for (const DrawList* l : {c.drawing->page->data_list.get(), c.drawing->page->footer_list.get()})
    for (const DrawOpWords& o : all_ops(*l)) {
      words.push_back(o.args);
      // The op code goes after the arguments, so two ops with equal arguments but different codes
      // still compare as different.
      words.back().push_back(static_cast<uint32_t>(o.op));
    }
  return words;
}

TEST(DebugMesh, ARedrawShowsTheMeshAsItWasDrawnAfterTheEngineFreesIt) {
  auto m = std::make_unique<CompMesh>(nullptr);
  fill_leg_ring(*m, 5);
  LVector ring_cells;
  for (int k = 1; k <= 5; ++k) ring_cells.push(k);
  // A writable buffer instead of a literal, so that its contents can change after a picture has
  // been drawn from it.
  char title[16];
  snprintf(title, sizeof title, "%s", "kept title");
  struct Picture {
    const char* name;
    std::function<void(DebugMesh&, CoreMesh*)> draw;
    // Redrawing is a separate step because the last two pictures are repeated by calling their own
    // show method again, not through redraw.
    std::function<void(DebugMesh&)> again;
  };
  const Picture pictures[] = {
      {"node star", [&](DebugMesh& d, CoreMesh* mesh) { d.show_node_star(mesh, 1, title, false, 0.5); },
       [](DebugMesh& d) { d.redraw(); }},
      {"cells among", [&](DebugMesh& d, CoreMesh* mesh) { d.show_cell_among(mesh, 1, ring_cells, title, false); },
       [](DebugMesh& d) { d.redraw(); }},
      {"listed nodes",
       [&](DebugMesh& d, CoreMesh* mesh) {
         // No single call takes these values, so the title, mesh and node list are set in the
         // fields directly and show_nodes reads them from there.
         d.title = title;
         d.mesh = mesh;
         d.meshnodes.length = 0;
         d.meshnodes.push(1);
         d.meshnodes.push(2);
         d.show_nodes();
       },
       [](DebugMesh& d) { d.show_nodes(); }},
      {"whole mesh",
       [&](DebugMesh& d, CoreMesh* mesh) {
         d.mesh = mesh;
         d.show_whole();
       },
       [](DebugMesh& d) { d.show_whole(); }},
  };
  for (const Picture& p : pictures) {
    SCOPED_TRACE(p.name);
    // Each picture gets a mesh of its own, since the loop frees it before drawing again.
    auto live = std::make_unique<CompMesh>(nullptr);
    fill_leg_ring(*live, 5);
    Canvas c;
    DebugMesh dm;
    dm.bind(c.drawing.get(), &c.view);
    p.draw(dm, live.get());
    const auto drawn = op_words(c);
    ASSERT_FALSE(drawn.empty());
    ASSERT_NE(dm.kept_mesh(), nullptr);
    // Both pointers are compared while the live mesh still exists. The picture must work from a
    // separate copy, and the mesh field must already point to that copy.
    EXPECT_NE(dm.kept_mesh(), live.get());
    EXPECT_EQ(dm.mesh, dm.kept_mesh());
    // The engine moves every node, then frees the mesh and overwrites the title's buffer.
    for (int n = 1; n <= live->nnodes; ++n) live->pos[n] = live->pos[n] + DPoint3{7, 7, 7};
    live.reset();
    snprintf(title, sizeof title, "%s", "overwritten");
    c.fresh();
    dm.bind(c.drawing.get(), &c.view);
    p.again(dm);
    // Compares every argument word and op code, not just counts, so a node taken from the moved
    // positions would show.
    EXPECT_EQ(op_words(c), drawn);
  }
}

TEST(DebugMesh, TheNodeScaleTargetIsKeptWithThePicture) {
  TetraFront t;
  auto targets = std::make_unique<DPoint3Vector>();
  targets->resize(4, 4);
  for (int n = 1; n <= 4; ++n) (*targets)[n] = {0.5, 0.5, 0.5};
  Canvas c;
  DebugMesh dm;
  dm.bind(c.drawing.get(), &c.view);
  dm.show_node_scale(&t.f, 2, "scale", targets.get(), false);
  const int with_target = c.lines();
  EXPECT_EQ(dm.targets, nullptr) << "the caller's list is not kept";
  // Freed before the redraw, so the line to the target has to be drawn from data kept with the
  // picture.
  targets.reset();
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  dm.redraw();
  EXPECT_EQ(c.lines(), with_target);
  // Without targets the picture has one line fewer: the green one to the target.
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  dm.show_node_scale(&t.f, 2, "scale", nullptr, false);
  EXPECT_EQ(c.lines(), with_target - 1);
}

TEST(DebugMesh, AKeptFrontKeepsItsParentNumbers) {
  TetraFront t;
  Canvas c;
  DebugMesh dm;
  dm.bind(c.drawing.get(), &c.view);
  dm.show_front(&t.f, "front", false, 2, 0);
  auto texts = c.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "101(1)"), texts.end());
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  dm.redraw();
  EXPECT_EQ(c.texts(), texts);
  // The cast gives null for any mesh that is not a FrontMesh, so the parent labels just redrawn do
  // not depend on the kept copy being a front.
  EXPECT_EQ(dynamic_cast<const FrontMesh*>(dm.kept_mesh()), nullptr);
}

TEST(DebugMesh, DetachForgetsThePictureAndItsCopies) {
  CompMesh m(nullptr);
  fill_leg_ring(m, 5);
  PDEData job, other;
  Canvas c;
  DebugMesh dm;
  dm.attach(&job, c.drawing.get(), &c.view);
  dm.show_node_star(&m, 1, "star", false, 0.5);
  // Detaching acts on the record that was attached; a different one must leave picture and binding
  // as they are.
  dm.detach(&other);
  EXPECT_EQ(dm.type, 3) << "another record leaves the binding alone";
  dm.detach(&job);
  EXPECT_EQ(dm.type, 0);
  EXPECT_EQ(dm.kept_mesh(), nullptr);
  EXPECT_EQ(dm.problemref, nullptr);
  EXPECT_EQ(dm.canvas, nullptr);
  c.fresh();
  // A canvas is bound again so that the zero count below shows the picture was forgotten, not that
  // there was nowhere to draw.
  dm.bind(c.drawing.get(), &c.view);
  dm.redraw();
  dm.show_nodes();
  dm.show_whole();
  EXPECT_EQ(c.lines(), 0);
}

TEST(DebugMesh, TheGuiThreadNeverWaitsForAPlotLockHeldElsewhere) {
  // The test plays the part of the GUI thread, so it has to run on the thread registered as such.
  ASSERT_TRUE(is_thread_owner(gui_thread_index));
  CompMesh m(nullptr);
  fill_leg_ring(m, 5);
  PDEData job;
  Canvas c;
  DebugMesh dm;
  dm.attach(&job, c.drawing.get(), &c.view);
  dm.show_node_star(&m, 1, "star", false, 0.5);
  const int lines = c.lines();
  ASSERT_GT(lines, 0);
  EXPECT_EQ(job.plot_lock.count(), 0) << "the picture's hold is released";
  // A job thread holds the lock (drawing a plot): a turn of the pane draws nothing, at once.
  std::promise<void> held, done;
  // Taken before the thread starts, because the thread waits on it to keep the lock until this
  // test lets go.
  std::future<void> release = done.get_future();
  std::thread other([&] {
    job.plot_lock.lock("plot pass", 7);
    held.set_value();
    release.wait();
    job.plot_lock.unlock("plot pass");
  });
  // Without this wait the redraw could run before the other thread has the lock, and the picture
  // would be drawn.
  held.get_future().wait();
  c.fresh();
  dm.bind(c.drawing.get(), &c.view);
  // The lock is released only after this thread sets done further down, so a call that waited for
  // it here would hang the test.
  dm.redraw();
  dm.show_nodes();
  dm.show_whole();
  // From the start of the thread to its join the checks are of the EXPECT kind: an ASSERT would
  // return early and destroy a joinable thread, which ends the program.
  EXPECT_EQ(c.lines(), 0);
  EXPECT_EQ(dm.type, 3) << "the record is left as it was";
  done.set_value();
  // The join guarantees that the unlock has happened before the next redraw.
  other.join();
  // Once the lock is free the same turn draws the picture again.
  dm.redraw();
  // The blocked calls left the fresh drawing empty, so the count matches the first picture without
  // renewing the canvas.
  EXPECT_EQ(c.lines(), lines);
  dm.detach(&job);
}

}  // namespace
