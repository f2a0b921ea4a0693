// libFuzzer target: any bytes as a preferences file read into the record. The read either
// ends or stops with an error code; nothing crashes or hangs, and every value stays in range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "job/Config.h"
#include "QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Config record;
  record.reset();
  const int code = record.parse(std::string(reinterpret_cast<const char*>(data), size));
  if (code < 0 || code > Config::syntax_error) abort();
  if (record.threads < 1 || record.default_order < 1 || record.default_order > 3) abort();
  if (record.window[0] < 0 || record.window[1] < 0 || record.window[2] < 200 || record.window[3] < 200) {
    // Only a WINDOW entry sets the window, and it clamps; the defaults are zeros.
    if (!(record.window[0] == 0 && record.window[1] == 0 && record.window[2] == 0 && record.window[3] == 0)) abort();
  }
  if (record.recent_files.size() > Config::recent_capacity) abort();
  if (record.consolidate_output > 1 || record.auto_load_mesh > 1 || record.autotransfer > 1) abort();
  (void)record.text();
  return 0;
}
