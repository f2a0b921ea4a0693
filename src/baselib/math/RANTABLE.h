// RANTABLE: the random-number table, three linear congruential generators feeding a shuffle
// table of 97 uniform numbers. The process has one; every job thread owns another.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>

class RANTABLE {
public:
  static constexpr int table_size = 97;

  // States 0, then seeded with the current time in seconds.
  RANTABLE();
  RANTABLE(const RANTABLE&) = delete;
  RANTABLE& operator=(const RANTABLE&) = delete;

  // Restarts the generators from s and refills the shuffle table.
  void seed(uint32_t s);
  // The next uniform number in [0, 1): the table entry chosen by the third generator, which
  // is then refilled from the other two. Safe to call from several threads at once.
  double ranf();
  // "RANTABLE @%p IX(%d,%d,%d) RM(%g,%g)\nTABLE:\n", then "[%d] %g\n" per entry.
  void print(FILE* file);

  int32_t ix1 = 0;
  int32_t ix2 = 0;
  int32_t ix3 = 0;
  double rm1 = 0;
  double rm2 = 0;
  double table[table_size] = {};

private:
  // Guards the three states and the table: the job's table is drawn from by the job
  // thread and its workers at the same time.
  std::mutex lock_;
};
