// Stop-flag poll of long computations and the thread sleep.
// The flag is the job's interrupt word: 0 run, 1 pause, 2 stop; other values are the caller's.
#pragma once

#include <atomic>

// 0 for a null or clear flag; sleeps in 200 ms polls while it is 1; on 2 resets it to 0
// and raises "TEST_STOP INTERRUPT"; any other value is returned unchanged.
int test_stop(std::atomic<int>* flag);
void sleep_ms(unsigned long milliseconds);
