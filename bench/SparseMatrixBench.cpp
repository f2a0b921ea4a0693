// Bandwidth of the sparse matrix-vector product on a million rows: the 5-point and 9-point
// Laplacians of a 1000 x 1000 grid and a 19-point stencil (the second ring of a triangulated
// grid, as P2 elements couple), each built the way assembly builds a system (node adjacency,
// then build_node_pattern). mvthread runs with 1, 2, 4 and 8 workers and is reported as
// effective bytes per second (values and column indices of the matrix, x read once, y written
// once) next to a STREAM-style triad of 10 million doubles on the same team, timed right
// before it in every iteration; "of_triad" is their ratio. One worker means the serial form.
//
// For comparison the same product runs on a compact row copy (one array of columns, one of
// values and the row starts, as to_csr writes them), with the same extended-precision row sums
// in the same order, so its result is bitwise mv's: the ratio between the two is what the row
// layout costs the solver's products. BM_CompactCopyBuild times making that copy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "vector/DVector.h"
#include "vector/DVectorPool.h"
#include "base/ServiceThreadVector.h"
#include "sparse/SparseMatrix.h"
#include "support/AssembledLayout.h"
#include "BenchTriad.h"

namespace {

constexpr int side = 1000;
constexpr int rows = side * side;
constexpr int triad_length = 10'000'000;

struct Offset {
  int dx, dy;
  double weight;
};

// The three stencils: 5-point, 9-point and the 19 points within hexagonal distance 2.
int stencil(int kind, Offset* out) {
  int n = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      bool in = false;
      if (kind == 5) in = std::abs(dx) + std::abs(dy) <= 1;
      if (kind == 9) in = std::abs(dx) <= 1 && std::abs(dy) <= 1;
      if (kind == 19) in = std::abs(dx + dy) <= 2;
      if (!in) continue;
      const bool centre = dx == 0 && dy == 0;
      out[n++] = {dx, dy, centre ? 2.0 * kind : -1.0 - 1e-3 * n};
    }
  return n;
}

// A grid system: node adjacency from the stencil, the pattern by build_node_pattern (one
// equation per node), values written through the rows.
std::unique_ptr<SparseMatrix> make_system(int kind) {
  Offset offsets[25];
  const int n = stencil(kind, offsets);
  SparseMatrix adjacency(rows, rows);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      const int i = y * side + x + 1;
      for (int k = 0; k < n; ++k) {
        const int cx = x + offsets[k].dx, cy = y + offsets[k].dy;
        if (cx >= 0 && cx < side && cy >= 0 && cy < side)
          adjacency.set_element(i, cy * side + cx + 1, 0, 0.0);
      }
    }
  auto A = std::make_unique<SparseMatrix>();
  assembled_layout::lay_out(*A, adjacency);
  for (int i = 1; i <= rows; ++i) {
    LDVector& r = A->edit_row(i);
    for (int p = 1; p <= r.length; ++p) r.values[p] = r.keys[p] == i ? 2.0 * kind : -1.0;
  }
  return A;
}

struct System {
  std::unique_ptr<SparseMatrix> A;
  DVector x{rows}, y{rows};
  int64_t bytes = 0;
  explicit System(int kind) : A(make_system(kind)) {
    for (int i = 1; i <= rows; ++i) x[i] = 1.0 + 1e-6 * i;
    bytes = A->stored_pairs() * static_cast<int64_t>(sizeof(double) + sizeof(int32_t)) +
            2 * static_cast<int64_t>(rows) * static_cast<int64_t>(sizeof(double));
  }
};

System& system(int kind) {
  static System five(5), nine(9), nineteen(19);
  return kind == 5 ? five : kind == 9 ? nine : nineteen;
}

// The compact row copy of a system and the record of its product kernel.
struct CompactCopy {
  DVector values;
  LVector columns, starts;
  const double* x = nullptr;
  double* y = nullptr;
  explicit CompactCopy(System& s) {
    s.A->to_csr(values, columns, starts);
    x = s.x.data;
    y = s.y.data;
  }
};

CompactCopy& compact(int kind) {
  static CompactCopy five(system(5)), nine(system(9)), nineteen(system(19));
  return kind == 5 ? five : kind == 9 ? nine : nineteen;
}

// y_i = row i . x over the compact copy, summed as mv sums.
void compact_kernel(void* data, int first, int last, int, ThreadIndex) {
  const CompactCopy& c = *static_cast<CompactCopy*>(data);
  const double* v = c.values.data;
  const int32_t* k = c.columns.data;
  const int32_t* start = c.starts.data;
  for (int i = first; i <= last; ++i) {
    long double s = 0;
    for (int e = start[i]; e < start[i + 1]; ++e) s += static_cast<long double>(v[e]) * c.x[k[e]];
    c.y[i] = static_cast<double>(s);
  }
}

using bench_triad::make_team;
using bench_triad::TriadData;
using bench_triad::TriadVectors;

TriadVectors& triad_vectors() {
  static TriadVectors v(triad_length);
  return v;
}

void run_triad(ServiceThreadVector* team, TriadData& t) {
  bench_triad::run_triad(team, t, triad_length);
}

// Times op and, right before it in every iteration, the triad on the same team; reports the
// op's effective bytes per second, the triad's and their ratio.
template <class Op>
void paired(benchmark::State& state, int64_t bytes, Op op) {
  using clock = std::chrono::steady_clock;
  auto team = make_team(static_cast<int>(state.range(0)));
  TriadVectors& v = triad_vectors();
  TriadData t = v.data();
  double op_seconds = 0, triad_seconds = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    run_triad(team.get(), t);
    const auto t1 = clock::now();
    op(team.get());
    benchmark::ClobberMemory();
    const auto t2 = clock::now();
    triad_seconds += std::chrono::duration<double>(t1 - t0).count();
    const double seconds = std::chrono::duration<double>(t2 - t1).count();
    op_seconds += seconds;
    state.SetIterationTime(seconds);
  }
  const double n = static_cast<double>(state.iterations());
  const double op_rate = n * static_cast<double>(bytes) / op_seconds;
  const double triad_rate = n * triad_length * 3.0 * sizeof(double) / triad_seconds;
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["triad_bytes_per_second"] =
      benchmark::Counter(triad_rate, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  state.counters["of_triad"] = op_rate / triad_rate;
}

void BM_Triad(benchmark::State& state) {
  auto team = make_team(static_cast<int>(state.range(0)));
  TriadVectors& v = triad_vectors();
  TriadData t = v.data();
  for (auto _ : state) run_triad(team.get(), t);
  state.SetBytesProcessed(state.iterations() * triad_length * 3 *
                          static_cast<int64_t>(sizeof(double)));
}

// y = A x; args: workers, stencil points.
void BM_Mvthread(benchmark::State& state) {
  System& s = system(static_cast<int>(state.range(1)));
  paired(state, s.bytes, [&s](ServiceThreadVector* team) { s.A->mvthread(s.y, s.x, team); });
}

// y = A^T x with the per-worker partial vectors.
void BM_Mtvthread(benchmark::State& state) {
  System& s = system(static_cast<int>(state.range(1)));
  static DVectorPool pool;
  paired(state, s.bytes, [&s](ServiceThreadVector* team) { s.A->mtvthread(s.y, s.x, team, pool); });
}

// y = A x on the compact row copy.
void BM_CompactCopyMv(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(1));
  System& s = system(kind);
  CompactCopy& c = compact(kind);
  paired(state, s.bytes, [&c](ServiceThreadVector* team) {
    ServiceThreadVector::run(team, compact_kernel, &c, rows, "Bench::compact");
  });
}

// Making the compact copy (serial): what a solver would pay once per assembled matrix.
void BM_CompactCopyBuild(benchmark::State& state) {
  System& s = system(static_cast<int>(state.range(0)));
  DVector values;
  LVector columns, starts;
  for (auto _ : state) {
    s.A->to_csr(values, columns, starts);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * s.bytes);
}

void stencil_args(benchmark::internal::Benchmark* b) {
  for (int kind : {5, 9, 19})
    for (int workers : {1, 2, 4, 8}) b->Args({workers, kind});
}

BENCHMARK(BM_Triad)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mvthread)->Apply(stencil_args)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mtvthread)->Apply(stencil_args)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactCopyMv)->Apply(stencil_args)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactCopyBuild)->Arg(5)->Arg(9)->Arg(19)->Unit(benchmark::kMillisecond);

}  // namespace
