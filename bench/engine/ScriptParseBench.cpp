// Script parse rate: generated scripts of 1,250 to 10,000 lines (variables, definitions that
// each use the one before, equations) through the lexer alone, the driver alone (no problem
// record, so no actions) and the whole parse with its actions; reported as lines per second,
// so the rate at 10,000 lines reads against the rate at 1,250 (a linear parse keeps it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "support/ThreadLog.h"
#include "text/symtab.h"

namespace {

enum Mode : int { lexer_only = 0, driver_only = 1, whole = 2 };

// A script of about `lines` lines: a tenth variables, a tenth equations, the rest definitions.
std::string script(int lines) {
  const int variables = lines / 10;
  const int definitions = lines - 2 * variables - 4;
  std::string text = "TITLE 'rate'\nVARIABLES\n";
  char line[160];
  for (int v = 1; v <= variables; ++v) {
    snprintf(line, sizeof line, "  u%d\n", v);
    text += line;
  }
  text += "DEFINITIONS\n  k1 = 1.5\n";
  for (int k = 2; k <= definitions; ++k) {
    snprintf(line, sizeof line, "  k%d = k%d*1.0001 + %d\n", k, k - 1, k % 7);
    text += line;
  }
  text += "EQUATIONS\n";
  for (int v = 1; v <= variables; ++v) {
    snprintf(line, sizeof line, "  u%d: div(k%d*grad(u%d)) + u%d = x*y\n", v, 1 + v % definitions,
             v, v % variables + 1);
    text += line;
  }
  text += "BOUNDARIES\nEND\n";
  return text;
}

void parse_rate(benchmark::State& state, Mode mode) {
  const int lines = static_cast<int>(state.range(0));
  const std::string text = script(lines);
  ThreadLog quiet(nullptr);
  for (auto _ : state) {
    PDEData problem;
    problem.scopes.nest();
    {
      PDEParserData data(mode == whole ? &problem : nullptr);
      PDEParser parser(data);
      data.initialize("rate.pde", text.c_str());
      if (mode == lexer_only) {
        data.values.resize(4);
        while (data.readsymbol(0, 0) != PDEParser::eof_symbol) {
        }
      } else {
        data.require_end = 1;
        parser.parse();
      }
    }
    problem.scopes.release(true);
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Lexer(benchmark::State& state) { parse_rate(state, lexer_only); }
void BM_Driver(benchmark::State& state) { parse_rate(state, driver_only); }
void BM_WholeParse(benchmark::State& state) { parse_rate(state, whole); }

BENCHMARK(BM_Lexer)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Driver)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeParse)->Arg(1250)->Arg(2500)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
