// What a parallel benchmark reports beside its wall times on a shared machine: the processor
// time of the whole process (all threads) and the one-minute load average, so that a lost
// speedup can be told apart from workers that had no processor of their own.
#pragma once

#include <cstdlib>
#include <ctime>

namespace bench_load {

// Processor time of every thread of the process so far, in seconds.
inline double process_cpu() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The machine's one-minute load average, 0 when unknown.
inline double load_average() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : 0.0;
}

}  // namespace bench_load
