// Row and column scaling of the master matrix before a solve: factors from the variable ranges
// and equation scales by the SCALING digits, or by Liu's equilibration of the interior block;
// and their application to the matrix, the right side and the solution.
#include <cmath>
#include <cstdlib>

#include "base/GlobalData.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "solve/MasterMatrix.h"

namespace {

// Liu's equilibration ends when no factor of a pass differs from 1 by more than this, or
// after the last pass.
constexpr double balance_tolerance = 0.001;
constexpr int last_pass = 100;
// The factor that stands in for the reciprocal of a zero scale.
constexpr double zero_factor_inverse = 1e300;

// The factor of one scaling digit for range u and equation scale e; -1 for a digit above 4.
// A zero equation scale gives 1 for the digits that divide by it.
double digit_factor(int digit, double u, double e) {
  switch (digit) {
    case 0:
      return 1.0;
    case 1:
      return std::sqrt(u);
    case 2:
      return u;
    case 3:
      return e == 0 ? 1.0 : std::sqrt(u / std::fabs(e));
    case 4:
      return e == 0 ? 1.0 : u / std::fabs(e);
    default:
      return -1.0;
  }
}

// 1 / sqrt(m), 1 for an empty (all-zero) row or column.
double balance_factor(double m) { return m > 0 ? 1.0 / std::sqrt(m) : 1.0; }

}  // namespace

void MasterMatrix::scale_factors(const DVector& Urange, const DVector& Vrange, const DVector& E,
                                 int s) {
  TRACE_ROUTINE("MasterMatrix::scale_factors");
  range_u.copy(Urange);
  range_v.copy(Vrange);
  scale_e.copy(E);
  scaled = s != 0;
  ls.resize(nT, -1);
  rs.resize(nT, -1);
  const int n = Urange.length;
  if (E.length < n) length_error(E.length, n, "MasterMatrix::scale_factors");
  const int magnitude = std::abs(s);
  const int right_digit = magnitude % 10;
  const int left_digit = magnitude / 10;
  DVector lsI(n), rsI(n);
  for (int i = 1; i <= n; ++i) {
    rsI[i] = digit_factor(right_digit, Urange[i], E[i]);
    if (rsI[i] < 0) trap("Illegal right scaling selector");
    lsI[i] = digit_factor(left_digit, Urange[i], E[i]);
    if (lsI[i] < 0) trap("Illegal left scaling selector");
    if (E[i] < 0) lsI[i] = -lsI[i];
  }
  auto factor_of = [&](const DVector& f, int row) {
    const int v = row_variable[row];
    if (v < 1 || v > n) index_error(v, n, "MasterMatrix::scale_factors", "ranges");
    return f[v];
  };
  if (s < 0) {
    LiuEquilibration();
  } else {
    for (int j = 1; j <= nI; ++j) {
      ls[j] = factor_of(lsI, j);
      rs[j] = factor_of(rsI, j);
    }
  }
  for (int j = nI + 1; j <= nM; ++j) {
    ls[j] = rs[j] = factor_of(rsI, j);
    if (Tmx.get_element(j, j) < 0) ls[j] = -ls[j];
  }
  for (int j = nM + 1; j <= offset_K; ++j) {
    double f = 1.0;
    if (scaled) {
      const double q = std::sqrt(std::sqrt(Tmx.row_norm2(j)));
      if (q != 0) f = std::pow(10.0, -std::trunc(std::log10(q)));
    }
    ls[j] = rs[j] = f;
  }
  for (int j = offset_K + 1; j <= nT; ++j) {
    rs[j] = 1.0;
    ls[j] = -1.0;
  }
}

int MasterMatrix::LiuEquilibration() {
  TRACE_ROUTINE("MasterMatrix::LiuEquilibration");
  const uint32_t start = GlobalData::clock_ms();
  if (!Tmx.cross_valid()) Tmx.cross_index();
  ls.resize(std::max(ls.length, nI), -1);
  rs.resize(std::max(rs.length, nI), -1);
  for (int j = 1; j <= nI; ++j) ls[j] = rs[j] = 1.0;
  int pass = 0;
  double Dmx = 0;
  do {
    ++pass;
    Dmx = 0;
    for (int j = 1; j <= nI; ++j) {
      const double e = balance_factor(Tmx.row_max_abs(j, 0, 1, nI));
      const double f = balance_factor(Tmx.col_max_abs(j, 0, 1, nI));
      ls[j] *= e;
      rs[j] *= f;
      Tmx.scale_row_range(j, 1, nI, e);
      Tmx.scale_column_range(j, 1, nI, f);
      Dmx = std::max({Dmx, std::fabs(1 - f), std::fabs(1 - e)});
    }
    debug_line("pass %d Dmx=%g  %d MS\n", pass, Dmx,
               static_cast<int>(GlobalData::clock_ms() - start));
  } while (Dmx > balance_tolerance && pass < last_pass);
  equilibration_passes_ = pass;
  debug_line("Equilibration Done %d Passes\n", pass);
  // Tmx as it was: only ls and rs carry the result.
  for (int j = 1; j <= nI; ++j) {
    Tmx.divide_row_range(j, 1, nI, ls[j]);
    Tmx.divide_column_range(j, 1, nI, rs[j]);
  }
  for (int j = 1; j <= nI; ++j) {
    const int v = row_variable[j];
    if (v >= 1 && v <= scale_e.length && scale_e[v] < 0) ls[j] = -ls[j];
  }
  return nI;
}

void MasterMatrix::apply_scaling(ServiceThreadVector* team) {
  TRACE_ROUTINE("MasterMatrix::apply_scaling");
  if (nT <= 0) return;
  Tmx.scalethread(ls, rs, team);
}

void MasterMatrix::remove_scaling() {
  TRACE_ROUTINE("MasterMatrix::remove_scaling");
  if (nT <= 0) return;
  DVector inverse(nT);
  for (int j = 1; j <= nT; ++j) inverse[j] = rs[j] != 0 ? 1.0 / rs[j] : zero_factor_inverse;
  Tmx.columnscale(inverse, 0, 0, 0, 0);
  for (int j = 1; j <= nT; ++j) inverse[j] = ls[j] != 0 ? 1.0 / ls[j] : zero_factor_inverse;
  Tmx.rowscale(inverse, 0, 0, 0, 0);
}
