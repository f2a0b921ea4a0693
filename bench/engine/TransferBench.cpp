// Transfer file benchmark: the mesh dump and the restart file (one quadratic field) of a
// tri6 square of 2 n^2 cells, their reading back, and the table export at 10^4 and 10^6
// points. The reference writes the same count of numbers with std::to_chars into one
// buffered file, so the dump reads as a ratio to plain number formatting.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <string>

#include "plot/DataExport.h"
#include "plot/PlotBase.h"
#include "text/TableToken.h"
#include "problem/Transfer.h"
#include "support/FileBench.h"
#include "support/CompMeshFixtures.h"
#include "support/CoordinateEvaluator.h"
#include "support/TempDir.h"
#include "support/TreeBuild.h"

namespace {

struct Job {
  TempDir dir;
  NumberedSquare square;
  explicit Job(int n) : square(n, 2) {
    square.pde.problem_name = "bench";
    square.pde.output_folder.assign_text((dir.path() + "/").c_str());
    square.pde.mesh = &square.mesh;
    for (int c = 1; c <= square.mesh.ncells; ++c) square.mesh.cellmat[c] = 1;
  }
  std::string write(bool field) {
    DataExport out(kind_transfer, &square.pde);
    out.noheader = 1;
    out.file_spec = BString("bench.xfr");
    if (field) {
      using namespace tb;
      out.exprs.push(bin(treeop::addop, bin(treeop::mulop, coord(1), coord(1)), bin(treeop::mulop, coord(2), coord(2))));
      out.expr_names.push(BString("u"));
    }
    CoordinateEvaluator eval;
    out.transfer_export(&eval);
    return dir.file("bench.xfr");
  }
};

void BM_MeshDump(benchmark::State& state) {
  Job job(static_cast<int>(state.range(0)));
  std::string path;
  for (auto _ : state) path = job.write(false);
  per_cell(state, job.square.mesh.ncells, file_size(path));
}

void BM_RestartFile(benchmark::State& state) {
  Job job(static_cast<int>(state.range(0)));
  std::string path;
  for (auto _ : state) path = job.write(true);
  per_cell(state, job.square.mesh.ncells, file_size(path));
}

void BM_ReadRestart(benchmark::State& state) {
  Job job(static_cast<int>(state.range(0)));
  const std::string path = job.write(true);
  for (auto _ : state) {
    TableToken token;
    token.open(path.c_str());
    Transfer t(&job.square.pde);
    t.token = &token;
    if (!t.check_header()) state.SkipWithError("header");
    try {
      t.load_transfer();
    } catch (const Transfer::Invalid&) {
      state.SkipWithError(t.error_text.c_str());
    }
    benchmark::DoNotOptimize(t.mesh->ncells);
  }
  per_cell(state, job.square.mesh.ncells, file_size(path));
}

// The same count of node coordinates and integers as the dump, by std::to_chars.
void BM_ToCharsReference(benchmark::State& state) {
  Job job(static_cast<int>(state.range(0)));
  const CompMesh& m = job.square.mesh;
  const std::string path = job.dir.file("reference.txt");
  for (auto _ : state) {
    FILE* f = fopen(path.c_str(), "w");
    char buffer[64];
    for (int n = 1; n <= m.nnodes; ++n) {
      for (double x : {m.pos[n].x, m.pos[n].y}) {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 12);
        *r.ptr++ = ' ';
        fwrite(buffer, 1, static_cast<size_t>(r.ptr - buffer), f);
      }
      for (int k = 0; k < 4; ++k) {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, n);
        *r.ptr++ = ' ';
        fwrite(buffer, 1, static_cast<size_t>(r.ptr - buffer), f);
      }
      fputc('\n', f);
    }
    for (int c = 1; c <= m.ncells; ++c) {
      for (int k = 0; k < 14; ++k) {
        auto r = std::to_chars(buffer, buffer + sizeof buffer, c);
        *r.ptr++ = ' ';
        fwrite(buffer, 1, static_cast<size_t>(r.ptr - buffer), f);
      }
      fputc('\n', f);
    }
    fclose(f);
  }
  per_cell(state, m.ncells, file_size(path));
}

// A table of n x n points over the square: cost per point.
void BM_Table(benchmark::State& state) {
  Job job(30);
  job.square.mesh.bounding_box();
  PlotBase base(&job.square.pde, 1);
  base.zoombox = DRect3{0, 0, 0, 1, 1, 0};
  DataExport table(kind_table, &job.square.pde);
  table.plotbase = &base;
  table.noheader = 1;
  table.export_points[0] = table.export_points[1] = static_cast<int16_t>(state.range(0));
  using namespace tb;
  table.exprs.push(bin(treeop::addop, bin(treeop::mulop, coord(1), coord(1)), bin(treeop::mulop, coord(2), coord(2))));
  table.expr_names.push(BString("u"));
  CoordinateEvaluator eval;
  for (auto _ : state) table.table_export(&eval);
  const double points = static_cast<double>(state.range(0)) * static_cast<double>(state.range(0));
  state.counters["points_per_s"] = benchmark::Counter(points, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_MeshDump)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartFile)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRestart)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCharsReference)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
