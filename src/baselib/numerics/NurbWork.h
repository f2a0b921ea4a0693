// Per-thread scratch of the rational spline evaluations: four work vectors hung on the thread
// record's NURBS slot, created on first use and kept between uses.
#pragma once

#include "vector/DVector.h"
#include "base/ThreadRecord.h"

struct NurbWork {
  DVector sums;         // weighted sums, order 0
  DVector sums_d1;      // order 1
  DVector sums_d2;      // order 2
  DVector derivative1;  // first derivative of the rational curve

  void release();
};

// The thread-record work slot that holds a thread's NurbWork (null until first use).
constexpr int nurb_work_slot = 3;

// That thread's NurbWork, created with four empty vectors on first use.
NurbWork& nurb_work(ThreadRecord* record);
// Releases the four vectors, frees the record and empties the slot; nothing when absent.
void release_nurb_work(ThreadRecord* record);
void release_current_nurb_work();
