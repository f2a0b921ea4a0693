// The text of a 3D view's viewpoint shown in the legend, in the form of the script's
// VIEWPOINT clause so that the view shown can be typed back.
#include <cmath>
#include <cstdio>

#include "plot/Plot.h"

namespace {

// A number with 4 significant digits, without trailing zeros.
void append_number(BString& text, double x) {
  char number[32];
  std::snprintf(number, sizeof number, "%.4g", x);
  text.append_text(number);
}

}  // namespace

void Plot::view_string(BString& text, const Viewpoint& view) {
  text.assign_text("viewpoint(");
  append_number(text, view.eye_x);
  text.append_text(",");
  append_number(text, view.eye_y);
  text.append_text(",");
  append_number(text, (M_PI / 2 - view.theta) * 180 / M_PI);
  text.append_text(")");
}
