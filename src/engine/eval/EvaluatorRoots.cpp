// Evaluation roots and error reports: the roots mark the expression as the context of any
// report and run under a signal recovery point, so a fatal signal becomes a run error; the
// reports log the trace, the failing node and its context and raise a parse error at the
// script position of the expression.
#include <cstdio>

#include "base/Platform.h"
#include "base/ProgramLog.h"
#include "base/RTException.h"
#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "base/TraceStack.h"
#include "eval/BasisPoint.h"
#include "eval/CellElement.h"
#include "expr/Tree.h"
#include "eval/EvaluatorStore.h"
#include "eval/EvaluatorTexts.h"
#include "problem/Evaluator.h"
#include "problem/FrontEnd.h"
#include "problem/PDEData.h"


double Evaluator::eval_root(const Tree* tree) {
  TRACE_ROUTINE("Evaluator::eval_root");
  double value = 0;
  // A signal jumps out of the guarded region past every destructor inside it, so the
  // transient state is put back here on every way out.
  const Tree* const saved_current = current;
  const int saved_calls = call_stack.length;
  const int saved_work = store->work_vectors_used;
  context = tree;
  try {
    platform::guarded(trace_name, [&] { value = eval(tree); });
  } catch (...) {
    context = nullptr;
    current = saved_current;
    call_stack.length = saved_calls;
    store->work_vectors_used = saved_work;
    throw;
  }
  context = nullptr;
  return value;
}

double Evaluator::eval_root_p2(const Tree* tree, const DPoint2& p) {
  place_point(DPoint3{p.x, p.y, 0});
  return eval_root(tree);
}

double Evaluator::eval_root_p2_flag(const Tree* tree, const DPoint2& p, bool& failed) {
  failed = false;
  try {
    return eval_root_p2(tree, p);
  } catch (const RTException&) {
    failed = true;
    return 0;
  }
}

double Evaluator::eval_root_p3(const Tree* tree, const DPoint3& p) {
  point->localize(p);
  return eval_root(tree);
}

void Evaluator::error_context(const Tree* node, const char* message, bool raise) {
  failed_node = node;
  failed_context = context;
  failed_message = message ? message : "";
  ThreadRecord* r = find_thread_record(-1);
  FILE* log = r ? r->log_file : nullptr;
  if (log) {
    if (r->trace) fprintf(log, "%s\n", r->trace->chain_text(10));
    fprintf(log, "%s\n", message);
    Tree::pretty_print(node, log, "EVALUATING: ", "\n");
    if (context) Tree::pretty_print(context, log, "IN CONTEXT: ", "\n");
    fflush(log);
  }
  if (!raise) return;
  const Tree* at = context ? context : node;
  if (at) Parse_Error(at, message);
  Exec_Error(message);
}

void Evaluator::report(const Tree* node, const char* message) {
  error_context(node, message, true);
  Exec_Error(message);  // not reached: error_context raised
}

void Evaluator::illegal_op(const Tree* node) {
  char text[160];
  snprintf(text, sizeof text, "Expression Evaluator has encountered\nan ILLEGAL OPERATOR (%s)",
           node ? node->op_name() : "");
  report(node, text);
}

void Evaluator::discontinuity(const Tree* node, double then_value, double else_value) {
  char text[512];
  snprintf(text, sizeof text, "%sValues %g::%g\n", eval_texts::discontinuity, then_value, else_value);
  log_line("%s", text);
  PDEData* p = pde();
  const bool ask = !(p && (p->batch || p->quiet));
  if (!ask) {
    error_context(node, text, false);
    return;
  }
  char question[600];
  snprintf(question, sizeof question, "%s\n\nContinue?\n", text);
  if (!Dialog::askyesno(question, true)) error_context(node, text, true);
}
