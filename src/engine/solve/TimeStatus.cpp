// What a time run reports of its steps: the step and retry lines of the job log, the
// console's progress marks and the run-status panel.
#include <cstdio>
#include <string>

#include "base/BString.h"
#include "base/GlobalData.h"
#include "sparse/SparseCG.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "solve/StatusRows.h"
#include "solve/TimeSolve.h"

namespace {

std::string real(const PDEData& p, double x) {
  BString text;
  format_significant(text, p.DIGITS, true, false, x);
  return text.c_str();
}

// The label of the largest time error: "G<n>" for a global, "V<n>" for a field variable
// (with a blank after it while the problem has at most 9 field variables), "Vol", "Skw".
std::string error_label(const PDEData& p) {
  const MaxErrRecord& m = p.max_time_error;
  char text[32] = "";
  switch (m.tag) {
    case 'G': snprintf(text, sizeof text, "G%d", m.second - p.variable_count); break;
    case 'C': snprintf(text, sizeof text, p.variable_count <= 9 ? "V%d " : "V%d", m.second); break;
    case 'x': snprintf(text, sizeof text, "Vol"); break;
    case 's': snprintf(text, sizeof text, "Skw"); break;
    default: break;
  }
  return text;
}

}  // namespace

namespace TimeSolve {

void log_step(PDEData& p) {
  const int nodes = p.mesh ? p.mesh->nnodes : 0, cells = p.mesh ? p.mesh->ncells : 0;
  const int dofs = p.mesh ? p.mesh->meshdof : 0;
  char head[768];
  snprintf(head, sizeof head, "Step %d Time=%s Dt=%s Nodes=%d Cells=%d DOF=%d RMS ERR=%s MAX ERR=%s TIME ERR(%s)=%s",
           p.cycle, real(p, p.time_new).c_str(), real(p, p.dt_try).c_str(), nodes, cells, dofs,
           real(p, p.rms_error).c_str(), real(p, p.max_error).c_str(), error_label(p).c_str(),
           real(p, p.rms_time_error).c_str());
  p.log_elapsed_time(head);
  p.log_cg_counts();
  const long long kib = p.job_memory_kib ? static_cast<long long>(p.job_memory_kib()) : 0;
  ThreadRecord* r = find_thread_record(-1);
  if (r && r->log_file) {
    fprintf(r->log_file, " MEM(KiB)=%lld\n", kib);
    fflush(r->log_file);
  }
  if (p.console) {
    ++p.grid_dots;
    fputc('.', stdout);
    if (p.cycle % 50 == 0) printf("\n(%d)", p.cycle);
    fflush(stdout);
  }
}

void log_retry(PDEData& p, double rejected, double next) {
  char line[256];
  snprintf(line, sizeof line, retry_log_text, real(p, rejected).c_str(), real(p, next).c_str());
  p.log_elapsed_time(line);
  ThreadRecord* r = find_thread_record(-1);
  if (r && r->log_file) fflush(r->log_file);
}

// The time-step status table: cleared and appended as one under the line lock; the line
// numbers are kept so that each step changes only the values of "Cycle", "Time" and "Dt".
void tr_status(PDEData& p) {
  // The run-status panel belongs to the desktop program; the console program has none.
  if (p.console || !p.side_panel) return;
  void* panel = p.side_panel;
  PDEData::TimeRows& rows = p.tr_rows;
  rows = PDEData::TimeRows{};
  SidePanel::lock(panel, "PDEData::tr_status");
  SidePanel::clear_lines(panel, 1, true);
  status_rows::head_lines(p, panel, rows);
  rows.cycle = SidePanel::report(panel, 0, "Cycle", p.cycle, true);
  rows.time = SidePanel::report(panel, 0, "Time", p.time_new, true);
  rows.dt = SidePanel::report(panel, 0, "Dt", p.dt_try, true);
  status_rows::mesh_lines(p, panel, rows);
  rows.rms = SidePanel::report(panel, 0, "RMS Xerr", p.rms_error, true);
  char label[32];
  // A spatial record that located nothing ('x') has no line.
  if (const MaxErrRecord& space = p.max_space_error; space.tag != 'x') {
    snprintf(label, sizeof label, "Max Xerr(%c%d)", space.tag == 'C' ? 'V' : static_cast<char>(space.tag),
             space.second);
    rows.max = SidePanel::report(panel, 0, label, space.error, true);
  }
  rows.rms_time = SidePanel::report(panel, 0, "RMS Terr", p.rms_time_error, true);
  const MaxErrRecord& time = p.max_time_error;
  switch (time.tag) {
    case 'C': snprintf(label, sizeof label, "Max Terr(V%d)", time.second); break;
    case 'x': snprintf(label, sizeof label, "Max Terr(Vol)"); break;
    case 's': snprintf(label, sizeof label, "Max Terr(Skew)"); break;
    case 'r': snprintf(label, sizeof label, "Grow Limit"); break;
    // Any other kind (G for a global) with its own letter and the variable's number.
    default: snprintf(label, sizeof label, "Max Terr(%c%d)", static_cast<char>(time.tag), time.second); break;
  }
  rows.max_time = SidePanel::report(panel, 0, label, time.error, true);
  if (p.solve_failed) rows.failed = SidePanel::report(panel, 0, cg_status_name(p.solve_status), "", true);
  if (p.table_error) rows.table = SidePanel::report(panel, 0, "TABLE RANGE Error", "", true);
  if (p.status_set > 0) rows.set = SidePanel::report(panel, 0, "PDE set", p.status_set, true);
  else if (p.status_set < 0) rows.set = SidePanel::report(panel, 0, "Final set", "", true);
  SidePanel::unlock(panel, "PDEData::tr_status");
  rows.refreshed_ms = GlobalData::clock_ms();
}

// The values of the step being tried: the times, "Cycle", "Time" and "Dt".
void tr_step_rows(PDEData& p) {
  if (p.console || !p.side_panel || p.tr_rows.cycle == 0) return;
  if (const int row = p.elapsed_row.load(); row > 0) p.status_times(row, 0);
  SidePanel::report(p.side_panel, p.tr_rows.cycle, p.cycle, false);
  SidePanel::report(p.side_panel, p.tr_rows.time, p.time_new, false);
  SidePanel::report(p.side_panel, p.tr_rows.dt, p.dt_try, false);
}

void tr_retry_rows(PDEData& p) {
  if (p.console || !p.side_panel || p.tr_rows.cycle == 0) return;
  tr_step_rows(p);
  if (p.tr_rows.retry == 0) p.tr_rows.retry = SidePanel::report(p.side_panel, 0, retry_status_text, "", false);
}

void tr_retry_done(PDEData& p) {
  if (p.console || !p.side_panel || p.tr_rows.retry == 0) return;
  // The retry line is the table's last: removing from it leaves the table as it was.
  SidePanel::clear_lines(p.side_panel, p.tr_rows.retry, false);
  p.tr_rows.retry = 0;
}

}  // namespace TimeSolve
