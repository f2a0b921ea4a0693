// The ten evaluators of one thread, borrowed last-in first-out: entries 1..top are in use,
// entry top + 1 is handed out next. Created once with the thread's workspace.
#pragma once

#include <memory>

#include "problem/Evaluator.h"

class EvaluatorPool {
public:
  static constexpr int size = 10;
  int top = 0;
  std::unique_ptr<Evaluator> entries[size + 1];  // entry 0 unused

  // Ten new evaluators, top 0.
  void create();
  void destroy();
  // The next evaluator ("Too many Evaluators" past ten, the pool unchanged).
  Evaluator* next(int thread_index);
};
