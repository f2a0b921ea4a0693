// The volume build of OBJ surfaces of the closed n x n x n grid cube (12 n^2 triangles, one
// group per side, the points on the cube's edges written once per side): about 10^4 and 10^5
// triangles, in triangles per second. The surface stages (regions and faces, the
// connectivity check, the fronts with their merged nodes, orientation and spacings, the
// spacing induction) apart from the whole build with the volume's growth, so that the
// per-triangle cost at 10^5 reads against 10^4 as a ratio.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "meshgen/MeshGeneration.h"
#include "meshgen/NodeFront3d.h"
#include "meshgen/OBJVolume.h"
#include "support/OBJBoxes.h"
#include "support/OBJCubeFile.h"

namespace {

const char sides[] =
    "BOUNDARY CONDITIONS\n  'side1' : VALUE(u) = 0\n  'side2' : VALUE(u) = 1\n  'side3' : NATURAL(u) = 0\n"
    "  'side4' : NATURAL(u) = 0\n  'side5' : NATURAL(u) = 0\n  'side6' : NATURAL(u) = 0\n";

// Runs `stage` on a fresh script of the n x n x n cube's surface in each iteration, the
// script's making and freeing untimed; `stage` returns false once it has skipped the run with
// an error. Counts the cube's triangles as the items processed.
template <class Stage>
void run_on_cube(benchmark::State& state, Stage stage) {
  long triangles = 0;
  const std::string text = cube_obj_text(static_cast<int>(state.range(0)), &triangles);
  for (auto _ : state) {
    state.PauseTiming();
    auto script = std::make_unique<OBJScript>(text, sides);
    state.ResumeTiming();
    if (!stage(*script)) break;
    state.PauseTiming();
    script.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * triangles);
}

void BM_OBJSurfaceStages(benchmark::State& state) {
  run_on_cube(state, [&](OBJScript& script) {
    OBJData& record = *script.problem().obj_data;
    std::string fault;
    if (!ReadOBJ::build_regions(record) || !ReadOBJ::validate_import(record, fault)) {
      state.SkipWithError("the cube's surface was refused");
      return false;
    }
    ReadOBJ::init_nodefronts(record);
    ReadOBJ::build_frontmeshes(record);
    for (auto& front : record.fronts) ReadOBJ::induce_scales(*front, 0.25);
    return true;
  });
}

void BM_OBJVolumeBuild(benchmark::State& state) {
  run_on_cube(state, [&](OBJScript& script) {
    const std::string error = script.mesh();
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return false;
    }
    state.counters["cells"] = script.m().ncells;
    return true;
  });
}

}  // namespace

BENCHMARK(BM_OBJSurfaceStages)->Arg(29)->Arg(91)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OBJVolumeBuild)->Arg(29)->Arg(91)->Iterations(1)->Unit(benchmark::kMillisecond);
