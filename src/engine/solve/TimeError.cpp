// The local time error of an attempted step: the third-difference combination of the four
// levels, integrated per cell for the field variables and taken directly for the globals,
// weighted by the run's largest error scale of each variable; the proposed next step; the
// step floors.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/BString.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/BasisPointArray.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "mesh/CompMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/IterationSupport.h"
#include "solve/TimeMotion.h"
#include "solve/TimeSolve.h"
#include "vector/DVector2.h"

namespace {

// Indices run from 1, and an entry past the end reads as 0, so a level whose vector is shorter
// than the newest one adds nothing there.
double at(const DVector& v, int j) { return j >= 1 && j <= v.length ? v[j] : 0; }

// The error combination of one vector of the four levels.
void combine(DVector& out, const TimeSolve::ErrorCoefficients& c, const DVector& u, const DVector& un,
             const DVector& um, const DVector& ul) {
  out.resize(u.length, 0);
  for (int j = 1; j <= u.length; ++j)
    out[j] = c.c_prev2 * at(ul, j) + c.c_prev * at(um, j) + c.c_now * at(un, j) + c.c_new * u[j];
}

// The mean of the cell's vertex positions.
DPoint3 cell_centre(const CellElement& cell) {
  DPoint3 g;
  const int n = cell.ndim + 1;
  for (int k = 1; k <= n && k <= cell.pos.length; ++k) {
    g.x += cell.pos[k].x / n;
    g.y += cell.pos[k].y / n;
    g.z += cell.pos[k].z / n;
  }
  return g;
}

// Does nothing without a debug file. The record's tag picks the wording: 'C' is a field variable
// in a cell, 'G' a global, and anything else is a geometry change of a cell.
void report(PDEData& p, FILE* f, const DPoint3& centre) {
  if (!f) return;
  const MaxErrRecord& m = p.max_time_error;
  fprintf(f, "CYCLE %d Max Time Err=%g ", p.cycle, m.error);
  if (m.tag == 'C') {
    const int v = m.second;
    fprintf(f, "Var %d(%s) Cell %d (%g,%g,%g)\n", v, v >= 1 && v <= p.variables.count() ? p.variables[v].name.c_str() : "",
            m.first, centre.x, centre.y, centre.z);
  } else if (m.tag == 'G') {
    const int v = m.second;
    // Globals are numbered after the field variables, so with 3 field variables v = 5 prints as
    // Global 2.
    fprintf(f, "Global %d(%s)\n", v - p.variable_count,
            v >= 1 && v <= p.variables.count() ? p.variables[v].name.c_str() : "");
  } else {
    fprintf(f, "Geometry Cell %d (%g,%g,%g)\n", m.first, centre.x, centre.y, centre.z);
  }
  fprintf(f, "RMS Time Errors: ");
  for (int v = 1; v <= p.variable_count + p.global_count; ++v) {
    BString text;
    format_significant(text, 8, false, false, p.variables[v].time_error);
    fprintf(f, " %s", text.c_str());
  }
  fprintf(f, "\n");
}

}  // namespace

namespace TimeSolve {

// The stored scale only ever rises here: a variable that decays towards zero keeps being measured
// against its largest earlier size, and its relative error does not blow up. Slot 0 is unused,
// since v counts from 1.
double error_weight(PDEData& p, int v) {
  const size_t n = static_cast<size_t>(p.variable_count + p.global_count) + 1;
  if (p.time_scales.size() < n) p.time_scales.resize(n, 0);
  double& largest = p.time_scales[static_cast<size_t>(v)];
  largest = std::max(largest, iteration::error_scale(p, v));
  return 1 / largest;
}

// Scales h by the TPOWER-th root of terrlim / E, so an error exactly at the limit keeps the step.
// With TPOWER 3, terrlim 0.001 and E 0.008, R is 0.125 and the step halves.
double propose_step(const PDEData& p, double h, double E) {
  const double growdt = p.settings.GROWDT;
  // A zero error would divide by zero below, so the step grows by a fixed factor instead.
  if (E == 0) return 1.1 * growdt * h;
  const double R = p.terrlim / E;
  switch (p.settings.TPOWER) {
    case 2: return h * std::sqrt(R);
    case 3: return h * std::cbrt(R);
    case 4: return h * std::sqrt(std::sqrt(R));
    default: return h * std::exp(std::log(R) / (p.settings.TPOWER != 0 ? p.settings.TPOWER : 4));
  }
}

double level_error(PDEData& p, const ErrorCoefficients& c, std::vector<VNorm>& norms, Evaluator& E) {
  TRACE_ROUTINE("TimeSolve::level_error");
  const int nf = p.variable_count, ng = p.global_count, nv = nf + ng;
  // ENORM 0 to 4 gives the powers 1, 2, 4, 8 and 16.
  const int power = 1 << std::clamp(p.settings.ENORM, 0, 4);
  while (static_cast<int>(norms.size()) <= nv) norms.emplace_back(power);
  // Cleared for each attempt, so that the maximum reported belongs to this step alone.
  p.max_time_error = MaxErrRecord{};
  double error = 0;
  SolutionSet &u = *p.uset, &un = *p.usetn, &um = *p.usetm, &ul = *p.usetl;
  DPoint3 worst_centre;
  double emax = 0;
  if (nf > 0 && p.mesh) {
    CompMesh& mesh = *p.mesh;
    DVector2 field;
    field.Resize(nf, nf);
    std::vector<double> weight(static_cast<size_t>(nf) + 1, 0);
    for (int v = 1; v <= nf; ++v) {
      norms[v].reset();
      weight[v] = error_weight(p, v);
      combine(field[v], c, u.nodal[v], un.nodal[v], um.nodal[v], ul.nodal[v]);
    }
    CellElement& cell = *E.cell;
    for (int k = 1; k <= mesh.ncells; ++k) {
      if (!mesh.cell_live(k)) continue;
      mesh.load_element(cell, k);
      // Gathers the combined error in place of a solution, so the quadrature below evaluates the
      // error field itself.
      cell.gather_set(field, p.vcofnum);
      E.volume_weights();
      for (int v = 1; v <= nf; ++v) {
        if (!p.activity(v, cell.region)) continue;
        double I = 0, V = 0;
        for (int i = 1; i <= E.vq_count; ++i) {
          BasisPoint& q = E.quadloc[0][i];
          const double x = q.value(cell.cslices[v]);
          I += q.weight * x * x;
          V += q.weight;
        }
        if (V <= 0) continue;
        // Dividing by V makes this a root mean square, independent of cell size: a constant error
        // of 0.02 over V = 0.5 gives I = 0.0002, I / V = 0.0004 and again 0.02 before weighting.
        const double e = weight[v] * std::sqrt(std::fabs(I / V));
        norms[v].add(k, v, e);
        // The centre is taken only when this cell sets a new maximum, which keeps it in step with
        // the record.
        if (p.max_time_error.update('C', k, v, 0, e)) worst_centre = cell_centre(cell);
      }
    }
    cell.cslices_source = nullptr;  // the slices hold the error field, no set's values
    for (int v = 1; v <= nf; ++v) {
      p.variables[v].time_error = norms[v].result();
      emax = std::max(emax, p.variables[v].time_error);
    }
  }
  double globals = 0;
  for (int g = 1; g <= ng; ++g) {
    const int v = nf + g;
    const double e = (c.c_prev2 * at(ul.global_values, g) + c.c_prev * at(um.global_values, g) +
                      c.c_now * at(un.global_values, g) + c.c_new * at(u.global_values, g)) *
                     error_weight(p, v);
    p.variables[v].time_error = std::fabs(e);
    p.max_time_error.update('G', 0, v, 0, std::fabs(e));
    globals += e * e;
  }
  // Every field variable counts with the worst field's norm, each global with its own error. Two
  // fields with emax 0.03 and one global at 0.06 give sqrt((0.0018 + 0.0036) / 3), about 0.042.
  error = nv > 0 ? std::sqrt((nf * emax * emax + globals) / nv) : 0;
  // Must precede the report, because it can raise the error and replace both the maximum record
  // and its centre.
  if (p.MOVING) error = motion_error(p, error, worst_centre);
  p.rms_time_error = error;
  ThreadRecord* r = find_thread_record(-1);
  report(p, r ? r->debug_file : nullptr, worst_centre);
  if (p.MOVING && p.getdbflag("VOLERROR") && p.dimension == 3 && p.max_time_error.tag == 'x')
    dberrvol3(p, p.max_time_error.first);
  return error;
}

double check_dt(PDEData& p, double& error, std::vector<VNorm>& norms, Evaluator& E) {
  TRACE_ROUTINE("TimeSolve::check_dt");
  error = level_error(p, error_coefficients(p), norms, E);
  // A NaN or infinite error gives no usable ratio, so a tenth of the attempted step is proposed.
  if (!std::isfinite(error)) return 0.1 * p.dt_try;
  return propose_step(p, p.dt_try, error);
}

// The same two tests as check_dt_floor, answered without stopping the run. A halt_threshold of 0
// switches the first off; with dt_first 0.01 and DTCUTLIMIT 0.001 the second floor is 0.00001, and
// a step exactly on a floor passes.
bool below_dt_floor(const PDEData& p) {
  return (p.halt_threshold > 0 && p.halt_threshold > p.dt_try) || p.dt_try < p.settings.DTCUTLIMIT * p.dt_first;
}

void check_dt_floor(PDEData& p) {
  TRACE_ROUTINE("TimeSolve::check_dt_floor");
  // Tested first, so this message is the one raised when both floors are broken.
  if (p.halt_threshold > 0 && p.halt_threshold > p.dt_try) Fatal_Error(halt_threshold_text);
  if (p.dt_try < p.settings.DTCUTLIMIT * p.dt_first) Fatal_Error(cut_limit_text);
}

}  // namespace TimeSolve
