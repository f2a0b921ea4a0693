// The stage actions the job thread's states call on the problem record: parse, grid, analysis,
// run, final plots, next stage, stop and close. Each returns the next state; the helpers fix
// the stage-dependent controls, size the solution storage and lay out the plot panel.
#pragma once

#include "base/BString.h"
#include "problem/SelectorSettings.h"

class LoadVector;
class PDEData;

namespace Control {
int do_parse(PDEData* problem);      // PDEParsed
int do_gridgen(PDEData* problem);    // PDEGridded
int do_analyze(PDEData* problem);    // PDEAnalyzed
int do_runjob(PDEData* problem);     // the solver's result, normally PDESolved
int do_finalplots(PDEData* problem); // PDEEndStage
// PDEGridded for the next stage on the same record, PDEDefined for a re-definition, PDEDone.
int do_nextstage(PDEData* problem);
int do_stop(PDEData* problem, int state);  // PDEDone or PDEEndStage
// Optimisation: starts the search and sets the first point; after each solve feeds the
// objective and sets the next point, false when the search has ended (the parameters then
// keep the last point tried and the record's optimise_point holds the best vertex).
void do_optimize(PDEData* problem);
bool do_nextoptimize(PDEData* problem);
void get_optvars(PDEData* problem, bool final);
void do_close(PDEData* problem);

// The parse stage's steps and helpers.
int parse_file(PDEData* problem);   // PDEParsed, or PDEClose when the script cannot be opened
void build_header(PDEData* problem);
void aliases(PDEData* problem);
int find_magic(PDEData* problem, const char* name);  // parameter number, 0 when absent
// The solver's option lines: "LOG Threads=..." in the debug file and the job-log line of the
// worker count, the order, each variable's order (or "No Variables!"), the time-stepping
// preference and the direct solver.
void log_options(PDEData* problem);
// Pane and record numbers of the monitors and plots, captions, and (first stage) the plot
// record file's header.
void initialize_plots(PDEData* problem);
// The pane caption: the title, or "title #mode" for a plot of one eigenmode.
void eig_caption(PDEData* problem, int mode, int pane, const BString& title);
// Every control of the record at its default, before the script's SELECT section.
void preset(PDEData* problem);
// The controls a batch member inherits from its parent's record.
void batch_presets(PDEData* problem, const PDEData* parent);
// The working error limits, order, regrid switch and cell limit of the current stage.
void check_select_override(PDEData* problem);
// The effective order, local coefficient count and basis of every variable from its declared
// order and the working order; returns the largest order (the working order without variables).
int order_selection(PDEData* problem);
// The cell, side and (3D) leg rules of the dimension and the working order.
void set_quadratures(PDEData* problem);
// Mesh-control defaults, the geometric order and the solution storage of the problem kind.
bool sizes(PDEData* problem);
// The mesh's lists of solution vectors: label, coefficients, node count and variable of each.
void ulinks(PDEData* problem);
// The record's evaluator, made and bound to the problem handle when nobody gave one.
void bind_evaluator(PDEData* problem);
// The eigenvalue file of stage n ("_eigen.txt" when n < 1, else "_eigen_<n>.txt").
void eig_write(PDEData* problem, int n);
// Saves the new mesh as "<name>_initialmesh.xfr" for later runs of the problem.
void mesh_dump(PDEData* problem);
// The selector load lists the parser keeps: every staged entry, the INITIAL SELECT entries and
// the SELECT entries.
enum LoadList : int { base_loads = 1, initial_loads = 2, select_loads = 3 };
// Appends the deferred stores of the list's entries on the record to stores; returns the count
// of entries no setting of the record reads.
int record_loads(PDEData* problem, LoadList list, LoadVector& stores);
// Writes the list's values into their settings, in the order given.
void apply_loads(PDEData* problem, LoadList list);
// The number of stages: the STAGES selector or the count the staged definitions give.
int stage_total(const PDEData* problem);
// The path of the job's output file with the suffix: outdir (with the subfolder) + name + suffix.
BString output_path(PDEData* problem, const char* suffix);

// Texts of the parse stage.
inline constexpr const char* open_error_title = "ERROR";
inline constexpr const char* open_error = "Can't Open File: ";
inline constexpr const char* find_magic_crash = "find_magic crash";
inline constexpr int max_threads = 24;  // worker threads a job runs with at most
inline constexpr const char* no_variables = "No Variables!";
// Texts of the grid, run and stage-end actions.
inline constexpr const char* initial_mesh_suffix = "_initialmesh.xfr";
inline constexpr const char* no_autoread = "NO AUTOREAD\n";
inline constexpr const char* mesh_imported = "Mesh Import Complete\n";
inline constexpr const char* mesh_generated = "Mesh Generation Complete\n";
inline constexpr const char* saved_mesh_changed =
    "Saved initial mesh not used: the domain or mesh controls changed\n";
inline constexpr const char* saved_mesh_unread = "Saved initial mesh not read: ";
inline constexpr const char* mesh_dump_written = "Mesh dump written to %s\n";
inline constexpr const char* illegal_dimension = "ILLEGAL DIMENSION %d";
inline constexpr const char* illegal_order = SelectorSettings::illegal_order_text;
inline constexpr const char* gridgen_catch = "do_gridgen Catches RTException (%d,%p,%p) (dbf=%p)\n";
inline constexpr const char* dbinit_ends_run = "DBINIT>2 ENDS RUN";
inline constexpr const char* next_stage_question = "Start Next Stage?";
inline constexpr const char* done_notice = "DONE\nClick to continue";
inline constexpr const char* eigen_file_error = "Can't open Eigenvalue File";
inline constexpr const char* hardmonitor_eigen =
    "HARDMONITOR is not supported in Eigenvalue problems.";
inline constexpr const char* program_name = "Varnoke";
inline constexpr const char* version_text = "8.00";
}  // namespace Control

// The stage table a job thread runs; tests script it, the programs keep the defaults.
struct JobStages {
  int (*parse)(PDEData*) = Control::do_parse;
  int (*gridgen)(PDEData*) = Control::do_gridgen;
  int (*analyze)(PDEData*) = Control::do_analyze;
  int (*runjob)(PDEData*) = Control::do_runjob;
  int (*finalplots)(PDEData*) = Control::do_finalplots;
  int (*nextstage)(PDEData*) = Control::do_nextstage;
  int (*stop)(PDEData*, int) = Control::do_stop;
  void (*optimize)(PDEData*) = Control::do_optimize;
  void (*close)(PDEData*) = Control::do_close;
};
