// The libFuzzer start-up hook of every target, included once by each: the program log stays
// silent, since raised errors would otherwise fill the fuzzer's output.
#pragma once

#include "base/ProgramLog.h"
#include "base/ThreadTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  set_log_file(nullptr, false);
  find_thread_record(-1)->log_file = nullptr;
  return 0;
}
