// A small layered 3D problem for the fuzz targets that import transfer files: the script is
// parsed once through the engine's parser, and its layered domain is built into the 3D domain
// in the grid stage's order, with the grid stage's defaults for the mesh controls it leaves
// open. Each input then gets a fresh mesh of the problem to import into.
#pragma once

#include <cstdlib>
#include <memory>

#include "base/RTException.h"
#include "domain/Domain.h"
#include "domain/DomainSpec.h"
#include "eval/Basis.h"
#include "eval/Quadrature.h"
#include "job/Control.h"
#include "mesh/CompMesh.h"
#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "support/ScriptEvaluator.h"
#include "symbolic/Modifier.h"

class LayeredProblem {
 public:
  // A two-layer unit box of two materials (layer 2 has k = 3), quadratic cells; a script the
  // parser or the domain build refuses stops the run, since no input could then be imported.
  LayeredProblem() {
    Basis::init_tables();
    Quadrature::build_table();
    problem.scopes.nest();
    if (!data.initialize("box.pde", script)) abort();
    data.require_end = 1;
    try {
      parser.parse();
    } catch (const RTException&) {
      abort();
    }
    if (!problem.layered_domain) abort();
    problem.quiet = true;
    problem.working_order = order;
    problem.geometric_order = 0;
    evaluator = std::make_unique<ScriptEvaluator>(problem);
    problem.evaluator = &evaluator->evaluator;
    // The grid stage's sizes, then the sheets, surfaces and the 3D domain built from them.
    Control::sizes(&problem);
    problem.working_order = order;
    DomainSpec& spec = *problem.layered_domain;
    Modifier context(&problem, 0);
    spec.prepare_sheets(context, *problem.evaluator);
    for (int k = 1; k <= spec.sheetdomains.count; ++k) spec.domain_surface(k, *problem.evaluator);
    spec.tolerances.bounds.update();
    spec.sheet_continuity(*problem.evaluator);
    domain = &spec.build_3d_domain(*problem.evaluator);
  }
  ~LayeredProblem() {
    problem.mesh = nullptr;
    problem.evaluator = nullptr;
    problem.scopes.release(true);
  }
  LayeredProblem(const LayeredProblem&) = delete;
  LayeredProblem& operator=(const LayeredProblem&) = delete;

  // An empty mesh of the problem on its 3D domain, set up as the grid stage sets it up before
  // the mesh driver runs.
  std::unique_ptr<CompMesh> fresh_mesh() {
    auto mesh = std::make_unique<CompMesh>(&problem);
    mesh->domain = domain;
    mesh->curvegrid = problem.settings.CURVEGRID && order >= 2 ? 1 : 0;
    mesh->curveall = mesh->curvegrid ? problem.settings.CURVEALL : 0;
    mesh->set_basis(3, problem.working_order, problem.geometric_order);
    problem.mesh = mesh.get();
    return mesh;
  }

  static constexpr const char* script =
      "COORDINATES CARTESIAN3\nSELECT NGRID=1\nVARIABLES u\nDEFINITIONS k = 1\n"
      "EQUATIONS u: div(k*grad(u)) + 4 = 0\nEXTRUSION z = 0, 0.5, 1\nBOUNDARIES\nSURFACE 1 VALUE(u)=0\n"
      "REGION 1 LAYER 2 k = 3 START(0,0) VALUE(u)=0 LINE TO (1,0) TO (1,1) TO (0,1) TO CLOSE\nEND";
  static constexpr int order = 2;
  PDEData problem;
  PDEParserData data{&problem};
  PDEParser parser{data};
  std::unique_ptr<ScriptEvaluator> evaluator;
  Domain* domain = nullptr;
};
