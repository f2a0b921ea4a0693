// The plot-time records: growth to capacity * 6 / 5 + 10, records moved whole.
#include "plot/PlotTimeList.h"

#include <algorithm>
#include <utility>

#include "base/ThreadTable.h"
#include "base/TraceGuard.h"
#include "problem/PDEData.h"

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
  new_capacity = std::max({new_count, new_capacity, capacity});
  if (new_capacity > capacity) {
    PlotTime* grown = new PlotTime[static_cast<size_t>(new_capacity) + 1]();
    if (items)
      for (int i = 0; i <= capacity; ++i) grown[i].take(items[i]);
    delete[] items;
    items = grown;
    capacity = new_capacity;
  }
  count = new_count;
}

int PlotTimeList::add_record(uint8_t monitor) {
  TRACE_ROUTINE("PlotTimeList::add_record");
  if (count >= capacity)
    resize(count + 1, capacity * 6 / 5 + 10);
  else
    count += 1;
  PlotTime& record = items[count];
  record.release();
  record.cycle = record.next_cycle = record.next_time = 0;
  record.monitor = monitor;
  record.thread_index = static_cast<int16_t>(current_thread_index(-1));
  return count;
}

void PlotListRelease::operator()(PlotTimeList* list) const { delete list; }
