// A transfer file read into its record in one call: the tokenizer over the whole file, the
// header check, the data blocks and the point finder that value lookups search. The script's
// transfer statements and the grid stage's saved-mesh re-read use it.
#include <string>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "mesh/CompMesh.h"
#include "text/TableToken.h"
#include "problem/Transfer.h"

bool Transfer::read_file(const char* path) {
  TraceGuard trace(find_thread_record(-1), "Transfer::read_file");
  file_name.assign_text(path ? path : "");
  TableToken reader;
  if (!reader.open(path)) {
    error_text.assign_text(reader.error.c_str());
    return false;
  }
  token = &reader;
  try {
    if (!check_header()) invalid_file("");
    load_transfer();
  } catch (...) {
    token = nullptr;
    throw;
  }
  token = nullptr;
  mesh->bounding_box();
  mesh->finder.build_finder(*mesh, "Transferer");
  loaded = 1;
  return true;
}
