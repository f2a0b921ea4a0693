// The calling thread's evaluation workspace: the problem slot it is bound to, the name lists
// of that problem the tree printers and the coordinate constructor read, a cell element of
// its own and the pool of ten evaluators. The lists stay owned by the problem; the
// evaluation operations (construction, binding) live in eval/ThreadWorkspaceBind.cpp.
#pragma once

#include <memory>

class BString;
class BStringVector;
class BStringVector2;
class NVector;
class PDEData;
class CellElement;
class EvaluatorPool;

class ThreadWorkspace {
public:
  ThreadWorkspace();
  ~ThreadWorkspace();
  ThreadWorkspace(const ThreadWorkspace&) = delete;
  ThreadWorkspace& operator=(const ThreadWorkspace&) = delete;

  const std::unique_ptr<PDEData>* problem = nullptr;  // the job thread's current-problem slot
  const void* job_thread = nullptr;
  std::unique_ptr<CellElement> cell;
  std::unique_ptr<EvaluatorPool> pool;

  // Binds to a problem slot: top 0, the name lists from the problem, every evaluator bound.
  void bind(const std::unique_ptr<PDEData>* slot);
  // The calling thread's workspace, created (owned by the thread record) when it has none.
  static ThreadWorkspace& of_thread(int thread_index);

  // Lists of the bound problem, 1-based; any of them may be absent.
  const BStringVector* coord_names = nullptr;     // by coordinate code 1-6
  const BStringVector* var_names = nullptr;       // by variable number
  const NVector* function_numbers = nullptr;      // user-function numbers
  const BStringVector* function_names = nullptr;  // by position in function_numbers
  const BStringVector2* function_args = nullptr;  // argument names, by the same position
  const BStringVector* sum_names = nullptr;       // summation-index names by number

  // The calling thread's workspace, null when it has none.
  static ThreadWorkspace* current();
  // Installs ws as the calling thread's workspace (null removes it) and returns the earlier
  // one; the caller keeps ownership of both.
  static ThreadWorkspace* install(ThreadWorkspace* ws);

  // Names by number from the lists, null when the list or the entry is missing.
  static const BString* coord_name(int code);
  static const BString* var_name(int number);
  // Position of a user-function number in function_numbers, 0 when absent.
  static int function_position(int number);
};
