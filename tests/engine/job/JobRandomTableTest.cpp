// Tests of the job's random table in job runs: the record draws from the job thread's table,
// SELECT RANDOM_SEED makes the draws repeat from run to run, and a script's RANDOM() gives
// numbers, not zeros.
#include <string>

#include <gtest/gtest.h>

#include "job/PDEThread.h"
#include "math/RANTABLE.h"
#include "problem/PDEData.h"
#include "support/SteadyJob.h"

namespace {

const std::string square =
    "BOUNDARIES\nREGION 1 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND\n";

std::string laplace(const std::string& select) {
  return "VARIABLES u\n" + select + "DEFINITIONS ORDER = 1\nEQUATIONS u: div(grad(u)) = 0\n" + square;
}

class JobRandomTable : public SteadyJob {};

TEST_F(JobRandomTable, TheRecordDrawsFromTheJobsTable) {
  ASSERT_TRUE(run(laplace(""))) << log();
  EXPECT_EQ(problem().random, &thread->random);
}

TEST_F(JobRandomTable, ASeededRunRepeatsItsDrawsAndTheSeedMatters) {
  auto next_draws = [&](const std::string& select) {
    EXPECT_TRUE(run(laplace(select))) << log();
    double d[3];
    for (double& x : d) x = thread->random.ranf();
    return std::to_string(d[0]) + " " + std::to_string(d[1]) + " " + std::to_string(d[2]);
  };
  const std::string first = next_draws("SELECT RANDOM_SEED = 7\n");
  EXPECT_EQ(next_draws("SELECT RANDOM_SEED = 7\n"), first);
  EXPECT_NE(next_draws("SELECT RANDOM_SEED = 8\n"), first);
}

// A source of RANDOM(1) numbers: with the table wired to the record the solution is no longer
// the zero a table-less evaluator gave (RANDOM returned 0 in every job run).
TEST_F(JobRandomTable, RandomInAScriptGivesNumbers) {
  ASSERT_TRUE(run("VARIABLES u\nSELECT RANDOM_SEED = 3\nDEFINITIONS ORDER = 1\n"
                  "EQUATIONS u: div(grad(u)) + 1 + RANDOM(1) = 0\n" + square)) << log();
  const double centre = value_at(1, 0.5, 0.5);
  // -div(grad(u)) = 1 + r with r in [0, 1): between the solutions for sources 1 and 2
  // (0.0737 and 0.1473 at the centre), well away from either with random numbers.
  EXPECT_GT(centre, 0.0737 * 1.05);
  EXPECT_LT(centre, 0.1474);
}

}  // namespace
