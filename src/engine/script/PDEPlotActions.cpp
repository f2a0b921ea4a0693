// MONITORS, PLOTS and HISTORIES: the section starts, the FOR clauses that say when plots are
// drawn, each plot and history statement (one plot request in the problem's lists) with its
// REPORT, WINDOW, START, VS and AT clauses, and the ends of the statements.
#include "script/PDEPlotActions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "domain/Domain.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotKinds.h"
#include "plot/PlotList.h"
#include "plot/PlotTimeList.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "script/PDEItemValues.h"
#include "script/PDEParserData.h"
#include "symbolic/Classifier.h"
#include "symbolic/Modifier.h"

namespace {

using PDEParserActions::Routine;
using PDEItemValues::from_and_on_text;
using PDEItemValues::take;
using PDEItemValues::text_between;
using PDEItemValues::text_of;
using PDEItemValues::value_of;

constexpr const char illegal_name_text[] = "Illegal name";
constexpr const char mixed_forms_text[] = "Mixed Plot Time Forms";
constexpr const char zero_interval_text[] = "ZERO time interval";
constexpr const char too_many_vs_text[] = "Too many VS clauses";
constexpr const char unsupported_form_text[] = "Unsupported PLOT Form";
constexpr const char glcontour_text[] = "Illegal Expression for GLContour";
constexpr const char not_timed_text[] = "Problem is neither time dependent nor staged.";
// The one %d receives max_plot_times, and time_range formats the result into an 80-character
// buffer, so a longer wording must still fit there.
constexpr const char too_many_times_format[] = "A plot time list may hold at most %d values";
constexpr const char summary_text[] = "SUMMARY";
constexpr const char node_count_text[] = "Mesh Node Count";
// A BY ... TO clause is refused beyond this many times (it would fill memory otherwise).
constexpr int max_plot_times = 100000;
// Layout code of the plots drawn against one abscissa (elevations, histories, GRID(e)).
constexpr int curve_layout = 5;

// A new plot of the kind becomes the current plot, listed at where unless kept apart.
Plot* begin_plot(PDEParserData& d, int kind, const TextLoc& where, bool listed = true) {
  // plot_base is emptied because it belongs to the previous statement. A routine must call
  // new_plotbase, or a helper that makes a base, before it touches d.plot_base. With listed false
  // the caller must see to the plot's ownership and position itself, as summary does.
  Plot* plot = Plot::make_plot(kind, d.problem);
  d.plot = plot;
  d.plot_base = nullptr;
  if (listed) d.list_plot(plot, where);
  return plot;
}

// ---- Sections and plot times.

void section_start(PDEParserData& d, int kind) {
  // The lists are made first because the statements that follow add to them. Region and
  // compartment go back to 0 so that nothing read in an earlier section still applies, and
  // plot_times goes back to 0 until a FOR clause makes a record of its own.
  make_plot_lists(d.problem);
  d.plot_time_kind = kind;
  d.region = 0;
  d.modifier->compartment = 0;
  if (d.problem->domain) d.problem->domain->bound_regions();
  d.plot_times = 0;
  d.section = PDEParserData::plots_section;
}

// The largest plot time starts over only here. MONITORS leaves it as it stands, although add_time
// and time_range can raise it for monitors too.
void plots_start(PDEParserData& d, int, int) {
  section_start(d, 2);
  d.problem->largest_plot_time = 0;
}

void monitors_start(PDEParserData& d, int, int) { section_start(d, 1); }

// Unlike section_start, this keeps the current plot_times and compartment. A time record is made
// only when the list is empty; it then holds the end time alone, pushed directly, so
// largest_plot_time is not raised by it.
void histories_start(PDEParserData& d, int, int) {
  make_plot_lists(d.problem);
  d.plot_time_kind = 2;
  d.region = 0;
  d.section = PDEParserData::plots_section;
  if (d.problem->plottime_list->count == 0) {
    d.new_plottime();
    (*d.problem->plottime_list)[d.plot_times].times.push(d.problem->end_time);
  }
}

// The reference is to whichever record d.plot_times selects, so new_plottime must have run for the
// clause before times or a cycle are written through it.
PlotTime& current_times(PDEParserData& d) { return (*d.problem->plottime_list)[d.plot_times]; }

// Single times go through here so that the list and the largest plot time stay in step; time_range
// pushes in bulk and updates the maximum itself.
void add_time(PDEParserData& d, double t) {
  current_times(d).times.push(t);
  d.problem->largest_plot_time = std::max(d.problem->largest_plot_time, t);
}

// FOR name = v: CYCLE = n, or TIME (or the problem's time name) = t.
void for_name(PDEParserData& d, int base, int) {
  const ParseValue& name = d.values[base + 1];
  const double v = value_of(d, d.values[base + 2]);
  d.new_plottime();
  if (name.text.compare_nocase_text("CYCLE") == 0) {
    // The cast drops the fraction, so CYCLE = 10.7 is stored as 10. A positive cycle marks the
    // record as counting cycles, and further_time and time_range then refuse to add times to it.
    current_times(d).cycle = static_cast<int32_t>(v);
  } else if (name.text.compare_nocase_text("TIME") == 0 ||
             name.text.compare_nocase_text(d.problem->time_name.c_str()) == 0) {
    add_time(d, v);
  } else {
    Parse_Error(name.location, illegal_name_text, "\n", name.text.c_str());
  }
}

void for_time(PDEParserData& d, int base, int) {
  const double v = value_of(d, d.values[base + 2]);
  d.new_plottime();
  add_time(d, v);
}

void further_time(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 1];
  // A record holds either a cycle or a list of times. FOR CYCLE = 10 followed by a further value
  // stops here, before the value is evaluated.
  if (current_times(d).cycle > 0) Parse_Error(item.location, mixed_forms_text);
  add_time(d, value_of(d, item));
}

// BY a TO b: the times last + a, last + 2a, ... below b - a/10, then b itself. A step that is
// not positive would never reach b and is refused like a zero one.
void time_range(PDEParserData& d, int base, int) {
  ParseValue& step_item = d.values[base + 2];
  ParseValue& end_item = d.values[base + 4];
  if (current_times(d).cycle > 0) Parse_Error(step_item.location, mixed_forms_text);
  const double step = value_of(d, step_item);
  const double end = value_of(d, end_item);
  // Written as a negated comparison so that a NaN step is refused along with zero and negative
  // ones.
  if (!(step > 0)) Parse_Error(step_item.location, zero_interval_text);
  PlotTime& record = current_times(d);
  // The array counts from 1, so the element at length is the last one. Reading it from an empty
  // list is avoided by starting from 0.
  const double last = record.times.length > 0 ? record.times[record.times.length] : 0;
  // The tenth of a step keeps a regular time from landing almost on top of the end. From 0 by 1 to
  // 3.05 the limit is 2.95: 1 and 2 are pushed, 3 is skipped, and 3.05 closes the list.
  const double limit = end - 0.1 * step;
  // The count is estimated before anything is pushed, so a refused range leaves the record as it
  // was. From 0 by 0.001 to 1000 would be about a million times and stops here.
  if ((limit - last) / step > max_plot_times) {
    char text[80];
    snprintf(text, sizeof text, too_many_times_format, max_plot_times);
    Parse_Error(step_item.location, text);
  }
  for (int k = 1;; ++k) {
    // Each time is computed from the start of the range instead of from the previous time, so
    // rounding errors do not add up over a long list.
    const double t = last + k * step;
    if (!(t < limit)) break;
    record.times.push(t);
  }
  record.times.push(end);
  d.problem->largest_plot_time = std::max(d.problem->largest_plot_time, end);
}

// ---- Elevations.

void elevation_start(PDEParserData& d, int base, int) {
  const SelectorSettings& s = d.problem->settings;
  Plot* plot = begin_plot(d, kind_elevation, d.values[base].location);
  plot->style.set_layout(curve_layout);
  d.new_plotbase(s.ELEVATIONGRID, 1, d.values[base].location);
  if (s.PLOTINTEGRATE) {
    plot->integrate = 1;
    plot->integral_surface = 1;
  }
}

// Expressions and labels are pushed in pairs, so equal positions in the two lists belong together.
// They wait in the parser data here and are not yet given to the plot.
void pend_argument(PDEParserData& d, ParseValue& item) {
  BString text = text_of(item);
  d.plot_expressions.push(take(item));
  d.plot_labels.push(text);
}

// The first argument's text serves twice, as a plot title and as the label of its curve; the
// arguments after it add a label only.
void elevation_first(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 1];
  d.plot->titles.push(text_of(item));
  pend_argument(d, item);
}

void elevation_next(PDEParserData& d, int base, int) { pend_argument(d, d.values[base + 2]); }

// The boundary path routines write the same path_name, so it is emptied here to keep an earlier
// name from lingering.
void elevation_close(PDEParserData& d, int, int) { d.path_name.resize(0); }

void elevation_path(PDEParserData& d, int base, int) {
  PlotBase& b = *d.plot_base;
  // A straight FROM and TO line excludes an ON region or surface; the test comes before any tree
  // is replaced. Trees from an earlier FROM clause are then freed, since the new ones overwrite
  // the only pointers held here.
  if (b.OnRegion.length > 0 || b.onsurface) Parse_Error(d.values[base + 1].location, from_and_on_text);
  Free_Tree(&b.fromtree);
  Free_Tree(&b.totree);
  b.fromtree = take(d.values[base + 2]);
  b.totree = take(d.values[base + 4]);
  b.fromto = 1;
  d.plot->titles.push(text_between(d, base + 1, base + 4));
}

// VS e after an elevation or contour: an array gives the abscissa (then the ordinate) array.
void versus_clause(PDEParserData& d, int base, int) {
  ParseValue& item = d.values[base + 2];
  const int value_class = Classifier::classify_value(*d.modifier, item.tree, 0);
  // A matrix is an error, while any other value that is not an array leaves the plot unchanged.
  // That return comes before take, so the expression stays with its item.
  if (value_class == Tree::Matrix) Parse_Error(item.location, unsupported_form_text);
  if (value_class != Tree::Array) return;
  // vs_count picks the target: the first array goes to xtree with axlabel, the second to ytree
  // with aylabel, and a third is refused.
  if (d.vs_count >= 2) Parse_Error(item.location, too_many_vs_text);
  d.plot->versus = 1;
  PlotBase& b = *d.plot_base;
  b.arraygrid = 1;
  Tree*& tree = d.vs_count == 0 ? b.xtree : b.ytree;
  Free_Tree(&tree);
  tree = take(item);
  (d.vs_count == 0 ? b.axlabel : b.aylabel) = text_of(item);
  ++d.vs_count;
}

// ---- Contours, surfaces, grids and vectors.

template <int Flag>
void contour_one(PDEParserData& d, int base, int) {
  // Flag 0 CONTOUR(e), 1 CONTOUR FIELDMAP(e), 2 FIELDMAP(e).
  ParseValue& argument = d.values[base + (Flag == 1 ? 3 : 2)];
  // The plot is listed at its argument, not at the keyword. The argument sits one item further
  // along for Flag 1 because of the extra word in that form.
  Plot* plot = begin_plot(d, kind_contour, argument.location);
  if (Flag == 1) plot->contour_fieldlines = 1;
  if (Flag == 2) plot->fieldlines_only = 1;
  d.start_2d_plot(d.values[base], argument);
}

void contour_two(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  begin_plot(d, kind_contour, e.location);
  const BString text = text_between(d, base + 2, base + 4);
  Tree* first = take(e);
  Tree* second = take(d.values[base + 4]);
  d.plot2d_spec(first, second, text, d.values[base].location);
}

void glcontour(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  // The class is checked before begin_plot, so a refused expression leaves no half-built plot in
  // the list.
  if (Classifier::classify_value(*d.modifier, e.tree, 0) != Tree::Scalar)
    Parse_Error(e.location, glcontour_text);
  begin_plot(d, kind_glcontour, d.values[base].location);
  d.new_plotbase(0, 0, d.values[base].location);
  const BString text = text_of(e);
  d.start_plotlist(take(e), text, text);
}

void surface(PDEParserData& d, int base, int) {
  ParseValue& argument = d.values[base + 2];
  begin_plot(d, kind_surface, argument.location);
  d.start_2d_plot(d.values[base], argument);
}

void glsurface(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  begin_plot(d, kind_glsurface, d.values[base].location);
  d.new_plotbase(0, 0, d.values[base].location);
  const BString text = text_of(e);
  d.start_plotlist(take(e), text, text);
}

void grid_one(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  Plot* plot = begin_plot(d, kind_grid1d, d.values[base].location);
  PlotBase* b = d.new_plotbase(d.problem->settings.NGRID, 0, d.values[base].location);
  // The plotted quantity is named by the node count text, while the text of the expression itself
  // labels the axis, because e is the abscissa here.
  const BString count_text(node_count_text);
  d.start_plotlist(take(e), count_text, count_text);
  b->axistag = 8;
  b->axlabel = text_of(e);
  b->gridplot = 1;
  plot->style.set_layout(curve_layout);
}

// The flags GRID(x, y) and GRID(x, y, z) share.
void grid_flags(PDEParserData& d) {
  // Needs both d.plot and d.plot_base, so it is called after new_plotbase. GRID(e) does not pass
  // through here and sets gridplot on its own.
  const SelectorSettings& s = d.problem->settings;
  d.plot_base->gridplot = 1;
  if (s.PAINTGRID) d.plot->painted = 1;
  if (s.PAINTREGIONS) {
    d.plot_base->byregion = 1;
    d.plot->paint_regions = 1;
  }
}

void grid_two(PDEParserData& d, int base, int) {
  begin_plot(d, kind_grid2, d.values[base].location);
  d.new_plotbase(d.problem->settings.NGRID, 0, d.values[base].location);
  const BString text = text_between(d, base + 2, base + 4);
  d.start_plotlist(take(d.values[base + 2]), text, text);
  // start_plotlist has already placed the first expression, so pushing the second keeps the
  // coordinates in the order they were written.
  d.plot->exprs.push(take(d.values[base + 4]));
  grid_flags(d);
}

template <bool GL>
void grid_three(PDEParserData& d, int base, int) {
  // GL wins over the dimension; otherwise dimension 2 gives kind_grid3_2d and every other
  // dimension gives kind_grid3_3d.
  const int kind = GL ? kind_glmesh : d.problem->dimension == 2 ? kind_grid3_2d : kind_grid3_3d;
  begin_plot(d, kind, d.values[base].location);
  d.new_plotbase(0, 0, d.values[base].location);
  const BString text = text_between(d, base + 2, base + 6);
  d.start_plotlist(take(d.values[base + 2]), text, text);
  d.plot->exprs.push(take(d.values[base + 4]));
  d.plot->exprs.push(take(d.values[base + 6]));
  grid_flags(d);
}

template <int Count>
void vector_plot(PDEParserData& d, int base, int count) {
  begin_plot(d, kind_vector, d.values[base].location);
  d.new_plotbase(d.problem->settings.VECTORGRID, 1, d.values[base].location);
  d.plot_base->vectors = 1;
  // Item base + 3 is the separator between two components, so the second one is at base + 4 and
  // the title text runs that far.
  const int last = Count == 2 ? base + 4 : base + 2;
  const BString text = text_between(d, base + 2, last);
  d.start_plotlist(take(d.values[base + 2]), text, text);
  if (Count == 2) {
    // The two components become one Vector node, placed from VECTOR to the parenthesis.
    TextLoc range = d.values[base].location;
    range.set_end(d.values[base + count].location);
    Tree* node = Tree::make(static_cast<int>(treeop::vector), range);
    // The first component moves from exprs[1] into the node, and the node then takes over that
    // slot. Each tree therefore keeps one owner and the plot ends up with a single expression.
    node->left = d.plot->exprs[1];
    node->right = take(d.values[base + 4]);
    node->extra = nullptr;
    node->nleaf = 2;
    d.plot->exprs[1] = node;
  }
}

// SUMMARY: in a modal problem the first unlisted SUMMARY is the modal summary; a second one
// is read into a plot the problem does not keep (freed with the next such plot or the parse).
template <int Kind, bool Titled>
void summary(PDEParserData& d, int base, int) {
  PDEData& p = *d.problem;
  const TextLoc& where = d.values[base].location;
  const BString title(Titled ? d.values[base + (Kind == kind_summary ? 2 : 3)].text.c_str()
                             : summary_text);
  // Only the kind_summary form can be modal, and only with MODES above 0; the kind_summary_listed
  // form is always listed.
  const bool modal = Kind == kind_summary && p.settings.MODES > 0;
  Plot* plot = begin_plot(d, Kind, where, !modal);
  if (modal) {
    // An unlisted plot skips list_plot, so its position is set by hand.
    plot->position = where;
    if (!p.modal_summary) {
      // modal_summary owns the plot, while report_record is a plain pointer to the same object and
      // must not be used to delete it.
      p.modal_summary.reset(plot);
      if (p.plot_list) p.plot_list->report_record = plot;
    }
    else
      d.unkept_plot = std::unique_ptr<Plot, void (*)(Plot*)>(plot, [](Plot* q) { delete q; });
  } else {
    d.new_plotbase(0, 0, where);
  }
  plot->titles.release();
  plot->titles.push(title);
}

void plot_end(PDEParserData& d, int, int) { d.end_plot_statement(); }

// ---- Reports.

void report_value(PDEParserData& d, int base, int) {
  // repstr gives the slot of the label, and the expression goes into report_exprs at that slot, so
  // label and value share an index. The flag is true where the label is the expression's own text
  // and false where the script supplied it.
  ParseValue& e = d.values[base + 1];
  const int slot = d.repstr(text_of(e), true);
  d.plot->report_exprs[slot].push(take(e));
}

void report_value_as(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 1];
  const int slot = d.repstr(d.values[base + 3].text, false);
  d.plot->report_exprs[slot].push(take(e));
}

// No expression is pushed, so this entry has a text and no value.
template <int Offset>
void report_text(PDEParserData& d, int base, int) {
  d.repstr(d.values[base + Offset].text, false);
}

void multi_report_start(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  const int slot = d.repstr(text_of(e), true);
  d.plot->report_exprs[slot].push(take(e));
  // The slot number travels in the head item, which is how multi_report_next and multi_report_as
  // find the same entry again.
  d.values[base].integer = slot;
}

void multi_report_next(PDEParserData& d, int base, int) {
  const int slot = d.values[base].integer;
  ParseValue& e = d.values[base + 2];
  BString& label = d.plot->report_names[slot];
  // The joined text is built in a separate string because the label is both source and target.
  // REPORT of a, then b, turns the label "a" into "a, b".
  const std::string text = std::string(label.c_str()) + ", " + text_of(e).c_str();
  label.assign_text(text.c_str());
  d.plot->report_exprs[slot].push(take(e));
}

// The AS text replaces the whole joined label; the expressions in the slot are untouched.
void multi_report_as(PDEParserData& d, int base, int) {
  d.plot->report_names[d.values[base].integer] = d.values[base + 3].text;
}

// ---- Histories.

template <char Letter>
void history_letter(PDEParserData& d, int base, int) { d.values[base].character = Letter; }

// Any one of the three is enough: a time-dependent problem, a positive stage count, or a positive
// STAGES setting.
void check_timed(PDEParserData& d, const TextLoc& where) {
  const PDEData& p = *d.problem;
  if (!p.time_dependent && p.stage_count <= 0 && p.settings.STAGES <= 0)
    Parse_Error(where, not_timed_text);
}

void history_start(PDEParserData& d, int base, int) {
  ParseValue& header = d.values[base];
  ParseValue& e = d.values[base + 2];
  check_timed(d, header.location);
  PDEData& p = *d.problem;
  // The cast relies on make_plot building a HistoryPlot for kind_history, and history() relies on
  // the same later.
  auto* plot = static_cast<HistoryPlot*>(Plot::make_plot(kind_history, &p));
  d.plot = plot;
  d.plot_base = nullptr;
  char letter = static_cast<char>(header.character);
  // X means the header named no abscissa: a time-dependent problem then uses T and a staged one S.
  // An explicit T or S is kept.
  if (letter == 'X') letter = p.time_dependent ? 'T' : 'S';
  plot->abscissa_kind = letter;
  d.list_plot(plot, header.location);
  plot->style.set_layout(curve_layout);
  plot->abscissa_label.assign_text(letter == 'T' ? "Time" : "Stage");
  d.new_plotbase(0, 0, header.location);
  const BString text = text_of(e);
  plot->titles.push(text);
  // This is only the default; a WINDOW clause with one value overwrites it later in the statement.
  plot->history_window = p.settings.HISTORY_WINDOW;
  d.list_plot_arg(take(e), text);
}

void history_next(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  check_timed(d, e.location);
  const BString text = text_of(e);
  d.list_plot_arg(take(e), text);
}

template <int Offset>
void at_point(PDEParserData& d, int base, int) { d.nextat(d.values[base + Offset]); }

HistoryPlot& history(PDEParserData& d) { return static_cast<HistoryPlot&>(*d.plot); }

// The two-value form fills its own pair of fields and leaves history_window at its present value.
void window_range(PDEParserData& d, int base, int) {
  history(d).history_from = value_of(d, d.values[base + 3]);
  history(d).history_to = value_of(d, d.values[base + 4]);
}

void window_width(PDEParserData& d, int base, int) {
  history(d).history_window = value_of(d, d.values[base + 2]);
}

void history_start_time(PDEParserData& d, int base, int) {
  history(d).history_start = value_of(d, d.values[base + 2]);
}

// A repeated VS replaces the earlier expression, which is freed first. The new text takes the
// place of the Time or Stage label, but abscissa_kind stays as it was.
void history_versus(PDEParserData& d, int base, int) {
  ParseValue& e = d.values[base + 2];
  HistoryPlot& h = history(d);
  Free_Tree(&h.versus_expr);
  h.abscissa_label = text_of(e);
  h.versus_expr = take(e);
  h.has_versus_expr = 1;
}

void history_end(PDEParserData& d, int, int) { d.end_history_statement(); }

// The codes must agree with the action numbers the parser uses. Template arguments carry what
// differs between forms sharing a routine, such as an item offset, so a change in a rule's item
// order must be matched here or in the routine.
constexpr std::pair<int, Routine> table[] = {
    {299, &plots_start},
    {300, &monitors_start},
    {301, &plot_end},
    {302, &history_end},
    {303, &report_value},
    {304, &report_value_as},
    {305, &report_text<1>},
    {306, &report_text<2>},
    {307, &multi_report_as},
    {308, &multi_report_start},
    {309, &multi_report_next},
    {310, &elevation_close},
    {311, &elevation_path},
    {312, &versus_clause},
    {313, &elevation_first},
    {314, &elevation_next},
    {315, &elevation_start},
    {316, &contour_one<0>},
    {317, &contour_two},
    {318, &contour_one<1>},
    {319, &contour_one<2>},
    {320, &glcontour},
    {321, &surface},
    {322, &glsurface},
    {323, &grid_one},
    {324, &grid_two},
    {325, &grid_three<false>},
    {326, &grid_three<true>},
    {327, &vector_plot<2>},
    {328, &vector_plot<1>},
    {329, &summary<kind_summary, false>},
    {330, &summary<kind_summary, true>},
    {331, &summary<kind_summary_listed, false>},
    {332, &summary<kind_summary_listed, true>},
    {382, &for_name},
    {383, &for_time},
    {384, &further_time},
    {385, &time_range},
    {386, &histories_start},
    {387, &window_range},
    {388, &window_width},
    {389, &history_start_time},
    {390, &history_versus},
    {391, &history_start},
    {392, &history_next},
    {393, &history_letter<'X'>},
    {394, &history_letter<'T'>},
    {395, &history_letter<'S'>},
    {396, &at_point<1>},
    {397, &at_point<2>},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const std::pair<int, Routine>> PDEPlotActions::routines() { return table; }
