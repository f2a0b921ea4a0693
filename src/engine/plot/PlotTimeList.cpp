// The plot-time records: growth to capacity * 6 / 5 + 10, records moved whole.
#include "plot/PlotTimeList.h"

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "plot/SlotArray.h"
#include "problem/PDEData.h"

// Keeps a growable 1-based list of records that each own three vectors. Adding a record raises the
// count, growing the array when it is full, and then clears the slot gained. Growth moves the
// vectors through take, so deleting the old array does not free them.
void PlotTime::release() {
  times.release();
  plots.release();
  exports.release();
}

void PlotTime::take(PlotTime& other) {
  release();
  monitor = other.monitor;
  thread_index = other.thread_index;
  cycle = other.cycle;
  next_cycle = other.next_cycle;
  next_time = other.next_time;
  times.move(other.times);
  plots.move(other.plots);
  exports.move(other.exports);
}

PlotTimeList::PlotTimeList() { thread_index = static_cast<int16_t>(current_thread_index(-1)); }

PlotTimeList::~PlotTimeList() {
  delete[] items;  // each record releases its vectors
  items = nullptr;
  count = capacity = 0;
}

void PlotTimeList::resize(int new_count, int new_capacity) {
  TRACE_ROUTINE("PlotTimeList::resize");
  resize_slots(items, count, capacity, new_count, new_capacity,
               [](PlotTime& to, PlotTime& from) { to.take(from); });
}

int PlotTimeList::add_record(uint8_t monitor) {
  TRACE_ROUTINE("PlotTimeList::add_record");
  // From empty the capacity runs 10, 22, 36. Growth moves the records, so references to them go
  // stale while indices stay valid.
  if (count >= capacity)
    resize(count + 1, capacity * 6 / 5 + 10);
  else
    count += 1;
  PlotTime& record = items[count];
  // The slot may still hold vectors from before a resize lowered the count, which clears nothing.
  record.release();
  record.cycle = record.next_cycle = record.next_time = 0;
  record.monitor = monitor;
  record.thread_index = static_cast<int16_t>(current_thread_index(-1));
  return count;
}

void PlotListRelease::operator()(PlotTimeList* list) const { delete list; }
