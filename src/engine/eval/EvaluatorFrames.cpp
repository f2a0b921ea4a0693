// Evaluation inside an argument frame of its own: the arguments a tabulated expression reads
// through its Function Argument leaves.
#include "eval/EvaluatorStore.h"
#include "problem/Evaluator.h"

double Evaluator::eval_in_frame(const Tree* tree, int function, const double* args, int count) {
  const int depth = call_stack.length + 1;
  call_stack.push(static_cast<uint16_t>(function));
  struct Pop {
    Evaluator& e;
    int depth;
    ~Pop() { e.call_stack.length = depth - 1; }
  } pop{*this, depth};
  if (store->arg_frames.length < depth) store->arg_frames.Resize(depth, 0);
  DVector& frame = store->arg_frames[depth];
  frame.resize(count, 16);
  for (int i = 1; i <= count; ++i) frame[i] = args[i - 1];
  return eval(tree);
}
