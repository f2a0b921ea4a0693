// libFuzzer target: any bytes as a transfer file, header and blocks read into a record. A file
// is either read whole or refused with the reader's message; nothing crashes, hangs, leaks or
// allocates beyond what the bytes can back. A file read against a small layered 3D problem goes
// on through the mesh import into a fresh mesh of that problem: the import either takes the
// mesh whole (and it passes the mesh check) or refuses it and leaves the mesh empty.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "base/RTException.h"
#include "mesh/CompMesh.h"
#include "meshgen/MeshImport.h"
#include "text/TableToken.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "LayeredProblem.h"
#include "QuietLog.h"

namespace {

// Reads the bytes into t; true when the reader took the file whole.
bool read_into(Transfer& t, TableToken& token, const uint8_t* data, size_t size) {
  token.open_text(std::string(reinterpret_cast<const char*>(data), size));
  t.token = &token;
  t.file_name.assign_text("fuzz.xfr");
  bool read = false;
  try {
    if (t.check_header()) {
      t.load_transfer();
      read = true;
    }
  } catch (const Transfer::Invalid&) {
    if (t.error_text.length() == 0) abort();  // a refusal always says why
  } catch (const RTException& e) {
    // The mesh check of a read file raises run errors only.
    if (e.category() != stop_exec) abort();
  }
  t.token = nullptr;
  return read;
}

// The import of a read file into a fresh mesh of the layered problem.
void import_into_fresh_mesh(LayeredProblem& layered, const Transfer& t) {
  std::unique_ptr<CompMesh> mesh = layered.fresh_mesh();
  bool ok = false;
  try {
    ok = MeshImport::importmesh(*mesh, &t, false);
  } catch (const RTException&) {
    abort();  // without the trap a mismatch is reported, not raised
  }
  if (ok) {
    if (mesh->ncells <= 0) abort();
    if (!mesh->check_mesh("FUZZ", 23, 0).empty()) abort();  // a half-imported mesh
  } else if (mesh->ncells != 0 || mesh->nnodes != 0) {
    abort();  // a refused mesh left in use
  }
  layered.problem.mesh = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PDEData problem;
  static LayeredProblem layered;
  {
    TableToken token;
    Transfer t(&problem);
    read_into(t, token, data, size);
  }
  TableToken token;
  auto t = std::make_unique<Transfer>(&layered.problem);
  if (read_into(*t, token, data, size)) import_into_fresh_mesh(layered, *t);
  return 0;
}
