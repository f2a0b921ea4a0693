// The import stand-in: no transfer file can be read yet, so no mesh is ever taken over.
#include "meshgen/MeshImport.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"

bool MeshImport::importmesh(CompMesh&, const Transfer*, bool) {
  TRACE_ROUTINE("MeshImport::importmesh");
  if (FILE* log = find_thread_record(-1)->log_file) fputs(import_not_built, log);
  return false;
}
