// libFuzzer target: the DXF converter over arbitrary drawings. Every input ends in a written
// script or a stop raised as an RTException; the script is never larger than a bound set by
// the drawing's size, and the reader never holds more segments or texts than its limits.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/RTException.h"
#include "meshgen/DxfConverter.h"
#include "support/DialogRecord.h"
#include "QuietLog.h"
#include "ScratchFile.h"

namespace {

const ScratchFile& drawing() {
  static const ScratchFile file("dxf-fuzz", ".dxf");
  return file;
}

const ScratchFile& script() {
  static const ScratchFile file("dxf-fuzz", ".pde");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  drawing().write(data, size);
  // The converter writes the script afresh; an old one must not pass for its output.
  const std::string& output = script().path();
  unlink(output.c_str());
  dialog_texts().clear();
  DxfConverter converter;
  converter.set_paths(drawing().path().c_str(), output.c_str());
  int result = -1;
  try {
    result = converter.convert();
  } catch (const RTException& e) {
    if (e.category() != stop_exec) abort();
    return 0;
  }
  if (result != 0 && result != 1) abort();
  if (converter.segments().size() > static_cast<size_t>(DxfReader::max_segments)) abort();
  if (converter.texts().size() > static_cast<size_t>(DxfReader::max_texts)) abort();
  // An error is reported once, as a located warning.
  if (result == 1 && dialog_texts().size() != 1) abort();
  FILE* s = fopen(output.c_str(), "rb");
  if (!s) abort();
  fseek(s, 0, SEEK_END);
  const long written = ftell(s);
  fclose(s);
  // Each group of the drawing gives at most a few lines of a bounded width.
  if (written > static_cast<long>(64 * size + 4096) * 4) abort();
  return 0;
}
