// Table lookups at a given point: the table reference is evaluated with the point placed
// there (the evaluation of table references themselves lives with the tables).
#include "problem/Evaluator.h"

#include "base/TraceGuard.h"

double Evaluator::eval_table(const Tree* table, const DPoint3& p) {
  TRACE_ROUTINE("Evaluator::eval_table");
  place_point(p);
  return eval(table);
}
