// The computational mesh's own services; its boundary layout is in CompMeshLayout.cpp.
#include "mesh/CompMesh.h"

#include "problem/PDEData.h"

void CompMesh::pause_quit(const char* message, int code) {
  if (problem) problem->pause_quit(message, code);
}
