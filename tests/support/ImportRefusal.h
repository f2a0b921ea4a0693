// Test helper for the mesh import's tests: a transfer file a script's mesh does not fit, run
// both ways. As a TRANSFERMESH file it must raise (the text is kept); as an auto-read file the
// run must note the failed import and generate a sound mesh of its own (the log is kept).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "mesh/CompMesh.h"
#include "meshgen/MeshGeneration.h"
#include "problem/Transfer.h"
#include "support/GriddedScript.h"
#include "support/ImportedMesh.h"
#include "support/LogCapture.h"
#include "support/Raised.h"

struct Refusal {
  std::string raised, log;
};

inline Refusal refusal(const std::string& script, const std::string& path) {
  Refusal r;
  {
    GriddedScript second(script, 1);
    EXPECT_EQ(second.parse, "");
    std::unique_ptr<Transfer> file = offer_file(second.s.problem, path, false);
    LogCapture quiet(true);
    r.raised = raised([&] { second.grid(); });
  }
  GriddedScript second(script, 1);
  std::unique_ptr<Transfer> file = offer_file(second.s.problem, path, true);
  EXPECT_EQ(raised([&] { EXPECT_EQ(second.grid(), PDEGridded); }, &r.log), "");
  EXPECT_EQ(second.s.problem.mesh_imported, 0);
  EXPECT_EQ(second.s.problem.auto_mesh, nullptr);
  EXPECT_GT(second.mesh->ncells, 10);
  EXPECT_EQ(second.mesh->check_mesh("TEST", 0x13f, 0), "");
  EXPECT_NE(r.log.find(MeshGeneration::import_failed), std::string::npos);
  return r;
}
