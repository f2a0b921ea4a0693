// The common report of an evaluation error inside an assembly routine: the failing tree and
// its context are kept in the problem record and written to the thread's log.
#include <cstdio>

#include "base/RTException.h"
#include "base/ThreadRecord.h"
#include "expr/Tree.h"
#include "problem/Evaluator.h"
#include "problem/PDEData.h"
#include "solve/Residual.h"

bool Residual::report_failure(PDEData& p, const Evaluator& E, const char* format, const RTException& error) {
  p.failed_tree = E.failed_node;
  p.failed_context = E.failed_context;
  p.failed_message = E.failed_message;
  if (!p.failed_tree) return false;
  if (FILE* log = find_thread_record(-1)->log_file) {
    char text[1024];
    // An error already placed in the script keeps its place; another one its own text.
    const char* message = error.category() == RTCategory::stop_parse ? error.message() : p.failed_text(error.message());
    snprintf(text, sizeof text, format, message ? message : "");
    Tree::print_tree(p.failed_tree, log, text);
    if (p.failed_context) Tree::print_tree(p.failed_context, log, "IN CONTEXT");
    fflush(log);
  }
  return true;
}
