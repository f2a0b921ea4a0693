// libFuzzer target: any bytes as a table file read into two tables of a problem that knows
// the names X, Y and U. A file is either read whole or refused with a parse error; nothing
// crashes, hangs, leaks or allocates beyond what the bytes can back.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/RTException.h"
#include "problem/IDRecord.h"
#include "problem/PDEData.h"
#include "problem/Table.h"
#include "problem/TableGrid.h"
#include "problem/TableList.h"
#include "script/TableParserData.h"
#include "QuietLog.h"

namespace {

PDEData& named_problem() {
  static PDEData problem;
  static bool named = false;
  if (!named) {
    SymTable* outer = problem.scopes.nest();
    const char* names[] = {"X", "Y", "U"};
    for (int i = 0; i < 3; ++i) {
      BString key(names[i]);
      auto* r = new IDRecord(key, key.hash());
      r->set(i < 2 ? CoordinateId : VariableId, i < 2 ? i + 1 : 1, 0, 0, nullptr);
      outer->insert(r);
    }
    named = true;
  }
  return problem;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PDEData& problem = named_problem();
  TableList list;
  list.add("fuzz.tbl");
  list.add("fuzz.tbl");
  TableParserData d(&problem, list);
  d.fill = {1, 2};
  d.open_text(std::string(reinterpret_cast<const char*>(data), size), "fuzz.tbl");
  try {
    d.read();
    // A file read whole fills its first table's grid completely.
    const Table& t = *list.entry(1);
    if (t.dimensions < 1 || t.dimensions > 3 || t.grid->axes[0].length < 2) abort();
  } catch (const RTException& e) {
    if (e.category() != stop_parse || !e.message() || !*e.message()) abort();
  }
  problem.time_dependent = 0;
  return 0;
}
