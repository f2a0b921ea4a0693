// Construction of a thread's evaluation workspace and its binding to a problem: the pool of
// ten evaluators and the cell element, created once and kept for the thread's life.
#include "expr/ThreadWorkspace.h"

#include "base/ThreadTable.h"
#include "eval/CellElement.h"
#include "eval/EvaluatorPool.h"
#include "problem/PDEData.h"

namespace {

void delete_workspace(ThreadWorkspace* w) { delete w; }

// The thread records delete their workspaces through this hook; it is installed once, by
// the first thread that creates a workspace, and every later creator synchronises with that
// installation (a function-local static), so concurrent service-team start-ups never race
// on the hook.
bool install_workspace_deleter() {
  ThreadRecord::delete_workspace = delete_workspace;
  return true;
}

}  // namespace

ThreadWorkspace::ThreadWorkspace()
    : cell(std::make_unique<CellElement>()), pool(std::make_unique<EvaluatorPool>()) {
  pool->create();
}

ThreadWorkspace::~ThreadWorkspace() = default;

void ThreadWorkspace::bind(const std::unique_ptr<PDEData>* slot) {
  problem = slot;
  pool->top = 0;
  PDEData* p = slot ? slot->get() : nullptr;
  coord_names = p ? &p->coordinate_names : nullptr;
  sum_names = p ? &p->sum_names : nullptr;
  for (int i = 1; i <= EvaluatorPool::size; ++i) pool->entries[i]->bind(slot);
}

ThreadWorkspace& ThreadWorkspace::of_thread(int thread_index) {
  ThreadRecord* r = get_thread_record(thread_index);
  static const bool deleter_installed = install_workspace_deleter();
  (void)deleter_installed;
  if (!r->workspace) r->workspace = new ThreadWorkspace();
  return *r->workspace;
}
