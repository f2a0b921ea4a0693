// The largest-error record.
#include "problem/MaxErrRecord.h"

#include <cmath>
#include <cstdio>

#include "base/ThreadTable.h"

// Keeps a running maximum of error magnitudes with its location; the sign is dropped first, so -3
// replaces a stored 2.
uint8_t MaxErrRecord::update(int new_tag, int new_first, int new_second, uint8_t log,
                             double new_error) {
  new_error = std::fabs(new_error);
  // Written as a negated comparison so that a NaN is turned away as well.
  if (!(new_error > error)) return 0;
  tag = new_tag;
  first = new_first;
  second = new_second;
  error = new_error;
  if (log) {
    ThreadRecord* record = find_thread_record(-1);
    if (record && record->log_file)
      fprintf(record->log_file, "-- reset Maxerr=%g %c %d %d\n", error, tag, first, second);
  }
  return 1;
}
