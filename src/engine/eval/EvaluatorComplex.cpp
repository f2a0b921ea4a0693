// The complex value of a tree. Complex arithmetic is not built yet: a complex value asked for
// ends the evaluation with a clear error, never with a made-up number.
#include "base/TraceGuard.h"
#include "base/ThreadTable.h"
#include "problem/Evaluator.h"
#include "problem/NotBuilt.h"

namespace {
constexpr const char* complex_not_built = "Complex arithmetic";
}  // namespace

int Evaluator::eval_complex(double out[2], const Tree* tree) {
  TraceGuard trace(find_thread_record(-1), "Evaluator::eval_complex");
  out[0] = out[1] = 0;
  if (!tree) return 0;
  NotBuilt::stop(complex_not_built);
}
