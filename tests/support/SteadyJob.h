// Test helper: a script run through the real stages of a job thread (parse, mesh, analysis,
// initial values, steady driver, stage end), the thread kept idle afterwards so that the
// test reads the solved record, its job log and the L2 error of a variable against a
// known solution.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "support/FieldL2.h"
#include "support/JobRun.h"

class SteadyJob : public JobRun {
protected:
  void SetUp() override {
    JobRun::SetUp();
    Basis::init_tables();
    if (!QuadratureTable) Quadrature::build_table();
    stages = JobStages{};
    scripted_answers().clear();
    asked_questions().clear();
  }
  void TearDown() override {
    if (thread) close(thread);
  }
  // Runs the script to the end of its stage; false when the record has no solution or the run
  // did not end normally (a failed stage may leave an earlier mesh and solution behind).
  bool run(const std::string& text) {
    if (thread) close(thread);
    std::ofstream(script) << text;
    clear_front_end_calls();
    thread = make();
    thread->run_command(0);
    drain_until_idle(1);
    return thread->outcome.load() <= 0 && thread->problem && thread->problem->mesh &&
           thread->problem->current_solution;
  }
  PDEData& problem() { return *thread->problem; }
  std::string log() const {
    std::ifstream in(dir.file("job_log.txt"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int count(const std::string& needle) const {
    const std::string text = log();
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }
  // L2 norm of (variable v - f) over the live cells, by the problem's cell rule.
  double l2_error(int v, const std::function<double(double, double)>& f) {
    return field_l2_error(thread->problem, v, f);
  }
  // Variable v at (x, y).
  double value_at(int v, double x, double y) { return field_value_at(thread->problem, v, x, y); }
  int live_cells() {
    const CompMesh& mesh = *problem().mesh;
    int n = 0;
    for (int c = 1; c <= mesh.ncells; ++c) n += mesh.cell_live(c) ? 1 : 0;
    return n;
  }

  std::unique_ptr<PDEThread> thread;
};
