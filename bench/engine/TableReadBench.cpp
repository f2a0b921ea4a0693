// Table file benchmark: a 1000 x 1000 table file (two axes and one DATA block of 10^6
// numbers) read into a table record, beside the floor of converting the same numbers with
// std::from_chars alone; and the SPLINE of a table solved one axis at a time beside the whole
// band system. With VARNOKE_TABLE_FILE set the reads take that file (bench/peers/
// table_read_vs_numpy.sh gives numpy.loadtxt the same numbers), else one written here.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "base/RTException.h"
#include "numerics/dnurbsurface.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"
#include "problem/TableList.h"
#include "script/TableParserData.h"
#include "support/TempDir.h"

namespace {

constexpr int side = 1000;

// The file's text: axes 0..999 named x and y, values of a smooth function with 9 digits.
std::string written_table() {
  std::string text;
  char number[32];
  for (const char* name : {"x", "y"}) {
    text += name;
    text += " 1000";
    for (int i = 0; i < side; ++i) {
      text.push_back(' ');
      text += std::to_string(i);
    }
    text += "\n";
  }
  text += "DATA\n";
  for (int j = 0; j < side; ++j) {
    for (int i = 0; i < side; ++i) {
      const double v = std::sin(0.01 * i) * std::cos(0.013 * j) * 1000 + 0.5;
      const auto r = std::to_chars(number, number + sizeof number, v, std::chars_format::general, 9);
      text.push_back(' ');
      text.append(number, r.ptr);
    }
    text.push_back('\n');
  }
  return text;
}

const std::string& table_text() {
  static const std::string text = [] {
    if (const char* path = std::getenv("VARNOKE_TABLE_FILE")) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      return s.str();
    }
    return written_table();
  }();
  return text;
}

PDEData& named_problem() {
  static PDEData problem;
  static bool named = false;
  if (!named) {
    SymTable* outer = problem.scopes.nest();
    for (int i = 0; i < 2; ++i) {
      BString key(i == 0 ? "X" : "Y");
      auto* r = new IDRecord(key, key.hash());
      r->set(CoordinateId, i + 1, 0, 0, nullptr);
      outer->insert(r);
    }
    named = true;
  }
  return problem;
}

void BM_TableFileRead(benchmark::State& state) {
  const std::string& text = table_text();
  for (auto _ : state) {
    TableList list;
    list.add("bench.tbl");
    TableParserData d(&named_problem(), list);
    d.fill = {1};
    d.open_text(text, "bench.tbl");
    d.read();
    benchmark::DoNotOptimize(list.entry(1)->grid->data2[side][side]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_TableFileRead)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The floor: every number of the file converted by std::from_chars, blanks skipped, nothing
// stored.
void BM_FromCharsAlone(benchmark::State& state) {
  const std::string& text = table_text();
  const size_t data = text.find("DATA") + 4;
  for (auto _ : state) {
    const char* p = text.data() + data;
    const char* end = text.data() + text.size();
    double sum = 0, v = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\n')) ++p;
      if (p == end) break;
      const auto r = std::from_chars(p, end, v);
      sum += v;
      p = r.ptr == p ? p + 1 : r.ptr;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() - data));
}
BENCHMARK(BM_FromCharsAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void grid(int nu, int nv, DVector& U, DVector& V, DVector2& D) {
  U.resize(nu, nu);
  V.resize(nv, nv);
  for (int i = 1; i <= nu; ++i) U[i] = i + 0.3 * std::sin(i);
  for (int j = 1; j <= nv; ++j) V[j] = j + 0.2 * std::cos(j);
  D.Resize(nu, nu);
  for (int i = 1; i <= nu; ++i) {
    D[i].resize(nv, nv);
    for (int j = 1; j <= nv; ++j) D[i][j] = std::sin(0.1 * i) * std::cos(0.07 * j);
  }
}

// SPLINE of an n x n table, one axis at a time: O(n^2).
void BM_SplineAxes(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DVector U, V;
  DVector2 D;
  grid(n, n, U, V, D);
  DVector2 R;  // the data as rows over u, as tables hold them
  R.Resize(n, n);
  for (int j = 1; j <= n; ++j) {
    R[j].resize(n, n);
    for (int i = 1; i <= n; ++i) R[j][i] = D[i][j];
  }
  for (auto _ : state) {
    dnurbsurface s;
    s.interpolate_axes(U, V, R);
    benchmark::DoNotOptimize(s.controls.element(1, 1, 1));
  }
  state.counters["points"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_SplineAxes)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same through the whole band system: O(n nv^2).
void BM_SplineWhole(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  DVector U, V;
  DVector2 D;
  grid(n, n, U, V, D);
  for (auto _ : state) {
    dnurbsurface s;
    s.interpolate(U, V, D, false);
    benchmark::DoNotOptimize(s.controls.element(1, 1, 1));
  }
  state.counters["points"] = static_cast<double>(n) * n;
}
BENCHMARK(BM_SplineWhole)->Arg(125)->Arg(250)->Unit(benchmark::kMillisecond);

}  // namespace
