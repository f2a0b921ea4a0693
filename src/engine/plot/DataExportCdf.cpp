// The netCDF export: the item's expressions sampled on a regular grid over its plot domain,
// one classic netCDF file per run with one record per output (time, stage or mode), the
// header rewritten after each record with the count and the value ranges met so far.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "io/CDF.h"
#include "mesh/CompMesh.h"
#include "plot/DataExport.h"
#include "plot/ExportGrid.h"
#include "plot/PlotBase.h"
#include "plot/ReportedFile.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/NotBuilt.h"
#include "problem/PDEData.h"

namespace {

// The value written at grid points outside the mesh: 1e37 as held in single precision.
const double missing = static_cast<double>(1e37f);
// The range a value variable declares before any value is written.
constexpr double open_range = 0.99 * 1e37;

// The record dimension of a run that produces a series: the time variable, "Stage" for a
// staged problem, "Mode" for an eigenvalue problem; none otherwise.
const char* record_name(const PDEData& P) {
  if (P.time_dependent) return P.time_name.length() > 0 ? P.time_name.c_str() : "T";
  if (P.stage_count > 1) return "Stage";
  if (P.eigenvalue_problem) return "Mode";
  return nullptr;
}

// The grid of the plot domain: nx from npointx, ny and nz default to nx; the counts used and
// the spacings are written back.
struct Grid {
  ExportAxis x, y, z;
};

Grid grid_of(PlotBase* base, const DRect3& box, int dim) {
  int nx = base ? base->npointx : 0;
  int ny = base && base->npointy ? base->npointy : nx;
  int nz = base && base->npointz ? base->npointz : nx;
  Grid g{ExportAxis(nx, box.xmin, box.xmax), ExportAxis(dim >= 2 ? ny : 1, dim >= 2 ? box.ymin : 0, dim >= 2 ? box.ymax : 0),
         ExportAxis(dim >= 3 ? nz : 1, dim >= 3 ? box.zmin : 0, dim >= 3 ? box.zmax : 0)};
  if (base) {
    base->npointx = g.x.count;
    if (dim >= 2) base->npointy = g.y.count;
    if (dim >= 3) base->npointz = g.z.count;
    base->cfdelta = DPoint3{g.x.step, g.y.step, g.z.step};
  }
  return g;
}

// A range attribute pair or the missing value in the variable's own type: a reader compares
// them with the data in that type (a double range on float data is ignored by some).
void put_range(CDF& w, int var, int type, double lo, double hi) {
  if (type == CDF::nc_double)
    w.put_att(var, "valid_range", lo, hi);
  else
    w.put_att(var, "valid_range", static_cast<float>(lo), static_cast<float>(hi));
}


}  // namespace

bool DataExport::cdf_init(Evaluator*) {
  TraceGuard trace(find_thread_record(-1), "DataExport::cdf_init");
  PDEData& P = *problem;
  const int dim = P.dimension;
  // Samples on a surface or a cut plane of a 3D problem have no regular grid yet; refused
  // before the file is made, so no partial file is left.
  if (dim == 3 && plotbase && (plotbase->onsurface || plotbase->oncutplane))
    NotBuilt::stop(plotbase->onsurface ? PlotBase::surface_not_built : PlotBase::cut_plane_not_built);
  const Grid g = grid_of(plotbase, export_window(), dim);
  print_file_name(".cdf", 1, 2, sequence);
  CDF& w = *cdf_writer;
  if (!w.open(file_name.c_str(), 65536)) {
    report_failure(cant_open_cdf);
    return false;
  }
  const int type = P.settings.CDFDOUBLE ? CDF::nc_double : CDF::nc_float;
  w.put_att(0, "title", P.title.c_str());
  std::vector<std::string> taken;
  w.vdims.release();
  if (const char* r = record_name(P)) {
    const int d = w.add_dim(r, 0);
    w.add_var(r, type, d);
    w.vdims.push(d);
    taken.emplace_back(r);
  }
  const ExportAxis* axes[3] = {&g.x, &g.y, &g.z};
  NVector axis_vars;
  for (int k = 1; k <= dim && k <= 3; ++k) {
    const char* name = coordinate_name(k);
    const int d = w.add_dim(name, axes[k - 1]->count);
    axis_vars.push(w.add_var(name, type, d));
    w.vdims.push(d);
    taken.emplace_back(name);
  }
  BStringVector names;
  export_names(names, 'c', taken);
  const int n = exprs.length;
  w.vmap.resize(n, n);
  w.vmin.resize(n, n);
  w.vmax.resize(n, n);
  for (int k = 1; k <= n; ++k) {
    const int v = w.add_var(names[k].c_str(), type, w.vdims);
    w.vmap[k] = v;
    // The item's own text of the name, whatever the file's name rules made of it.
    w.put_att(v, "long_name", k <= expr_names.length() ? expr_names[k].c_str() : names[k].c_str());
    put_range(w, v, type, -open_range, open_range);
    // "_FillValue" says the same as "missing_value": readers that follow the CF rules mask only
    // the points it marks (a viewer would otherwise colour the outside by 1e37).
    for (const char* name : {"missing_value", "_FillValue"}) {
      if (type == CDF::nc_double)
        w.put_att(v, name, missing);
      else
        w.put_att(v, name, static_cast<float>(missing));
    }
    w.vmin[k] = 1e37;
    w.vmax[k] = -1e37;
  }
  if (!w.write_header(0)) {
    // No header, no file: a later output tries again from the start.
    w.discard();
    report_failure(cdf_init_failure);
    return false;
  }
  for (int k = 1; k <= axis_vars.length; ++k) {
    DVector values;
    values.resize(axes[k - 1]->count, axes[k - 1]->count);
    for (int i = 1; i <= values.length; ++i) values[i] = axes[k - 1]->at(i);
    w.write_values(type, values);
  }
  return true;
}

void DataExport::cdf_export(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DataExport::cdf_export");
  PDEData& P = *problem;
  if (!P.mesh || !eval) return;
  CompMesh& M = *P.mesh;
  M.finder.build_finder(M, nullptr);
  eval->set_mesh(M);
  if (!cdf_writer) cdf_writer = new CDF;
  CDF& w = *cdf_writer;
  const Grid g = grid_of(plotbase, export_window(), P.dimension);
  // Every grid point is located once and all values are taken there, before the file is
  // touched: a stop while sampling leaves the file as the last output finished it.
  const int n = exprs.length;
  const int points = g.x.count * g.y.count * g.z.count;
  std::vector<double> values(static_cast<size_t>(points) * static_cast<size_t>(n > 0 ? n : 1));
  std::vector<double> low(static_cast<size_t>(n) + 1, 1e37), high(static_cast<size_t>(n) + 1, -1e37);
  const bool cut = plotbase && plotbase->oncutplane;
  int at = 0;
  for (int ix = 1; ix <= g.x.count; ++ix) {
    for (int iy = 1; iy <= g.y.count; ++iy)
      for (int iz = 1; iz <= g.z.count; ++iz, ++at) {
        const DPoint3 p{g.x.at(ix), g.y.at(iy), g.z.at(iz)};
        const int c = M.finder.find_cell(M, *eval->point, p, false, 0, 0.01);
        if (c > 0 && cut) eval->point->set_normal(plotbase->cutplane.N);
        for (int k = 1; k <= n; ++k) {
          double v = missing;
          if (c > 0) {
            v = eval->eval_root(value_tree(k, eval->cell->region));
            if (v < low[k]) low[k] = v;
            if (v > high[k]) high[k] = v;
          }
          values[static_cast<size_t>(k - 1) * points + at] = v;
        }
      }
    P.tick();
  }
  // From here the file is written without a pause: a write that fails (a full disk) drops
  // the file, so no cut file is ever put in place.
  try {
    // A file that could not be made (or finished) at an earlier output is made now: its
    // records start here.
    if (w.mode() != CDF::data) {
      if (w.is_open()) w.discard();
      if (!cdf_init(eval)) return;
    }
    const ReportedFile reported(*this);
    write_cdf_record(values, low, high);
  } catch (const RTException& e) {
    if (e.category() != sys_err) {
      w.discard();
      throw;
    }
    const std::string path = w.path();
    const int error = e.system_error();
    w.discard();
    errno = error;
    report_write_failure(path.c_str(), platform::error_text());
  } catch (...) {
    w.discard();
    throw;
  }
}

void DataExport::write_cdf_record(const std::vector<double>& values, const std::vector<double>& low,
                                  const std::vector<double>& high) {
  PDEData& P = *problem;
  CDF& w = *cdf_writer;
  const int type = P.settings.CDFDOUBLE ? CDF::nc_double : CDF::nc_float;
  const Grid g = grid_of(plotbase, export_window(), P.dimension);
  const int n = exprs.length;
  const int points = g.x.count * g.y.count * g.z.count;
  for (int k = 1; k <= n; ++k) {
    if (low[k] < w.vmin[k]) w.vmin[k] = low[k];
    if (high[k] > w.vmax[k]) w.vmax[k] = high[k];
  }
  int records = w.records();
  if (record_name(P)) {
    DVector key;
    key.push(P.time_dependent ? P.current_time : P.stage_count > 1 ? P.stage : P.current_mode);
    w.write_values(type, key);
    ++records;
  } else if (w.vmap.length > 0) {
    // Without a record dimension the file holds one set of values: each output writes it
    // again in place, so the file stays what its header describes.
    w.seek_variable(w.vmap[1]);
  }
  // The values go out variable by variable in file order (the last axis fastest).
  const int row = g.z.count > 1 ? g.z.count : g.y.count > 1 ? g.y.count : g.x.count;
  DVector line;
  line.resize(row, row);
  for (int k = 1; k <= n; ++k) {
    const double* v = values.data() + static_cast<size_t>(k - 1) * points;
    for (int start = 0; start < points; start += row) {
      for (int i = 1; i <= row; ++i) line[i] = v[start + i - 1];
      w.write_values(type, line);
    }
  }
  // The data reach the file before the header counts them.
  w.flush();
  w.set_rewrite();
  for (int k = 1; k <= n; ++k)
    if (w.vmin[k] <= w.vmax[k]) put_range(w, w.vmap[k], type, w.vmin[k], w.vmax[k]);
  if (!w.write_header(records)) report_failure(cdf_header_error);
}
