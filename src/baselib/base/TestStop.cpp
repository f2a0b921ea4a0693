// Stop-flag poll and sleep.
#include "base/TestStop.h"

#include <wx/utils.h>

#include "base/RTException.h"

int test_stop(std::atomic<int>* flag) {
  if (!flag) return 0;
  int value = flag->load();
  while (value == 1) {
    sleep_ms(200);
    value = flag->load();
  }
  if (value == 2) {
    // Only a stop is consumed; a close or halt written meanwhile is kept for the caller.
    int expected = 2;
    if (flag->compare_exchange_strong(expected, 0))
      throw RTException("TEST_STOP INTERRUPT", stop_exec);
    return expected;
  }
  return value;
}

void sleep_ms(unsigned long milliseconds) { wxMilliSleep(milliseconds); }
