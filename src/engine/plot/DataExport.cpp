// Construction of the export kinds, their dispatch, the restart files and the closing of the
// netCDF writers at the end of a run.
#include "plot/DataExport.h"

#include <cstdio>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "io/CDF.h"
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
// still open after a run error is closed here, so its file is complete and nothing leaks.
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
    if (e && e->kind == kind_cdf && !e->source && e->cdf_writer) e->cdf_writer->release();
  }
}

// The netCDF, TecPlot and VTK writers come with their own formats.
void DataExport::cdf_export(Evaluator*) { Dialog::under_construction(); }
void DataExport::tecp_export(Evaluator*) { Dialog::under_construction(); }
void DataExport::vtk_export(Evaluator*) { Dialog::under_construction(); }
void DataExport::vtklin_export(Evaluator*) { Dialog::under_construction(); }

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
    // The solutions of the separate modes are not kept yet, so one file per mode cannot be
    // written with the right values.
    Dialog::under_construction();
  }
  if (eval) eval->set_solution(P.current_solution, P.current_time);
  if (sequence > 0) {
    char number[24];
    std::snprintf(number, sizeof number, "_%d", static_cast<int>(sequence));
    file_spec.concat(P.problem_name, "_restart", number, ".xfr");
  }
  transfer_export(eval);
}
