// What a time run reports of its steps: the step and retry lines of the job log, the
// console's progress marks and the run-status panel.
#include <cstdio>
#include <string>

#include "base/BString.h"
#include "mesh/CompMesh.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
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

void tr_status(PDEData& p) {
  // The run-status panel belongs to the desktop program; the console program has none.
  if (p.console || !p.side_panel) return;
}

}  // namespace TimeSolve
