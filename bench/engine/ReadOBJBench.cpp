// Reading OBJ surfaces of the closed n x n x n grid cube (12 n^2 triangles, one group per
// side): about 10^4 and 10^5 triangles, in triangles per second, beside the floor of merely
// reading the same file's lines, so the per-triangle cost at 10^5 reads against 10^4 as a
// ratio on a noisy machine.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "domain/ReadOBJ.h"
#include "support/OBJCubeFile.h"

namespace {

// The cube's surface as an OBJ file, one group per side; its triangle count.
long write_cube(const std::string& path, int n) {
  long triangles = 0;
  const std::string text = cube_obj_text(n, &triangles);
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return 0;
  std::fputs(text.c_str(), f);
  std::fclose(f);
  return triangles;
}

std::string cube_file(int n) {
  return "/tmp/varnoke-readobj-bench-" + std::to_string(getpid()) + "-" + std::to_string(n) + ".obj";
}

void BM_ReadOBJ(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = cube_file(n);
  const long triangles = write_cube(path, n);
  const BString name(path.c_str());
  for (auto _ : state) {
    OBJData record;
    if (!ReadOBJ::read_obj(record, name, nullptr, TextLoc())) state.SkipWithError(record.error.c_str());
    benchmark::DoNotOptimize(record.vertices.length);
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  unlink(path.c_str());
}

// The floor: the lines of the same file read and counted.
void BM_ReadLines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const std::string path = cube_file(n);
  const long triangles = write_cube(path, n);
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "r");
    char line[1024];
    long count = 0;
    while (f && std::fgets(line, sizeof line, f)) ++count;
    if (f) std::fclose(f);
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * triangles);
  unlink(path.c_str());
}

}  // namespace

// n = 29: 10092 triangles; n = 91: 99372.
BENCHMARK(BM_ReadOBJ)->Arg(29)->Arg(91)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLines)->Arg(29)->Arg(91)->Unit(benchmark::kMillisecond);
