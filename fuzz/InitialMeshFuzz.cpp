// libFuzzer target: any bytes as the initial-mesh file beside a viewed plot file, read and
// drawn as the viewer's Mesh pane shows it. The file is either drawn (a mesh or a message) or
// refused with the reader's reason; nothing crashes, hangs or leaks.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/Drawing.h"
#include "plot/InitialMesh.h"
#include "QuietLog.h"
#include "ScratchFile.h"

namespace {

const ScratchFile& scratch() {
  static const ScratchFile file("initialmesh-fuzz", "");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  scratch().write(data, size);
  InitialMesh mesh;
  const InitialMesh::Outcome outcome = mesh.load(scratch().path());
  if (outcome == InitialMesh::unreadable && mesh.reason().empty()) abort();  // a refusal says why
  if (outcome == InitialMesh::missing) abort();
  Drawing drawing;
  mesh.draw(drawing);
  return 0;
}
