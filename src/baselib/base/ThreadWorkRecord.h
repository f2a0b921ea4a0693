// Per-thread scratch records hung on a work slot of the thread record: the one mechanism
// behind MathWork and ComplexMathWork (created on first use, released and freed on request).
#pragma once

#include <memory>

#include "base/ThreadRecord.h"

// Record is default-constructible and has release(), which frees its members' storage on the
// calling thread's tally. Slot is the thread-record work slot that holds the record's
// address; it is null until first use and again after release.
template <class Record, int Slot>
struct ThreadWorkRecord {
  static_assert(Slot >= 0 && Slot < ThreadRecord::work_slots, "no such thread work slot");

  // That thread's record, created on first use. A failed construction leaves the slot null.
  static Record& get(ThreadRecord* record) {
    void*& slot = record->work[Slot];
    if (!slot) {
      slot = std::make_unique<Record>().release();
      // A thread that ends releases whatever its slots still hold.
      ThreadRecord::set_work_release(Slot, &release);
    }
    return *static_cast<Record*>(slot);
  }
  // Releases every member, frees the record and nulls the slot; nothing when absent.
  static void release(ThreadRecord* record) {
    void*& slot = record->work[Slot];
    if (!slot) return;
    std::unique_ptr<Record> work(static_cast<Record*>(slot));
    slot = nullptr;
    work->release();
  }
};
