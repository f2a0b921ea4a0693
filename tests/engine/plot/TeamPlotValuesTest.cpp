// Plot and transfer values computed on the job's worker team: after a solved P2 run, the
// contour values of two plots (with their ranges and the places of the extremes) and the
// nodal values of a transfer file, computed on teams of 1, 2, 3 and 8 workers, equal the
// serial ones bit for bit; a team of one worker leaves the work to the serial loop, the
// contour lines traced level by level on the team draw the serial display list word for word,
// and the whole restart file is the serial one at every team size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/ServiceThreadVector.h"
#include "base/ThreadTable.h"
#include "draw/Drawing.h"
#include "eval/BorrowedEvaluator.h"
#include "expr/ThreadWorkspace.h"
#include "expr/Tree.h"
#include "expr/TreeOp.h"
#include "expr/TreeVector.h"
#include "plot/DataExport.h"
#include "plot/Plot.h"
#include "plot/PlotBase.h"
#include "plot/PlotList.h"
#include "plot/PlotMesh.h"
#include "support/DrawWords.h"
#include "support/SteadyJob.h"
#include "support/TempDir.h"
#include "vector/BVector.h"
#include "vector/BitVector.h"
#include "vector/DVector2.h"

namespace {

// A P2 solution on an L-shaped domain, refined towards its corner, with two contour plots:
// one of the variable, one of an expression of it and the coordinates.
const char* const two_plots_script =
    "SELECT ERRLIM = 1e-3 ORDER = 2\n"
    "VARIABLES u\n"
    "EQUATIONS u: div(grad(u)) + 1 = 0\n"
    "BOUNDARIES\n"
    "REGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (-1,1) TO (-1,-1) TO (0,-1) TO CLOSE\n"
    "PLOTS\n"
    "CONTOUR(u)\n"
    "CONTOUR(x*u + sin(3*y))\n"
    "END\n";

const int team_sizes[] = {1, 2, 3, 8};

// A team of w workers bound to the job's problem, set as the problem's team while it lives.
class Workers {
public:
  Workers(const std::unique_ptr<PDEData>& slot, int w) : problem_(*slot) {
    team_ = std::make_unique<ServiceThreadVector>(w, stdout, stdout);
    team_->parallel_service(
        [](void* data, int, int, int, ThreadIndex index) {
          ThreadWorkspace::of_thread(index).bind(static_cast<const std::unique_ptr<PDEData>*>(data));
        },
        const_cast<std::unique_ptr<PDEData>*>(&slot), 100, "bind");
    problem_.service_team = team_.get();
  }
  ~Workers() { problem_.service_team = nullptr; }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

private:
  PDEData& problem_;
  std::unique_ptr<ServiceThreadVector> team_;
};

// The trees of a plot's expression k as the contour plot passes them: per region when given.
struct PlotTrees {
  treeVECTOR borrowed;
  const treeVECTOR& of(const Plot& plot, int k) {
    if (k <= plot.region_exprs.length && plot.region_exprs[k].length > 0) return plot.region_exprs[k];
    borrowed.push(plot.exprs[k]);
    return borrowed;
  }
  ~PlotTrees() { borrowed.release(false); }
};

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void expect_same_range(const ValueRange& a, const ValueRange& b) {
  EXPECT_TRUE(same_bits(a.min, b.min)) << a.min << " " << b.min;
  EXPECT_TRUE(same_bits(a.max, b.max)) << a.max << " " << b.max;
  EXPECT_TRUE(same_bits(a.min_at.x, b.min_at.x) && same_bits(a.min_at.y, b.min_at.y));
  EXPECT_TRUE(same_bits(a.max_at.x, b.max_at.x) && same_bits(a.max_at.y, b.max_at.y));
}

void expect_same_values(const DVector& a, const DVector& b) {
  ASSERT_EQ(a.length, b.length);
  int differing = 0;
  for (int i = 1; i <= a.length; ++i) differing += same_bits(a[i], b[i]) ? 0 : 1;
  EXPECT_EQ(differing, 0);
}

class TeamPlotValues : public SteadyJob {
protected:
  void TearDown() override {
    ThreadWorkspace::of_thread(-1).bind(nullptr);
    SteadyJob::TearDown();
  }
  // Solves the script and binds the test thread's workspace to the job's problem.
  void solve() {
    ASSERT_TRUE(run(two_plots_script)) << log();
    // The job's idle state, read here, orders everything the job wrote before it.
    for (int i = 0; i < 2000 && thread->state.load() != PDEIdle; ++i) usleep(1000);
    ASSERT_EQ(thread->state.load(), PDEIdle);
    ThreadWorkspace::of_thread(-1).bind(&thread->problem);
    ASSERT_GT(problem().mesh->ncells, 400);
  }
  std::vector<Plot*> contours() {
    std::vector<Plot*> found;
    const PlotList& list = *problem().plot_list;
    for (int i = 1; i <= list.count; ++i)
      if (list[i] && list[i]->kind == kind_contour && list[i]->plotbase) found.push_back(list[i]);
    return found;
  }
  int own_index() const { return find_thread_record(-1)->index; }
};

}  // namespace

TEST_F(TeamPlotValues, ContourValuesOnTheTeamAreTheSerialOnes) {
  ASSERT_NO_FATAL_FAILURE(solve());
  PDEData& p = problem();
  const std::vector<Plot*> plots = contours();
  ASSERT_EQ(plots.size(), 2u);
  for (Plot* plot : plots) {
    PlotBase& base = *plot->plotbase;
    ASSERT_TRUE(base.pmesh);
    ASSERT_GT(base.pmesh->ncells, 1000);
    BorrowedEvaluator eval(own_index(), *p.mesh, p.current_solution, p.current_time);
    PlotTrees trees;
    const treeVECTOR& exprs = trees.of(*plot, 1);
    DVector serial;
    ValueRange serial_range;
    ASSERT_TRUE(base.build_contour_data(serial, serial_range, exprs, eval.get(), false, false));
    ASSERT_EQ(serial.length, base.pmesh->nnodes);
    EXPECT_LT(serial_range.min, serial_range.max);
    for (const int w : team_sizes) {
      SCOPED_TRACE(w);
      Workers team(thread->problem, w);
      DVector values;
      ValueRange range;
      range.min = 1e300;
      range.max = -1e300;
      EXPECT_EQ(base.team_contour_data(*p.mesh, values, range, exprs, eval.get(), false), w >= 2);
      if (w >= 2) {
        expect_same_values(values, serial);
        expect_same_range(range, serial_range);
      }
      DVector built;
      ValueRange built_range;
      ASSERT_TRUE(base.build_contour_data(built, built_range, exprs, eval.get(), false, false));
      expect_same_values(built, serial);
      expect_same_range(built_range, serial_range);
    }
  }
}

TEST_F(TeamPlotValues, TransferValuesOnTheTeamAreTheSerialOnes) {
  ASSERT_NO_FATAL_FAILURE(solve());
  PDEData& p = problem();
  DataExport out(kind_transfer, &p);
  out.exprs.push(new Tree(treeop::varble, 1));
  BVector isfield;
  isfield.resize(1, 1);
  isfield[1] = 1;
  const int ndof = p.mesh->meshdof;
  auto nodal = [&](DVector2& tnodal) {
    tnodal.Resize(1, 1);
    tnodal[1].resize(ndof, ndof);
    tnodal[1].fill(0.0);
  };
  BorrowedEvaluator eval(own_index(), *p.mesh, p.current_solution, p.current_time);
  BitVector serial_did;
  serial_did.resize(ndof, ndof);
  DVector2 serial_cof, serial_nodal;
  nodal(serial_nodal);
  const int serial_count = out.build_transfer_data(1, serial_did, serial_cof, serial_nodal, isfield, eval.get());
  EXPECT_EQ(serial_count, ndof);
  for (const int w : team_sizes) {
    SCOPED_TRACE(w);
    Workers team(thread->problem, w);
    BitVector did;
    did.resize(ndof, ndof);
    did.clear();
    DVector2 tnodal;
    nodal(tnodal);
    EXPECT_EQ(out.team_transfer_data(1, did, tnodal, isfield, eval.get()), w >= 2 ? serial_count : -1);
    if (w >= 2) expect_same_values(tnodal[1], serial_nodal[1]);
    DVector2 cof;
    nodal(tnodal);
    did.clear();
    EXPECT_EQ(out.build_transfer_data(1, did, cof, tnodal, isfield, eval.get()), serial_count);
    expect_same_values(tnodal[1], serial_nodal[1]);
    expect_same_values(cof[1], serial_cof[1]);
    int missing = 0;
    for (int l = 1; l <= ndof; ++l) missing += did.test(l) == serial_did.test(l) ? 0 : 1;
    EXPECT_EQ(missing, 0);
  }
}

TEST_F(TeamPlotValues, TheRestartFileIsTheSerialOneAtEveryTeamSize) {
  ASSERT_NO_FATAL_FAILURE(solve());
  PDEData& p = problem();
  const std::string serial_path = dir.file("serial.xfr");
  DataExport::write_restart(&p, serial_path.c_str());
  const std::string serial = TempDir::read_file(serial_path);
  ASSERT_GT(serial.size(), 10000u);
  for (const int w : team_sizes) {
    SCOPED_TRACE(w);
    Workers team(thread->problem, w);
    const std::string path = dir.file("team" + std::to_string(w) + ".xfr");
    DataExport::write_restart(&p, path.c_str());
    EXPECT_TRUE(TempDir::read_file(path) == serial);
  }
}

TEST_F(TeamPlotValues, ContourLinesOnTheTeamDrawTheSerialList) {
  ASSERT_NO_FATAL_FAILURE(solve());
  PDEData& p = problem();
  for (Plot* plot : contours()) {
    PlotBase& base = *plot->plotbase;
    ASSERT_TRUE(base.pmesh);
    BorrowedEvaluator eval(own_index(), *p.mesh, p.current_solution, p.current_time);
    PlotTrees trees;
    DVector values;
    ValueRange range;
    ASSERT_TRUE(base.build_contour_data(values, range, trees.of(*plot, 1), eval.get(), false, false));
    // Fifteen ascending levels inside the range, one repeated.
    DVector levels;
    for (int i = 1; i <= 15; ++i) levels.push(range.min + (range.max - range.min) * (i == 9 ? 8 : i) / 16.0);
    auto draw = [&](int tag) {
      Drawing drawing;
      drawing.set_window_xy(false, -1, -1, 1, 1);
      DPoint2Vector tags;
      base.show_contours(drawing, values, levels, tags, tag, nullptr);
      return load_ops(*drawing.current_list);
    };
    for (const int tag : {-1, 0, 2}) {
      SCOPED_TRACE(tag);
      const std::vector<DrawOpWords> serial = draw(tag);
      int lines = 0;
      for (const DrawOpWords& o : serial) lines += o.op == DLpoly ? 1 : 0;
      EXPECT_GE(lines, 15);
      for (const int w : team_sizes) {
        SCOPED_TRACE(w);
        Workers team(thread->problem, w);
        const std::vector<DrawOpWords> drawn = draw(tag);
        ASSERT_EQ(drawn.size(), serial.size());
        for (size_t k = 0; k < drawn.size(); ++k) {
          EXPECT_EQ(drawn[k].op, serial[k].op) << k;
          EXPECT_TRUE(drawn[k].args == serial[k].args) << k;
        }
      }
    }
  }
}
