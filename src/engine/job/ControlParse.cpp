// The parse stage: stamps the run, reads the script into a fresh problem record, notes which
// stage-dependent controls the script defines, and chooses the job's next state.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>

#include "base/BTime.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "job/Control.h"
#include "job/JobState.h"
#include "job/PDEThread.h"
#include "problem/FrontEnd.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/SelectorSettings.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "text/TextFile.h"
#include "text/symtab.h"

namespace {
constexpr const char* script_extension = ".pde";
constexpr const char* order_names[] = {"Null", "Linear", "Quadratic", "Cubic"};
constexpr const char* empty_script = "The script file is empty.";
constexpr const char* unfinished_definition = "The definition ends before it is complete.";

// True when the file is held whole and holds nothing but blanks.
bool blank_file(const TextFile* file) {
  if (!file || file->input_open()) return false;
  const BStringVector& lines = file->lines();
  for (int i = 1; i <= lines.length(); ++i)
    for (const char* c = lines[i].c_str(); *c; ++c)
      if (*c != ' ' && *c != '\t' && *c != '\r' && *c != '\f' && *c != '\v') return false;
  return true;
}

// The error of a text source (a -param word) whose definition its end left incomplete.
[[noreturn]] void refuse_unfinished(PDEThread* job, const BString& source) {
  if (job) job->log_line((std::string(source.c_str()) + ": " + unfinished_definition).c_str());
  RTException error((std::string(unfinished_definition) + "\n").c_str(), stop_parse);
  error.set_info(source.c_str());
  throw error;
}

// An empty script is its own error: there is no position a grammar error could name.
[[noreturn]] void refuse_empty(PDEThread* job, const BString& path) {
  if (job) job->log_line(empty_script);
  // Ended by a line break as the grammar's messages are.
  RTException error((std::string(empty_script) + "\n").c_str(), stop_parse);
  error.set_info(path.c_str());
  throw error;
}

}  // namespace

namespace Control {

void build_header(PDEData* problem) {
  TraceGuard trace(find_thread_record(-1), "Control::build_header");
  BTime clock;
  clock.now(0);
  if (problem->thread) problem->thread->header_time = clock;
  clock.text(problem->run_time_text);
  problem->header.assign_text(problem->problem_name);
  problem->header.append_text(script_extension);
  problem->header.append_text("  ");
  problem->header.append(problem->run_time_text);
}

void aliases(PDEData* problem) {
  static const int codes[4] = {1, 2, 3, 6};
  const BStringVector& names = problem->coordinate_names;
  for (int k = 0; k < 4; ++k) {
    if (problem->axis_alias[k].length() != 0) continue;
    if (codes[k] <= names.length()) problem->axis_alias[k].assign(names[codes[k]]);
    else if (codes[k] <= problem->coordinate_labels.length())
      problem->axis_alias[k].assign(problem->coordinate_labels[codes[k]]);
  }
}

int find_magic(PDEData* problem, const char* name) {
  try {
    BString key(name);
    SymTable* global = problem->scopes.top() >= 1 ? problem->scopes.scope(1) : nullptr;
    if (!global) return 0;
    const IDRecord* symbol = static_cast<const IDRecord*>(global->find(key, key.hash()));
    return symbol ? symbol->index : 0;
  } catch (...) {
    Dialog::askok(nullptr, "", find_magic_crash);
    return 0;
  }
}

void log_options(PDEData* problem) {
  TraceGuard trace(find_thread_record(-1), "Control::log_options");
  PDEThread* job = problem->thread;
  const SelectorSettings& s = problem->settings;
  // The staged choices the solver strategy takes; their defaults are the preset ones.
  const int speed = s.loaded(SelectorSettings::prefer_speed_setting, 1) != 0;
  const int stability = s.loaded(SelectorSettings::prefer_stability_setting, 0) != 0;
  const bool direct = s.loaded(SelectorSettings::direct_setting, 0) != 0;
  const bool mkl = s.loaded(SelectorSettings::mkl_setting, 1) != 0;
  const int workers = job ? job->threads : 1;
  const int order = problem->working_order;
  if (FILE* debug = job ? job->debug_file() : nullptr)
    fprintf(debug, "LOG Threads=%d Order=%d Speed=%d Stability=%d\n", workers, order, speed,
            stability);
  const char* order_name = order >= 0 && order <= 3 ? order_names[order] : order_names[0];
  char piece[64];
  snprintf(piece, sizeof piece, " %d Threads  %s ", workers, order_name);
  BString line(piece);
  const int variables = problem->variables.count();
  if (variables > 0) {
    line.push('(');
    for (int v = 1; v <= variables; ++v) {
      const int own = v <= problem->vorder.length ? problem->vorder[v] : order;
      snprintf(piece, sizeof piece, v > 1 ? ",%d" : "%d", own);
      line.append_text(piece);
    }
    line.append_text(") ");
  } else {
    line.append_text(no_variables);
  }
  const char* preference = "";
  if (problem->time_dependent && speed) preference = "speed ";
  else if (problem->time_dependent && stability) preference = "stability ";
  line.push(' ');
  line.append_text(preference);
  if (direct) {
    line.append_text(" Direct ");
    if (mkl) line.append_text("MKL");
  }
  // log_line ends the line and stamps it with the elapsed times.
  if (job) job->log_line(line.c_str());
}

int parse_file(PDEData* problem) {
  TraceGuard trace(find_thread_record(-1), "Control::parse_file");
  PDEThread* job = problem->thread;
  if (!problem->parser_data) {
    problem->parser_data = std::make_shared<PDEParserData>(problem);
    problem->parser = std::make_shared<PDEParser>(*problem->parser_data);
  }
  PDEParserData& data = *problem->parser_data;
  const BString path = job ? job->script_path : BString();
  if (!data.initialize(path.c_str())) {
    if (!problem->quiet) {
      BString text(open_error);
      text.append(path);
      Dialog::warning(nullptr, open_error_title, text.c_str());
    }
    return PDEClose;
  }
  if (blank_file(data.sources.file(1))) refuse_empty(job, path);
  preset(problem);
  // The script's constants (points, radii, loop bounds, selector values) and its implicit
  // curves are evaluated while it is read.
  bind_evaluator(problem);
  FILE* echo = job ? job->debug_file() : nullptr;
  problem->scopes.nest();
  data.sources.reset(echo);
  data.error_count = 0;
  data.require_end = 1;
  problem->current_location.clear();
  problem->reading_script = true;
  try {
    problem->parser->parse();
  } catch (const RTException& e) {
    // A command-line definition that ends before it is complete is that word's error, not
    // one of the script's line where the parser noticed it.
    if (e.category() != stop_parse || data.unfinished_source.empty() ||
        (e.info() && data.unfinished_source.compare_text(e.info()) == 0))
      throw;
    refuse_unfinished(job, data.unfinished_source);
  }
  problem->reading_script = false;
  // The script's objective makes the job an optimisation run.
  if (job) job->optimize = problem->optimise;
  // A BATCH script makes the job a batch job that runs the scripts it lists.
  if (job && problem->batch_script) {
    job->has_batch = 1;
    job->batch_list = problem->batch_list;
  }
  // SELECT RANDOM_SEED, with any value, 0 included, makes the job's random numbers repeat
  // from run to run.
  if (problem->random && problem->settings.random_seed_given)
    problem->random->seed(static_cast<uint32_t>(problem->settings.RANDOM_SEED));
  return PDEParsed;
}

int do_parse(PDEData* problem) {
  TraceGuard trace(find_thread_record(-1), "Control::do_parse");
  PDEThread* job = problem->thread;
  build_header(problem);
  if (problem->stage == 1 && job && job->log_file) {
    fprintf(job->log_file, "\nSTART %s%s\n", problem->outdir.c_str(), problem->header.c_str());
    if (job->options.flush_log) fflush(job->log_file);
  }
  const int parsed = parse_file(problem);
  problem->errlim_param = find_magic(problem, "ERRLIM");
  problem->xerrlim_param = find_magic(problem, "XERRLIM");
  problem->terrlim_param = find_magic(problem, "TERRLIM");
  problem->order_param = find_magic(problem, "ORDER");
  problem->regrid_param = find_magic(problem, "REGRID");
  problem->cell_limit_param = find_magic(problem, "CELL_LIMIT");
  if (job && job->has_batch) return PDEBatchrun;
  if (job && job->options.parse_only) return PDEDone;
  if (parsed != PDEParsed) return parsed;
  aliases(problem);
  initialize_plots(problem);
  // SELECT THREADS sets the job's worker count (the preference gave the first one).
  if (problem->stage == 1 && job && problem->settings.THREADS > 0)
    job->threads = std::min<int32_t>(problem->settings.THREADS, max_threads);
  if (problem->stage == 1 && job && job->threads > max_threads) job->threads = max_threads;
  return PDEParsed;
}

}  // namespace Control
