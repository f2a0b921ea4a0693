// The HISTORIES block of a transfer file: the history times and, per history plot, its window,
// abscissa, point and value names and gathered series, so a later run can show them again.
// Every series carries its own length: a stage history has one value per stage, not one per
// history time, and a steady staged run has stage values but no history times at all.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/BString.h"
#include "plot/DataExport.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"

namespace {

constexpr int per_row = 10;  // numbers per line of a series

// Numbers in the 12-digit form (sign column first), `per_row` to a line; nothing for none.
template <class Get>
void put_series(FILE* f, int count, Get value) {
  BString text;
  for (int i = 1; i <= count; ++i) {
    format_significant(text, 12, false, false, value(i));
    std::fputc(' ', f);
    std::fputs(text.c_str(), f);
    if (i % per_row == 0 || i == count) std::fputc('\n', f);
  }
}

// A series with its length first.
void put_counted(FILE* f, const DVector* series) {
  const int count = series ? series->length : 0;
  std::fprintf(f, " %d\n", count);
  put_series(f, count, [&](int i) { return (*series)[i]; });
}

// A text as one string token: in single quotes, or double quotes when it holds a single
// quote; a text holding both loses its double quotes, so the token still ends where it should.
void put_quoted(FILE* f, const char* text) {
  std::string s = text ? text : "";
  char quote = '\'';
  if (s.find('\'') != std::string::npos) {
    quote = '"';
    std::erase(s, '"');
  }
  std::fprintf(f, "%c%s%c\n", quote, s.c_str(), quote);
}

// The history plots of the problem's history list, in list order.
template <class Each>
void each_history(const PDEData& problem, Each each) {
  if (!problem.plot_list) return;
  const PlotList& list = *problem.plot_list;
  for (int i = 1; i <= problem.histories.length; ++i) {
    const int index = problem.histories[i];
    if (index < 1 || index > list.count) continue;
    if (const auto* h = dynamic_cast<const HistoryPlot*>(list[index])) each(*h);
  }
}

bool has_values(const HistoryPlot& h) {
  if (h.abscissa_values.length > 0) return true;
  for (int g = 1; g <= h.history_values.length; ++g)
    for (int i = 1; i <= h.history_values[g].length; ++i)
      if (h.history_values[g][i].length > 0) return true;
  return false;
}

}  // namespace

void DataExport::transfer_histories(const PDEData& problem, FILE* f) {
  int count = 0;
  bool gathered = !problem.history_times.empty();
  each_history(problem, [&](const HistoryPlot& h) {
    ++count;
    gathered = gathered || has_values(h);
  });
  // Nothing was gathered yet (a mesh dump before the run, a run without history steps).
  if (count == 0 || !gathered) return;
  const int ntimes = static_cast<int>(problem.history_times.size());
  std::fprintf(f, " %d HISTORIES %d\n", count, ntimes);
  put_series(f, ntimes, [&](int i) { return problem.history_times[static_cast<size_t>(i - 1)]; });
  each_history(problem, [&](const HistoryPlot& h) { write_history(h, f); });
}

void DataExport::write_history(const HistoryPlot& h, FILE* f) {
  const int nexprs = h.exprs.length, npoints = h.at_points.length;
  const int nabscissas = h.has_versus_expr ? h.abscissa_values.length : 0;
  std::fprintf(f, " %d HISTORY %d %g %g %g %g %d %d\n", nexprs, npoints, h.history_start, h.history_window,
               h.history_from, h.history_to, static_cast<int>(h.sequence), nabscissas);
  if (h.has_versus_expr) {
    put_quoted(f, h.abscissa_label.c_str());
    put_series(f, nabscissas, [&](int i) { return h.abscissa_values[i]; });
  }
  for (int j = 1; j <= npoints; ++j) put_quoted(f, j <= h.at_names.length() ? h.at_names[j].c_str() : "");
  const int series = npoints > 0 ? npoints : 1;
  for (int g = 1; g <= nexprs; ++g) {
    put_quoted(f, g <= h.expr_names.length() ? h.expr_names[g].c_str() : "");
    const DVector2* group = g <= h.history_values.length ? &h.history_values[g] : nullptr;
    for (int i = 1; i <= series; ++i) put_counted(f, group && i <= group->length ? &(*group)[i] : nullptr);
  }
}
