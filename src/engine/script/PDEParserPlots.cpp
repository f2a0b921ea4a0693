// The parse record's services of the plot sections: plot bases, listing plots in the problem's
// lists and plot-time records, report slots, the function lists of a plot, argument expansion
// and the ends of plot and history statements.
#include "script/PDEParserData.h"

#include <algorithm>
#include <string>

#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotKinds.h"
#include "plot/PlotList.h"
#include "plot/PlotTimeList.h"
#include "problem/FitList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"

namespace {

constexpr const char no_plot_time_text[] = "No Plot Time Specified";
constexpr const char too_many_panes_text[] =
    "Too many plot panes.\nTry using non-GUI version Varnoke8n.";
constexpr const char incompatible_text[] = "Incompatible Plot functions";
constexpr const char two_component_text[] = "Scalar or two-component Vector Argument Required";
constexpr const char too_many_vs_text[] = "Too Many VS Clauses";
constexpr const char no_path_text[] = "ELEVATION has no path specification";
constexpr const char localization_text[] = "2D Localization Required";
constexpr const char too_complex_text[] =
    "Plot is too complex.\nEither Modes, Functions and ATs must have one or zero selections.";
// The desktop program shows one pane per plot and lays out at most this many.
constexpr int pane_limit = 1999;

// Relies on the export kinds standing together in the numbering, from kind_cdf to kind_restart; a
// kind placed between them counts as an export.
bool is_export(int kind) { return kind >= kind_cdf && kind <= kind_restart; }

// The first node of the op in the tree (children first to last), or null.
Tree* find_op(Tree* tree, int op) {
  if (!tree) return nullptr;
  if (tree->op == op) return tree;
  if (tree->nleaf == 0) return nullptr;
  for (int k = 1; k <= tree->nleaf && k <= 3; ++k)
    if (Tree* found = find_op(tree->child(k), op)) return found;
  return nullptr;
}

// A new node of the op over the tree, at the tree's place in the source.
Tree* wrap(Tree* tree, int op) {
  Tree* node = Tree::new_unop(tree, op);
  node->where = tree->where;
  return node;
}

BString joined(const char* a, const BString& b, const char* c) {
  const std::string text = std::string(a) + b.c_str() + c;
  return BString(text.c_str());
}

}  // namespace

PlotBase* PDEParserData::new_plotbase(int grid, int splittable, const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::new_plotbase");
  make_plot_lists(problem);
  PlotBase* base = PlotBase::push(*problem->plotbase_list, problem);
  base->pbinit(grid, splittable, where);
  plot_base = base;
  if (plot) plot->plotbase = base;
  return base;
}

int PDEParserData::new_plottime() {
  make_plot_lists(problem);
  plot_times = problem->plottime_list->add_record(plot_time_kind == 1 ? 1 : 0);
  return plot_times;
}

// Numbers the plot and files it by kind and, for a time-dependent problem, in the current
// plot-time record. It also clears the pending functions and labels, so it has to run before a
// statement's own functions are gathered.
int PDEParserData::list_plot(Plot* item, const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::list_plot");
  PDEData& p = *problem;
  make_plot_lists(&p);
  const int number = Plot::push(*p.plot_list, item);
  item->plot_index = static_cast<int16_t>(number);
  item->position = where;
  vs_count = 0;
  plot_expressions.release(true);
  plot_labels.release();
  const bool exported = is_export(item->kind);
  if (exported) {
    // list_index is the place within exports, monitors or plots, while plot_index is the number in
    // the common plot list.
    item->list_index = static_cast<int16_t>(p.exports.push(number));
  } else {
    item->monitor = plot_time_kind == 1 ? 1 : 0;
    LVector& list = item->monitor ? p.monitors : p.plots;
    item->list_index = static_cast<int16_t>(list.push(number));
  }
  if (p.time_dependent) {
    if (plot_times < 1) Parse_Error(where, no_plot_time_text);
    PlotTime& record = (*p.plottime_list)[plot_times];
    if (exported)
      record.exports.push(number);
    else
      record.plots.push(number);
  }
  if (item->kind == kind_history) {
    p.histories.push(number);
    if (static_cast<HistoryPlot*>(item)->abscissa_kind == 'S') p.stage_histories.push(number);
  } else if (!exported && !p.console && number > pane_limit) {
    // The limit is tested against the overall number, so exports and histories count towards it
    // though they are not refused themselves: a contour numbered 2000 fails, a history numbered
    // 2000 passes.
    Parse_Error(where, too_many_panes_text);
  }
  return number;
}

int PDEParserData::repstr(const BString& text, bool strip) {
  BString label(text);
  const int n = label.length();
  // The test n > 1 keeps a lone parenthesis from serving as both ends. "(a+b)" becomes "a+b", and
  // "()" becomes an empty label.
  if (strip && n > 1 && label.c_str()[0] == '(' && label.c_str()[n - 1] == ')') {
    std::string inner(label.c_str() + 1, static_cast<size_t>(n - 2));
    label.assign_text(inner.c_str());
  }
  // An empty expression slot is added along with the label to keep the two lists in step; the
  // label's number is returned.
  plot->report_exprs.push();
  return plot->report_names.push(label);
}

void PDEParserData::start_plotlist(Tree* tree, const BString& title, const BString& text) {
  plot->exprs.release(true);
  plot->exprs.create(0, 5);
  plot->exprs.push(tree);
  plot->titles.create(0, 5);
  plot->titles.push(title);
  plot->expr_names.create(0, 5);
  plot->expr_names.push(text);
}

// Sets up the plot with one or two functions. The second gets no title or name of its own, and
// when the first is a matrix the second must be one too.
void PDEParserData::plot2d_spec(Tree* first, Tree* second, const BString& text,
                                const TextLoc& where) {
  TRACE_ROUTINE("PDEParserData::plot2d_spec");
  const SelectorSettings& s = problem->settings;
  const bool contour = plot->kind == kind_contour;
  // The plot owns both trees from here, so a refusal below frees them with the plot.
  new_plotbase(contour ? s.CONTOURGRID : s.SURFACEGRID, 1, where);
  plot_base->npoint_name = contour ? "CONTOURGRID" : "SURFACEGRID";
  if (s.PLOTINTEGRATE) {
    plot->integrate = 1;
    plot->integral_surface = 1;
  }
  start_plotlist(first, text, text);
  if (second) plot->exprs.push(second);
  const bool matrix = Classifier::classify_value(*modifier, first, 0) == Tree::Matrix;
  if (second && matrix && Classifier::classify_value(*modifier, second, 0) != Tree::Matrix)
    Parse_Error(where, incompatible_text);
  if (matrix) {
    // free_aspect also lets a matrix plot pass the 3D localization test in end_plot_statement.
    plot->free_aspect = 1;
    plot_base->matrixgrid = 1;
  }
}

void PDEParserData::start_2d_plot(ParseValue& statement, ParseValue& argument) {
  Tree* tree = argument.tree;
  argument.tree = nullptr;
  BString text;
  argument.text_of(text);
  int value_class = Tree::Scalar;
  try {
    // The tree has left its argument and is not yet in the plot, so a refusal at this stage must
    // free it here.
    value_class = Classifier::classify_value(*modifier, tree, 0);
    // This refuses a vector written out with a third component. A vector from another kind of node
    // passes and is plotted by its first two components.
    if (value_class == Tree::Vector && tree->op == treeop::vector && tree->nleaf > 2 &&
        tree->child(3))
      Parse_Error(argument.location, two_component_text);
  } catch (...) {
    Free_Tree(&tree);
    throw;
  }
  if (value_class == Tree::Complex) {
    // One function gets a copy and the other the original, so each tree has one owner. The copy is
    // made before the original is wrapped.
    Tree* real = wrap(Tree::copy_tree(tree), treeop::realpart);
    plot2d_spec(real, wrap(tree, treeop::imagpart), text, statement.location);
  } else if (value_class == Tree::Vector) {
    Tree* x = wrap(Tree::copy_tree(tree), treeop::vxcomp);
    plot2d_spec(x, wrap(tree, treeop::vycomp), text, statement.location);
  } else {
    plot2d_spec(tree, nullptr, text, statement.location);
  }
}

// Takes over the tree: each path below pushes it, as itself or wrapped, or frees it. Each function
// pushed gets one label, which keeps exprs and expr_names in step.
void PDEParserData::list_plot_arg(Tree* tree, const BString& text) {
  TRACE_ROUTINE("PDEParserData::list_plot_arg");
  Plot& p = *plot;
  // The plot takes the tree first, so a refusal below frees it with the plot.
  const int value_class = [&] {
    try {
      return Classifier::classify_value(*modifier, tree, 0);
    } catch (...) {
      Free_Tree(&tree);
      throw;
    }
  }();
  if (value_class == Tree::Complex) {
    p.exprs.push(wrap(Tree::copy_tree(tree), treeop::realpart));
    p.expr_names.push(joined("Re(", text, ")"));
    p.exprs.push(wrap(tree, treeop::imagpart));
    p.expr_names.push(joined("Im(", text, ")"));
    return;
  }
  if (value_class == Tree::Vector) {
    // One function per coordinate, labelled "u.X" after the coordinate names.
    const int ops[3] = {treeop::vxcomp, treeop::vycomp, treeop::vzcomp};
    const int count = std::clamp(problem->dimension, 1, 3);
    // With VTK_VECTORS set, these kinds get the vector itself after its components. That uses the
    // original tree, so the components all take copies. In 2D with names X and Y, u gives u.X, u.Y
    // and u; otherwise just u.X and u.Y, the last using the original.
    const bool keep_vector = (p.kind == kind_vtk || p.kind == kind_vtklin) &&
                             problem->settings.VTK_VECTORS;
    for (int k = 0; k < count; ++k) {
      const bool last = k == count - 1 && !keep_vector;
      p.exprs.push(wrap(last ? tree : Tree::copy_tree(tree), ops[k]));
      const BStringVector& names = problem->coordinate_names;
      std::string label = std::string(text.c_str()) + ".";
      label += names.length() > k ? std::string(names[k + 1].c_str()) : std::string(1, "XYZ"[k]);
      p.expr_names.push(BString(label.c_str()));
    }
    if (!keep_vector) return;
  } else if (value_class == Tree::Array) {
    Tree* node = find_op(tree, treeop::varrayref);
    if (!node) node = find_op(tree, treeop::garrayref);
    if (node) {
      // One function per element: the array reference becomes a reference to element i.
      const int elements = node->kdat;
      const int array_op = node->op;
      const int op = array_op == treeop::varrayref ? treeop::varble : treeop::globalvar;
      const int first = node->index;
      // With no elements the loop below does not run, and nothing else would take the tree.
      if (elements < 1) Free_Tree(&tree);
      // With first = 4 and three elements, the references become 4, 5 and 6, labelled u(1), u(2)
      // and u(3). Copies are taken while the tree is unchanged, and the last pass rewrites the
      // original.
      for (int i = 1; i <= elements; ++i) {
        Tree* element = i < elements ? Tree::copy_tree(tree) : tree;
        Tree::set_op(find_op(element, array_op), op, first + i - 1);
        p.exprs.push(element);
        const std::string label = std::string(text.c_str()) + "(" + std::to_string(i) + ")";
        p.expr_names.push(BString(label.c_str()));
      }
      return;
    }
    if (find_op(tree, treeop::arrayref)) {
      // In end_plot_statement, versus satisfies the 3D localization test and arraygrid the path
      // test of an elevation.
      p.versus = 1;
      if (plot_base) plot_base->arraygrid = 1;
      p.exprs.push(tree);
      p.expr_names.push(text);
      // Tested after the push, so the plot already owns the tree if this stops the parse.
      if (vs_count >= 2) Parse_Error(p.position, too_many_vs_text);
      return;
    }
  }
  // A plain function (or the vector itself after its components).
  p.exprs.push(tree);
  p.expr_names.push(text);
  // An edge distance that has no selector yet takes the current path name; one that has selectors
  // keeps them.
  if (Tree* distance = find_op(tree, treeop::Edgedistop)) {
    if (FitItem* item = problem->fits ? problem->fits->item(distance->index) : nullptr)
      if (item->selectors.empty() && path_name.length() > 0) item->selectors.push_back(path_name);
  }
}

// The four at_ lists get one entry each per point, so one index serves them all.
void PDEParserData::nextat(ParseValue& point) {
  Tree* tree = point.tree;
  point.tree = nullptr;
  plot->at_points.push(tree);
  BString text;
  point.text_of(text);
  plot->at_names.push(text);
  // A named point carries its parameter number: the analysis ties it to a mesh node.
  plot->at_index.push(point.integer);
  plot->at_tags.push(point.integer);
}

// Sets the base to the plane z = 0 with the x and y unit vectors as rows. Both arrays are filled
// from element 1, and element 0 is left alone.
void PDEParserData::flatplot() {
  PlotBase& b = *plot_base;
  const double plane[4] = {0, 0, 1, 0};
  const double rows[6] = {1, 0, 0, 0, 1, 0};
  std::copy(plane, plane + 4, b.pcoef + 1);
  std::copy(rows, rows + 6, b.pmatrix + 1);
}

void PDEParserData::end_plot_statement() {
  TRACE_ROUTINE("PDEParserData::end_plot_statement");
  Plot& p = *plot;
  // The pending list is emptied first: the plot owns each tree as soon as it is expanded.
  treeVECTOR pending;
  pending.take(plot_expressions);
  BStringVector labels;
  labels.take(plot_labels);
  for (int i = 1; i <= pending.length; ++i) {
    Tree* tree = pending[i];
    pending[i] = nullptr;
    list_plot_arg(tree, labels[i]);
  }
  // Done only while this plot's base is still the current one. Both pointers take the base that
  // assign_plotbase returns, and the checks below read that one.
  if (plot_base && plot_base == p.plotbase) {
    plot_base = PlotBase::assign_plotbase(*problem->plotbase_list);
    p.plotbase = plot_base;
    const int kind = p.kind;
    if (!is_export(kind)) {
      const int dimension = problem->dimension;
      // An elevation in 1D needs no path; from 2D on, one of onloop, fromto or arraygrid must be
      // set.
      if (kind == kind_elevation && dimension >= 2 &&
          !(plot_base->onloop || plot_base->fromto || plot_base->arraygrid))
        Parse_Error(p.position, no_path_text);
      const bool localized = p.versus || p.free_aspect || plot_base->onsurface ||
                             plot_base->oncutplane;
      const bool volume_kind = kind == kind_elevation || kind == kind_grid3_3d ||
                               kind == kind_summary || kind == kind_summary_listed ||
                               kind == kind_glmesh || kind == kind_glcontour;
      if (dimension == 3 && !localized && !volume_kind) Parse_Error(p.position, localization_text);
    }
  }
  // With MODES = 3 this plot becomes mode 1, and two copies are listed as modes 2 and 3. They come
  // last so that replicate sees the expanded functions and the assigned base. list_plot clears the
  // pending lists, which is no loss because they were moved to locals above.
  const int modes = problem->settings.MODES;
  if (modes > 0 && p.kind != kind_summary && p.kind != kind_restart) {
    p.mode = 1;
    for (int mode = 2; mode <= modes; ++mode) {
      Plot* copy = p.replicate(mode);
      list_plot(copy, copy->position);
    }
  }
}

void PDEParserData::end_history_statement() {
  TRACE_ROUTINE("PDEParserData::end_history_statement");
  auto& h = static_cast<HistoryPlot&>(*plot);
  if (plot_base && plot_base == h.plotbase) {
    plot_base = PlotBase::assign_plotbase(*problem->plotbase_list);
    h.plotbase = plot_base;
  }
  h.mode_history = 0;
  int functions = h.exprs.length;
  int points = h.at_points.length;
  const int modes = problem->settings.MODES;
  // Modes take whichever dimension is free. With MODES = 4, one function at three points gives 4
  // rows by 3 columns (mode_history 1), and two functions without points give 2 rows by 4 columns
  // (mode_history 2). Several functions at points would need a third dimension and are refused.
  if (modes > 0) {
    if (points > 0) {
      if (functions > 1) Parse_Error(h.position, too_complex_text);
      functions = modes;
      h.mode_history = 1;
    } else {
      points = modes;
      h.mode_history = 2;
    }
  }
  // Per function and point: the gathered values and their time integral.
  const int columns = std::max(points, 1);
  // A history without points or modes still gets one column per function.
  h.history_values.Create(functions, 0);
  h.history_integrals.Create(functions, 0);
  for (int f = 1; f <= functions; ++f) {
    h.history_values[f].Create(columns, 0);
    h.history_integrals[f].create(columns, 0);
  }
}
