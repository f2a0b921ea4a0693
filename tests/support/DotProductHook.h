// Test helper: a product hook that writes y = A x and sums x . y by chunk (into part, by the
// chunk's worker slot) and, when first_row and last_row are given, notes each chunk's rows.
#pragma once

struct DotProduct {
  const double* x;
  double* y;
  long double* part;
  int* first_row = nullptr;
  int* last_row = nullptr;

  struct Range {
    const DotProduct* h;
    int worker;
    long double s = 0;
    double x(int j) const { return h->x[j]; }
    void row(int i, long double sum) {
      const double yi = static_cast<double>(sum);
      h->y[i] = yi;
      s += static_cast<long double>(h->x[i]) * yi;
    }
    void done() { h->part[worker] = s; }
  };
  Range range(int first, int last, int worker) const {
    if (first_row) first_row[worker] = first;
    if (last_row) last_row[worker] = last;
    return Range{this, worker};
  }
};
