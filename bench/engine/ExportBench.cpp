// Data export benchmark: the VTK, TecPlot and netCDF exports of a P2 solution on a tri6
// square of 2 n^2 cells in two materials (netCDF on an m x m grid), each against the cost of
// evaluating the same values alone (the nodes of the straight copy, or the grid points
// located in the mesh), so the writing overhead reads as a ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "io/CDF.h"
#include "mesh/CompMesh.h"
#include "plot/PlotMesh.h"
#include "support/FileBench.h"
#include "support/ExportSquare.h"

namespace {

// One value, u, on the square (held on the heap, as the tests hold the record).
struct Job : ExportSquare {
  DataExport out;
  explicit Job(int n, int kind) : ExportSquare(n), out(kind, &pde) {
    out.plotbase = &base;
    out.list_index = 1;
    out.exprs.push(tb::var("u"));
    out.expr_names.push(BString("u"));
  }
};

// One mesh export (its writer and file) per iteration, always the first frame.
void mesh_export(benchmark::State& state, int kind, void (DataExport::*writer)(Evaluator*), const char* file) {
  auto held = std::make_unique<Job>(static_cast<int>(state.range(0)), kind);
  Job& job = *held;
  for (auto _ : state) {
    job.out.sequence = 1;
    (job.out.*writer)(&job.eval);
  }
  per_cell(state, job.mesh.ncells, file_size(job.dir.file(file)));
}

void BM_Vtk(benchmark::State& state) { mesh_export(state, kind_vtk, &DataExport::vtk_export, "sq_01.vtk"); }
void BM_Tecplot(benchmark::State& state) { mesh_export(state, kind_tecplot, &DataExport::tecp_export, "sq_01.tec"); }

// The values alone: every node of the straight copy evaluated in its first cell, once per
// material it belongs to (what both mesh exports evaluate); the copy itself included.
void BM_NodeValuesReference(benchmark::State& state) {
  auto held = std::make_unique<Job>(static_cast<int>(state.range(0)), kind_vtk);
  Job& job = *held;
  double sum = 0;
  for (auto _ : state) {
    const std::unique_ptr<PlotMesh> copy = job.out.linear_copy();
    job.eval.set_mesh(job.mesh);
    std::vector<int> first(static_cast<size_t>(copy->nnodes) + 1);
    for (int m = 1; m <= 2; ++m) {
      std::fill(first.begin(), first.end(), 0);
      for (int c = 1; c <= copy->ncells; ++c)
        if (copy->cellmat[c] == m)
          for (int v = 1; v <= 3; ++v)
            if (!first[static_cast<size_t>(copy->nodix(c, v))]) first[static_cast<size_t>(copy->nodix(c, v))] = c;
      for (int node = 1; node <= copy->nnodes; ++node)
        if (first[static_cast<size_t>(node)])
          sum += job.out.node_value(&job.eval, *copy, first[static_cast<size_t>(node)], node, 1, nullptr);
    }
  }
  benchmark::DoNotOptimize(sum);
  per_cell(state, job.mesh.ncells, 0);
}

// netCDF: an m x m grid over the square of 2 n^2 cells (n = range 0, m = range 1).
void BM_Cdf(benchmark::State& state) {
  auto held = std::make_unique<Job>(static_cast<int>(state.range(0)), kind_cdf);
  Job& job = *held;
  job.base.zoombox = DRect3{0, 0, 0, 1, 1, 0};
  job.base.npointx = job.base.npointy = static_cast<int32_t>(state.range(1));
  // The first output makes the file and the point finder (both once per run); each timed
  // output then writes the steady file's one data set again.
  job.out.sequence = 1;
  job.out.cdf_export(&job.eval);
  for (auto _ : state) job.out.cdf_export(&job.eval);
  job.out.cdf_writer->flush();
  per_cell(state, job.mesh.ncells, file_size(job.dir.file("sq_01.cdf")));
  state.counters["points_per_s"] = benchmark::Counter(static_cast<double>(state.range(1) * state.range(1)),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

// The grid values alone: each point located and evaluated.
void BM_GridValuesReference(benchmark::State& state) {
  auto held = std::make_unique<Job>(static_cast<int>(state.range(0)), kind_cdf);
  Job& job = *held;
  const int m = static_cast<int>(state.range(1));
  job.mesh.finder.build_finder(job.mesh, nullptr);
  job.eval.set_mesh(job.mesh);
  double sum = 0;
  for (auto _ : state)
    for (int i = 0; i < m; ++i)
      for (int j = 0; j < m; ++j) {
        const DPoint3 p{double(i) / (m - 1), double(j) / (m - 1), 0};
        if (job.mesh.finder.find_cell(job.mesh, *job.eval.point, p, false, 0, 0.01) > 0)
          sum += job.eval.eval_root(job.out.exprs[1]);
      }
  benchmark::DoNotOptimize(sum);
  state.counters["points_per_s"] =
      benchmark::Counter(static_cast<double>(m) * m, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

BENCHMARK(BM_Vtk)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tecplot)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NodeValuesReference)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cdf)->Args({70, 100})->Args({707, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridValuesReference)->Args({70, 100})->Args({707, 1000})->Unit(benchmark::kMillisecond);
