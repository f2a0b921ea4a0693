// Construction of the export kinds, their dispatch, the restart files and the closing of the
// netCDF writers at the end of a run.
#include "plot/DataExport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ThreadRecord.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "eval/SolutionSet.h"
#include "io/CDF.h"
#include "mesh/CompMesh.h"
#include "plot/PlotBase.h"
#include "plot/PlotMesh.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "domain/Domain.h"
#include "domain/Region.h"

DataExport::DataExport(int kind, PDEData* problem) {
  TRACE_ROUTINE("DataExport::DataExport");
  source = nullptr;
  out_file = nullptr;
  Plot_init(kind, problem);
  if (problem) {
    cutoff_factor = problem->settings.SPCUTOFF;
    export_debug = static_cast<uint8_t>(problem->getdbflag("EXPORT") || problem->getdbflag("EXPORTER"));
  }
}

// Only the source export owns its writer: a per-mode copy borrows it for one output. A writer
// still open after a run error or a stop is closed here: between outputs its file is whole,
// so it is put in place (a failure to finish it drops it), and nothing leaks.
DataExport::~DataExport() {
  if (source || !cdf_writer) return;
  std::unique_ptr<CDF> owned(cdf_writer);
  cdf_writer = nullptr;
  try {
    owned->release();
  } catch (...) {
    // A failed final write was already logged by the stream; a destructor cannot report it.
  }
}

void DataExport::do_plot(uint8_t new_frame, Evaluator* eval, Evaluator* eval2) {
  TraceGuard trace(find_thread_record(-1), "DataExport::do_plot");
  if (kind >= kind_cdf && kind <= kind_vtklin) {
    plot_setup(new_frame, eval, eval2);
    switch (kind) {
      case kind_cdf: cdf_export(eval); break;
      case kind_tecplot: tecp_export(eval); break;
      case kind_table: table_export(eval); break;
      case kind_transfer: transfer_export(eval); break;
      case kind_vtk: vtk_export(eval); break;
      default: vtklin_export(eval); break;
    }
  } else if (kind == kind_restart) {
    ++sequence;
    restart_export(eval);
  }
  if (problem) problem->test_interrupt(find_thread_record(-1)->index);
}

void DataExport::close_cdf_files(PDEData* problem) {
  TraceGuard trace(find_thread_record(-1), "DataExport::close_cdf_files");
  if (!problem || !problem->plot_list) return;
  const PlotList& list = *problem->plot_list;
  for (int i = 1; i <= problem->exports.length; ++i) {
    const int index = problem->exports[i];
    if (index < 1 || index > list.count) continue;
    auto* e = dynamic_cast<DataExport*>(list[index]);
    if (e && e->kind == kind_cdf && !e->source && e->cdf_writer) e->close_cdf();
  }
}

void DataExport::close_cdf() {
  const std::string path = cdf_writer->path();
  try {
    cdf_writer->release();
  } catch (const RTException& e) {
    if (e.category() != sys_err) throw;
    errno = e.system_error();
    report_write_failure(path.c_str(), platform::error_text());
  }
}

// ---- Shared by the writers.

double DataExport::condition(double v, double threshold) {
  const double big = static_cast<double>(1e37f);
  if (v > big) v = big;
  if (v < -big) v = -big;
  if (std::fabs(v) < threshold) return 0;
  return static_cast<double>(static_cast<float>(v));
}

void DataExport::log_timing(const char* format, int64_t start) const {
  if (!problem || !problem->timing) return;
  ThreadRecord* r = find_thread_record(-1);
  if (r && r->log_file)
    std::fprintf(r->log_file, format, static_cast<int>(global_data().clock_ms() - start));
}

int DataExport::material_count() const {
  const PDEData& P = *problem;
  int materials = P.domain ? P.domain->nmaterials : 0;
  if (materials < 1 && P.mesh)
    for (int c = 1; c <= P.mesh->ncells; ++c) materials = std::max(materials, static_cast<int>(P.mesh->cellmat[c]));
  return materials;
}

void DataExport::put_g(FILE* file, double v) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::general, 6).ptr;
  fwrite_unlocked(buffer, 1, static_cast<size_t>(end - buffer), file);
}

void DataExport::put_int(FILE* file, int v) {
  char buffer[16];
  buffer[0] = ' ';
  const auto end = std::to_chars(buffer + 1, buffer + sizeof buffer, v).ptr;
  fwrite_unlocked(buffer, 1, static_cast<size_t>(end - buffer), file);
}

void DataExport::report_failure(const char* message) {
  ThreadRecord* r = find_thread_record(-1);
  if (!problem->quiet && r && r->log_file) std::fprintf(r->log_file, "%s\n", message);
  problem->pause_quit(message, 0);
}

bool DataExport::finish_output(OutputFile& out) {
  if (out.commit()) return true;
  const std::string path = out.path(), reason = out.error_text();
  out.discard();
  report_write_failure(path.c_str(), reason.c_str());
  return false;
}

void DataExport::report_write_failure(const char* path, const char* reason) {
  char message[BString::max_length / 8];
  std::snprintf(message, sizeof message, cant_write_export, path, reason);
  report_failure(message);
}

const char* DataExport::coordinate_name(int k) const {
  static const char* const fallback[4] = {"", "x", "y", "z"};
  const BStringVector& names = problem->coordinate_names;
  if (k >= 1 && k <= names.length() && names[k].length() > 0) return names[k].c_str();
  return k >= 1 && k <= 3 ? fallback[k] : "";
}

void DataExport::export_names(BStringVector& out, char format, std::vector<std::string>& taken) const {
  out.release();
  for (int k = 1; k <= exprs.length; ++k) {
    std::string name = k <= expr_names.length() ? expr_names[k].c_str() : "";
    for (char& c : name) {
      const auto u = static_cast<unsigned char>(c);
      if (u < 32 || u == 127 || (format == 'c' && c == '/') || (format == 'v' && std::isspace(u))) c = '_';
    }
    if (format == 'c') {
      while (!name.empty() && name.back() == ' ') name.pop_back();
      const auto first = name.empty() ? 0 : static_cast<unsigned char>(name[0]);
      if (!name.empty() && !std::isalnum(first) && first != '_' && first < 128) name = "_" + name;
    }
    if (name.empty()) name = "value" + std::to_string(k);
    std::string unique = name;
    for (int n = 2; std::find(taken.begin(), taken.end(), unique) != taken.end(); ++n)
      unique = name + "_" + std::to_string(n);
    taken.push_back(unique);
    out.push_text(unique.c_str());
  }
}

DRect3 DataExport::export_window() {
  DRect3 box;
  if (plotbase) box = plotbase->zoombox;
  if (!(box.xmax - box.xmin > 0) && problem->mesh) {
    const CompMesh& M = *problem->mesh;
    box = DRect3{M.bbox_lo.x, M.bbox_lo.y, M.bbox_lo.z, M.bbox_hi.x, M.bbox_hi.y, M.bbox_hi.z};
    if (plotbase) plotbase->zoombox = box;
  }
  return box;
}

std::unique_ptr<PlotMesh> DataExport::linear_copy() {
  TraceGuard trace(find_thread_record(-1), "DataExport::linear_copy");
  const CompMesh& M = *problem->mesh;
  // A scratch plot domain does the copy, so the export's own (perhaps shared) plot domain
  // keeps its plot mesh and corner records.
  PlotBase scratch(problem, 0);
  std::unique_ptr<PlotMesh> copy(scratch.copy_pmesh(M, true));
  if (M.basis) copy->linearize(*M.basis);
  return copy;
}

double DataExport::node_value(Evaluator* eval, const PlotMesh& mesh, int cell, int node, int k, DPoint3* vec,
                              const DPoint3* at) {
  CellElement& e = *eval->cell;
  const int source = mesh.refcell[cell];
  if (e.cell != source || e.mesh != mesh.source_mesh) problem->mesh->load_element(e, source);
  eval->point->localize(at ? *at : mesh.refpos[node]);
  if (plotbase && plotbase->oncutplane) eval->point->set_normal(plotbase->cutplane.N);
  const Tree* tree = value_tree(k, e.region);
  if (vec) {
    eval->eval_vec_root(*vec, tree);
    return std::sqrt(vec->x * vec->x + vec->y * vec->y + vec->z * vec->z);
  }
  return eval->eval_root(tree);
}

void DataExport::restart_export(Evaluator* eval) {
  TraceGuard trace(find_thread_record(-1), "DataExport::restart_export");
  const GlobalData& g = global_data();
  // Checking a script and viewing a plot file write no restart or mesh files.
  if (g.parse_only || g.view_mode) return;
  PDEData& P = *problem;
  // One value per variable (fields first, then globals) and lambda for an eigenvalue problem.
  const int count = P.variables.count();
  const int regions = P.domain && P.domain->regions ? P.domain->regions->count : 0;
  expr_names.release();
  exprs.release(true);
  region_exprs.release(true);
  auto add_value = [&](const BString& name, int op, int index) {
    expr_names.push(name);
    exprs.push(new Tree(op, index));
    const int row = region_exprs.push();
    for (int r = 1; r <= regions; ++r) region_exprs[row].push(new Tree(op, index));
  };
  int fields = 0;
  for (int i = 1; i <= count; ++i)
    if (!P.variables[i].is_global) add_value(P.variables[i].name, treeop::varble, ++fields);
  int globals = 0;
  for (int i = 1; i <= count; ++i)
    if (P.variables[i].is_global) add_value(P.variables[i].name, treeop::globalvar, fields + ++globals);
  if (P.eigenvalue_problem) {
    add_value(BString("lambda"), treeop::Lambda, 0);
    // One file per mode, each of that mode's eigenvector (and eigenvalue through lambda).
    const int modes = P.eigu ? std::min(P.settings.MODES, P.eigu->count) : 0;
    const int mode_before = P.current_mode;
    struct RestoreMode {
      PDEData& p;
      int mode;
      ~RestoreMode() { p.current_mode = mode; }
    } restore{P, mode_before};
    for (int i = 1; i <= modes; ++i) {
      // A script's item names its files itself, one per mode (see transfer_export).
      if (!script_restart()) {
        char number[24];
        std::snprintf(number, sizeof number, "_mode%d", i);
        file_spec.concat(P.problem_name, number, "_restart.xfr");
      }
      if (eval) eval->set_solution(&(*P.eigu)[i], P.current_time);
      P.current_mode = i;
      transfer_export(eval);
    }
    return;
  }
  // The end-of-run restart file keeps the name its creator set; a script's item is named
  // like every other export (see transfer_export).
  if (eval) eval->set_solution(P.current_solution, P.current_time);
  if (!script_restart() && file_spec.length() == 0) file_spec.concat(P.problem_name, global_data().restart_suffix);
  transfer_export(eval);
}

bool DataExport::script_restart() const { return kind == kind_restart && list_index > 0; }
