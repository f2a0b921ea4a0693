// libFuzzer target: any text through the script lexer and the grammar driver. Every input ends
// in acceptance or a parse error (category 100); nothing crashes, hangs or leaks. Later action
// groups run inside the same parse, so this target covers them as they are written.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "job/Control.h"
#include "problem/PDEData.h"
#include "script/PDEParser.h"
#include "script/PDEParserData.h"
#include "QuietLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(strnlen(text.c_str(), text.size()));  // the script ends at a NUL byte
  PDEData problem;
  problem.scopes.nest();
  // As a job's parse stage does: constants in the script are evaluated while it is read.
  Control::bind_evaluator(&problem);
  PDEParserData record(&problem);
  PDEParser parser(record);
  if (!record.initialize("fuzz.pde", text.c_str())) abort();
  record.require_end = 1;
  try {
    parser.parse();
  } catch (const RTException& e) {
    if (e.category() != stop_parse) abort();
  }
  problem.scopes.release(true);
  return 0;
}
