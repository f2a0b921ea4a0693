// The largest error seen so far and where it was found: the problem record keeps one for the
// time error and one for the spatial error.
#pragma once

#include <cstdint>

struct MaxErrRecord {
  int32_t tag = 'x';     // character code of the kind of location
  int32_t second = 0;    // second location value
  int32_t first = 0;     // first location value
  double error = 0;      // largest absolute error

  // Keeps |error| with its location when it is strictly greater than the stored one and
  // returns 1 (with log set, "-- reset Maxerr=%g %c %d %d\n" to the calling thread's log);
  // otherwise returns 0 and changes nothing.
  uint8_t update(int tag, int first, int second, uint8_t log, double error);
};
