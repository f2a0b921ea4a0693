// The plot-time records of a problem: one per time or cycle list of the MONITORS and
// PLOTS sections, each naming the plots and exports due at those times by plot index.
#pragma once

#include <cstdint>

#include "vector/DVector.h"
#include "vector/NVector.h"

struct PlotTime {
  uint8_t monitor = 0;       // 1 MONITORS, 0 PLOTS
  int16_t thread_index = 0;  // creating thread
  int32_t cycle = 0;         // CYCLE=n: due every n steps; 0 for a time list
  int32_t next_cycle = 0;    // next cycle number at which the record is due
  int32_t next_time = 0;     // 1-based index of the next due entry of `times`
  DVector times;             // ascending plot times
  NVector plots;             // plot indices of the plots or monitors due
  NVector exports;           // plot indices of the exports due

  // Frees the three vectors (harmless on an empty record).
  void release();
  // Takes other's vectors and values, leaving other empty.
  void take(PlotTime& other);
};

class PlotTimeList {
public:
  PlotTimeList();
  PlotTimeList(const PlotTimeList&) = delete;
  PlotTimeList& operator=(const PlotTimeList&) = delete;
  // Releases every record's vectors and the record array.
  ~PlotTimeList();

  // Count as given, capacity the larger of the two; records move over whole, new ones clear.
  void resize(int count, int capacity);
  // Appends a cleared record for the current section and returns its index: a full list
  // grows to capacity * 6 / 5 + 10 records.
  int add_record(uint8_t monitor);

  PlotTime& operator[](int i) { return items[i]; }
  const PlotTime& operator[](int i) const { return items[i]; }

  int32_t count = 0;
  int32_t capacity = 0;
  int16_t thread_index = 0;
  PlotTime* items = nullptr;  // capacity + 1 records, record 0 unused
};
