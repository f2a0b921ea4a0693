// The eigenvalue page of an eigenvalue problem: one line per mode with its eigenvalue, or,
// when the script has a SUMMARY, that summary's REPORT values mode by mode (the reports that
// do not depend on the mode written once above the mode lines).
#include <algorithm>
#include <cstdio>
#include <memory>

#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "draw/FDrawing.h"
#include "eval/CellElement.h"
#include "eval/Fit.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/DoPlot.h"
#include "plot/Plot.h"
#include "plot/SummaryPlot.h"
#include "problem/Evaluator.h"
#include "problem/FitList.h"
#include "problem/PDEData.h"

namespace DoPlot {

namespace {

// An evaluator of the calling thread bound to the mesh and the current solution at time 0.
class PageEvaluator {
public:
  explicit PageEvaluator(PDEData& problem) : eval(Evaluator::get_evaluator(-1)) {
    if (problem.mesh) eval->set_mesh(*problem.mesh);
    eval->set_solution(problem.current_solution, 0);
  }
  ~PageEvaluator() { Evaluator::release_evaluator(eval); }
  PageEvaluator(const PageEvaluator&) = delete;
  PageEvaluator& operator=(const PageEvaluator&) = delete;
  Evaluator* eval;
};

// The summary's text file, closed however the page ends.
class SummaryFile {
public:
  explicit SummaryFile(Plot* summary) : summary_(summary) {}
  ~SummaryFile() {
    if (file) summary_->close_text_file();
  }
  SummaryFile(const SummaryFile&) = delete;
  SummaryFile& operator=(const SummaryFile&) = delete;
  FILE* file = nullptr;

private:
  Plot* summary_;
};

bool has_op(const Tree* tree, int op) {
  if (!tree) return false;
  if (tree->op == op) return true;
  for (int k = 1; k <= tree->nleaf && k <= 3; ++k)
    if (has_op(const_cast<Tree*>(tree)->child(k), op)) return true;
  return false;
}

// A report depends on the mode when a tree of it reads a variable, the eigenvalue (or its
// parts) or the mode number.
bool per_mode(const treeVECTOR& values) {
  for (int k = 1; k <= values.length; ++k)
    for (int op : {treeop::varble, treeop::Lambda, treeop::Rlambda, treeop::Ilambda, treeop::mode})
      if (has_op(values[k], op)) return true;
  return false;
}

bool is_text(const Tree* tree) { return tree && tree->op == treeop::treestring; }

// The report's label and values: "=" before the first value, "," before the others; text
// nodes as their text, without "=".
void append_report(PDEData& problem, Plot& summary, int r, Evaluator& eval, BString& line) {
  line.append(summary.report_names[r]);
  if (r > summary.report_values.length) return;
  const treeVECTOR& values = summary.report_values[r];
  for (int k = 1; k <= values.length; ++k) {
    const Tree* tree = values[k];
    if (is_text(tree)) {
      if (tree->refname) line.append(*tree->refname);
      continue;
    }
    line.append_text(k == 1 ? "=" : ",");
    if (eval.cell) eval.cell->cell = 0;  // a global value: no current cell
    BString number;
    problem.format_value(number, tree, eval);
    line.append(number);
  }
}

void invalidate_mode_fits(PDEData& problem) {
  if (problem.fits)
    for (int k = 1; k <= problem.fits->count(); ++k)
      if (FitItem* item = problem.fits->item(k); item && item->level >= 3) item->valid = 0;
}

}  // namespace

void eig_list(PDEData& problem, uint8_t record) {
  TraceGuard trace(find_thread_record(-1), "DoPlot::eig_list");
  PageEvaluator page_eval(problem);
  Evaluator& eval = *page_eval.eval;
  Plot* summary = problem.modal_summary.get();
  if (!summary && !problem.eigen_canvas) problem.eigen_canvas.reset(new SummaryPlot(kind_summary, &problem));
  Plot& page = summary ? *summary : *problem.eigen_canvas;
  SummaryFile out(summary);
  if (summary && summary->export_) {
    out.file = summary->get_print_file(summary->sequence);
    if (out.file) summary->print_header(out.file, 0);
  }
  const int found = static_cast<int>(problem.eigen_real.size()) - 1;
  const int modes = std::max(0, std::min(problem.settings.MODES, found));
  const bool complex_values = problem.complex_eigenvalues && problem.eigen_imag.size() == problem.eigen_real.size();

  // The data list: one unit is one text line of the page's font.
  Drawing& d = page.drawing;
  d.select_list(list_data);
  d.unclip();
  d.pen_color(page.style.text_colour);
  d.text_color(page.style.text_colour, 0);
  int L = static_cast<int>(page.style.title_size);
  if (summary && summary->font > 0) L = summary->font;
  d.text_font(L, page.style.font_style, 0);
  d.text_align(0, 0);
  d.set_window_xy(false, 0, 0, L, L);

  double top = L - 3;
  bool mode_items = !summary;
  std::vector<bool> mode_report;
  if (summary) {
    d.text_xy(summary->titles.length() >= 1 ? summary->titles[1].c_str() : "", 1, L - 2);
    // A text REPORT loses its label; the others are per mode or written once here.
    const int n = summary->report_names.length();
    mode_report.assign(n + 1, false);
    double y = L - 4;
    bool once = false;
    for (int r = 1; r <= n; ++r) {
      const treeVECTOR* values = r <= summary->report_values.length ? &summary->report_values[r] : nullptr;
      if (values && values->length >= 1 && is_text((*values)[1])) summary->report_names[r].release();
      mode_report[r] = values && per_mode(*values);
      if (mode_report[r]) {
        mode_items = true;
        continue;
      }
      BString line;
      append_report(problem, *summary, r, eval, line);
      d.text_xy(line.c_str(), 1, y);
      if (out.file) std::fprintf(out.file, " %s\n", line.c_str());
      y -= 1;
      once = true;
    }
    top = once ? y - 1 : L - 4;
  } else {
    d.text_xy("Eigenvalues:", 1, L - 2);
  }

  double x = 1, y = top;
  for (int k = 1; k <= modes; ++k) {
    BString line;
    if (mode_items) {
      char head[32];
      std::snprintf(head, sizeof head, "Mode %3d: ", k);
      line.assign_text(head);
    }
    if (summary) {
      problem.current_mode = k;
      if (problem.eigu && k <= problem.eigu->count) eval.set_solution(&(*problem.eigu)[k], 0);
      invalidate_mode_fits(problem);
      if (summary->fits.length > 0) {
        std::vector<int> items(summary->fits.begin(), summary->fits.end());
        Fit::validate_fits(problem, items, eval, false);
      }
      for (int r = 1; r < static_cast<int>(mode_report.size()); ++r)
        if (mode_report[r]) {
          append_report(problem, *summary, r, eval, line);
          line.append_text("  ");
        }
      if (out.file) std::fprintf(out.file, " %s\n", line.c_str());
    } else {
      BString number;
      const double re = problem.eigen_real[k], im = complex_values ? problem.eigen_imag[k] : 0;
      if (complex_values) {
        line.append_text("(");
        format_significant(number, problem.DIGITS, false, true, re);
        line.append(number);
        line.append_text(",");
        format_significant(number, problem.DIGITS, false, true, im);
        line.append(number);
        line.append_text(")");
      } else {
        format_significant(number, problem.DIGITS, false, true, re);
        line.append(number);
      }
    }
    d.text_xy(line.c_str(), x, y);
    y -= 1;
    if (y < 1) {
      y = top;
      x += L / 2.0;
    }
  }
  page.plot_labels(0, nullptr, &eval);
  FDrawing::swap_redraw(page.drawing);
  if (record && summary) {
    // The summary keeps its own file names (list number 00); one frame per recorded page.
    ++summary->sequence;
    summary->check_bmp();
  }
  if (record) {
    char text[64];
    std::snprintf(text, sizeof text, "DUMP PLOT %d %s\n", 1, "Eigenvalues:");
    if (problem.job_log) {
      problem.job_log(text);
    } else if (ThreadRecord* r = find_thread_record(-1); r && r->log_file) {
      std::fputs(text, r->log_file);
    }
  }
}

Plot* eig_page(PDEData& problem) {
  return problem.modal_summary ? problem.modal_summary.get() : problem.eigen_canvas.get();
}

}  // namespace DoPlot
