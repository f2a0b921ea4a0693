// The problem record's services: construction, the poll point, pauses, job messages, table
// errors, plot-group headers and small lookups.
#include "problem/PDEData.h"

#include <strings.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "base/GlobalData.h"
#include "base/Platform.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "dense/DColMatrix.h"
#include "expr/Tree.h"
#include "base/Mutex.h"
#include "mesh/CompMesh.h"
#include "mesh/DebugMesh.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/Table.h"
#include "solve/MasterMatrix.h"
#include "text/BFile.h"
#include "vector/DVectorPool.h"

namespace {
// Gives engine code the services it calls on a job's record while it meshes, solves and plots.
// Long loops call tick, which counts the poll, refreshes the panel times and reads the interrupt
// word; a stop leaves through the caller as an RTException. Log lines go to the job_log callback
// or to the calling thread's log file. A table lookup out of range is stored by set_table_error
// under a lock and raised later by check_table_error. Construction needs a thread that is already
// in the thread table, and destruction follows a fixed order because some members point into
// others.
constexpr int label_count = 10;
constexpr int min_thread_default = 100;
constexpr int work_pool_room = 100;  // work vectors each pool holds before it grows
}  // namespace

PDEData::PDEData() {
  ThreadRecord* record = find_thread_record(-1);
  TraceGuard trace(record, "PDEData::constructor");
  thread_index = static_cast<int16_t>(record->index);
  DColMatrix::set_min_thread_length(min_thread_default);
  pool.reserve(work_pool_room);
  dvector_pool = std::make_unique<DVectorPool>();
  dvector_pool->reserve(work_pool_room);
  // Entries are numbered from 1 by coordinate code, with time at 6; codes 4, 5 and 7 to 10 get no
  // text here.
  coordinate_labels.create(label_count, label_count);
  coordinate_labels[1].assign_text("X");
  coordinate_labels[2].assign_text("Y");
  coordinate_labels[3].assign_text("Z");
  coordinate_labels[6].assign_text("T");
}

// Release order: the imported geometry; what the stage actions made on the domain (the
// evaluator, the solution sets, the mesh); the transfer records; the parser, then its state,
// which owns the domain, the formulas and the fit items; the equation groups last to first.
// The remaining members follow in the reverse of their declaration. Nothing here throws.
PDEData::~PDEData() {
  if (debugmesh) debugmesh->detach(this);
  debugmesh = nullptr;
  obj_data.reset();
  own_evaluator.reset();
  eigu.reset();
  usetl.reset();
  usetm.reset();
  usetn.reset();
  uset.reset();
  own_mesh.reset();
  // These plain pointers may refer to the objects just freed. They are cleared before the parser,
  // its state and the groups go, so that nothing run by those releases can follow them.
  mesh = nullptr;
  evaluator = nullptr;
  current_solution = nullptr;
  transfer_mesh = auto_mesh = transfer_values = nullptr;
  transfers.release();
  parser.reset();
  parser_data.reset();
  domain = nullptr;
  formulas = nullptr;
  fits = nullptr;
  groups.release();
}

void PDEData::release_debug_drawer(int thread) {
  if (!debugmesh) return;
  Locker hold(plot_lock, "PDEData::release_debug_drawer", thread);
  debugmesh->detach(this);
  debugmesh = nullptr;
}

void PDEData::pause_quit(const char* message, int code) {
  if (!quiet) {
    Dialog::pause_quit(nullptr, problem_name, message);
    return;
  }
  if (code != 0) return;
  // The message is written to one log only: the job's if it has one, otherwise the calling
  // thread's file.
  if (job_log) {
    job_log(message ? message : "");
  } else {
    ThreadRecord* record = find_thread_record(-1);
    if (record->log_file) fprintf(record->log_file, "%s\n", message ? message : "");
  }
  throw RTException(message, stop_exec);
}

void PDEData::tick() {
  // Relaxed order is enough for a plain counter. The interrupt test comes last because it may
  // throw, and by then the poll is counted and the times are refreshed.
  ticks.fetch_add(1, std::memory_order_relaxed);
  if (const int row = elapsed_row.load(); row > 0) status_times(row, 0);
  test_interrupt(-1);
}

void PDEData::test_interrupt(int /*thread*/) {
  if (key_poll && thread) key_poll(this);
  std::atomic<int32_t>& word = *interrupt_source;
  const int32_t entry = word.load();
  if (entry == 0) return;
  // The value read on entry is kept apart from the one that ends a pause. If 1 turns into 2, the
  // stop test is raised at once; if 1 turns into 3, entry is still 1, no branch below applies, and
  // the next poll reads the 3.
  int32_t value = entry;
  while (value == 1) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    value = word.load();
  }
  if (value == 2) {
    // Only the stop test is consumed here; a close or halt written meanwhile stays.
    int32_t expected = 2;
    if (word.compare_exchange_strong(expected, 0))
      throw RTException("TEST_STOP INTERRUPT", stop_exec);
  }
  if (entry == 3) {
    // The tests here ignore 5, so later polls pass through instead of raising the same close
    // again.
    word.store(5);
    throw RTException(stop_close);
  }
  if (entry == 4) {
    word.store(5);
    throw RTException(stop_now);
  }
}

void PDEData::status_times(int row, uint8_t locked) {
  if (console) return;
  const int32_t wall = static_cast<int32_t>(GlobalData::clock_ms() - start_wall_ms);
  const int64_t cpu = platform::cpu_ms() - start_cpu_ms;
  int32_t last = elapsed_ms.load();
  if (row != 0) {
    // Several threads poll at once: only the one that advances the stored time writes.
    do {
      // A failed exchange reloads last, so this test runs again against the newer time. With 5000
      // stored and two threads at 5200 and 5100, once 5200 is in, the other finds 5100 <= 5200 and
      // leaves without writing.
      if (wall <= last) return;
    } while (!elapsed_ms.compare_exchange_weak(last, wall));
  } else {
    elapsed_ms.store(wall);
  }
  char wall_text[32], cpu_text[32];
  GlobalData::format_elapsed(wall_text, sizeof wall_text, static_cast<uint32_t>(wall));
  GlobalData::format_elapsed(cpu_text, sizeof cpu_text, static_cast<uint32_t>(cpu));
  if (row != 0) {
    // A refresh changes the values only: the labels stay.
    SidePanel::report(side_panel, row, nullptr, wall_text, locked);
    SidePanel::report(side_panel, row + 1, nullptr, cpu_text, locked);
  } else {
    // The returned row is what tick passes back for later refreshes. Those write the CPU time to
    // row + 1, so the two lines must be appended one directly after the other.
    elapsed_row = SidePanel::report(side_panel, 0, "Elapsed Time", wall_text, locked);
    SidePanel::report(side_panel, 0, "CPU Time", cpu_text, locked);
  }
}

void PDEData::log_elapsed_time(const char* text) {
  if (job_log) job_log(text);
}

void PDEData::log_gridstep() {
  BString rms, largest;
  format_significant(rms, DIGITS, true, false, rms_error);
  format_significant(largest, DIGITS, true, false, max_error);
  const int nodes = mesh ? mesh->nnodes : 0;
  const int cells = mesh ? mesh->ncells : 0;
  const int dofs = mesh ? mesh->meshdof : 0;  // the mesh coefficients, not a cell's
  // Copied together with the line's own figures, because the mesh may be replaced before the
  // summary reads them.
  last_pass = GridPass{grid, nodes, cells, rms_error};
  const long long kib = job_memory_kib ? static_cast<long long>(job_memory_kib()) : 0;
  char line[512];
  snprintf(line, sizeof line, "GRID %d Nodes=%d Cells=%d DOF=%d RMS ERR=%s MAX ERR=%s MEM(KiB)=%lld\n",
           grid, nodes, cells, dofs, rms.c_str(), largest.c_str(), kib);
  log_elapsed_time(line);
  if (console) console_progress();
}

void PDEData::console_progress() {
  ++grid_dots;
  fputc('.', stdout);
  if (grid_dots % 50 == 0) printf("\n(%d)", grid_dots);
  fflush(stdout);
}

void PDEData::log_cg_counts() {
  if (cg_counts.length == 0) return;
  FILE* log = find_thread_record(-1)->log_file;
  if (!log) return;
  const MasterMatrix* matrix = master ? master : own_master.get();
  fprintf(log, " %s=", matrix ? matrix->solver.name() : "");
  // Phases with counts 12, 9 and then 7 print as "(12,9)(7)"; an empty phase leaves no brackets.
  for (int i = 1; i <= cg_counts.length; ++i) {
    const NVector& counts = cg_counts[i];
    if (counts.length == 0) continue;
    fprintf(log, "(%d", counts[1]);
    for (int k = 2; k <= counts.length; ++k) fprintf(log, ",%d", counts[k]);
    fputc(')', log);
  }
}

// The two lists are matched by position: with variables 3, 1 and equations 5, 2, variable 1 gives
// 2. A variable whose position lies past the end of the equation list gives 0.
uint16_t PDEData::group_equation(int variable) const {
  const int n = group_variables.length;
  for (int i = 1; i <= n; ++i)
    if (group_variables[i] == variable) return i <= group_equations.length ? group_equations[i] : 0;
  return 0;
}

void PDEData::namedfont(const char* name) {
  // The position in this list is the family number that gets stored, so the order must not change.
  static const char* const families[] = {"Arial", "Times", "Courier"};
  if (!name) return;
  for (int i = 0; i < 3; ++i)
    if (strcasecmp(name, families[i]) == 0) {
      font_family = i;
      return;
    }
}

void PDEData::put_group(int group) {
  TraceGuard trace(find_thread_record(-1), "PDEData::put_group");
  if (!plot_stream) return;
  BFile& out = *plot_stream;
  // The order and widths form the record: two ints, two doubles, two ints and four 16-bit words, 8
  // + 16 + 8 + 8 = 40 bytes. Stage, grid and group are cut to 16 bits, so grid 65536 would be
  // written as 0.
  out.write_int(mesh ? mesh->nnodes : 0);
  out.write_int(mesh ? mesh->ncells : 0);
  out.write_double(rms_error);
  out.write_double(time);
  out.write_int(cycle);
  out.write_int(elapsed_ms.load());
  out.write_ushort(static_cast<uint16_t>(stage_count > 0 ? stage : 0));
  out.write_ushort(static_cast<uint16_t>(grid));
  out.write_ushort(static_cast<uint16_t>(group));
  out.write_ushort(0);
}

int PDEData::getdbflag(const char* name) const {
  int result = 0;
  const int n = dbflag_names.length();
  for (int i = 1; i <= n && i <= dbflag_values.length; ++i) {
    if (strcasecmp(dbflag_names[i].c_str(), name) != 0) continue;
    const int flag_cycle = dbflag_values.keys[i];
    // The search goes on after a match, so a later entry overrides an earlier one. With (0, 1)
    // then (5, 3), cycle 5 gives 3 and other cycles 1; in the reverse order the result is 1
    // throughout.
    if (flag_cycle == 0 || flag_cycle == cycle) result = dbflag_values.values[i];
  }
  return result;
}

void PDEData::set_table_error(int dimensions, double x, double y, double z, const Table* table,
                              const Tree* tree) {
  // The fields are set as one unit under the lock, so two threads cannot mix their points. A later
  // lookup replaces an earlier one that is still pending.
  table_lock.lock("set_table_error", -1);
  table_error = dimensions;
  table_x = x;
  table_y = y;
  table_z = z;
  error_table = table;
  error_place = !tree ? 0 : tree->where.file ? 2 : 1;
  error_where = error_place == 2 ? tree->where.text_loc() : TextLoc();
  table_lock.unlock("set_table_error");
}

int PDEData::check_table_error() {
  if (table_error < 1) return 0;
  TraceGuard trace(find_thread_record(-1), "PDEData::check_table_error");
  std::string message = bad_table_reference;
  message += "\nin file ";
  if (error_table) message += error_table->file_name.c_str();
  char point[256];
  // The table's own dimension count goes before the noted one: a 2D table noted with 3 prints just
  // x and y.
  const int dimensions = error_table && error_table->dimensions > 0 ? error_table->dimensions : table_error;
  if (dimensions <= 1)
    snprintf(point, sizeof point, "\n\nPoint (%g) is outside defined table range.\n", table_x);
  else if (dimensions == 2)
    snprintf(point, sizeof point, "\n\nPoint (%g,%g) is outside defined table range.\n", table_x, table_y);
  else
    snprintf(point, sizeof point, "\n\nPoint (%g,%g,%g) is outside defined table range.\n", table_x,
             table_y, table_z);
  message += point;
  log_elapsed_time("");
  ThreadRecord* record = find_thread_record(-1);
  if (record && record->log_file) fprintf(record->log_file, "%s\n", message.c_str());
  // Cleared before raising, since control does not come back here and the next check would
  // otherwise report the same lookup again.
  table_error = 0;
  // Place 1 has a tree but no script position, so it becomes a run error. Places 0 and 2 go on to
  // the parse error, 0 with an empty location.
  if (error_place == 1) Exec_Error(message.c_str());
  Parse_Error(error_where, message.c_str());
}

void PDEData::clear_table_error() {
  table_error = 0;
  table_x = table_y = table_z = 0;
  error_place = 0;
  error_where = TextLoc();
}

void PDEData::format_value(BString& out, const Tree* tree, Evaluator& eval) {
  TraceGuard trace(find_thread_record(-1), "PDEData::format_value");
  out.release();
  if (tree && tree->valclass == Tree::Complex) {
    // (real,imaginary), each part with the job's significant digits and nothing padded, so
    // that the pair reads as one number.
    double z[2];
    eval.eval_complex_in(z, tree);
    // A DIGITS outside 1 to 17 falls back to 8. At 17 digits a part takes up to 24 characters, so
    // the pair with its brackets and comma needs 51 and fits the 64-byte buffer.
    const int digits = DIGITS > 0 && DIGITS <= 17 ? DIGITS : 8;
    char text[64];
    snprintf(text, sizeof text, "(%.*g,%.*g)", digits, z[0], digits, z[1]);
    out.assign_text(text);
    return;
  }
  format_significant(out, DIGITS, false, false, eval.eval_root(tree));
}
