// The texts of a plot page's footer: the mode and its eigenvalue, the stage, and the labels
// of the plot integrals. The drawing of the header and footer lists uses them.
#include <cmath>
#include <cstdio>
#include <string>

#include "draw/Drawing.h"
#include "draw/FDrawing.h"
#include "draw/Palette.h"
#include "eval/CellElement.h"
#include "plot/Plot.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"

namespace {
// x with the given significant digits, trailing zeros and the sign column dropped.
void append_number(BString& text, int digits, double x) {
  BString number;
  format_significant(number, digits, true, false, x);
  number.trim();
  text.append(number);
}

void append_int(BString& text, int i) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", i);
  text.append_text(buffer);
}
}  // namespace

// The status replaces whatever text held, then the mode and stage parts are appended. Mode 0
// leaves the eigenvalue out, and without a problem record numbers get 8 digits and no stage is
// shown.
void Plot::footer_text(BString& text, const char* status) const {
  text.assign_text(status);
  int digits = problem ? problem->DIGITS : 8;
  if (mode != 0) {
    text.append_text(" Mode ");
    append_int(text, mode);
    double re = 0, im = 0;
    // The mode number itself is the index, so a mode equal to the array's size is already out of
    // range. Such a mode is still named, with an eigenvalue of 0.
    if (problem && mode < problem->eigen_real.size()) re = problem->eigen_real[mode];
    if (problem && mode < problem->eigen_imag.size()) im = problem->eigen_imag[mode];
    // The imaginary part counts only when it exceeds 1e-9 of the real part, so rounding noise
    // doesn't turn a real eigenvalue into a pair. With re = 1000 the limit is 1e-6: im = 1e-7
    // prints one number, im = 1e-5 prints both. With re = 0, a nonzero im is enough for the pair.
    if (std::fabs(im) > 1e-9 * std::fabs(re)) {
      text.append_text(" Lambda=(");
      append_number(text, digits, re);
      text.append_text(",");
      append_number(text, digits, im);
      text.append_text(")  ");
    } else {
      text.append_text(" Lambda=");
      append_number(text, digits, re);
      text.append_text("  ");
    }
  }
  if (problem && problem->stage_count > 0) {
    text.append_text(" Stage ");
    append_int(text, problem->stage);
    text.append_text("  ");
  }
}

// In axisymmetric problems integral_surface picks the word and on_surface is not looked at;
// otherwise only on_surface counts. Kinds without a word of their own get an empty string, never
// null, so the result can be appended unchecked.
const char* Plot::integral_prefix(bool axisymmetric) const {
  if (axisymmetric) {
    if (kind == kind_elevation) return integral_surface ? "Surf_" : "Line_";
    if (kind == kind_contour || kind == kind_surface) return integral_surface ? "Vol_" : "Area_";
    return "";
  }
  if (on_surface) return kind == kind_elevation ? "Line_" : "Surf_";
  return "";
}

// Appends to text without clearing it, so that plot_labels can build one line from several
// integrals. Only a count above 1 brings the character that tells them apart.
void Plot::integral_label(BString& text, const char* prefix, int i, int count) {
  text.append_text(prefix);
  if (count == 1) {
    text.append_text("Integral= ");
    return;
  }
  char label[16];
  std::snprintf(label, sizeof label, "Integral(%c)= ", static_cast<char>(label_char_alnum(i)));
  text.append_text(label);
}

// Fills the header list, then the footer list, and leaves the footer list selected. Both work
// without a problem record, with blank header texts.
void Plot::plot_labels(uint8_t with_reports, const char* status, Evaluator* eval) {
  PlotStyle& st = style;
  // Header: the title on the left, the script and start time and the banner on the right.
  drawing.select_list(list_header);
  // The window is two units high with y growing upwards, so the right-hand texts at 1 and 0 form
  // two rows and the title at 0.3 sits between them.
  drawing.set_window_xy(false, 0, 0, 1, 2);
  drawing.text_font_size(static_cast<int>(st.header_size), 0);
  drawing.text_color(st.text_colour, 0);
  drawing.text_align(0, 0);
  drawing.text_xy(problem ? problem->title.c_str() : "", 0, 0.3);
  drawing.text_align(1, 0);
  drawing.text_xy(problem ? problem->header.c_str() : "", 1, 1);
  drawing.text_xy(problem ? problem->banner.c_str() : "", 1, 0);

  // Footer: status line, mode and stage; then the reports and the integrals below it.
  drawing.select_list(list_footer);
  drawing.set_window_xy(false, 0, 0, 1, 3);
  drawing.text_font_size(static_cast<int>(st.footer_size), 0);
  drawing.text_align(0, 0);
  BString text;
  footer_text(text, status);
  drawing.text_xy(text.c_str(), 0, 2);
  // The integrals take the row at 1 when no reports are drawn; a report line takes that row and
  // moves them down to 0.
  double integral_height = 1;
  text.assign_text("   ");
  if (with_reports && report_names.length() > 0) {
    const int digits = problem ? problem->DIGITS : 8;
    for (int i = 1; i <= report_names.length(); ++i) {
      text.append(report_names[i]);
      // A report name without a matching value vector is shown alone, with no equals sign.
      if (i <= report_values.length) {
        const treeVECTOR& items = report_values[i];
        for (int k = 1; k <= items.length; ++k) {
          text.append_text(k == 1 ? "= " : ", ");
          BString number;
          if (problem && eval) {
            // A global value: evaluated with no current cell (the cell is put back after).
            const int cell = eval->cell ? eval->cell->cell : 0;
            if (eval->cell) eval->cell->cell = 0;
            try {
              // Formatting may throw, so the cell is restored on both ways out; otherwise the
              // caller's evaluator would stay at cell 0.
              problem->format_value(number, items[k], *eval);
            } catch (...) {
              if (eval->cell) eval->cell->cell = cell;
              throw;
            }
            if (eval->cell) eval->cell->cell = cell;
          } else {
            format_significant(number, digits, false, false, 0.0);
          }
          text.append(number);
        }
      }
      text.append_text("  ");
    }
    drawing.text_xy(text.c_str(), 0, 1);
    integral_height = 0;
  }
  text.assign_text("   ");
  if (integrate) {
    const char* prefix = integral_prefix(problem && problem->axisymmetric);
    for (int i = 1; i <= integrals.length; ++i) {
      integral_label(text, prefix, i, integrals.length);
      BString number;
      // Integrals are shown with 8 digits whatever the problem's DIGITS, unlike the reports and
      // eigenvalues.
      format_significant(number, 8, true, false, integrals[i]);
      number.trim();
      text.append(number);
      text.append_text("  ");
    }
    drawing.text_xy(text.c_str(), 0, integral_height);
  }
}

// Draws into whichever list is selected at the call, so the caller chooses the list first, as
// empty_plot does.
void Plot::substitute_page(const char* message) {
  drawing.set_window_xy(false, 0, 0, 1, 1);
  drawing.text_align(0.5f, 0.5f);
  drawing.text_font_size(20, 0);
  drawing.text_color(process_palette().red, 0);
  drawing.text_xy(message, 0.5, 0.5);
}

void Plot::empty_plot() {
  drawing.select_list(list_data);
  substitute_page(empty_plot_text);
}

void Plot::empty_frame(uint8_t new_frame) {
  empty_plot();
  FDrawing::swap_redraw(drawing);
  if (new_frame) check_bmp();
}

void Plot::plot_crash() {
  // The drawing that follows in this job is traced.
  if (problem) {
    problem->dbflag_names.push_text("DRAWING");
    problem->dbflag_values.push(0, 2);
  }
  substitute_page(arithmetic_error_text);
}
