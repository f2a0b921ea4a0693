// The per-thread table of factored local fits: a linear search over a handful of keys. The
// table keeps its numbers in plain arrays outside the job's vector accounting, so the memory
// the job reports is what it was without it.
#include "mesh/LocalFitCache.h"

#include <vector>

#include "dense/DMatrix.h"
#include "eval/CellElement.h"
#include "vector/DVector2.h"
#include "vector/LVector.h"

namespace {

// More keys than a refinement meets; a full table starts again.
constexpr size_t table_limit = 256;

struct Fit {
  int kind = 0, ncof = 0;
  std::vector<int> fitted;
  double orientation[7] = {};
  std::vector<double> rows;     // m x ncof basis rows at the fitted functions' nodes
  std::vector<double> factors;  // m x m factored fit among the fitted functions
  std::vector<int> pivots;
};

std::vector<Fit>& table() {
  thread_local std::vector<Fit> fits;
  return fits;
}

bool matches(const Fit& f, int kind, int ncof, const LVector& fitted, const double* orientation) {
  if (f.kind != kind || f.ncof != ncof || static_cast<int>(f.fitted.size()) != fitted.length) return false;
  for (int k = 1; k <= fitted.length; ++k)
    if (f.fitted[static_cast<size_t>(k - 1)] != fitted[k]) return false;
  for (int i = 0; i < 7; ++i)
    if (!(f.orientation[i] == orientation[i])) return false;
  return true;
}

// The split hooks fit the cells of one split one after another with different sets, so the
// search starts after the entry found last: the next cell's entry mostly follows it.
const Fit* find(int kind, const CellElement& e, const LVector& fitted) {
  thread_local size_t last = 0;
  const std::vector<Fit>& fits = table();
  const size_t n = fits.size();
  for (size_t step = 1; step <= n; ++step) {
    const size_t i = (last + step) % n;
    if (matches(fits[i], kind, e.ncof, fitted, e.orientation)) {
      last = i;
      return &fits[i];
    }
  }
  return nullptr;
}

// The element's fit work space after its own fit, as a table entry.
void remember(int kind, const CellElement& e, const LVector& fitted) {
  const int m = fitted.length, n = e.ncof;
  Fit f;
  f.kind = kind;
  f.ncof = n;
  for (int k = 1; k <= m; ++k) f.fitted.push_back(fitted[k]);
  for (int i = 0; i < 7; ++i) f.orientation[i] = e.orientation[i];
  for (int k = 1; k <= m; ++k)
    for (int i = 1; i <= n; ++i) f.rows.push_back(e.basis_rows[k][i]);
  for (int k = 1; k <= m; ++k)
    for (int l = 1; l <= m; ++l) f.factors.push_back(e.fit_matrix(k, l));
  for (int k = 1; k <= m; ++k) f.pivots.push_back(e.pivots[k]);
  std::vector<Fit>& fits = table();
  if (fits.size() >= table_limit) fits.clear();
  fits.push_back(std::move(f));
}

// Puts the entry back into the element's work space with the sizes its own fit gives it.
void restore(const Fit& f, CellElement& e, int m) {
  const int n = f.ncof;
  e.basis_rows.resize_all(m, n);
  if (e.fit_matrix.I != m || e.fit_matrix.J != m) e.fit_matrix.Resize(m, m, 0);
  if (e.pivots.length != m) e.pivots.resize(m, m);
  if (e.solution.length != m) e.solution.resize(m, m);
  if (e.rhs.length != m) e.rhs.resize(m, 0);
  size_t r = 0, q = 0;
  for (int k = 1; k <= m; ++k)
    for (int i = 1; i <= n; ++i) e.basis_rows[k][i] = f.rows[r++];
  for (int k = 1; k <= m; ++k)
    for (int l = 1; l <= m; ++l) e.fit_matrix(k, l) = f.factors[q++];
  for (int k = 1; k <= m; ++k) e.pivots[k] = f.pivots[static_cast<size_t>(k - 1)];
}

// The element's solve of one slice: the listed coefficients from the nodal values, the others
// kept; the fitted entries are 0 on entry.
void solve(CellElement& e, DVector& slice, const DVector& values, const LVector& fitted) {
  const int m = fitted.length;
  for (int k = 1; k <= m; ++k) {
    double known = 0;
    for (int i = 1; i <= e.ncof && i <= slice.length; ++i) known += e.basis_rows[k][i] * slice[i];
    e.rhs[k] = (fitted[k] >= 1 && fitted[k] <= values.length ? values[fitted[k]] : 0) - known;
  }
  e.fit_matrix.LUSolve(e.solution, e.rhs, e.pivots);
  for (int l = 1; l <= m; ++l)
    if (fitted[l] >= 1 && fitted[l] <= slice.length) slice[fitted[l]] = e.solution[l];
}

}  // namespace

namespace local_fit_cache {

void fit_slices(CellElement& e, const DVector2& values, const LVector& fitted) {
  if (fitted.length == 0) return;
  const int kind = e.sbasis->id;
  const Fit* f = find(kind, e, fitted);
  if (!f) {
    e.fit_slices(values, fitted);
    remember(kind, e, fitted);
    return;
  }
  e.cslices.resize_like(values);
  for (int k = 1; k <= e.cslices.length; ++k) {
    DVector& slice = e.cslices[k];
    for (int j = 1; j <= fitted.length; ++j)
      if (fitted[j] >= 1 && fitted[j] <= slice.length) slice[fitted[j]] = 0;
  }
  restore(*f, e, fitted.length);
  for (int k = 1; k <= values.length; ++k) solve(e, e.cslices[k], values[k], fitted);
}

int size() { return static_cast<int>(table().size()); }

void clear() { table().clear(); }

}  // namespace local_fit_cache
