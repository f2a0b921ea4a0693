// Test and benchmark helper for the plot kinds drawn over a 2D plot domain: the square of a
// ContourFrame with a plot of kind P on its plot base, plotting one expression, and the
// operations of a drawing's shown lists.
#pragma once

#include <memory>
#include <vector>

#include "draw/PageList.h"
#include "support/ContourFrame.h"

template <class P>
struct KindFrame {
  ContourFrame frame;
  std::unique_ptr<P> plot;

  // The square [x0, x0 + size]^2 in n x n squares; `expression` is owned by the plot.
  KindFrame(int n, int kind, Tree* expression, double x0 = 0, double y0 = 0, double size = 1)
      : frame(n, x0, y0, size), plot(std::make_unique<P>(kind, frame.slot.get())) {
    plot->plotbase = frame.base;
    plot->exprs.push(expression);
  }
  ~KindFrame() { plot.reset(); }
  void draw() { plot->do_plot(1, &frame.ev, &frame.ev); }
};

// The operations of the picture a list shows (after the frame was handed over).
inline std::vector<DrawOpWords> shown_list_ops(const DrawList& list) { return decode_ops(display_words(list)); }
