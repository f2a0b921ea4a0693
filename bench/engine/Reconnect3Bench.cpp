// Tetrahedral reconnection benchmark: one call of the driver (three passes) on a jittered
// Kuhn cube of about 10^5 and 10^6 cells, with all five operations or one kind alone.
// Reported as cells per second per pass, so that the per-cell cost at 10^6 reads against the
// 10^5 run of the same binary; the counters give the operations carried out and the dihedral
// angles before and after: the smallest (degrees), the shares below 10 degrees (slivers) and
// 20 degrees, and the mean and largest radius ratio (3 for the regular tetrahedron).
// With VARNOKE_RECONNECT3_DUMP set to a folder, the all-operations runs write their starting
// and reconnected meshes there as start-N and reconnected-N (.node/.ele) for
// bench/peers/reconnect3d_vs_tetgen.sh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "ShapeShares.h"
#include "refine/ReconnectTags.h"
#include "support/MeshQuality.h"
#include "support/ReconnectTets.h"
#include "support/TetFiles.h"

namespace {

// The shape figures of the live cells, with slivers below 10 degrees and a 20 degree bound;
// `inverted` counts the cells of signed volume not above 0.
struct Shapes : ShapeShares {
  Shapes() : ShapeShares{10, 20} {}
  int inverted = 0;
};

Shapes shapes(const CompMesh& m) {
  Shapes s;
  for (int c = 1; c <= m.ncells; ++c) {
    if (!m.cell_live(c)) continue;
    const DPoint3 &a = m.pos[m.nodix(c, 1)], &b = m.pos[m.nodix(c, 2)], &p = m.pos[m.nodix(c, 3)], &q = m.pos[m.nodix(c, 4)];
    s.inverted += !(CoreMesh::signed_volume(a, b, p, q) > 0);
    TetraMeasure t;
    t.compute(a, b, p, q);
    s.add(mesh_quality::smallest_dihedral(m, c), t.ratio);
  }
  s.finish();
  return s;
}

// Argument 0: the cubes per side; argument 1: the operation code, 0 for all five.
void BM_Reconnect3Jittered(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0)), code = static_cast<int>(state.range(1));
  double cells = 0, done = 0;
  Shapes first, last;
  for (auto _ : state) {
    state.PauseTiming();
    // A jitter of 0.2 of a cube keeps every Kuhn tetrahedron positive (0.3 turns some over).
    auto f = std::make_unique<reconnect_tets::CubeTets>(n, 0.2, 11);
    if (code != 0) f->pde.settings.adjust_passes = {code};
    cells = live_count(f->mesh, 3);
    first = shapes(f->mesh);
    if (first.inverted > 0) {
      state.SkipWithError("an inverted starting cell");
      state.ResumeTiming();
      break;
    }
    const char* dump = code == 0 ? std::getenv("VARNOKE_RECONNECT3_DUMP") : nullptr;
    if (dump) write_node_ele(f->mesh, std::string(dump) + "/start-" + std::to_string(n));
    state.ResumeTiming();
    done = f->mesh.do_reconnections(nullptr);
    state.PauseTiming();
    last = shapes(f->mesh);
    if (dump) write_node_ele(f->mesh, std::string(dump) + "/reconnected-" + std::to_string(n));
    f.reset();
    state.ResumeTiming();
  }
  state.counters["cells"] = cells;
  state.counters["operations"] = done;
  state.counters["inverted_after"] = last.inverted;
  state.counters["dihedral_min_before"] = first.least;
  state.counters["dihedral_min_after"] = last.least;
  report_shapes(state, first, last, cells);
}

}  // namespace

// 6 n^3 tetrahedra: 105 456 and 998 250 (n = 26, 55); by kind at 10^5.
BENCHMARK(BM_Reconnect3Jittered)
    ->Args({26, 0})
    ->Args({55, 0})
    ->Args({26, reconnect::SWAP})
    ->Args({26, reconnect::SPLIT})
    ->Args({26, reconnect::INSERT})
    ->Args({26, reconnect::PURGE})
    ->Args({26, reconnect::RECENTER})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
