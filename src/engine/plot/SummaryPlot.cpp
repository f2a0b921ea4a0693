// Summary plots (kinds 11 and 12): a page of text instead of a graph, the title and one line
// per REPORT item with its values, in one or two columns so that the lines fit, and with
// EXPORT the same lines in a text file.
#include "plot/SummaryPlot.h"

#include <algorithm>
#include <cstdio>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "eval/CellElement.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

SummaryPlot::SummaryPlot(int kind, PDEData* problem) {
  TRACE_ROUTINE("SummaryPlot::SummaryPlot");
  Plot_init(kind, problem);
}

SummaryPlot::~SummaryPlot() = default;

void SummaryPlot::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "SummaryPlot::do_plot");
  plot_setup(new_frame, eval, eval2);
  summary_plot(eval);
  plot_labels(0, nullptr, eval);
  FDrawing::swap_redraw(drawing);
  if (new_frame) check_bmp();
  const ThreadRecord* r = find_thread_record(-1);
  problem->test_interrupt(r ? r->index : 0);
}

void Plot::summary_plot(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "Plot::summary_plot");
  // 1. The export; a file that cannot be opened switches this plot's export off.
  FILE* file = nullptr;
  if (export_) {
    file = get_print_file(sequence);
    if (file)
      print_header(file, 0);
    else
      export_ = 0;
  }
  // 2.
  drawing.select_list(list_data);
  drawing.unclip();
  drawing.pen_color(style.text_colour);
  drawing.text_color(style.text_colour, 0);
  // 3. The page size: two columns when the lines are too many for one and short enough.
  const char* title = titles.length() >= 1 ? titles[1].c_str() : "";
  const bool has_title = title[0] != 0;
  int L = static_cast<int>(style.title_size);
  const int R = has_title ? 5 : 3;
  const int N = report_names.length();
  if (N > static_cast<int>(static_cast<float>(L) - static_cast<float>(R))) {
    int longest = 0;
    for (int r = 1; r <= N; ++r) longest = std::max(longest, report_names[r].length());
    const int W = 3 * longest;
    const int rows = 4 * std::max(N / 2, L) >= W ? N / 2 : N;
    L = std::max(L, rows + R);
  }
  // 4.
  drawing.text_font(L, style.font_style, 0);
  drawing.text_align(0, 0);
  drawing.set_window_xy(false, 0, 0, L, L);
  // 5. The title.
  double y = L - 2;
  if (has_title) {
    drawing.text_xy(title, 1, y);
    if (file) std::fprintf(file, " %s\n", title);
    y -= 2;
  }
  const double top = y;
  // 6. The report lines, a new column at x + L/2 when one runs below 0.
  double x = 1, yl = top;
  for (int r = 1; r <= N; ++r) {
    BString text = report_names[r];
    const int items = r <= report_values.length ? report_values[r].length : 0;
    for (int k = 1; k <= items; ++k) {
      text.append_text(k == 1 ? "= " : ", ");
      if (eval) {
        eval->cell->cell = 0;  // a global value: no current cell
        BString value;
        problem->format_value(value, report_values[r][k], *eval);
        text.append_text(value.c_str());
      }
    }
    drawing.text_xy(text.c_str(), x, yl);
    if (file) std::fprintf(file, " %s\n", text.c_str());
    yl -= 1;
    if (yl < 0) {
      x += L / 2.0;
      yl = top;
    }
  }
  // 7.
  if (file) close_text_file();
}
