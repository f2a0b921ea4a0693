// Front search benchmark. 2D: the lens test, the nearest node ahead, the wall hit and the
// vertex pick on star-shaped fronts of 10^3, 10^4 and 10^5 segments with their spacing, through
// the front's bins and queue, and the whole-front scans of the same queries at 10^3 as the
// reference in the same binary. 3D: the faces ahead of a node and the crossed-triangle test
// on cube surfaces of 10^3, 10^4 and 10^5 nodes, and the taco pass closing 10^4 and 10^5
// faces (many small cube shells). Queries in ns per call, the taco pass in tetrahedra per
// second; every size should cost about the same per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <random>
#include <vector>

#include "mesh/CompMesh.h"
#include "meshgen/FrontMesh.h"
#include "meshgen/NodeFront2d.h"
#include "problem/PDEData.h"
#include "support/FrontFixture.h"

namespace {

void per_call(benchmark::State& state, int64_t calls) {
  state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(calls) * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

struct Setup {
  PDEData pde;
  CompMesh mesh{&pde};
  std::unique_ptr<NodeFront2d> m;
  std::vector<DPoint3> a, b, c, dir;
  std::vector<int> node;
  explicit Setup(int count) {
    mesh.set_dim_order(2, 1, 1);
    const double s = 2 * M_PI * 5 / count;
    mesh.default_spacing = s;
    m = std::make_unique<NodeFront2d>(pde, &mesh, nullptr, s, s);
    m->region = 1;
    std::vector<std::pair<double, double>> pts;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0, 1);
    for (int i = 0; i < count; ++i) {
      const double t = 2 * M_PI * i / count, r = 5 + std::sin(5 * t) + 0.1 * s * u(rng);
      pts.push_back({r * std::cos(t), r * std::sin(t)});
    }
    front_fixture::add_loop(*m, pts, s);
    m->index_front();
    for (int k = 1; k <= count; ++k) m->vertex_data(k, nullptr);
    // Queries about one spacing long at the front's own nodes, as the moves ask them.
    for (int q = 0; q < 1000; ++q) {
      const int k = 1 + static_cast<int>(u(rng) * count);
      const DPoint3 p = m->front->pos[k];
      a.push_back(p);
      b.push_back(p + s * DPoint3{u(rng) - 0.5, u(rng) - 0.5, 0});
      c.push_back(p + s * DPoint3{u(rng) - 0.5, u(rng) - 0.5, 0});
      dir.push_back(m->protodir[k]);
      node.push_back(k);
    }
  }
};

Setup& setup(int count) {
  static std::vector<std::pair<int, std::unique_ptr<Setup>>> all;
  for (auto& [n, s] : all)
    if (n == count) return *s;
  all.emplace_back(count, std::make_unique<Setup>(count));
  return *all.back().second;
}

template <class Query>
void run(benchmark::State& state, bool scans, Query query) {
  Setup& s = setup(static_cast<int>(state.range(0)));
  s.m->use_scans = scans;
  int64_t sum = 0;
  for (auto _ : state)
    for (size_t q = 0; q < s.a.size(); ++q) sum += query(s, q);
  s.m->use_scans = false;
  benchmark::DoNotOptimize(sum);
  per_call(state, static_cast<int64_t>(s.a.size()));
}

auto validate = [](Setup& s, size_t q) { return int64_t(s.m->validate(s.a[q], s.b[q], 0, 0, 0, 0)); };
auto close_node = [](Setup& s, size_t q) { return int64_t(s.m->close_node(s.a[q], s.b[q], s.c[q], s.node[q], 0, 0)); };
auto hit_wall = [](Setup& s, size_t q) {
  return int64_t(s.m->hit_wall(s.node[q], s.dir[q], 0, 3 * s.mesh.default_spacing) > 0);
};
// A vertex whose data changed goes back into the queue, then the sharpest one is picked.
auto pick = [](Setup& s, size_t q) {
  const int k = s.node[q];
  if (!s.m->use_scans) s.m->index.queue(k, s.m->vcosine[k]);
  double best;
  int live;
  return int64_t(s.m->pick_vertex(best, live));
};

void BM_Validate(benchmark::State& st) { run(st, false, validate); }
void BM_CloseNode(benchmark::State& st) { run(st, false, close_node); }
void BM_HitWall(benchmark::State& st) { run(st, false, hit_wall); }
void BM_PickVertex(benchmark::State& st) { run(st, false, pick); }
void BM_ValidateScan(benchmark::State& st) { run(st, true, validate); }
void BM_CloseNodeScan(benchmark::State& st) { run(st, true, close_node); }
void BM_HitWallScan(benchmark::State& st) { run(st, true, hit_wall); }
void BM_PickVertexScan(benchmark::State& st) { run(st, true, pick); }

// ---- 3D.

// Appends the surface of the cube [o, o + size]^3, each side an n x n grid of squares split in
// two, to the front, with parents in the parent mesh; every face's normal points inside.
void add_cube_surface(FrontMesh& f, CompMesh& parent, const DPoint3& o, double size, int n) {
  std::map<std::tuple<int, int, int>, int> nodes;
  auto node = [&](int i, int j, int k) {
    const auto key = std::make_tuple(i, j, k);
    auto it = nodes.find(key);
    if (it != nodes.end()) return it->second;
    const DPoint3 p = o + (size / n) * DPoint3{double(i), double(j), double(k)};
    const int fn = f.new_node(p, 0);
    f.parent[fn] = parent.new_node(p, 0);
    nodes[key] = fn;
    return fn;
  };
  const DPoint3 centre = o + (size / 2) * DPoint3{1, 1, 1};
  auto face = [&](int a, int b, int c) {
    const DPoint3 g = (1.0 / 3) * (f.pos[a] + f.pos[b] + f.pos[c]);
    const DPoint3 nrm = DPoint::cross(f.pos[b] - f.pos[a], f.pos[c] - f.pos[a]);
    if (DPoint::dot(nrm, centre - g) < 0) std::swap(b, c);
    const int e = f.new_frontcell();
    f.set_nodix3(e, a, b, c);
    for (const int v : {a, b, c}) f.new_nodecell(v, e);
  };
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side <= n; side += n)
      for (int u = 0; u < n; ++u)
        for (int v = 0; v < n; ++v) {
          auto at = [&](int du, int dv) {
            int c[3];
            c[axis] = side;
            c[(axis + 1) % 3] = u + du;
            c[(axis + 2) % 3] = v + dv;
            return node(c[0], c[1], c[2]);
          };
          face(at(0, 0), at(1, 0), at(1, 1));
          face(at(0, 0), at(1, 1), at(0, 1));
        }
}

void prepare_front(FrontMesh& f, CompMesh& parent, const DRect3& box, double boxsize) {
  parent.set_dim_order(3, 1, 1);
  f.parentmesh = &parent;
  f.region = 1;
  f.resolve_nabors2();
  f.node_resize();
  f.cell_resize();
  f.build_boxes(box, 1, boxsize);
  for (int c = 1; c <= f.ncells; ++c) f.face_data(c);
  for (int k = 1; k <= f.nnodes; ++k) f.rebuild_vertex(k);
}

struct Setup3 {
  PDEData pde;
  CompMesh parent{&pde};
  FrontMesh f{&pde, 1, 0, 3.0, 0};
  std::vector<int> node, a, b;
  // The same queries in node order: neighbouring queries touch neighbouring memory, as the
  // front's own sweep does; the random order above measures the cache misses too.
  std::vector<size_t> sorted;
  explicit Setup3(int count) {
    pde.quiet = true;
    const int n = std::max(2, static_cast<int>(std::lround(std::sqrt(count / 6.0))));
    parent.set_dim_order(3, 1, 1);
    f.set_dim_order(2, 1, 1);
    add_cube_surface(f, parent, {0, 0, 0}, 1, n);
    DRect3 box;
    box.xmin = box.ymin = box.zmin = -0.01;
    box.xmax = box.ymax = box.zmax = 1.01;
    const double s = 1.0 / n;
    // Boxes of 2.6 spacings at every size (the largest front has 50 boxes a side).
    prepare_front(f, parent, box, 2.6 * s);
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> pick(1, f.nnodes);
    for (int q = 0; q < 1000; ++q) {
      const int k = pick(rng);
      // The node advances one spacing straight inside; the far side lies beyond three.
      DPoint3 d = DPoint3{0.5, 0.5, 0.5} - f.pos[k];
      d = (1.0 / DPoint::length(d)) * d;
      f.protodir[k] = d;
      f.protoscale[k] = s;
      f.protopos[k] = f.pos[k] + s * d;
      node.push_back(k);
      a.push_back(f.nearset[k][1]);
      b.push_back(f.nearset[k][f.nearset[k].length / 2 + 1]);
    }
    for (size_t q = 0; q < node.size(); ++q) sorted.push_back(q);
    std::sort(sorted.begin(), sorted.end(), [this](size_t x, size_t y) { return node[x] < node[y]; });
  }
};

Setup3& setup3(int count) {
  static std::vector<std::pair<int, std::unique_ptr<Setup3>>> all;
  for (auto& [n, s] : all)
    if (n == count) return *s;
  all.emplace_back(count, std::make_unique<Setup3>(count));
  return *all.back().second;
}

void find_hits3(benchmark::State& state, bool in_order) {
  Setup3& s = setup3(static_cast<int>(state.range(0)));
  int64_t sum = 0;
  for (auto _ : state)
    for (size_t i = 0; i < s.node.size(); ++i) {
      s.f.find_hits(s.node[in_order ? s.sorted[i] : i]);
      sum += s.f.hits.length;
    }
  benchmark::DoNotOptimize(sum);
  per_call(state, static_cast<int64_t>(s.node.size()));
}

void cut_cell3(benchmark::State& state, bool in_order) {
  Setup3& s = setup3(static_cast<int>(state.range(0)));
  int64_t sum = 0;
  for (auto _ : state)
    for (size_t i = 0; i < s.node.size(); ++i) {
      const size_t q = in_order ? s.sorted[i] : i;
      const int k = s.node[q];
      s.f.boxgrid.gather(s.f.pos[k], true);
      sum += s.f.cut_cell(k, s.a[q], s.b[q]) ? 1 : 0;
    }
  benchmark::DoNotOptimize(sum);
  per_call(state, static_cast<int64_t>(s.node.size()));
}

void BM_FindHits3(benchmark::State& st) { find_hits3(st, false); }
void BM_FindHits3InOrder(benchmark::State& st) { find_hits3(st, true); }
void BM_CutCell3(benchmark::State& st) { cut_cell3(st, false); }
void BM_CutCell3InOrder(benchmark::State& st) { cut_cell3(st, true); }

// Unit cubes two apart in a block, 12 faces each, closed by the taco pass (repeated while it
// closes any); tetrahedra per second over the passes.
void do_tacos3(benchmark::State& state, bool queue) {
  const int cubes = static_cast<int>(state.range(0)) / 12;
  const int side = static_cast<int>(std::ceil(std::cbrt(cubes)));
  int64_t made = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto pde = std::make_unique<PDEData>();
    pde->quiet = true;
    auto parent = std::make_unique<CompMesh>(pde.get());
    auto f = std::make_unique<FrontMesh>(pde.get(), 1, 0, 3.0, 0);
    parent->set_dim_order(3, 1, 1);
    parent->default_spacing = 10;
    f->set_dim_order(2, 1, 1);
    for (int c = 0; c < cubes; ++c)
      add_cube_surface(*f, *parent, 2.0 * DPoint3{double(c % side), double((c / side) % side), double(c / (side * side))},
                       1, 1);
    DRect3 box;
    box.xmin = box.ymin = box.zmin = -0.5;
    box.xmax = box.ymax = box.zmax = 2.0 * side + 0.5;
    prepare_front(*f, *parent, box, 0.84);
    f->use_tacoqueue = queue;
    LDVector border;
    state.ResumeTiming();
    while (f->do_tacos(border, nullptr, f->featureparams, 0) > 0) {
    }
    made += parent->ncells;
    state.PauseTiming();
    f.reset();
    parent.reset();
    pde.reset();
    state.ResumeTiming();
  }
  state.counters["tets_per_s"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kIsRate);
}

void BM_DoTacos3(benchmark::State& st) { do_tacos3(st, true); }
void BM_DoTacos3Scan(benchmark::State& st) { do_tacos3(st, false); }

}  // namespace

BENCHMARK(BM_Validate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloseNode)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitWall)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickVertex)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ValidateScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CloseNodeScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HitWallScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PickVertexScan)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindHits3)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindHits3InOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutCell3InOrder)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CutCell3)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DoTacos3)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DoTacos3Scan)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
