// The calling thread's evaluation workspace, as far as the tree printers and the coordinate
// constructor read it: the name lists of the problem the thread is bound to. The numeric
// evaluation adds its own members here; the lists stay owned by the problem.
#pragma once

class BString;
class BStringVector;
class BStringVector2;
class NVector;

class ThreadWorkspace {
public:
  // Lists of the bound problem, 1-based; any of them may be absent.
  const BStringVector* coord_names = nullptr;     // by coordinate code 1-6
  const BStringVector* var_names = nullptr;       // by variable number
  const NVector* function_numbers = nullptr;      // user-function numbers
  const BStringVector* function_names = nullptr;  // by position in function_numbers
  const BStringVector2* function_args = nullptr;  // argument names, by the same position
  const BStringVector* sum_names = nullptr;       // summation-index names by number

  // The calling thread's workspace, null when it has none.
  static ThreadWorkspace* current();
  // Binds ws to the calling thread (null unbinds) and returns the earlier one; the caller
  // keeps ownership of both.
  static ThreadWorkspace* bind(ThreadWorkspace* ws);

  // Names by number from the lists, null when the list or the entry is missing.
  static const BString* coord_name(int code);
  static const BString* var_name(int number);
  // Position of a user-function number in function_numbers, 0 when absent.
  static int function_position(int number);
};
