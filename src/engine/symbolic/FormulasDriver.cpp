// The equation-analysis driver: one run turns the parsed problem into the analysed trees that
// assembly and plotting evaluate, stage by stage in a fixed order, and writes the analysis
// listing and its summaries into the job thread's log.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/GlobalData.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "domain/Domain.h"
#include "domain/Region.h"
#include "expr/Tree.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

namespace {
const char* const recursive_definition = "Recursive Definition of %s";
const char* const unused_heading = "\n==UNUSED== PARAMETER DEFINITIONS:\n";
const char* const cse_line = "\n\n=== %d STORED COMMON SUBEXPRESSIONS === \n\n";

// The listing banner, written before any stage when the listing is on.
const char* const banner[] = {
    "\n----------- EQUATION ANALYSIS ---------------\n",
    "Equations in the following listings are presented as computation trees turned sideways.\n",
    "Columns represent levels of the Tree, and are delimited by '|'\n",
    "In this representation, the expression a+b*c appears as:\n",
    "|   + |   * |   C\n",
    "            |   B\n",
    "      |   A\n",
    "Derivatives are represented by appending a dot and the differentiated coordinate.\n",
    "The operator <V> represents volume integration weighted by basis function.\n",
    "A dotted volume integral represents volume integration weighted by the indicated\n",
    "derivative of the basis function.\n",
    "The operator <S.c> represents surface integration weighted by the indicated\n",
    "direction cosine.\n",
    "Vector components are listed top to bottom as Z,Y,X, so that turning\n",
    "the Tree sideways produces X,Y,Z left to right.\n\n\n",
};

// The definition a self-reference was found in, by its region and layer kept apart.
const Tree* self_definition(const ParamDef& d, int region, int layer) {
  if (layer >= 1 && region >= 1 && layer <= d.by_layer_region.length &&
      region <= d.by_layer_region[layer].length && d.by_layer_region[layer][region])
    return d.by_layer_region[layer][region];
  if (layer >= 1 && layer <= d.by_layer.length && d.by_layer[layer]) return d.by_layer[layer];
  if (region >= 1 && region <= d.by_region.length && d.by_region[region])
    return d.by_region[region];
  return d.global;
}
}  // namespace

std::string Formulas::format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

FILE* Formulas::log_file() const {
  ThreadRecord* record = find_thread_record(-1);
  return record ? record->log_file : nullptr;
}

bool Formulas::listing() const { return problem && problem->getdbflag("FORMULAS") != 0; }

bool Formulas::timing() const { return problem && problem->timing; }

uint32_t Formulas::elapsed_since(uint32_t mark) { return GlobalData::clock_ms() - mark; }

// A region's layer number names the layer the region lies in (the parse numbers plane
// regions layer 1, the layered build numbers its volumes 1..n), so it cannot mark a record to
// pass over: skipping on it would leave every region without equations. Every region of the
// computational domain is analysed; the records carry no brick mark, the one mark that would
// exclude a region.
bool Formulas::skip_region(int) const { return false; }

std::string Formulas::region_label(int region) const {
  const Domain* domain = problem ? problem->domain : nullptr;
  if (domain && domain->regions && region >= 1 && region <= domain->regions->count) {
    BString label;
    domain->region_label(label, region);
    return label.c_str();
  }
  return format("Region %d", region);
}

void Formulas::set_nonlinear(Equation& equation, const char*) { equation.nonlinear = 1; }

void Formulas::set_nonlinear(int variable, const char* reason) {
  if (!problem) return;
  for (int e = 1; e <= problem->equations.count; ++e)
    if (Equation* q = problem->equations[e]; q && q->variable == variable) set_nonlinear(*q, reason);
}

void Formulas::order_parameters() {
  if (params.param_dependencies() <= 0) return;
  const ParamDef* d = params.entry(params.self_param);
  if (!d) return;
  const std::string text = format(recursive_definition, d->name());
  Parse_Error(self_definition(*d, params.self_at_region, params.self_at_layer), text.c_str());
}

void Formulas::write_unused(FILE* file) const {
  if (!file) return;
  std::fputs(unused_heading, file);
  int total = 0;
  for (int p = 1; p <= params.count; ++p) {
    if (params.used.find(p) > 0) continue;
    const ParamDef* d = params.entry(p);
    std::fprintf(file, " %*s", params.name_width, d ? d->name() : "");
    total += params.name_width;
    if (total > 120) {
      std::fputc('\n', file);
      total = 0;
    }
  }
  std::fputc('\n', file);
}

int Formulas::analyze_eq() {
  TRACE_ROUTINE("Formulas::analyze_eq");
  const bool L = listing();
  FILE* F = log_file();
  const uint32_t start = GlobalData::clock_ms();
  if (L && F)
    for (const char* line : banner) std::fputs(line, F);
  problem->common_table.length = 0;
  order_parameters();
  lock_params();
  if (F) params.summarize(F, L);
  if (timing() && F) std::fprintf(F, "Timing: Parameters %d ms\n", int(elapsed_since(start)));
  build_fits(L);
  build_equations(L);
  build_globals(L);
  summarize_equations(F, L);
  build_bcs(L);
  summarize_bcs(F, L);
  build_constraints(L);
  build_init(initial_values, analysed_initial_values, problem->initial_fits, "INITIAL VAL");
  build_init(initial_rates, analysed_initial_rates, problem->initial_dt_fits, "INITIAL DT");
  check_fit_dependencies();
  tag_movable_points();
  build_plots(L);
  summarize_plots(F, L);
  if (problem->settings.CSE) cse_fits(L);
  summarize_fits(F, L);
  if (F) std::fprintf(F, cse_line, problem->common_table.length);
  write_unused(F);
  if (timing() && F)
    std::fprintf(F, "Timing: Total FORMULA processing %d ms\n", int(elapsed_since(start)));
  if (F) std::fflush(F);
  return 1;
}

