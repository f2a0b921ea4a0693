// The time-dependent examples through the console program, against their exact solutions:
// the heat rod's decaying mode (plot and critical times hit, a HALT condition), the stiff
// equation of a global variable, the convected Gaussian, the spreading pulse whose cells merge
// back, a run carried on from its restart file; and a step floor that ends a run.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/ConsoleProgram.h"
#include "support/TimeRunOutput.h"

namespace {

constexpr double errlim = 0.002;  // the default error limit

class TimeExamples : public ConsoleProgram {
protected:
  void copy_example(const std::string& name) {
    std::ofstream(dir + "/" + name + ".pde") << read_file(std::string(EXAMPLES_DIR "/") + name + ".pde");
  }
  std::string output(const std::string& name, const std::string& file) {
    return read_file(dir + "/" + name + "_output/" + file);
  }
};

}  // namespace

// u(1, t) = -exp(-9 pi^2 t / 4) at the plot times 0.01 and 0.05; the steps land on both and
// on the critical time 0.0123; the start-up leaves its step line as step 2.
TEST_F(TimeExamples, TheHeatRodFollowsItsDecayingModeAndLandsOnItsTimes) {
  copy_example("heat_rod");
  const std::string out = run("-S heat_rod");
  ASSERT_EQ(code, 0) << out;
  EXPECT_EQ(out.rfind("START  heat_rod\n<00>.", 0), 0u) << out;
  EXPECT_NE(out.find("DONE  heat_rod: ended normally\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n  steps "), std::string::npos) << out;
  EXPECT_NE(out.find(", end time 0.05\n"), std::string::npos) << out;
  const std::string log = output("heat_rod", "heat_rod_log.txt");
  EXPECT_NE(log.find("| Step 2 Time="), std::string::npos) << log;
  EXPECT_NE(log.find(" TIME ERR(V1 )="), std::string::npos) << log;
  const std::vector<double> times = step_times(log);
  ASSERT_GT(times.size(), 5u) << log;
  for (double t : {0.01, 0.0123, 0.05}) {
    bool hit = false;
    for (double s : times) hit = hit || std::fabs(s - t) < 1e-12;
    EXPECT_TRUE(hit) << t << "\n" << log;
  }
  EXPECT_NEAR(times.back(), 0.05, 1e-12);
  const double k = 9 * M_PI * M_PI / 4;
  const char* files[] = {"heat_rod_01_1.tbl", "heat_rod_01_2.tbl"};
  const double at[] = {0.01, 0.05};
  for (int i = 0; i < 2; ++i) {
    const std::string table = output("heat_rod", files[i]);
    const std::vector<double> u = data_block(table, "u");
    ASSERT_EQ(u.size(), 3u) << table;
    EXPECT_EQ(u[0], 0.0);
    EXPECT_NEAR(u[2], -std::exp(-k * at[i]), 2 * errlim) << at[i];
    EXPECT_NEAR(u[1], std::exp(-k * at[i]) * std::sin(3 * M_PI / 4), 2 * errlim) << at[i];
  }
}

// HALT on VAL(u, 1) > -0.5: u(1, t) = -exp(-9 pi^2 t / 4) passes -0.5 at t = ln 2 / (9 pi^2 / 4);
// the run ends at the first cycle after the step that passed it, with the halt line.
TEST_F(TimeExamples, AHaltConditionEndsTheRodWithinAStepOfItsCrossing) {
  std::string script = read_file(EXAMPLES_DIR "/heat_rod.pde");
  const std::string time_line = "TIME 0 TO 0.05 CRITICAL 0.0123";
  ASSERT_NE(script.find(time_line), std::string::npos);
  script.replace(script.find(time_line), time_line.size(), "TIME 0 TO 0.05 HALT (val(u, 1) > -0.5)");
  std::ofstream(dir + "/halted.pde") << script;
  const std::string out = run("-S halted");
  ASSERT_EQ(code, 0) << out;
  const std::string log = output("halted", "halted_log.txt");
  EXPECT_NE(log.find("| Halt on User Condition\n"), std::string::npos) << log;
  const std::vector<double> times = step_times(log);
  ASSERT_GE(times.size(), 2u) << log;
  const double crossing = std::log(2.0) / (9 * M_PI * M_PI / 4);
  EXPECT_GE(times.back(), crossing) << log;
  EXPECT_LT(times[times.size() - 2], crossing) << log;
}

// y' = -10^4 (y - cos t) - sin t, y(0) = 2: y = cos t + exp(-10^4 t) at 2e-4 (inside the
// transient) and at 1, within 20 TERRLIM (TERRLIM 1e-4). The start-up test shortens its first
// step (the global's error enters the start-up estimate) and logs each retry.
TEST_F(TimeExamples, TheStiffEquationResolvesItsTransientAndItsSlowPart) {
  copy_example("stiff_ode");
  const std::string out = run("-S stiff_ode");
  ASSERT_EQ(code, 0) << out;
  const std::string log = output("stiff_ode", "stiff_ode_log.txt");
  EXPECT_NE(log.find("| STEP FAILED at Dt= 1.e-4. RETRY at Dt="), std::string::npos) << log;
  EXPECT_NE(log.find(" TIME ERR(G1)="), std::string::npos) << log;
  const double terrlim = 1e-4;
  const char* files[] = {"stiff_ode_01_1.tbl", "stiff_ode_01_2.tbl"};
  const double at[] = {2e-4, 1.0};
  for (int i = 0; i < 2; ++i) {
    const std::vector<double> y = data_block(output("stiff_ode", files[i]), "y");
    ASSERT_EQ(y.size(), 2u) << files[i];
    EXPECT_NEAR(y[0], std::cos(at[i]) + std::exp(-1e4 * at[i]), 20 * terrlim) << at[i];
  }
}

// The convected Gaussian at t = 0.2 and 0.4 on a 15 x 11 table: within the script's ERRLIM of
// the exact solution everywhere.
TEST_F(TimeExamples, TheConvectedGaussianStaysWithinItsErrorLimit) {
  copy_example("convected_gaussian");
  const std::string out = run("-S convected_gaussian");
  ASSERT_EQ(code, 0) << out;
  for (const char* file : {"convected_gaussian_01_1.tbl", "convected_gaussian_01_2.tbl"}) {
    const std::string table = output("convected_gaussian", file);
    const std::vector<double> u = data_block(table, "u"), exact = data_block(table, "exact");
    ASSERT_EQ(u.size(), 165u) << table.substr(0, 400);
    ASSERT_EQ(exact.size(), 165u);
    double worst = 0;
    for (size_t j = 0; j < u.size(); ++j) worst = std::max(worst, std::fabs(u[j] - exact[j]));
    EXPECT_LT(worst, 0.005) << file;
  }
}

// The spreading pulse: the mesh refined for the narrow start merges back as the pulse
// flattens, so the run ends with fewer cells than it had at its most; at t = 2 the centre
// value is the exact 1/9 within 1e-3 relative.
TEST_F(TimeExamples, TheSpreadingPulseMergesCellsAndEndsAtItsExactCentre) {
  copy_example("spreading_pulse");
  const std::string out = run("-S spreading_pulse");
  ASSERT_EQ(code, 0) << out;
  const std::string log = output("spreading_pulse", "spreading_pulse_log.txt");
  int most = 0, last = 0;
  for (size_t at = log.find("| Step "); at != std::string::npos; at = log.find("| Step ", at + 1)) {
    const size_t c = log.find("Cells=", at);
    ASSERT_NE(c, std::string::npos);
    last = std::stoi(log.substr(c + 6));
    most = std::max(most, last);
  }
  EXPECT_GT(most, 0);
  EXPECT_LT(last, most) << "no cells merged";
  const std::string table = output("spreading_pulse", "spreading_pulse_01_1.tbl");
  const std::vector<double> u = data_block(table, "u"), exact = data_block(table, "exact");
  ASSERT_EQ(u.size(), 25u) << table.substr(0, 400);
  ASSERT_EQ(exact.size(), 25u);
  EXPECT_NEAR(exact[12], 1.0 / 9, 1e-9);
  EXPECT_NEAR(u[12], 1.0 / 9, 1e-3 / 9);
}

// A first step below the halt threshold ends the run with the floor's text.
TEST_F(TimeExamples, AStepBelowTheHaltThresholdEndsTheRun) {
  std::string script = read_file(EXAMPLES_DIR "/heat_rod.pde");
  const std::string time_line = "TIME 0 TO 0.05 CRITICAL 0.0123";
  script.replace(script.find(time_line), time_line.size(), "TIME 0 TO 0.05 HALT 0.01");
  std::ofstream(dir + "/floor.pde") << script;
  const std::string out = run("-S floor");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("Timestep has fallen below halt threshold!"), std::string::npos) << out;
}

// SMOOTHINIT on a rod that starts at u = 1 for x > 0.5 and 0 elsewhere, insulated at both
// ends: the computed SMOOTHDIST is logged, and at t = 0.005 the values follow the error
// function, u(0.6) = erfc(-0.1 / (2 sqrt(0.005))) / 2.
TEST_F(TimeExamples, ASmoothedStepStartFollowsTheErrorFunction) {
  std::ofstream(dir + "/step_rod.pde") << "TITLE 'step rod'\nCOORDINATES CARTESIAN1\nSELECT SMOOTHINIT\nVARIABLES u\n"
                                          "EQUATIONS u: dt(u) = div(grad(u))\n"
                                          "INITIAL VALUES u = if x > 0.5 then 1 else 0\n"
                                          "BOUNDARIES REGION 1 START(0) LINE TO (1)\nTIME 0 TO 0.005\n"
                                          "PLOTS FOR T = 0.005 TABLE(u) POINTS=(11) EXPORT\nEND\n";
  const std::string out = run("-S step_rod");
  ASSERT_EQ(code, 0) << out;
  const std::string log = output("step_rod", "step_rod_log.txt");
  const size_t at = log.find("| SMOOTHDIST ");
  ASSERT_NE(at, std::string::npos) << log;
  const double distance = std::stod(log.substr(at + 13));
  EXPECT_GT(distance, 0);
  EXPECT_LT(distance, 0.01);
  const std::vector<double> u = data_block(output("step_rod", "step_rod_01_1.tbl"), "u");
  ASSERT_EQ(u.size(), 11u);
  for (int k = 0; k < 11; ++k) {
    const double x = 0.1 * k;
    EXPECT_NEAR(u[k], 0.5 * std::erfc(-(x - 0.5) / (2 * std::sqrt(0.005))), 2 * errlim) << x;
  }
}

// The rod run to t = 0.05 and carried on from its restart file to t = 0.1 starts at the file's
// time with the file's values (its own INITIAL VALUES are 0) and ends within 2 TERRLIM of the
// run made in one go, and within 2 ERRLIM of the decaying mode.
TEST_F(TimeExamples, ARestartedRodCarriesOnFromTheFilesTimeAndValues) {
  copy_example("heat_rod_half");
  copy_example("heat_rod_continued");
  std::string whole = read_file(EXAMPLES_DIR "/heat_rod_half.pde");
  whole.replace(whole.find("TIME 0 TO 0.05"), 14, "TIME 0 TO 0.1");
  whole.replace(whole.find("FOR T = 0.05"), 12, "FOR T = 0.1");
  std::ofstream(dir + "/whole.pde") << whole;
  std::string out = run("-S heat_rod_half");
  ASSERT_EQ(code, 0) << out;
  out = run("-S heat_rod_continued");
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find(", end time 0.1\n"), std::string::npos) << out;
  out = run("-S whole");
  ASSERT_EQ(code, 0) << out;
  const std::vector<double> times = step_times(output("heat_rod_continued", "heat_rod_continued_log.txt"));
  ASSERT_GT(times.size(), 2u);
  EXPECT_GT(times.front(), 0.05);
  EXPECT_LT(times.front(), 0.051);
  EXPECT_NEAR(times.back(), 0.1, 1e-12);
  const std::vector<double> u = data_block(output("heat_rod_continued", "heat_rod_continued_01_1.tbl"), "u");
  const std::vector<double> w = data_block(output("whole", "whole_01_1.tbl"), "u");
  ASSERT_EQ(u.size(), 3u);
  ASSERT_EQ(w.size(), 3u);
  const double terrlim = errlim;  // TERRLIM takes ERRLIM
  const double mode = std::exp(-9 * M_PI * M_PI / 4 * 0.1);
  EXPECT_EQ(u[0], 0.0);
  for (int i = 1; i < 3; ++i) EXPECT_NEAR(u[i], w[i], 2 * terrlim) << i;
  EXPECT_NEAR(u[1], mode * std::sin(3 * M_PI / 4), 2 * errlim);
  EXPECT_NEAR(u[2], -mode, 2 * errlim);
}

// A restart file whose variables are not the script's (another name, one more variable), or
// whose time is past the script's end, stops the run at the RESTART statement.
TEST_F(TimeExamples, ARestartFileWithOtherVariablesStopsAtTheStatement) {
  copy_example("heat_rod_half");
  std::string out = run("-S heat_rod_half");
  ASSERT_EQ(code, 0) << out;
  const std::string script = read_file(EXAMPLES_DIR "/heat_rod_continued.pde");
  struct Case {
    const char* name;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      {"renamed", "VARIABLES\n  u\n", "VARIABLES\n  v\n"},
      {"more", "VARIABLES\n  u\n", "VARIABLES\n  u, w\n"},
  };
  for (const Case& c : cases) {
    std::string text = script;
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    if (std::string(c.name) == "renamed") {
      text.replace(text.find("u: dt(u) = div(grad(u))"), 23, "v: dt(v) = div(grad(v))");
      text.replace(text.find("  u = 0"), 7, "  v = 0");
      text.replace(text.find("VALUE(u)"), 8, "VALUE(v)");
      text.replace(text.find("TABLE(u,"), 8, "TABLE(v,");
      text.replace(text.find("HISTORY(u)"), 10, "HISTORY(v)");
    } else {
      text.replace(text.find("  u: dt(u) = div(grad(u))\n"), 26, "  u: dt(u) = div(grad(u))\n  w: dt(w) = div(grad(w))\n");
    }
    std::ofstream(dir + "/" + c.name + ".pde") << text;
    out = run(std::string("-S ") + c.name);
    EXPECT_EQ(code, 2) << c.name << "\n" << out;
    EXPECT_NE(out.find("Line 11 Col 3: Variable lists don't match."), std::string::npos) << c.name << "\n" << out;
  }
  // A file at a time past the script's end leaves nothing to run.
  std::string late = script;
  late.replace(late.find("TIME 0 TO 0.1"), 13, "TIME 0 TO 0.03");
  std::ofstream(dir + "/late.pde") << late;
  out = run("-S late");
  EXPECT_EQ(code, 2) << out;
  EXPECT_NE(out.find("Line 11 Col 3: The restart file's time 0.05 is not before the end time 0.03"), std::string::npos) << out;
}
