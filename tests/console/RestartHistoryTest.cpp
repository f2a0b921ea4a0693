// A time run carried on from its RESTART file carries on its histories too: the history of
// u(1) in the continued rod lists the first run's gathered times and values before the
// file's time, then its own, so a history drawn at the end covers the whole run.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/ConsoleProgram.h"

namespace {

// The (time, value) rows of a two-column history export, after its header.
std::vector<std::pair<double, double>> rows_of(const std::string& text) {
  std::vector<std::pair<double, double>> rows;
  const size_t body = text.find("}\n");
  if (body == std::string::npos) return rows;
  std::istringstream in(text.substr(body + 2));
  double t, v;
  while (in >> t >> v) rows.emplace_back(t, v);
  return rows;
}

class RestartHistory : public ConsoleProgram {
protected:
  void copy_example(const std::string& name) {
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  }
};

}  // namespace

TEST_F(RestartHistory, TheContinuedRunsHistoryStartsWithTheFirstRunsPoints) {
  copy_example("heat_rod_half");
  copy_example("heat_rod_continued");
  std::string out = run("-S heat_rod_half");
  ASSERT_EQ(code, 0) << out;
  out = run("-S heat_rod_continued");
  ASSERT_EQ(code, 0) << out;
  const auto first = rows_of(read_file(output_dir("heat_rod_half") + "heat_rod_half.p01"));
  const auto whole = rows_of(read_file(output_dir("heat_rod_continued") + "heat_rod_continued.p01"));
  ASSERT_GT(first.size(), 10u);
  ASSERT_GT(whole.size(), first.size() + 5);
  EXPECT_EQ(first.back().first, 0.05);
  // The first run's points before its end, as it gathered them; then the file's time once.
  size_t k = 0;
  for (; k + 1 < first.size(); ++k) {
    EXPECT_EQ(whole[k].first, first[k].first) << k;
    EXPECT_EQ(whole[k].second, first[k].second) << k;
  }
  EXPECT_NEAR(whole[k].first, 0.05, 1e-12);
  EXPECT_NEAR(whole[k].second, first[k].second, 1e-9);
  for (size_t i = 1; i < whole.size(); ++i) EXPECT_GT(whole[i].first, whole[i - 1].first) << i;
  EXPECT_NEAR(whole.back().first, 0.1, 1e-12);
  // u(1, t) = -exp(-9 pi^2 t / 4) all along, within 2 ERRLIM.
  for (const auto& [t, v] : whole) EXPECT_NEAR(v, -std::exp(-9 * M_PI * M_PI * t / 4), 4e-3) << t;
}
