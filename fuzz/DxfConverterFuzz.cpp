// libFuzzer target: the DXF converter over arbitrary drawings. Every input ends in a written
// script or a stop raised as an RTException; the script is never larger than a bound set by
// the drawing's size, and the reader never holds more segments or texts than its limits.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/RTException.h"
#include "meshgen/DxfConverter.h"
#include "support/DialogRecord.h"
#include "QuietLog.h"

namespace {

std::string scratch(const char* suffix) {
  const char* base = getenv("TMPDIR");
  return std::string(base && *base ? base : "/tmp") + "/dxf-fuzz-" + std::to_string(getpid()) + suffix;
}

const std::string& input_path() {
  static const std::string path = [] {
    atexit([] {
      unlink(scratch(".dxf").c_str());
      unlink(scratch(".pde").c_str());
    });
    return scratch(".dxf");
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fopen(input_path().c_str(), "wb");
  if (!f) abort();
  if (size && fwrite(data, 1, size, f) != size) abort();
  fclose(f);
  const std::string output = scratch(".pde");
  unlink(output.c_str());
  dialog_texts().clear();
  DxfConverter converter;
  converter.set_paths(input_path().c_str(), output.c_str());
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
