// History plots continued from a transferred mesh's history records: a record that agrees
// with a plot in counts, names (any case), last time and window hands over its series; one that
// differs in any of these is passed over; a plot without a record starts at the file's time
// with a zero entry per recorded time, so that every history holds one entry per time.
#include "meshgen/MeshImport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plot/HistoryPlot.h"
#include "plot/PlotList.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"

namespace {

const double unset = -static_cast<double>(1e37f);

struct Histories {
  PDEData pde;
  Transfer file{&pde};
  Histories() { pde.plot_list.reset(new PlotList); }
  // A time history of the named values at the named points (no points: one series).
  HistoryPlot& add(std::initializer_list<const char*> values, std::initializer_list<const char*> points) {
    auto* h = new HistoryPlot(kind_history, &pde);
    for (const char* v : values) {
      h->exprs.push(nullptr);
      h->expr_names.push(BString(v));
    }
    for (const char* a : points) {
      h->at_points.push(nullptr);
      h->at_names.push(BString(a));
    }
    Plot::push(*pde.plot_list, h);
    pde.histories.push(pde.plot_list->count);
    return *h;
  }
  // A file record for the names, with window (start, 0, 0, 0); series g*100 + s*10 + t, t = 1..n.
  void record(std::vector<std::string> values, std::vector<std::string> points, double start, int n,
              int sequence = 0) {
    file.funtext.push_back(values);
    file.attext.push_back(points);
    file.history_windows[0].push_back(start);
    for (int k = 1; k < 4; ++k) file.history_windows[static_cast<size_t>(k)].push_back(0);
    file.vstext.emplace_back();
    file.histaxis.emplace_back();
    file.history_sequences.push_back(sequence);
    const size_t series = points.empty() ? 1 : points.size();
    file.histdat.emplace_back(values.size());
    for (size_t g = 0; g < values.size(); ++g) {
      file.histdat.back()[g].resize(series);
      for (size_t s = 0; s < series; ++s)
        for (int t = 1; t <= n; ++t)
          file.histdat.back()[g][s].push_back(static_cast<double>(100 * (g + 1) + 10 * (s + 1) + static_cast<size_t>(t)));
    }
  }
};

std::vector<double> series(const HistoryPlot& h, int g, int s) {
  std::vector<double> out;
  const DVector& v = h.history_values[g][s];
  for (int i = 1; i <= v.length; ++i) out.push_back(v[i]);
  return out;
}

TEST(MeshImportHistories, TheAgreeingRecordHandsOverItsSeries) {
  Histories job;
  HistoryPlot& h = job.add({"u", "Flux"}, {"(0,0)", "corner"});
  h.history_start = 0.25;
  // The first record differs in its point names; the second agrees whatever the case.
  job.record({"u", "flux"}, {"(0,0)", "edge"}, 0.25, 3, 1);
  job.record({"U", "FLUX"}, {"(0,0)", "Corner"}, 0.25, 3, 7);
  ASSERT_TRUE(MeshImport::match_history(h, job.file));
  ASSERT_EQ(h.history_values.length, 2);
  EXPECT_EQ(series(h, 1, 1), (std::vector<double>{111, 112, 113}));
  EXPECT_EQ(series(h, 1, 2), (std::vector<double>{121, 122, 123}));
  EXPECT_EQ(series(h, 2, 2), (std::vector<double>{221, 222, 223}));
  EXPECT_EQ(h.sequence, 7);
}

TEST(MeshImportHistories, BothUnsetTimesAgree) {
  Histories job;
  HistoryPlot& h = job.add({"u"}, {});
  ASSERT_EQ(h.history_start, unset);
  job.record({"u"}, {}, -1e37, 2);  // the file's single-precision mark read back in double
  ASSERT_TRUE(MeshImport::match_history(h, job.file));
  EXPECT_EQ(series(h, 1, 1), (std::vector<double>{111, 112}));
}

TEST(MeshImportHistories, ARecordThatDiffersIsPassedOver) {
  struct Case {
    const char* what;
    std::function<void(Histories&)> edit;
  };
  const Case cases[] = {
      {"another value count", [](Histories& j) { j.file.funtext[0].push_back("v"); }},
      {"another point count", [](Histories& j) { j.file.attext[0].push_back("(1,1)"); }},
      {"another value name", [](Histories& j) { j.file.funtext[0][0] = "w"; }},
      {"another point name", [](Histories& j) { j.file.attext[0][0] = "(0,1)"; }},
      {"another last time", [](Histories& j) { j.file.history_windows[0][0] = 0.5; }},
      {"one time unset", [](Histories& j) { j.file.history_windows[0][0] = -1e37; }},
      {"another window", [](Histories& j) { j.file.history_windows[1][0] = 2; }},
      {"another window range", [](Histories& j) { j.file.history_windows[3][0] = 1; }},
      {"no abscissa for a plot that keeps them", [](Histories& j) {
         auto* h = dynamic_cast<HistoryPlot*>((*j.pde.plot_list)[1]);
         h->has_versus_expr = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Histories job;
    HistoryPlot& h = job.add({"u"}, {"(0,0)"});
    h.history_start = 0.25;
    job.record({"u"}, {"(0,0)"}, 0.25, 2);
    ASSERT_TRUE(MeshImport::match_history(h, job.file));  // unedited, the record agrees
    h.history_values.Resize(0, 0);
    c.edit(job);
    EXPECT_FALSE(MeshImport::match_history(h, job.file));
    EXPECT_EQ(h.history_values.length, 0);
  }
}

TEST(MeshImportHistories, APlotAgainstAnExpressionTakesTheRecordsAbscissas) {
  Histories job;
  HistoryPlot& h = job.add({"u"}, {});
  h.has_versus_expr = 1;
  job.record({"u"}, {}, unset, 2);
  job.file.vstext[0] = "u*2";
  job.file.histaxis[0] = {0.5, -1};
  ASSERT_TRUE(MeshImport::match_history(h, job.file));
  ASSERT_EQ(h.abscissa_values.length, 2);
  EXPECT_EQ(h.abscissa_values[1], 0.5);
  EXPECT_EQ(h.abscissa_values[2], -1);
}

// Two plots, one with a record: the times are the file's, the other plot starts at the file's
// time with zeros, one per recorded time in each of its series.
TEST(MeshImportHistories, APlotWithoutARecordStartsAtTheFilesTimeWithZeros) {
  Histories job;
  HistoryPlot& kept = job.add({"u"}, {"(0,0)"});
  HistoryPlot& fresh = job.add({"v", "w"}, {"a", "b", "c"});
  kept.history_start = 0;
  job.record({"u"}, {"(0,0)"}, 0, 4);
  job.file.history_times = {0.25, 0.5, 0.75, 1};
  job.file.time = 1;
  job.file.time_given = 1;
  MeshImport::match_histories(job.pde, job.file);
  EXPECT_EQ(job.pde.history_times, job.file.history_times);
  EXPECT_EQ(series(kept, 1, 1), (std::vector<double>{111, 112, 113, 114}));
  EXPECT_EQ(fresh.history_start, 1);
  ASSERT_EQ(fresh.history_values.length, 2);
  for (int g = 1; g <= 2; ++g) {
    ASSERT_EQ(fresh.history_values[g].length, 3) << g;
    for (int s = 1; s <= 3; ++s) EXPECT_EQ(series(fresh, g, s), (std::vector<double>(4, 0.0))) << g << " " << s;
  }
}

}  // namespace
