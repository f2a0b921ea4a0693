// Transfer file benchmark: the mesh dump and the restart file (one quadratic field) of a
// tri6 square of 2 n^2 cells, their reading back, and the table export at 10^4 and 10^6
// points. The reference writes the same count of numbers with std::to_chars into one
// buffered file, so the dump reads as a ratio to plain number formatting. In 3D a layered
// box's mesh dump (up to about 10^6 tetrahedra) is read, and imported into the box's script,
// each timed apart: the import should take no longer than the reading, both linear in size.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "meshgen/MeshImport.h"
#include "plot/DataExport.h"
#include "plot/PlotBase.h"
#include "text/TableToken.h"
#include "problem/Transfer.h"
#include "support/FileBench.h"
#include "support/CompMeshFixtures.h"
#include "support/CoordinateEvaluator.h"
#include "support/GriddedScript.h"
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

// A one-layer box, x and y in 0..4, z in 0..1, of spacing near 1/n (about 95 n^3
// tetrahedra): its script.
std::string box_script(int n) {
  return "COORDINATES CARTESIAN3\nSELECT NGRID=" + std::to_string(4 * n) +
         "\nVARIABLES u\nEQUATIONS u: div(grad(u)) + 4 = 0\nEXTRUSION z = 0, 1" +
         "\nBOUNDARIES\nSURFACE 1 VALUE(u)=0\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (4,0) TO (4,4) TO (0,4) TO CLOSE\nEND";
}

// The box's mesh generated and dumped once per size for all the 3D benchmarks.
struct Box3d {
  TempDir dir;
  std::string script, path;
  int cells = 0;
  explicit Box3d(int n) : script(box_script(n)) {
    GriddedScript g(script, 1);
    if (g.grid() != PDEGridded) return;
    cells = g.mesh->ncells;
    g.write(dir, "box.xfr");
    path = dir.file("box.xfr");
  }
};

Box3d& box3d(int n) {
  static std::map<int, std::unique_ptr<Box3d>> made;
  std::unique_ptr<Box3d>& b = made[n];
  if (!b) b = std::make_unique<Box3d>(n);
  return *b;
}

// The box's dump read into a record of the script's problem; null when it was refused.
std::unique_ptr<Transfer> read_box(GriddedScript& target, const Box3d& box) {
  auto t = std::make_unique<Transfer>(&target.s.problem);
  try {
    if (!t->read_file(box.path.c_str())) return nullptr;
  } catch (const Transfer::Invalid&) {
    return nullptr;
  }
  return t;
}

void BM_Read3d(benchmark::State& state) {
  Box3d& box = box3d(static_cast<int>(state.range(0)));
  if (box.cells == 0) return state.SkipWithError("the box was not meshed");
  GriddedScript target(box.script, 1);
  for (auto _ : state) {
    std::unique_ptr<Transfer> t = read_box(target, box);
    if (!t) return state.SkipWithError("the dump was refused");
    benchmark::DoNotOptimize(t->mesh->ncells);
  }
  per_cell(state, box.cells, file_size(box.path));
}

// The import alone: the record is read and the script's 3D domain built before the clock runs.
void BM_Import3d(benchmark::State& state) {
  Box3d& box = box3d(static_cast<int>(state.range(0)));
  if (box.cells == 0) return state.SkipWithError("the box was not meshed");
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<GriddedScript>(box.script, 1);
    std::unique_ptr<Transfer> t = read_box(*target, box);
    if (!t || !target->prepare3d()) return state.SkipWithError("no record or no domain");
    state.ResumeTiming();
    if (!MeshImport::importmesh(*target->mesh, t.get(), false)) return state.SkipWithError("import refused");
    benchmark::DoNotOptimize(target->mesh->ncells);
    state.PauseTiming();
    target.reset();
    t.reset();
    state.ResumeTiming();
  }
  per_cell(state, box.cells, 0);
}

}  // namespace

BENCHMARK(BM_Read3d)->Arg(6)->Arg(12)->Arg(22)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Import3d)->Arg(6)->Arg(12)->Arg(22)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeshDump)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartFile)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadRestart)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToCharsReference)->Arg(70)->Arg(707)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Table)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
