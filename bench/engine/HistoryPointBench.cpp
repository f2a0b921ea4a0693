// History points per time step: one `history_point` call for a HISTORY at ten AT points on P2
// squares of about 10^4 and 10^6 cells. Each call locates the ten points in the mesh (the
// finder is built once per mesh, on the first call) and evaluates the expression there, so
// its cost should not grow with the mesh beyond the depth of the point search.
#include <benchmark/benchmark.h>

#include <memory>

#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "plot/DoPlot.h"
#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/Evaluator.h"
#include "support/CompMeshFixtures.h"
#include "support/TreeBuild.h"

namespace {

// The unit square in 2 n^2 P2 triangles with one time history of x + y at ten points.
struct HistoryCase {
  NumberedSquare square;
  PDEData& p = square.pde;
  std::unique_ptr<PDEData> slot{&p};  // the evaluator's problem slot (not owning)
  Evaluator ev;
  explicit HistoryCase(int n) : square(n, 2) {
    p.mesh = &square.mesh;
    p.dimension = 2;
    p.handle = &slot;
    p.plot_list.reset(new PlotList);
    ev.bind(&slot);
    auto* h = new HistoryPlot(10, &p);
    h->abscissa_kind = 'T';
    h->exprs.push(tb::add(tb::coord(1), tb::coord(2)));
    const double points[10][2] = {{0.1, 0.1}, {0.2, 0.3}, {0.3, 0.5}, {0.4, 0.7}, {0.5, 0.9},
                                  {0.6, 0.2}, {0.7, 0.4}, {0.8, 0.6}, {0.9, 0.8}, {0.5, 0.5}};
    for (const auto& q : points) h->at_points.push(tb::bin(treeop::pointval, tb::num(q[0]), tb::num(q[1])));
    Plot::push(*p.plot_list, h);
    p.histories.push(p.plot_list->count);
  }
  ~HistoryCase() { (void)slot.release(); }
};

void BM_HistoryPointPerStep(benchmark::State& state) {
  HistoryCase c(static_cast<int>(state.range(0)));
  double t = 0;
  DoPlot::history_point(c.p, nullptr, c.ev, 'T', t);  // the finder's build, once per mesh
  for (auto _ : state) DoPlot::history_point(c.p, nullptr, c.ev, 'T', t += 1e-3);
  state.counters["cells"] = c.square.mesh.ncells;
}

}  // namespace

BENCHMARK(BM_HistoryPointPerStep)->Arg(71)->Arg(707)->Unit(benchmark::kMicrosecond);
