// libFuzzer target: any bytes as the initial-mesh file beside a viewed plot file, read and
// drawn as the viewer's Mesh pane shows it. The file is either drawn (a mesh or a message) or
// refused with the reader's reason; nothing crashes, hangs or leaks.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "draw/Drawing.h"
#include "plot/InitialMesh.h"
#include "QuietLog.h"

namespace {

// One scratch file for the whole run, removed at exit.
const std::string& scratch() {
  static const std::string path = [] {
    char name[] = "/tmp/initialmesh-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) abort();
    close(fd);
    std::atexit([] { std::remove(scratch().c_str()); });
    return std::string(name);
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* out = std::fopen(scratch().c_str(), "wb");
  if (!out) abort();
  if (size > 0 && std::fwrite(data, 1, size, out) != size) abort();
  std::fclose(out);
  InitialMesh mesh;
  const InitialMesh::Outcome outcome = mesh.load(scratch());
  if (outcome == InitialMesh::unreadable && mesh.reason().empty()) abort();  // a refusal says why
  if (outcome == InitialMesh::missing) abort();
  Drawing drawing;
  mesh.draw(drawing);
  return 0;
}
