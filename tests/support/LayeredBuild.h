// Test helper: a parsed 3D script's layered domain taken through the 3D mesh driver's domain
// steps in their order: the periodic transforms, the surface functions, the inclusions, the
// mixes up and down and the sheet and layer copies (prepare_sheets), the surface step of
// every sheet, the bounds, the continuity check, and the 3D domain build.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "problem/PDEData.h"
#include "support/Raised.h"
#include "support/ScriptEvaluator.h"
#include "support/ScriptRun.h"
#include "symbolic/Formulas.h"
#include "symbolic/Modifier.h"

class LayeredBuild {
public:
  // Parses the script; message holds the parse's error ("" accepted).
  explicit LayeredBuild(const std::string& text) {
    problem().evaluator = &ev.evaluator;
    message = run.run(text);
  }
  ~LayeredBuild() { run.problem.evaluator = nullptr; }
  LayeredBuild(const LayeredBuild&) = delete;
  LayeredBuild& operator=(const LayeredBuild&) = delete;

  PDEData& problem() { return run.problem; }
  DomainSpec& spec() { return *run.problem.layered_domain; }
  // The driver order up to D3; "" when it went through, else the raised error.
  std::string build() {
    message = raised([&] {
      DomainSpec& s = spec();
      Modifier m(&run.problem);
      s.prepare_sheets(m, ev.evaluator);
      for (int k = 1; k <= s.sheetdomains.count; ++k) s.domain_surface(k, ev.evaluator);
      s.tolerances.bounds.update();
      s.sheet_continuity(ev.evaluator);
      s.build_3d_domain(ev.evaluator);
    });
    return message;
  }
  Domain& d3() { return *spec().d3(); }
  // Locks the parameter definitions on D3's regions; "" or the raised error.
  std::string raised_lock() {
    return raised([&] { run.problem.formulas->lock_params(); });
  }

  ScriptRun run;
  ScriptEvaluator ev{run.problem};
  std::string message;
};
