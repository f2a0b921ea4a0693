// The stage actions the job thread's states call on the problem record. Each returns the
// next state. Until the stage issues build them they are no-ops that return the state a
// successful stage leads to.
#pragma once

class PDEData;

namespace Control {
int do_parse(PDEData* problem);      // PDEParsed
int do_gridgen(PDEData* problem);    // PDEGridded
int do_analyze(PDEData* problem);    // PDEAnalyzed
int do_runjob(PDEData* problem);     // PDESolved
int do_finalplots(PDEData* problem); // PDEEndStage
int do_nextstage(PDEData* problem);  // PDEDone: one stage only
int do_stop(PDEData* problem, int state);  // PDEDone
void do_optimize(PDEData* problem);
void do_close(PDEData* problem);

// The parse stage's steps and helpers.
int parse_file(PDEData* problem);   // PDEParsed, or PDEClose when the script cannot be opened
void build_header(PDEData* problem);
void aliases(PDEData* problem);
int find_magic(PDEData* problem, const char* name);  // parameter number, 0 when absent
void initialize_plots(PDEData* problem);
// Every control of the record at its default, before the script's SELECT section.
void preset(PDEData* problem);
// The effective order, local coefficient count and basis of every variable from its declared
// order and the working order; returns the largest order (the working order without variables).
int order_selection(PDEData* problem);
// The cell, side and (3D) leg rules of the dimension and the working order.
void set_quadratures(PDEData* problem);
// Texts of the parse stage.
inline constexpr const char* open_error_title = "ERROR";
inline constexpr const char* open_error = "Can't Open File: ";
inline constexpr const char* find_magic_crash = "find_magic crash";
inline constexpr int max_threads = 24;  // worker threads a job runs with at most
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
