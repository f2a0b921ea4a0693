// The plot record: the class of every kind, construction defaults, the problem's defaults and
// the per-mode copies made by replicate.
#include "plot/Plot.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "plot/PlotBase.h"
#include "plot/PlotKinds.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/TreeBuild.h"

namespace {

// Builds plot records, directly or through Plot::make_plot, and compares their members with
// literal values; nothing is drawn. A table of kinds drives the factory test, which also sends
// each plot it makes through replicate. The replicate tests first set members to values unlike the
// defaults, so a member that was carried over can be told from one that was reset. Copies belong
// to the caller, while a PlotBase stays with the list it was pushed on.
struct KindCase {
  int kind;
  const std::type_info& type;
};

// Several kinds share a class: 2 to 5 are all MeshPlot, so the class alone does not identify a
// plot and the kind field is checked beside it. Number 9 is a gap in the range and belongs with
// the refused kinds below.
const KindCase kind_cases[] = {
    {1, typeid(ElevationPlot)}, {2, typeid(MeshPlot)},       {3, typeid(MeshPlot)},
    {4, typeid(MeshPlot)},      {5, typeid(MeshPlot)},       {6, typeid(ContourPlot)},
    {7, typeid(SurfacePlot)},   {8, typeid(VectorPlot)},     {10, typeid(HistoryPlot)},
    {11, typeid(SummaryPlot)},  {12, typeid(SummaryPlot)},   {13, typeid(DataExport)},
    {14, typeid(DataExport)},   {15, typeid(DataExport)},    {16, typeid(DataExport)},
    {17, typeid(DataExport)},   {18, typeid(DataExport)},    {19, typeid(DataExport)},
    {20, typeid(GLMeshPlot)},   {21, typeid(GLContourPlot)}, {22, typeid(GLSurfacePlot)},
};

TEST(Plot, EveryKindMakesItsClassAndItsCopyTheSameClass) {
  PDEData problem;
  for (const KindCase& c : kind_cases) {
    std::unique_ptr<Plot> plot(Plot::make_plot(c.kind, &problem));
    // An ASSERT rather than an EXPECT, because the lines below dereference the pointer.
    ASSERT_TRUE(plot) << c.kind;
    // Plot has virtual methods, so typeid on the dereferenced pointer gives the class of the
    // object made and not Plot itself.
    EXPECT_EQ(typeid(*plot), c.type) << c.kind;
    EXPECT_EQ(plot->kind, c.kind);
    EXPECT_EQ(plot->problem, &problem);
    std::unique_ptr<Plot> copy(plot->replicate(2));
    EXPECT_EQ(typeid(*copy), c.type) << c.kind;
    EXPECT_EQ(copy->mode, 2);
  }
  // The factory answers an unknown kind with null and raises nothing. The values cover both ends
  // of the range, the gap at 9 and a negative number.
  for (int kind : {0, 9, 23, -1}) EXPECT_EQ(Plot::make_plot(kind, &problem), nullptr) << kind;
}

TEST(Plot, UnknownKindsAreRefusedByReplicate) {
  PDEData problem;
  ContourPlot plot(6, &problem);
  for (int kind : {0, 9, 23, 100}) {
    // The object stays a ContourPlot and only its field changes, so the refusal shows that
    // replicate chooses by kind and not by the C++ class. Kind 6 is needed first to have a valid
    // plot to start from.
    plot.kind = kind;
    // The delete frees the copy if replicate should return one; in the expected case the error is
    // raised before it is reached.
    EXPECT_EQ(raised([&] { delete plot.replicate(1); }),
              "Error: Unknown plot kind in Plot::replicate\n")
        << kind;
  }
}

TEST(Plot, ConstructionDefaults) {
  // A null problem is accepted by the constructor, which leaves the plot on its own defaults.
  ContourPlot plot(6, nullptr);
  EXPECT_EQ(plot.transfer_version, 8);
  EXPECT_EQ(plot.flux_spacing, 1);
  EXPECT_EQ(plot.minmax, 1);  // no problem: nothing switched it off
  for (uint8_t byte : {plot.on_surface, plot.fit_window, plot.acumesh, plot.stages, plot.versus,
                       plot.traces, plot.dropout, plot.fixed_range, plot.integrate, plot.monitor,
                       plot.merge, plot.painted, plot.export_, plot.logscale, plot.mode_history})
    EXPECT_EQ(byte, 0);
  EXPECT_EQ(plot.sequence, 0);
  EXPECT_EQ(plot.record_id, 0);
  EXPECT_EQ(plot.mode, 0);
  EXPECT_EQ(plot.window.xmin, 0);
  EXPECT_EQ(plot.window.ymax, 0);
  EXPECT_EQ(plot.box3d.zmax, 0);
  EXPECT_EQ(plot.plotbase, nullptr);
  EXPECT_EQ(plot.source, nullptr);
  EXPECT_EQ(plot.faces, nullptr);
  EXPECT_EQ(plot.range_min, nullptr);
  EXPECT_EQ(plot.range_max, nullptr);
  EXPECT_EQ(plot.versus_expr, nullptr);
  EXPECT_EQ(plot.exprs.length, 0);
  EXPECT_FLOAT_EQ(plot.style.title_size, 35);
  EXPECT_FLOAT_EQ(plot.style.label_size, 45);
}

TEST(Plot, InitCopiesTheProblemDefaults) {
  PDEData problem;
  problem.NOTIPS = 1;
  problem.PAINTED = 1;
  problem.PRINTMERGE = 1;
  // The sense is inverted on the way: NOMINMAX = 1 in the problem becomes minmax = 0 in the plot.
  problem.NOMINMAX = 1;
  problem.NOTAGS = 1;
  problem.LOGLIMIT = 7;
  problem.CONTOURS = 12;
  problem.PENWIDTH = 3;
  problem.palette = 1;
  problem.font_family = 1;
  problem.font_style = 2;
  // The defaults are read during construction, so the problem must be filled in before this line.
  SurfacePlot plot(7, &problem);
  EXPECT_EQ(plot.notips, 1);
  EXPECT_EQ(plot.painted, 1);
  EXPECT_EQ(plot.merge, 1);
  EXPECT_EQ(plot.minmax, 0);
  EXPECT_EQ(plot.notags, 1);
  EXPECT_EQ(plot.log_decades, 7);
  EXPECT_EQ(plot.contours, 12);
  EXPECT_EQ(plot.penwidth, 3);
  // The names differ between the two sides: palette arrives as style.reverse_spectrum, and
  // LOGLIMIT as log_decades.
  EXPECT_EQ(plot.style.reverse_spectrum, 1);
  EXPECT_EQ(plot.style.font_family, 1);
  EXPECT_EQ(plot.style.font_style, 2);
  EXPECT_FLOAT_EQ(plot.style.title_size, 35);
  EXPECT_FLOAT_EQ(plot.style.label_size, 45);

  // An untouched problem gives the baseline, which shows that the 12 contours and 7 decades above
  // came from the settings.
  PDEData plain;
  ContourPlot other(6, &plain);
  EXPECT_EQ(other.minmax, 1);
  EXPECT_EQ(other.contours, 32);
  EXPECT_EQ(other.log_decades, 15);
}

TEST(Plot, ReplicateCopiesTheScriptSettingsAndKeepsFreshWork) {
  PDEData problem;
  PlotBaseList bases;
  // The list keeps the base; the plots below only borrow the pointer.
  PlotBase* base = PlotBase::push(bases, &problem);
  // Held by a unique_ptr so that the original can be deleted before its copy at the end of the
  // test.
  auto plot = std::make_unique<ContourPlot>(6, &problem);
  plot->plotbase = base;
  plot->monitor = 1;
  plot->integrate = 1;
  plot->painted = 1;
  plot->acumesh = 1;
  // Differs from the construction default of 8, so a copy that missed this member would read 8 and
  // fail.
  plot->transfer_version = 6;
  plot->free_aspect = 1;
  plot->export_ = 1;
  plot->logscale = 5;
  plot->contours = 9;
  // This array counts from 0, unlike the lists below, whose first element is at index 1.
  plot->export_points[0] = 4;
  plot->export_points[1] = 5;
  plot->png_size = 2048;
  plot->eps_pen = 3;
  plot->plot_index = 7;
  plot->list_index = 3;
  plot->pane = 2;
  // Members a copy does not carry.
  plot->labelcells = 1;
  plot->nolines = 1;
  plot->stages = 1;
  plot->penwidth = 4;
  plot->font = 2;
  plot->fieldlines = 11;
  // Set to 3 because the default is 1: the copy must read 1, the constructor's value, and not 0.
  plot->flux_spacing = 3;
  plot->sequence = 12;
  plot->record_id = 40;
  plot->values.Resize(1, 1);
  plot->values[1].create(3, 3);
  // Trees and texts.
  plot->range_min = tb::add(tb::num(1), tb::coord(1));
  plot->exprs.push(tb::mul(tb::var("u"), tb::num(2)));
  plot->expr_names.push_text("2*u");
  plot->titles.push_text("Title");
  plot->file_spec = BString("out.txt");
  plot->level_list.push(0.5);
  plot->position = TextLoc(nullptr, 12, 3, 12, 20);
  plot->viewpoint.set_eye_point(1, 2, 3);

  std::unique_ptr<Plot> copy(plot->replicate(3));
  EXPECT_EQ(copy->mode, 3);
  // The copy points back at the plot it was made from, so source must not be followed once that
  // plot is deleted below.
  EXPECT_EQ(copy->source, plot.get());
  EXPECT_EQ(copy->plotbase, base);
  EXPECT_EQ(copy->monitor, 1);
  EXPECT_EQ(copy->integrate, 1);
  EXPECT_EQ(copy->painted, 1);
  EXPECT_EQ(copy->acumesh, 1);
  EXPECT_EQ(copy->transfer_version, 6);
  EXPECT_EQ(copy->free_aspect, 1);
  EXPECT_EQ(copy->export_, 1);
  EXPECT_EQ(copy->logscale, 5);
  EXPECT_EQ(copy->contours, 9);
  EXPECT_EQ(copy->export_points[1], 5);
  EXPECT_EQ(copy->png_size, 2048);
  EXPECT_EQ(copy->eps_pen, 3);
  EXPECT_EQ(copy->plot_index, 7);
  EXPECT_EQ(copy->list_index, 3);
  EXPECT_EQ(copy->pane, 2);
  EXPECT_EQ(copy->position.start_line, 12);
  EXPECT_EQ(copy->viewpoint.eye_z, plot->viewpoint.eye_z);
  EXPECT_EQ(copy->viewpoint.mode, plot->viewpoint.mode);
  EXPECT_EQ(copy->labelcells, 0);
  EXPECT_EQ(copy->nolines, 0);
  EXPECT_EQ(copy->stages, 0);
  EXPECT_EQ(copy->penwidth, 0);
  EXPECT_EQ(copy->font, 0);
  EXPECT_EQ(copy->fieldlines, 0);
  EXPECT_EQ(copy->flux_spacing, 1);
  EXPECT_EQ(copy->sequence, 0);
  EXPECT_EQ(copy->record_id, 0);
  EXPECT_EQ(copy->values.length, 0);
  // Deep trees; a missing tree stays missing.
  ASSERT_NE(copy->range_min, nullptr);
  // A different address with an equal tree means a deep copy. A shared tree would tie the copy's
  // expressions to the original's lifetime.
  EXPECT_NE(copy->range_min, plot->range_min);
  EXPECT_TRUE(Tree::same_tree(copy->range_min, plot->range_min));
  EXPECT_EQ(copy->range_max, nullptr);
  EXPECT_EQ(copy->versus_expr, nullptr);
  ASSERT_EQ(copy->exprs.length, 1);
  EXPECT_NE(copy->exprs[1], plot->exprs[1]);
  EXPECT_EQ(tb::infix(copy->exprs[1]), tb::infix(plot->exprs[1]));
  EXPECT_STREQ(copy->expr_names[1].c_str(), "2*u");
  EXPECT_STREQ(copy->titles[1].c_str(), "Title");
  EXPECT_STREQ(copy->file_spec.c_str(), "out.txt");
  EXPECT_EQ(copy->level_list.length, 1);

  // Deleting either plot leaves the shared base alone.
  plot.reset();
  EXPECT_EQ(bases.count, 1);
  // The copy still reaches the base after the original has gone.
  EXPECT_EQ(copy->plotbase->pbasenum, 1);
  copy.reset();
  EXPECT_EQ(bases[1], base);
}

TEST(Plot, ReplicatedHistoryKeepsItsExpressionsButStartsEmpty) {
  PDEData problem;
  HistoryPlot history(10, &problem);
  history.abscissa_kind = 'S';
  history.exprs.push(tb::var("u"));
  history.at_points.push(tb::tri(treeop::pointval, tb::num(1), tb::num(2), tb::num(0)));
  history.at_index.push(0);
  // Each level of the nested lists needs its size before the next can be indexed; the one stored
  // value, 4.0, gives the copy something to leave behind.
  history.history_values.Resize(1, 1);
  history.history_values[1].Resize(1, 1);
  history.history_values[1][1].push(4.0);
  history.sequence = 5;
  std::unique_ptr<Plot> copy(history.replicate(2));
  // replicate returns a Plot pointer, so the history members need the cast. Ownership stays with
  // copy, and h is only a view of it.
  auto* h = dynamic_cast<HistoryPlot*>(copy.get());
  ASSERT_TRUE(h);
  EXPECT_EQ(h->exprs.length, 1);
  EXPECT_EQ(h->at_points.length, 1);
  EXPECT_EQ(h->at_index.length, 1);
  EXPECT_EQ(h->history_values.length, 0);
  EXPECT_EQ(h->sequence, 0);
  // The abscissa is not carried over: 'S' was set above, yet the copy has the default 'X'.
  EXPECT_EQ(h->abscissa_kind, 'X');
  // The literal is a float widened to double. 1e37f is not exactly 1e37, and the double comparison
  // would reject a plain 1e37.
  EXPECT_DOUBLE_EQ(h->history_start, -static_cast<double>(1e37f));
}

}  // namespace
