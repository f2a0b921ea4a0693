// libFuzzer target: any bytes as a transfer file, header and blocks read into a record. A file
// is either read whole or refused with the reader's message; nothing crashes, hangs, leaks or
// allocates beyond what the bytes can back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/RTException.h"
#include "mesh/CompMesh.h"
#include "text/TableToken.h"
#include "problem/PDEData.h"
#include "problem/Transfer.h"
#include "QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static PDEData problem;
  TableToken token;
  token.open_text(std::string(reinterpret_cast<const char*>(data), size));
  Transfer t(&problem);
  t.token = &token;
  t.file_name.assign_text("fuzz.xfr");
  try {
    if (t.check_header()) t.load_transfer();
  } catch (const Transfer::Invalid&) {
    if (t.error_text.length() == 0) abort();  // a refusal always says why
  } catch (const RTException& e) {
    // The mesh check of a read file raises run errors only.
    if (e.category() != stop_exec) abort();
  }
  t.token = nullptr;
  return 0;
}
